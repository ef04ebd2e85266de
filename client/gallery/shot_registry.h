#pragma once
// The screenshots of the desktop programs' windows, for a person to look at.
// A *_shots.cpp file beside the code it shows registers each shot: its area,
// the class shown, the state and a builder that makes the widget. A program's
// gallery is its shots linked with nimbra_gallery_base (this registry and the
// main() in gallery_main.cpp; nimbra-gallery is the client's), which shows
// each one and writes <folder>/<area>/<Class>-<state>.png.
//
//     const NBShotRegistrar kNormal("widgets", "CNBButton", "normal", [] {
//         auto button = std::make_unique<CNBButton>();
//         button->setText("OK");
//         return NBShotWidget(std::move(button));
//     });
//
// Shot files are compiled into their program's gallery alone, never into a
// library.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <QWidget>

// What the gallery grabs: the shot's own window, or the screen under every
// window the shot opened (a drop-down's list is a window of its own).
enum class NBShotGrab { kWindow, kOpenWindows };

struct NBShotWidget {
    explicit NBShotWidget(std::unique_ptr<QWidget> made, NBShotGrab how = NBShotGrab::kWindow)
        : widget(std::move(made)), grab(how) {}

    std::unique_ptr<QWidget> widget;
    NBShotGrab grab;
    // Run once the window is shown, before the grab: opening a list,
    // pressing a button.
    std::function<void(QWidget&)> afterShow;
};

struct NBShot {
    std::string area;
    std::string className;
    std::string state;
    std::function<NBShotWidget()> build;
};

// In registration order.
std::vector<NBShot>& NBShots();

// Run by main() once the QApplication and the seams exist, before the first
// shot: a program's gallery makes its application object there, so that
// every shot finds it whatever the order the shots registered in.
class NBShotStartUp {
public:
    explicit NBShotStartUp(std::function<void()> startUp);
};
void NBRunShotStartUps();

class NBShotRegistrar {
public:
    NBShotRegistrar(const char* area, const char* className, const char* state,
                    std::function<NBShotWidget()> build);
};

// A small dialog-coloured panel of that size holding the control at its
// top (or filling it, without the stretch below).
NBShotWidget NBShotPanel(QWidget* control, QSize size, bool stretch = true);
