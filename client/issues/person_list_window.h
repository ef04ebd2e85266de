#pragma once
// The list windows of people: users and customers share one behaviour (the
// command rules by rights and by the selection's activity, opening records,
// delete, duplicate, moving between the two lists, activation, promotion,
// change lists, grey rows of inactive people), each over a description of
// its kind.
//
//     class CUserListWindow : public CPersonListWindow {
//     public:
//         CUserListWindow() : CPersonListWindow(kUserListKind) {}
//         CPersonListView& PersonList() override { return m_view.m_list; }
//     };
//
// A row's value has bit 0 set when the person is inactive or disabled; what
// the selection holds of it is read once per selection change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CDBDoc;
class CUserBase;
class QMenu;

enum : int32_t {
    kPersonRowInactive = 0x1,
};

// What one kind of person list is made of.
struct SPersonListKind {
    int32_t kind;
    const char* title;
    const char* helpTopic;
    const char* positionName;
    int32_t templateId;
    // Rights.
    int32_t rightView;
    int32_t rightEdit;
    int32_t rightAdd;
    int32_t rightDelete;
    int32_t rightDuplicate;
    int32_t rightTransfer;
    int32_t rightActivation;
    // Commands of its own.
    int32_t cmdTransfer;
    int32_t cmdPromote;
    int32_t cmdRetrieve;
    // The direction of the transfer.
    bool toCustomers;
    // Menu texts.
    const char* textView;
    const char* textEdit;
    const char* textDelete;
    const char* textDuplicate;
    const char* textTransfer;
    const char* textActivate;
    const char* textInactivate;
    const char* textPromote;
    const char* textRetrieve;
    // Status-bar prompts of their own.
    const char* promptDuplicate;
    const char* promptTransfer;
    const char* promptActivate;
    const char* promptInactivate;
    const char* localDeleteQuestion;
    const char* globalDeleteQuestion;
    const char* inactivateQuestion;
    // Message-box styles of the delete and inactivate questions.
    int32_t deleteQuestionStyle;
    int32_t inactivateQuestionStyle;
    // The context menu: its title and commands, 0 a separator.
    const char* contextTitle;
    std::vector<int32_t> contextCommands;
    // Statistics fields: a statistics change refetches a row while one of
    // them is shown.
    std::vector<int32_t> statisticsFields;
    // Repainted on a group change while shown; 0 for none.
    int32_t groupField;
};

class CPersonListView : public CRecordListView {
    Q_OBJECT

public:
    static constexpr int32_t kNameField = 1;
    static constexpr int32_t kFirstStatisticsField = 10;

    CPersonListView(const SPersonListKind& kind, int32_t columnMenu,
                    std::vector<CRecordListFieldCommand> columns, QWidget* parent = nullptr);

    // Inactive and not selected: drawn in the disabled text colour.
    bool IsRowGreyed(int32_t row, bool selected) const;
    // Insert, Remove, then the fields; those from field 10 under "Statistics".
    bool BuildColumnMenu(QMenu& menu) override;
    // Names or groups changed: repainted when their column shows.
    void RefreshDisplay(int32_t changeFlags) override;
    bool ShowsField(int32_t field) const;
    // The context menu with the window's states.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const SPersonListKind& m_kind;
    std::vector<CRecordListFieldCommand> m_columns;
};

class CPersonListWindow : public CRecordToZazizBaseWindow {
public:
    static constexpr int32_t kCodePromote = 30004;
    static constexpr int32_t kCodeRetrieveGlobal = 30005;
    static constexpr int32_t kRightPrint = 26;
    static constexpr int32_t kCmdActivate = 32976;
    static constexpr int32_t kCmdInactivate = 32979;
    // The view's extra buttons.
    static constexpr int32_t kIdRetrieveGlobal = 1033;
    static constexpr int32_t kIdPromote = 1034;

    explicit CPersonListWindow(const SPersonListKind& kind);
    ~CPersonListWindow() override;

    virtual CPersonListView& PersonList() = 0;
    const CPersonListView& PersonList() const {
        return const_cast<CPersonListWindow*>(this)->PersonList();
    }

    // ---- the list-window slots
    void InitListWindow(CHVDoc& document) override;
    int32_t GetWorkspaceValue() const override { return m_kind.templateId; }
    void UpdateCommandButtons() override;
    void OnSelectionChanged() override;
    void ApplyChangeList(const CChangeNotificationList& changes) override;
    void ViewSelected() override { OpenSelected(kItemModeView); }
    void EditSelected() override { OpenSelected(kItemModeEdit); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(m_kind.rightEdit); }
    bool CanView() const override { return HasRight(m_kind.rightView); }

    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;
    // The status-bar prompt, expanded: the list's own for duplicate,
    // transfer, activate and inactivate, else the frame's.
    std::string GetMessageString(int32_t id) const;

    // Mode 0 add, 1 edit, 2 view.
    void OpenSelected(int32_t mode);
    // Modes 1 and 2: every row as the navigation list.
    void OpenPerson(int32_t mode, int32_t id);
    void TransferSelected();
    void ChangeSelectedActivation(bool activate);
    void PromoteSelected();
    void RetrieveGlobalPeople();
    // A click on one of the view's extra buttons.
    virtual void OnPersonButton(int32_t code) { OnViewCommand(code, 0); }
    // Of the selection, as last read: an inactive row, an active row.
    bool SelectionHasInactive() const { return m_bSelectionHasInactive; }
    bool SelectionHasActive() const { return m_bSelectionHasActive; }

protected:
    CDBDoc* GetDBDoc() const;
    bool HasRight(int32_t right) const;
    bool HasGlobalUserRight() const;

private:
    // The selected person when exactly one row is, found in the lookup.
    const CUserBase* SingleSelectedPerson() const;
    bool CanPromoteSelection() const;
    void ReadSelectionActivity();
    const char* OwnPromptOf(int32_t command) const;

    const SPersonListKind& m_kind;
    bool m_bSelectionHasInactive = false;
    bool m_bSelectionHasActive = false;
};

// The list view's template: the four framework buttons at their places and
// the extra ones given, then the list.
struct SPersonListButton {
    int32_t id;
    const char* text;
    QRect place;
};
void NBBuildPersonListViewControls(QWidget& view, const std::vector<SPersonListButton>& extra);

// The extra buttons of a person list's view: icon and expanded tool tip
// set, and a click handed to the window's OnPersonButton with the code.
struct SPersonListExtraButton {
    int32_t id;
    int32_t icon;
    const char* tip;
    int32_t code;
    bool enabled;
};
void NBSetUpPersonListButtons(CRecordToZazizBaseView& view, CHVDoc* document,
                              const std::vector<SPersonListExtraButton>& buttons);
