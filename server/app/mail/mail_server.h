#pragma once
// The base of the outgoing mail transports (SMTP, and the local submission
// program behind the MAPI option). A transport lives for one sending pass of
// the server maintenance thread and keeps the outcome of its last operation.
#include <cstdint>

#include "common/nb_string.h"

class CNBMailMessage;

class CNBMailServer {
public:
    virtual ~CNBMailServer() = default;
    // Sends the message to its recipients; refused recipients are marked
    // "could not send" and the message still counts as sent for the others.
    virtual bool SendMailMessage(CNBMailMessage& message) = 0;
    // True when only Internet addresses are served (SMTP).
    virtual bool SendsOnlyInternetRecipients() const = 0;
    // "SMTP" or "MAPI".
    virtual const char* GetTransportName() const = 0;

    // Every operation starts by clearing the outcome.
    void ClearLastError();
    void SetLastErrorText(const char* text, int32_t code);
    // prefix + code + suffix, then "  The reply text was "<reply>"." when a
    // reply text was given.
    void SetLastErrorWithReply(const char* prefix, int32_t code, const char* suffix,
                               const char* replyText);
    // "Sending email via <transport> failed due to a send error.  " + error.
    void GetSendFailureText(CNBString& text) const;

    const CNBString& GetLastErrorText() const { return m_lastErrorText; }
    int16_t GetLastErrorCode() const { return m_lastErrorCode; }

protected:
    CNBString m_lastErrorText;
    int16_t m_lastErrorCode = 0;
};
