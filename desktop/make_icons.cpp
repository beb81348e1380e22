// make_icons <folder> <size>...: the program's icon, the crosshair of its window icon,
// in the hicolor theme's layout below <folder>: painted at each size into
// <size>x<size>/apps/org.fragora.Fragora.png, and written as the scalable
// scalable/apps/org.fragora.Fragora.svg. One description of its shapes serves both, so
// the pictures agree and every size is sharp.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

// Both the PNG files and the SVG take their base name from here.
const char kIconName[] = "org.fragora.Fragora";

// Coordinates are those of the 32-pixel window icon.
constexpr double kGrid = 32;
const QColor kField(0x31, 0x3D, 0x4F);
const QColor kEdge(0x1E, 0x26, 0x33);
// Inset by half the edge's width: the 1-wide stroke runs along the middle of this outline, so its
// outer side lies exactly on 0 and 32 and nothing is cut off.
const QRectF kBackground(0.5, 0.5, 31, 31);
constexpr double kCornerRadius = 3;
constexpr double kEdgeWidth = 1.0;
const QColor kRing(0xC4, 0xC4, 0xC4);
const QPointF kRingCentre(16, 16);
constexpr double kRingRadius = 10.5;
constexpr double kRingWidth = 1.3;
const QColor kCross(0xE0, 0x4A, 0x3C);
// Four arms and a centre dot, all 2 wide around the middle line at 16. The upper arm ends at 13,
// the dot covers 15 to 17 and the lower arm starts at 19, which leaves a gap of 2 on each side of
// the dot.
const QRectF kCrossBars[] = {QRectF(15, 3, 2, 10), QRectF(15, 19, 2, 10), QRectF(3, 15, 10, 2),
                             QRectF(19, 15, 10, 2), QRectF(15, 15, 2, 2)};

QImage PaintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the area outside the rounded corners is never
    // painted, so it has to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything is drawn in grid units, pen widths included: at 48 pixels the factor
    // is 1.5, and the 1.3-wide ring becomes 1.95 pixels wide.
    painter.scale(size / kGrid, size / kGrid);

    painter.setPen(QPen(kEdge, kEdgeWidth));
    painter.setBrush(kField);
    painter.drawRoundedRect(kBackground, kCornerRadius, kCornerRadius);

    painter.setPen(QPen(kRing, kRingWidth));
    // The painter still holds the background's brush, which would fill the circle as well.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(kRingCentre, kRingRadius, kRingRadius);

    // Without this the ring's pen would outline each bar and make it 0.65 wider on every side. The
    // bars come last, so the arms lie over the ring where they cross it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCross);
    for (const QRectF& bar : kCrossBars) painter.drawRect(bar);
    return image;
}

// Gives only the attributes; the caller writes the tag around them. The result holds no percent
// sign, so it can be put into a template whose later markers are still to be filled.
QString SvgRect(const QRectF& rect)
{
    return QString("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QString IconSvg()
{
    // The viewBox spans the same 32-unit grid, so the shape constants go in unscaled, and a viewer
    // does the scaling that PaintIcon leaves to its painter.
    QString svg = QString(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                      "viewBox=\"0 0 %1 %1\">\n")
                      .arg(kGrid);
    // Elements are painted in the order they are written, so background, ring and bars must follow
    // each other as in PaintIcon. A shape added or changed there needs the same here.
    svg += QString("  <rect %1 rx=\"%2\" fill=\"%3\" stroke=\"%4\" stroke-width=\"%5\"/>\n")
               .arg(SvgRect(kBackground))
               .arg(kCornerRadius)
               .arg(kField.name(), kEdge.name())
               .arg(kEdgeWidth);
    svg += QString(
               "  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke=\"%4\" "
               "stroke-width=\"%5\"/>\n")
               .arg(kRingCentre.x())
               .arg(kRingCentre.y())
               .arg(kRingRadius)
               .arg(kRing.name())
               .arg(kRingWidth);
    for (const QRectF& bar : kCrossBars)
        svg += QString("  <rect %1 fill=\"%2\"/>\n").arg(SvgRect(bar), kCross.name());
    return svg + "</svg>\n";
}

bool WriteSvg(const QString& themeFolder)
{
    const QString folder = themeFolder + "/scalable/apps";
    QFile file(folder + "/" + kIconName + ".svg");
    // The folder must exist before the file can be opened, and && keeps that order. The flush
    // pushes buffered bytes out, so a failure to write them is reported here and not lost when the
    // file closes.
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
           file.write(IconSvg().toUtf8()) >= 0 && file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons <folder> <size>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        // A text that is no number gives 0, which the check below refuses before any folder is
        // made.
        const int size = std::atoi(argv[i]);
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        // The .png suffix selects the format. The first failure ends the run; icons already
        // written stay.
        if (size <= 0 || !QDir().mkpath(folder) ||
            !PaintIcon(size).save(folder + "/" + kIconName + ".png")) {
            std::fprintf(stderr, "make_icons: cannot make the %s-pixel icon in %s\n", argv[i],
                         argv[1]);
            return 1;
        }
    }
    if (!WriteSvg(argv[1])) {
        std::fprintf(stderr, "make_icons: cannot write the scalable icon in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
