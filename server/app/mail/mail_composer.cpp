/*
 * Turns a queued message into header and body bytes and hands them piece by piece to a writer
 * callback; the first false from it ends the work and becomes the result. WriteHeader has to run
 * before WriteBody, because its last line is the empty one that separates the two. Header values
 * pass through break stripping, then encoding or quoting, then folding, while body text passes
 * through a small buffer that normalises line ends, doubles dots and flushes in chunks. The
 * Message-Id counter is the one piece of changing state that composers share. Addresses are
 * written as they are found, so the address predicates have to be applied beforehand.
 */
#include "server/app/mail/mail_composer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/mail/mail_message.h"
#include "platform/mime/mime_encode.h"

namespace {

// Holds the last number handed out, so the first id of a process carries 1. It is atomic because
// composers on different threads may draw from it.
std::atomic<int32_t> g_mailMessageIdCounter{0};

// Fixed English names, because strftime would take them from the process locale.
constexpr const char* kComposerDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kComposerMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A run of this many characters without a blank still fits a line of 998
// after a field name and an address.
constexpr size_t kComposerMaxHeaderRun = 900;

// Only a space or a tab resets the run, so "ab cdef" gives 4; empty text gives 0.
size_t ComposerLongestRun(std::string_view text) {
    size_t longest = 0;
    size_t run = 0;
    for (const char c : text) {
        run = c == ' ' || c == '\t' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A display name or subject as it goes into a header: encoded words when it
// is not plain ASCII, else the text itself (quoted for a name).
std::string ComposerHeaderText(const char* value, bool quoted) {
    // Breaks go first, so the checks below judge the text that is really sent. The view borrows
    // from clean, which has to outlive it.
    const CNBString clean = NBStripHeaderBreaks(value);
    const std::string_view text(clean.GetText(), static_cast<size_t>(clean.GetLength()));
    // Encoded words are returned without quotes even for a name, since RFC 2047 does not allow
    // them inside a quoted string.
    if (NBHeaderNeedsEncoding(text)) {
        return NBEncodeHeaderWords(text);
    }
    if (ComposerLongestRun(text) > kComposerMaxHeaderRun) {
        // Too long to fold at a blank: encoded words fold anywhere.
        return NBEncodeHeaderWordsAlways(text);
    }
    if (!quoted) {
        return std::string(text);
    }
    std::string out = "\"";
    // An unescaped quote would end the quoted string early, and a lone backslash would swallow the
    // character after it.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

// Collects body text in pieces of at most kChunkBytes, turning CR, LF and
// CR LF into CR LF and doubling a dot at a line start when asked.
class CComposerBodyOutput {
public:
    // Keeps a reference to the writer, which must outlive this object. Nothing is flushed on
    // destruction, so the owner calls Flush after its last piece.
    CComposerBodyOutput(const NBMailWriter& write, bool doubleDots)
        : m_write(write), m_doubleDots(doubleDots) {
        m_buffer.reserve(CNBMailComposer::kChunkBytes);
    }

    // Text whose line ends are CR, LF or CR LF.
    bool Text(std::string_view text) {
        // A CR LF pair is joined only within one call: a CR that ends one piece and an LF that
        // starts the next count as two line ends.
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                }
                if (!LineEnd()) {
                    return false;
                }
                continue;
            }
            if (!Char(c)) {
                return false;
            }
        }
        return true;
    }
    bool Char(char c) {
        // m_lineStart is true before the first character too, so a body that opens with a dot gets
        // it doubled. Line ends must go through LineEnd; passed in here they would clear the flag
        // instead of setting it.
        if (m_lineStart && c == '.' && m_doubleDots && !Put('.')) {
            return false;
        }
        m_lineStart = false;
        return Put(c);
    }
    bool LineEnd() {
        m_lineStart = true;
        return Put('\r') && Put('\n');
    }
    // An empty buffer makes no write and counts as success. The buffer is cleared even when the
    // writer refuses it, so a failed piece is not offered again.
    bool Flush() {
        if (m_buffer.empty()) {
            return true;
        }
        const bool ok = m_write(m_buffer.data(), static_cast<int32_t>(m_buffer.size()));
        m_buffer.clear();
        return ok;
    }

private:
    bool Put(char c) {
        // The flush comes before the append, when byte 2049 arrives, so no piece passes
        // kChunkBytes. A CR LF may end up split between two pieces.
        if (m_buffer.size() >= static_cast<size_t>(CNBMailComposer::kChunkBytes) && !Flush()) {
            return false;
        }
        m_buffer.push_back(c);
        return true;
    }

    const NBMailWriter& m_write;
    bool m_doubleDots;
    bool m_lineStart = true;
    std::string m_buffer;
};

// The plain text with a break inserted before a line's 999th character.
bool ComposerPlainText(CComposerBodyOutput& out, std::string_view text) {
    int32_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            column = 0;
            if (!out.LineEnd()) {
                return false;
            }
            continue;
        }
        // The break waits until a 999th character really comes, so a line of exactly 998 gets
        // none; 2500 characters give 998, 998 and 504. A dot that the output doubles is counted
        // once.
        if (column == CNBMailComposer::kPlainLineLimit) {
            column = 0;
            if (!out.LineEnd()) {
                return false;
            }
        }
        ++column;
        if (!out.Char(c)) {
            return false;
        }
    }
    return true;
}

// A line of exactly limit characters is not long; one more makes it so. Line ends are not counted.
bool ComposerHasLongLine(std::string_view text, int32_t limit) {
    int32_t column = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            column = 0;
        } else if (++column > limit) {
            return true;
        }
    }
    return false;
}

// The view points into the string, so it is valid only while that string lives unchanged.
std::string_view ComposerView(const CNBString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

}  // namespace

bool NBIsSafeMailAddress(const char* address) {
    if (address == nullptr || address[0] == '\0') {
        return false;
    }
    for (const char* p = address; *p != '\0'; ++p) {
        // Without the cast, bytes from 128 up would be negative where char is signed and would be
        // refused by the blank test; with it they pass.
        const auto c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c == 127 || c == '<' || c == '>') {
            return false;
        }
    }
    return true;
}

bool NBIsAcceptableSenderAddress(const char* address) {
    return address == nullptr || address[0] == '\0' || NBIsSafeMailAddress(address);
}

CNBString NBStripHeaderBreaks(const char* value) {
    CNBString out;
    for (const char* p = value != nullptr ? value : ""; *p != '\0'; ++p) {
        if (*p != '\r' && *p != '\n') {
            out.AppendChar(*p);
        }
    }
    return out;
}

std::string NBFoldHeaderLine(std::string_view line) {
    constexpr size_t kSoftLength = 78;
    constexpr size_t kNone = std::string::npos;
    std::string out;
    out.reserve(line.size() + line.size() / 32);
    // The physical line being built; only it is ever searched or cut.
    std::string current;
    // Blanks in the field name's part are no place to fold.
    const size_t colon = line.find(':');
    // In "Subject: x" the colon is at 7 and its blank at 8, so the first place to fold is 9.
    size_t firstFold = colon == std::string_view::npos ? 0 : colon + 2;
    size_t lastBlank = kNone;
    size_t lastListBlank = kNone;
    const auto note = [&](size_t at) {
        // Only a blank after text: a fold must not leave a blank line.
        if (at > 0 && at >= firstFold && current[at] == ' ' && current[at - 1] != ' ') {
            lastBlank = at;
            if (current[at - 1] == ',') {
                lastListBlank = at;
            }
        }
    };
    for (const char c : line) {
        current.push_back(c);
        if (c == '\n') {
            // A fold already there (encoded words).
            out += current;
            current.clear();
            firstFold = 0;
            lastBlank = lastListBlank = kNone;
            continue;
        }
        note(current.size() - 1);
        if (current.size() <= kSoftLength) {
            continue;
        }
        // A blank after a comma wins even when a later blank would fill the line better, which
        // keeps a recipient's name and address together. The cut is made when the 79th character
        // arrives; if that is the blank itself, 78 characters stay on the line.
        const size_t at = lastListBlank != kNone ? lastListBlank : lastBlank;
        // With no blank noted yet the line grows past 78 and is cut at the first usable one that
        // follows.
        if (at == kNone) {
            continue;
        }
        out.append(current, 0, at);
        out += "\r\n";
        // The blank stays as first character of the next line, which marks that line as a
        // continuation. The noted positions no longer fit the shortened text, so its blanks are
        // noted afresh, starting at 1 because the leading one must not be folded at again.
        current.erase(0, at);
        firstFold = 0;
        lastBlank = lastListBlank = kNone;
        for (size_t j = 1; j < current.size(); ++j) {
            note(j);
        }
    }
    out += current;
    return out;
}

// The message is held by reference and must outlive the composer; the options are copied.
CNBMailComposer::CNBMailComposer(const CNBMailMessage& message,
                                 const SNBMailComposeOptions& options)
    : m_message(message), m_options(options) {}

void CNBMailComposer::FormatDateHeader(time_t when, CNBString& text) {
    struct tm local = {};
    localtime_r(&when, &local);
    const long offset = local.tm_gmtoff / 60;
    // The sign is taken from offset and the digits from the magnitude, so neither part prints a
    // minus of its own: -12600 seconds are -210 minutes, which give "-", 03 and 30.
    const long magnitude = offset < 0 ? -offset : offset;
    text.Format(64, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                kComposerDayNames[local.tm_wday % 7], local.tm_mday,
                kComposerMonthNames[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

void CNBMailComposer::FormatMessageId(time_t when, const char* senderAddr, CNBString& text) {
    int32_t counter = g_mailMessageIdCounter.load();
    // A failed exchange reloads counter and tries again. On success counter still holds the old
    // value, so the number drawn is (counter + 1) % 10000, as printed below; 9999 is followed by
    // 0.
    while (!g_mailMessageIdCounter.compare_exchange_weak(counter, (counter + 1) % 10000)) {
    }
    struct tm utc = {};
    gmtime_r(&when, &utc);
    text.Format(64, "<%04d%02d%02d%02d%02d%02d.%d%%", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, (counter + 1) % 10000);
    text.Append(senderAddr != nullptr ? senderAddr : "");
    text.AppendChar('>');
}

bool CNBMailComposer::WriteHeader(const NBMailWriter& write) {
    const auto line = [&](const std::string& text) {
        const std::string withEnd = NBFoldHeaderLine(text) + "\r\n";
        return write(withEnd.data(), static_cast<int32_t>(withEnd.size()));
    };
    CNBString date;
    FormatDateHeader(m_options.m_now, date);
    std::string to = "To: ";
    bool first = true;
    const CNBMailRecipientList& recipients = m_message.GetRecipients();
    // The list counts from 1. The separator hangs on first and not on the index, because skipped
    // recipients would otherwise leave a stray comma.
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        const CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
        if (recipient == nullptr || recipient->CouldNotSend()) {
            continue;
        }
        if (!first) {
            to += ", ";
        }
        first = false;
        if (!recipient->GetName().IsEmpty()) {
            to += ComposerHeaderText(recipient->GetName(), true) + " ";
        }
        to += "<" + std::string(recipient->GetAddress().GetText()) + ">";
    }
    // There is no blank after the colon yet: the name, when there is one, and the address each
    // bring their own.
    std::string from = "From:";
    if (!m_message.GetSenderName().IsEmpty()) {
        from += " " + ComposerHeaderText(m_message.GetSenderName(), true);
    }
    from += " <" + std::string(m_message.GetSenderAddr().GetText()) + ">";
    CNBString messageId;
    FormatMessageId(m_options.m_now, m_message.GetSenderAddr(), messageId);

    const bool writeFrom = !m_options.m_omitEmptyFrom || !m_message.GetSenderAddr().IsEmpty();
    // The chain stops at the first refused write, leaving the later lines unsent.
    if (!line(std::string("Date: ") + date.GetText()) || !line(to) ||
        !line("X-Mailer: Nimbra SMTP") || (writeFrom && !line(from)) ||
        !line(std::string("Message-Id: ") + messageId.GetText()) ||
        !line("Subject: " + ComposerHeaderText(m_message.GetSubject(), false))) {
        return false;
    }
    if (m_message.IsHTML()) {
        // The boundary line comes to 77 characters and so stays just within the fold length.
        if (!line("MIME-Version: 1.0") ||
            !line(std::string("Content-Type: multipart/alternative; boundary=\"") + kBoundary +
                  "\"")) {
            return false;
        }
    } else if (!line("Content-Type: text/plain; charset=windows-1252")) {
        return false;
    }
    return line("");
}

std::string CNBMailComposer::HtmlPartText() const {
    const std::string_view body = ComposerView(m_message.GetBody());
    // The wrapper adds 13 characters, which count towards the line limit when the text has no line
    // ends.
    if (body.find("<HTML>") != std::string_view::npos) {
        return std::string(body);
    }
    return std::string("<HTML>").append(body).append("</HTML>");
}

// Measures the wrapped text against the same limit as WriteBody, so both reach the same answer.
bool CNBMailComposer::IsHtmlQuotedPrintable() const {
    return m_message.IsHTML() && ComposerHasLongLine(HtmlPartText(), kHtmlLineLimit);
}

bool CNBMailComposer::WriteBody(const NBMailWriter& write) {
    CComposerBodyOutput out(write, m_options.m_doubleDots);
    if (!m_message.IsHTML()) {
        // No line end is added after the last line, so the caller's closing "." has to bring its
        // own CR LF.
        return ComposerPlainText(out, ComposerView(m_message.GetBody())) && out.Flush();
    }
    CNBString plain(m_message.GetBody());
    // Tags go before entities are decoded; the other way round, "&lt;b&gt;" would become a tag and
    // vanish from the text.
    plain.StripTags();
    plain.DecodeHtmlChars();
    const std::string html = HtmlPartText();
    const bool quoted = ComposerHasLongLine(html, kHtmlLineLimit);
    const std::string boundary = std::string("--") + kBoundary;
    // The quoted-printable encoding is done before Text sees the result, so a dot that a soft
    // break moves to a line start is doubled as well. The plain part is never encoded; its long
    // lines are broken instead.
    const bool ok =
        out.Text("\r\n\r\n" + boundary +
                 "\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\n") &&
        ComposerPlainText(out, ComposerView(plain)) &&
        out.Text("\r\n\r\n" + boundary + "\r\nContent-Type: text/html; charset=windows-1252\r\n" +
                 (quoted ? "Content-Transfer-Encoding: quoted-printable\r\n" : "") + "\r\n") &&
        out.Text(quoted ? NBQuotedPrintableEncode(html) : html) &&
        out.Text("\r\n" + boundary + "--\r\n");
    return ok && out.Flush();
}
