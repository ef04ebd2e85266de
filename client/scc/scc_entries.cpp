#include "client/scc/scc_entries.h"

void NBRegisterSourceControlEntries() {}
