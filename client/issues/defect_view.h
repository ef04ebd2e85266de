#pragma once
// CDefectView: the view of the issue window (template 275). It holds a
// private copy of the issue, shows it in the main window's controls and on
// the tab pages, reads them back, and talks to the server only through the
// project document. The pages are thin: every control of a page is bound to
// a member of this view when the view initializes, and a page passes its
// controls' notices on to the view (OnPageNotify).
//
//     auto* window = new CDefectViewWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, &ids, 1, false, issue);
//
// The operations are grouped by the file that defines them.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>
#include <QSize>

#include "client/windows/items/item_dlg_view.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CCustomFieldTab;
class CDBDoc;
class CDefect;
class CDefectDetailWnd;
class CDefectEvent;
class CDefectEventTable;
class CEventDefinition;
class CDefectLinkDetailsListCtrl;
class CDefectLinkTab;
class CDefectLinksListCtrl;
class CDefectLogTable;
class CFileAttachmentTable;
class CFTTabCtrl;
class CFileAttachment;
class CHVDateTimeCtrl;
class CHVCustDateTimeCtrl;
class CHVEvent;
class CHistoryTab;
class CLink;
class CLinkManager;
class CNBComboBox;
class CNBDropdownDataListBox;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBDropdownData;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBLookup;
class CNBHyperlinkEdit;
class CNBSpellEdit;
class CNBSpinButtonCtrl;
class CNBStatic;
class CNBTabCtrl;
class CNotifyTab;
class CRelationalFieldRecord;
class CReportedByRecord;
class CWorkaroundTab;
class CWorkFlowTab;
class TWindow;
class QCheckBox;
class QMenu;
class QPoint;
class QPlainTextEdit;
class QWidget;

// Templates of the window and its pages.
enum : int32_t {
    kDefectViewTemplate = 275,
    kDefectDetailTemplate = 157,
    kDefectWorkflowTemplate = 158,
    kDefectWorkaroundTemplate = 159,
    kDefectFoundByTemplate = 160,
    kDefectReproducedTemplate = 161,
    kDefectTestConfigTemplate = 162,
    kDefectAttachmentsTemplate = 163,
    kDefectSourceCodeTemplate = 140,
    kDefectNotifyTemplate = 260,
    kDefectHistoryTemplate = 303,
    kDefectCustomFieldsTemplate = 450,
    kDefectLinksTemplate = 526,
};

// Controls of the main window (275).
enum : int32_t {
    kIdDefectSummaryLabel = 1525,
    kIdDefectStatusLabel = 1526,
    kIdDefectDispositionLabel = 1527,
    kIdDefectTypeLabel = 1528,
    kIdDefectPriorityLabel = 1529,
    kIdDefectProductLabel = 1530,
    kIdDefectComponentLabel = 1531,
    kIdDefectReferenceLabel = 1532,
    kIdDefectSeverityLabel = 1533,
    kIdDefectEnteredByLabel = 1534,
    kIdDefectDateEnteredLabel = 1535,
    kIdDefectSummary = 1064,
    kIdDefectStatus = 1063,
    kIdDefectDisposition = 1029,
    kIdDefectType = 1088,
    kIdDefectPriority = 1026,
    kIdDefectProduct = 1089,
    kIdDefectComponent = 1027,
    kIdDefectReference = 1090,
    kIdDefectSeverity = 1028,
    kIdDefectEnteredBy = 1025,
    kIdDefectDateEntered = 1091,
    kIdDefectCustomLabel1 = 2144,
    kIdDefectCustomEdit1 = 2145,
    kIdDefectCustomMenu1 = 2146,
    kIdDefectCustomCheck1 = 2364,
    kIdDefectCustomDate1 = 2195,
    kIdDefectCustomLabel2 = 2147,
    kIdDefectCustomEdit2 = 2148,
    kIdDefectCustomMenu2 = 2149,
    kIdDefectCustomCheck2 = 2365,
    kIdDefectCustomDate2 = 2196,
};

// Controls of the Detail page (157) and its inner pages (160-163).
enum : int32_t {
    kIdDefectCurrentReportLabel = 1606,
    kIdDefectReportMenu = 1081,
    kIdDefectReportPosition = 1084,
    kIdDefectReportSpin = 1310,
    kIdDefectReportNew = 1309,
    kIdDefectReportRemove = 1311,
    kIdDefectDetailTabs = 1065,
    kIdDefectFoundByLabel = 1588,
    kIdDefectFoundBy = 1067,
    kIdDefectViewFoundBy = 2198,
    kIdDefectFindCustomer = 2199,
    kIdDefectDateFoundLabel = 1538,
    kIdDefectDateFound = 2184,
    kIdDefectVersionLabel = 1537,
    kIdDefectVersionCombo = 1070,
    kIdDefectVersionList = 1586,
    kIdDefectConfigureVersion = 1075,
    kIdDefectDescriptionLabel = 1589,
    kIdDefectDescription = 1068,
    kIdDefectReproducedLabel = 1590,
    kIdDefectReproduced = 1085,
    kIdDefectStepsLabel = 1591,
    kIdDefectSteps = 1071,
    kIdDefectTestConfigLabel = 1592,
    kIdDefectTestConfig = 1072,
    kIdDefectViewTestConfig = 2197,
    kIdDefectHardwareLabel = 1593,
    kIdDefectHardware = 1074,
    kIdDefectAttachmentsLabel = 1594,
    kIdDefectAttachmentTable = 1080,
    kIdDefectAttach = 1077,
    kIdDefectAttachmentRemove = 1078,
    kIdDefectAttachmentView = 1618,
    kIdDefectAttachmentExtract = 1079,
    kIdDefectAttachmentOpen = 1393,
};

// Controls of the Workflow, Workaround, Notify and History pages. The
// event table shares its id with the reproduced menu: they sit on
// different pages.
enum : int32_t {
    kIdDefectEventTable = 1085,
    kIdDefectNotesLabel = 1249,
    kIdDefectNotes = 1086,
    kIdDefectWorkaroundLabel = 1607,
    kIdDefectWorkaround = 1087,
    kIdDefectNotifyExplanation = 2241,
    kIdDefectNotifySendTo = 2242,
    kIdDefectNotifyList = 1351,
    kIdDefectNotifyAdd = 1341,
    kIdDefectNotifyRemove = 1342,
    kIdDefectCreatedByLabel = 1543,
    kIdDefectCreationDateLabel = 1544,
    kIdDefectCreationMethodLabel = 1545,
    kIdDefectModifiedByLabel = 1546,
    kIdDefectModificationDateLabel = 1547,
    kIdDefectCreatedBy = 1548,
    kIdDefectCreationDate = 1549,
    kIdDefectCreationMethod = 1550,
    kIdDefectModifiedBy = 1551,
    kIdDefectModificationDate = 1552,
    kIdDefectLogTable = 2082,
};

// Commands of the issue window.
enum : int32_t {
    kIdDefectNewReportedBy = 32813,
    kIdDefectDeleteReportedBy = 32814,
    kIdDefectViewItem = 32789,
    kIdDefectEditItem = 32790,
    kIdDefectDeleteItem = 32791,
    kIdDefectReplyToSubmitter = 32946,
    kIdDefectOverrideWorkflow = 466,
    kIdDefectFirstEvent = 33075,
    kIdDefectLastEvent = 34075,
};

// What the pages tell the view (OnPageNotify).
enum : int32_t {
    kDefectNotifyReportFieldChanged = 4208,
    kDefectNotifyReportSelected = 4209,
    kDefectNotifyAddRecipients = 4210,
    kDefectNotifyRemoveRecipients = 4211,
    kDefectNotifyViewTestConfig = 4212,
    kDefectNotifyViewFoundBy = 4213,
    kDefectNotifyFindCustomer = 4214,
    // With the control id (1085 events, 1080 attachments) in the result.
    kDefectNotifySelectionChanged = 1502,
};

// The current page as the view names it.
enum : int32_t {
    kDefectPageNone = 0,
    kDefectPageDetail = 1,
    kDefectPageCustomFields = 2,
    kDefectPageWorkflow = 3,
    kDefectPageWorkaround = 4,
    kDefectPageSourceCode = 5,
    kDefectPageNotify = 6,
    kDefectPageHistory = 7,
    kDefectPageLinks = 8,
};

// How a main-window control follows the window's width.
enum : int32_t {
    kDefectAnchorStretch = 1,      // the summary: the whole growth
    kDefectAnchorLeftColumn = 2,   // half the growth
    kDefectAnchorMenu = 3,         // half the growth, capped
    kDefectAnchorRightLabel = 4,   // moved by half, capped
    kDefectAnchorRightControl = 5  // moved and stretched by half, capped
};

// The string of the Source Code page's tab.
constexpr int32_t kStringSourceCodePage = 131;

// The inner attachments page's index once it is gone (or never was).
constexpr int32_t kDefectNoInnerPage = -2;
// The most notify entries an issue holds.
constexpr int32_t kDefectMaxNotifyEntries = 363;

// Icons of the window.
enum : int32_t {
    kIconDefectWindow = 403,
    kIconDefectView = 162,
    kIconDefectFoundBy = 171,
    kIconDefectTestConfig = 172,
    kIconDefectReproduced = 173,
    kIconDefectNoAttachments = 174,
    kIconDefectAttachments = 302,
    kIconDefectConfigureVersion = 318,
    kIconDefectFindCustomer = 319,
};

// Rights of the attachments page.
enum : int32_t {
    kRightAddAttachments = 94,
    kRightRemoveAttachments = 95,
    kRightViewAttachments = 96,
};

constexpr char kDefectViewPositionName[] = "DefectViewPos";
constexpr char kDefectHelpAdd[] = "Add_defect.html";
constexpr char kDefectHelpEdit[] = "Edit_defect.html";
constexpr char kDefectHelpView[] = "View_defect.html";
constexpr char kDefectRequiredFields[] = "The following field(s) are required:";
constexpr char kDefectNotifyFull[] =
    "The maximum number of notify entries has been reached for this defect.";
constexpr char kDefectLinkRestricted[] =
    "The specified event is not valid for this %DFLS_L% due to workflow restrictions set by "
    "item links.";

class CDefectView : public CItemDlgView {
    Q_OBJECT

public:
    CDefectView();
    ~CDefectView() override;

    // ---- defect_view.cpp: modes, opening, title, saving, closing, lock,
    // change detection, the reset after an add, Next/Previous, change lists
    bool UnlockRecord() override;
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    void GetModeText(int16_t mode, CNBString& text) const override;
    bool ValidateRecord() override;
    bool IsRecordChanged() override;
    void OnRecordAdded() override;
    void OnLeaveRecord() override;
    void OnRecordShown() override;
    bool SaveRecord() override;
    void CreateNewRecord() override;
    void OnRecordChanged(const CChangeNotificationList& changes) override;
    void SetExtraData(const CNBItemExtra& extra) override;
    // Keeps the source-control state of an abandoned edit: the issue as the
    // cache holds it plus the file records the cache knows, saved.
    virtual bool KeepSourceFileChanges();
    bool HaveSourceFilesChanged() const;
    // The four buttons read the controls back first, then do the base's
    // work; a forced logoff runs afterwards.
    void OnDefectCancelButton();
    void OnDefectSaveButton();
    void OnDefectPreviousRecord();
    void OnDefectNextRecord();
    // The lock went away meanwhile: fetch again and take it.
    void RetakeFreedLock();
    // The snapshot of the working record in the change-detection form
    // (history and signature left out).
    void WriteChangeForm(CNBReqBuffer& buffer) const;
    void TakeDefectSnapshot();

    // Saving with or without reading the controls back first.
    bool SaveDefect(bool collect);
    bool HasAttachmentsPage() const;
    // The missing-file question: true to go on (the missing ones gone).
    bool AskAboutMissingFiles();
    void UploadReportedByAttachments();
    void UploadEventAttachments();
    void DropAttachmentRow(const CFileAttachment* attachment);
    void ClearAttachmentRows();
    void SetAttachmentsIcon(bool withAttachments);
    void ResetSourceCodePage();
    // The tables' columns and the custom-fields page's controls (Setup).
    void SetUpTables();
    void SetUpHistoryTable();
    void SetUpLinkTables();
    void SetUpCustomFieldsPage();
    // The links changed on the server: the manager again, the page refilled.
    void RefetchLinks();
    void RefillLinksPage();
    void RunAfterButton(const std::function<void()>& base);
    bool HasRight(int32_t right) const;
    // The project's field labels in place of their macros.
    void ExpandLabelMacros(CNBString& text) const;

    CDefect* GetDefect() const;
    CDBDoc* GetDBDoc() const;
    CLinkManager* GetLinkManager() const { return m_pLinkManager.get(); }
    int16_t GetSettingKind() const { return m_nSettingKind; }
    int16_t GetCurrentReportedBy() const { return m_nCurrentReportedBy; }
    const CNBString& GetHelpTopic() const { return m_strHelpTopic; }

    // ---- defect_view_layout.cpp: the template, the pages a user gets,
    // binding controls, RemoveHiddenPages, anchors and resizing
    void InitializeView() override;
    void AttachControlAnchors() override;
    // Adds the pages to tab 1036 by rights and the project's custom fields.
    void CreatePages();
    // Binds every control of the main window and of the Workflow,
    // Workaround, Notify and History pages to its member.
    void BindControls();
    void RemoveHiddenPages();
    // kDefectPage... of the tab control's current page.
    int32_t GetCurrentPageCode() const;
    // Moves the tab control down by one row and takes the row off its height.
    void ShiftForMainWindowCustomFields(int32_t rowHeight);
    void ExpandLabels();
    bool IsInnerAttachmentsCurrent() const;
    int32_t GetInnerAttachmentsIndex() const { return m_nInnerAttachments; }
    int32_t GetInnerFoundByIndex() const { return m_nInnerFoundBy; }
    int32_t GetInnerStepsIndex() const { return m_nInnerSteps; }
    int32_t GetInnerConfigIndex() const { return m_nInnerConfig; }
    // Removes the inner page at the index; the later indexes move down.
    void RemoveInnerPage(int32_t index);
    void RemoveHiddenInnerPages();
    bool AreAllPageCustomFieldsHidden() const;
    void BindPageControls();
    // The window's document before Setup (the pages depend on its rights).
    void SetOpeningDocument(CHVDoc* document);
    // Anchors a main-window control by its kind (kDefectAnchor...).
    void AnchorControl(QWidget* control, int32_t kind);
    // The Links page, when its library part is there.
    CDefectLinkTab* CreateLinksPage(CNBTabCtrl& tabs);
    QWidget* LinksPageWidget() const;

    // ---- defect_view_commands.cpp: commands, their update, the Edit menu,
    // the page notices, notify recipients, printing
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnFrameActivate(bool active) override;
    void OnPageNotify(int32_t code, int32_t* result) override;
    void PrintRecord() override;
    void PrintPreviewRecord() override;
    void InsertItemCommands();
    void RemoveItemCommands();
    // The attachment or the event case of the item commands applies.
    bool ItemCommandsApply() const;
    // Tab 1036's change: the item commands leave, the page changes, and
    // come back when the new page has a case.
    void OnDefectTabChanging(int32_t index);
    void OnDefectTabChange(int32_t index);
    // The Notify page's list from the issue's notify ids.
    void ShowNotifyList();
    void AddNotifyRecipients();
    void RemoveNotifyRecipients();
    void OpenTestConfiguration();
    void OpenFoundByContact();
    void FindFoundByCustomer();
    void OnEventSelectionChanged();
    void ReplyToSubmitter();
    // Quotes a description for a reply: ">" before every line.
    static CNBString QuoteDescription(const char* text);
    // The link-details double-click: opens the item in an issue window.
    void OpenLinkedIssue(int32_t issueId, int32_t issueNumber);

    // ---- defect_view_fields.cpp: the fields of the main window and the
    // Detail page, the reported-by records, field security
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override;
    void ClearControls() override;
    void FillDropdowns() override;
    void UpdateControlStates() override;
    // Binds the Detail page's controls and connects the field controls'
    // changes (the main window's menus and date included).
    void BindDetailControls();
    void ConnectMainFieldControls();
    void ShowReportedByRecord(int16_t index);
    void CollectReportedByRecord(int16_t index);
    std::unique_ptr<CReportedByRecord> CreateNewReportedByRecord(bool useDefaults);
    bool IsWindowReadOnly() const;
    bool KeepsInvalidChildValue() const;
    void ReportForcedFields(const std::vector<int32_t>& fields);
    void ShowStatusText();
    void ApplyReportedByFieldSecurity(int16_t index);
    // The right, and a window with a main frame to configure versions from.
    bool ShowsVersionNamesButton() const;
    void CreateMainWindowCustomFields();
    void FillVersionMenu();
    // The "Current Report" entry of record n (1-based).
    CNBString GetReportedByEntryText(int16_t index) const;
    void RewriteReportedByEntry(int16_t index);
    void OnNewReportedBy();
    void OnRemoveReportedBy();
    void OnReportedBySpin(int32_t position);
    void OnReportedBySelected();
    bool CanAddReportedBy() const;
    bool CanRemoveReportedBy() const;
    int32_t GetAccessLevel(int32_t field) const;
    int16_t GetMainCustomFieldCount() const { return m_nMainCustomFields; }
    CNBFieldDefinitionList* GetCustomDefinitions() const { return m_pCustomDefinitions.get(); }
    // The custom field shown at main-window position 0 or 1; null when none.
    const CNBFieldDefinition* GetMainCustomDefinition(int32_t at) const {
        return at >= 0 && at < m_nMainCustomFields ? m_pMainCustom[at] : nullptr;
    }
    QWidget* GetMainCustomEditor(int32_t at) const;
    // The project's issue custom fields in position order, built once.
    void BuildCustomDefinitions();
    // Refills the custom definitions from the lookup's current list after a
    // lookup change; a field no longer defined leaves its slot empty.
    void RebindCustomDefinitions();
    void ClearVersionControlText();
    void ShowMainCustomFields();
    void CollectMainCustomFields(CDefect& defect);
    void OpenMainCustomHyperlink(int32_t at);
    // The Workflow, Notify, Links and History pages' contents, and emptying them.
    void ShowPageContents();
    void ClearPageContents();
    void ShowHistoryValues();
    void ClearHistoryValues();
    void ClearDetailControls();
    // The record's attachments in the table and the inner page's icon.
    void ShowReportedByAttachments(const CReportedByRecord& record);
    // The drop-down of a pop-up field (main window, Detail page, main-window
    // custom field); null for any other field.
    CNBDropdownDataMenu* GetFieldMenu(int32_t field) const;
    // The field's relational list from the issue's values, the issue's value
    // selected; Detail-page fields from the reported-by record on display.
    void FillFieldMenu(int32_t field, bool keepCurrent);
    // The menu's selection into the issue (or the record on display).
    void StoreFieldMenu(int32_t field);
    // Active users and customers (entered by: by the groups' pop-up
    // setting), a person the menu lacks added by name, the id selected.
    void FillUserMenu(CNBDropdownDataMenu* menu, bool enteredBy, int32_t selectedId);
    static bool IsReportedByField(int32_t field);
    // The reported-by index a field's value lives at (0 for the issue's own).
    int32_t GetMenuFieldIndex(int32_t field) const;
    bool UsesVersionPickList() const { return m_bVersionPickList; }
    // The version combo 1070 or the pick list 1586, whichever the project uses.
    QWidget* GetVersionControl() const;
    CNBString GetVersionText() const;
    void LoadVersionItems(const CNBDropdownData& data);
    int32_t GetReportedByAccessLevel(int32_t field, int16_t index) const;
    void UpdateViewTestConfigButton();
    void UpdateViewFoundByButton();
    // "Configure %VERS_L%": the main menu's version names.
    void OnConfigureVersions();
    CNBLookup* GetFieldLookup() const;

    // ---- defect_view_relations.cpp: dependent lists, lookup refresh
    void OnLookupsChanged(int32_t flags) override;
    void RefreshSourceCodeTab() override;
    void OnFieldChanged(int32_t field);
    void RefillDependentLists(int32_t field);
    void EnforceFieldRelations(int32_t field);
    bool RefreshVersionList();
    // The changed field's control into the issue (or the record on display).
    void StoreChangedField(int32_t field);
    // Clears the relationship's child where the parent's value no longer
    // allows it (every reported-by record for the Detail page's fields);
    // whether a value changed.
    bool ClearDisallowedChild(const CRelationalFieldRecord& relation, int32_t parent);
    // A lookup refresh of one list: the control's value into the issue, then
    // the list again with the issue's value selected.
    void RefillFieldList(int32_t field);
    void RefreshUserLists();
    void RefreshTestConfigList();

    // ---- defect_view_attachments.cpp: the attachments of the reported-by
    // record on display and the attachment case of the item commands
    void OnAttachFile();
    // False when no record is on display.
    bool AddAttachment(const char* path);
    void OnRemoveAttachment();
    void ViewAttachment();
    // title null: the default; written, when given, gets the path written.
    bool ExtractAttachment(const char* title, CNBString* written);
    void OpenAttachment();
    void UpdateAttachmentButtons();
    // The View item command's rule: ".bmp" and ".txt" only.
    static bool IsViewableAttachment(const CFileAttachment& attachment);
    bool CanRemoveAttachment() const;
    bool IsAttachmentCommandEnabled(int32_t id) const;
    // The attachment case of 32789-32791; false when it does not apply.
    bool OnAttachmentCommand(int32_t id);
    bool OnUpdateAttachmentCommand(int32_t id, CNBCommandRule& rule);
    CReportedByRecord* GetShownReportedBy() const;
    CFileAttachment* GetSelectedAttachment() const;

    // ---- defect_view_events.cpp: the events shown on the Workflow page
    void RefreshEventList();
    bool IsEventNotesVisible(const CHVEvent* event) const;

    // ---- defect_link_tab.cpp: the Links page, its two lists and commands
    // Both lists emptied before the manager goes; with keep set the
    // selected link and item are remembered for RefillLinksPage.
    void EmptyLinksPage(bool keep);
    // The buttons' enabling before a link is selected.
    void UpdateLinkButtons();
    // Right 140, and every item of the link one the user can see.
    bool CanEditLink(const CLink& link) const;
    void OnLinkSelected();
    void OnLinkedItemSelected();
    void OnLinkedItemDblClk();
    // The link dialog on a new link of this issue, on a copy of the selected
    // link, or on the selected link fetched with its edit lock; the page
    // follows the server's change list after a save.
    void OnAddLink();
    void OnViewLink();
    void OnEditLink();
    // Edits when the person's double-click opens the edit dialog and Edit
    // Link would, else views.
    void OnLinkDblClk();
    void OnDeleteLink();
    // The shown issue's link diagram; a new issue has none.
    void OnDiagramLinks();
    void OnViewLinkedItem();
    void OnEditLinkedItem();
    CDefectLinksListCtrl* GetLinksList() const { return m_pLinksList; }
    CDefectLinkDetailsListCtrl* GetLinkDetailsList() const { return m_pLinkDetailsList; }

    // ---- Pages (null when absent)
    CDefectDetailWnd* GetDetailPage() const { return m_pDetailPage; }
    CCustomFieldTab* GetCustomFieldsPage() const { return m_pCustomFieldsPage; }
    CWorkFlowTab* GetWorkflowPage() const { return m_pWorkflowPage; }
    CWorkaroundTab* GetWorkaroundPage() const { return m_pWorkaroundPage; }
    QWidget* GetSourceCodePage() const { return m_pSourceCodePage; }
    CNotifyTab* GetNotifyPage() const { return m_pNotifyPage; }
    CHistoryTab* GetHistoryPage() const { return m_pHistoryPage; }
    CDefectLinkTab* GetLinksPage() const { return m_pLinksPage; }

    // ---- defect_view_workflow.cpp: entering, viewing, editing and deleting
    // events, Override Workflow, the event commands and the Activities menu
    void AddEvent(int32_t command);
    void ViewEvent();
    void EditEvent();
    void DeleteEvent();
    void OnOverrideWorkflow();
    bool OnUpdateOverrideWorkflow() const;
    bool IsEventValidForIssue(const CEventDefinition* definition) const;
    void RefreshActivitiesMenu();
    // Entered from the Source Code page after a check-in.
    void AddEventFromSourceControl(int32_t definitionId, const char* text);
    // 0-3 for the menu path: none, Open left out, Closed left out, all.
    int32_t GetEventLinkRestriction(const CEventDefinition& definition) const;
    // The event commands, the Workflow case of the item commands and 466;
    // false for any other id.
    bool OnWorkflowCommand(int32_t id);
    bool OnUpdateWorkflowCommand(int32_t id, CNBCommandRule& rule);
    bool CanEditSelectedEvent() const;
    bool CanDeleteSelectedEvent() const;
    void ShowEventContextMenu(const QPoint& globalPos);
    void ConnectWorkflowPage();
    // Runs the event dialog for an event of the issue; true on OK.
    bool RunEventDialog(CDefectEvent& event, int16_t mode, int32_t restriction, bool readOnly,
                        const char* presetNotes);
    // The state copy, the modified flag, the page and the menu after a change.
    void AfterEventChange(const CHVEvent* select);

    // ---- a window without a main frame (the add-ins' issue window)
    // Its own event buttons follow an entered, refused or changed event in
    // place of the Activities menu, and every record shown or lock changed;
    // the version-names button does nothing
    // and never shows again; activation and project-option changes rebuild
    // nothing.
    void SetEventButtonsUpdate(std::function<void()> update);
    bool HasOwnEventButtons() const { return static_cast<bool>(m_eventButtonsUpdate); }
    CNBButton* GetConfigureVersionButton() const { return m_pConfigureVersion; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- defect_view.cpp
    int16_t m_nSettingKind = 2;
    int16_t m_nCurrentReportedBy = 1;
    CNBString m_strHelpTopic;
    std::unique_ptr<CLinkManager> m_pLinkManager;
    // Next or Previous is under way: the left issue's links stay shown (a
    // failed move keeps them) until another manager or issue comes.
    bool m_bLeavingLinks = false;
    CNBReqBuffer m_defectSnapshot;
    CNBReqBuffer m_reportedBySnapshot;
    // The state id the view last saw on the issue.
    int32_t m_nStateId = 0;

    // ---- defect_view_layout.cpp: pages and inner page indexes
    CDefectDetailWnd* m_pDetailPage = nullptr;
    CCustomFieldTab* m_pCustomFieldsPage = nullptr;
    CWorkFlowTab* m_pWorkflowPage = nullptr;
    CWorkaroundTab* m_pWorkaroundPage = nullptr;
    QWidget* m_pSourceCodePage = nullptr;
    CNotifyTab* m_pNotifyPage = nullptr;
    CHistoryTab* m_pHistoryPage = nullptr;
    CDefectLinkTab* m_pLinksPage = nullptr;
    int32_t m_nInnerFoundBy = 0;
    int32_t m_nInnerSteps = 1;
    int32_t m_nInnerConfig = 2;
    int32_t m_nInnerAttachments = 3;
    int32_t m_nTypeMenuWidth = 0;
    // The cap on the right column's movement and the menus' growth.
    int32_t m_nColumnLimit = 0;
    struct CDefectAnchor {
        std::unique_ptr<CNBLocation> location;
        int32_t kind = 0;
    };
    std::vector<CDefectAnchor> m_anchors;
    std::vector<std::pair<QPointer<QWidget>, QSize>> m_pageSizes;
    // The last size the anchors were applied at.
    int32_t m_nLaidOutWidth = 0;
    int32_t m_nLaidOutHeight = 0;
    bool m_bItemCommandsInserted = false;

    // ---- main window controls (bound in defect_view_layout.cpp, used by
    // defect_view_fields.cpp and defect_view_relations.cpp)
    CNBSpellEdit* m_pSummary = nullptr;
    CNBStatic* m_pStatus = nullptr;
    CNBDropdownDataMenu* m_pDisposition = nullptr;
    CNBDropdownDataMenu* m_pType = nullptr;
    CNBDropdownDataMenu* m_pPriority = nullptr;
    CNBDropdownDataMenu* m_pProduct = nullptr;
    CNBDropdownDataMenu* m_pComponent = nullptr;
    CNBSpellEdit* m_pReference = nullptr;
    CNBDropdownDataMenu* m_pSeverity = nullptr;
    CNBDropdownDataMenu* m_pEnteredBy = nullptr;
    CHVDateTimeCtrl* m_pDateEntered = nullptr;
    CNBStatic* m_pCustomLabel[2] = {nullptr, nullptr};
    CNBEdit* m_pCustomEdit[2] = {nullptr, nullptr};
    CNBHyperlinkEdit* m_pCustomHyperlink[2] = {nullptr, nullptr};
    CNBDropdownDataMenu* m_pCustomMenu[2] = {nullptr, nullptr};
    QCheckBox* m_pCustomCheck[2] = {nullptr, nullptr};
    CHVCustDateTimeCtrl* m_pCustomDate[2] = {nullptr, nullptr};
    int16_t m_nMainCustomFields = 0;
    std::unique_ptr<CNBFieldDefinitionList> m_pCustomDefinitions;

    // ---- Detail page controls (bound in defect_view_fields.cpp)
    CNBComboBox* m_pReportMenu = nullptr;
    CNBStatic* m_pReportPosition = nullptr;
    CNBSpinButtonCtrl* m_pReportSpin = nullptr;
    CNBButton* m_pReportNew = nullptr;
    CNBButton* m_pReportRemove = nullptr;
    CFTTabCtrl* m_pDetailTabs = nullptr;
    CNBDropdownDataMenu* m_pFoundBy = nullptr;
    CNBButton* m_pViewFoundBy = nullptr;
    CNBButton* m_pFindCustomer = nullptr;
    CHVDateTimeCtrl* m_pDateFound = nullptr;
    CNBComboBox* m_pVersionCombo = nullptr;
    CNBDropdownDataMenu* m_pVersionList = nullptr;
    CNBButton* m_pConfigureVersion = nullptr;
    std::function<void()> m_eventButtonsUpdate;
    CNBSpellEdit* m_pDescription = nullptr;
    CNBDropdownDataMenu* m_pReproduced = nullptr;
    CNBSpellEdit* m_pSteps = nullptr;
    CNBDropdownDataMenu* m_pTestConfig = nullptr;
    CNBButton* m_pViewTestConfig = nullptr;
    CNBSpellEdit* m_pHardware = nullptr;
    CFileAttachmentTable* m_pAttachmentTable = nullptr;
    CNBButton* m_pAttach = nullptr;
    CNBButton* m_pAttachmentRemove = nullptr;
    CNBButton* m_pAttachmentView = nullptr;
    CNBButton* m_pAttachmentExtract = nullptr;
    CNBButton* m_pAttachmentOpen = nullptr;
    // Set while a reported-by record is being shown, so that the Detail
    // page's change handlers do not read a half-filled page back.
    static bool s_bShowingReportedBy;
    bool m_bVersionPickList = false;
    const CNBFieldDefinition* m_pMainCustom[2] = {nullptr, nullptr};
    // The keys of the main-window custom fields: a lookup merge replaces the
    // definition list, so the pointers are found again by key.
    int32_t m_nMainCustomKey[2] = {-1, -1};

    // ---- Workflow, Workaround, Notify, History page controls (bound in
    // defect_view_layout.cpp; the tables are filled in defect_view_events.cpp
    // and defect_view_fields.cpp)
    CDefectEventTable* m_pEventTable = nullptr;
    CNBStatic* m_pNotesLabel = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    CNBStatic* m_pWorkaroundLabel = nullptr;
    CNBSpellEdit* m_pWorkaround = nullptr;
    CNBStatic* m_pNotifyExplanation = nullptr;
    CNBDropdownDataListBox* m_pNotifyList = nullptr;
    CNBButton* m_pNotifyAdd = nullptr;
    CNBButton* m_pNotifyRemove = nullptr;
    CNBStatic* m_pHistoryLabels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    CNBStatic* m_pHistoryValues[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    CDefectLogTable* m_pLogTable = nullptr;

    // ---- Links page controls (bound in defect_link_tab.cpp)
    CDefectLinksListCtrl* m_pLinksList = nullptr;
    CDefectLinkDetailsListCtrl* m_pLinkDetailsList = nullptr;
    CNBButton* m_pLinkButtons[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // What RefillLinksPage selects again: a link id, an item.
    int32_t m_nKeptLinkId = -1;
    int32_t m_nKeptItemType = 0;
    int32_t m_nKeptItemId = -1;
};

// Template 275 of the issue view.
void NBRegisterDefectViewTemplate();

// What the issue view asks of its source-files page; the page the creator
// makes derives from it beside QWidget.
class CDefectSourceCodePage {
public:
    virtual ~CDefectSourceCodePage() = default;
    // The provider's status of every row anew (F5, a configuration change).
    virtual void RefreshStatus() = 0;
    // Empties the list so it fills again when next shown.
    virtual void ClearList() = 0;
    virtual void SetEditable(bool editable) = 0;
    // The view grew by the distances (pixels).
    virtual void ResizeControls(int32_t dx, int32_t dy) = 0;
};

// The source-control client's page of the issue window; without one the
// window has no Source Code page.
using CDefectSourceCodePageCreator = std::function<QWidget*(CDefectView& view)>;
void NBSetDefectSourceCodePageCreator(CDefectSourceCodePageCreator creator);
