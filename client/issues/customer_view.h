#pragma once
// CPersonView: the view of a person's window, customer or user. It holds a
// private copy of the person, shows it in the main area and on the pages
// (Info, Notify, Address, Notes, CPU, Peripherals, Display Settings,
// Statistics and, for customers, History), reads them back and saves through
// the document. The pages only carry their templates' controls; the view
// binds them by id. What differs between the two lists is an SPersonViewKind.
// CCustomerView is the customer window's (template 262).
//
//     auto* window = new CCustomerViewWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, &ids, 1, false, customer);

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "client/shell/base/local_options.h"
#include "client/widgets/layout/nb_location.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/computer_config_pages.h"
#include "client/windows/items/display_settings_tab.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CDBDoc;
struct CComputerFacts;
class CDefectPageAnchors;
class CNBDropdownDataListBox;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBLookup;
class CNBRecordList;
class CNBSpellEdit;
class CNBStatic;
class CUser;
class CUserGroup;
class CUserStats;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Templates of the window and its pages.
enum : int32_t {
    kCustomerViewTemplate = 262,
    kCustomerInfoTemplate = 149,
    kCustomerNotesTemplate = 151,
    kCustomerCpuTemplate = kComputerCpuTemplate,
    kCustomerPeripheralTemplate = kComputerPeripheralTemplate,
    kCustomerHistoryTemplate = 265,
    kCustomerStatisticsTemplate = 268,
    kCustomerAddressTemplate = 273,
    kCustomerNotifyTemplate = 459,
};

// Controls of the main area (262).
enum : int32_t {
    kIdCustomerFirstName = 1040,
    kIdCustomerLastName = 1041,
    kIdCustomerUsername = 1042,
    kIdCustomerUsernameLabel = 1044,
    kIdCustomerFirstNameLabel = 1001,
    kIdCustomerLastNameLabel = 1002,
    kIdCustomerLocal = 1018,
    kIdCustomerGlobal = 1019,
};

// Controls of the pages. Pages are separate parents, so an id may repeat
// from one page to the next.
enum : int32_t {
    // Info (149)
    kIdCustomerGroup = 1056,
    kIdCustomerGroupLabel = 1392,
    kIdCustomerPhoneType1 = 1051,
    kIdCustomerPhone1 = 1052,
    kIdCustomerPhoneType2 = 1054,
    kIdCustomerPhone2 = 1055,
    kIdCustomerEmailType = 1049,
    kIdCustomerEmail = 1050,
    kIdCustomerPassword = 1043,
    kIdCustomerConfirmPassword = 1044,
    kIdCustomerPasswordBox = 2850,
    kIdCustomerPasswordLabel = 1002,
    kIdCustomerConfirmLabel = 1003,
    // Address (273)
    kIdCustomerCompany = 1053,
    kIdCustomerBetaSite = 1048,
    kIdCustomerAddress = 1056,
    // Notes (151)
    kIdCustomerNotes = 1055,
    kIdCustomerOldNames = 1629,
    kIdCustomerOldNamesLabel = 1630,
    // CPU and Peripherals (203, 204): the shared pages'.
    kIdCustomerModel = kIdComputerModel,
    kIdCustomerBrand = kIdComputerBrand,
    kIdCustomerOsName = kIdComputerOsName,
    kIdCustomerOsVersion = kIdComputerOsVersion,
    kIdCustomerCpuType = kIdComputerCpuType,
    kIdCustomerCpuSpeed = kIdComputerCpuSpeed,
    kIdCustomerRam = kIdComputerRam,
    kIdCustomerRom = kIdComputerRom,
    kIdCustomerVideo = kIdComputerVideo,
    kIdCustomerDiskType = kIdComputerDiskType,
    kIdCustomerDiskSize = kIdComputerDiskSize,
    kIdCustomerMonitors = kIdComputerMonitors,
    kIdCustomerCaptureConfig = kIdComputerCaptureConfig,
    kIdCustomerCdRom = kIdComputerCdRom,
    kIdCustomerCdRomModel = kIdComputerCdRomModel,
    kIdCustomerModem = kIdComputerModem,
    kIdCustomerModemModel = kIdComputerModemModel,
    kIdCustomerPrinter = kIdComputerPrinter,
    kIdCustomerPrinterModel = kIdComputerPrinterModel,
    kIdCustomerScanner = kIdComputerScanner,
    kIdCustomerScannerModel = kIdComputerScannerModel,
    kIdCustomerOtherHardware = kIdComputerOtherHardware,
    kIdCustomerOtherHardwareLabel = kIdComputerOtherHardwareLabel,
    // Statistics (268)
    kIdCustomerLastLogin = 1056,
    kIdCustomerReported = 1374,
    kIdCustomerLastReported = 1375,
    kIdCustomerReportedLabel = 2223,
    kIdCustomerLastReportedLabel = 2224,
    kIdCustomerPercentNote = 2225,
    // History (265)
    kIdCustomerHistory = 1370,
    // Notify (459)
    kIdCustomerNotifyPlaceholder = 2773,
    kIdCustomerMailReason = 1582,
};

// Rights the window reads.
enum : int32_t {
    kCustomerRightViewLogin = 38,
    kCustomerRightEditGroup = 122,
    kCustomerRightNotifyPage = 126,
};

// The code of OnPageNotify from the CPU page's Capture Config (given
// without a context value).
constexpr int32_t kCustomerNotifyCaptureConfig = 1;
// The width a column added on the Display Settings page gets.
constexpr int16_t kCustomerAddedColumnWidth = 64;

constexpr char kCustomerTitle[] = "Customer";
constexpr char kCustomerPositionName[] = "CustomerViewPos";
constexpr char kCustomerHelpAdd[] = "Add_customer.html";
constexpr char kCustomerHelpEdit[] = "Edit_customer.html";
constexpr char kCustomerHelpView[] = "View_customer.html";
constexpr char kCustomerNever[] = "Never";
constexpr char kCustomerRenameQuestion[] =
    "Neither the old username nor the new username can ever be used by a different user after "
    "the rename is completed. \nAre you sure you want to rename the username?";
constexpr char kCustomerSettingsHidden[] =
    "You do not have sufficient field level security permissions to view this information.";
constexpr char kPersonPercentNote[] =
    "(Percentages represent % of total %DFLP_L% in project file.)";
constexpr char kCustomerSettingsLoggedIn[] =
    "This customer is logged in to Nimbra Pro. Display settings cannot be modified.";

// A value of the Statistics page.
enum class EPersonStat : int8_t { kLastLogin, kReported, kAssigned, kClosed, kLastReported };
struct SPersonStatRow {
    int32_t labelId;
    // Field-label macros are expanded when the window opens.
    const char* label;
    int32_t valueId;
    EPersonStat stat;
};

// What a customer's window and a user's differ in.
struct SPersonViewKind {
    int32_t kind;
    bool customer;
    // The mode text's word ("Add Customer").
    const char* title;
    const char* helpAdd;
    const char* helpEdit;
    const char* helpView;
    int32_t addressTemplate;
    int32_t statisticsTemplate;
    std::span<const SPersonStatRow> statistics;
    int32_t percentNoteId;
    bool history;
    const char* settingsLoggedIn;
    int16_t printShows;
    CLocalOptions::EStyleSheet printStyle;
    const char* printTitle;
};

extern const SPersonViewKind kCustomerViewKind;

// The Statistics page of a kind: its rows and the percentage note.
void NBBuildPersonStatisticsPage(QWidget& page, const SPersonViewKind& kind);
// The main area of a person's window (names, Username, Local and Global,
// the pages and the item buttons).
void NBBuildPersonViewHeader(QWidget& view);
// The Address page, with the beta-site check box for customers.
void NBBuildPersonAddressPage(QWidget& page, bool betaSite);
// The pages both windows share: Info, Notify, Notes, CPU, Peripherals and
// Display Settings.
void NBRegisterPersonPageTemplates();

// Statistics texts: "%ld (%ld%%)" of the reported issues against the total,
// and a date or "Never".
CNBString NBCustomerReportedText(int32_t reported, int32_t total);

// The pages: each carries its template's controls.
class CCustomerPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    explicit CCustomerPage(int32_t templateId, QWidget* parent = nullptr);
    ~CCustomerPage() override;

    // The controls that stretch with the page.
    CDefectPageAnchors& Anchors() { return *m_pAnchors; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CDefectPageAnchors> m_pAnchors;
};

class CCustomerInfoTab : public CCustomerPage {
public:
    CCustomerInfoTab() : CCustomerPage(kCustomerInfoTemplate) {}
};
class CCustomerNotifyTab : public CCustomerPage {
public:
    CCustomerNotifyTab() : CCustomerPage(kCustomerNotifyTemplate) {}
};
class CCustomerAddressTab : public CCustomerPage {
public:
    CCustomerAddressTab() : CCustomerPage(kCustomerAddressTemplate) {}
};
class CCustomerNotesTab : public CCustomerPage {
public:
    CCustomerNotesTab() : CCustomerPage(kCustomerNotesTemplate) {}
};
class CCustomerCPUTab : public CCustomerPage {
public:
    CCustomerCPUTab() : CCustomerPage(kCustomerCpuTemplate) {}
};
class CCustomerPeripheralTab : public CCustomerPage {
public:
    CCustomerPeripheralTab() : CCustomerPage(kCustomerPeripheralTemplate) {}
};
class CCustomerHistoryTab : public CCustomerPage {
public:
    CCustomerHistoryTab() : CCustomerPage(kCustomerHistoryTemplate) {}
};

// The rows of the customer's issue history: read where the document's
// cache keeps the list, each cell turned into text through the lookup when
// it is drawn.
class CCustomerHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kColumns = 5;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The list stays its owner's; null empties the table.
    void SetList(const CNBRecordList* list, const CNBLookup* lookup);
    void SetHeader(int column, const QString& text) { m_headers[column] = text; }
    // The issue id of a row (0-based), 0 outside the list.
    int32_t GetRecordId(int row) const;
    QString CellText(int row, int column) const;

private:
    const CNBRecordList* m_pList = nullptr;
    const CNBLookup* m_pLookup = nullptr;
    // The record list's column (1-based) of each table column, 0 for none.
    int32_t m_listColumns[kColumns] = {};
    QString m_headers[kColumns];
};

// The History page's table (control 1370): single-line cells with an
// ending ellipsis, 2 pixels inside their column; a divider's double-click
// fits the column to its widest visible text plus 6.
class CCustomerHistoryTable : public QTableView, public CNBLocation {
    Q_OBJECT

public:
    explicit CCustomerHistoryTable(QWidget* parent = nullptr);

    CCustomerHistoryModel& Model() { return m_model; }
    // Sets the widths and header texts (already expanded).
    void SetUpColumns(const CNBString (&headers)[CCustomerHistoryModel::kColumns]);
    // The widest text of the column over the visible rows, plus 6.
    int FittedWidth(int column) const;
    void FitColumn(int column);

signals:
    // A row was double-clicked: its issue id.
    void IssueOpened(int32_t id);

private:
    CCustomerHistoryModel m_model;
};

class CPersonView : public CItemDlgView {
    Q_OBJECT

public:
    explicit CPersonView(const SPersonViewKind& kind);
    ~CPersonView() override;

    // The window hands its document over before InitializeView builds the
    // pages, whose presence depends on rights.
    void SetOpeningDocument(CHVDoc* document) { SetDocument(document); }

    void InitializeView() override;
    void AttachControlAnchors() override;
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    void GetModeText(int16_t mode, CNBString& text) const override;
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override;
    void ClearControls() override;
    bool ValidateRecord() override;
    bool IsRecordChanged() override;
    void OnRecordAdded() override;
    void FillDropdowns() override;
    void UpdateControlStates() override;
    bool SaveRecord() override;
    void CreateNewRecord() override;
    void OnRecordChanged(const CChangeNotificationList& changes) override;
    void OnLookupsChanged(int32_t flags) override;
    void OnPageNotify(int32_t code, int32_t* result) override;
    void SetExtraData(const CNBItemExtra& extra) override;
    void PrintRecord() override;
    void PrintPreviewRecord() override;

    CUser* GetCustomer() const;
    const SPersonViewKind& GetKind() const { return m_kind; }
    // In edit mode a stored login name is editable only with this flag,
    // which nothing in the client sets yet.
    void SetMayRename(bool mayRename) { m_bMayRename = mayRename; }
    CDBDoc* GetDBDoc() const;
    // The Notify page's text: why the customer as the controls show it
    // cannot be mailed, empty when it can.
    CNBString GetMailReason();
    void RefreshMailReason();
    void FillGroupDropdown();
    // Capture Config: this computer's configuration into the CPU and
    // Peripherals pages; the second takes the facts as read elsewhere.
    void CaptureConfig();
    void CaptureConfig(const CComputerFacts& facts);
    // The Display Settings page filled from the shown record's settings.
    void FillDisplaySettings(bool forced, bool keepListWindow);
    void UpdateDisplaySettingsState();
    void UpdateDisplaySettingsButtons();
    bool AreDisplaySettingsEditable() const { return m_bSettingsEditable; }
    void OnLocal();
    void OnGlobal();
    void OpenHistoryIssue(int32_t id);

    bool WasUsernameChanged() const { return m_bUsernameChanged; }
    const CNBString& GetLoadedLoginName() const { return m_strLoadedLogin; }
    bool MayChangeDisplaySettings() const { return m_bMayChangeSettings; }
    CCustomerHistoryTable* GetHistoryTable() const { return m_pHistory; }
    QWidget* GetNotifyPage() const { return m_pNotifyPage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

protected:
    bool HasRight(int32_t right) const;
    bool HasGlobalUserRight() const;

private:
    void CreatePages();
    void BindControls();
    void SetTextLimits();
    void ExpandLabels();
    void ShowStatistics(const CUserStats& stats);
    void ShowHistory();
    void ShowConfiguration(const CUser& customer);
    void SetContactFieldsEnabled(bool enabled);
    // The Notify page's sub-dialog again for the shown customer.
    void CreateRuleEventSelector();
    // The chosen list window's columns from the shown record.
    void FillDisplayedColumns(int32_t selectRow);
    int32_t ChosenListWindow() const;
    class CColumnAttributeList* ChosenColumns() const;
    const CUserGroup* FetchGroup(int32_t groupId);
    void ConnectControls();

    // Pages (the tab control deletes them with the view).
    QPointer<QWidget> m_pInfoPage;
    QPointer<QWidget> m_pNotifyPage;
    QPointer<QWidget> m_pAddressPage;
    QPointer<QWidget> m_pNotesPage;
    QPointer<QWidget> m_pCpuPage;
    QPointer<QWidget> m_pPeripheralPage;
    CDisplaySettingsTab m_displayPage;
    QPointer<QWidget> m_pStatisticsPage;
    QPointer<QWidget> m_pHistoryPage;
    QPointer<QWidget> m_pRuleEventSelector;

    // Main area.
    QLineEdit* m_pFirstName = nullptr;
    QLineEdit* m_pLastName = nullptr;
    QLineEdit* m_pUsername = nullptr;
    QRadioButton* m_pLocal = nullptr;
    QRadioButton* m_pGlobal = nullptr;
    // Info.
    CNBDropdownDataMenu* m_pGroup = nullptr;
    CNBDropdownDataMenu* m_pPhoneType[2] = {};
    QLineEdit* m_pPhone[2] = {};
    CNBDropdownDataMenu* m_pEmailType = nullptr;
    QLineEdit* m_pEmail = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pConfirm = nullptr;
    // Address.
    QLineEdit* m_pCompany = nullptr;
    QCheckBox* m_pBetaSite = nullptr;
    CNBSpellEdit* m_pAddress = nullptr;
    // Notes.
    CNBSpellEdit* m_pNotes = nullptr;
    CNBEdit* m_pOldNames = nullptr;
    // CPU and Peripherals.
    CComputerConfigControls m_config;
    // Statistics.
    // The Statistics values, one per row of the kind.
    std::vector<QLabel*> m_statistics;
    // History.
    CCustomerHistoryTable* m_pHistory = nullptr;
    QLabel* m_pMailReason = nullptr;
    // Display Settings.
    CNBDropdownDataMenu* m_pListWindow = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    CNBDropdownDataListBox* m_pAvailable = nullptr;
    CNBDropdownDataListBox* m_pColumns = nullptr;
    CNBDropdownData m_listWindows;
    CNBDropdownData m_filters;
    CNBDropdownData m_available;
    CNBDropdownData m_displayed;

    const SPersonViewKind& m_kind;
    CNBString m_strLoadedLogin;
    CNBString m_strHelpTopic;
    bool m_bUsernameChanged = false;
    bool m_bMayRename = false;
    bool m_bMayChangeSettings = true;
    bool m_bSettingsEditable = false;
    int32_t m_nSettingsGroup = -1;
    // The list window whose fields "Available Columns:" shows.
    int32_t m_nAvailableKind = -1;
    std::unique_ptr<CUserGroup> m_pSettingsGroupRecord;
    // The pages at their template sizes and the view's size then: pages
    // grow with the view.
    std::vector<std::pair<QPointer<QWidget>, QSize>> m_pageSizes;
    int32_t m_nLaidOutWidth = 0;
    int32_t m_nLaidOutHeight = 0;
};

class CCustomerView : public CPersonView {
    Q_OBJECT

public:
    CCustomerView();
};

// The templates of the window and its pages.
void NBRegisterCustomerViewTemplates();
