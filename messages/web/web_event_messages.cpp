/*
 * Puts the event page messages back to their empty state and derives the name an uploaded icon
 * goes by. The Init methods repeat the defaults the members are declared with, so a changed
 * default has to be changed in both places. 234 resets its own two members and leaves the rest to
 * 233's Init, while 236 ends with the file transfer's Init.
 */
#include "messages/web/web_event_messages.h"

#include "messages/files/file_names.h"

bool CNBReqUpdateEventDefinitionEdit::Init() {
    m_bChangeTab = false;
    m_nNewTab = -1;
    m_nSelectedFieldId = 0;
    m_nEventId = 0;
    m_values.RemoveAll();
    m_bApply = true;
    return true;
}

bool CNBReqEventDefinitionEditAction::Init() {
    // This is 7, just past the last real command, so a message whose command was never set fails
    // IsValidAction.
    m_nCommand = kEventCommandNone;
    m_bConfirmed = false;
    return CNBReqUpdateEventDefinitionEdit::Init();
}

bool CNBReqDispEventDefinitionDlgResp::Init() {
    m_nEventId = 0;
    m_nTab = -1;
    m_strName.Empty();
    m_strDescription.Empty();
    m_bInformational = false;
    m_bAllowAttachments = false;
    m_bTimeTracking = false;
    m_bReleaseNotes = false;
    m_nAssignmentEffect = -1;
    m_nTimeTrackingOption = -1;
    m_activeStates.RemoveAll();
    m_resultingStates.RemoveAllItems();
    m_fields.RemoveAll();
    m_strQuickLinkIcon.Empty();
    m_bIncludeIcon = false;
    m_windowsIcon.RemoveAll();
    m_nPageMode = kWorkflowEditModeViewOnly;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_bEnableForAllGroups = true;
    m_bNewEvent = false;
    return true;
}

CNBString EventIconNameFromDisplayName(const CNBString& displayName) {
    CNBString name = AttachmentNameFromDisplayName(displayName);
    // "icons/bug.ico" passes as "bug.ico", but "icons/.." ends as an empty name, which callers
    // must take as no name.
    if (!IsPlainImageName(name) || name == ".") {
        return CNBString();
    }
    return name;
}

bool CNBReqUploadEventDefWinIconFile::Init() {
    m_nEventId = 0;
    return CNBRequestFileTransfer::Init();
}

bool CNBReqDispEventDefFieldEditDlgResp::Init() {
    m_nEventId = 0;
    m_nFieldId = -1;
    m_nEditMode = kWorkflowEditModeViewOnly;
    m_strFieldName.Empty();
    m_strLongLabel.Empty();
    m_strFieldCode.Empty();
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBReqEventDefFieldEditAction::Init() {
    m_nEventId = 0;
    m_nFieldId = -1;
    m_bSave = false;
    m_strFieldName.Empty();
    m_strLongLabel.Empty();
    m_strFieldCode.Empty();
    return true;
}
