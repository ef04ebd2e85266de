// The composed mail against bytes written out by hand, and the header rules
// for outside text: stripped breaks, encoded words, refused addresses.
#include "server/app/mail/mail_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "model/mail/mail_message.h"
#include "tests/support/temp_folder.h"

namespace nb_mail_composer_test {

// Thursday 5 March 2026, 14:07:09 UTC.
constexpr time_t kComposerMarch = 1772719629;
// Sunday 5 July 2026, 14:07:09 UTC.
constexpr time_t kComposerJuly = 1783260429;

// The local zone for one test; localtime reads TZ only through tzset.
class ComposerZone {
public:
    // The member is built before the constructor's body runs, so tzset already reads the new zone.
    explicit ComposerZone(const char* zone) : m_env("TZ", std::string(zone)) { tzset(); }
    ~ComposerZone() { tzset(); }

private:
    NBScopedEnv m_env;
};

// Gives header and body as one string, as a transport would send them. The writer accepts
// everything, so refused writes are not exercised here.
std::string Compose(const CNBMailMessage& message, bool doubleDots = true,
                    time_t now = kComposerMarch) {
    SNBMailComposeOptions options;
    options.m_now = now;
    options.m_doubleDots = doubleDots;
    CNBMailComposer composer(message, options);
    std::string out;
    const NBMailWriter write = [&](const char* bytes, int32_t n) {
        out.append(bytes, static_cast<size_t>(n));
        return true;
    };
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(composer.WriteHeader(write));
    EXPECT_TRUE(composer.WriteBody(write));
    return out;
}

// The counter in the Message-Id changes per call; the tests compare with "N".
std::string WithoutCounter(const std::string& mail) {
    // The 14 time digits stay in the text and are still compared; only the digits between the dot
    // and the "%" are replaced.
    return std::regex_replace(mail, std::regex("(Message-Id: <\\d{14}\\.)\\d+%"), "$1N%");
}

// The three recipients cover the cases of the To line: one with a name, one marked as not sendable
// that must not appear, and one without a name that goes as a bare address. Kim Lee is number 1 in
// the list, which a later test relies on.
std::unique_ptr<CNBMailMessage> ComposerMessage(const char* body, bool html) {
    auto holder = std::make_unique<CNBMailMessage>();
    CNBMailMessage& message = *holder;
    message.SetSenderName("Nimbra Server");
    message.SetSenderAddr("nimbra@example.com");
    message.SetSubject("Issue 42 changed");
    message.SetBody(body);
    message.SetHTML(html);
    message.AddRecipient("Kim Lee", "kim@example.com", kMailAddressInternet, 1);
    message.AddRecipient("Refused", "gone@example.com", kMailAddressInternet, 1)
        ->SetCouldNotSend(true);
    message.AddRecipient("", "pat@example.com", kMailAddressInternet, 1);
    return holder;
}

// Matches ComposerMessage in the UTC zone at kComposerMarch once WithoutCounter has been applied;
// a change to any of these has to be made here as well.
const char kComposerHeaderStart[] =
    "Date: Thu, 05 Mar 2026 14:07:09 +0000\r\n"
    "To: \"Kim Lee\" <kim@example.com>, <pat@example.com>\r\n"
    "X-Mailer: Nimbra SMTP\r\n"
    "From: \"Nimbra Server\" <nimbra@example.com>\r\n"
    "Message-Id: <20260305140709.N%nimbra@example.com>\r\n"
    "Subject: Issue 42 changed\r\n";

}  // namespace nb_mail_composer_test

using namespace nb_mail_composer_test;

TEST(MailComposerTest, APlainMessageMatchesItsBytes) {
    ComposerZone zone("UTC");
    // A lone CR is a line end, and two in a row make an empty line. With dot doubling ".dot line"
    // gains one dot and "..two" becomes "...two"; "end" gets no line end after it.
    const auto message = ComposerMessage("Line one\r.dot line\r\r..two\rend", false);
    EXPECT_EQ(WithoutCounter(Compose(*message)),
              std::string(kComposerHeaderStart) +
                  "Content-Type: text/plain; charset=windows-1252\r\n"
                  "\r\n"
                  "Line one\r\n"
                  "..dot line\r\n"
                  "\r\n"
                  "...two\r\n"
                  "end");
    // The submission program reads the text without dot-stuffing.
    EXPECT_NE(Compose(*message, false).find("\r\n.dot line\r\n\r\n..two\r\nend"),
              std::string::npos);
}

TEST(MailComposerTest, AnHtmlMessageGoesAsTwoAlternativeParts) {
    ComposerZone zone("UTC");
    // In the plain part "&lt;" is expected as "<" while "&amp;" stays as it is. The dot after the
    // CR starts a line in both parts, so it is doubled twice, once in each.
    const auto message = ComposerMessage("<p>1 &lt; 2 &amp; more</p>\r.<b>x</b>", true);
    EXPECT_EQ(WithoutCounter(Compose(*message)),
              std::string(kComposerHeaderStart) +
                  "MIME-Version: 1.0\r\n"
                  "Content-Type: multipart/alternative; "
                  "boundary=\"==HVAlternativeBoundary_$2003\"\r\n"
                  "\r\n"
                  "\r\n\r\n--==HVAlternativeBoundary_$2003\r\n"
                  "Content-Type: text/plain; charset=windows-1252\r\n\r\n"
                  "1 < 2 &amp; more\r\n"
                  "..x"
                  "\r\n\r\n--==HVAlternativeBoundary_$2003\r\n"
                  "Content-Type: text/html; charset=windows-1252\r\n\r\n"
                  "<HTML><p>1 &lt; 2 &amp; more</p>\r\n"
                  "..<b>x</b></HTML>"
                  "\r\n--==HVAlternativeBoundary_$2003--\r\n");
    // A body that has its own <HTML> is not wrapped again.
    const std::string own = Compose(*ComposerMessage("<HTML><i>y</i></HTML>", true));
    // The search text includes the empty line before the part and the boundary after it, so an
    // extra wrapper on either side would make it fail.
    EXPECT_NE(own.find("\r\n\r\n<HTML><i>y</i></HTML>\r\n--"), std::string::npos);
}

TEST(MailComposerTest, ALongPlainLineIsBrokenSoNoLinePassesTheLimit) {
    const std::string line(2500, 'x');
    const std::string mail = Compose(*ComposerMessage(line.c_str(), false));
    // The first empty line ends the header block, so all that follows it is body.
    const std::string body = mail.substr(mail.find("\r\n\r\n") + 4);
    EXPECT_EQ(body, std::string(998, 'x') + "\r\n" + std::string(998, 'x') + "\r\n" +
                        std::string(504, 'x'));
    // A dot at the start of a broken-off piece is doubled too, and a line of
    // exactly 998 characters is left whole.
    const std::string dotted = std::string(998, 'a') + "." + "\r" + std::string(998, 'b');
    const std::string second = Compose(*ComposerMessage(dotted.c_str(), false));
    EXPECT_NE(second.find(std::string(998, 'a') + "\r\n..\r\n" + std::string(998, 'b')),
              std::string::npos);
    // The b line ends the mail, so a CR LF after it could only come from a break inserted too
    // early.
    EXPECT_EQ(second.find(std::string(998, 'b') + "\r\n"), std::string::npos);
}

TEST(MailComposerTest, AnHtmlPartWithALinePast998GoesQuotedPrintable) {
    // The text has no blank or line end to break at, and its equals sign checks that a character
    // with a meaning of its own in quoted-printable survives.
    const std::string longLine = "<p>" + std::string(1200, 'w') + "=</p>";
    const std::string mail = Compose(*ComposerMessage(longLine.c_str(), true));
    const size_t html = mail.find("Content-Type: text/html; charset=windows-1252\r\n");
    ASSERT_NE(html, std::string::npos);
    const std::string part = mail.substr(html);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(part.rfind("Content-Type: text/html; charset=windows-1252\r\n"
                         "Content-Transfer-Encoding: quoted-printable\r\n\r\n",
                         0),
              0u);
    // Undo the soft breaks by hand: the text comes back, no line passes 76.
    const size_t start = part.find("\r\n\r\n") + 4;
    // The part ends at the CR LF that belongs to the closing boundary, which is left out.
    const std::string encoded = part.substr(start, part.find("\r\n--==HV") - start);
    std::string decoded;
    size_t lineStart = 0;
    while (lineStart < encoded.size()) {
        size_t end = encoded.find("\r\n", lineStart);
        if (end == std::string::npos) {
            end = encoded.size();
        }
        std::string piece = encoded.substr(lineStart, end - lineStart);
        EXPECT_LE(piece.size(), 76u);
        // A trailing "=" can only be a soft break, since an encoded equals sign is "=3D" and ends
        // in "D".
        if (!piece.empty() && piece.back() == '=') {
            piece.pop_back();
        }
        decoded += piece;
        // For the last piece end is the size of the text, so this step goes past it and ends the
        // loop.
        lineStart = end + 2;
    }
    // The equals sign is the one character of this text that has to be escaped, so undoing "=3D"
    // restores it whole.
    EXPECT_EQ(std::regex_replace(decoded, std::regex("=3D"), "="), "<HTML>" + longLine + "</HTML>");
    // 998 characters in a line, "<HTML>" and "</HTML>" included, go as they are.
    const std::string fits = std::string(998 - 13, 'v');
    EXPECT_EQ(Compose(*ComposerMessage(fits.c_str(), true)).find("quoted-printable"),
              std::string::npos);
    const std::string over = std::string(998 - 12, 'v');
    EXPECT_NE(Compose(*ComposerMessage(over.c_str(), true)).find("quoted-printable"),
              std::string::npos);
}

TEST(MailComposerTest, TheDateCarriesHoursAndMinutesOfTheZoneInEnglish) {
    struct Case {
        const char* zone;
        time_t when;
        const char* date;
    };
    // Zones with half and three-quarter hours show that the minutes are kept, and the negative
    // half hours that the sign is printed once: -210 minutes must give -0330. St John's appears in
    // March and in July to show that the offset follows the given time and not a fixed value;
    // Kolkata and Kathmandu cover the positive side.
    const Case cases[] = {
        {"UTC", kComposerMarch, "Thu, 05 Mar 2026 14:07:09 +0000"},
        {"Asia/Kolkata", kComposerMarch, "Thu, 05 Mar 2026 19:37:09 +0530"},
        {"America/St_Johns", kComposerMarch, "Thu, 05 Mar 2026 10:37:09 -0330"},
        {"America/St_Johns", kComposerJuly, "Sun, 05 Jul 2026 11:37:09 -0230"},
        {"Asia/Kathmandu", kComposerJuly, "Sun, 05 Jul 2026 19:52:09 +0545"},
        {"America/New_York", kComposerJuly, "Sun, 05 Jul 2026 10:07:09 -0400"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the zone is in place before the time is converted.
        ComposerZone zone(c.zone);
        CNBString text;
        CNBMailComposer::FormatDateHeader(c.when, text);
        EXPECT_STREQ(text.GetText(), c.date) << c.zone;
    }
}

TEST(MailComposerTest, TheMessageIdCounterRunsTo9999ThenZero) {
    // Checks the fixed parts of the id and returns the number between them. "<20260305140709." is
    // 1 + 14 + 1 = 16 characters, so the counter starts at index 16 and ends before the "%".
    const auto counterOf = [](const CNBString& id) {
        const std::string text(id.GetText());
        EXPECT_EQ(text.rfind("<20260305140709.", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.find('%')), "%a@example.com>") << text;
        return std::stoi(text.substr(16, text.find('%') - 16));
    };
    CNBString id;
    CNBMailComposer::FormatMessageId(kComposerMarch, "a@example.com", id);
    // The counter is shared by the whole process and tests that ran earlier may have moved it, so
    // the first id drawn serves as the starting point and no fixed number is expected. The time
    // part is UTC, so no zone has to be set.
    int counter = counterOf(id);
    bool wrapped = false;
    // 10000 steps go once round the whole range, so the change from 9999 to 0 is met from any
    // starting value.
    for (int i = 0; i < 10000; ++i) {
        CNBMailComposer::FormatMessageId(kComposerMarch, "a@example.com", id);
        const int next = counterOf(id);
        // ASSERT stops at the first wrong step; going on could repeat the same failure thousands
        // of times.
        ASSERT_EQ(next, counter == 9999 ? 0 : counter + 1);
        wrapped = wrapped || next == 0;
        counter = next;
    }
    EXPECT_TRUE(wrapped);
}

TEST(MailComposerTest, HeaderValuesCannotAddHeaderLines) {
    ComposerZone zone("UTC");
    auto message = ComposerMessage("body", false);
    // Each value tries to start a header line of its own. With the breaks gone the rest of the
    // text stays, but in the middle of its own line: "HiBcc:" and "EveX-Evil:".
    message->SetSubject("Hi\r\nBcc: victim@example.com");
    message->SetSenderName("Eve\r\nX-Evil: 1");
    // Number 1 is Kim Lee. The name holds quotes as well as a break, so stripping and escaping are
    // checked together.
    message->GetRecipients().GetRecipientAt(1)->SetName("Kim \"K\"\nLee");
    const std::string mail = Compose(*message);
    EXPECT_NE(mail.find("\r\nSubject: HiBcc: victim@example.com\r\n"), std::string::npos);
    EXPECT_NE(mail.find("\r\nFrom: \"EveX-Evil: 1\" <nimbra@example.com>\r\n"), std::string::npos);
    EXPECT_NE(mail.find("\r\nTo: \"Kim \\\"K\\\"Lee\" <kim@example.com>, <pat@example.com>\r\n"),
              std::string::npos);
    // The words may still occur in the mail; what must not occur is either of them at the start of
    // a line.
    EXPECT_EQ(mail.find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(mail.find("\r\nX-Evil"), std::string::npos);
}

TEST(MailComposerTest, NonAsciiSubjectAndNamesGoAsEncodedWords) {
    ComposerZone zone("UTC");
    auto message = ComposerMessage("body", false);
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // split, the "ff" of "ffnet" would be read as part of \xf6.
    message->SetSubject(
        "Caf\xe9 ist ge\xf6"
        "ffnet");
    message->SetSenderName("J\xfcrgen");
    const std::string mail = Compose(*message);
    // Only the start is compared, which leaves open how the rest is encoded or divided into words.
    EXPECT_NE(mail.find("\r\nSubject: =?windows-1252?Q?Caf=E9"), std::string::npos) << mail;
    // A name that goes as an encoded word has no quotes around it.
    EXPECT_NE(mail.find("\r\nFrom: =?windows-1252?Q?J=FCrgen?= <nimbra@example.com>\r\n"),
              std::string::npos)
        << mail;
    // The body is plain ASCII here, so a byte from 128 up could only come from a header value that
    // was not encoded.
    for (const char c : mail) {
        EXPECT_LT(static_cast<unsigned char>(c), 128u);
    }
}

// One rule for both transports: recipients must be safe; a sender may also
// be empty (the null reverse-path).
TEST(MailComposerTest, AddressesThatCouldCarryCommandsAreRefused) {
    // ok is the recipient rule and sender the sender rule. They differ only for the empty address;
    // each of the other refused ones holds a blank, a control byte or an angle bracket, at the
    // start, in the middle or at the end.
    const struct {
        const char* address;
        bool ok;
        bool sender;
    } cases[] = {
        {"kim@example.com", true, true},
        {"o'neil+tag@example.co.uk", true, true},
        {"", false, true},
        {"kim@example.com\r\nRCPT TO:<x@y>", false, false},
        {"kim@example.com\n", false, false},
        {"a b@example.com", false, false},
        {" ", false, false},
        {"<kim@example.com>", false, false},
        {"<>", false, false},
        {"kim>@example.com", false, false},
        {"k\tim@example.com", false, false},
        {"kim\x7f@example.com", false, false},
        {"kim\x01@example.com", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NBIsSafeMailAddress(c.address), c.ok) << c.address;
        EXPECT_EQ(NBIsAcceptableSenderAddress(c.address), c.sender) << c.address;
    }
    // Null is treated like the empty address by both rules: refused for a recipient, accepted for
    // a sender.
    EXPECT_FALSE(NBIsSafeMailAddress(nullptr));
    EXPECT_TRUE(NBIsAcceptableSenderAddress(nullptr));
}

namespace nb_mail_composer_test {

// Unfolding takes out the CR LF before a blank and must give the line back.
std::string ComposerUnfold(std::string text) {
    // Only the CR LF is erased and the blank is kept, so "a\r\n b" gives "a b". The next search
    // can go on from the same position.
    for (size_t at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at)) {
        text.erase(at, 2);
    }
    return text;
}

size_t ComposerLongestLine(const std::string& text) {
    size_t longest = 0;
    size_t start = 0;
    // The loop has no condition and ends at the last line, which is measured even when no CR LF
    // follows it.
    for (size_t end = text.find("\r\n");; end = text.find("\r\n", start)) {
        const size_t stop = end == std::string::npos ? text.size() : end;
        longest = std::max(longest, stop - start);
        if (end == std::string::npos) {
            return longest;
        }
        start = end + 2;
    }
}

}  // namespace nb_mail_composer_test

TEST(MailComposerTest, LongHeaderLinesFoldAtBlanksWithinTheirLength) {
    std::string to = "To: ";
    for (int i = 0; i < 30; ++i) {
        // Every entry has a blank inside the quoted name and another before the address, so
        // folding after the commas shows that those are preferred. One entry is at least 46
        // characters long and two do not fit into 78, which leaves one recipient on each line.
        to += (i > 0 ? ", " : "") + std::string("\"Recipient ") + std::to_string(i) +
              "\" <recipient.number." + std::to_string(i) + "@example.com>";
    }
    std::string subject = "Subject:";
    // No commas here, so the fold has to use the last ordinary blank before the limit.
    for (int i = 0; i < 100; ++i) {
        subject += " word" + std::to_string(i);
    }
    struct Case {
        const char* what;
        std::string line;
        size_t longest;  // the longest line the fold may leave
        const char* mustHave;
    };
    const Case cases[] = {
        {"short", "Subject: Issue 42 changed", 25, nullptr},
        {"many recipients, folded after the commas", to, 78, ">,\r\n \"Recipient"},
        {"a long subject", subject, 78, "\r\n word"},
        // No blank after the field name: nothing to fold at.
        {"one long word", "Message-Id: <" + std::string(90, 'a') + ">", 105, nullptr},
        // A fold already there stays; the field name's blank is never used.
        {"encoded words", "From: =?windows-1252?Q?J=FCrgen?=\r\n =?windows-1252?Q?x?= <a@b.c>", 36,
         "?=\r\n =?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folded = NBFoldHeaderLine(c.line);
        // Both sides are unfolded because one of the lines already comes with a fold; apart from
        // folds the text must be unchanged.
        EXPECT_EQ(ComposerUnfold(folded), ComposerUnfold(c.line));
        EXPECT_LE(ComposerLongestLine(folded), c.longest) << folded;
        // An empty line would end the header block early, and a fold straight after the colon
        // would leave the field name alone on its line.
        EXPECT_EQ(folded.find("\r\n\r\n"), std::string::npos);
        EXPECT_EQ(folded.find(":\r\n"), std::string::npos);
        if (c.mustHave != nullptr) {
            EXPECT_NE(folded.find(c.mustHave), std::string::npos) << folded;
        }
    }
}

TEST(MailComposerTest, ASubjectWithoutBlanksPastTheLineLimitGoesAsEncodedWords) {
    ComposerZone zone("UTC");
    auto message = ComposerMessage("body", false);
    // Both values are plain ASCII and need no encoding for their characters; their length alone,
    // past 900 without a blank, brings it about. As encoded words they can be folded between
    // words.
    message->SetSubject(std::string(2000, 'z').c_str());
    message->SetSenderName(std::string(1200, 'n').c_str());
    const std::string mail = Compose(*message);
    EXPECT_NE(mail.find("\r\nSubject: =?windows-1252?Q?zzz"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\nFrom: =?windows-1252?Q?nnn"), std::string::npos) << mail;
    // The field name and one encoded word of at most 75.
    EXPECT_LE(ComposerLongestLine(mail), std::string("Subject: ").size() + 75);
}
