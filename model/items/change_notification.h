#pragma once
// Change notifications tell a session that records of some kind were added,
// changed, deleted (or unlocked, assigned, ...) by someone else, so that its
// client refreshes what it shows. A session collects them in a
// CChangeNotificationList, which merges redundant ones as they arrive.
//
//     list.AddNotification(17, kItemKindDefect, kChangeAdded);
//     list.AddNotification(17, kItemKindDefect, kChangeChanged);   // dropped
//     list.AddNotification(17, kItemKindDefect, kChangeDeleted);   // replaces

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/archive.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

enum : int16_t {
    kChangeAdded = 1,
    kChangeChanged = 2,
    kChangeDeleted = 3,
    // A user became a customer or the reverse; sent with the new kind.
    kChangeMovedToKind = 4,
    kChangeUserStatistics = 5,
    kChangeLockReleased = 6,
    kChangeNewlyAssigned = 7,
    // Every record of the kind (record id -1).
    kChangeAllOfKind = 8,
    kChangeProjectOptions = 9,
    kChangeProjectOptionsToo = 10,
    kChangeLinkState = 11,
};

class CChangeNotification {
public:
    // Record id, kind, type.
    static constexpr int32_t kWireBytes = 4 + 4 + 2;
    // The record id that stands for every record of the kind.
    static constexpr int32_t kAllRecords = -1;

    CChangeNotification() = default;
    CChangeNotification(int32_t recordId, int32_t recordKind, int16_t changeType)
        : m_nRecordId(recordId), m_nRecordKind(recordKind), m_nChangeType(changeType) {}
    CChangeNotification(const CChangeNotification&) = default;
    CChangeNotification& operator=(const CChangeNotification&) = default;
    virtual ~CChangeNotification() = default;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const { return NBWriteMembers(*this, buffer); }
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nRecordId);
        ar.Long(m_nRecordKind);
        ar.Short(m_nChangeType);
    }

    void Set(int32_t recordId, int32_t recordKind, int16_t changeType) {
        m_nRecordId = recordId;
        m_nRecordKind = recordKind;
        m_nChangeType = changeType;
    }
    // Same record id and kind; the change type is not compared.
    bool IsSameRecord(const CChangeNotification& other) const {
        return m_nRecordId == other.m_nRecordId && m_nRecordKind == other.m_nRecordKind;
    }

    int32_t GetRecordId() const { return m_nRecordId; }
    int32_t GetRecordKind() const { return m_nRecordKind; }
    int16_t GetChangeType() const { return m_nChangeType; }

private:
    int32_t m_nRecordId = -1;
    int32_t m_nRecordKind = -1;
    int16_t m_nChangeType = 0;
};

// Owned notifications in arrival order, merged as they are added.
//
// A session's pending list gets every change of its project, so adding is
// kept constant-time on average: past a few entries an index by record finds
// the entries the merge looks at instead of a scan of the whole list. It
// follows the list's change count, so a list changed by anything else (a
// removal, a swap, an emptying) is indexed again on the next add. Held
// entries are not changed in place (Set): the index would not see it.
class CChangeNotificationList : public NBOwningList<CChangeNotification> {
public:
    CChangeNotificationList() = default;

    // Takes the notification. Each held entry of the same record decides by
    // the two change types: the new one is dropped (the entry stays), or it
    // replaces the entry in place, or the scan goes on; with no decision it is
    // appended. True when dropped or placed; false for null or a failed append.
    bool AddUnique(std::unique_ptr<CChangeNotification> notification);
    bool AddNotification(int32_t recordId, int32_t recordKind, int16_t changeType);
    // One per entry.
    void AddNotificationsFor(std::span<const CChangeNotification> entries);
    void AddCopies(const CChangeNotificationList& other);

    // int32 count (-1 for a missing list), then each notification. False, and
    // nothing written, when the list holds an empty slot.
    static bool WriteToReqBuffer(const CChangeNotificationList* list, CNBReqBuffer& buffer);
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const { return WriteToReqBuffer(this, buffer); }
    // Adds each notification read through AddUnique (the list is not emptied
    // first). False for -1; false and nothing added for another negative
    // count or one the rest of the message cannot hold.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    // Where the entries of one record (id and kind) stand in the list.
    struct RecordEntries {
        // The first entry of any type; 0 for none.
        ArrayIndexT first = 0;
        // The entries whose type can merge, in list order, chained through
        // m_nextMerging; the others are passed over by every merge but a
        // deletion's, which takes the first entry.
        ArrayIndexT firstMerging = 0;
        ArrayIndexT lastMerging = 0;
    };

    // Below this many entries a scan costs less than keeping the index.
    static constexpr ArrayIndexT kIndexFromCount = 16;

    // The entry that decides what becomes of a new one; 0 for none.
    ArrayIndexT ScanForDecidingEntry(const CChangeNotification& notification) const;
    ArrayIndexT FindDecidingEntry(const RecordEntries& entries, int16_t added) const;
    // `entries` is null while the list is scanned.
    bool AppendEntry(std::unique_ptr<CChangeNotification> notification, RecordEntries* entries);
    void ReplaceEntry(ArrayIndexT position, std::unique_ptr<CChangeNotification> notification,
                      RecordEntries* entries);
    // The list's entry at `position`, the last one indexed so far.
    void IndexEntry(ArrayIndexT position, int16_t type, RecordEntries& entries);
    void ReleaseIndex();
    void BuildIndex();

    std::unordered_map<uint64_t, RecordEntries> m_recordEntries;
    // By position - 1: the next entry of the same record whose type merges; 0 ends.
    std::vector<ArrayIndexT> m_nextMerging;
    // The list's change count the index was last brought up to.
    uint64_t m_nIndexedChangeCount = 0;
};
