#pragma once
// The issue list: CDefectListWindow (the frame), CDefectListCtrlView (its
// view: the four buttons, the filter pop-up and the list) and
// CDefectListView (the list control: row drawing from the row flag word,
// the column menu's link, custom and event fields, the context menu and
// dropped bug-reporter files).
//
//     NBRegisterIssueListWindow();      // template 141 and the 'dfct' creator
//     document.GetWindowManager()->CreateListWindow(kItemKindDefect);
//
// What a selection decides (the AND of its flag words, CanEditSelection,
// the enterable events) is computed once per selection change and kept
// until the next one; menus, toolbar and update rules read the kept values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "client/issues/defect_event_toolbar.h"
#include "client/shell/hv_doc.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CAdvDynamicArray;
class CDBDoc;
class CEventDefinition;
class CNBDropdownDataMenu;
class QLabel;
class QMenu;
class QDragEnterEvent;
class QDropEvent;

// ---- the row flag word (the row value of an issue list row)
enum : int32_t {
    kIssueRowUnnumbered = 0x1,
    kIssueRowIconAdded = 0x2,
    kIssueRowIconChanged = 0x4,
    kIssueRowClosed = 0x8,
    kIssueRowAssigned = 0x10,
    kIssueRowHasLinks = 0x20,
    kIssueRowMayOpen = 0x40,
    kIssueRowMayClose = 0x80,
    kIssueRowLinkParent = 0x100,
    kIssueRowClosedToo = 0x80000,
};

// Whether the user may edit every row: false for none; without right 117
// every row must be assigned to the user, without right 39 none closed.
// The rows are given by their count and the AND and OR of their flag words.
bool NBCanEditIssueRows(int32_t count, int32_t flagsAnd, int32_t flagsOr, bool editAnyone,
                        bool editClosed);
// A description quoted for a reply: ">" first, ">" after each line feed
// but a last one, "\r\n\r\n" at the end.
std::string NBQuoteForReply(const std::string& text);
// A bug-reporter file: six bytes "FNLK" or "fnlk" and a big-endian 16-bit
// 1. Folders, unreadable and short files are not.
bool NBIsFenlarkFile(const QString& path);
// The part of a path after its last "/" or "\".
std::string NBLastPathPart(const std::string& path);
class CDefectListView : public CRecordListView {
    Q_OBJECT

public:
    // The first ids of the column menu's link fields and custom/event fields.
    static constexpr int32_t kFirstLinkFieldCommand = 50000;
    static constexpr int32_t kLastLinkFieldCommand = 55534;
    static constexpr int32_t kFirstCustomFieldCommand = 55535;
    static constexpr int32_t kColumnMenuResource = 222;
    static constexpr int32_t kContextMenuResource = 274;
    static constexpr int32_t kEventMenuPosition = 6;

    explicit CDefectListView(QWidget* parent = nullptr);

    // The fixed column's icons of a row (from 1): x+2 and x+14.
    QIcon GetFirstIcon(int32_t row) const;
    QIcon GetSecondIcon(int32_t row) const;
    // Whether a row is drawn in the disabled text colour: closed, not
    // selected, and the user greys out closed issues.
    bool IsRowGreyed(int32_t row, bool selected) const;

    // ---- the column menu
    bool BuildColumnMenu(QMenu& menu) override;
    // Link Fields, the custom fields and the event fields, then the fixed
    // entries of hidden fields taken out.
    void PrepareColumnMenu(QMenu& menu) override;
    bool FindColumnField(int32_t commandId, int32_t* fieldId) const override;
    int32_t GetDisplayColumnIndex(int32_t column) const override;
    // The field keys the dynamic entries got, in id order.
    const std::vector<int32_t>& GetLinkFieldKeys() const { return m_linkKeys; }
    const std::vector<int32_t>& GetCustomFieldKeys() const { return m_customKeys; }

    // ---- the lookups changed: repaint when a shown column reads them
    void RefreshDisplay(int32_t changeFlags) override;

    // ---- the context menu (274); the event items at position 6
    std::unique_ptr<QMenu> CreateContextMenu();

    // ---- dropped bug-reporter files; the paths as the drop names them
    void ImportDroppedFiles(const QStringList& paths);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CDBDoc* GetDBDoc() const;
    bool IsFieldVisible(int32_t fieldKey) const;
    int32_t RowFlags(int32_t row) const;

    std::vector<int32_t> m_linkKeys;
    std::vector<int32_t> m_customKeys;
};

class CDefectListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t {
        kTemplateId = 141,
        kIdFilterLabel = 1108,
        kIdFilterList = 1034,
    };

    CDefectListCtrlView();

    CRecordListView* GetListControl() override { return &m_list; }
    CDefectListView& GetDefectList() { return m_list; }
    CNBDropdownDataMenu* GetFilterList() const;
    void InitializeView() override;

    CDefectListView m_list;
};

class CDefectListWindow : public CRecordToZazizBaseWindow, public CDefectEventSource {
public:
    static constexpr int32_t kCmdMerge = 32788;
    static constexpr int32_t kCmdBulkChange = 400;
    static constexpr int32_t kCmdAddLink = 513;
    static constexpr int32_t kCmdDiagramLinks = 514;
    static constexpr int32_t kCmdAssignNumbers = 32957;
    static constexpr int32_t kCmdRenumber = 32958;
    static constexpr int32_t kCmdReplyToSubmitter = 32946;
    static constexpr int32_t kCmdCopy = 57634;
    static constexpr int32_t kCmdPaste = 57637;
    static constexpr int32_t kFirstEventCommand = 33075;
    static constexpr int32_t kLastEventCommand = 34075;
    static constexpr int32_t kFindResults = -2;

    CDefectListWindow();
    ~CDefectListWindow() override;

    // ---- the list-window slots
    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CDefectListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void OnSelectionChanged() override;
    void ApplyChangeList(const CChangeNotificationList& changes) override;
    void FillDropDowns() override;
    void SelectFilter(int32_t filterId) override { ShowSearchResult(filterId); }
    void ViewSelected() override { OpenSelected(kItemModeView); }
    void EditSelected() override { OpenSelected(kItemModeEdit); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override;
    bool CanView() const override;

    bool OnCommand(int32_t id) override;
    // The status-bar prompt of a command, expanded: the list's own for
    // duplicate, merge, bulk change, numbers, renumber and reply, else the
    // frame's.
    std::string GetMessageString(int32_t id) const;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // ---- the issue list's own
    // Mode 0 add, 1 edit, 2 view.
    void OpenSelected(int32_t mode);
    // 0 takes the filter list's choice.
    void ApplyFilter(int32_t filterId);
    // Makes the filter current; a non-zero filter that leaves the list empty
    // says so.
    void ShowSearchResult(int32_t filterId);
    int32_t GetAppliedFilter() const { return m_nAppliedFilter; }
    bool CanEditSelection() const { return m_bCanEditSelection; }
    // The AND of the selected rows' flag words (all bits for none).
    int32_t GetSelectionFlags() const { return m_nSelectionFlags; }
    // Ids of the event definitions enterable on every selected issue.
    void GetEnterableEvents(CAdvDynamicArray& ids) override;
    bool IsEventEnterableForSelection(int32_t eventOrder) const;
    // Recomputes what the selection decides (once per selection change).
    void UpdateSelectionState();

    // ---- commands on the selection (defect_list_commands.cpp)
    void MergeSelected();
    void OnAssignNumbers();
    void OnRenumber();
    void OnBulkChange();
    void OnReplyToSubmitter();
    // The link dialog on a new link of the selected issues.
    void OnAddLink();
    // Exactly one selected issue: its link diagram; otherwise nothing.
    void OnDiagramLinks();
    void OnEventCommand(int32_t id);
    // The link state of the selection for an event: 0 for an informational
    // one, else from the rows' common open and closed bits.
    int32_t GetLinkStateFor(const CEventDefinition& event) const;
    // The reply's recipients, subject and quoted body for the selection.
    struct ReplyDraft {
        std::vector<int32_t> recipients;
        std::string subject;
        std::string body;
    };
    ReplyDraft BuildReplyDraft();

    CDefectListCtrlView m_view;

protected:
    void OnMdiActivate(bool active) override;

private:
    CDBDoc* GetDBDoc() const;
    void UpdateEventToolbarNow();
    // The kept values, the Activities menu and the toolbar after a change.
    void FollowSelection();
    // Held calls nest; the last release follows a selection that changed
    // meanwhile, once.
    void HoldSelectionState(bool hold);
    bool HasRight(int32_t right) const;
    bool IsEventAllowedOnRows(int32_t eventId) const;
    // The selected ids; without any the text is shown (a warning) and false.
    bool SelectedIdsOrSay(CAdvDynamicArray& ids, const char* none);
    void RefreshActivities();
    // The selected rows' flags, in row order.
    std::vector<int32_t> SelectedFlags();

    int32_t m_nAppliedFilter = 0;
    // Kept per selection change.
    int32_t m_nSelectionFlags = -1;
    bool m_bHasSelection = false;
    // While held, selection changes only mark the kept values stale.
    int32_t m_nHoldSelectionState = 0;
    bool m_bSelectionStateStale = false;
    bool m_bCanEditSelection = false;
    std::vector<int32_t> m_enterableEvents;
    // The distinct (state, assigned) pairs of the selected rows.
    std::vector<std::pair<int32_t, bool>> m_selectedStates;
};

// Template 141 and the list creator of 'dfct'.
void NBRegisterIssueListWindow();
