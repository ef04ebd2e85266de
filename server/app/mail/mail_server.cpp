/*
 * Builds and stores the text and code of a transport's last failure. SetLastErrorWithReply
 * composes its sentence and hands it to SetLastErrorText, which writes both fields, and
 * GetSendFailureText later wraps the stored text without changing it.
 */
#include "server/app/mail/mail_server.h"

void CNBMailServer::ClearLastError() {
    m_lastErrorText.Empty();
    m_lastErrorCode = 0;
}

void CNBMailServer::SetLastErrorText(const char* text, int32_t code) {
    // A null text is stored as an empty one.
    m_lastErrorText.Assign(text != nullptr ? text : "");
    m_lastErrorCode = static_cast<int16_t>(code);
}

void CNBMailServer::SetLastErrorWithReply(const char* prefix, int32_t code, const char* suffix,
                                          const char* replyText) {
    CNBString text(prefix != nullptr ? prefix : "");
    text.AppendInt(code);
    text.Append(suffix != nullptr ? suffix : "");
    if (replyText != nullptr && replyText[0] != '\0') {
        text.Append("  The reply text was \"");
        text.Append(replyText);
        text.Append("\".");
    }
    SetLastErrorText(text, code);
}

void CNBMailServer::GetSendFailureText(CNBString& text) const {
    text.Assign("Sending email via ");
    text.Append(GetTransportName());
    text.Append(" failed due to a send error.  ");
    text.AppendString(m_lastErrorText);
}
