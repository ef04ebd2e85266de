#pragma once
// One entry of the source-control server's attach message: a checked-in file
// and the issues it is to be attached to. The issue server appends the
// revision to each issue's source-control file record of that name.

#include <cstdint>
#include <memory>
#include <utility>

#include "common/archive.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

class CAttachSCMFileToDefect {
public:
    // File name count, issue count, revision, date, text count.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 4 + CHVBaseDateTime::kWireBytes + 4;

    CAttachSCMFileToDefect() : m_issues(sizeof(int32_t), 0) {}
    virtual ~CAttachSCMFileToDefect() = default;
    CAttachSCMFileToDefect(const CAttachSCMFileToDefect&) = delete;
    CAttachSCMFileToDefect& operator=(const CAttachSCMFileToDefect&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    // An issue count below -1, or one the rest of the message cannot hold, is
    // refused: false and the entry empty, no id stored. -1 reads as no issues.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strFileName);
        int32_t count = static_cast<int32_t>(m_issues.GetCount());
        if (ar.Count(count, sizeof(int32_t))) {
            if constexpr (Ar::kReading) {
                m_issues.Reserve(static_cast<uint32_t>(count));
            }
            for (int32_t i = 1; i <= count; ++i) {
                int32_t id = Ar::kReading ? 0 : GetIssueID(i);
                ar.Long(id);
                if constexpr (Ar::kReading) {
                    AddIssueID(id);
                }
            }
        }
        ar.Long(m_nRevision);
        NBDateMember(ar, m_date);
        ar.Text(m_strText);
    }
    // Back to a new entry.
    void Clear();

    const CNBString& GetFileName() const { return m_strFileName; }
    void SetFileName(const char* name) { m_strFileName.Assign(name); }
    int32_t GetIssueCount() const { return static_cast<int32_t>(m_issues.GetCount()); }
    // 1-based; 0 outside 1..count.
    int32_t GetIssueID(int32_t position) const;
    bool AddIssueID(int32_t id);
    bool HasIssueID(int32_t id) const;
    int32_t GetRevision() const { return m_nRevision; }
    void SetRevision(int32_t revision) { m_nRevision = revision; }
    const CHVDateTime& GetDate() const { return m_date; }
    void SetDate(const CHVBaseDateTime& when) { m_date.Assign(when); }
    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText.Assign(text); }

private:
    CNBString m_strFileName;
    LList m_issues;
    int32_t m_nRevision = 0;
    CHVDateTime m_date;
    CNBString m_strText;
};

// Owned entries in message order.
class CAttachSCMFileToDefectList : public NBOwningList<CAttachSCMFileToDefect> {
public:
    CAttachSCMFileToDefectList() = default;

    // int32 count, then each entry.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is the count -1 alone.
    static bool WriteToReqBuffer(const CAttachSCMFileToDefectList* list, CNBReqBuffer& buffer);
    // Appends (the list is not emptied first). False for -1; false and
    // nothing appended for another negative count, a count the rest of the
    // message cannot hold, or an entry that cannot be read.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Ownership passes to the list; false for null.
    bool AddItemIfNotNull(std::unique_ptr<CAttachSCMFileToDefect> entry) {
        return Append(std::move(entry));
    }
};
