// The issue workflow every new project starts with: eleven states, eleven
// events with their fields and one transition per state, built on the
// workflow's editing copy and written record by record. A conversion from an
// old project passes the choices that project made in its options.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/workflow/defect_workflow_edit.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/server_db_host.h"

// Named, not anonymous: the unity build puts this file beside others.
namespace nb_default_workflow {

// What a failed write throws; the value becomes the warning's error number.
enum tag_dbCreationFailure : int32_t {
    // Also thrown when the editing copy hands out no state, event or transition list, which
    // happens before a row is written.
    kStateCreationFailure = 0,
    // Covers more than the event row: a custom field that cannot be created and a field definition
    // that cannot be written end with this value too.
    kEventCreationFailure = 1,
    kTransitionCreationFailure = 2,
};

// InsertDefaultWorkflow fills this aggregate by position. The members share one type, so a changed
// order here would still compile there and silently swap settings.
struct CWorkflowSettings {
    bool m_bReleaseToTesting;
    // Holds the caller's flag combined with customer verification, so code that finds this true
    // may rely on m_bCustomerVerification being true as well.
    bool m_bReleaseToCustomerTesting;
    bool m_bCustomerVerification;
    // Read just once, in WriteEvents, to settle the assignment effect of the two release events.
    bool m_bVersionTwoSource;
    // Suppresses the items of the pop-up fields; the fields themselves are still created.
    bool m_bConversion;
};

// Which setting switches a state or event on.
enum CActiveWhen { kAlways, kWithReleaseToTesting, kWithCustomerTesting, kWithCustomerVerify };

// The result becomes the record's active flag and does not decide whether a record is written.
// States and events that are switched off still get their row, so record ids and order numbers do
// not shift with the settings.
bool IsActive(CActiveWhen when, const CWorkflowSettings& settings) {
    switch (when) {
        case kWithReleaseToTesting:
            return settings.m_bReleaseToTesting;
        case kWithCustomerTesting:
            return settings.m_bReleaseToCustomerTesting;
        case kWithCustomerVerify:
            return settings.m_bCustomerVerification;
        // Breaks out to the shared return at the end, which gives true for kAlways.
        case kAlways:
            break;
    }
    return true;
}

// The values serve as indexes into kDefaultStates and into the states array, and value + 1 is the
// order number stored with the state. A new state needs its enumerator and its table row at the
// same position. Example: kFixed is 3, so it takes the fourth row and gets order 4.
enum CDefaultState {
    kOpen,
    kOpenVerifyFailed,
    kOpenReOpened,
    kFixed,
    kNeedsCustomerVerification,
    kReleasedToTesting,
    kReleasedToCustomerTesting,
    kClosed,
    kClosedFixed,
    kClosedVerified,
    kClosedCustomerVerified,
    kDefaultStateCount
};

// The fixed part of one state; the order number comes from the row's position and the active flag
// from m_active and the settings.
struct CDefaultStateRow {
    const char* m_pName;
    CActiveWhen m_active;
    int16_t m_nAttribute;
    const char* m_pDescription;
};

// Rows follow CDefaultState. The declared size rejects a surplus row at compile time, but a
// forgotten one would leave a last row with null texts. The %DFLS_L% marker is stored as it
// stands, not expanded here.
constexpr CDefaultStateRow kDefaultStates[kDefaultStateCount] = {
    {"Open", kAlways, kStateAttributeOpen, "Represents the initial open state for a %DFLS_L%."},
    {"Open (Verify Failed)", kAlways, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% after the verification of a fix has failed."},
    {"Open (Re-Opened)", kAlways, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% that has been closed and then re-opened."},
    {"Fixed", kAlways, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% that has been fixed and needs to be verified."},
    {"Needs Customer Verification", kWithCustomerVerify, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% that has been fixed and needs to be verified by a "
     "customer."},
    {"Released to Testing", kWithReleaseToTesting, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% that has been fixed and released to testing for "
     "verification."},
    {"Released to Customer Testing", kWithCustomerTesting, kStateAttributeOpen,
     "Represents the open state for a %DFLS_L% that has been fixed and released to a customer for "
     "verification."},
    {"Closed", kAlways, kStateAttributeClosed, "Represents the closed state for a %DFLS_L%."},
    {"Closed (Fixed)", kAlways, kStateAttributeClosed,
     "Represents the closed state for a %DFLS_L% that has been fixed and closed."},
    {"Closed (Verified)", kAlways, kStateAttributeClosed,
     "Represents the closed state for a %DFLS_L% that has been fixed, verified, and closed."},
    {"Closed (Customer Verified)", kWithCustomerVerify, kStateAttributeClosed,
     "Represents the closed state for a %DFLS_L% that has been fixed, verified by a customer, and "
     "closed."},
};

// Indexes kDefaultEvents and the events array in the same way as the states do, again with value +
// 1 as the stored order.
enum CDefaultEvent {
    kAssign,
    kEstimate,
    kFix,
    kReleaseToTesting,
    kVerify,
    kReleaseToCustomerTesting,
    kCustomerVerify,
    kForceClose,
    kReOpen,
    kReleaseNotes,
    kComment,
    kDefaultEventCount
};

// An assignment effect of 0 stands for "2 from a version-2 source, else 3".
constexpr int16_t kEffectBySource = 0;

// A null code marks an unused slot in an event's list of codes, whatever the field id says.
struct CFieldCode {
    int32_t m_nFieldId;
    const char* m_pCode;
};

// The fixed part of one event. What depends on the settings is worked out in WriteEvents, and the
// labels and custom fields come from the two tables keyed by CDefaultEvent.
struct CDefaultEventRow {
    const char* m_pName;
    CActiveWhen m_active;
    bool m_bInformational;
    bool m_bTimeTracking;
    int16_t m_nTimeTrackingOption;
    // Either a final effect or kEffectBySource, which WriteEvents replaces before the event is
    // created, so the placeholder 0 does not reach the database.
    int16_t m_nAssignmentEffect;
    const char* m_pQuickLinkIcon;
    bool m_bIncludeInReleaseNotes;
    const char* m_pIconFile;
    const char* m_pDescription;
    // Events with fewer than five codes leave the remaining slots zeroed, and SetUpEventFields
    // skips those. A sixth code needs a larger array.
    CFieldCode m_codes[5];
};

// Rows follow CDefaultEvent; the position decides the order number and, through the enumerator,
// which labels, custom fields and resulting states the event receives.
constexpr CDefaultEventRow kDefaultEvents[kDefaultEventCount] = {
    {"Assign",
     kAlways,
     false,
     false,
     kTimeTrackingLast,
     kAssignEffectAssigns,
     "btn_ql_assigndef.gif",
     false,
     "AssignIcon.bmp",
     "Assign a %DFLS_L% to one or more users.",
     {{1, "ASSB"}, {2, "ASSD"}, {6, "ASST"}, {3, "ASSN"}}},
    {"Estimate",
     kAlways,
     false,
     true,
     kTimeTrackingLast,
     kAssignEffectNone,
     "btn_ql_estimatedef.gif",
     false,
     "EstimateIcon.bmp",
     "Add an estimation for the completion date, version, and effort to fix a %DFLS_L%.",
     {{1, "ESTB"}, {2, "ESTD"}, {3, "ESTN"}, {4, "ESTE"}}},
    {"Fix",
     kAlways,
     false,
     true,
     kTimeTrackingSum,
     kAssignEffectClears,
     "btn_ql_fixdef.gif",
     false,
     "FixIcon.bmp",
     "Move a %DFLS_L% into the Fixed state.",
     {{1, "FIXB"}, {2, "FIXD"}, {3, "FIXN"}, {5, "FIXS"}, {4, "FIXT"}}},
    {"Release to Testing",
     kWithReleaseToTesting,
     false,
     false,
     kTimeTrackingLast,
     kEffectBySource,
     "btn_ql_releasetotest.gif",
     false,
     "ReleaseToTestICON.bmp",
     "Move a %DFLS_L% into the Released To Testing state.",
     {{1, "RTTB"}, {2, "RTTD"}, {3, "RTTN"}, {5, "RTTS"}}},
    {"Verify",
     kAlways,
     false,
     false,
     kTimeTrackingLast,
     kAssignEffectClears,
     "btn_ql_verifydef.gif",
     false,
     "VerifyICON.bmp",
     "Enter the results of a fix verification.",
     {{1, "VERB"}, {2, "VERD"}, {3, "VERN"}, {5, "VPAS"}}},
    {"Release to Customer Testing",
     kWithCustomerTesting,
     false,
     false,
     kTimeTrackingLast,
     kEffectBySource,
     "btn_ql_releasetocusttest.gif",
     false,
     "RelToCustTestICON.bmp",
     "Move a %DFLS_L% into the Released To Customer Testing state.",
     {{1, "RCTB"}, {2, "RCTD"}, {3, "RCTN"}, {5, "RCTS"}}},
    {"Customer Verify",
     kWithCustomerVerify,
     false,
     false,
     kTimeTrackingLast,
     kAssignEffectClears,
     "btn_ql_verifybycust.gif",
     false,
     "CustVerifyICON.bmp",
     "Enter the results of a fix verification by a customer.",
     {{1, "CVERB"}, {2, "CVERD"}, {3, "CVERN"}, {5, "CVPAS"}}},
    {"Force Close",
     kAlways,
     false,
     false,
     kTimeTrackingLast,
     kAssignEffectClears,
     "btn_ql_closedef.gif",
     false,
     "CloseICON.bmp",
     "Move a %DFLS_L% into the closed state.",
     {{1, "CLSB"}, {2, "CLSD"}, {3, "CLSN"}, {5, "CLSS"}}},
    {"Re-Open",
     kAlways,
     false,
     false,
     kTimeTrackingLast,
     kAssignEffectClears,
     "",
     false,
     "ReOpenICON.bmp",
     "Re-open a %DFLS_L% that is currently in a closed state.",
     {{1, "ROPB"}, {2, "ROPD"}, {3, "ROPN"}}},
    {"Release Notes",
     kAlways,
     true,
     false,
     kTimeTrackingLast,
     kAssignEffectNone,
     "btn_ql_releasenotes.gif",
     true,
     "ReleaseNotesICON.bmp",
     "Add version release note comments to a %DFLS_L%.",
     {{1, "RELB"}, {2, "RELD"}, {3, "RELN"}, {7, "RELV"}}},
    {"Comment",
     kAlways,
     true,
     false,
     kTimeTrackingLast,
     kAssignEffectNone,
     "btn_ql_commentdef.gif",
     false,
     "CommentICON.bmp",
     "Add a comment to a %DFLS_L%.",
     {{1, "CMTB"}, {2, "CMTD"}, {3, "CMTN"}}},
};

// The labels that replace an event field's generated ones; null keeps it.
struct CFieldLabels {
    // The event and the field id together select the field; the two labels are applied
    // independently, so a row may set one and leave the other null.
    CDefaultEvent m_event;
    int32_t m_nFieldId;
    const char* m_pShortName;
    const char* m_pLongLabel;
};

constexpr CFieldLabels kFieldLabels[] = {
    {kAssign, 1, nullptr, "Assigned By User"},
    {kAssign, 6, nullptr, "Assigned To User"},
    {kEstimate, 4, "Effort", "Estimated Effort"},
    {kFix, 1, "Fixed By", "Fixed By User"},
    {kFix, 4, "Effort", nullptr},
};

// A field an event has beyond its coded ones. SetUpEventFields creates the fields of an event in
// table order.
struct CCustomEventField {
    CDefaultEvent m_event;
    const char* m_pName;
    const char* m_pCode;
    int16_t m_nFieldType;
    int16_t m_nMaxSize;
    bool m_bRequired;
};

// A row of type kFieldControlPopup is filled with kResolutionItems whatever its name is. A pop-up
// with other choices therefore needs a change in SetUpEventFields as well, not just a row here.
constexpr CCustomEventField kCustomEventFields[] = {
    {kEstimate, "Version", "ESTV", kFieldControlVersionPopup, 32, false},
    {kEstimate, "Completion Date", "ESTW", kFieldControlDate, 31, false},
    {kFix, "Affects Documentation", "DOCA", kFieldControlCheckBox, -1, false},
    {kFix, "Affects Test Plan", "TPLA", kFieldControlCheckBox, -1, false},
    {kFix, "Resolution", "RESO", kFieldControlPopup, -1, true},
    {kFix, "Version", "FIXV", kFieldControlVersionPopup, 32, false},
    {kReleaseToTesting, "Version", "RTTV", kFieldControlVersionPopup, 32, false},
    {kVerify, "Version", "VERV", kFieldControlVersionPopup, 32, false},
    {kReleaseToCustomerTesting, "Version", "RCTV", kFieldControlVersionPopup, 32, false},
    {kCustomerVerify, "Version", "CVERV", kFieldControlVersionPopup, 32, false},
    {kForceClose, "Resolution", "CLSR", kFieldControlPopup, -1, true},
};

// The position gives the item's order number, starting at 1: "Code Change" is 1 and "On Hold" is
// 6.
constexpr const char* kResolutionItems[] = {
    "Code Change", "Documentation Change", "Clarification", "Not Our Bug", "Not a Bug", "On Hold"};

using CStateSequence = std::vector<CDefaultState>;

// The state list an event leads to: an empty list is "no change".
void AppendStates(CAdvDynamicArray& list, CStateDefinition* const states[],
                  const CStateSequence& ids) {
    // Looks each state up in the array WriteStates has filled, and keeps the order of the ids. The
    // states must already be inserted, because the list is to carry their database ids and not
    // those of the editing copy.
    for (CDefaultState id : ids) {
        AppendDefinitionId(list, states[id]);
    }
}

// A case that adds states returns at once; the others break out of the switch to the "no change"
// entry at the end. That keeps the 0 from being mixed with real ids in one list.
void AddResultingStates(CEventDefinition& event, CDefaultEvent which,
                        CStateDefinition* const states[], const CWorkflowSettings& settings) {
    const bool verify = settings.m_bCustomerVerification;
    CAdvDynamicArray& list = event.GetResultingStates();
    switch (which) {
        case kFix:
            // With customer verification the list is Fixed, Needs Customer Verification, Closed
            // (Fixed), which a new project stores as ids 4 5 9; without it the list is 4 9.
            AppendStates(list, states,
                         verify ? CStateSequence{kFixed, kNeedsCustomerVerification, kClosedFixed}
                                : CStateSequence{kFixed, kClosedFixed});
            return;
        case kReleaseToTesting:
            // While the setting is off the event is still written, inactive, and its list falls
            // through to "no change" instead of naming a state that is switched off.
            if (settings.m_bReleaseToTesting) {
                AppendStates(list, states, {kReleasedToTesting});
                return;
            }
            break;
        case kVerify:
            AppendStates(list, states,
                         verify ? CStateSequence{kOpenVerifyFailed, kNeedsCustomerVerification,
                                                 kClosedVerified}
                                : CStateSequence{kOpenVerifyFailed, kClosedVerified});
            return;
        case kReleaseToCustomerTesting:
            if (settings.m_bReleaseToCustomerTesting) {
                AppendStates(list, states, {kReleasedToCustomerTesting});
                return;
            }
            break;
        case kCustomerVerify:
            if (verify) {
                AppendStates(list, states, {kOpenVerifyFailed, kClosedCustomerVerified});
                return;
            }
            break;
        case kForceClose:
            AppendStates(list, states, {kClosed});
            return;
        case kReOpen:
            AppendStates(list, states, {kOpenReOpened});
            return;
        // Assign, Estimate, Release Notes and Comment arrive here, since none of them moves an
        // issue to another state.
        default:
            break;
    }
    // "No change" is stored as one item of value 0, so the list in the record is not empty; the
    // test reads it back as "0".
    const int32_t noChange = 0;
    list.AppendItem(noChange);
}

using CEventSequence = std::vector<CDefaultEvent>;

// Both lists hold enumerators, not record ids. WriteTransitions turns them into records through
// the two arrays.
struct CTransitionLists {
    CEventSequence m_events;
    CStateSequence m_priorities;
};

// Answers for inactive states too, because WriteTransitions writes a transition for each state
// whatever the settings are.
CTransitionLists GetTransitionLists(CDefaultState state, const CWorkflowSettings& settings) {
    const bool testing = settings.m_bReleaseToTesting;
    const bool verify = settings.m_bCustomerVerification;
    switch (state) {
        case kOpen:
        case kOpenVerifyFailed:
        case kOpenReOpened: {
            // Built step by step because the verification state belongs second. For Open the
            // result is ids 4 9 8 1 without customer verification and 4 5 9 8 1 with it.
            CStateSequence priorities{kFixed};
            if (verify) {
                priorities.push_back(kNeedsCustomerVerification);
            }
            // The state itself goes last, so the three open states share this code and still end
            // with different entries: 1, 2 or 3.
            priorities.insert(priorities.end(), {kClosedFixed, kClosed, state});
            return {{kAssign, kEstimate, kFix, kForceClose}, priorities};
        }
        case kFixed:
            // Release to Testing takes the place of Verify here; Verify is then offered from
            // Released to Testing. Customer verification has no influence on this branch: the
            // events are 1 4 8 and the priorities 6 8 4.
            if (testing) {
                return {{kAssign, kReleaseToTesting, kForceClose},
                        {kReleasedToTesting, kClosed, kFixed}};
            }
            return {{kAssign, kVerify, kForceClose},
                    verify ? CStateSequence{kOpenVerifyFailed, kNeedsCustomerVerification,
                                            kClosedVerified, kClosed, kFixed}
                           : CStateSequence{kOpenVerifyFailed, kClosedVerified, kClosed, kFixed}};
        case kNeedsCustomerVerification:
            return {settings.m_bReleaseToCustomerTesting
                        ? CEventSequence{kAssign, kReleaseToCustomerTesting, kForceClose}
                        : CEventSequence{kAssign, kCustomerVerify, kForceClose},
                    verify ? CStateSequence{kReleasedToCustomerTesting, kClosed}
                           : CStateSequence{kOpenVerifyFailed, kClosedVerified, kClosed}};
        case kReleasedToTesting:
            return {{kAssign, kVerify, kForceClose},
                    verify ? CStateSequence{kOpenVerifyFailed, kNeedsCustomerVerification,
                                            kClosedVerified, kClosed}
                           : CStateSequence{kOpenVerifyFailed, kClosedVerified, kClosed}};
        // Without customer verification this state is inactive, so the list with Assign alone
        // belongs to a row that is written but switched off.
        case kReleasedToCustomerTesting:
            // Closed leads and ends the list: it is stored twice.
            return {verify ? CEventSequence{kAssign, kCustomerVerify} : CEventSequence{kAssign},
                    {kClosed, kOpenVerifyFailed, kClosedVerified, kClosed}};
        case kClosedCustomerVerified:
            return {{kCustomerVerify}, {kOpenReOpened}};
        // Reached by Closed, Closed (Fixed) and Closed (Verified), which can be left just by
        // re-opening.
        default:
            return {{kReOpen}, {kOpenReOpened}};
    }
}

// The icon files of the default events lie in "workflowicons" beside the program.
const char* BuildWorkflowIconPath(const char* fileName, CNBString& result) {
    // The returned pointer leads into result, not into this local, so it stays usable as long as
    // the caller keeps result alive and unchanged.
    CNBString folder;
    JoinPath(GetProgramDirectory().GetText(), "workflowicons", folder);
    JoinPath(folder.GetText(), fileName, result);
    return result.GetText();
}

// Codes, labels and custom fields (with the "Resolution" items) of an event.
void SetUpEventFields(CDefectEventDefinitionEditObj& event, CDefaultEvent which,
                      const CWorkflowSettings& settings) {
    // Walks the five slots and passes over the zeroed ones; without the test a null code would be
    // set for field id 0.
    for (const CFieldCode& code : kDefaultEvents[which].m_codes) {
        if (code.m_pCode) {
            event.SetFieldCode(code.m_nFieldId, code.m_pCode);
        }
    }
    // Scans the whole table for rows of this event. Short and long labels are tested apart, since
    // "Assigned By User" comes with a null short name and the Fix effort with a null long label.
    for (const CFieldLabels& labels : kFieldLabels) {
        if (labels.m_event == which && labels.m_pShortName) {
            event.SetFieldName(labels.m_nFieldId, labels.m_pShortName);
        }
        if (labels.m_event == which && labels.m_pLongLabel) {
            event.SetFieldLongLabel(labels.m_nFieldId, labels.m_pLongLabel);
        }
    }
    for (const CCustomEventField& field : kCustomEventFields) {
        if (field.m_event != which) {
            continue;
        }
        // Set by CreateCustomField and needed afterwards just for adding pop-up items to the new
        // field.
        CNBFieldDefinitionEditObj* definition = nullptr;
        // Fields are created while the event is still unwritten; WriteEventRecord later stores
        // them together with it. A refusal here therefore leaves no row for this event.
        if (!event.CreateCustomField(&definition, field.m_pName, field.m_nFieldType,
                                     kFieldValueText, 0, true, field.m_bRequired, field.m_nMaxSize,
                                     true, field.m_pCode)) {
            throw kEventCreationFailure;
        }
        // Fields other than pop-ups take no items, and a conversion leaves its pop-ups empty. Both
        // skip to the next field rather than ending the loop, since more fields of the event may
        // follow.
        if (field.m_nFieldType != kFieldControlPopup || settings.m_bConversion) {
            continue;
        }
        int32_t order = 0;
        for (const char* text : kResolutionItems) {
            auto item = std::make_unique<CFieldItemNameEditObj>();
            item->SetName(text);
            // Incremented before use, so the orders run from 1 to 6 and start again at 1 for the
            // next pop-up field.
            item->SetOrder(++order);
            // release() gives up the unique_ptr's ownership at the call, and the definition
            // receives the raw pointer. Nothing here may delete the item afterwards.
            definition->AddPopupItem(item.release());
        }
    }
}

// Adds and inserts one state at a time and fills states for the later steps. If one fails, the
// rows before it have already been inserted and nothing here removes them.
void WriteStates(CNBDbBuilder& builder, CStateDefinitionListEditObj& list,
                 const CWorkflowSettings& settings, CStateDefinition* states[]) {
    for (int32_t i = 0; i < kDefaultStateCount; ++i) {
        const CDefaultStateRow& row = kDefaultStates[i];
        // The order is i + 1, so Open gets 1 and Closed (Customer Verified) gets 11.
        states[i] = list.AddStateFromValues(row.m_pName, row.m_pDescription,
                                            IsActive(row.m_active, settings), i + 1,
                                            row.m_nAttribute, false, kMultiAssignFirstResponse);
        if (!states[i]) {
            throw kStateCreationFailure;
        }
        // Gives the object its database id as a side effect, and throws by itself on failure; no
        // result has to be checked here.
        builder.WriteStateRecord(states[i]);
    }
}

// Needs the complete states array, since the resulting states refer to it. All parts of an event
// are set before its single insert; a change made to it afterwards would not reach the row.
void WriteEvents(CNBDbBuilder& builder, CEventDefinitionListEditObj& list,
                 const CWorkflowSettings& settings, CStateDefinition* const states[],
                 CEventDefinition* events[]) {
    for (int32_t i = 0; i < kDefaultEventCount; ++i) {
        const CDefaultEventRow& row = kDefaultEvents[i];
        int16_t effect = row.m_nAssignmentEffect;
        // The two release events arrive here with 0. From a version-2 source they leave the
        // assignment as it is, effect 2; otherwise they clear it, effect 3.
        if (effect == kEffectBySource) {
            effect = settings.m_bVersionTwoSource ? kAssignEffectNone : kAssignEffectClears;
        }
        // The cast yields null both when the list returned no event and when the event is of
        // another class, so the one test below covers both cases.
        auto* event = dynamic_cast<CDefectEventDefinitionEditObj*>(list.AddEventFromValues(
            row.m_pName, row.m_pDescription, IsActive(row.m_active, settings), i + 1,
            row.m_bInformational, false, row.m_bTimeTracking, row.m_nTimeTrackingOption, effect,
            row.m_pQuickLinkIcon, row.m_bIncludeInReleaseNotes));
        if (!event) {
            throw kEventCreationFailure;
        }
        AddResultingStates(*event, static_cast<CDefaultEvent>(i), states, settings);
        // Without its file the event simply has no icon.
        CNBString iconPath;
        event->GetIcon().LoadFromPath(BuildWorkflowIconPath(row.m_pIconFile, iconPath));
        SetUpEventFields(*event, static_cast<CDefaultEvent>(i), settings);
        builder.WriteEventRecord(event);
        // Stored after the write, when the object already carries its database id; the transitions
        // and the two reported ids depend on that.
        events[i] = event;
    }
}

// Runs last, because a transition refers to both states and events by their database ids. Inactive
// states get a transition as well.
void WriteTransitions(CNBDbBuilder& builder, CTransitionListEditObj& list,
                      const CWorkflowSettings& settings, CStateDefinition* const states[],
                      CEventDefinition* const events[]) {
    for (int32_t i = 0; i < kDefaultStateCount; ++i) {
        // The second argument marks the transition of Open as the default one; the other ten pass
        // false.
        CTransitionEditObj* transition =
            list.AddNewTransition(states[i]->GetRecordID(), i == kOpen);
        if (!transition) {
            throw kTransitionCreationFailure;
        }
        const CTransitionLists lists = GetTransitionLists(static_cast<CDefaultState>(i), settings);
        // Allowed events keep the order of the list, as do the priority states below, where the
        // order carries meaning.
        for (CDefaultEvent allowed : lists.m_events) {
            transition->AddAllowedEvent(events[allowed]);
        }
        for (CDefaultState priority : lists.m_priorities) {
            transition->AddPriorityState(states[priority]);
        }
        builder.WriteTransitionRecord(transition);
    }
}

// Builds the workflow on its editing copy and writes it; throws the failure
// value of the first record that cannot be written.
void BuildAndWriteWorkflow(CNBDbBuilder& builder, const CWorkflowSettings& settings,
                           int32_t& estimateEventId, int32_t& fixEventId) {
    // Lives as long as this function. The arrays below merely point at objects created through its
    // lists, so apart from the rows just the two event ids leave the function.
    CDefectWorkflowEditObj workflow;
    CStateDefinitionListEditObj* stateList = workflow.GetStateEditList();
    CEventDefinitionListEditObj* eventList = workflow.GetEventEditList();
    CTransitionListEditObj* transitionList = workflow.GetTransitionEditList();
    // Checked together before the first insert, so a missing list ends the build with empty
    // tables.
    if (!stateList || !eventList || !transitionList) {
        throw kStateCreationFailure;
    }
    CStateDefinition* states[kDefaultStateCount] = {};
    CEventDefinition* events[kDefaultEventCount] = {};
    // The order is fixed: events name state ids, and transitions name both. Running a later step
    // first would meet null entries in the arrays.
    WriteStates(builder, *stateList, settings, states);
    WriteEvents(builder, *eventList, settings, states, events);
    // Read after WriteEvents, since the insert replaces the id the editing copy had given. They
    // are set before the transitions, so the caller's values have changed even if a transition
    // then fails.
    estimateEventId = events[kEstimate]->GetRecordID();
    fixEventId = events[kFix]->GetRecordID();
    WriteTransitions(builder, *transitionList, settings, states, events);
}

// Inserts the record as a new row of the opened table and gives it the new
// id; on failure logs the sentence with the table's error and throws.
void InsertNewWorkflowRecord(CHVDbBuilder& builder, CTblMgr& table, bool opened,
                             CItemWithDBRecordId* record, const char* failure,
                             tag_dbCreationFailure value) {
    // Starts at -1 so that a write which reports success without delivering an id still counts as
    // failed.
    int32_t recordId = -1;
    // The checks run from left to right: a null record or a table that could not be opened stops
    // before the write is tried. All four cases share one log line and one throw.
    if (!record || !opened || !table.WriteRecordToDatabase(record, recordId, 0) || recordId == -1) {
        CNBString error;
        builder.LogMessageWithText(kLogError, failure, table.GetLastError(error));
        throw value;
    }
    // Replaces the temporary id. Whatever still refers to the former id must be moved over, which
    // WriteEventRecord does for the event's fields.
    record->SetRecordID(recordId);
}

}  // namespace nb_default_workflow

// Turns each exception from the build into a status code, so none leaves this method. It neither
// starts nor ends a transaction: after a failure the rows written so far remain for the caller to
// commit or roll back.
uint8_t CNBDbBuilder::InsertDefaultWorkflow(bool releaseToTesting, bool releaseToCustomerTesting,
                                            bool customerVerification, bool versionTwoSource,
                                            bool conversion) {
    // A customer test release only exists where customers verify.
    const nb_default_workflow::CWorkflowSettings settings{
        releaseToTesting, releaseToCustomerTesting && customerVerification, customerVerification,
        versionTwoSource, conversion};
    try {
        nb_default_workflow::BuildAndWriteWorkflow(*this, settings, m_nEstimateEventId,
                                                   m_nFixEventId);
    } catch (nb_default_workflow::tag_dbCreationFailure failure) {
        // The enumerator is passed as the error number, for example 2 for a transition. The
        // sentence about the record itself was logged earlier, where the write failed.
        LogMessageWithText(kLogWarning, "CNBDbBuilder::InsertDefaultWorkflow Error", "", failure);
        return kBuildDatabaseError;
    } catch (...) {
        // Catches what is not a failure value, such as an exception from an allocation, and logs
        // without a number because there is none to give.
        LogMessageWithText(kLogWarning, "CNBDbBuilder::InsertDefaultWorkflow Error", "");
        return kBuildDatabaseError;
    }
    return kBuildOK;
}

void CNBDbBuilder::WriteStateRecord(CStateDefinition* state) {
    nb_default_workflow::InsertNewWorkflowRecord(
        *this, m_StateTblMgr, EnsureOpen(m_StateTblMgr), state,
        "Unable to create a state record in a new database.",
        nb_default_workflow::kStateCreationFailure);
}

void CNBDbBuilder::WriteEventRecord(CEventDefinition* event) {
    // Must be read before the insert overwrites it. A null event gives 0 here and is then rejected
    // by InsertNewWorkflowRecord, so the later use of event is not reached with null.
    const int32_t formerId = event ? event->GetDefinitionID() : 0;
    nb_default_workflow::InsertNewWorkflowRecord(
        *this, m_EventTblMgr, EnsureOpen(m_EventTblMgr), event,
        "Unable to create an event record in a new database.",
        nb_default_workflow::kEventCreationFailure);
    // An event of a class without editable fields is finished once its own row is inserted.
    auto* editable = dynamic_cast<CEventDefinitionEditObj*>(event);
    if (!editable) {
        return;
    }
    // The fields were created under the temporary id. They are moved to the database id before
    // being written, or their rows would name an owner that does not exist.
    editable->ReplaceFieldOwner(formerId, event->GetRecordID());
    // Comes after the event's insert because the rows need its new id. On failure the event row is
    // already in the table, and the throw ends the build.
    if (!WriteDefaultFieldDefinitions(&editable->GetFieldDefinitions())) {
        CNBString error;
        LogMessageWithText(
            kLogError, "Unable to create a field definition record for an event in a new database.",
            m_FieldDefinitionsTblMgr.GetLastError(error));
        throw nb_default_workflow::kEventCreationFailure;
    }
}

void CNBDbBuilder::WriteTransitionRecord(CTransition* transition) {
    nb_default_workflow::InsertNewWorkflowRecord(
        *this, m_TransitionTblMgr, EnsureOpen(m_TransitionTblMgr), transition,
        "Unable to create a transition record in a new database.",
        nb_default_workflow::kTransitionCreationFailure);
}
