#pragma once
// The dialogs of the client's later libraries (issue views, filters and
// reports, user views, project configuration, source control), as the
// shell reaches them: one entry per dialog, filled by main() from the
// libraries that build them, so the shell never includes them. A command
// whose dialog has no entry is disabled, and a document operation whose
// dialog has no entry sends nothing (it opens no edit session it cannot
// end). Tests fill the entries with scripted fakes.
//
//     CNBDialogEntries& entries = NBGetDialogEntries();
//     entries.m_requiredDlg = [](CDBDoc& document) { CRequiredDlg dialog(document); ... };
//     if (entries.m_requiredDlg) { entries.m_requiredDlg(document); }
//
// An entry that answers bool answers true when the dialog closed with OK.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/nb_string.h"

class CAdvDynamicArray;
class CDBDoc;
class CDefectFilter;
class CDefectHyperlinkList;
class CDefectWorkflowEditObj;
class CFieldItemNameEditObjList;
class CFilterRulesManager;
class CItemToZaziz;
class CLink;
class CLinkDefinitionList;
class CLinkedItemInfoList;
class CLocalOptions;
class CNBFieldDefinitionListEditObj;
class CNotifyRulesManager;
class CReport;
class CUserBase;
class QWidget;

// What the find dialog starts with and what it answers.
struct NBFindDefectQuery {
    // In and out: the text and the field choice (0 the summary, 1 the
    // description, above 1 the notes).
    CNBString strText;
    int32_t nFieldChoice = 0;
    // In: whether the find may be based on the issue list's filter, and
    // why not when it may not (empty when there is no filter at all).
    bool bCanBaseOnFilter = false;
    CNBString strReason;
    // Out: the person chose "Based on Current Filter", and the row's
    // connector (kFilterConnectorAnd or kFilterConnectorOr).
    bool bBaseOnFilter = false;
    int16_t nConnector = 2;
};

struct CNBDialogEntries {
    // ---- the File menu
    std::function<void(CDBDoc&)> m_importXMLDlg;
    // The server's warnings and errors of an XML import or validation.
    std::function<void(const char*)> m_importXMLMessages;
    std::function<void(CDBDoc&)> m_importDlg;
    std::function<void(CDBDoc&)> m_exportXMLDlg;
    // The record kind exported.
    std::function<void(CDBDoc&, int32_t)> m_exportDlg;
    std::function<void(CDBDoc&)> m_generateReleaseNotes;
    // ---- a list window's exports: the record kind and the selected ids
    // (null: every record). The XML dialog takes the id list over.
    std::function<void(CDBDoc&, int32_t, const CAdvDynamicArray*)> m_exportText;
    std::function<void(CDBDoc&, int32_t, std::unique_ptr<CAdvDynamicArray>)> m_exportXML;

    // ---- finding issues
    std::function<void(CDBDoc&)> m_openAdvancedFind;
    // In and out: the number.
    std::function<bool(CDBDoc&, int32_t&)> m_gotoDefectNumberDlg;
    std::function<bool(CDBDoc&, NBFindDefectQuery&)> m_findDefectDlg;
    // The filter window run modally on the filter (the caller makes an
    // empty one when it has none); on OK the filter is the window's.
    std::function<bool(CDBDoc&, std::unique_ptr<CDefectFilter>&)> m_filterViewDialog;
    // The server's message text of a bulk change that did not go through
    // whole.
    std::function<void(CDBDoc&, const char*)> m_bulkChangeMessages;

    // ---- reports: the explanation, the report kind, the record type of a
    // detail report (-1 otherwise); on OK the chosen style sheet is the
    // report's.
    std::function<bool(CDBDoc&, const char*, int32_t, int32_t, CReport&)>
        m_reportMissingStylesheetDlg;

    // ---- links: the record, null for a new link without items
    std::function<void(CDBDoc&, CItemToZaziz*)> m_linkViewDlg;
    // One link with the index of its items: the mode (0 add, 1 edit, 2
    // view), and whether the note that changes are saved at once shows.
    // True when the link was saved.
    std::function<bool(CDBDoc&, int32_t, std::unique_ptr<CLink>,
                       std::unique_ptr<CLinkedItemInfoList>, bool)>
        m_linkDlg;
    // Whether the definitions may be edited, deleted or inactivated.
    std::function<bool(CDBDoc&, bool, CLinkDefinitionList&)> m_configLinkDefinitionDlg;
    std::function<void(CDBDoc&, CDefectHyperlinkList&)> m_editHyperlinkListDlg;

    // ---- project configuration
    // Notification or auto-assignment rules, edited in place.
    std::function<bool(CDBDoc&, CFilterRulesManager&)> m_configRulesMainDlg;
    // True: edit mode; false: view only.
    std::function<bool(CDBDoc&, CDefectWorkflowEditObj&, bool)> m_configWorkflowDlg;
    // The record kind, the definitions, whether the structure may change,
    // whether issue windows are open, the most custom fields, and in and
    // out the count shown on the issue window's main page.
    std::function<bool(CDBDoc&, int32_t, CNBFieldDefinitionListEditObj&, bool, bool, int32_t,
                       int16_t&)>
        m_customFieldsDialog;
    // The values, whether the session is exclusive (stored values may be
    // deleted), the count of open issue windows, the field's packed key
    // (definition id high, field id low), the dialog code ('zddc' or
    // 'eddi') and the field's name.
    std::function<bool(CDBDoc&, CFieldItemNameEditObjList&, bool, int32_t, int32_t, int32_t,
                       const char*)>
        m_setupCustomDropDownItems;
    std::function<void(CDBDoc&)> m_fieldRelationshipsDlg;
    std::function<void(CDBDoc&)> m_requiredDlg;
    std::function<void(CDBDoc&)> m_editFieldLabelsDlg;
    std::function<void(CDBDoc&)> m_editEmailTemplates;
    std::function<void(CDBDoc&)> m_deleteDefectHistoryDlg;
    std::function<void(CDBDoc&)> m_customizeFenlarkDlg;
    std::function<void(CDBDoc&)> m_customizePalmFenlarkDlg;
    std::function<void(CDBDoc&)> m_dbOptionsSheet;
    // The list's four-character code ('type', 'prio' ...).
    std::function<void(CDBDoc&, int32_t)> m_setupItemListDialog;
    std::function<void(CDBDoc&)> m_configureSCCISheet;

    // The event-selection sub-dialog of a user's or customer's Notify page,
    // made over the parent: the person's notification rules (edited in
    // place), record id, security group and the mode (2: read-only). Null
    // when none was made; the page deletes it.
    std::function<QWidget*(CDBDoc&, QWidget*, CNotifyRulesManager&, int32_t, int32_t, int16_t)>
        m_ruleEventSelector;

    // ---- the person's own
    std::function<void(CDBDoc&, const CUserBase&)> m_setPasswordDialog;
    // The document, or null when no project is open.
    std::function<void(CDBDoc*, CLocalOptions&)> m_machineOptionsSheet;
    std::function<void(CDBDoc&)> m_userOptionsSheet;
};

// The process's table.
CNBDialogEntries& NBGetDialogEntries();
