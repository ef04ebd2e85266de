/*
 * Gathers raw facts about a Linux machine and turns them into short texts for a computer's
 * configuration. ReadThisComputer does all the system access and fills a CComputerFacts; Capture
 * only parses such facts, so it gives the same result for the same input and can be fed made-up
 * ones. The helpers above them pick single values out of the os-release and cpuinfo texts. The
 * getters copy the captured results into a string of the caller's.
 */
#include "client/windows/items/computer_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string_view>

#include "client/widgets/desktop_services.h"
#include "common/codepage.h"

namespace {

// /proc files report size 0, so they are read as streams; a cap keeps a
// strange file from filling memory.
std::string ReadTextFile(const char* path) {
    // The cap is 256 full buffers, so a longer file is cut at exactly 1 MiB.
    constexpr size_t kMaxBytes = 1 << 20;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in && text.size() < kMaxBytes) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still tells how many bytes arrived. A file that can't be opened gives an empty string.
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    return text;
}

// Returns a view into the argument, so the text behind it has to stay alive. Text of blanks alone
// gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// An os-release value: shell-quoted, in double quotes with \ escaping $ " \ `.
std::string UnquoteValue(std::string_view v) {
    v = TrimBlanks(v);
    // Quotes are removed only as a matching pair; a value with just one keeps it as ordinary text.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        const bool dquoted = v.front() == '"';
        v = v.substr(1, v.size() - 2);
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            // Drops the backslash only before one of the four characters: \$ becomes $, while \n
            // stays as two characters. A backslash at the very end is kept.
            if (dquoted && v[i] == '\\' && i + 1 < v.size() &&
                std::string_view("$\"\\`").find(v[i + 1]) != std::string_view::npos) {
                ++i;
            }
            out += v[i];
        }
        return out;
    }
    return std::string(v);
}

// Calls f with each line; f returns false to stop.
template <class F>
void ForEachLine(std::string_view text, F f) {
    // Empty lines are passed on too, and a last line without a newline still counts. A final
    // newline does not produce an extra empty line.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (!f(text.substr(start, end - start))) {
            return;
        }
        start = end + 1;
    }
}

// The value of the last "key=" line (as the shell would read it), empty when
// there is none.
std::string FindOSReleaseValue(std::string_view text, std::string_view key) {
    std::string value;
    ForEachLine(text, [&](std::string_view line) {
        line = TrimBlanks(line);
        // The length test makes the index of '=' valid, and requiring '=' right after the key
        // keeps NAME from matching NAME_X=1.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == '=') {
            value = UnquoteValue(line.substr(key.size() + 1));
        }
        return true;
    });
    return value;
}

// The first "model name : ..." line's value.
std::string FindModelName(std::string_view text) {
    std::string model;
    ForEachLine(text, [&](std::string_view line) {
        const size_t colon = line.find(':');
        // The name is trimmed before comparing because cpuinfo pads it with a tab ahead of the
        // colon.
        if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)) != "model name") {
            return true;
        }
        model = TrimBlanks(line.substr(colon + 1));
        // The entry is repeated for each processor, so the first one is enough.
        return false;
    });
    return model;
}

// Leading digits as a number, held at the largest value rather than wrapped.
uint32_t ParseDigits(std::string_view s, size_t& pos) {
    // Held at the 32-bit maximum after each digit, n times 10 plus 9 fits easily in 64 bits. The
    // position still moves past all the digits; if there are none, it stays put and the result is
    // 0.
    uint64_t n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(s[pos] - '0'),
                               std::numeric_limits<uint32_t>::max());
        ++pos;
    }
    return static_cast<uint32_t>(n);
}

// UTF-8 through the codec, cut to the field's limit: one byte a character.
CNBString ToFieldText(std::string_view utf8, int32_t limit) {
    // Converting before cutting means the limit can't split a multi-byte UTF-8 character.
    const std::string bytes = Utf8ToCp1252(utf8);
    CNBString text(bytes.data(), static_cast<int32_t>(bytes.size()));
    text.Truncate(limit);
    return text;
}

// Returns the text of the caller's string, not of value, because some getters pass a local that is
// gone once they return.
const char* FillText(CNBString* text, const CNBString& value) {
    if (text == nullptr) {
        return "";
    }
    text->AssignString(value);
    return text->GetText();
}

}  // namespace

// A source that can't be read leaves its facts unset, and Capture then falls back or shows an
// empty text.
CComputerFacts CComputerFacts::ReadThisComputer() {
    CComputerFacts facts;
    facts.m_strOSRelease = ReadTextFile("/etc/os-release");
    facts.m_strCpuInfo = ReadTextFile("/proc/cpuinfo");
    struct utsname names {};
    if (uname(&names) == 0) {
        facts.m_strSysName = names.sysname;
        facts.m_strRelease = names.release;
        facts.m_strMachine = names.machine;
    }
    struct sysinfo memory {};
    if (sysinfo(&memory) == 0) {
        // totalram counts blocks of mem_unit bytes; widening it first keeps the product from
        // overflowing where long has 32 bits.
        facts.m_nTotalMemory = static_cast<uint64_t>(memory.totalram) * memory.mem_unit;
    }
    facts.m_strPrinter = NBDesktop().GetDefaultPrinterName().toStdString();
    return facts;
}

CComputerInfo::CComputerInfo(bool detect) {
    if (detect) {
        Capture(CComputerFacts::ReadThisComputer());
    }
}

// Replaces all earlier results. The system name stands in for a missing PRETTY_NAME, and the
// machine type for a missing model name. Memory is rounded up to whole megabytes, so 1048577 bytes
// count as 2.
void CComputerInfo::Capture(const CComputerFacts& facts) {
    std::string name = FindOSReleaseValue(facts.m_strOSRelease, "PRETTY_NAME");
    m_strOSName = ToFieldText(name.empty() ? facts.m_strSysName : name, kComputerOSNameLimit);

    size_t pos = 0;
    m_nMajorVersion = ParseDigits(facts.m_strRelease, pos);
    m_nMinorVersion = 0;
    // For a release of "6.8.0-41", the major number 6 leaves pos at 1, on the dot, and the minor
    // number is read as 8. A release that doesn't start with a digit gives 0.0.
    if (pos > 0 && pos < facts.m_strRelease.size() && facts.m_strRelease[pos] == '.') {
        ++pos;
        m_nMinorVersion = ParseDigits(facts.m_strRelease, pos);
    }

    const std::string model = FindModelName(facts.m_strCpuInfo);
    m_strProcessor =
        ToFieldText(model.empty() ? facts.m_strMachine : model, kComputerProcessorLimit);

    // In 64 bits: the sum would overflow 32 bits on a 4 GB machine.
    m_nMemoryMB = facts.m_nTotalMemory / 1048576 + (facts.m_nTotalMemory % 1048576 != 0);

    const std::string_view printer = facts.m_strPrinter;
    m_bPrinterFound = !printer.empty();
    // Keeps the part before the first comma: "Office,raw" gives "Office". Without a comma, find
    // returns npos and substr takes the whole name.
    m_strDevice = ToFieldText(printer.substr(0, printer.find(',')), kComputerDeviceLimit);
}

const char* CComputerInfo::GetOSName(CNBString* text) const {
    return FillText(text, m_strOSName);
}

const char* CComputerInfo::GetOSVersionText(CNBString* text) const {
    CNBString version;
    version.Format(kComputerOSVersionLimit, "%u.%u", m_nMajorVersion, m_nMinorVersion);
    return FillText(text, version);
}

const char* CComputerInfo::GetProcessorName(CNBString* text) const {
    return FillText(text, m_strProcessor);
}

const char* CComputerInfo::GetMemoryText(CNBString* text) const {
    CNBString memory;
    // The cast matches %llu, since uint64_t is unsigned long on 64-bit Linux. The largest value
    // has 20 digits, well within the 32 allowed.
    memory.Format(32, "%llu", static_cast<unsigned long long>(m_nMemoryMB));
    return FillText(text, memory);
}

const char* CComputerInfo::GetDeviceText(CNBString* text) const {
    return FillText(text, m_strDevice);
}
