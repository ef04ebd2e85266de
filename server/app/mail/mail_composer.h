#pragma once
// The header block and body of a queued message as both transports send it:
// the SMTP transport writes it after DATA, the submission program reads it on
// its stdin. Header values are outside text (whatever queued the message):
// CR and LF are stripped, non-ASCII names and subjects go out as RFC 2047
// words in windows-1252, and addresses are checked before they are used.
//
//     SNBMailComposeOptions options;
//     options.m_now = time(nullptr);
//     CNBMailComposer composer(message, options);
//     composer.WriteHeader(write) && composer.WriteBody(write);
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "common/nb_string.h"

class CNBMailMessage;

// Takes one piece of the mail; false stops the composer (the send failed).
using NBMailWriter = std::function<bool(const char* bytes, int32_t n)>;

struct SNBMailComposeOptions {
    // The time the Date and Message-Id headers carry.
    time_t m_now = 0;
    // SMTP doubles a dot at a line start; the submission program runs with -i.
    bool m_doubleDots = true;
    // Without a sender address SMTP writes "From: <>". The submission program
    // gets no From header instead: "sendmail -t" adds one for the user it
    // runs as, and an empty mailbox is no valid From.
    bool m_omitEmptyFrom = false;
};

constexpr const char* kMailSenderNotValidText = "The sender's address is not valid.";

// False for an empty address or one holding CR, LF, "<", ">", a blank or
// another control byte: such an address is never put on the wire.
bool NBIsSafeMailAddress(const char* address);
// The sender rule of both transports: an empty sender is the null
// reverse-path (notification mail of a project without a return address has
// none, and refusing it would keep that mail queued for ever); any other
// sender must pass NBIsSafeMailAddress, else the message fails with
// kMailSenderNotValidText.
bool NBIsAcceptableSenderAddress(const char* address);
// The value with every CR and LF removed.
CNBString NBStripHeaderBreaks(const char* value);
// A header line folded (CR LF before a blank) so that its lines stay within
// 78 characters where a blank allows, after ", " first; folds already in it
// (encoded words) are kept.
std::string NBFoldHeaderLine(std::string_view line);

class CNBMailComposer {
public:
    static constexpr const char* kBoundary = "==HVAlternativeBoundary_$2003";
    // The body goes out in pieces of at most this many bytes.
    static constexpr int32_t kChunkBytes = 2048;
    // A plain line holds at most this many characters; longer ones are broken.
    static constexpr int32_t kPlainLineLimit = 998;
    // An HTML line longer than this sends the HTML part quoted-printable.
    static constexpr int32_t kHtmlLineLimit = 998;

    CNBMailComposer(const CNBMailMessage& message, const SNBMailComposeOptions& options);

    // Date, To (recipients not marked "could not send"), X-Mailer, From,
    // Message-Id, Subject, the content type, then the empty line; each line
    // ends with CR LF and is one write.
    bool WriteHeader(const NBMailWriter& write);
    // The plain text, or the two alternative parts of an HTML message, with
    // CR LF line ends; the caller ends the data (SMTP's "." line).
    bool WriteBody(const NBMailWriter& write);
    // Whether the HTML part goes quoted-printable (a line past 998).
    bool IsHtmlQuotedPrintable() const;

    // "%a, %d %b %Y %H:%M:%S ±hhmm" in local time with C-locale names.
    static void FormatDateHeader(time_t when, CNBString& text);
    // "<" + 14 UTC digits + "." + counter + "%" + sender + ">"; the counter is
    // process-wide and runs 1..9999, then 0.
    static void FormatMessageId(time_t when, const char* senderAddr, CNBString& text);

private:
    // The body, wrapped in "<HTML>" ... "</HTML>" unless it has its own.
    std::string HtmlPartText() const;

    const CNBMailMessage& m_message;
    SNBMailComposeOptions m_options;
};
