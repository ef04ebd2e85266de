#include <memory>
#include <string>

#include "common/log_hook.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_database.h"

namespace {

constexpr const char* kSaveLinksFirstPart = "Unable to save hyperlinks because ";
constexpr const char* kReadLinksFirstPart = "Unable to read a hyperlink because ";

}  // namespace

bool CNimbraDatabase::RunRecordOperation(const char* firstPart, const char* place, bool transaction,
                                         const std::function<bool()>& work) {
    return RunOperation({.name = place,
                         .firstPart = firstPart,
                         .noConnection = kNoPoolConnectionReason,
                         .notInitialized = kNotInitializedReason,
                         .transaction = transaction},
                        work);
}

void CNimbraDatabase::LogLastTableError(const char* firstPart, CTblMgr& manager) {
    int32_t errorNumber = 0;
    const std::string error = TakeLastError(manager, errorNumber);
    LogDatabaseMessageWithReason(kLogError, firstPart, error.c_str(), errorNumber);
}

bool CNimbraDatabase::AddHyperlinkRecord(CDefectHyperlink* link, int32_t projectId,
                                         CNBString& key) {
    key.Empty();
    return RunRecordOperation(
        "Unable to add a hyperlink because ", "CNimbraDatabase::AddHyperlinkRecord", true, [&] {
            if (link != nullptr && m_HyperlinkTblMgr.AddHyperlinkRecord(*link, projectId, key)) {
                return true;
            }
            // The error text is the table's; the token never reaches the log.
            key.Empty();
            LogLastTableError(kSaveLinksFirstPart, m_HyperlinkTblMgr);
            return false;
        });
}

bool CNimbraDatabase::SaveDefectHyperlink(CDefectHyperlink* link) {
    return RunRecordOperation(
        kSaveLinksFirstPart, "CNimbraDatabase::SaveDefectHyperlink", true, [&] {
            int32_t recordId = link != nullptr ? link->GetRecordID() : -1;
            if (link != nullptr && m_HyperlinkTblMgr.WriteRecordToDatabase(link, recordId, 0)) {
                link->SetRecordID(recordId);
                return true;
            }
            LogLastTableError(kSaveLinksFirstPart, m_HyperlinkTblMgr);
            return false;
        });
}

bool CNimbraDatabase::SaveDefectHyperlinks(CDefectHyperlinkList* links) {
    return RunRecordOperation(
        kSaveLinksFirstPart, "CHalvornDatabase::SaveDefectHyperlinks", true, [&] {
            if (links == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kSaveLinksFirstPart,
                                             "an invalid object was encountered in the list.");
                return false;
            }
            for (ArrayIndexT i = links->GetCount(); i >= 1; --i) {
                CDefectHyperlink* link = links->GetRecordAt<CDefectHyperlink>(i);
                if (link == nullptr) {
                    continue;
                }
                bool ok = false;
                if (link->IsDeleted()) {
                    ok = m_HyperlinkTblMgr.DeleteRecordFromDatabase(link->GetRecordID());
                    if (ok) {
                        links->RemoveItems(1, i);
                        delete link;
                    }
                } else if (link->GetRecordID() == -1) {
                    // A new row is made only with its key, on both back ends;
                    // the token itself is nobody's here and is dropped.
                    CNBString key;
                    ok = m_HyperlinkTblMgr.AddHyperlinkRecord(*link, GetProjectID(), key);
                    key.Empty();
                } else {
                    int32_t recordId = link->GetRecordID();
                    ok = m_HyperlinkTblMgr.WriteRecordToDatabase(link, recordId, 0);
                    if (ok) {
                        link->SetRecordID(recordId);
                    }
                }
                if (!ok) {
                    LogLastTableError(kSaveLinksFirstPart, m_HyperlinkTblMgr);
                    return false;
                }
            }
            return true;
        });
}

bool CNimbraDatabase::ReadDefectHyperlinks(CDefectHyperlinkList* links) {
    return RunRecordOperation(
        kReadLinksFirstPart, "CHalvornDatabase::ReadDefectHyperlinks", false, [&] {
            if (links == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kReadLinksFirstPart,
                                             "Creating a hyperlink object failed.");
                return false;
            }
            // The walk's own answers only tell where the table ends.
            if (!m_HyperlinkTblMgr.Top()) {
                return true;
            }
            while (!m_HyperlinkTblMgr.Eof()) {
                if (!m_HyperlinkTblMgr.IsDeleted()) {
                    auto link = std::make_unique<CDefectHyperlink>();
                    if (!m_HyperlinkTblMgr.ReadCurrentRecord(link.get())) {
                        LogDatabaseMessageWithReason(kLogError, kReadLinksFirstPart,
                                                     "Reading a hyperlink object failed.");
                        return false;
                    }
                    if (!links->AddItem(link.get())) {
                        LogDatabaseMessageWithReason(kLogError, kReadLinksFirstPart,
                                                     "Creating a hyperlink object failed.");
                        return false;
                    }
                    link.release();
                }
                if (!m_HyperlinkTblMgr.Skip(1)) {
                    break;
                }
            }
            return true;
        });
}

bool CNimbraDatabase::DeleteHyperlinkRecord(int32_t recordId) {
    static constexpr const char* kFirst = "Unable to delete hyperlink object because ";
    return RunRecordOperation(kFirst, "CHalvornDatabase::DeleteHyperlinkRecord", false, [&] {
        if (recordId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst, "record ID is invalid.");
            return false;
        }
        if (m_HyperlinkTblMgr.DeleteRecordFromDatabase(recordId)) {
            return true;
        }
        LogLastTableError(kFirst, m_HyperlinkTblMgr);
        return false;
    });
}

bool CNimbraDatabase::SaveAuditLogEvent(CAuditEvent* event, int32_t& recordId) {
    static constexpr const char* kFirst = "Unable to save an Audit Log record because ";
    int32_t newId = -1;
    recordId = -1;
    const bool saved = RunRecordOperation(kFirst, "CNimbraDatabase::SaveAuditLogEvent", true, [&] {
        if (event != nullptr && m_AuditLogTblMgr.WriteRecordToDatabase(event, newId, 0)) {
            return true;
        }
        LogLastTableError(kFirst, m_AuditLogTblMgr);
        return false;
    });
    // Only a committed entry has an id the cache may compare with its limit.
    if (saved) {
        recordId = newId;
    }
    return saved;
}
