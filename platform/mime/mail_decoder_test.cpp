/*
 * Feeds hand-written mails to the two decoders and compares the body, the attachments' names and
 * types, and the decoded bytes with known results. A test loads a mail first and then asks for its
 * parts, through Attachment() and Info() where it can. Attachments are decoded from the loaded
 * message on demand, so each test keeps its mail in a named string that lives as long as the
 * decoder; a temporary passed to Load would leave later calls reading freed memory.
 */
#include "platform/mime/mail_decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Line ends as they come from the mailbox.
std::string Crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Raw string literals hold bare LF ends, so each gets its CR here. Text that already has
        // CRLF would come out as CR CR LF.
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Returns whatever bytes reached the sink, even when decoding failed. A caller that passes no
// result pointer sees a failure only as wrong bytes.
std::string Attachment(const CNBMailDecoder& decoder, int32_t index, int32_t* result = nullptr) {
    std::string bytes;
    CNBMimeStringSink sink(bytes);
    const int32_t r = decoder.DecodeAttachment(index, sink);
    if (result) {
        *result = r;
    }
    return bytes;
}

NBMailAttachmentInfo Info(const CNBMailDecoder& decoder, int32_t index) {
    NBMailAttachmentInfo info;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with
    // a return type can't do. On failure the info comes back as the decoder left it.
    EXPECT_EQ(decoder.GetAttachmentInfo(index, info), kMimeSuccess);
    return info;
}

// Two levels of multipart with four leaves: the plain text is the body, and the HTML, the binary
// and the notes become attachments 0, 1 and 2 in mail order. The preamble and the epilogue must
// turn up in none of them.
const std::string kMixedMail = Crlf(R"(From: "Smith, Ann" <ann@example.com>
Subject: Crash
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="outer"

This is the preamble.
--outer
Content-Type: multipart/alternative; boundary=inner

--inner
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: quoted-printable

Caf=C3=A9 crashed.
--inner-not-a-delimiter
--inner
Content-Type: text/html; charset=utf-8

<p>Caf&eacute; crashed.</p>
--inner--
--outer
Content-Type: application/octet-stream; name="trace.bin"
Content-Disposition: attachment; filename="=?utf-8?Q?tr=C3=A4ce.bin?="
Content-Transfer-Encoding: base64

AAECAwQF
/w==
--outer
Content-Type: text/plain
Content-Disposition: attachment; filename=notes.txt

second text part
--outer--
epilogue
)");

}  // namespace

TEST(MimeDecoder, NestedMultipartGivesBodyAndEveryAttachment) {
    CNBMimeDecoder decoder;
    ASSERT_EQ(decoder.Load(kMixedMail), kMimeSuccess);
    ASSERT_TRUE(decoder.HasPlainText());
    // The delimiter's line end is not part of the text; a line that only
    // starts like the boundary is.
    EXPECT_EQ(decoder.GetPlainText(), "Caf\xe9 crashed.\r\n--inner-not-a-delimiter");
    ASSERT_EQ(decoder.GetAttachmentCount(), 3);

    EXPECT_EQ(Info(decoder, 0).m_strName, "");
    EXPECT_EQ(Info(decoder, 0).m_strType, "text/html");
    EXPECT_EQ(Attachment(decoder, 0), "<p>Caf&eacute; crashed.</p>");

    // The Content-Disposition filename wins over the name "trace.bin" in Content-Type. Its UTF-8
    // pair C3 A4 becomes the single byte E4. The literal is split because "\xe4ce" would read the
    // c and e as further hex digits.
    EXPECT_EQ(Info(decoder, 1).m_strName,
              "tr\xe4"
              "ce.bin");
    EXPECT_EQ(Info(decoder, 1).m_strType, "application/octet-stream");
    // The length is given because the first byte is NUL and would end a C string. "AAECAwQF" holds
    // the six bytes 00 to 05 and "/w==" the one byte FF, so data on two base64 lines joins into
    // seven bytes.
    EXPECT_EQ(Attachment(decoder, 1), std::string("\x00\x01\x02\x03\x04\x05\xff", 7));

    EXPECT_EQ(Info(decoder, 2).m_strName, "notes.txt");
    // This leaf is text/plain too, but its attachment disposition keeps it out of the body.
    EXPECT_EQ(Attachment(decoder, 2), "second text part");
    EXPECT_FALSE(decoder.HasUnknownCharset());
}

TEST(MimeDecoder, WhatItRefusesFallsBackToTheNextImport) {
    struct Case {
        const char* what;
        std::string mail;
    };
    // The first row has neither a MIME-Version nor a multipart type. The three after it do declare
    // MIME, so it is the missing, unmatched or empty boundary that refuses them.
    const Case cases[] = {
        {"no MIME headers", "Subject: x\r\n\r\nplain text\r\n"},
        {"multipart without a boundary",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed\r\n\r\n--x\r\n\r\ntext\r\n"},
        {"boundary never in the body",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=zz\r\n\r\ntext\r\n"},
        {"empty boundary",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"\"\r\n\r\n"},
        {"empty mail", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBMimeDecoder decoder;
        EXPECT_EQ(decoder.Load(c.mail), kMimeFileFormatError);
        EXPECT_FALSE(decoder.HasPlainText());
        EXPECT_EQ(decoder.GetAttachmentCount(), 0);
    }
}

TEST(MimeDecoder, SinglePartMails) {
    struct Case {
        const char* what;
        std::string mail;
        bool hasPlain;
        std::string plain;
        int32_t attachments;
        std::string type;
    };
    // "YQBi" decodes to 61 00 62, and the NUL shows as "?" in the body; the upper-case BASE64
    // checks that the encoding's case doesn't matter. A mail without a Content-Type counts as
    // text/plain, as the first and last rows show. In the last row the text can't be decoded, so
    // it is offered as an attachment instead of a body.
    const Case cases[] = {
        {"base64 text with NUL bytes",
         "MIME-Version: 1.0\r\nContent-Transfer-Encoding: BASE64\r\n\r\nYQBi\r\n", true, "a?b", 0,
         ""},
        {"HTML only", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<b>x</b>", false, "", 1,
         "text/html"},
        {"no header block end", "MIME-Version: 1.0\r\nContent-Type: text/plain", true, "", 0, ""},
        {"unknown transfer encoding is not a body",
         "MIME-Version: 1.0\r\nContent-Transfer-Encoding: x-rot13\r\n\r\nnop", false, "", 1,
         "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBMimeDecoder decoder;
        ASSERT_EQ(decoder.Load(c.mail), kMimeSuccess);
        // The flag is checked apart from the text because an empty body and no body both give an
        // empty string: the row without a header block end has a body, the HTML row has none.
        EXPECT_EQ(decoder.HasPlainText(), c.hasPlain);
        EXPECT_EQ(decoder.GetPlainText(), c.plain);
        ASSERT_EQ(decoder.GetAttachmentCount(), c.attachments);
        if (c.attachments > 0) {
            EXPECT_EQ(Info(decoder, 0).m_strType, c.type);
        }
    }
}

TEST(MimeDecoder, BrokenPartsAreReportedAndTheRestStays) {
    // The last part has no closing boundary and runs to the data's end; a
    // part in an unknown encoding answers -1; an unknown charset is flagged.
    const std::string mail = Crlf(R"(MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=b

--b
Content-Type: text/plain; charset=x-martian

caf)"
                                  "\xe9"
                                  R"(
--b
Content-Type: application/zip; name=a.zip
Content-Transfer-Encoding: x-martian

????
--b
Content-Type: image/png; name=cut.png
Content-Transfer-Encoding: base64

iVBORw0K)");
    CNBMimeDecoder decoder;
    ASSERT_EQ(decoder.Load(mail), kMimeSuccess);
    EXPECT_EQ(decoder.GetPlainText(), "caf?");
    EXPECT_TRUE(decoder.HasUnknownCharset());
    EXPECT_EQ(decoder.GetUnknownCharset(), "x-martian");
    // The zip part counts although its encoding is unknown: Load accepts it, and the error comes
    // only when that part is decoded.
    ASSERT_EQ(decoder.GetAttachmentCount(), 2);
    int32_t result = 0;
    Attachment(decoder, 0, &result);
    EXPECT_EQ(result, kMimeUnknownEncoding);
    // Eight base64 characters, "iVBORw0K", give six bytes, so a part cut off after a whole group
    // still decodes with success.
    EXPECT_EQ(Attachment(decoder, 1, &result), "\x89PNG\r\n");
    EXPECT_EQ(result, kMimeSuccess);

    NBMailAttachmentInfo info;
    // Two attachments make 0 and 1 the valid indexes; 2 is the first past the end, and a negative
    // index must be refused as well.
    EXPECT_EQ(decoder.GetAttachmentInfo(2, info), kMimeIndexOutOfRange);
    EXPECT_EQ(decoder.GetAttachmentInfo(-1, info), kMimeIndexOutOfRange);
    Attachment(decoder, 7, &result);
    EXPECT_EQ(result, kMimeIndexOutOfRange);
}

TEST(MimeDecoder, HostileNamesComeBackDecodedWithoutControlBreaks) {
    // Making a name safe is the importer's; the decoder gives it whole but
    // never with a NUL, CR or LF in it, however it was encoded.
    struct Case {
        const char* what;
        std::string header;
        std::string name;
    };
    // In the second row the mail itself holds two backslashes, a quoted pair that stands for one.
    // In the third, NUL becomes "?" while CR and LF become a space each, hence the two spaces
    // before "c.txt". In the last, =2E=2E=2F spells "../".
    const Case cases[] = {
        {"path in a plain name", "Content-Type: text/plain; name=\"../../etc/passwd\"",
         "../../etc/passwd"},
        {"backslashes", "Content-Disposition: attachment; filename=\"..\\\\x.exe\"", "..\\x.exe"},
        {"percent-encoded NUL and line break",
         "Content-Disposition: attachment; filename*=''a%00b%0D%0Ac.txt", "a?b  c.txt"},
        {"encoded word with a slash", "Content-Type: text/plain; name=\"=?utf-8?Q?=2E=2E=2Fx?=\"",
         "../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mail =
            "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
            "--b\r\n" +
            c.header + "\r\n\r\ndata\r\n--b--\r\n";
        CNBMimeDecoder decoder;
        ASSERT_EQ(decoder.Load(mail), kMimeSuccess);
        // The text/plain rows have no Content-Disposition, yet they are attachments: a name in
        // Content-Type is enough to keep a part from becoming the body.
        ASSERT_EQ(decoder.GetAttachmentCount(), 1);
        EXPECT_EQ(Info(decoder, 0).m_strName, c.name);
        EXPECT_EQ(Attachment(decoder, 0), "data");
    }
}

TEST(MimeDecoder, DeepNestingIsBounded) {
    // Ten thousand nested multiparts: read to a bounded depth, no crash, and
    // what lies below it is one opaque part.
    std::string mail = "MIME-Version: 1.0\r\n";
    for (int i = 0; i < 10000; ++i) {
        // Each round writes the headers of one multipart and opens its first part, so the next
        // round's Content-Type becomes that part's header. No boundary is closed.
        mail += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" +
                std::to_string(i) + "\r\n";
    }
    mail += "\r\nleaf\r\n";
    CNBMimeDecoder decoder;
    ASSERT_EQ(decoder.Load(mail), kMimeSuccess);
    EXPECT_EQ(decoder.GetAttachmentCount(), 1);
    // The type shows where reading stopped: had the decoder reached the innermost leaf, it would
    // have found plain text there.
    EXPECT_EQ(Info(decoder, 0).m_strType, "multipart/mixed");
}

TEST(MailDecoders, PartsPastTheBoundAreNotRead) {
    // A few bytes a part: each would cost the decoder far more than that.
    std::string mime = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    std::string uu = "Subject: uu\r\n\r\n";
    // Both mails go 500 parts past the bound. The type a/b makes each MIME part an attachment, and
    // the backtick line has length zero, so each uuencode block is an empty file.
    for (size_t i = 0; i < kMailDecoderMaxParts + 500; ++i) {
        mime += "--b\r\nContent-Type: a/b\r\n\r\nx\r\n";
        uu += "begin 644 a\r\n`\r\nend\r\n";
    }
    mime += "--b--\r\n";
    CNBMimeDecoder mimeDecoder;
    // Too many parts don't refuse the mail: Load succeeds and keeps the first ones up to the
    // bound.
    ASSERT_EQ(mimeDecoder.Load(mime), kMimeSuccess);
    EXPECT_EQ(mimeDecoder.GetAttachmentCount(), static_cast<int32_t>(kMailDecoderMaxParts));
    CNBUUDecoder uuDecoder;
    ASSERT_EQ(uuDecoder.Load(uu), kMimeSuccess);
    EXPECT_EQ(uuDecoder.GetAttachmentCount(), static_cast<int32_t>(kMailDecoderMaxParts));
}

TEST(MimeDecoder, DecodesToAnExistingFileAndNeverThroughALink) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/nbmimeXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/out.tmp";
    const std::string link = std::string(folder) + "/link.tmp";
    const std::string target = std::string(folder) + "/target";
    // The decoder opens only files that exist, so they are created first. A failed open gives -1,
    // which close rejects too, so one assertion covers both calls.
    ASSERT_EQ(close(open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(close(open(target.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    CNBMimeDecoder decoder;
    ASSERT_EQ(decoder.Load(kMixedMail), kMimeSuccess);
    EXPECT_EQ(decoder.DecodeAttachmentToFile(1, file), kMimeSuccess);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 7);
    EXPECT_EQ(decoder.DecodeAttachmentToFile(1, link), kMimeDataSourceOpenFailed);
    // A missing file is an error and is not created; the rmdir below needs the folder to hold
    // nothing but the three known names.
    EXPECT_EQ(decoder.DecodeAttachmentToFile(1, std::string(folder) + "/missing"),
              kMimeDataSourceOpenFailed);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);

    // On Linux this device opens normally but fails writes for lack of space, which tells a write
    // error from an open error. Systems without it skip the check.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(decoder.DecodeAttachmentToFile(1, "/dev/full"), kMimeDataSourceWriteError);
    }
    for (const std::string& path : {file, link, target}) {
        unlink(path.c_str());
    }
    rmdir(folder);
}

TEST(UUDecoder, BlocksAreAttachmentsAndTheRestIsText) {
    // "#" announces three bytes and "0V%T" packs them as "Cat"; "!" announces one, held in just
    // two characters, "80". The second block also has a four-digit mode and no zero-length line
    // before its end.
    const std::string mail = Crlf(R"(Subject: uu
Content-Type: text/plain; charset=utf-8

Before caf)"
                                  "\xc3\xa9"
                                  R"(
begin 644 cat.txt
#0V%T
`
end
between
begin 0600 second.bin
!80
end
after
)");
    CNBUUDecoder decoder;
    ASSERT_EQ(decoder.Load(mail), kMimeSuccess);
    // The lines around the blocks join up with their own line ends kept, and the header's charset
    // applies to them: C3 A9 becomes E9.
    EXPECT_EQ(decoder.GetPlainText(), "Before caf\xe9\r\nbetween\r\nafter\r\n");
    ASSERT_EQ(decoder.GetAttachmentCount(), 2);
    EXPECT_EQ(Info(decoder, 0).m_strName, "cat.txt");
    EXPECT_EQ(Info(decoder, 0).m_strType, "application/octet-stream");
    EXPECT_EQ(Attachment(decoder, 0), "Cat");
    EXPECT_EQ(Info(decoder, 1).m_strName, "second.bin");
    EXPECT_EQ(Attachment(decoder, 1), "a");
}

TEST(UUDecoder, RefusesWhatIsNotWholeUuencode) {
    struct Case {
        const char* what;
        std::string mail;
    };
    // One bad line refuses the whole mail, even after a good data line. Modes of three and four
    // digits pass above, two don't. The last two rows hold a complete block, so only their headers
    // refuse them.
    const Case cases[] = {
        {"no block", "Subject: x\r\n\r\nbegin here\r\n"},
        {"begin without end", "Subject: x\r\n\r\nbegin 644 a\r\n#0V%T\r\n"},
        {"a line that is not data", "Subject: x\r\n\r\nbegin 644 a\r\n#0V%T\r\nhello\r\nend\r\n"},
        {"bad mode", "Subject: x\r\n\r\nbegin 64 a\r\n`\r\nend\r\n"},
        {"multipart is the MIME decoder's",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\nbegin 644 a\r\n`\r\nend\r\n"},
        {"transfer-encoded body",
         "Content-Transfer-Encoding: base64\r\n\r\nbegin 644 a\r\n`\r\nend\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBUUDecoder decoder;
        EXPECT_EQ(decoder.Load(c.mail), kMimeFileFormatError);
        EXPECT_EQ(decoder.GetAttachmentCount(), 0);
    }
}
