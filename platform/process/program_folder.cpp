/*
 * Follows the /proc/self/exe link, so the result does not depend on the working directory.
 */
#include "platform/process/program_folder.h"

#include <filesystem>
#include <system_error>

std::string GetProgramFolder() {
    std::error_code ignored;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    const size_t slash = self.find_last_of('/');
    // A failed read gives an empty path.
    return slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1);
}
