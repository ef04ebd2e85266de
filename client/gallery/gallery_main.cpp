// The main() of every program's gallery (nimbra_gallery_base): every shot
// the program registered, shown and written as a PNG file.
//
//     nimbra-gallery [--font-scale 1.25] <folder> [area-or-class-filter]
//
// Each shot's window is shown, waited for (bounded) until the window system
// exposed it, checked that every text fits its control and every control its
// parent, and grabbed from the screen; a shot that cannot be shown or does
// not fit is reported and the rest go on. The exit code is the number of
// failures. The font scale sizes the program's font from its 9 points.

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/qt_seams.h"
#include "client/widgets/layout_check.h"
#include "common/codepage.h"

namespace nb_gallery {

constexpr int kExposeBoundMs = 3000;
constexpr int kSettleMs = 150;
constexpr int kStrayBoxMs = 2000;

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

// The window's layout faults, each named with the shot; true when none.
bool Fits(const NBShot& shot, const QWidget& widget) {
    const std::vector<NBLayoutFault> faults = NBCheckLayout(widget);
    for (const NBLayoutFault& fault : faults) {
        std::fprintf(stderr, "%s/%s-%s: %s\n", shot.area.c_str(), shot.className.c_str(),
                     shot.state.c_str(), NBDescribeLayoutFault(fault).toUtf8().constData());
    }
    return faults.empty();
}

// A box that comes up while a shot is built waits for a person: it is
// named, closed and the shot counts as failed.
const NBShot* g_pBuilding = nullptr;
bool g_bStrayBox = false;

void CloseStrayBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (g_pBuilding == nullptr || box == nullptr) {
        return;
    }
    std::fprintf(stderr, "%s/%s-%s: a box came up: %s\n", g_pBuilding->area.c_str(),
                 g_pBuilding->className.c_str(), g_pBuilding->state.c_str(),
                 box->text().toUtf8().constData());
    g_bStrayBox = true;
    box->reject();
}

bool Take(const NBShot& shot, const QDir& folder) {
    g_pBuilding = &shot;
    g_bStrayBox = false;
    NBShotWidget made = shot.build();
    g_pBuilding = nullptr;
    if (g_bStrayBox) {
        return false;
    }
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
    const bool fits = Fits(shot, widget);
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
    return fits;
}

}  // namespace nb_gallery

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    double scale = 1.0;
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--font-scale")) {
        scale = arguments[1].toDouble();
        arguments.remove(0, 2);
        if (scale < 0.5 || scale > 4.0) {
            std::fprintf(stderr, "--font-scale wants a number from 0.5 to 4\n");
            return 1;
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.0 * scale);
    QApplication::setFont(font);
    // Shots that open a box or a progress dialog show the program's own.
    CNBQtMessageBox boxes;
    CNBQtDesktopSeam desktop;
    const QDir folder(!arguments.isEmpty() ? arguments[0] : QStringLiteral("screenshots"));
    const std::string filter = arguments.size() > 1 ? arguments[1].toStdString() : "";
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "%s: cannot be made\n", folder.path().toLocal8Bit().constData());
        return 1;
    }
    QTimer strayBoxes;
    QObject::connect(&strayBoxes, &QTimer::timeout, &nb_gallery::CloseStrayBox);
    strayBoxes.start(nb_gallery::kStrayBoxMs);
    NBRunShotStartUps();
    int failures = 0;
    for (const NBShot& shot : NBShots()) {
        if (!filter.empty() && shot.area != filter && shot.className != filter) {
            continue;
        }
        failures += nb_gallery::Take(shot, folder) ? 0 : 1;
    }
    return failures;
}
