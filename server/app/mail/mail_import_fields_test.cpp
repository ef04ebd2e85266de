/*
 * Runs the field helpers over tables of input and expected output, one loop per helper. The tables
 * pin down the odd cases: several addresses, an unclosed quote, names made only of dots or
 * folders.
 */
#include "server/app/mail/mail_import_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MailImportFieldsTest, SenderIsTakenApartIntoNameAndAddress) {
    // In the last row the quote never closes, so blank and brackets stay in one word. That word
    // has an at sign, becomes the address, and the empty name then copies it.
    struct Case {
        const char* from;
        const char* name;
        const char* address;
    } cases[] = {
        {"\"Doe, Jane\" <jane@example.com>", "Doe, Jane", "jane@example.com"},
        {"jane@example.com", "jane@example.com", "jane@example.com"},
        {"<jane@example.com>", "jane@example.com", "jane@example.com"},
        {"Jane Doe <jane@example.com>", "Jane Doe", "jane@example.com"},
        {"jane@example.com (Jane\tDoe)", "Jane Doe", "jane@example.com"},
        {"Old <old@example.com> New <new@example.com>", "Old New", "new@example.com"},
        {"\"Back\\\\slash <x>\" b@example.com", "Back\\\\slash <x>", "b@example.com"},
        {"Nobody", "Nobody", ""},
        {"", "", ""},
        {"\"unclosed <u@example.com>", "unclosed <u@example.com>", "unclosed <u@example.com>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string name;
        std::string address;
        NBSplitMailSender(c.from, name, address);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(address, c.address);
    }
}

TEST(MailImportFieldsTest, AttachmentNamesCannotLeaveTheirFolder) {
    struct Case {
        // A std::string, since one row holds a NUL at which a const char* would end; its length,
        // 11, is given by hand.
        std::string given;
        const char* safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"C:\\Users\\ann\\notes.txt", "notes.txt"},
        {"dir/", "Unknown"},
        {"..", "Unknown"},
        {"a/..", "Unknown"},
        {"", "Unknown"},
        {std::string("ev\0il\n\r.txt", 11), "evil.txt"},
        {"  spaced name.doc ", "spaced name.doc"},
        {"..hidden", "..hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(NBSafeAttachmentName(c.given), c.safe);
    }
}

TEST(MailImportFieldsTest, PlainBodyBeginsAfterTheFirstEmptyLine) {
    // Four bytes of header and four of CR LF CR LF give 8; the later empty line belongs to the
    // body.
    EXPECT_EQ(NBPlainMailBodyOffset("A: b\r\n\r\nbody\r\n\r\nmore"), 8u);
    EXPECT_EQ(NBPlainMailBodyOffset("A: b\r\rbody"), 6u);
    EXPECT_EQ(NBPlainMailBodyOffset("no header end"), 0u);
}

}  // namespace
