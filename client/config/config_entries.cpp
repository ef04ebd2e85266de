#include "client/config/config_entries.h"

#include "client/config/admin/delete_defect_history_dlg.h"
#include "client/config/admin/edit_email_templates.h"
#include "client/config/admin/edit_hyperlink_list_dlg.h"
#include "client/config/config_dialog.h"
#include "client/config/fenlark/customize_fenlark_dlg.h"
#include "client/config/fenlark/customize_palm_fenlark_dlg.h"
#include "client/config/fields/custom_fields_dialog.h"
#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/config/fields/setup_item_list_dialog.h"
#include "client/config/interchange/export_dlg.h"
#include "client/config/interchange/export_xml_dlg.h"
#include "client/config/interchange/import_dlg.h"
#include "client/config/interchange/import_xml_dlg.h"
#include "client/config/labels/edit_field_labels_dlg.h"
#include "client/config/options/db_options_sheet.h"
#include "client/config/options/machine_options_sheet.h"
#include "client/config/options/user_options_sheet.h"
#include "client/config/relationships/field_relationships_dlg.h"
#include "client/config/required/required_dlg.h"
#include "client/config/rules/config_rules_main_dlg.h"
#include "client/config/rules/rule_config_sel_event_sub_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/user_base.h"
#include "model/workflow/defect_workflow_edit.h"

void NBRegisterConfigDialogEntries() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    entries.m_customFieldsDialog =
        [](CDBDoc& document, int32_t kind, CNBFieldDefinitionListEditObj& definitions,
           bool mayRestructure, bool windowsOpen, int32_t limit, int16_t& displayOption) {
            CHVWinAppBase* app = NBGetAppBase();
            CCustomFieldsDialog dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
            dialog.Init(kind, 0, &document, &definitions, kConfigModeEdit, mayRestructure,
                        windowsOpen, limit, displayOption);
            if (dialog.DoModal() != kIdOk) {
                return false;
            }
            displayOption = dialog.GetDisplayOption();
            return true;
        };
    entries.m_requiredDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CRequiredDlg dialog(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.DoModal();
    };
    entries.m_editFieldLabelsDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CEditFieldLabelsDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_setupItemListDialog = [](CDBDoc& document, int32_t listKind) {
        CHVWinAppBase* app = NBGetAppBase();
        CSetupItemListDialog dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document, listKind);
        dialog.DoModal();
    };
    entries.m_setupCustomDropDownItems = [](CDBDoc& document, CFieldItemNameEditObjList& values,
                                            bool mayRestructure, int32_t windowsOpen,
                                            int32_t fieldKey, int32_t kind, const char* name) {
        CHVWinAppBase* app = NBGetAppBase();
        CSetupCustomDropDownItems dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.Init(kConfigModeEdit, kind, name);
        dialog.m_pList = &values;
        dialog.m_bMayRestructure = mayRestructure;
        dialog.m_nWindowsOpen = windowsOpen;
        dialog.m_pDocument = &document;
        dialog.m_nFieldKey = fieldKey;
        return dialog.DoModal() == kIdOk;
    };
    entries.m_exportDlg = [](CDBDoc& document, int32_t kind) {
        CHVWinAppBase* app = NBGetAppBase();
        CExportDlg dialog(&document, nullptr, kind,
                          app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.DoModal();
    };
    entries.m_exportText = [](CDBDoc& document, int32_t kind, const CAdvDynamicArray* selection) {
        CHVWinAppBase* app = NBGetAppBase();
        CExportDlg dialog(&document, selection, kind,
                          app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.DoModal();
    };
    entries.m_exportXMLDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CExportXMLDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetContext(&document, nullptr, 0);
        dialog.DoModal();
    };
    entries.m_exportXML = [](CDBDoc& document, int32_t kind,
                             std::unique_ptr<CAdvDynamicArray> selection) {
        CHVWinAppBase* app = NBGetAppBase();
        CExportXMLDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetContext(&document, std::move(selection), kind);
        dialog.DoModal();
    };
    entries.m_fieldRelationshipsDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CFieldRelationshipsDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_machineOptionsSheet = [](CDBDoc* document, CLocalOptions& options) {
        CHVWinAppBase* app = NBGetAppBase();
        CMachineOptionsSheet sheet(document, &options,
                                   app != nullptr ? app->GetMDIClientArea() : nullptr);
        sheet.DoModal();
    };
    entries.m_dbOptionsSheet = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CDBOptionsSheet sheet(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
        sheet.DoModal();
    };
    entries.m_editEmailTemplates = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CEditEmailTemplates dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_editHyperlinkListDlg = [](CDBDoc& document, CDefectHyperlinkList& hyperlinks) {
        CHVWinAppBase* app = NBGetAppBase();
        CEditHyperlinkListDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.Init(&document, &hyperlinks);
        dialog.DoModal();
    };
    entries.m_deleteDefectHistoryDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CDeleteDefectHistoryDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_customizeFenlarkDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CCustomizeFenlarkDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_customizePalmFenlarkDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CCustomizePalmFenlarkDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        dialog.DoModal();
    };
    entries.m_importXMLDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CImportXMLDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.SetDocument(&document);
        NBRunModal(dialog);
    };
    entries.m_importXMLMessages = [](const char* text) {
        CHVWinAppBase* app = NBGetAppBase();
        CImportXMLMessages messages(app != nullptr ? app->GetMDIClientArea() : nullptr);
        messages.SetText(CNBString(text));
        NBRunModal(messages);
    };
    entries.m_importDlg = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CImportDlg dialog(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
        NBRunModal(dialog);
    };
    entries.m_configWorkflowDlg = [](CDBDoc& document, CDefectWorkflowEditObj& workflow,
                                     bool edit) {
        CHVWinAppBase* app = NBGetAppBase();
        CConfigWorkflowDlg dialog(app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.Init(edit ? kConfigModeEdit : kConfigModeView, &workflow, &document);
        return dialog.DoModal() == kIdOk;
    };
    entries.m_configRulesMainDlg = [](CDBDoc& document, CFilterRulesManager& manager) {
        const int32_t kind = dynamic_cast<CAutoAssignRulesManager*>(&manager) != nullptr
                                 ? kRulesAutoAssign
                                 : kRulesSystemNotify;
        CHVWinAppBase* app = NBGetAppBase();
        CConfigRulesMainDlg dialog(kind, app != nullptr ? app->GetMDIClientArea() : nullptr);
        dialog.Init(&manager, &document, kConfigModeEdit);
        return dialog.DoModal() == kIdOk;
    };
    entries.m_ruleEventSelector = [](CDBDoc& document, QWidget* where, CNotifyRulesManager& rules,
                                     int32_t recordId, int32_t groupId, int16_t mode) -> QWidget* {
        if (where == nullptr) {
            return nullptr;
        }
        // The logged-on person's own rules read in the first person.
        const bool own = recordId > 0 && recordId == document.GetUserID();
        const int32_t kind = own ? kRulesOwnNotify : kRulesRecordNotify;
        const CNBLookup* lookup = document.GetLookup();
        const CUserBase* person = lookup != nullptr ? lookup->FindUser(recordId) : nullptr;
        auto* selector = new CRuleConfigSelEventSubDlg(kind);
        selector->SetRulesOwner(recordId, groupId, person != nullptr && person->IsCustomer());
        selector->SetHelpTopic(own ? "delete_user_notify_rulea.html#wp146583"
                                   : "Configure_user_notify.html");
        selector->Init(&rules, &document,
                       mode == kConfigModeView ? kConfigModeView : kConfigModeEdit);
        // A page without a placeholder (it has controls of its own) is filled.
        const bool placeholder = where->parentWidget() != nullptr && where->children().isEmpty();
        if (!selector->CreateOver(placeholder ? where : nullptr,
                                  placeholder ? where->parentWidget() : where)) {
            delete selector;
            return nullptr;
        }
        selector->InitLayout();
        return selector;
    };
    entries.m_userOptionsSheet = [](CDBDoc& document) {
        CHVWinAppBase* app = NBGetAppBase();
        CUserOptionsSheet sheet(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
        sheet.DoModal();
    };
}
