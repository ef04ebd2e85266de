#pragma once
// The server database's outgoing mail queue (MAILMSG, its recipients in
// MAILRECP) read while no server holds the tables.
//
//     Servers().Stop();
//     SQueuedMail mail = NBFindQueuedMail(Servers().Home().Path("NBServDb"), subject);
//     Servers().Restart();

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codebase/nbcb.h"

struct SQueuedMail {
    bool found = false;
    // How many live queued mails have the subject.
    int32_t count = 0;
    std::string sender;
    std::string senderName;
    std::string body;
    // The addresses of its recipients, in the table's order.
    std::vector<std::string> recipients;
};

// The last live queued mail with the subject; found is false when none has it.
inline SQueuedMail NBFindQueuedMail(const std::string& serverDbFolder, const std::string& subject) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    c4.m_bReadOnly = true;
    c4.m_nAccessMode = nbcb::kAccessDenyNone;
    auto trimmed = [](nbcb::Field4& field) {
        std::string text(field.Ptr(), field.Len());
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    SQueuedMail mail;
    int32_t messageId = 0;
    if (nbcb::DATA4* data = nbcb::d4open(&c4, (serverDbFolder + "/MAILMSG.NBT").c_str())) {
        nbcb::Field4 idField(data, "idRecord");
        nbcb::Field4 subjectField(data, "Subject");
        nbcb::Field4 senderField(data, "SenderAddr");
        nbcb::Field4 senderNameField(data, "SenderName");
        nbcb::Field4memo bodyField(data, "BodyText");
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
            if (!nbcb::d4deleted(data) && trimmed(subjectField) == subject) {
                mail.found = true;
                ++mail.count;
                mail.sender = trimmed(senderField);
                mail.senderName = trimmed(senderNameField);
                mail.body =
                    bodyField.Len() > 0 ? std::string(bodyField.Ptr(), bodyField.Len()) : "";
                messageId = idField.Long();
            }
        }
        nbcb::d4close(data);
    }
    if (mail.found) {
        if (nbcb::DATA4* data = nbcb::d4open(&c4, (serverDbFolder + "/MAILRECP.NBT").c_str())) {
            nbcb::Field4 messageField(data, "idMailMsg");
            nbcb::Field4 addressField(data, "Address");
            for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
                if (!nbcb::d4deleted(data) && messageField.Long() == messageId) {
                    mail.recipients.push_back(trimmed(addressField));
                }
            }
            nbcb::d4close(data);
        }
    }
    nbcb::code4initUndo(&c4);
    return mail;
}
