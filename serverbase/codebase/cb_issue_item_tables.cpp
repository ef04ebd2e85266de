/*
 * Reads and changes the rows of an issue's attachments, reported-by entries, source files and
 * access links. The short getters and setters work on the row the table currently stands on, so a
 * caller has to seek or write first. Reading attachments also tracks the highest archive number
 * met, and a separate scan tells whether an archive file is still named by a row. Adding a link
 * hands its key to the row write through two members, because the key contains an id that is known
 * only once the write has taken one.
 */
#include "serverbase/codebase/cb_issue_item_tables.h"

#include <cstring>
#include <limits>

// ATTACHMT

int32_t CCbDbTblFileAttachment::ArchiveNumberOf(const char* archiveName) {
    // Wider than the result, so one more digit on a number within int32 cannot overflow before the
    // check below. "12x34" gives 12, and a null name ends the loop at once with 0.
    int64_t number = 0;
    for (const char* p = archiveName; p != nullptr && *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > std::numeric_limits<int32_t>::max()) {
            return std::numeric_limits<int32_t>::max();
        }
    }
    return static_cast<int32_t>(number);
}

bool CCbDbTblFileAttachment::ReadEachField(CItemWithDBRecordId* record) {
    if (!CCbDbTblParentRows::ReadEachField(record)) {
        return false;
    }
    const int32_t number =
        ArchiveNumberOf(static_cast<CFileAttachment*>(record)->GetArchiveFile().GetText());
    // Raises the mark and does not lower it: reading 42 and then 7 leaves 42.
    if (number > m_nHighestArchiveNumber) {
        m_nHighestArchiveNumber = number;
    }
    return true;
}

const char* CCbDbTblFileAttachment::GetStrArchivedFileName(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::ArchvFile).GetString(target); });
}

int32_t CCbDbTblFileAttachment::GetEntityType() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::EntityType).GetLong(); });
}

bool CCbDbTblFileAttachment::GetFileAttachmentInDB() {
    return OnCurrentRow(false, [&] { return Column(D::AttachInDB).GetLogical(); });
}

// Stops at the first match, so 1 means at least one row, 0 means none, and -1 means the question
// could not be answered.
int32_t CCbDbTblFileAttachment::CountOfAttachmentsUsingArchiveFile(const char* archiveName) {
    const char* name = archiveName != nullptr ? archiveName : "";
    // A closed table or an engine error must not read as "no row names it".
    nbcb::DATA4* data = GetDataFile();
    if (data == nullptr) {
        return -1;
    }
    return OnCurrentRow(int32_t{-1}, [&] {
        int32_t rc = nbcb::d4top(data);
        if (rc == nbcb::kNoRecord) {
            return int32_t{0};
        }
        CNBString stored;
        while (rc == nbcb::kOk && nbcb::d4eof(data) == 0) {
            // The skip also visits deleted rows, so they are passed over here. The comparison is
            // exact, including case.
            if (!IsDeleted() && std::strcmp(Column(D::ArchvFile).GetString(stored), name) == 0) {
                return int32_t{1};
            }
            rc = nbcb::d4skip(data, 1);
        }
        // Running off the end is the normal finish; any other code means the scan was cut short,
        // and 0 would wrongly say the file is unused.
        return rc == nbcb::kOk || rc == nbcb::kSkipEof ? int32_t{0} : int32_t{-1};
    });
}

// REPORTBY

const char* CCbDbTblReportedBy::GetStrVersionFound(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] { return Column(D::VersnFound).GetString(target); });
}

int32_t CCbDbTblReportedBy::GetFoundByID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::idFoundBy).GetLong(); });
}

int32_t CCbDbTblReportedBy::GetReproducedID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idReprod).GetLong(); });
}

bool CCbDbTblReportedBy::SetDefectRecID(int32_t recordId) {
    return OnCurrentRow(false, [&] { return Column(D::idDefRec).AssignLong(recordId); });
}

bool CCbDbTblReportedBy::SetShowOrder(int16_t order) {
    return OnCurrentRow(false, [&] { return Column(D::OrderNum).AssignLong(order); });
}

bool CCbDbTblReportedBy::SetStrDescription(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::Descrptn).AssignString(text); });
}

bool CCbDbTblReportedBy::SetStrVersionFound(const char* text) {
    return OnCurrentRow(false, [&] { return Column(D::VersnFound).AssignString(text); });
}

bool CCbDbTblReportedBy::SetFoundByID(int32_t userId) {
    return OnCurrentRow(false, [&] { return Column(D::idFoundBy).AssignLong(userId); });
}

bool CCbDbTblReportedBy::SetReproducedID(int32_t itemId) {
    return OnCurrentRow(false, [&] { return Column(D::idReprod).AssignLong(itemId); });
}

// SCCFILE

bool CCbDbTblSCCFile::SetDefectRecID(int32_t recordId) {
    return OnCurrentRow(false, [&] { return Column(D::idDefRec).AssignLong(recordId); });
}

// HYPRLNK

bool CCbDbTblHyperlink::AddHyperlinkRecord(CDefectHyperlink& link, int32_t projectId,
                                           CNBString& key) {
    key.Empty();
    const int32_t oldId = link.GetRecordID();
    // Asks the write for a new id instead of the one the link carries.
    link.SetRecordID(-1);
    m_pAddedKey = &key;
    m_nAddedProjectId = projectId;
    int32_t id = -1;
    const bool added = WriteRecordToDatabase(&link, id, 0);
    // The pointer refers to the caller's string, so it is cleared before either return; later
    // writes then leave their keys alone.
    m_pAddedKey = nullptr;
    if (!added) {
        // A failed add gives the link its old id back and drops a key that may already have been
        // made.
        link.SetRecordID(oldId);
        key.Empty();
        return false;
    }
    link.SetRecordID(id);
    return true;
}

bool CCbDbTblHyperlink::WriteEachField(CItemWithDBRecordId* record, int32_t context1,
                                       int32_t context2) {
    if (m_pAddedKey != nullptr) {
        auto* link = dynamic_cast<CDefectHyperlink*>(record);
        // GetRecordID gives the id the running write took, so the key names the row being stored.
        // A record of another type, or a key that cannot be made, fails the write.
        if (link == nullptr || MakeHyperlinkKeyText(static_cast<uint32_t>(m_nAddedProjectId),
                                                    static_cast<uint32_t>(GetRecordID()),
                                                    static_cast<uint32_t>(link->GetUserId()),
                                                    *m_pAddedKey) == nullptr) {
            return false;
        }
        // Set before the base writes the columns, since the row's key text is taken from the link.
        link->SetKeyFromToken(m_pAddedKey->GetText());
    }
    return CCbDbTblRows::WriteEachField(record, context1, context2);
}
