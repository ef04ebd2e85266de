#pragma once
// CUserGroupView: the view of the security group window (template 155). It
// holds a private copy of the group and edits it on five pages: Users,
// Command Security, %DFUS_L% Security, Field Security and Notes. The three
// security pages exist only with right 13, and without them nothing of the
// group's rights, events, filter or field security is touched. The pages
// carry their templates' controls and forward their events as (code,
// control id) to OnTabCommand.
//
//     auto* window = new CUserGroupViewWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, &ids, 1, false, group);

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>

#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/nb_string.h"

class CCheckableItemList;
class CDBDoc;
class CNBButton;
class CNBDropdownDataListBox;
class CNBDropdownDataMenu;
class CNBListBox;
class CNBListCtrl;
class CNBSpellEdit;
class CUserGroup;
class CUserGroupView;
class QCheckBox;
class QLineEdit;

// Templates of the window and its pages.
enum : int32_t {
    kGroupViewTemplate = 155,
    kGroupUsersTemplate = 199,
    kGroupCommandsTemplate = 200,
    kGroupNotesTemplate = 201,
    kGroupDefectTemplate = 272,
    kGroupFieldsTemplate = 306,
};

// Controls. Pages are separate parents, so an id may repeat.
enum : int32_t {
    kIdGroupName = 1059,
    kIdGroupDescription = 1058,
    // Users (199)
    kIdGroupAvailable = 1127,
    kIdGroupMembers = 1128,
    kIdGroupMembersLabel = 1408,
    kIdGroupAdd = 1129,
    kIdGroupRemove = 1130,
    kIdGroupUsersInPopups = 1131,
    kIdGroupCustomersInPopups = 1019,
    // Command Security (200)
    kIdGroupCategories = 1135,
    kIdGroupCommands = 1136,
    kIdGroupCommandsLabel = 1409,
    kIdGroupEnableAll = 1133,
    kIdGroupDisableAll = 1134,
    // %DFUS_L% Security (272)
    kIdGroupFilterText = 2851,
    kIdGroupFilter = 1391,
    kIdGroupOnlyReported = 1019,
    // Field Security (306)
    kIdGroupFieldGroup = 1022,
    kIdGroupAddFields = 1608,
    kIdGroupEditFields = 1609,
    kIdGroupAddLabel = 1613,
    kIdGroupEditLabel = 1614,
    kIdGroupAddReadWrite = 1610,
    kIdGroupAddReadOnly = 1435,
    kIdGroupAddHidden = 1436,
    kIdGroupEditReadWrite = 1437,
    kIdGroupEditReadOnly = 1611,
    kIdGroupEditHidden = 1612,
    kIdGroupPreviousFields = 1616,
    kIdGroupNextFields = 1617,
    // Notes (201)
    kIdGroupNotes = 1132,
};

// What the pages forward to OnTabCommand.
enum : int32_t {
    kGroupTabAdd = 550,
    kGroupTabRemove = 551,
    kGroupTabSelChange = 1502,
    kGroupTabFieldGroup = 1503,
    kGroupTabAddReadWrite = 1504,
    kGroupTabAddReadOnly = 1505,
    kGroupTabAddHidden = 1506,
    kGroupTabEditReadWrite = 1507,
    kGroupTabEditReadOnly = 1508,
    kGroupTabEditHidden = 1509,
    kGroupTabPreviousFields = 1510,
    kGroupTabNextFields = 1511,
    kGroupTabEnableAll = 2101,
    kGroupTabDisableAll = 2102,
};

// The right that shows the three security pages.
constexpr int32_t kGroupRightSecurityTabs = 13;
// The read-only-by-nature mark in a field row's data.
constexpr uint32_t kGroupFieldReadOnlyBit = 0x80000000u;

constexpr char kGroupPositionName[] = "UserGroupViewPos";
constexpr char kGroupHelpAdd[] = "Add_group.html";
constexpr char kGroupHelpEdit[] = "Edit_group.html";
constexpr char kGroupHelpView[] = "View_group.html";
constexpr char kGroupReadWrite[] = "Read/Write";
constexpr char kGroupReadOnly[] = "Read Only";
constexpr char kGroupHidden[] = "Hidden";
constexpr char kGroupCannotReadWriteOne[] = "The selected item cannot be set to read/write";
constexpr char kGroupCannotReadWriteAny[] = "None of the selected items can be set to read/write";
constexpr char kGroupCannotReadWriteSome[] =
    "Some of the selected items cannot be set to read/write";

// One active workflow event offered as a right.
class CEventCommand {
public:
    CEventCommand(int32_t eventId, const CNBString& name) : m_nEventId(eventId), m_strName(name) {}
    virtual ~CEventCommand() = default;

    int32_t m_nEventId;
    CNBString m_strName;
    uint8_t m_bAllowed = 1;
};

// Row indexes to select again: the first value, then the others one by one.
class CSelectList {
public:
    virtual ~CSelectList() = default;

    void Add(int32_t value) { m_values.push_back(value); }
    // -1 while the list is empty.
    int32_t GetFirst() const { return m_values.empty() ? -1 : m_values.front(); }
    // The value after those already read; -1 when none is left.
    int32_t PopNext();

private:
    std::vector<int32_t> m_values;
    size_t m_nRead = 1;
};

// A page: its template's controls, and the view it forwards to.
class CUserGroupTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    explicit CUserGroupTab(int32_t templateId, QWidget* parent = nullptr);
    ~CUserGroupTab() override;

    // Connects the controls; events reach the view only while it is set.
    void SetOwnerView(CUserGroupView* view);

private:
    void Forward(int32_t code, int32_t id);

    QPointer<CUserGroupView> m_pView;
};

class CUserGroupView : public CItemDlgView {
    Q_OBJECT

public:
    // A category row: the right's number (or, for an event, its id) and text.
    struct SCommandRow {
        int32_t nId;
        CNBString strText;
        bool bEvent;
    };

    CUserGroupView();
    ~CUserGroupView() override;

    // The window hands its document over before InitializeView builds the
    // pages, whose presence depends on right 13.
    void SetOpeningDocument(CHVDoc* document) { SetDocument(document); }

    void InitializeView() override;
    void AttachControlAnchors() override;
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    void GetModeText(int16_t mode, CNBString& text) const override;
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override { ClearControls(); }
    void ClearControls() override;
    bool ValidateRecord() override { return true; }
    bool IsRecordChanged() override;
    void OnRecordAdded() override;
    void FillDropdowns() override;
    void UpdateControlStates() override;
    void CreateNewRecord() override;
    void OnLookupsChanged(int32_t flags) override;
    void PrintRecord() override;
    void PrintPreviewRecord() override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    // The single entry of the pages' events.
    void OnTabCommand(int32_t code, int32_t controlId);

    CUserGroup* GetGroup() const;
    int32_t GetCurrentCategory() const { return m_nCategory; }
    // 1-based; what the flag of the right now says (the shown category's
    // ticks reach it when the category is left or the group collected).
    bool IsRightGranted(int32_t number) const;
    const std::vector<std::unique_ptr<CEventCommand>>& GetEventCommands() const { return m_events; }
    const std::vector<SCommandRow>& GetCommandRows() const { return m_rows; }
    QWidget* GetPage(int32_t templateId) const;
    bool IsEditable() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool HasRight(int32_t right) const;
    bool HasSecurityPages() const { return m_bSecurityPages; }
    void CreatePages();
    void BindControls();
    void ExpandLabels();
    void BuildEventCommands();

    // Users page.
    void ShowMembers();
    void OnUsersSelection(int32_t controlId);
    void AddSelectedUsers();
    void RemoveSelectedMembers();
    CNBString UserText(int32_t id) const;

    // Command Security page.
    void BuildCategoryItems();
    void ShowCategoryChecks();
    void SaveCategoryChecks();
    void SelectCategory(int32_t category);
    void OnCategoryChange();

    // %DFUS_L% Security page.
    void FillFilterMenu(int32_t selectedId);

    // Field Security page.
    void OnFieldGroupChange();
    void FillFieldList(CNBListCtrl* list, int32_t group, int16_t settingKind);
    void SetFieldAccess(int32_t code);

    // Pages (the tab control deletes them with the view).
    QPointer<CUserGroupTab> m_pUsersPage;
    QPointer<CUserGroupTab> m_pCommandsPage;
    QPointer<CUserGroupTab> m_pDefectPage;
    QPointer<CUserGroupTab> m_pFieldsPage;
    QPointer<CUserGroupTab> m_pNotesPage;
    bool m_bSecurityPages = false;

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pDescription = nullptr;
    CNBSpellEdit* m_pNotes = nullptr;
    CNBDropdownDataListBox* m_pAvailable = nullptr;
    CNBDropdownDataListBox* m_pMembers = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pRemove = nullptr;
    QCheckBox* m_pUsersInPopups = nullptr;
    QCheckBox* m_pCustomersInPopups = nullptr;
    CNBListBox* m_pCategories = nullptr;
    CCheckableItemList* m_pCommands = nullptr;
    CNBButton* m_pEnableAll = nullptr;
    CNBButton* m_pDisableAll = nullptr;
    QCheckBox* m_pOnlyReported = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    CNBDropdownDataMenu* m_pFieldGroup = nullptr;
    CNBListCtrl* m_pAddFields = nullptr;
    CNBListCtrl* m_pEditFields = nullptr;
    CNBButton* m_pAccess[6] = {};
    CNBButton* m_pPreviousFields = nullptr;
    CNBButton* m_pNextFields = nullptr;

    // A control's text in the record's code page, converted again only
    // when it changed: the change check collects on every call.
    struct SConvertedText {
        const CNBString& Of(const QString& text);
        QString shown;
        CNBString converted;
        bool bValid = false;
    };
    SConvertedText m_nameText;
    SConvertedText m_descriptionText;

    int16_t m_nCategory = 1;
    std::vector<SCommandRow> m_rows;
    // One flag per right 1..142 (index 0 unused); non-zero is granted.
    int32_t m_rights[143] = {};
    std::vector<std::unique_ptr<CEventCommand>> m_events;
    CNBString m_strHelpTopic;

    // Layout: each anchored control with its rectangle at the template
    // size, and how it follows the view's growth.
    struct SAnchor {
        QPointer<QWidget> control;
        QRect rect;
        // Parts of (dx, dy) in halves: 0 none, 1 half, 2 whole.
        int8_t moveX, moveY, growX, growY;
    };
    std::vector<SAnchor> m_anchors;
    int32_t m_nLaidOutWidth = 0;
    int32_t m_nLaidOutHeight = 0;
};

// The templates of the window and its pages.
void NBRegisterUserGroupViewTemplates();
