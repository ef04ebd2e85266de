#include "client/gallery/shot_registry.h"

std::vector<NBShot>& NBShots() {
    static std::vector<NBShot> shots;
    return shots;
}

NBShotRegistrar::NBShotRegistrar(const char* area, const char* className, const char* state,
                                 std::function<NBShotWidget()> build) {
    NBShots().push_back({area, className, state, std::move(build)});
}
