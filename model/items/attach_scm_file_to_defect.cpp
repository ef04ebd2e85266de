/*
 * Reads and writes the entries of the attach message and the list that owns them. Reading is all
 * or nothing at both levels: an entry that fails is cleared, and the list appends its new entries
 * only after the last one has been read. Issue ids are stored as unsigned 32-bit values and cast
 * back on the way out, so -3 is held as 0xFFFFFFFD.
 */
#include "model/items/attach_scm_file_to_defect.h"

#include <vector>

#include "common/req_buffer.h"

bool CAttachSCMFileToDefect::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Members appends issue ids, so ids from an earlier read would otherwise stay in front of the
    // new ones.
    Clear();
    if (!NBReadMembers(*this, buffer)) {
        Clear();
        return false;
    }
    return true;
}

void CAttachSCMFileToDefect::Clear() {
    m_strFileName.Empty();
    m_issues.RemoveAllItems();
    m_nRevision = 0;
    m_date.Clear();
    m_strText.Empty();
}

int32_t CAttachSCMFileToDefect::GetIssueID(int32_t position) const {
    if (position < 1) {
        return 0;
    }
    // The list stores the id's 32 bits.
    return static_cast<int32_t>(m_issues.ValueAt(static_cast<ArrayIndexT>(position)));
}

bool CAttachSCMFileToDefect::AddIssueID(int32_t id) {
    // Duplicates are kept: the id is appended without asking HasIssueID.
    return m_issues.AppendItem(static_cast<uint32_t>(id));
}

bool CAttachSCMFileToDefect::HasIssueID(int32_t id) const {
    for (ArrayIndexT i = 1; i <= m_issues.GetCount(); ++i) {
        if (static_cast<int32_t>(m_issues.ValueAt(i)) == id) {
            return true;
        }
    }
    return false;
}

// --- CAttachSCMFileToDefectList ---------------------------------------------

bool CAttachSCMFileToDefectList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CAttachSCMFileToDefect& entry, CNBReqBuffer& out) {
        entry.WriteMembersToReqBuffer(out);
    });
    return true;
}

bool CAttachSCMFileToDefectList::WriteToReqBuffer(const CAttachSCMFileToDefectList* list,
                                                  CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CAttachSCMFileToDefectList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    // Must come before the reserve, where a negative count cast to size_t would ask for a huge
    // block.
    if (!buffer.CanHold(count, CAttachSCMFileToDefect::kMinWireBytes)) {
        return false;
    }
    // Read whole before any is appended, so a bad entry leaves the list as it was.
    std::vector<std::unique_ptr<CAttachSCMFileToDefect>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CAttachSCMFileToDefect>();
        if (!entry->ReadMembersFromReqBuffer(buffer)) {
            return false;
        }
        read.push_back(std::move(entry));
    }
    Reserve(static_cast<uint32_t>(count));
    for (auto& entry : read) {
        AddItemIfNotNull(std::move(entry));
    }
    return true;
}
