#pragma once
// What "Capture Config" knows of the computer the client runs on: the
// operating system's name and version, the processor, the memory and the
// default printer. Detection reads the files and calls of this system into
// CComputerFacts and captures them; tests capture facts of their own.
//
//     CComputerInfo info(true);
//     CNBString text;
//     osEdit->setText(NBToQString(info.GetOSName(&text)));
//     printerBox->setChecked(info.m_bPrinterFound);

#include <cstdint>
#include <string>

#include "common/nb_string.h"

// The control limits of the configuration fields the texts go into, in
// Windows-1252 bytes.
constexpr int32_t kComputerOSNameLimit = 63;
constexpr int32_t kComputerOSVersionLimit = 32;
constexpr int32_t kComputerProcessorLimit = 32;
constexpr int32_t kComputerDeviceLimit = 63;

// The raw sources, as the system gives them (texts in UTF-8).
struct CComputerFacts {
    std::string m_strOSRelease;  // the text of /etc/os-release, empty when unreadable
    std::string m_strCpuInfo;    // the text of /proc/cpuinfo
    std::string m_strSysName;    // uname: sysname, release, machine
    std::string m_strRelease;
    std::string m_strMachine;
    uint64_t m_nTotalMemory = 0;  // bytes
    std::string m_strPrinter;     // the desktop's default printer, empty for none

    // This computer's facts; an unreadable source stays empty.
    static CComputerFacts ReadThisComputer();
};

class CComputerInfo {
public:
    // Holds nothing until detect is true or Capture is called.
    explicit CComputerInfo(bool detect = false);
    virtual ~CComputerInfo() = default;

    void Capture(const CComputerFacts& facts);

    // Each fills text (when given) and returns its characters, "" without one.
    const char* GetOSName(CNBString* text) const;
    // "major.minor", for example "6.1".
    const char* GetOSVersionText(CNBString* text) const;
    const char* GetProcessorName(CNBString* text) const;
    // Whole megabytes, rounded up.
    const char* GetMemoryText(CNBString* text) const;
    // The printer's name, without driver and port.
    const char* GetDeviceText(CNBString* text) const;

    uint32_t m_nMajorVersion = 0;
    uint32_t m_nMinorVersion = 0;
    uint64_t m_nMemoryMB = 0;
    bool m_bPrinterFound = false;

private:
    CNBString m_strOSName;
    CNBString m_strProcessor;
    CNBString m_strDevice;
};
