#include "model/mail/mail_message.h"

#include <utility>

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

std::unique_ptr<CNBMailRecipient> CNBMailRecipient::Clone() const {
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CNBMailMessage> CNBMailMessage::Clone() const {
    return NBCopyThroughWire(*this);
}

void CNBMailMessage::CopyFrom(const CNBMailMessage& other) {
    if (&other == this) {
        return;
    }
    CNBReqBuffer buffer;
    other.CNBMailMessage::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    CNBMailMessage::ReadMembersFromReqBuffer(buffer);
}

void CNBMailMessage::CopyTo(CNBMailMessage& target) const {
    target.CopyFrom(*this);
    target.m_recipients.RemoveAll();
}

CNBMailRecipient* CNBMailMessage::AddRecipient(const char* name, const char* address,
                                               int16_t addrType, int16_t recipType) {
    auto recipient = std::make_unique<CNBMailRecipient>();
    recipient->SetName(name);
    recipient->SetAddress(address);
    recipient->SetAddrType(addrType);
    recipient->SetRecipType(recipType);
    CNBMailRecipient* added = recipient.get();
    return AppendRecipient(std::move(recipient)) ? added : nullptr;
}

bool CNBMailMessage::AppendRecipient(std::unique_ptr<CNBMailRecipient> recipient) {
    if (!recipient || !m_recipients.AddItem(recipient.get())) {
        return false;
    }
    recipient.release();
    return true;
}
