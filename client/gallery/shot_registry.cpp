/*
 * Holds the shots and start-up functions that registrar objects add and the gallery's main() runs
 * through, and builds a panel around a single control.
 */
#include "client/gallery/shot_registry.h"

#include <QVBoxLayout>

std::vector<NBShot>& NBShots() {
    // Made on first use, so a registrar that is a global object in another source file can add to
    // it whatever the order of initialization.
    static std::vector<NBShot> shots;
    return shots;
}

NBShotRegistrar::NBShotRegistrar(const char* area, const char* className, const char* state,
                                 std::function<NBShotWidget()> build) {
    NBShots().push_back({area, className, state, std::move(build)});
}

namespace {

std::vector<std::function<void()>>& StartUps() {
    static std::vector<std::function<void()>> startUps;
    return startUps;
}

}  // namespace

NBShotStartUp::NBShotStartUp(std::function<void()> startUp) {
    StartUps().push_back(std::move(startUp));
}

void NBRunShotStartUps() {
    for (const std::function<void()>& startUp : StartUps()) {
        startUp();
    }
}

NBShotWidget NBShotPanel(QWidget* control, QSize size, bool stretch) {
    auto panel = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(panel.get());
    // The layout makes the panel the control's parent, so the panel deletes it.
    layout->addWidget(control);
    if (stretch) {
        layout->addStretch();
    }
    // A larger font needs more room than the size the shot was drawn for.
    panel->setFixedSize(size.expandedTo(layout->sizeHint()));
    return NBShotWidget(std::move(panel));
}
