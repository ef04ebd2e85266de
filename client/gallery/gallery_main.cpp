// nimbra-gallery: every registered shot, shown and written as a PNG file.
//
//     nimbra-gallery <folder> [area-or-class-filter]
//
// Each shot's window is shown, waited for (bounded) until the window system
// exposed it, and grabbed from the screen; a shot that cannot be shown is
// reported and the rest go on. The exit code is the number of failures.

#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/qt_seams.h"
#include "common/codepage.h"

namespace nb_gallery {

constexpr int kExposeBoundMs = 3000;
constexpr int kSettleMs = 150;

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool WaitForExposure(QWidget& widget) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kExposeBoundMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (widget.windowHandle() != nullptr && widget.windowHandle()->isExposed()) {
            return true;
        }
    }
    return false;
}

// The screen area under every visible window.
QRect OpenWindowsArea() {
    QRect area;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            area = area.united(window->frameGeometry());
        }
    }
    return area;
}

QPixmap Grab(QWidget& widget, NBShotGrab how) {
    QScreen* screen = widget.screen();
    if (screen == nullptr) {
        return widget.grab();
    }
    if (how == NBShotGrab::kOpenWindows) {
        const QRect area = OpenWindowsArea();
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    QPixmap shot = screen->grabWindow(widget.winId());
    // A platform without a screen to read (offscreen) draws the widget itself.
    return shot.isNull() ? widget.grab() : shot;
}

bool Take(const NBShot& shot, const QDir& folder) {
    NBShotWidget made = shot.build();
    if (made.widget == nullptr) {
        std::fprintf(stderr, "%s/%s-%s: no widget\n", shot.area.c_str(), shot.className.c_str(),
                     shot.state.c_str());
        return false;
    }
    QWidget& widget = *made.widget;
    widget.move(40, 40);
    widget.show();
    widget.raise();
    widget.activateWindow();
    if (!WaitForExposure(widget)) {
        std::fprintf(stderr, "%s/%s-%s: the window was never exposed\n", shot.area.c_str(),
                     shot.className.c_str(), shot.state.c_str());
        return false;
    }
    if (made.afterShow) {
        made.afterShow(widget);
    }
    Settle(kSettleMs);
    const QPixmap pixels = Grab(widget, made.grab);
    const QString area = QString::fromStdString(shot.area);
    if (!folder.mkpath(area)) {
        return false;
    }
    // A shot without a state is the class's one picture.
    const QString state = shot.state.empty() ? QString() : "-" + QString::fromStdString(shot.state);
    const QString path =
        folder.filePath(area + "/" + QString::fromStdString(shot.className) + state + ".png");
    if (pixels.isNull() || !pixels.save(path, "PNG")) {
        std::fprintf(stderr, "%s: not written\n", path.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    return true;
}

}  // namespace nb_gallery

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Shots that open a box or a progress dialog show the program's own.
    CNBQtMessageBox boxes;
    CNBQtDesktopSeam desktop;
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    const std::string filter = argc > 2 ? argv[2] : "";
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "%s: cannot be made\n", folder.path().toLocal8Bit().constData());
        return 1;
    }
    int failures = 0;
    for (const NBShot& shot : NBShots()) {
        if (!filter.empty() && shot.area != filter && shot.className != filter) {
            continue;
        }
        failures += nb_gallery::Take(shot, folder) ? 0 : 1;
    }
    return failures;
}
