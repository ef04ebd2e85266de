// The project's link definitions with their workflow behaviours, and the
// links between items with each link's items and history.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "serverbase/database/nimbra_database.h"

namespace {

constexpr const char* kLinkSaveBehaviors = "Unable to save link behaviors because ";
constexpr const char* kLinkInvalidObject = "an invalid object was encountered in the list.";
constexpr const char* kLinkInvalidId = "record ID is invalid.";
constexpr const char* kLinkListNotEmpty = "the specified list is not empty.";
constexpr int32_t kLinkListMinimum = 50;

void ClearLinkFlags(CItemWithDBRecordId& record) {
    record.SetModified(false);
    record.SetDeleted(false);
}

}  // namespace

// ---- Link definitions ----

bool CNimbraDatabase::SaveLinkDefinitionList(CLinkDefinitionList* list) {
    static constexpr const char* kFirst = "Unable to save link definition record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveLinkDefinitionList", true, [&] {
        if (list == nullptr) {
            throw std::invalid_argument("no list");
        }
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            CLinkDefinition* definition = list->GetDefinitionAt(i);
            if (definition == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst, kLinkInvalidObject);
                return false;
            }
            if (definition->IsDeleted()) {
                if (!DeleteLinkDefinitionRecord(definition->GetRecordID())) {
                    return false;
                }
                continue;
            }
            int32_t recordId = -1;
            const bool written =
                m_LinkDefinitionTblMgr.WriteRecordToDatabase(definition, recordId, 0);
            if (written) {
                definition->SetRecordID(recordId);
                definition->GetBehaviors().SetDefinitionID(recordId);
            } else {
                LogLastTableError(kFirst, m_LinkDefinitionTblMgr);
            }
            const bool saved = written && SaveLinkBehaviorSet(&definition->GetBehaviors());
            ClearLinkFlags(*definition);
            if (!saved) {
                return false;
            }
        }
        return true;
    });
}

bool CNimbraDatabase::SaveLinkBehaviorSet(CLinkBehaviorSet* set) {
    if (set == nullptr) {
        return false;
    }
    for (int32_t relation = 1; relation <= 3; ++relation) {
        if (!SaveLinkBehaviorList(*set->GetList(relation))) {
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::SaveLinkBehaviorList(CLinkBehaviorList& list) {
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        CLinkBehavior* behavior = list.GetAt(i);
        if (behavior == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kLinkSaveBehaviors, kLinkInvalidObject);
            return false;
        }
        if (behavior->IsDeleted()) {
            if (!behavior->IsNew() &&
                !m_LinkWorkflowTblMgr.DeleteRecordFromDatabase(behavior->GetRecordID())) {
                LogLastTableError(kLinkSaveBehaviors, m_LinkWorkflowTblMgr);
                return false;
            }
            continue;
        }
        int32_t recordId = -1;
        if (!m_LinkWorkflowTblMgr.WriteRecordToDatabase(behavior, recordId,
                                                        list.GetDefinitionID())) {
            LogLastTableError(kLinkSaveBehaviors, m_LinkWorkflowTblMgr);
            return false;
        }
        behavior->SetRecordID(recordId);
    }
    return true;
}

bool CNimbraDatabase::ReadAllLinkDefinitionsIntoList(CLinkDefinitionList* list) {
    static constexpr const char* kFirst =
        "Unable to read the link definitions from the database because ";
    return RunRecordOperation(
        kFirst, "CNimbraDatabase::ReadAllLinkDefinitionsIntoList", false, [&] {
            if (list == nullptr || list->GetCount() != 0) {
                LogDatabaseMessageWithReason(kLogError, kFirst, kLinkListNotEmpty);
                return false;
            }
            ReserveListCapacity(&m_LinkDefinitionTblMgr, list, kLinkListMinimum, 10);
            bool ok = true;
            for (m_LinkDefinitionTblMgr.Top(); !m_LinkDefinitionTblMgr.Eof();
                 m_LinkDefinitionTblMgr.Skip(1)) {
                if (m_LinkDefinitionTblMgr.IsDeleted()) {
                    continue;
                }
                auto definition = std::make_unique<CLinkDefinition>();
                if (!m_LinkDefinitionTblMgr.ReadCurrentRecord(definition.get())) {
                    LogDatabaseMessageWithReason(kLogError, kFirst,
                                                 "reading the link definition object failed");
                    ok = false;
                    break;
                }
                if (!ReadLinkBehaviorsIntoBehaviorSet(&definition->GetBehaviors(),
                                                      definition->GetRecordID())) {
                    const std::string text =
                        std::string("Unable to retrieve behaviors for link: ") +
                        definition->GetName().GetText();
                    LogDatabaseMessage(kLogWarning, text.c_str());
                    continue;
                }
                if (!list->AddItem(definition.get())) {
                    ok = false;
                    break;
                }
                definition.release();
            }
            list->Sort();
            return ok;
        });
}

bool CNimbraDatabase::ReadLinkBehaviorsIntoBehaviorSet(CLinkBehaviorSet* set,
                                                       int32_t definitionId) {
    static constexpr const char* kFirst = "Unable to read link behaviors because ";
    const char* reason = nullptr;
    if (!m_bInitialized) {
        reason = kNotInitializedReason;
    } else if (set == nullptr) {
        reason = kLinkInvalidObject;
    }
    bool found = false;
    if (reason == nullptr && !m_LinkWorkflowTblMgr.SeekByParentID(definitionId, found)) {
        reason = "unable to seek on link behaviors table.";
    }
    while (reason == nullptr && found) {
        if (!m_LinkWorkflowTblMgr.IsDeleted()) {
            auto behavior = std::make_unique<CLinkWorkflowBehavior>();
            if (!m_LinkWorkflowTblMgr.ReadCurrentRecord(behavior.get())) {
                reason = "reading a link behavior object failed.";
                break;
            }
            if (!set->AddBehavior(std::move(behavior))) {
                return false;
            }
        }
        if (!m_LinkWorkflowTblMgr.SeekToNextByParentID(definitionId, found)) {
            reason = "unable to seek next on link behavior table.";
        }
    }
    if (reason != nullptr) {
        LogDatabaseMessageWithReason(kLogError, kFirst, reason);
        return false;
    }
    return true;
}

bool CNimbraDatabase::DeleteLinkDefinitionRecord(int32_t definitionId) {
    static constexpr const char* kFirst = "Unable to delete link definition because ";
    if (!m_bInitialized || definitionId == -1) {
        LogDatabaseMessageWithReason(kLogError, kFirst,
                                     m_bInitialized ? kLinkInvalidId : kNotInitializedReason);
        return false;
    }
    if (!m_LinkDefinitionTblMgr.DeleteRecordFromDatabase(definitionId)) {
        LogLastTableError(kFirst, m_LinkDefinitionTblMgr);
        return false;
    }
    // One walk from the top collects them; each is then deleted by its id.
    std::vector<int32_t> behaviors;
    for (m_LinkWorkflowTblMgr.Top(); !m_LinkWorkflowTblMgr.Eof(); m_LinkWorkflowTblMgr.Skip(1)) {
        if (!m_LinkWorkflowTblMgr.IsDeleted() &&
            m_LinkWorkflowTblMgr.GetLinkDefID() == definitionId) {
            behaviors.push_back(m_LinkWorkflowTblMgr.GetRecordID());
        }
    }
    for (int32_t id : behaviors) {
        if (!m_LinkWorkflowTblMgr.DeleteRecordFromDatabase(id)) {
            LogLastTableError(kFirst, m_LinkWorkflowTblMgr);
            return false;
        }
    }
    return true;
}

// ---- Links ----

int32_t CNimbraDatabase::SaveLinkRecord(CLink* link) {
    static constexpr const char* kFirst = "Unable to save link record because ";
    int32_t linkId = -1;
    const bool ok = RunRecordOperation(kFirst, "CNimbraDatabase::SaveLinkRecord", true, [&] {
        if (link == nullptr) {
            throw std::invalid_argument("no link");
        }
        int32_t recordId = -1;
        if (!m_LinksTblMgr.WriteRecordToDatabase(link, recordId, 0)) {
            LogLastTableError(kFirst, m_LinksTblMgr);
            return false;
        }
        link->SetRecordID(recordId);
        ClearLinkFlags(*link);
        linkId = recordId;
        return SaveLinkItems(*link) && SaveLinkHistory(*link);
    });
    return ok ? linkId : -1;
}

bool CNimbraDatabase::SaveLinkItems(CLink& link) {
    static constexpr const char* kFirst = "Unable to save a linked item record because ";
    const int32_t linkId = link.GetRecordID();
    CLinkedItemList& children = link.GetChildren();
    std::vector<CLinkedItem*> items;
    if (link.GetParent() != nullptr) {
        items.push_back(link.GetParent());
    }
    for (ArrayIndexT i = 1; i <= children.GetCount(); ++i) {
        items.push_back(children.GetLinkedItemAt(i));
    }
    for (CLinkedItem* item : items) {
        item->SetLinkId(linkId);
        bool ok = true;
        if (item->IsDeleted()) {
            ok = item->IsNew() || m_LinkItemTblMgr.DeleteRecordFromDatabase(item->GetRecordID());
        } else {
            int32_t recordId = -1;
            ok = m_LinkItemTblMgr.WriteRecordToDatabase(item, recordId, linkId);
            if (ok) {
                item->SetRecordID(recordId);
                ClearLinkFlags(*item);
            }
        }
        if (!ok) {
            LogLastTableError(kFirst, m_LinkItemTblMgr);
            return false;
        }
    }
    for (ArrayIndexT i = children.GetCount(); i >= 1; --i) {
        const CLinkedItem* child = children.GetLinkedItemAt(i);
        if (child != nullptr && child->IsDeleted()) {
            children.Take(child);  // destroyed here
        }
    }
    return true;
}

bool CNimbraDatabase::SaveLinkHistory(CLink& link) {
    static constexpr const char* kFirst = "Unable to save a link history record because ";
    const int32_t linkId = link.GetRecordID();
    CLinkHistoryItemList& history = link.GetHistory();
    for (ArrayIndexT i = 1; i <= history.GetCount(); ++i) {
        CLinkHistoryItem* entry = history.GetHistoryItemAt(i);
        // Outside conversion an entry once written is never written again.
        if (entry == nullptr || (m_nConversionMode == 0 && !entry->IsNew())) {
            continue;
        }
        entry->SetLinkId(linkId);
        int32_t recordId = -1;
        if (!m_LinkHistoryTblMgr.WriteRecordToDatabase(entry, recordId, linkId)) {
            LogLastTableError(kFirst, m_LinkHistoryTblMgr);
            return false;
        }
        entry->SetRecordID(recordId);
        ClearLinkFlags(*entry);
    }
    return true;
}

bool CNimbraDatabase::DeleteRowsOfLink(CTblMgr& table, int32_t linkId) {
    std::vector<int32_t> rows;
    bool found = false;
    bool ok = table.SeekByParentID(linkId, found);
    while (ok && found) {
        if (!table.IsDeleted()) {
            rows.push_back(table.GetRecordID());
        }
        ok = table.SeekToNextByParentID(linkId, found);
    }
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        ok = table.DeleteRecordFromDatabase(rows[i]);
    }
    return ok;
}

bool CNimbraDatabase::DeleteLinkRecord(int32_t linkId) {
    static constexpr const char* kFirst = "Unable to delete link record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::DeleteLinkRecord", true, [&] {
        if (linkId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kLinkInvalidId);
            return false;
        }
        if (!m_LinksTblMgr.DeleteRecordFromDatabase(linkId)) {
            LogLastTableError(kFirst, m_LinksTblMgr);
            return false;
        }
        for (CTblMgr* table : {&m_LinkItemTblMgr, &m_LinkHistoryTblMgr}) {
            if (!DeleteRowsOfLink(*table, linkId)) {
                LogLastTableError(kFirst, *table);
                return false;
            }
        }
        return true;
    });
}

bool CNimbraDatabase::ReadLinkManager(CLinkManager* manager) {
    static constexpr const char* kFirst =
        "Unable to read the link manager from the database because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::ReadLinkManager", false, [&] {
        if (manager == nullptr || manager->GetLinkCount() != 0 || manager->GetEntryCount() != 0) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kLinkListNotEmpty);
            return false;
        }
        for (m_LinksTblMgr.Top(); !m_LinksTblMgr.Eof(); m_LinksTblMgr.Skip(1)) {
            if (m_LinksTblMgr.IsDeleted()) {
                continue;
            }
            auto link = std::make_unique<CLink>();
            if (!m_LinksTblMgr.ReadCurrentRecord(link.get())) {
                LogDatabaseMessageWithReason(kLogError, kFirst, "reading the link object failed.");
                return false;
            }
            const char* warning = nullptr;
            if (!ReadLinkHistory(link.get(), link->GetRecordID())) {
                warning = "reading a link history object failed.";
            } else if (!ReadLinkItems(link.get(), link->GetRecordID())) {
                warning = "reading a link item object failed.";
            }
            if (warning != nullptr) {
                const std::string text = std::string(warning) + link->GetComment().GetText();
                LogDatabaseMessage(kLogWarning, text.c_str());
                continue;
            }
            if (!manager->AddLink(std::move(link))) {
                return false;
            }
        }
        return true;
    });
}

bool CNimbraDatabase::ReadLinkHistory(CLink* link, int32_t linkId) {
    static constexpr const char* kFirst =
        "Unable to read a link history object from the database because ";
    const char* reason = m_bInitialized ? nullptr : kNotInitializedReason;
    if (reason == nullptr && link == nullptr) {
        reason = kLinkInvalidObject;
    }
    bool found = false;
    if (reason == nullptr && !m_LinkHistoryTblMgr.SeekByParentID(linkId, found)) {
        reason = "seek in the link history table failed.";
    }
    while (reason == nullptr && found) {
        if (!m_LinkHistoryTblMgr.IsDeleted()) {
            auto entry = std::make_unique<CLinkHistoryItem>();
            if (!m_LinkHistoryTblMgr.ReadCurrentRecord(entry.get())) {
                reason = "reading from the link history table failed.";
                break;
            }
            // Taking its stored order marks the record changed; it is not.
            ClearLinkFlags(*entry);
            if (!link->GetHistory().AddItem(entry.get())) {
                break;
            }
            entry.release();
        }
        if (!m_LinkHistoryTblMgr.SeekToNextByParentID(linkId, found)) {
            reason = "seek next in the link history table failed.";
        }
    }
    if (reason != nullptr) {
        LogDatabaseMessageWithReason(kLogError, kFirst, reason);
        return false;
    }
    link->GetHistory().Sort();
    return true;
}

bool CNimbraDatabase::ReadLinkItems(CLink* link, int32_t linkId) {
    static constexpr const char* kFirst = "Unable to read the link item from the database because ";
    const char* reason = m_bInitialized ? nullptr : kNotInitializedReason;
    if (reason == nullptr && link == nullptr) {
        reason = kLinkInvalidObject;
    }
    bool found = false;
    if (reason == nullptr && !m_LinkItemTblMgr.SeekByParentID(linkId, found)) {
        reason = "seek in the linked item table failed.";
    }
    while (reason == nullptr && found) {
        if (!m_LinkItemTblMgr.IsDeleted()) {
            auto item = std::make_unique<CLinkedItem>();
            if (!m_LinkItemTblMgr.ReadCurrentRecord(item.get())) {
                reason = "reading from the linked item table failed.";
                break;
            }
            ClearLinkFlags(*item);
            if (item->GetOrder() == 0) {
                link->SetParent(std::move(item));
            } else if (link->GetChildren().AddItem(item.get())) {
                item.release();
            }
        }
        if (!m_LinkItemTblMgr.SeekToNextByParentID(linkId, found)) {
            reason = "seek next in the linked item tabled failed.";
        }
    }
    if (reason != nullptr) {
        LogDatabaseMessageWithReason(kLogError, kFirst, reason);
        return false;
    }
    link->GetChildren().Sort();
    return true;
}

bool CNimbraDatabase::SaveLinkList(CLinkList* links) {
    if (links == nullptr) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= links->GetCount(); ++i) {
        if (SaveLinkRecord(links->GetLinkAt(i)) == -1) {
            return false;
        }
    }
    return true;
}
