/*
 * Sends a mail by composing it whole in memory and handing it to a local submission program in one
 * run. Initialize checks that the program is there, Logon does so itself if that has not succeeded
 * yet, and SendMailMessage refuses to work before a Logon. The two profile queries need neither
 * and check the program anew. The member functions that can fail clear the last error first, so
 * the error text belongs to the latest call.
 */
#include "server/app/mail/mapi_mail.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "common/dropdown_data.h"
#include "common/registry/nb_registry.h"
#include "model/mail/mail_message.h"
#include "platform/mapi/mail_submission.h"
#include "server/app/mail/mail_composer.h"

namespace {

// Local mail takes LF line ends; the composer writes SMTP's CR LF.
std::string MapiLocalLineEnds(const std::string& text) {
    // Drops a CR only when an LF follows, so a lone CR stays: "a\r\nb\rc" becomes "a\nb\rc". The
    // result is never longer than the input, so one reservation is enough.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// Stores the path unchecked; a wrong one shows up in Initialize or Logon.
CMAPIMail::CMAPIMail(bool runningAsService, std::string sendmailPath)
    : m_runningAsService(runningAsService),
      m_strSendmailPath(std::move(sendmailPath)),
      m_nTimeLimitMs(kSubmissionTimeLimitMs) {}

CMAPIMail::~CMAPIMail() = default;

std::string CMAPIMail::ReadSendmailPath(CNBRegistryInd& settings) {
    CNBString path;
    // A value of blanks alone counts as not set, since it is trimmed before the test.
    if (settings.GetValue(kSendmailPathSetting, path, 0)) {
        path.Trim();
        if (!path.IsEmpty()) {
            return path.GetText();
        }
    }
    return kDefaultSendmailPath;
}

bool CMAPIMail::Initialize() {
    ClearLastError();
    // Each call looks at the file again, so the flag follows the latest check.
    m_bInitialized = NBIsSubmissionProgram(m_strSendmailPath);
    if (!m_bInitialized) {
        const std::string text =
            "The mail submission program is not available: " + m_strSendmailPath;
        SetLastErrorText(text.c_str(), 0);
    }
    return m_bInitialized;
}

bool CMAPIMail::Logon(const char*, const char*) {
    ClearLastError();
    // On failure the error text set by Initialize stays for the caller, which is why the error is
    // cleared before this call and not after it.
    if (!m_bInitialized && !Initialize()) {
        return false;
    }
    m_bLoggedOn = true;
    return true;
}

bool CMAPIMail::Logoff() {
    ClearLastError();
    // Leaves m_bInitialized as it is, so a later Logon does not check the program again.
    m_bLoggedOn = false;
    return true;
}

// Checks the sender, marks the recipients, composes, then runs the program. True means the program
// ended with status 0 or that there was nobody to send to; callers find refused addresses by the
// recipients' marks.
bool CMAPIMail::SendMailMessage(CNBMailMessage& message) {
    ClearLastError();
    if (!m_bLoggedOn) {
        SetLastErrorText("CMAPIMail::SendMailMessage had a NULL MAPI Session pointer", 0);
        return false;
    }
    // No "-f": an empty sender leaves the envelope sender to the program, as
    // the null reverse-path does for SMTP.
    if (!NBIsAcceptableSenderAddress(message.GetSenderAddr().GetText())) {
        SetLastErrorText(kMailSenderNotValidText, 0);
        return false;
    }
    int32_t resolved = 0;
    CNBMailRecipientList& recipients = message.GetRecipients();
    // The list counts from 1. The mark is set either way, so one left by an earlier attempt goes
    // away when the address passes. Marking comes before composing because "-t" takes the
    // recipients from the composed header, where an address with a line break could add a header
    // line of its own.
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
        if (recipient == nullptr) {
            continue;
        }
        const bool safe = NBIsSafeMailAddress(recipient->GetAddress().GetText());
        recipient->SetCouldNotSend(!safe);
        resolved += safe ? 1 : 0;
    }
    // None resolved: sent, and the recipients keep their mark.
    if (resolved == 0) {
        return true;
    }
    SNBMailComposeOptions options;
    options.m_now = time(nullptr);
    // "-i": a lone dot line is text, so nothing is doubled.
    options.m_doubleDots = false;
    options.m_omitEmptyFrom = true;
    CNBMailComposer composer(message, options);
    std::string mail;
    const NBMailWriter write = [&mail](const char* bytes, int32_t n) {
        mail.append(bytes, static_cast<size_t>(n));
        return true;
    };
    // The header has to come first, and the body is skipped if it fails. The program has not been
    // started yet, so a failure here sends nothing.
    if (!composer.WriteHeader(write) || !composer.WriteBody(write)) {
        SetLastErrorText("The mail could not be composed.", 0);
        return false;
    }
    const NBSubmissionResult result =
        NBSubmitMail(m_strSendmailPath, MapiLocalLineEnds(mail), m_nTimeLimitMs);
    switch (result.m_outcome) {
        case NBSubmissionResult::Outcome::Delivered:
            return true;
        // The status becomes the error code as well as part of the text; the other failures report
        // code 0.
        case NBSubmissionResult::Outcome::ExitStatus: {
            char text[96];
            std::snprintf(text, sizeof text,
                          "The mail submission program ended with exit status %d.",
                          result.m_nExitStatus);
            SetLastErrorText(text, result.m_nExitStatus);
            return false;
        }
        case NBSubmissionResult::Outcome::Stopped:
            SetLastErrorText("The mail submission program was stopped.", 0);
            return false;
        // The program can vanish or lose its execute permission after Initialize, so this case
        // leaves the switch for the same text that Initialize gives.
        case NBSubmissionResult::Outcome::NotRun:
            break;
    }
    const std::string text = "The mail submission program is not available: " + m_strSendmailPath;
    SetLastErrorText(text.c_str(), 0);
    return false;
}

bool CMAPIMail::GetDefaultProfileName(CNBString& name) {
    ClearLastError();
    // On failure name keeps its old value and no error text is set.
    if (!NBIsSubmissionProgram(m_strSendmailPath)) {
        return false;
    }
    name = kProfileName;
    return true;
}

bool CMAPIMail::GetProfileNames(CNBDropdownData& list) {
    ClearLastError();
    if (!NBIsSubmissionProgram(m_strSendmailPath)) {
        return false;
    }
    const CNBString name(kProfileName);
    list.AppendItemString(1, &name);
    return true;
}
