/*
 * Holds the one installed controller factory in a function-local static, built at first use.
 */
#include "client/shell/scc_controller_table.h"

#include <utility>

namespace {

CNBSCCControllerFactory& InstalledSCCControllerFactory() {
    static CNBSCCControllerFactory factory;
    return factory;
}

}  // namespace

CNBSCCControllerFactory NBSetSCCControllerFactory(const CNBSCCControllerFactory& factory) {
    CNBSCCControllerFactory installed = factory;
    // With either function missing the whole entry is cleared, localProviderKind included.
    if (installed.create == nullptr || installed.destroy == nullptr) {
        installed = {};
    }
    return std::exchange(InstalledSCCControllerFactory(), installed);
}

const CNBSCCControllerFactory& NBGetSCCControllerFactory() {
    return InstalledSCCControllerFactory();
}
