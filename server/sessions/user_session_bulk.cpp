// Bulk field changes: the dialog's load (199), its page updates from the web
// gateway (200) and the save over every selected issue (201). Each issue is
// locked, changed and stored alone, so issues saved before a later failure
// stay saved; every issue the save leaves unchanged for a reason is named.

#include <memory>

#include "common/files/fs_helpers.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/message_texts.h"
#include "model/bulk/bulk_apply.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/options/db_options.h"
#include "model/reports/data/list_report_data.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// The pop-ups of fixed issue fields, by the dialog's slot.
struct NBBulkListPopup {
    // The place in the load response that the list is written to.
    NBBulkDropdown slot;
    int32_t code;
};
// FillBulkChangeDialog walks this table, so another list of this sort needs only a row here.
// People, customers, events and custom fields are filled by separate code because they do not come
// from an item list.
constexpr NBBulkListPopup kBulkListPopups[] = {
    {kBulkDropdownType, NBKindCode("type")},
    {kBulkDropdownProduct, NBKindCode("prod")},
    {kBulkDropdownDisposition, NBKindCode("usta")},
    {kBulkDropdownPriority, NBKindCode("prio")},
    {kBulkDropdownComponent, NBKindCode("comp")},
    {kBulkDropdownSeverity, NBKindCode("sevr")},
    {kBulkDropdownVersionFound, NBKindCode("vrsn")},
    {kBulkDropdownReproducible, NBKindCode("rpro")},
    {kBulkDropdownTestConfig, NBKindCode("scfg")},
};

// The kind of a custom field's change for its control.
int16_t BulkCustomKind(const CNBFieldDefinition& field) {
    // The kind is stored on each change the first load creates. Any control that is not an edit
    // box, check box or date counts as a pop-up, so a new control type lands there unless it gets
    // a case.
    switch (field.GetFieldType()) {
        case kFieldControlEdit:
            return kBulkCustomText;
        case kFieldControlCheckBox:
            return kBulkCustomNumber;
        case kFieldControlDate:
            return kBulkCustomDate;
        default:
            return kBulkCustomPopup;
    }
}

// A line naming one issue: head, number, tail.
void IssueLine(CNBString& line, const char* head, int32_t number, const char* tail) {
    // The head may contain label macros such as %DFUS_L%. They are left as they are here and
    // replaced by SaveBulkChange once the line is complete.
    CNBString value;
    value.SetInt(number);
    line.Assign(head);
    line.AppendString(value);
    line += tail;
}

}  // namespace

// ------------------------------------------------------------ 199

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditBulkFieldChanges(
    CNBRequest& request) {
    // The cast is unchecked and relies on the dispatcher calling this handler only for request
    // 199.
    auto& load = static_cast<CNBRequestLoadEditBulkFieldChanges&>(request);
    auto response = StartResponse<CNBRequestLoadEditBulkFieldChangesResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            // Thrown so that the catch block below both logs the busy server and sets the status;
            // a direct Refuse would leave the log line out.
            throw NBRaisedStatus{106};
        }
        if (!HasSecurityRight(kRightBulkChangeDefects)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Only a load without a held change reads the ids from the request. While one is held, a
        // further load shows that change with its own selection and ignores the ids sent, which is
        // how a web dialog can be drawn again between page updates.
        if (m_pBulkChange == nullptr) {
            m_pBulkChange = std::make_shared<CBulkFieldChange>();
            m_pBulkChange->GetSelectedIssues().ParseCommaList(load.GetIdText().GetText());
        }
        if (m_pBulkChange->GetSelectedIssues().GetCount() == 0) {
            // An empty change must not stay behind: the next load would find it, skip the parsing
            // above and refuse again even with good ids.
            m_pBulkChange.reset();
            Refuse(*response, 107, kBulkNoIssuesText);
            return response;
        }
        response->SetValues(load.GetFirstValue(), load.GetSecondValue());
        // The response borrows objects that the session and the cache own, so it is finished here,
        // after the last of them is in place and before control leaves the handler.
        FillBulkChangeDialog(*response, *cache);
        FinishLentResponse(*response, "HandleLoadEditBulkFieldChanges");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to edit bulk field changes because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditBulkFieldChanges");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

void CNBUserSession::FillBulkChangeDialog(CNBRequestLoadEditBulkFieldChangesResp& response,
                                          CNimbraDbCache& cache) {
    CBulkFieldChange& change = *m_pBulkChange;
    // Lent, not copied: the response points at the session's own change. What is added further
    // down, such as the custom field changes, is therefore part of what the client receives.
    response.GetBulkChange().Lend(&change);
    response.SetFeatureFlags(GetWebNavigationFlags());
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.GetFieldDisplayNames());
    // Each of these lists begins with an entry of id -1, "<Do not change>", which is how the
    // dialog tells a field left alone from one that is set.
    for (const NBBulkListPopup& popup : kBulkListPopups) {
        m_lookup.FillItemDropdown(popup.code, response.GetDropdown(popup.slot), -1, false, true,
                                  -1);
    }
    m_lookup.FillUserDropdown(response.GetDropdown(kBulkDropdownPeople), false, true, false, -1,
                              false, true, false);
    m_lookup.FillUserDropdown(response.GetCustomers(), true, false, false, -1, false, true, false);

    const CDefectWorkflow& workflow = cache.GetWorkflow();
    if (const CEventDefinitionList* events = workflow.GetEventList()) {
        CNBDropdownData& list = response.GetDropdown(kBulkDropdownEvents);
        // Walks the order numbers from 1 up to the count. A number without an event definition
        // gives null from the cast and is skipped, as are deleted and inactive events.
        for (int32_t order = 1; order <= static_cast<int32_t>(events->GetCount()); ++order) {
            const auto* definition =
                dynamic_cast<const CEventDefinition*>(events->FindByOrder(order));
            if (definition != nullptr && !definition->IsDeleted() && definition->IsActive()) {
                list.InsertItem(-1, definition->GetDefinitionID(), definition->GetName().GetText());
            }
        }
    }
    const int32_t eventId = change.GetSelectedEvent();
    // States and fields belong to the chosen event. If none is chosen, or its definition is no
    // longer found, these parts of the response are left unfilled.
    if (const CEventDefinition* definition = workflow.FindEventDefinition(eventId)) {
        response.GetEventDefinition().Lend(definition);
        workflow.FillStateDropdown(response.GetEventStates(), definition, false, true);
        // Custom fields are told apart by owner: an event's fields carry the event's id, while the
        // issue's own fields, gathered further down, use owner 0.
        m_lookup.GetFieldDefinitionsOfOwner(response.GetEventFields().Make(), kItemKindDefect,
                                            eventId);
    }
    const CNBDbOptions& options = cache.GetDbOptions();
    response.SetVersionFormat(static_cast<int16_t>(options.GetNumber(kOptVersionFormat)));
    response.m_bSignaturesRequired = options.GetFlag(kOptSignaturesRequired);
    response.m_bNoWebSpellCheck = options.GetFlag(kOptWebSpellCheckOff);
    response.m_bMayUseRight134 = HasSecurityRight(134);

    // The custom issue fields by name; the first load adds a change for each.
    CNBFieldDefinitionList customs;
    if (const CNBFieldDefinitionList* fields = m_lookup.GetFieldDefinitions()) {
        fields->GetCustomFieldsOfOwner(customs, kItemKindDefect, 0);
    }
    // Decided once, before the loop. Asking inside it would stop after the first field, because
    // adding that field's change makes the list non-empty. On later loads the changes already
    // held, with their values, are kept.
    const bool addChanges = change.GetCustomFieldChanges().IsEmpty();
    CNBDropdownData& names = response.GetDropdown(kBulkDropdownCustomFields);
    for (ArrayIndexT i = 1; i <= customs.GetCount(); ++i) {
        const CNBFieldDefinition* field = customs.GetDefinitionAt(i);
        // A deleted field gets neither a name in the list nor a change.
        if (field == nullptr || field->IsDeleted()) {
            continue;
        }
        names.AddItemSorted(field->GetFieldID(), field->GetLongName().GetText());
        if (!addChanges) {
            continue;
        }
        // The change is filled in completely before it is moved into the list, because the pointer
        // is empty afterwards.
        auto custom = std::make_unique<CCustomFieldBulkChange>(field->GetFieldID());
        custom->SetFieldType(BulkCustomKind(*field));
        custom->SetDateKind(static_cast<int16_t>(field->GetFieldOpts()));
        field->FillPopupItemDropdown(custom->GetPopupItems(), false, true);
        change.AddCustomFieldChange(std::move(custom));
    }
    // An index of 0 means not found, as positions start at 1. So this runs when no custom field
    // has been chosen yet or the chosen one is not in the list; a choice that is still listed
    // stays. With no custom fields at all nothing is selected.
    if (names.GetCount() > 0 && names.FindIndexById(change.GetSelectedCustomField()) == 0) {
        // The first becomes current, the one held the previous (as a web
        // form's choice of custom field does).
        CNBString first;
        // The setter takes values as text, as they arrive from a web form, so the id is converted
        // first.
        first.SetInt(names.GetItemId(1));
        change.SetFieldFromImportCode(NBKindCode("CUST"), first, &m_lookup);
    }
}

// ------------------------------------------------------------ 200

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEditBulkFieldChanges(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateEditBulkFieldChanges&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        if (!HasSecurityRight(kRightBulkChangeDefects)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // An update only edits a change that a load has begun; it never starts one.
        if (m_pBulkChange == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Clearing has to come before the loop, since afterwards it would wipe the values just
        // set. The rest of the page's group is thereby reset, and only what this request carries
        // is put back.
        m_pBulkChange->ClearFieldGroup(update.GetFieldGroup());
        const CNBDropdownData& values = update.GetValues();
        for (int32_t i = 1; i <= values.GetCount(); ++i) {
            int32_t code = 0;
            CNBString text;
            values.GetItem(i, &code, &text);
            // The field codes arrive with their bytes reversed: 0x11223344 has to become
            // 0x44332211 before it matches a kind code. The unsigned type lets the swap work on
            // plain bits, whatever the sign of the code.
            uint32_t swapped = static_cast<uint32_t>(code);
            SwapBytes32(swapped);
            m_pBulkChange->SetFieldFromImportCode(static_cast<int32_t>(swapped), text, &m_lookup);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to update bulk field changes because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleUpdateEditBulkFieldChanges");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 201

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditBulkFieldChanges(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveEditBulkFieldChanges&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        if (!HasSecurityRight(kRightBulkChangeDefects)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // A client's change is the one it sent, never read over what the
        // session held.
        if (!IsWebSession() && save.GetBulkChange() != nullptr) {
            // Ownership passes from the request to the session, replacing any change held before.
            // This comes after the rights check, so a save refused there leaves the held change
            // alone. A web session skips this and saves what its loads and updates have built.
            m_pBulkChange = save.ReleaseBulkChange();
        }
        if (m_pBulkChange == nullptr || m_pBulkChange->GetSelectedIssues().GetCount() == 0) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        SaveBulkChange(save.GetSignature(), *response);
        // SaveBulkChange reports through the response's status. Anything but 0, including 107 for
        // a few issues left out, keeps the change in the session; only a save without any message
        // ends it.
        if (response->GetStatus() == 0) {
            m_pBulkChange.reset();
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to save bulk field changes because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleSaveEditBulkFieldChanges");
        Refuse(*response, 16, kProcessingErrorText);
    }
    // Reached after a completed save and after either catch block, so an exception part way
    // through the loop does not leave the cache locked.
    UnlockDbCache();
    return response;
}

void CNBUserSession::SaveBulkChange(const CElectronicSignature* signature,
                                    CNBRequestResponse& response) {
    // Once, before any issue: a refused signature saves nothing.
    uint8_t status = 0;
    // A null result with status 0 is no refusal: the issues are then saved without a signature.
    // Otherwise this one object serves the whole run, and each issue gets its own copy.
    std::unique_ptr<CElectronicSignature> accepted =
        ValidateElectronicSignature(signature, kBulkSignatureLogFormat, status);
    if (status != 0) {
        Refuse(response, status, kProcessingErrorText);
        return;
    }
    // A reference into the session's change, not a copy, so m_pBulkChange must stay in place until
    // the loop is done. The caller resets it only after this method returns.
    const CAdvDynamicArray& ids = m_pBulkChange->GetSelectedIssues();
    const CBulkChangeApplier applier(*m_pBulkChange, &m_fieldSecurity, &m_lookup);
    // The visibility every issue is checked against, prepared once.
    CNBReportIssueSelection selection;
    // Null when right 2 is missing or the selection cannot be prepared. SaveBulkChangeOnIssue then
    // treats every issue as missing and changes nothing.
    const CNBReportIssueSelection* visible =
        HasSecurityRight(2) && PrepareIssueSelection(selection) ? &selection : nullptr;
    const int32_t count = static_cast<int32_t>(ids.GetCount());
    // The web gateway shows the message as HTML, other clients as plain text.
    const char* separator = IsWebSession() ? "<br/>" : "\r\n";
    CNBString lines;
    bool clientGone = false;
    for (int32_t i = 1; i <= count; ++i) {
        CNBString line;
        // False always comes with a filled line. True covers both an issue that was stored and one
        // that already had the values, and neither is mentioned to the user.
        if (!SaveBulkChangeOnIssue(ids.GetValue(i), applier, visible, accepted.get(), line)) {
            m_lookup.ReplaceLabelMacros(line);
            // The separator goes in front of every line but the first, so the message does not end
            // with one.
            if (!lines.IsEmpty()) {
                lines += separator;
            }
            lines.AppendString(line);
        }
        // The factor 100.0 keeps the fraction: five of twelve gives 41.67, shown as 42, where
        // integer division would give 41. Once a send has failed no other is tried.
        if (i % kBulkSaveProgressStep == 0 && !clientGone) {
            CNBString progress;
            progress.Format(100, kBulkSaveProgressFormat, i * 100.0 / count);
            if (!SendProgressText(progress.GetText())) {
                // The rest is still changed; the client hears no more of it.
                clientGone = true;
                SetFlag(kFlagEndsWithConnection, true);
            }
        }
    }
    // The loop may end with the cache still locked by its last issue, so the lock is given up
    // before the notifications are processed.
    UnlockDbCache();
    ProcessChangeNotifications();
    // The lost client outranks the unchanged issues: the status is 18 even if there are lines, and
    // the text still carries them. With neither, the response keeps the status it was started
    // with.
    if (clientGone) {
        Refuse(response, 18, lines.GetText());
    } else if (!lines.IsEmpty()) {
        Refuse(response, 107, lines.GetText());
    }
}

bool CNBUserSession::SaveBulkChangeOnIssue(int32_t recordId, const CBulkChangeApplier& applier,
                                           const CNBReportIssueSelection* visible,
                                           const CElectronicSignature* signature, CNBString& line) {
    // A hidden issue is named as a missing one, whoever holds its lock.
    const auto* stored = static_cast<const CDefect*>(FindCacheRecord(kItemKindDefect, recordId));
    // The null tests stand first because the later ones use the pointers. A missing, a deleted and
    // a hidden issue all leave through this branch.
    if (stored == nullptr || stored->IsDeleted() || visible == nullptr ||
        !visible->PassesGroupRestriction(*stored)) {
        // Names the record id the client sent, not the issue's number; giving the number would
        // reveal that a hidden issue exists.
        IssueLine(line, kBulkMissingHead, recordId, kBulkMissingTail);
        return false;
    }
    UnlockDbCache();
    uint8_t status = 0;
    // Asks for an editing copy together with its lock. From here on every way out clears the
    // editing record first, which also frees the lock; otherwise the issue would stay locked for
    // others after the save.
    auto* issue = static_cast<CDefect*>(SetEditingRecord(kItemKindDefect, recordId, true, &status));
    if (issue == nullptr || issue->GetRecordID() != recordId) {
        SetEditingRecord(0, nullptr);
        // Status 12 means that someone else holds the lock. Any other failure, such as an issue
        // removed since the check above, reads as missing.
        if (status == 12) {
            IssueLine(line, kBulkIssueHead, stored->GetDefectNum(), kBulkLockedTail);
        } else {
            IssueLine(line, kBulkMissingHead, recordId, kBulkMissingTail);
        }
        return false;
    }
    // Kept aside because the messages below are built after the editing record is cleared, when
    // the copy may no longer be used.
    const int32_t number = issue->GetDefectNum();
    // Having a copy is not enough: without the lock another session could store its own edit in
    // between, so this too is reported as locked.
    if (!HoldsEditRecordLock()) {
        SetEditingRecord(0, nullptr);
        IssueLine(line, kBulkIssueHead, number, kBulkLockedTail);
        return false;
    }
    // The loop runs over the change's own selected ids.
    if (!CBulkFieldChange::MayChangeSelectedIssue(*issue, &m_security, GetUserRecordID())) {
        SetEditingRecord(0, nullptr);
        IssueLine(line, kBulkIssueHead, number, kBulkRefusedTail);
        return false;
    }
    // The issue is written out before and after the change and the two buffers are compared. This
    // finds a change without effect, such as setting a priority the issue already has, without
    // asking field by field, and spares the issue an empty history entry.
    CNBReqBuffer before;
    issue->WriteMembersToReqBuffer(before);
    applier.Apply(*issue);
    CNBReqBuffer after;
    issue->WriteMembersToReqBuffer(after);
    if (after.IsEqual(before)) {
        // Nothing to store: the lock goes with the copy.
        SetEditingRecord(0, nullptr);
        return true;
    }
    // Set only after the comparison, so that a signature alone cannot make an untouched issue look
    // changed. Each issue needs a copy of its own because the accepted signature is used again for
    // the next one.
    issue->SetElectronicSignature(signature != nullptr ? signature->CreateCopy(false) : nullptr);
    UnlockDbCache();
    // The session's own cache lock is released just before, and the cache is then reached through
    // the accessor that does not take it again.
    const int32_t result = GetNimbraDbCacheWithoutLock()->SaveDefectRecord(
        *issue, GetUserRecordID(), GetSessionID(), nullptr);
    SetEditingRecord(0, nullptr);
    // Any other result is an error code. Its text is appended to the line, so the user learns why
    // this one issue failed while the loop goes on to the next.
    if (result == 0) {
        return true;
    }
    CNBString error;
    GetRecordErrorText(result, error);
    IssueLine(line, kBulkIssueHead, number, kBulkSaveFailedTail);
    line.AppendString(error);
    return false;
}
