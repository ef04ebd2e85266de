#pragma once
// CKHLogMessage: one entry of the account server's message log (MSGLOG), and
// CKHLogMessageList, the entries sent to the administration program.
//
// Wire form of an entry: record part; date-time logged; int16 level (the
// log kind); text user name; int32 error number; text message. A list is an
// int32 count (-1 for none), then each entry.

#include <cstdint>

#include "common/archive.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CNBReqBuffer;

class CKHLogMessage : public CItemWithDBRecordId {
public:
    // Record part, date, level, user name's count, error number, text's count.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + CHVBaseDateTime::kWireBytes + 2 + 4 + 4 + 4;

    CKHLogMessage() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        NBDateMember(ar, m_logDate);
        ar.Short(m_nLevel);
        ar.Text(m_strUserName);
        ar.Long(m_nErrorNumber);
        ar.Text(m_strText);
    }

    // A new entry's fields, stamped when (now when none or unset).
    void Fill(int16_t level, const char* text, int32_t errorNumber, const char* userName,
              const CHVBaseDateTime* when) {
        if (when != nullptr && when->IsSet()) {
            m_logDate.Assign(*when);
        } else {
            m_logDate.SetNow();
        }
        m_nLevel = level;
        m_strText.Assign(text);
        m_nErrorNumber = errorNumber;
        m_strUserName.Assign(userName);
    }

    const CHVDateTime& GetLogDate() const { return m_logDate; }
    void SetLogDate(const CHVDateTime& when) { m_logDate = when; }
    int16_t GetLevel() const { return m_nLevel; }
    void SetLevel(int16_t level) { m_nLevel = level; }
    const CNBString& GetUserName() const { return m_strUserName; }
    void SetUserName(const char* text) { m_strUserName.Assign(text); }
    int32_t GetErrorNumber() const { return m_nErrorNumber; }
    void SetErrorNumber(int32_t number) { m_nErrorNumber = number; }
    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText.Assign(text); }

private:
    CHVDateTime m_logDate;
    int16_t m_nLevel = 0;
    CNBString m_strUserName;
    int32_t m_nErrorNumber = 0;
    CNBString m_strText;
};

class CKHLogMessageList : public USortedList {
public:
    explicit CKHLogMessageList(bool ownsItems = true) : m_bOwnsItems(ownsItems) {}
    ~CKHLogMessageList() override { EmptyListAndDeleteContents(); }
    CKHLogMessageList(const CKHLogMessageList&) = delete;
    CKHLogMessageList& operator=(const CKHLogMessageList&) = delete;

    // Appends; an owning list takes the entry.
    void AddMessage(CKHLogMessage* message);
    CKHLogMessage* GetMessageAt(ArrayIndexT index) const { return GetPtrAt<CKHLogMessage>(index); }
    // The count, then each entry.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the entries read. False for -1, for a count the message cannot
    // hold and for a refused entry; nothing is added then.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // Deletes the entries when the list owns them, and empties it.
    void EmptyListAndDeleteContents();
    bool OwnsItems() const { return m_bOwnsItems; }

private:
    bool m_bOwnsItems;
};
