#pragma once
// Test support: every entry of the shell's dialog table filled with a fake
// that shows nothing and answers Cancel, and the window factory given
// creators that make no window, so that the commands they stand behind are
// enabled by their rules alone.
//
//     NBFillDialogEntryFakes();
//     ...
//     NBClearDialogEntryFakes();                  // every entry empty again

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/manager/window_factory.h"
#include "model/items/tracked_item.h"

inline void NBFillDialogEntryFakes() {
    CNBDialogEntries& e = NBGetDialogEntries();
    e.m_importXMLDlg = e.m_importDlg = e.m_exportXMLDlg = e.m_generateReleaseNotes =
        e.m_openAdvancedFind = e.m_fieldRelationshipsDlg = e.m_requiredDlg =
            e.m_editFieldLabelsDlg = e.m_editEmailTemplates = e.m_deleteDefectHistoryDlg =
                e.m_customizeFenlarkDlg = e.m_customizePalmFenlarkDlg = e.m_dbOptionsSheet =
                    e.m_configureSCCISheet = e.m_userOptionsSheet = [](CDBDoc&) {};
    e.m_exportDlg = [](CDBDoc&, int32_t) {};
    e.m_gotoDefectNumberDlg = [](CDBDoc&, int32_t&) { return false; };
    e.m_findDefectDlg = [](CDBDoc&, NBFindDefectQuery&) { return false; };
    e.m_bulkChangeMessages = [](CDBDoc&, const char*) {};
    e.m_reportMissingStylesheetDlg = [](CDBDoc&, const char*, int32_t, int32_t, CReport&) {
        return false;
    };
    e.m_linkViewDlg = [](CDBDoc&, CItemToZaziz*) {};
    e.m_configLinkDefinitionDlg = [](CDBDoc&, bool, CLinkDefinitionList&) { return false; };
    e.m_editHyperlinkListDlg = [](CDBDoc&, CDefectHyperlinkList&) {};
    e.m_configRulesMainDlg = [](CDBDoc&, CFilterRulesManager&) { return false; };
    e.m_configWorkflowDlg = [](CDBDoc&, CDefectWorkflowEditObj&, bool) { return false; };
    e.m_customFieldsDialog = [](CDBDoc&, int32_t, CNBFieldDefinitionListEditObj&, bool, bool,
                                int32_t, int16_t&) { return false; };
    e.m_setupCustomDropDownItems = [](CDBDoc&, CFieldItemNameEditObjList&, bool, int32_t, int32_t,
                                      int32_t, const char*) { return false; };
    e.m_setupItemListDialog = [](CDBDoc&, int32_t) {};
    e.m_setPasswordDialog = [](CDBDoc&, const CUserBase&) {};
    e.m_machineOptionsSheet = [](CDBDoc*, CLocalOptions&) {};
    CNBWindowFactory& factory = NBGetWindowFactory();
    for (const int32_t kind :
         {kItemKindDefect, kItemKindTask, kItemKindCustomer, kItemKindUser, kItemKindUserGroup,
          kItemKindSystem, kItemKindDefectFilter, kItemKindReport}) {
        factory.SetListCreator(kind, [](CHVDoc&) -> TWindow* { return nullptr; });
        factory.SetItemCreator(kind, [](CHVDoc&, int32_t) -> TWindow* { return nullptr; });
    }
}

inline void NBClearDialogEntryFakes() {
    NBGetDialogEntries() = CNBDialogEntries();
    NBGetWindowFactory().Clear();
}
