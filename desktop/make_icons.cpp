// make_icons <folder> <size>...: paints the program's icon, the crosshair of its window
// icon, at each size into <folder>/<size>x<size>/apps/org.fragora.Fragora.png (the
// hicolor theme's layout). Drawn as shapes, so every size is sharp.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cstdio>
#include <cstdlib>

namespace {

const QColor kField(0x31, 0x3D, 0x4F);
const QColor kEdge(0x1E, 0x26, 0x33);
const QColor kRing(0xC4, 0xC4, 0xC4);
const QColor kCross(0xE0, 0x4A, 0x3C);

// Coordinates are those of the 32-pixel window icon, scaled to the size asked for.
QImage PaintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);

    painter.setPen(QPen(kEdge, 1.0));
    painter.setBrush(kField);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 3, 3);

    painter.setPen(QPen(kRing, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(16, 16), 10.5, 10.5);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kCross);
    for (const QRectF& bar : {QRectF(15, 3, 2, 10), QRectF(15, 19, 2, 10), QRectF(3, 15, 10, 2),
                              QRectF(19, 15, 10, 2), QRectF(15, 15, 2, 2)}) {
        painter.drawRect(bar);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons <folder> <size>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !PaintIcon(size).save(folder + "/org.fragora.Fragora.png")) {
            std::fprintf(stderr, "make_icons: cannot make the %s-pixel icon in %s\n", argv[i],
                         argv[1]);
            return 1;
        }
    }
    return 0;
}
