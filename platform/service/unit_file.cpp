/*
 * Builds, writes, finds and deletes systemd unit files. Each operation derives its path from the
 * unit's name through NBServiceUnitPath, which asks for the folder anew, so a different
 * environment or user between install and remove leads to a different file. Nothing is remembered
 * in memory: a unit counts as installed when its path exists. An empty folder or path means that
 * no place is known.
 */
#include "platform/service/unit_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Reads errno, so call it directly after the failing operation.
std::string UnitErrorText(const char* action, const std::string& path) {
    return std::string("Unable to ") + action + " the unit file " + path + " because " +
           std::strerror(errno) + ".";
}

}  // namespace

std::string NBServiceUnitFolder() {
    const char* folder = std::getenv("NIMBRA_UNIT_DIR");
    if (folder != nullptr && *folder != '\0') {
        return folder;
    }
    // The effective user decides, so a process that has given up root gets the folder under HOME.
    if (geteuid() == 0) {
        return "/etc/systemd/system";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    return std::string(home) + "/.config/systemd/user";
}

std::string NBServiceUnitPath(const std::string& name) {
    const std::string folder = NBServiceUnitFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".service";
}

std::string NBServiceUnitText(const SNBServiceUnit& unit) {
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + unit.m_strDescription + "\n";
    text += "After=network.target\n\n";
    text += "[Service]\n";
    text += "Type=notify\n";
    text += "NotifyAccess=main\n";
    text += "Environment=\"NIMBRA_HOME=" + unit.m_strNimbraHome + "\"\n";
    text += "ExecStart=" + unit.m_strProgram + "\n";
    text += "KillMode=mixed\n";
    text += "TimeoutStopSec=" + std::to_string(unit.m_nStopTimeoutSeconds) + "\n\n";
    text += "[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

bool NBIsServiceUnitInstalled(const std::string& name) {
    const std::string path = NBServiceUnitPath(name);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool NBInstallServiceUnit(const SNBServiceUnit& unit, std::string& error) {
    const std::string path = NBServiceUnitPath(unit.m_strName);
    if (path.empty()) {
        error = "Unable to install the unit file because no unit folder is known.";
        return false;
    }
    if (NBIsServiceUnitInstalled(unit.m_strName)) {
        return true;
    }
    std::error_code code;
    std::filesystem::create_directories(NBServiceUnitFolder(), code);
    // The temporary file sits beside the final one because rename replaces a name in one step only
    // within a file system; systemd then sees the whole unit or none.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << NBServiceUnitText(unit);
        // Buffered bytes must go out before the check; otherwise a full disk would show only when
        // the stream closes, unnoticed.
        out.flush();
        if (!out) {
            // The message is built before std::remove, which can change errno.
            error = UnitErrorText("write", temporary);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = UnitErrorText("write", path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool NBRemoveServiceUnit(const std::string& name, std::string& error) {
    const std::string path = NBServiceUnitPath(name);
    if (path.empty() || std::remove(path.c_str()) != 0) {
        error = UnitErrorText("remove", path);
        return false;
    }
    return true;
}
