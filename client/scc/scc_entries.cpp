#include "client/scc/scc_entries.h"

#include "client/scc/scc_factory.h"

void NBRegisterSourceControlEntries() {
    NBInstallSCCControllerFactory();
}
