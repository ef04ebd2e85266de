#pragma once
// A user's own preferences as the web gateway edits them (35 load, 259
// update, 36 save), the display settings of the desktop clients' list
// windows (57 fetch, 58 store) and the opening of a to-do entry (43).
//
// Server-filled responses lend the session's edit copies and the cache's
// workflow and own the copies they make; a response read from the wire owns
// everything. Display settings go to clients in their client form and come
// back plainly (the handler keeps a stored secret on a placeholder).

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "messages/workflow/workflow_members.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/reports/record_list.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"

enum : int16_t {
    kMsgTypeLoadEditPrefs = 35,
    kMsgTypeSaveEditPrefs = 36,
    kMsgTypeLoadEditToDo = 43,
    kMsgTypeGetDisplaySettings = 57,
    kMsgTypeSaveDisplaySettings = 58,
    kMsgTypeUpdateEditPrefs = 259,
};

// Modes of a to-do entry's load.
enum : uint8_t {
    kToDoModeAdd = 0,
    kToDoModeEdit = 1,
    kToDoModeView = 2,
};

// Lock state of a loaded entry that another session holds.
inline constexpr uint8_t kLockStateHeldElsewhere = 89;

class CNBRequestLoadEditPrefs : public CNBRequest {
public:
    CNBRequestLoadEditPrefs() : CNBRequest(kMsgTypeLoadEditPrefs) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bEdit);
    }

    // The session loads the user's own record and locks it; otherwise it
    // uses the record it already edits.
    bool m_bEdit = false;
};

class CNBRequestLoadEditPrefsResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditPrefsResp() : CNBRequestResponse(kMsgTypeLoadEditPrefs) {}
    explicit CNBRequestLoadEditPrefsResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Text(m_strNoMailReason);
        ar.Text(m_strPasswordPlaceholder);
        ar.Short(m_nRecordsPerPage);
        ar.Byte(m_nNameOrder);
        ar.Byte(m_nStateShowsAssignment);
        ar.Byte(m_nGreyClosed);
        ar.Byte(m_bWarnFieldRelation);
        ar.Byte(m_bMayEditNotification);
        ar.Byte(m_bMayEditDisplay);
        ar.Byte(m_bMayChangePassword);
        ar.Short(m_nAfterAdd);
        ar.Short(m_nTimeZoneChoice);
        ar.Long(m_nTimeOffset);
        NBHeldList(ar, m_timeZones);
        if constexpr (Ar::kReading) {
            // The carriers' readers append.
            m_fieldDisplayNames.EmptyListAndDeleteContents();
            m_notificationRules.RemoveAll();
            m_lexicons.RemoveAll();
        }
        ar.List(&m_fieldDisplayNames);
        ar.List(&m_notificationRules);
        ar.Long(m_nUserId);
        ar.Byte(m_bIsCustomer);
        ar.Long(m_nSpellingOptions);
        ar.Short(m_nSpellingLanguage);
        ar.List(&m_lexicons);
        ar.Long(m_nLexiconSearch);
        ar.Byte(m_bSpellingAvailable);
        ar.Byte(m_bSpellingOffInProject);
        ar.Byte(m_bMayChangeSpelling);
    }

    int16_t m_nItemWindowFlags = 0;
    // Why the user cannot be sent mail; empty when he can.
    CNBString m_strNoMailReason;
    // Stands for the unchanged password when the user may change it here;
    // the password itself never travels.
    CNBString m_strPasswordPlaceholder;
    // The display values are filled only when the user may edit them.
    int16_t m_nRecordsPerPage = 0;
    uint8_t m_nNameOrder = 0;
    // 2 when the assignment field is hidden from the user.
    uint8_t m_nStateShowsAssignment = 0;
    uint8_t m_nGreyClosed = 0;
    bool m_bWarnFieldRelation = true;
    bool m_bMayEditNotification = false;
    bool m_bMayEditDisplay = false;
    bool m_bMayChangePassword = false;
    int16_t m_nAfterAdd = 0;
    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    // The zones of CHVLookup::FillTimeZoneDropdown, none selected.
    NBHeld<CNBDropdownData> m_timeZones;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // The current choice selected.
    CNBDropdownData m_notificationRules;
    int32_t m_nUserId = -1;
    bool m_bIsCustomer = false;
    // The spelling values are filled only when spell checking is available.
    int32_t m_nSpellingOptions = 0;
    int16_t m_nSpellingLanguage = 0;
    CNBDropdownData m_lexicons;
    int32_t m_nLexiconSearch = 1;
    bool m_bSpellingAvailable = false;
    bool m_bSpellingOffInProject = false;
    bool m_bMayChangeSpelling = false;
};

// Answered with a plain response.
class CNBRequestUpdateEditPrefs : public CNBRequest {
public:
    CNBRequestUpdateEditPrefs() : CNBRequestUpdateEditPrefs(kMsgTypeUpdateEditPrefs) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Secret(m_strPassword);
        ar.Short(m_nRecordsPerPage);
        ar.Byte(m_nNameOrder);
        ar.Byte(m_nStateShowsAssignment);
        ar.Byte(m_nGreyClosed);
        ar.Byte(m_bWarnFieldRelation);
        ar.Short(m_nAfterAdd);
        ar.Short(m_nTimeZoneChoice);
        ar.Long(m_nTimeOffset);
        ar.Long(m_nSpellingOptions);
        ar.Short(m_nSpellingLanguage);
        ar.Long(m_nLexiconSearch);
    }

    // The placeholder of the load response leaves the password unchanged.
    CNBString m_strPassword;
    int16_t m_nRecordsPerPage = 0;
    uint8_t m_nNameOrder = 0;
    uint8_t m_nStateShowsAssignment = 0;
    uint8_t m_nGreyClosed = 0;
    // The issue server does not apply it.
    bool m_bWarnFieldRelation = true;
    int16_t m_nAfterAdd = 0;
    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    int32_t m_nSpellingOptions = 0;
    int16_t m_nSpellingLanguage = 0;
    int32_t m_nLexiconSearch = 1;

protected:
    explicit CNBRequestUpdateEditPrefs(int16_t type) : CNBRequest(type) {}
};

// The update's values, then stored. Answered with a plain response.
class CNBRequestSaveEditPrefs : public CNBRequestUpdateEditPrefs {
public:
    CNBRequestSaveEditPrefs() : CNBRequestUpdateEditPrefs(kMsgTypeSaveEditPrefs) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestUpdateEditPrefs::Members(ar);
        ar.Byte(m_bUnread);
    }

    // Not read by the issue server.
    bool m_bUnread = false;
};

class CNBRequestGetDisplaySettings : public CNBRequest {
public:
    CNBRequestGetDisplaySettings() : CNBRequest(kMsgTypeGetDisplaySettings) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nUserId);
        ar.Byte(m_bLock);
    }

    // 0: the session's user.
    int32_t m_nUserId = 0;
    bool m_bLock = false;
};

class CNBRequestGetDisplaySettingsResp : public CNBRequestResponse {
public:
    CNBRequestGetDisplaySettingsResp() : CNBRequestResponse(kMsgTypeGetDisplaySettings) {}
    explicit CNBRequestGetDisplaySettingsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.OptionalForClient(m_displaySettings);
        ar.Optional(m_recordLock);
    }

    NBHeld<CUserDisplaySettings> m_displaySettings;
    // Another session's lock, when the request asked for the lock.
    NBHeld<CRecordLock> m_recordLock;
};

// Answered with a plain response.
class CNBRequestSaveDisplaySettings : public CNBRequest {
public:
    CNBRequestSaveDisplaySettings() : CNBRequest(kMsgTypeSaveDisplaySettings) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordKind);
        ar.Optional(m_listWindow);
        ar.Optional(m_displaySettings);
    }

    // The list window's record kind; 0 for the whole settings.
    int32_t m_nRecordKind = 0;
    NBHeld<CListWindowAttribute> m_listWindow;
    NBHeld<CUserDisplaySettings> m_displaySettings;
};

class CNBRequestLoadEditToDo : public CNBRequest {
public:
    CNBRequestLoadEditToDo() : CNBRequest(kMsgTypeLoadEditToDo) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_nMode);
    }

    // The task that is the entry.
    int32_t m_nRecordId = 0;
    uint8_t m_nMode = kToDoModeAdd;
};

class CNBRequestLoadEditToDoResp : public CNBRequestResponse {
public:
    static constexpr int kPopupCount = 12;
    // The one pop-up list a task entry sends: its priorities.
    static constexpr int kTaskPopup = 6;

    CNBRequestLoadEditToDoResp() : CNBRequestResponse(kMsgTypeLoadEditToDo) {}
    explicit CNBRequestLoadEditToDoResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Long(m_nIssueRights);
        for (int16_t& value : m_anUnused) {
            ar.Short(value);
        }
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Long(m_nUserId);
        ar.Optional(m_fieldDefinitions);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Optional(m_task);
        ar.Optional(m_defect);
        ar.Text(m_strStatusText);
        for (NBHeld<CNBDropdownData>& popup : m_popups) {
            NBHeldList(ar, popup);
        }
        NBHeldList(ar, m_notifyCandidates);
        NBHeldList(ar, m_notifyList);
        NBHeldList(ar, m_eventHistory);
        ar.Short(m_nMainPageCustomFields);
        ar.Text(m_strCreatedBy);
        ar.Text(m_strTypeLabel);
        ar.Text(m_strModifiedBy);
        ar.Optional(m_fieldSecurity);
        ar.Short(m_nProjectOption);
        NBHeldList(ar, m_versionValues);
        NBHeldList(ar, m_history);
        NBHeldList(ar, m_relationships);
        ar.Short(m_nTimeZoneChoice);
        ar.Long(m_nTimeOffset);
        ar.Optional(m_deniedEvents);
        int32_t workflowType = kItemKindDefect;
        NBTypedWorkflowMember(ar, m_workflow, workflowType, NBWorkflowForm::kSummary,
                              NBIssueWorkflowOf<CDefectWorkflow>(workflowType));
        ar.Optional(m_linkDefinitions);
        ar.Optional(m_linkManager);
        ar.Byte(m_bSpellingOffInProject);
    }

    int16_t m_nItemWindowFlags = 0;
    int32_t m_nIssueRights = 0;
    // 0 from the issue server.
    int16_t m_anUnused[3] = {};
    uint8_t m_nLockState = 0;
    CNBString m_strLockHolder;
    int32_t m_nUserId = -1;
    NBHeld<CNBFieldDefinitionList> m_fieldDefinitions;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // The session's edit copies, lent by the server: the task of every
    // entry, the issue of an issue entry.
    NBHeld<CTask> m_task;
    NBHeld<CDefect> m_defect;
    CNBString m_strStatusText;
    // In the order of the issue window's pop-up lists.
    NBHeld<CNBDropdownData> m_popups[kPopupCount];
    NBHeld<CNBListboxData> m_notifyCandidates;
    NBHeld<CNBListboxData> m_notifyList;
    NBHeld<CNBDropdownData> m_eventHistory;
    int16_t m_nMainPageCustomFields = 0;
    CNBString m_strCreatedBy;
    CNBString m_strTypeLabel;
    CNBString m_strModifiedBy;
    // Lent by the server.
    NBHeld<CFieldSecurityList> m_fieldSecurity;
    int16_t m_nProjectOption = 0;
    // For a task entry the lookup's versions.
    NBHeld<CNBDropdownData> m_versionValues;
    NBHeld<CNBRecordList> m_history;
    // Absent in view mode.
    NBHeld<CNBDropdownData> m_relationships;
    int16_t m_nTimeZoneChoice = 0;
    int32_t m_nTimeOffset = 0;
    // Lent by the server.
    NBHeld<CAdvDynamicArray> m_deniedEvents;
    // Lent from the project cache; written in its summary form.
    NBHeld<CDefectWorkflow> m_workflow;
    NBHeld<CLinkDefinitionList> m_linkDefinitions;
    NBHeld<CLinkManager> m_linkManager;
    bool m_bSpellingOffInProject = false;
};
