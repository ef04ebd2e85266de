#include "client/shell/base/program_folders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace nb_program_folders {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Removes the folder when the process ends normally.
struct SPrivateFolder {
    std::string path;
    ~SPrivateFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

}  // namespace nb_program_folders

using namespace nb_program_folders;

std::string NBGetModuleFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return WithSlash(std::filesystem::current_path(error).string());
    }
    return WithSlash(program.parent_path().string());
}

std::string NBGetPrivateTempFolder() {
    static SPrivateFolder folder;
    static std::once_flag made;
    std::call_once(made, [] {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "nimbra_client_XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr) {
            ::chmod(pattern.c_str(), 0700);
            folder.path = WithSlash(pattern);
        }
    });
    return folder.path;
}
