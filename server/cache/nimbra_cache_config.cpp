// The issue project's configuration saves: options, source control, the
// workflow, field labels and link definitions; and the version texts and
// drop-down items the issues use. Each writes through the database first and
// changes the cache second, under the write lock and the database mutex.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/change_notification.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/field_tables.h"

namespace {

// These codes serve twice: as the kind of a record lock that a session must hold before saving,
// and as the kind named in change notifications.
constexpr int32_t kOptionsLock = NBKindCode("dbop");
constexpr int32_t kSourceControlLock = NBKindCode("scpp");
constexpr int32_t kWorkflowLock = NBKindCode("wflw");
constexpr int32_t kDisplayNamesLock = NBKindCode("fldn");
constexpr int32_t kLinkDefinitionsLock = NBKindCode("ldfn");
constexpr int32_t kFieldDefinitionsKind = NBKindCode("fdef");
// The configuration has no rows of its own to lock, so record 1 stands for all of it and the kind
// code tells one configuration lock from another.
constexpr int32_t kConfigRecordId = 1;

// Display-name ids of standard issue fields and the field codes they rename.
constexpr struct {
    int32_t labelId;
    int16_t fieldId;
} kLabelFields[] = {{26007, 2},  {26008, 4},  {26009, 43}, {26010, 5},  {26011, 3},
                    {26012, 24}, {26013, 25}, {26014, 33}, {26015, 28}, {26016, 27},
                    {26017, 6},  {26018, 9},  {26019, 8},  {26021, 12}, {26023, 54},
                    {26024, 11}, {26025, 58}, {26026, 13}, {26027, 64}};

// Tells SaveFieldDisplayNameRecord whether a label change also touches the field definitions.
// Label 26019 is in the table and gives true; 26020 is not and gives false.
bool RenamesAField(int32_t labelId) {
    for (const auto& entry : kLabelFields) {
        if (entry.labelId == labelId) {
            return true;
        }
    }
    return false;
}

// Secret options that come back as the placeholder keep the cached value.
void KeepPlaceholderSecrets(CNBDbOptions& options, const CNBDbOptions& cached) {
    // Walks the option table, so a secret text option added there is covered without a change
    // here.
    for (const CNBDbOptionInfo& info : CNBDbOptions::GetOptionTable()) {
        if (!info.bSecret) {
            continue;
        }
        // The member pointer is a variant, and get_if gives null for members that are not text, so
        // those secrets are passed over.
        if (const auto* member = std::get_if<CNBString CNBDbOptions::*>(&info.pMember)) {
            // Only an exact match with the placeholder counts. Any other text, even an empty one,
            // is taken as the new secret.
            if ((options.**member).Compare(PasswordPlaceholder.GetText()) == 0) {
                (options.**member).AssignString(cached.**member);
            }
        }
    }
}

// These are the same four options that SaveSCCIConfiguration writes into the cache. An option
// added to one place belongs in the other too, or a general options save could overwrite it.
void CopySourceControlOptions(CNBDbOptions& target, const CNBDbOptions& source) {
    target.SetText(kOptSccCommentsTemplate, source.GetText(kOptSccCommentsTemplate).GetText());
    target.SetFlag(kOptSccGetAllDirs, source.GetFlag(kOptSccGetAllDirs));
    target.SetFlag(kOptIncludeFixEvent, source.GetFlag(kOptIncludeFixEvent));
    target.SetNumber(kOptFixEventId, source.GetNumber(kOptFixEventId));
}

// Replaces the text in place; true when it matched exactly.
bool ReplaceExactText(CNBString& text, const char* oldText, const char* newText) {
    // Without a match the text stays as it was, so callers can use the result to decide whether
    // anything needs storing. A null new text clears the old one.
    if (text.Compare(oldText) != 0) {
        return false;
    }
    text.Assign(newText != nullptr ? newText : "");
    return true;
}

}  // namespace

// ---------------------------------------------------------------- options

int32_t CNimbraDbCache::SaveProjectOptions(const CNBDbOptions& options, int32_t sessionId) {
    // Declared outside the try block so that the notices gathered under the lock can be sent after
    // the lock object is gone.
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        // The write lock comes first and the database lock second, the order the other saves here
        // follow as well.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // Code 4 tells the caller that this session does not hold the options record; nothing has
        // been changed by then.
        if (!IsRecordNewOrLockedByUserSession(kConfigRecordId, kOptionsLock, sessionId)) {
            return 4;
        }
        // All adjustments are made on a copy. The caller's options stay as they are, and the cache
        // is not touched until the database has accepted the save.
        CNBDbOptions saved;
        if (!options.Clone(saved)) {
            return 1;
        }
        const CNBDbOptions& cached = *m_pOptions;
        KeepPlaceholderSecrets(saved, cached);
        // Source control changes only through its own save.
        CopySourceControlOptions(saved, cached);
        // Only the step from off to on stamps a start time. If the trail was already on, no new
        // time is set here.
        if (!cached.GetFlag(kOptAuditTrailEnabled) && saved.GetFlag(kOptAuditTrailEnabled)) {
            CHVDateTime now;
            now.SetNow();
            saved.SetAuditTrailStartTime(now);
        }
        // On failure the cached options still match what they were before, and the session's
        // record lock is given back before the status is returned.
        if (!m_database.SaveNBDbOptions(&saved)) {
            ReleaseRecordLockPrivate(lock, kConfigRecordId, kOptionsLock, sessionId);
            return GetDatabaseStatus();
        }
        // Both comparisons must come before the Clone below: cached refers to the very object that
        // Clone overwrites, so afterwards they would find no difference.
        const bool sortChanged =
            cached.GetFlag(kOptVersionSortAdvanced) != saved.GetFlag(kOptVersionSortAdvanced);
        const bool menuChanged =
            cached.GetFlag(kOptEnabledEventsOnly) != saved.GetFlag(kOptEnabledEventsOnly);
        saved.Clone(*m_pOptions);
        ReleaseRecordLockPrivate(lock, kConfigRecordId, kOptionsLock, sessionId);
        // The number goes to the database and is then read back, so the cached option holds what
        // the database reports and not merely what the caller sent.
        m_database.SetNextDefectNumber(m_pOptions->GetNumber(kOptNextDefectNumber), false);
        m_pOptions->SetNumber(kOptNextDefectNumber, m_database.GetNextDefectNumber());
        m_nNextSequenceNumber = m_pOptions->GetNumber(kOptNextSequenceNumber);
        notifications.AddNotification(-1, kOptionsLock, kChangeChanged);
        // At most one of these extra notices goes out. When both options changed, the one for the
        // sort order wins.
        if (sortChanged) {
            notifications.AddNotification(-1, kOptionsLock, kChangeProjectOptions);
        } else if (menuChanged) {
            notifications.AddNotification(-1, kOptionsLock, kChangeProjectOptionsToo);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveProjectOptions");
        return 1;
    }
    // Reached only after a successful save and with the cache lock released, so neither the woken
    // thread nor those notified have to wait for this call's write lock.
    WakeMaintThread(kMaintWakeOptions);
    SendOutChangeNotifications(notifications);
    return 0;
}

int32_t CNimbraDbCache::SaveSCCIConfiguration(SCCIProjectPathRecordList* paths,
                                              CNBSccSpecificDbOptions* settings,
                                              CNBReqBuffer& request, int32_t userId,
                                              int32_t sessionId) {
    // Saves up to three parts in one go: project paths, project settings and the user's own source
    // control login. Null for paths or settings leaves that part alone; the user's part is always
    // read from the request.
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        // The user is looked up under the intention lock, which is then raised to the write lock
        // for the changes.
        if (!lock.IntentionToWriteLock()) {
            return 1;
        }
        auto* user = static_cast<CUser*>(m_pUsers->FindItemByRecordID(userId));
        if (user == nullptr || !lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // The record lock guards only the project-wide parts, so a user who saves just a login
        // needs none.
        const bool projectPart = paths != nullptr || settings != nullptr;
        if (projectPart &&
            !IsRecordNewOrLockedByUserSession(kConfigRecordId, kSourceControlLock, sessionId)) {
            return 4;
        }
        // The four texts must be read in the order they were written to the request: name,
        // password, project, database path. A short request returns 1 before anything is saved.
        CNBString name, password, project, databasePath;
        if (!request.ReadString(name) || !request.ReadString(password) ||
            !request.ReadString(project) || !request.ReadString(databasePath)) {
            return 1;
        }
        // The new login is put together on a copy, so a failed database save leaves the user's
        // live settings untouched.
        CUserDisplaySettings copy;
        if (!user->GetDisplaySettings().CopyTo(copy)) {
            return 1;
        }
        // Starts out as the stored password, so that one survives when the request brings back
        // only the placeholder.
        CNBString kept(copy.GetSccPassword());
        kept.AssignUnlessPlaceholder(password);
        copy.SetSccUserName(name.GetText());
        copy.SetSccPassword(kept.GetText());
        copy.SetSccProjectName(project.GetText());
        copy.SetSccDatabasePath(databasePath.GetText());
        if (!m_database.SaveSCCIConfigurationInfo(paths, settings, &copy)) {
            return GetDatabaseStatus();
        }
        // The paths are read back from the database instead of being copied from the caller, so
        // the cache holds them as stored.
        if (paths != nullptr) {
            m_database.ReadSCCIProjectPathsIntoList(m_pSccProjectPaths.get());
        }
        if (settings != nullptr) {
            m_pOptions->SetText(kOptSccCommentsTemplate,
                                settings->m_strCheckInCommentsTemplate.GetText());
            m_pOptions->SetFlag(kOptSccGetAllDirs, settings->m_bGetAllDirsAtOnce);
            m_pOptions->SetFlag(kOptIncludeFixEvent, settings->m_bIncludeFixEventOption);
            m_pOptions->SetNumber(kOptFixEventId, settings->m_nFixEventId);
            notifications.AddNotification(-1, kOptionsLock, kChangeChanged);
        }
        // The live settings change only now, after the database save. Just these four values are
        // copied, which leaves the user's other display settings alone.
        CUserDisplaySettings& held = user->GetDisplaySettings();
        held.SetSccUserName(copy.GetSccUserName().GetText());
        held.SetSccPassword(copy.GetSccPassword().GetText());
        held.SetSccProjectName(copy.GetSccProjectName().GetText());
        held.SetSccDatabasePath(copy.GetSccDatabasePath().GetText());
        // Mirrors the check above: the record lock is released only when the project part required
        // it.
        if (projectPart) {
            ReleaseRecordLockPrivate(lock, kConfigRecordId, kSourceControlLock, sessionId);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveSCCIConfiguration");
        return 1;
    }
    notifications.AddNotification(-1, kSourceControlLock, kChangeChanged);
    SendOutChangeNotifications(notifications);
    return 0;
}

// --------------------------------------------------------------- workflow

int32_t CNimbraDbCache::SaveWorkflowDefinition(CWorkflowEditObj* workflow, int32_t sessionId) {
    // Saves the edited workflow, then brings everything that refers to its states and events into
    // line: rules, groups, field definitions and the cached issues.
    if (workflow == nullptr) {
        return 1;
    }
    CChangeNotificationList notifications;
    try {
        // Looks only at the caller's workflow, so it can run before any lock is taken. The
        // pointers lead into that workflow and are used again after the save, when the new events
        // are denied to the groups.
        std::vector<CEventDefinitionEditObj*> newEvents;
        CollectNewEventsWithoutGroups(*workflow, newEvents);
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        if (!IsRecordNewOrLockedByUserSession(kConfigRecordId, kWorkflowLock, sessionId)) {
            return 4;
        }
        bool customFieldsChanged = false;
        int32_t rowsWritten = 0;
        // Remembered now because the stored copy may be reset below. It is null before a copy has
        // been read and after a failed save, and then the database has nothing to compare with.
        const bool compared = m_pStoredWorkflow != nullptr;
        if (!m_database.SaveWorkflowDefinition(workflow, &customFieldsChanged,
                                               m_pStoredWorkflow.get(), &rowsWritten)) {
            // Rolled back; compared against no more until read again.
            m_pStoredWorkflow.reset();
            return GetDatabaseStatus();
        }
        // Runs only after the save succeeded, so rules and groups never lose a state or event
        // whose deletion was not stored.
        HandleWorkflowDefinitionDeletions(*workflow, notifications);
        // Every event's fields in one pass: each pass reads the project's
        // whole definition list again.
        CEventDefinitionList& events = *workflow->GetEventList();
        CNBFieldDefinitionList fields;
        for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
            auto* event = dynamic_cast<CEventDefinitionEditObj*>(events.GetAt(i));
            // Deleted events and entries that are not edit objects add no fields to the list.
            if (event != nullptr && !event->IsDeleted()) {
                event->GetEventFieldDefinitions(fields);
            }
        }
        ApplyFieldDefinitionChanges(kRecordKindDefect, fields, -1, 0, false, notifications);
        DenyEventsForAllGroups(newEvents, notifications);
        notifications.AddNotification(-1, kFieldDefinitionsKind, kChangeChanged);
        // With no row written the tables still hold what the copy was made from.
        if (rowsWritten > 0 || !compared) {
            // Dropped before the read, so a failed read leaves no outdated copy behind and the
            // next save goes without comparison. Zero rows with a copy at hand skips this block;
            // zero rows without one still enters it, to obtain a copy.
            m_pStoredWorkflow.reset();
            auto fresh = std::make_unique<CDefectWorkflow>();
            if (fresh->CreateLists() && m_database.ReadWorkflowDefinition(fresh.get())) {
                // The live workflow is filled in place and stays the same object, while the fresh
                // one is kept apart as the basis for the next comparison.
                fresh->CopyTo(m_pWorkflow.get());
                m_pStoredWorkflow = std::move(fresh);
            }
        }
        // Comes after the workflow has been refreshed, so the issues are updated against the new
        // states and events.
        UpdateDefectCacheListAfterWorkflowChange();
        ReleaseRecordLockPrivate(lock, kConfigRecordId, kWorkflowLock, sessionId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveWorkflowDefinition");
        return 1;
    }
    // Record -1 names no single issue: a workflow change can affect every one of them, so the
    // notice covers the whole kind.
    notifications.AddNotification(-1, kItemKindDefect, kChangeAllOfKind);
    SendOutChangeNotifications(notifications);
    return 0;
}

void CNimbraDbCache::HandleWorkflowDefinitionDeletions(const CWorkflowEditObj& workflow,
                                                       CChangeNotificationList& notifications) {
    // Changes cached rules, options and groups without taking a lock, relying on the write lock
    // that SaveWorkflowDefinition holds. An exception is logged and goes no further, so the save
    // carries on.
    try {
        CAdvDynamicArray states(4);
        CAdvDynamicArray events(4);
        const CStateDefinitionList& stateList = *workflow.GetStateList();
        for (ArrayIndexT i = 1; i <= stateList.GetCount(); ++i) {
            const CStateDefinition* state = stateList.GetAt(i);
            if (state != nullptr && state->IsDeleted()) {
                states.AddUnique(state->GetRecordID());
            }
        }
        const CEventDefinitionList& eventList = *workflow.GetEventList();
        for (ArrayIndexT i = 1; i <= eventList.GetCount(); ++i) {
            const CEventDefinition* event = eventList.GetAt(i);
            if (event != nullptr && event->IsDeleted()) {
                events.AddUnique(event->GetRecordID());
            }
        }
        // Most of the work below walks all users and groups, so it is skipped when nothing was
        // deleted.
        if (states.GetCount() == 0 && events.GetCount() == 0) {
            return;
        }
        // The two kinds are treated differently: rule lists tied to a deleted state go away, while
        // a rule that names a deleted event stays and has the event replaced by -1.
        auto clean = [&](CFilterRulesManager& rules) {
            rules.DeleteRuleListsForStates(states);
            rules.ReplaceEventIDs(events, -1);
        };
        for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
            CUser* user = m_pUsers->GetUserAt(i);
            if (user != nullptr && !user->IsDeleted()) {
                clean(user->GetNotifyRules());
            }
        }
        clean(*m_pNotifyRules);
        clean(*m_pAutoAssignRules);
        // The fix event option and the group permissions refer to events only, so deleted states
        // need nothing more.
        if (events.GetCount() == 0) {
            return;
        }
        // Each deleted event is mapped to -1: with events 12 and 15 deleted, the list is 12 to -1
        // and 15 to -1, and a fix event of 12 becomes -1.
        std::vector<std::pair<int32_t, int32_t>> toNone;
        for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
            toNone.emplace_back(events.GetValue(i), -1);
        }
        m_pOptions->RemapFixEventID(toNone);
        for (ArrayIndexT i = 1; i <= m_pUserGroups->GetCount(); ++i) {
            CUserGroup* group = m_pUserGroups->GetGroupAt(i);
            if (group == nullptr || group->IsDeleted()) {
                continue;
            }
            // Every occurrence of each deleted event goes.
            while (group->AllowEvents(events)) {
            }
            // Sent for each group that is not deleted, whether or not it had listed one of the
            // events.
            notifications.AddNotification(group->GetRecordID(), kItemKindUserGroup, kChangeChanged);
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::HandleWorkflowDefinitionDeletions");
    }
}

// ----------------------------------------------------------- display names

int32_t CNimbraDbCache::SaveFieldDisplayNameRecord(CFieldDisplayNameList* currentLabels,
                                                   CFieldDisplayNameList* changed,
                                                   int32_t sessionId) {
    // An empty list of changes is refused with 1, the same code as a missing list, before any lock
    // is taken.
    if (changed == nullptr || changed->GetCount() == 0 || currentLabels == nullptr) {
        return 1;
    }
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        if (!IsRecordNewOrLockedByUserSession(kConfigRecordId, kDisplayNamesLock, sessionId)) {
            return 4;
        }
        if (!m_database.SaveFieldDisplayNameRecord(currentLabels, changed)) {
            return GetDatabaseStatus();
        }
        // Stays true once a single live label in the table is found. A change to label 26007 sets
        // it; a deleted label or one outside the table does not.
        bool renamed = false;
        for (ArrayIndexT i = 1; i <= changed->GetCount(); ++i) {
            const CFieldDisplayName* label = changed->GetLabelAt(i);
            renamed = renamed || (label != nullptr && !label->IsDeleted() &&
                                  RenamesAField(label->GetRecordID()));
        }
        // The database renamed the issue fields and their descriptions; the
        // cache takes them as stored.
        if (renamed) {
            m_database.ReadFieldDefinitionList(&GetFieldDefinitions(), false);
            notifications.AddNotification(-1, kFieldDefinitionsKind, kChangeChanged);
        }
        // Emptied before the read, so no old label is left beside the freshly read ones.
        GetFieldDisplayNames().RemoveAll();
        m_database.ReadAllFieldDisplayNamesIntoList(&GetFieldDisplayNames());
        ReleaseRecordLockPrivate(lock, kConfigRecordId, kDisplayNamesLock, sessionId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveFieldDisplayNameRecord");
        return 1;
    }
    notifications.AddNotification(-1, kDisplayNamesLock, kChangeChanged);
    SendOutChangeNotifications(notifications);
    return 0;
}

// -------------------------------------------------------- link definitions

int32_t CNimbraDbCache::ValidateLinkDefinitionList(CLinkDefinitionList& definitions) {
    // Returns 0 when the list may be saved and 6 on the first conflict. It compares with the
    // cached definitions, so SaveLinkDefinitionList calls it under the write lock and before
    // anything is written.
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        CLinkDefinition* definition = definitions.GetDefinitionAt(i);
        if (definition == nullptr || definition->IsDeleted()) {
            continue;
        }
        // A definition that already exists is checked against its cached form. New ones have none,
        // so for them only the comparison within the list applies.
        if (!definition->IsNew() &&
            ValidateLinkDefinitionName(
                *definition, m_pLinkDefinitions->FindDefinition(definition->GetRecordID())) != 0) {
            return 6;
        }
        // Exactly the same name (case counting) on another definition.
        for (ArrayIndexT j = i + 1; j <= definitions.GetCount(); ++j) {
            // The inner loop starts after the current entry, so three definitions are compared as
            // 1 with 2, 1 with 3 and 2 with 3. Two entries with the same record id are one
            // definition and do not clash, but a new entry's id is not relied on.
            const CLinkDefinition* later = definitions.GetDefinitionAt(j);
            if (later != nullptr && !later->IsDeleted() &&
                (later->IsNew() || later->GetRecordID() != definition->GetRecordID()) &&
                later->GetName().Compare(definition->GetName().GetText()) == 0) {
                return 6;
            }
        }
    }
    return 0;
}

// Adds or updates the link state fields for each live definition in the given list. It reads the
// cached definitions, so these must be up to date before the call.
bool CNimbraDbCache::CheckLinkDefinitionFields(CNBFieldDefinitionList& fields) {
    bool ok = true;
    for (ArrayIndexT i = 1; i <= m_pLinkDefinitions->GetCount(); ++i) {
        const CLinkDefinition* definition = m_pLinkDefinitions->GetDefinitionAt(i);
        if (definition == nullptr || definition->IsDeleted()) {
            continue;
        }
        // Definitions without a parent stop at the broken link field, and those with one go on to
        // the child field. The loop counts through the kinds, so their values must stay
        // consecutive and in this order.
        const int32_t last = definition->HasParent() ? kLinkFieldIsChild : kLinkFieldHasBrokenLink;
        for (int32_t kind = kLinkFieldHasLink; kind <= last; ++kind) {
            // The build call stands before the && so that it still runs for the remaining kinds
            // after one has failed.
            ok = BuildLinkStateFieldDefinition(fields, *definition, kind) && ok;
        }
    }
    return ok;
}

int32_t CNimbraDbCache::SaveLinkDefinitionList(CLinkDefinitionList& definitions,
                                               int32_t lockRecordId, int32_t sessionId) {
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // Here the caller names the record that is locked, and the same id must be used for the
        // release at the end.
        if (!IsRecordNewOrLockedByUserSession(lockRecordId, kLinkDefinitionsLock, sessionId)) {
            return 4;
        }
        if (ValidateLinkDefinitionList(definitions) != 0) {
            return 6;
        }
        // The definitions as they were, for the links whose behaviour changes.
        CLinkDefinitionList before;
        // Writing the list to a buffer and reading it back gives an independent copy. It is needed
        // because RemoveAll below empties the cached list. The rewind puts the buffer back to
        // where reading starts.
        CNBReqBuffer buffer;
        m_pLinkDefinitions->WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        before.ReadFromReqBuffer(buffer);
        if (!m_database.SaveLinkDefinitionList(&definitions)) {
            return GetDatabaseStatus();
        }
        // The list is taken as the database stored it, and only after the save succeeded; a failed
        // save returns above with the cached definitions unchanged.
        m_pLinkDefinitions->RemoveAll();
        m_database.ReadAllLinkDefinitionsIntoList(m_pLinkDefinitions.get());
        // The cached link fields are copied one by one, so CheckLinkDefinitionFields can change
        // them without touching the definitions the cache is using.
        CNBFieldDefinitionList fields;
        GetFieldDefinitions().GetFieldsOfRecordType(fields, kRecordKindLinkField);
        CNBFieldDefinitionList linkFields;
        for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
            auto* copy = static_cast<CNBFieldDefinition*>(linkFields.CreateItem());
            if (!copy->CopyFrom(*fields.GetDefinitionAt(i))) {
                // The item belongs to no list until AddDefinition is called, so a failed copy has
                // to be deleted here.
                delete copy;
                continue;
            }
            linkFields.AddDefinition(copy);
        }
        // Must follow the reread above, because it builds the fields from the cached link
        // definitions, new ones included.
        CheckLinkDefinitionFields(linkFields);
        bool relationshipsChanged = false;
        // A failure is logged by the database and the save goes on.
        if (m_database.SaveCustomFieldDefsList(kRecordKindLinkField, &linkFields, -1,
                                               kFieldDefinitionAllParts, &relationshipsChanged)) {
            ApplyFieldDefinitionChanges(kRecordKindLinkField, linkFields, -1,
                                        kFieldDefinitionAllParts, relationshipsChanged,
                                        notifications);
        }
        // Read again whether or not the field save went through, so the cache ends up with what
        // the tables hold.
        m_database.ReadFieldDefinitionList(&GetFieldDefinitions(), false);
        notifications.AddNotification(-1, kFieldDefinitionsKind, kChangeChanged);
        notifications.AddNotification(-1, kLinkDefinitionsLock, kChangeChanged);
        // Needs the old definitions in before as well as the new ones now in the cache, so it
        // comes after both are in place.
        UpdateLinksAfterLinkDefinitionChange(before, notifications);
        ReleaseRecordLockPrivate(lock, lockRecordId, kLinkDefinitionsLock, sessionId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveLinkDefinitionList");
        return 1;
    }
    SendOutChangeNotifications(notifications);
    return 0;
}

// ---------------------------------------------------- versions and items

bool CNimbraDbCache::IsVersionUsedByDefects(const char* versionText,
                                            const CNBFieldDefinitionList* customFields) {
    // Looks in three places and stops at the first hit: the version found in a report, an event's
    // release version and an event's version drop-down values. It takes no lock itself, so the
    // caller must hold one. A null text counts as unused.
    if (versionText == nullptr) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        const CDefect* issue = m_pDefects->GetDefectAt(i);
        if (issue == nullptr) {
            continue;
        }
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            const CReportedByRecord* record = issue->GetReportedByRecord(r);
            if (record != nullptr && record->GetVersionFound().Compare(versionText) == 0) {
                return true;
            }
        }
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            if (event == nullptr) {
                continue;
            }
            if (event->GetReleaseVersion().Compare(versionText) == 0) {
                return true;
            }
            CCustomValueList& values = event->GetCustomValueList();
            // Without field definitions the custom values cannot be told apart, so a null list
            // skips only this part of the search.
            for (ArrayIndexT v = 1; customFields != nullptr && v <= values.GetCount(); ++v) {
                const CCustomValue* value = values.GetValueAt(v);
                const CNBFieldDefinition* field =
                    value != nullptr
                        ? customFields->FindEventValueField(
                              kRecordKindDefect, event->GetEventDefinitionID(), value->GetFieldId())
                        : nullptr;
                // The field type matters: a plain text value that happens to read "1.0" does not
                // count as a use of version 1.0.
                if (field != nullptr && field->GetFieldType() == kFieldControlVersionPopup &&
                    value->GetValue().Compare(versionText) == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

void CNimbraDbCache::ReplaceVersionFieldItem(const char* oldText, const char* newText,
                                             CChangeNotificationList& notifications) {
    // Changes the cached issues in the same three places that IsVersionUsedByDefects searches, so
    // the two have to be kept in step. It writes nothing to the database and takes no lock, so it
    // must run under the caller's write lock.
    if (oldText == nullptr) {
        return;
    }
    try {
        const CNBFieldDefinitionList& fields = GetFieldDefinitions();
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            CDefect* issue = m_pDefects->GetDefectAt(i);
            if (issue == nullptr) {
                continue;
            }
            bool changed = false;
            bool firstRecord = false;
            for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
                CReportedByRecord* record = issue->GetReportedByRecord(r);
                if (record != nullptr && record->GetVersionFound().Compare(oldText) == 0) {
                    // A null new text clears the version, which is how a removed version leaves
                    // the issues.
                    record->SetVersionFound(newText != nullptr ? newText : "");
                    changed = true;
                    // With the old version in reports 1 and 3, both are changed and this becomes
                    // true. With it in report 3 alone it stays false and the issue's own fields
                    // are left as they are.
                    firstRecord = firstRecord || r == 1;
                }
            }
            // The issue's own version is its first record's.
            if (firstRecord) {
                issue->CopyFirstReportedByFields();
            }
            for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
                CDefectEvent* event = issue->GetEvent(e);
                if (event == nullptr) {
                    continue;
                }
                // The replacement is tried on a copy, and the event is set only when the old text
                // matched.
                CNBString release(event->GetReleaseVersion());
                if (ReplaceExactText(release, oldText, newText)) {
                    event->SetReleaseVersion(release.GetText());
                    changed = true;
                }
                CCustomValueList& values = event->GetCustomValueList();
                for (ArrayIndexT v = 1; v <= values.GetCount(); ++v) {
                    CCustomValue* value = values.GetValueAt(v);
                    const CNBFieldDefinition* field =
                        value != nullptr ? fields.FindEventValueField(kRecordKindDefect,
                                                                      event->GetEventDefinitionID(),
                                                                      value->GetFieldId())
                                         : nullptr;
                    // A value without a known definition, or one from another type of field, is
                    // left alone even if its text equals the old version.
                    if (field == nullptr || field->GetFieldType() != kFieldControlVersionPopup) {
                        continue;
                    }
                    CNBString text(value->GetValue());
                    if (ReplaceExactText(text, oldText, newText)) {
                        value->SetValue(text.GetText());
                        changed = true;
                    }
                }
            }
            // One notice per issue is enough, however many of its reports, events and values were
            // changed.
            if (changed) {
                notifications.AddNotification(issue->GetRecordID(), kItemKindDefect,
                                              kChangeChanged);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ReplaceVersionFieldItem");
    }
}

// Gives the caller its own edit object for an event's drop-down field, with the items in use
// marked. The number is read as a position or a field id depending on byPosition. The result is
// null when the lock fails, the field is not found or it is not a drop-down.
std::unique_ptr<CNBFieldDefinitionEditObj> CNimbraDbCache::BuildFieldDefinitionEditObjWithUsage(
    int32_t ownerId, int32_t fieldIdOrPosition, bool byPosition) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return nullptr;
        }
        const CNBFieldDefinitionList& fields = GetFieldDefinitions();
        const CNBFieldDefinition* definition =
            byPosition ? fields.FindByPosition(kRecordKindDefect, ownerId, fieldIdOrPosition)
                       : fields.FindField(kRecordKindDefect, ownerId, fieldIdOrPosition);
        if (definition == nullptr || definition->GetFieldType() != kFieldControlPopup) {
            return nullptr;
        }
        auto editObj = std::make_unique<CNBFieldDefinitionEditObj>(*definition);
        // Done while the read lock is still held, since the marking walks the cached issues.
        MarkFieldItemsUsedByEvents(*editObj);
        return editObj;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::BuildFieldDefinitionEditObjWithUsage");
        return nullptr;
    }
}

void CNimbraDbCache::MarkFieldItemsUsedByEvents(CNBFieldDefinitionEditObj& definition) {
    // Only a list of edit objects can carry the in-use mark; with any other list, or none, the
    // definition is left unmarked.
    auto* values = dynamic_cast<CFieldItemNameEditObjList*>(definition.GetItemList());
    if (values == nullptr) {
        return;
    }
    // The record id of the event definition that the field belongs to. Events of other definitions
    // cannot hold a value for it and are skipped below.
    const int32_t owner = definition.GetEntityRID();
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        const CDefect* issue = m_pDefects->GetDefectAt(i);
        // The null test sits in the loop condition, so a missing issue simply gives no rounds.
        for (int32_t e = 1; issue != nullptr && e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            if (event == nullptr || event->GetEventDefinitionID() != owner) {
                continue;
            }
            // An event keeps the value under the definition's record id.
            const CCustomValue* value =
                event->GetCustomValueList().FindValue(definition.GetRecordID());
            if (value == nullptr) {
                continue;
            }
            // The value holds the record id of the chosen item, not its text. A value of 7 marks
            // the item whose record id is 7, and an id that no item has marks nothing.
            const int32_t itemId = value->GetIntValue();
            for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
                CFieldItemNameEditObj* item = values->GetEditObjAt(v);
                if (item != nullptr && item->GetRecordID() == itemId) {
                    // Marks are only ever set here and never cleared, so one use in any issue is
                    // enough and the order of the issues does not matter.
                    item->SetInUse(true);
                }
            }
        }
    }
}
