#pragma once
// The event pages of the web gateway's workflow configuration: the event
// page with its details, icon and fields tabs (235) and its buttons (233,
// 234), the upload of an event's Windows icon (236), and the page of one
// event field (237) with its buttons (238).
//
// The page posts its controls as (value code, text) items; the codes hold
// their letters in reading order on the wire (kWebFormKeyName "name" ...
// kWebFormKeyQuickLinkIcon "wbfl", model/workflow/web_workflow_edit.h) and
// CEventDefinitionEditObj::ApplyWebForm takes them.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/web/web_page_messages.h"
#include "messages/web/web_workflow_messages.h"
#include "model/fields/field_display_name.h"
#include "model/workflow/web_workflow_edit.h"

enum : int16_t {
    kMsgTypeUpdateEventDefinitionEdit = 233,
    kMsgTypeEventDefinitionEditAction = 234,
    kMsgTypeDispEventDefinitionDlg = 235,
    kMsgTypeUploadEventDefWinIconFile = 236,
    kMsgTypeDispEventDefFieldEditDlg = 237,
    kMsgTypeEventDefFieldEditAction = 238,
};

// The tabs of the event page.
enum : int32_t {
    kEventTabDetails = 0,
    kEventTabIcon = 1,
    kEventTabFields = 2,
};

// 234's commands; kEventCommandNone and anything outside 0..6 is refused.
enum : int32_t {
    kEventCommandApply = 0,
    kEventCommandClearIcon = 1,
    kEventCommandOpenField = 2,
    kEventCommandOk = 3,
    kEventCommandCancel = 4,
    kEventCommandRedisplay = 5,
    kEventCommandApplyAndRedisplay = 6,
    kEventCommandNone = 7,
};

// The id of the one item of the event page's icon list.
inline constexpr int32_t kEventIconItemId = 1;

// ---- 233, 234 ----------------------------------------------------------------

// Answered by a plain response; the server handles it only as 234's update.
class CNBReqUpdateEventDefinitionEdit : public CNBRequest {
public:
    CNBReqUpdateEventDefinitionEdit() : CNBRequest(kMsgTypeUpdateEventDefinitionEdit) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bChangeTab);
        ar.Long(m_nNewTab);
        ar.Short(m_nSelectedFieldId);
        ar.Long(m_nEventId);
        nb_lists::FreshList(ar, m_values);
        ar.Byte(m_bApply);
    }

    // Moves the page to m_nNewTab after the values are applied.
    bool m_bChangeTab = false;
    int32_t m_nNewTab = -1;
    // The fields tab's selection while the page shows that tab.
    int16_t m_nSelectedFieldId = 0;
    // 0 for a new event.
    int32_t m_nEventId = 0;
    // The values of the tab the page showed, as (value code, text) items.
    CNBDropdownData m_values;
    // Without it nothing is applied: selection, tab change and values.
    bool m_bApply = true;

protected:
    explicit CNBReqUpdateEventDefinitionEdit(int16_t type) : CNBRequest(type) {}
};

// The event page's buttons; answered by 235, 237, 223, 224 or a plain
// response.
class CNBReqEventDefinitionEditAction : public CNBReqUpdateEventDefinitionEdit {
public:
    CNBReqEventDefinitionEditAction()
        : CNBReqUpdateEventDefinitionEdit(kMsgTypeEventDefinitionEditAction) {}

    bool Init() override;
    NB_MESSAGE_IO

    // Commands 0 to 6; the session checks this before anything else.
    bool IsValidAction() const {
        return m_nCommand >= kEventCommandApply && m_nCommand <= kEventCommandApplyAndRedisplay;
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBReqUpdateEventDefinitionEdit::Members(ar);
        ar.Long(m_nCommand);
        ar.Byte(m_bConfirmed);
    }

    int32_t m_nCommand = kEventCommandNone;
    // The user has agreed to the informational-event warning.
    bool m_bConfirmed = false;
};

// ---- 235 ---------------------------------------------------------------------

// The event page. Only the current tab's members and the event's id, tab,
// name, description and the last five members are filled.
class CNBReqDispEventDefinitionDlgResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {235, 164, 165, 226, 233, 234, 236, 238};

    CNBReqDispEventDefinitionDlgResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispEventDefinitionDlg, kAnswers) {}
    explicit CNBReqDispEventDefinitionDlgResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispEventDefinitionDlg, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Long(m_nEventId);
        ar.Long(m_nTab);
        ar.Text(m_strName);
        ar.Text(m_strDescription);
        ar.Byte(m_bInformational);
        ar.Byte(m_bAllowAttachments);
        ar.Byte(m_bTimeTracking);
        ar.Byte(m_bReleaseNotes);
        ar.Short(m_nAssignmentEffect);
        ar.Short(m_nTimeTrackingOption);
        nb_lists::FreshList(ar, m_activeStates);
        ar.List(&m_resultingStates);
        nb_lists::FreshList(ar, m_fields);
        ar.Text(m_strQuickLinkIcon);
        ar.Byte(m_bIncludeIcon);
        nb_lists::FreshList(ar, m_windowsIcon);
        ar.Long(m_nPageMode);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        ar.Byte(m_bEnableForAllGroups);
        ar.Byte(m_bNewEvent);
    }

    // 0 for a new event.
    int32_t m_nEventId = 0;
    int32_t m_nTab = -1;
    CNBString m_strName;
    CNBString m_strDescription;
    // Details tab.
    bool m_bInformational = false;
    bool m_bAllowAttachments = false;
    bool m_bTimeTracking = false;
    bool m_bReleaseNotes = false;
    int16_t m_nAssignmentEffect = -1;
    int16_t m_nTimeTrackingOption = -1;
    // The workflow's active states, to choose resulting states from.
    CNBDropdownData m_activeStates;
    CAdvDynamicArray m_resultingStates{4};
    // Fields tab: the event's fields, the selected one selected.
    CNBDropdownData m_fields;
    // Icon tab.
    CNBString m_strQuickLinkIcon;
    bool m_bIncludeIcon = false;
    // One item kEventIconItemId: the icon's file name or "<not set>"
    // (nb_lookup_fill::kTextLiteralNotSet).
    CNBDropdownData m_windowsIcon;
    // kWorkflowPageModeNew for a new event, else the edit mode.
    int32_t m_nPageMode = kWorkflowEditModeViewOnly;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    bool m_bEnableForAllGroups = true;
    // The event has no record id yet.
    bool m_bNewEvent = false;
};

// ---- 236 ---------------------------------------------------------------------

// The name an uploaded icon is stored under: what follows the last '\' or
// '/' of the display name the client sent; empty (no usable name) for ".."
// or "." or a name that ends in a separator. Never the peer's path.
CNBString EventIconNameFromDisplayName(const CNBString& displayName);

// The icon file follows the message; Init and IsValid are the file
// transfer's (no file: bit 4 cleared).
class CNBReqUploadEventDefWinIconFile : public CNBRequestFileTransfer {
public:
    CNBReqUploadEventDefWinIconFile() : CNBRequestFileTransfer(kMsgTypeUploadEventDefWinIconFile) {
        Init();
    }

    bool Init() override;
    NB_MESSAGE_IO

    // EventIconNameFromDisplayName of the transfer's display name.
    CNBString GetIconName() { return EventIconNameFromDisplayName(GetTransfer().GetCaption()); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Long(m_nEventId);
    }

    int32_t m_nEventId = 0;
};

// ---- 237, 238 ----------------------------------------------------------------

// The page of one event field.
class CNBReqDispEventDefFieldEditDlgResp : public CNBReqWebConfigWorkflowRespBase {
public:
    static constexpr int16_t kAnswers[] = {237, 234};

    CNBReqDispEventDefFieldEditDlgResp()
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispEventDefFieldEditDlg, kAnswers) {}
    explicit CNBReqDispEventDefFieldEditDlgResp(const CNBRequest& request)
        : CNBReqWebConfigWorkflowRespBase(kMsgTypeDispEventDefFieldEditDlg, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nEventId);
        ar.Short(m_nFieldId);
        ar.Long(m_nEditMode);
        ar.Text(m_strFieldName);
        ar.Text(m_strLongLabel);
        ar.Text(m_strFieldCode);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
    }

    int32_t m_nEventId = 0;
    int16_t m_nFieldId = -1;
    int32_t m_nEditMode = kWorkflowEditModeViewOnly;
    CNBString m_strFieldName;
    CNBString m_strLongLabel;
    // Without its generated "Z_" prefix.
    CNBString m_strFieldCode;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// The event field page's buttons; answered by 235 or a plain response.
class CNBReqEventDefFieldEditAction : public CNBRequest {
public:
    CNBReqEventDefFieldEditAction() : CNBRequest(kMsgTypeEventDefFieldEditAction) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nEventId);
        ar.Short(m_nFieldId);
        ar.Byte(m_bSave);
        ar.Text(m_strFieldName);
        ar.Text(m_strLongLabel);
        ar.Text(m_strFieldCode);
    }

    int32_t m_nEventId = 0;
    int16_t m_nFieldId = -1;
    // Else cancel.
    bool m_bSave = false;
    CNBString m_strFieldName;
    CNBString m_strLongLabel;
    // The session puts "Z_" in front of it.
    CNBString m_strFieldCode;
};
