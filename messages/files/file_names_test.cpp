/*
 * Runs the three name rules over tables of names, with both separators, mixed paths and empty
 * texts among them. The functions work on text alone, so none of the paths has to exist.
 */
#include "messages/files/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AttachmentName, TextAfterTheLastSeparatorOfEitherKind) {
    struct Case {
        const char* displayName;
        const char* name;
    };
    // In ..\..\etc/passwd the last separator is the slash, so passwd is left. A path ending in a
    // separator gives an empty name.
    const Case cases[] = {
        {"C:\\Users\\ada\\crash.log", "crash.log"},
        {"/home/ada/crash.log", "crash.log"},
        {"C:\\mixed/dir\\notes.txt", "notes.txt"},
        {"C:\\dir/..\\..\\boot.ini", "boot.ini"},
        {"..\\..\\etc/passwd", "passwd"},
        {"plain.txt", "plain.txt"},
        {"C:\\folder\\", ""},
        {"", ""},
        {"..", ".."},  // no separator: the handler's JoinPath refuses it
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(AttachmentNameFromDisplayName(c.displayName).GetText(), c.name)
            << c.displayName;
    }
}

TEST(GraphicName, OnlyBareNamesPass) {
    struct Case {
        std::string name;
        bool plain;
    };
    const Case cases[] = {
        {"chart1.jpg", true},
        {"..chart.png", true},
        {"a..b.gif", true},
        {"", false},
        {"..", false},
        {"images/chart.jpg", false},
        {"images\\chart.jpg", false},
        {"../secret.jpg", false},
        {"..\\secret.jpg", false},
        {"/etc/passwd", false},
        {std::string("ok.jpg\0/../x", 12), false},
    };
    for (const Case& c : cases) {
        // The length is passed so that the bytes after the NUL are kept: ok.jpg, the NUL and /../x
        // make 12. Taken as plain C text the name would end at ok.jpg and pass.
        const CNBString name(c.name.data(), static_cast<int32_t>(c.name.size()));
        EXPECT_EQ(IsPlainImageName(name), c.plain) << c.name;
    }
}

TEST(ReportResultName, PrefixThenTheFileNameWithNoSeparatorAdded) {
    struct Case {
        const char* prefix;
        const char* path;
        const char* name;
    };
    // /tmp/dir/ has an empty last component, so the prefix alone becomes the name.
    const Case cases[] = {
        {"Weekly ", "/var/nimbra/tmp/run42.htm", "Weekly run42.htm"},
        {"Weekly", "C:\\Temp\\run42.htm", "Weeklyrun42.htm"},
        {"", "run42.htm", "run42.htm"},
        {"Report-", "/tmp/dir/", "Report-"},
        {"x", "a\\b/c.xml", "xc.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ReportResultDisplayName(c.prefix, c.path).GetText(), c.name) << c.path;
    }
}

}  // namespace
