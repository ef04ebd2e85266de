/*
 * Does the work behind a queued mail message and its recipient list: copying, text changes, and
 * adding, dropping or moving recipients. Copies go through the wire form, so a member has to be
 * listed in Members to be copied. The add and move functions hand a recipient to its new owner or
 * free it.
 */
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
    // The qualified names keep both calls to this class's members, even for a derived object. The
    // recipients travel along and are removed afterwards.
    other.CNBMailMessage::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    CNBMailMessage::ReadMembersFromReqBuffer(buffer);
    m_recipients.RemoveAll();
}

void CNBMailMessage::ReplaceToken(const char* token, const char* value) {
    if (!token || !*token) {
        return;
    }
    // A null value deletes the token.
    m_strSubject.Replace(token, value ? value : "");
    m_strBody.Replace(token, value ? value : "");
}

void CNBMailMessage::CountAttempt() {
    ++m_nNumOfTries;
    m_lastTry.SetNow();
}

void CNBMailMessage::NormalizeLineEnds() {
    for (CNBString* text : {&m_strSubject, &m_strBody}) {
        // CR LF goes first; replacing LF first would turn one line end into two CRs.
        text->Replace("\r\n", "\r");
        text->ReplaceChar('\n', '\r');
    }
}

template <class Drop>
void CNBMailRecipientList::RemoveWhere(Drop drop) {
    // Runs backwards because a removal shifts only the positions after i.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CNBMailRecipient* recipient = GetRecipientAt(i);
        if (recipient && drop(*recipient)) {
            RemoveItems(1, i);
            if (m_bOwnsItems) {
                delete recipient;
            }
        }
    }
}

void CNBMailRecipientList::RemoveRefused() {
    RemoveWhere([](const CNBMailRecipient& r) { return r.CouldNotSend(); });
}

void CNBMailRecipientList::RemoveNonInternet() {
    RemoveWhere([](const CNBMailRecipient& r) { return r.GetAddrType() != kMailAddressInternet; });
}

void CNBMailRecipientList::MoveAllTo(CNBMailRecipientList& other) {
    while (MoveFirstTo(other)) {
    }
}

bool CNBMailRecipientList::MoveFirstTo(CNBMailRecipientList& other) {
    if (GetCount() == 0) {
        return false;
    }
    CNBMailRecipient* first = GetRecipientAt(1);
    RemoveItems(1, 1);
    // A recipient the other list does not take is freed and the result is still true, so MoveAllTo
    // goes on until this list is empty.
    if (!other.AddItem(first)) {
        delete first;
    }
    return true;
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
    // The recipient is released only once the list has it; on failure the unique_ptr frees it.
    if (!recipient || !m_recipients.AddItem(recipient.get())) {
        return false;
    }
    recipient.release();
    return true;
}
