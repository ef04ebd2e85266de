#include "client/shell/base/program_folders.h"

#include "platform/process/private_directory.h"
#include "platform/process/program_folder.h"

std::string NBGetModuleFolder() {
    return GetProgramFolder();
}

std::string NBGetPrivateTempFolder() {
    // Removed, with the files in it, when the process ends normally.
    static CNBPrivateDirectory folder;
    static const bool made = folder.Create("", "nimbra-client");
    return made ? folder.GetPath() + "/" : std::string();
}
