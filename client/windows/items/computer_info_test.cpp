/*
 * Checks how CComputerInfo turns the raw texts and numbers of a CComputerFacts into the strings it
 * hands out. Most tests start from Facts(), overwrite the one source under test and compare what
 * Capture() reads back through the getters. The expected values pin down the fallbacks, the
 * cutting to the field limits and the rounding. The last test instead builds the object with
 * detection on, so apart from the printer its values depend on the machine that runs it and are
 * only checked for being present.
 */
#include "client/windows/items/computer_info.h"

#include <gtest/gtest.h>

#include <string>

#include "client/widgets/desktop_services_recorder.h"

namespace nb_computer_info_test {

constexpr const char* kDebianRelease =
    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
    "NAME=\"Debian GNU/Linux\"\n"
    "VERSION_ID=\"12\"\n"
    "ID=debian\n";

// Two processors with different model names, so a test can tell that the first one wins. The
// "model" line stands before "model name" and must not be taken for it.
constexpr const char* kCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "model\t\t: 85\n"
    "model name\t: Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz\n"
    "\n"
    "processor\t: 1\n"
    "model name\t: Second CPU\n";

CComputerFacts Facts() {
    CComputerFacts facts;
    facts.m_strOSRelease = kDebianRelease;
    facts.m_strCpuInfo = kCpuInfo;
    facts.m_strSysName = "Linux";
    facts.m_strRelease = "6.1.0-18-amd64";
    facts.m_strMachine = "x86_64";
    // 16 * 2^30 bytes divided by 2^20 gives the 16384 megabytes expected below.
    facts.m_nTotalMemory = 16ull << 30;
    facts.m_strPrinter = "Office_Laser";
    return facts;
}

struct Texts {
    std::string os, version, cpu, memory, device;
    bool printer;
};

// One buffer serves all five getters. The elements of a braced list are built from left to right,
// and each std::string copies the returned characters before the next getter overwrites t.
Texts Capture(const CComputerFacts& facts) {
    CComputerInfo info;
    info.Capture(facts);
    CNBString t;
    return {info.GetOSName(&t),     info.GetOSVersionText(&t), info.GetProcessorName(&t),
            info.GetMemoryText(&t), info.GetDeviceText(&t),    info.m_bPrinterFound};
}

TEST(ComputerInfoTest, NewObjectHoldsNothingAndGettersWithoutTextGiveEmpty) {
    CComputerInfo info;
    // Starts with text in it, so the checks also show that a getter overwrites what the buffer
    // held.
    CNBString t("old");
    EXPECT_STREQ(info.GetOSName(&t), "");
    EXPECT_STREQ(info.GetOSVersionText(&t), "0.0");
    EXPECT_STREQ(info.GetMemoryText(&t), "0");
    EXPECT_FALSE(info.m_bPrinterFound);
    // Captured first, so the empty results below come from the null argument and not from missing
    // data.
    info.Capture(Facts());
    EXPECT_STREQ(info.GetOSName(nullptr), "");
    EXPECT_STREQ(info.GetMemoryText(nullptr), "");
}

TEST(ComputerInfoTest, CapturesTheNamesOfTheSources) {
    const Texts t = Capture(Facts());
    EXPECT_EQ(t.os, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(t.version, "6.1");
    // The first processor's model, cut to the CPU Type field's 32 bytes.
    EXPECT_EQ(t.cpu, std::string("Intel(R) Xeon(R) Gold 6230 CPU @ 2.10GHz").substr(0, 32));
    EXPECT_EQ(t.memory, "16384");
    EXPECT_EQ(t.device, "Office_Laser");
    EXPECT_TRUE(t.printer);
}

TEST(ComputerInfoTest, OperatingSystemName) {
    struct Case {
        const char* osRelease;
        const char* name;
    } cases[] = {
        {"NAME=Fedora\nVERSION_ID=39\n", "Linux"},  // no PRETTY_NAME: uname's name
        {"", "Linux"},                              // unreadable file
        {"PRETTY_NAME=\"\"\n", "Linux"},
        {"PRETTY_NAME='Single Quoted'\n", "Single Quoted"},
        {"PRETTY_NAME=Bare\n", "Bare"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$5\"\n", "Say \"hi\" $5"},
        {"#PRETTY_NAME=\"Commented\"\nX_PRETTY_NAME=no\n", "Linux"},
        // Through the codec: é has a Windows-1252 byte, the CJK letter becomes "?".
        {"PRETTY_NAME=\"Caf\xc3\xa9 \xe6\x97\xa5\"\n", "Caf\xe9 ?"},
    };
    for (const Case& c : cases) {
        CComputerFacts facts = Facts();
        facts.m_strOSRelease = c.osRelease;
        EXPECT_EQ(Capture(facts).os, c.name) << c.osRelease;
    }
    CComputerFacts facts = Facts();
    facts.m_strOSRelease = "PRETTY_NAME=\"" + std::string(70, 'x') + "\"\n";
    EXPECT_EQ(Capture(facts).os, std::string(kComputerOSNameLimit, 'x'));
    // 62 letters, a two-byte é and a z. The limit counts Windows-1252 bytes, where é takes one, so
    // é is the 63rd byte and stays while z is dropped.
    facts.m_strOSRelease = "PRETTY_NAME=\"" + std::string(62, 'x') + "\xc3\xa9z\"\n";
    EXPECT_EQ(Capture(facts).os, std::string(62, 'x') + "\xe9");
}

// A part without leading digits counts as 0, as the minor of "6.x" does. A number too large for 32
// bits stops at 4294967295 and does not wrap.
TEST(ComputerInfoTest, VersionFromTheLeadingDigitsOfTheRelease) {
    struct Case {
        const char* release;
        const char* version;
    } cases[] = {
        {"5.15.0-91-generic", "5.15"},
        {"6", "6.0"},
        {"6.x", "6.0"},
        {"", "0.0"},
        {"abc", "0.0"},
        {"99999999999.1", "4294967295.1"},
    };
    for (const Case& c : cases) {
        CComputerFacts facts = Facts();
        facts.m_strRelease = c.release;
        EXPECT_EQ(Capture(facts).version, c.version) << c.release;
    }
}

TEST(ComputerInfoTest, ProcessorWithoutModelNameIsTheMachine) {
    CComputerFacts facts = Facts();
    facts.m_strCpuInfo = "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\n";
    facts.m_strMachine = "aarch64";
    EXPECT_EQ(Capture(facts).cpu, "aarch64");
    // A model name line without a value is treated like a missing one.
    facts.m_strCpuInfo = "model name\t:\n";
    EXPECT_EQ(Capture(facts).cpu, "aarch64");
}

// One byte over a whole megabyte counts as a further one: 8 GiB plus 1 byte is 8192 + 1. The
// largest input gives 2^64 / 2^20 = 2^44; adding 1048575 before the division would wrap around and
// give 0.
TEST(ComputerInfoTest, MemoryRoundsUpToWholeMegabytes) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {1048576, "1"},
        {1048577, "2"},
        {(8ull << 30) + 1, "8193"},  // past 32 bits of bytes
        {~0ull, "17592186044416"},   // no overflow at the top
    };
    for (const Case& c : cases) {
        CComputerFacts facts = Facts();
        facts.m_nTotalMemory = c.bytes;
        EXPECT_EQ(Capture(facts).memory, c.text) << c.bytes;
    }
}

TEST(ComputerInfoTest, PrinterNameIsCutAtItsFirstComma) {
    struct Case {
        const char* printer;
        const char* device;
        bool found;
    } cases[] = {
        {"HP LaserJet 4,winspool,Ne00:", "HP LaserJet 4", true},
        {"", "", false},
        {"Plain", "Plain", true},
    };
    for (const Case& c : cases) {
        CComputerFacts facts = Facts();
        facts.m_strPrinter = c.printer;
        const Texts t = Capture(facts);
        EXPECT_EQ(t.device, c.device) << c.printer;
        EXPECT_EQ(t.printer, c.found) << c.printer;
    }
}

TEST(ComputerInfoTest, DetectionAsksTheDesktopForThePrinter) {
    // Must exist and hold its printer before info is built, because detection runs in the
    // constructor.
    CNBDesktopServicesRecorder desktop;
    desktop.m_strPrinter = "Front Desk,driver,port";
    CComputerInfo info(true);
    CNBString t;
    EXPECT_STREQ(info.GetDeviceText(&t), "Front Desk");
    EXPECT_TRUE(info.m_bPrinterFound);
    EXPECT_GT(info.m_nMemoryMB, 0u);
    EXPECT_STRNE(info.GetOSName(&t), "");
    EXPECT_STRNE(info.GetProcessorName(&t), "");
}

}  // namespace nb_computer_info_test
