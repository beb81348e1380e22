/*
 * Loads and unloads private fonts by file and turns the program's icons into window icons and
 * pixmaps. The font calls share one map from resolved path to Qt's font id, which is touched just
 * inside RunOnUiThread, so adding and removing a font must both go through there.
 */
#include "platform/window/fonts_icons.h"

#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <map>
#include <string>

#include "platform/window/ui_thread.h"
#include "platform/window/window_internal.h"
#include "platform/window/wnd.h"
#include "platform/windows_path.h"
#include "res/dialog_resources.h"

namespace {

// Fonts added per resolved path, so the same path removes them again.
std::map<std::string, int>& AddedFonts()
{
    static std::map<std::string, int> added;
    return added;
}

}  // namespace

int AddFontResource(const char* path)
{
    return RunOnUiThread([&] {
        const std::string file = ResolvePath(path);
        const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(file));
        // Qt answers -1 for a file it cannot load; nothing is recorded for it.
        if (id < 0) return 0;
        AddedFonts()[file] = id;
        return static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
    });
}

BOOL RemoveFontResource(const char* path)
{
    return RunOnUiThread([&]() -> BOOL {
        const auto found = AddedFonts().find(ResolvePath(path));
        if (found == AddedFonts().end()) return FALSE;
        const bool removed = QFontDatabase::removeApplicationFont(found->second);
        // The entry goes even when Qt refuses the removal, so a second call for the path returns
        // FALSE.
        AddedFonts().erase(found);
        return removed;
    });
}

HICON LoadIcon(int id)
{
    return FindIconResource(id);
}

void SetWindowIcon(CWnd* window, HICON icon)
{
    RunOnUiThread([&] {
        if (window->GetWidget() && icon)
            window->GetWidget()->window()->setWindowIcon(QIcon(QPixmap(icon->xpm)));
    });
}

QPixmap SharpIcon(const char* const* xpm, qreal devicePixelRatio)
{
    const QPixmap plain(xpm);
    if (devicePixelRatio <= 1.0) return plain;
    // At a ratio of 1.5 a 32 pixel icon becomes 48 pixels yet still measures 32 in the layout; the
    // unsmoothed scaling keeps its edges hard.
    QPixmap sharp = plain.scaled(qRound(plain.width() * devicePixelRatio),
                                 qRound(plain.height() * devicePixelRatio),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sharp.setDevicePixelRatio(devicePixelRatio);
    return sharp;
}
