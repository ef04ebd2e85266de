#pragma once
// One line of an issue's history tab: who changed what and when, in words.
// Wire form: record part, int32 user, date and time, string text.
//
// The history list owns its events and sorts them by date (newest first at
// construction), by the users' names or by text.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CHVLookup;

class CDefectHistoryEvent : public CItemWithDBRecordId {
public:
    CDefectHistoryEvent() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Long(m_nUserId);
        NBDateMember(ar, m_date);
        ar.Text(m_strText);
    }

    // A copy through the wire form.
    std::unique_ptr<CDefectHistoryEvent> Clone() const;

    int32_t GetUserId() const { return m_nUserId; }
    void SetUserId(int32_t id) { m_nUserId = id; }
    const CHVDateTime& GetDate() const { return m_date; }
    void SetDate(const CHVBaseDateTime& date) { m_date.Assign(date); }
    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText.Assign(text); }

private:
    int32_t m_nUserId = 0;
    CHVDateTime m_date;
    CNBString m_strText;
};

class CDefectHistoryList : public USortedList {
public:
    static constexpr int32_t kSortByDate = 1;
    static constexpr int32_t kSortByUser = 2;
    static constexpr int32_t kSortByText = 3;

    CDefectHistoryList() = default;
    ~CDefectHistoryList() override { RemoveAll(); }
    CDefectHistoryList(const CDefectHistoryList&) = delete;
    CDefectHistoryList& operator=(const CDefectHistoryList&) = delete;

    // Dates with the time (unset first), users' names in the lookup's name
    // order (equal without a lookup), or texts without case; negated when the
    // direction is descending.
    int32_t CompareValues(ListValue a, ListValue b) const override;

    // The list takes the event and inserts it in sort order (deleting it when
    // it cannot be added).
    bool AddEvent(std::unique_ptr<CDefectHistoryEvent> event);
    CDefectHistoryEvent* GetEventAt(ArrayIndexT index) const {
        return PtrAt<CDefectHistoryEvent>(index);
    }
    void RemoveAll();
    // Deletes every event dated on or before the day; events without a date stay.
    void RemoveUpToDay(const CHVBaseDateTime& day);
    // RemoveUpToDay with a date, RemoveAll without.
    void Clear(const CHVBaseDateTime* day);

    // Not owned; null unless set.
    void SetLookup(CHVLookup* lookup) { m_pLookup = lookup; }
    int32_t GetSortDirection() const { return m_nSortDirection; }
    void SetSortDirection(int32_t direction) { m_nSortDirection = direction; }
    int32_t GetSortKind() const { return m_nSortKind; }
    void SetSortKind(int32_t kind) { m_nSortKind = kind; }

private:
    CHVLookup* m_pLookup = nullptr;
    int32_t m_nSortDirection = 2;
    int32_t m_nSortKind = kSortByDate;
};

// The user's full name in the lookup's name order, from the lookup's user
// list; false (text empty) without a lookup, a user list or such a user.
bool GetLookupUserName(const CHVLookup* lookup, int32_t userId, CNBString& text);
// The two users' display names compared without case; 0 without a lookup.
int32_t CompareLookupUserNames(const CHVLookup* lookup, int32_t a, int32_t b);
