#pragma once
// CNBLogMessage: one entry of the server's message log (a row of MSGLOG).
// CNBLogMessageList holds entries, owning them unless told otherwise;
// CNBLogMessageFilteredList is one page of the log as the administration
// program asks for it, with the column it is sorted by.
//
// Wire form: record part; date-time log date; int16 level (1 "Severe
// Error" to 5 "Information"); text message; int32 error number; texts
// database name, user name. Lists: int32 count (-1 for none), then the
// entries in the order they came.

#include <cstdint>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CNBLogMessage : public CItemWithDBRecordId {
public:
    // Record part, date-time, level, three texts and the error number.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 9 + 2 + 3 * 4 + 4;

    CNBLogMessage() = default;

    NB_MEMBERS_IO

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        NBDateMember(ar, m_logDate);
        ar.Short(m_nLogLevel);
        ar.Text(m_strMessage);
        ar.Long(m_nErrorNumber);
        ar.Text(m_strDatabaseName);
        ar.Text(m_strUserName);
    }

    // Null when there is no text, as the relational writer stores it.
    const char* GetMessageText() const { return TextOrNull(m_strMessage); }
    const char* GetUserNameText() const { return TextOrNull(m_strUserName); }

    CHVDateTime m_logDate;
    int16_t m_nLogLevel = 0;
    CNBString m_strMessage;
    int32_t m_nErrorNumber = 0;
    CNBString m_strDatabaseName;
    CNBString m_strUserName;

    static const char* TextOrNull(const CNBString& text) {
        return text.IsEmpty() ? nullptr : text.GetText();
    }
};

class CNBLogMessageList : public CItemWithDBRecordIdList {
public:
    CNBLogMessageList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CNBLogMessage; }
    int32_t GetMinItemWireBytes() const override { return CNBLogMessage::kMinWireBytes; }

    CNBLogMessage* GetMessageAt(ArrayIndexT index) const {
        return GetRecordAt<CNBLogMessage>(index);
    }
    // Deletes the entries only while the list owns them (m_bOwnsItems).
    void EmptyListAndDeleteContents() { RemoveAll(); }
};

class CNBLogMessageFilteredList : public CNBLogMessageList {
public:
    // Sort columns; 0 leaves the order as read.
    enum : int32_t {
        kSortNone = 0,
        kSortLogDate,
        kSortLogLevel,
        kSortErrorNumber,
        kSortMessage,
        kSortDatabaseName,
        kSortUserName,
    };

    CNBLogMessageFilteredList() = default;

    int32_t GetSortColumn() const { return m_nSortColumn; }
    bool IsAscending() const { return m_bAscending; }

    // -1 or 1 by the sort column, ties (and no column) by record id as
    // unsigned numbers, so no two entries are ever equal; turned round when
    // descending.
    int32_t CompareItems(const CNBLogMessage& first, const CNBLogMessage& second) const;
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // The same column the other way round only reverses the list; another
    // column sorts it, except column 0, which keeps the order as it is.
    void SetSortColumn(int32_t column, bool ascending);

protected:
    int32_t m_nSortColumn = kSortNone;
    bool m_bAscending = true;
};
