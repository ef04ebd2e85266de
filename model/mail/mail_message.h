#pragma once
// The outgoing mail queue: a queued message (MAILMSG) with its recipients
// (MAILRECP). The server's maintenance thread sends them; the administration
// program lists them and deletes them or asks for another attempt.
//
// Wire forms, after the record part:
//   CNBMailRecipient: text name, text address, int16 address type, int16
//     recipient type, byte could not send.
//   CNBMailMessage: texts sender name, sender address, subject, body; byte
//     one message per recipient; int16 tries; date last try; date queued;
//     byte HTML; the recipients in their list form.
// Both lists: int32 count (-1 for none), then each record.
//
//     CNBMailMessage message;
//     message.AddRecipient("Kim", "kim@example.com", kMailAddressInternet, 1);

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CNBReqBuffer;

// Address types of a recipient; the SMTP transport serves only Internet ones.
enum : int16_t {
    kMailAddressInternet = 1,
    kMailAddressMAPI = 2,
    kMailAddressOther = 3,
};

class CNBMailRecipient : public CItemWithDBRecordId {
public:
    // Record part, two texts' counts, two int16, a byte.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 4 + 2 + 2 + 1;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strName);
        ar.Text(m_strAddress);
        ar.Short(m_nAddrType);
        ar.Short(m_nRecipType);
        ar.Byte(m_bCouldNotSend);
    }

    [[nodiscard]] std::unique_ptr<CNBMailRecipient> Clone() const;

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }
    const CNBString& GetAddress() const { return m_strAddress; }
    void SetAddress(const char* text) { m_strAddress.Assign(text); }
    int16_t GetAddrType() const { return m_nAddrType; }
    void SetAddrType(int16_t type) { m_nAddrType = type; }
    int16_t GetRecipType() const { return m_nRecipType; }
    void SetRecipType(int16_t type) { m_nRecipType = type; }
    // Set when the transport refused the address; it is not tried again.
    bool CouldNotSend() const { return m_bCouldNotSend; }
    void SetCouldNotSend(bool on) { m_bCouldNotSend = on; }

private:
    CNBString m_strName;
    CNBString m_strAddress;
    int16_t m_nAddrType = kMailAddressOther;
    // Carried and stored unchanged.
    int16_t m_nRecipType = 1;
    bool m_bCouldNotSend = false;
};

// Owned recipients in the order added.
class CNBMailRecipientList : public CItemWithDBRecordIdList {
public:
    CItemWithDBRecordId* CreateItem() const override { return new CNBMailRecipient; }
    int32_t GetMinItemWireBytes() const override { return CNBMailRecipient::kMinWireBytes; }
    CNBMailRecipient* GetRecipientAt(ArrayIndexT index) const {
        return GetRecordAt<CNBMailRecipient>(index);
    }

    // What the sender does with the recipients: drop those the transport
    // refused, drop all but Internet addresses (SMTP), move them all or the
    // first one into another list, which then owns them.
    void RemoveRefused();
    void RemoveNonInternet();
    void MoveAllTo(CNBMailRecipientList& other);
    bool MoveFirstTo(CNBMailRecipientList& other);

private:
    template <class Drop>
    void RemoveWhere(Drop drop);
};

class CNBMailMessage : public CItemWithDBRecordId {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 * 4 + 1 + 2 +
                                             2 * CHVBaseDateTime::kWireBytes + 1 + 4;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strSenderName);
        ar.Text(m_strSenderAddr);
        ar.Text(m_strSubject);
        ar.Text(m_strBody);
        ar.Byte(m_bMsgPerRecp);
        ar.Short(m_nNumOfTries);
        NBDateMember(ar, m_lastTry);
        NBDateMember(ar, m_sent);
        ar.Byte(m_bHTML);
        ar.List(&m_recipients);
    }

    // Every member, the recipients included.
    [[nodiscard]] std::unique_ptr<CNBMailMessage> Clone() const;
    // Every member of the other message but its recipients, which this one
    // is left without: the notification builder adds them per user.
    void CopyFrom(const CNBMailMessage& other);

    // Every occurrence of the token in the subject and the body.
    void ReplaceToken(const char* token, const char* value);
    // A failed attempt: one more try, the last one now.
    void CountAttempt();
    // CR LF, then every LF, become CR in the subject and the body.
    void NormalizeLineEnds();

    // A new recipient that has not been refused, appended.
    CNBMailRecipient* AddRecipient(const char* name, const char* address, int16_t addrType,
                                   int16_t recipType);
    // Ownership passes to the message; false for null.
    bool AppendRecipient(std::unique_ptr<CNBMailRecipient> recipient);
    int32_t GetRecipientCount() const { return static_cast<int32_t>(m_recipients.GetCount()); }
    CNBMailRecipientList& GetRecipients() { return m_recipients; }
    const CNBMailRecipientList& GetRecipients() const { return m_recipients; }

    const CNBString& GetSenderName() const { return m_strSenderName; }
    void SetSenderName(const char* text) { m_strSenderName.Assign(text); }
    const CNBString& GetSenderAddr() const { return m_strSenderAddr; }
    void SetSenderAddr(const char* text) { m_strSenderAddr.Assign(text); }
    const CNBString& GetSubject() const { return m_strSubject; }
    void SetSubject(const char* text) { m_strSubject.Assign(text); }
    const CNBString& GetBody() const { return m_strBody; }
    void SetBody(const char* text) { m_strBody.Assign(text); }
    bool IsMsgPerRecp() const { return m_bMsgPerRecp; }
    void SetMsgPerRecp(bool on) { m_bMsgPerRecp = on; }
    int16_t GetNumOfTries() const { return m_nNumOfTries; }
    void SetNumOfTries(int16_t tries) { m_nNumOfTries = tries; }
    // Unset before the first failed attempt.
    const CHVDateTime& GetLastTry() const { return m_lastTry; }
    void SetLastTry(const CHVBaseDateTime& when) { m_lastTry.Assign(when); }
    // When the message was queued.
    const CHVDateTime& GetSent() const { return m_sent; }
    void SetSent(const CHVBaseDateTime& when) { m_sent.Assign(when); }
    bool IsHTML() const { return m_bHTML; }
    void SetHTML(bool on) { m_bHTML = on; }

private:
    CNBString m_strSenderName;
    CNBString m_strSenderAddr;
    CNBString m_strSubject;
    CNBString m_strBody;
    bool m_bMsgPerRecp = false;
    int16_t m_nNumOfTries = 0;
    CHVDateTime m_lastTry;
    CHVDateTime m_sent;
    bool m_bHTML = false;
    CNBMailRecipientList m_recipients;
};

// Owned queued messages in the order read.
class CNBMailMessageList : public CItemWithDBRecordIdList {
public:
    CItemWithDBRecordId* CreateItem() const override { return new CNBMailMessage; }
    int32_t GetMinItemWireBytes() const override { return CNBMailMessage::kMinWireBytes; }
    CNBMailMessage* GetMessageAt(ArrayIndexT index) const {
        return GetRecordAt<CNBMailMessage>(index);
    }
};
