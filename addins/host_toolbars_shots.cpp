// The two toolbar hosts' "Nimbra Pro" toolbar as the test host shows it,
// docked at the top of the host's window above the calls the add-in made.

#include <memory>
#include <string>

#include <QListWidget>

#include "addins/addin_classes.h"
#include "client/gallery/shot_registry.h"
#include "tests/addin_host/addin_host.h"
#include "tests/addin_host/host_objects.h"

namespace nb_host_toolbars_shots {

int32_t CreateDirect(const char* progId, IUnknown** object) {
    void** out = reinterpret_cast<void**>(object);
    return std::string(progId) == kDotNetProgId ? NBCreateDotNetAddIn(nullptr, IID_IUnknown, out)
                                                : NBCreateVBAddIn(nullptr, IID_IUnknown, out);
}

NBShotWidget HostWithToolbar(NBHostPersonality personality) {
    auto host = std::make_unique<CNBAddInHost>(personality, CreateDirect);
    QListWidget* calls = new QListWidget(host.get());
    host->setCentralWidget(calls);
    host->ConnectAddIn(kConnectStartup);
    if (CNBHostCommandBar* bar = host->GetAddInBar()) {
        bar->MoveTo(kBarTop, 0, 0, 0);
    }
    for (const std::string& call : host->CallsStartingWith("C")) {
        calls->addItem(QString::fromStdString(call));
    }
    host->resize(720, 220);
    return NBShotWidget(std::move(host));
}

const NBShotRegistrar kDotNet("addins", "DotNetToolbar", "",
                              [] { return HostWithToolbar(NBHostPersonality::kDotNet); });
const NBShotRegistrar kVB("addins", "VBToolbar", "",
                          [] { return HostWithToolbar(NBHostPersonality::kVB); });

}  // namespace nb_host_toolbars_shots
