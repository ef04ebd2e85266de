#pragma once
// The unit file that stands in for an installed service: "<name>.service"
// in NIMBRA_UNIT_DIR, else /etc/systemd/system for root and
// ~/.config/systemd/user otherwise.
//
//     SNBServiceUnit unit{"NimbraSrv", "Nimbra Pro Server", "/opt/nimbra/nimbra-server",
//                         "/var/lib/nimbra", 90};
//     std::string error;
//     if (!NBInstallServiceUnit(unit, error)) { ... }
#include <cstdint>
#include <string>

struct SNBServiceUnit {
    std::string m_strName;
    std::string m_strDescription;
    // The program's full path.
    std::string m_strProgram;
    // Written as the unit's NIMBRA_HOME.
    std::string m_strNimbraHome;
    // Above the longest wait of the program's stop.
    int32_t m_nStopTimeoutSeconds = 90;
};

// The folder unit files go to; empty when none is known.
std::string NBServiceUnitFolder();
std::string NBServiceUnitPath(const std::string& name);
// The unit's text: a notify service running the program in the foreground.
std::string NBServiceUnitText(const SNBServiceUnit& unit);
bool NBIsServiceUnitInstalled(const std::string& name);
// Writes the unit (folders made as needed) unless it is there; an existing
// unit is left as it is and counts as installed.
bool NBInstallServiceUnit(const SNBServiceUnit& unit, std::string& error);
bool NBRemoveServiceUnit(const std::string& name, std::string& error);
