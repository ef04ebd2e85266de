#pragma once
// CRecordToZazizBaseWindow: what every list window of the client has in
// common. It shows the cache's list data of its record kind in a
// CRecordListView, keeps the title's row and selection counts, routes the
// view's buttons, Enter and double-clicks to the concrete window as view
// codes, answers the common commands (select all, refresh, print, preview,
// export, duplicate), puts the record commands into "&Edit" while it is the
// active window, and applies the server's change lists to its rows.
//
//     class CSystemListWindow : public CRecordToZazizBaseWindow {
//         void InitListWindow(CHVDoc& document) override {
//             SetRecordKind(kItemKindSystem);
//             SetBaseTitle("Test Configurations");
//             OpenListWindow(document);
//         }
//         TView* GetView() override { return &m_view; }
//         CSystemListView m_view;            // a CRecordToZazizBaseView
//     };
//
// View codes the concrete window answers in OnViewCommand: 9002 open the
// selected record, 30001 edit, 30002 delete, 30003 view, 1300 add.
//
// The list data is the cache's (CNBCache::SetListData deletes the old
// object): the window reads it again after every call that can send a
// request, and checks it is still alive (a QPointer) after any call that can
// end in a forced logoff.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QSize>

#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/shell/manager/window_factory.h"

class CAdvDynamicArray;
class CChangeNotification;
class CHalvornRecordIdentifierList;
class CHVDoc;
class CNBButton;
class CNBRecordListData;
class CRecordListView;
struct CNBTemplate;

// The print settings a list window keeps while it is open.
struct CListPrintSettings {
    enum : int16_t { kList = 1, kDetail = 2, kTemplate = 3 };

    uint8_t m_bGridLines = 1;
    uint8_t m_bSelectedOnly = 0;
    uint8_t m_bSeparatePages = 1;
    int16_t m_nKind = kList;
};

// What a list window's server commands (opening records, numbering, the
// view's notifications) ask first. The add-ins set it to their check for a
// project on a live connection, which says why it fails; without a gate
// every command passes.
using CNBListCommandGate = std::function<bool()>;
void NBSetListCommandGate(CNBListCommandGate gate);
bool NBPassListCommandGate();

class CRecordToZazizBaseWindow : public TWindow, public CNBListWindow {
public:
    // Commands of every list window.
    enum : int32_t {
        kCmdSelectAll = 32786,
        kCmdDuplicate = 32787,
        kCmdViewItem = 32789,
        kCmdEditItem = 32790,
        kCmdDeleteItem = 32791,
        kCmdRefresh = 32816,
        kCmdTextExport = 33029,
        kCmdXmlExport = 33030,
        kCmdPrint = 57607,
    };
    // View codes sent to the concrete window.
    enum : int32_t {
        kCodeOpen = 9002,
        kCodeEdit = 30001,
        kCodeDelete = 30002,
        kCodeView = 30003,
        kCodeAdd = 1300,
        // The user's display settings changed: the default action again.
        kCodeDisplaySettingsChanged = 1600,
    };

    CRecordToZazizBaseWindow();
    ~CRecordToZazizBaseWindow() override;

    // ---- the list-window slots
    // Enables View, Edit and Delete while a row is selected; concrete
    // windows replace it with their rights checks.
    virtual void UpdateCommandButtons();
    // "%s - (%d items, %d selected)", "(1 item, ...)" for one row.
    virtual void UpdateTitle();
    // Opens the frame, remembers the document, hands the list data to the
    // control and lets it take the kind's display settings.
    virtual bool OpenListWindow(CHVDoc& document);
    // Builds the columns, sorts the record list and resets the rows.
    void FillList() override;
    void GetSelectedIds(CAdvDynamicArray& ids) const override;
    virtual void GetSelectedRecords(CHalvornRecordIdentifierList& records) const;
    virtual int32_t GetRecordKind() const { return m_nRecordKind; }
    // The print command: the options dialog, then the list, detail or
    // template print.
    virtual void PrintList();
    virtual void PrintPreviewList();
    // A report body holding a copy of the rows (print kinds 1 and 2); null
    // for kind 3 or when nothing could be built.
    virtual TWindow* BuildListReport();
    virtual void ExportText();
    virtual void ExportXML();
    virtual void OnSelectionChanged();
    void ApplyChangeList(const CChangeNotificationList& changes) override;
    // The row a change entry names: the record's id for an entry of the
    // window's kind; false for an entry the window does not list.
    virtual bool GetChangeRowId(const CChangeNotification& change, int32_t* rowId) const;
    void RefreshDisplay(int32_t flags) override;
    // Fetches the kind's list again; the shown rows stay when that fails.
    virtual void Refresh();
    virtual void DuplicateSelected();
    virtual void ViewSelected() {}
    virtual void EditSelected() {}
    virtual void DeleteSelected() {}
    int32_t GetWorkspaceValue() const override { return 0; }
    // The cache replaced the kind's list data behind the window.
    void OnListDataReplaced(int32_t kind) override;
    void RebuildEditMenu() override;
    // Bolds the button Enter and a double-click stand for: Edit when the
    // user holds the right and "Double-clicking on items..." opens the edit
    // dialog, else View. Nothing for right -1.
    virtual void ShowDefaultOpenAction(int32_t right);
    // Either right suffices.
    void ShowDefaultOpenAction(int32_t right, int32_t otherRight);

    // What other windows ask of a list window.
    virtual bool CanEdit() const { return false; }
    virtual bool CanView() const { return false; }
    // What Enter and a double-click open: edit mode when the user may edit
    // and double-clicking edits, else view mode when the user may view; -1
    // for neither.
    int32_t GetDefaultOpenMode() const;
    // Mode 0 opens the kind's add window. Edit and view open the selection:
    // one row with every id of the list, so that Next and Previous walk the
    // whole list from it; several rows with the selection, from its first.
    void OpenSelectedItems(int32_t mode);
    int32_t GetSelectedCount() const;
    // Deselects every row, tells the window once and updates the title.
    void ClearSelection();
    // Runs FillList.
    void FillRows() { FillList(); }
    // Inside a modal dialog: the list's setup on the document, its stored
    // placement (620 x 430 by default, at least 400 x 200), the rows, then
    // placed and focused.
    bool OpenInDialog(CHVDoc* document) override;

    // ---- set by the concrete window
    void SetRecordKind(int32_t kind) { m_nRecordKind = kind; }
    void SetBaseTitle(const char* title) { m_strBaseTitle = title != nullptr ? title : ""; }
    const std::string& GetBaseTitle() const { return m_strBaseTitle; }
    // The view's four buttons.
    void SetButtons(CNBButton* add, CNBButton* view, CNBButton* edit, CNBButton* remove);

    CHVDoc* GetDocument() const { return m_pDocument; }
    // The cache's list data of the kind now (it may have been replaced).
    CNBRecordListData* GetListData() const;
    // The hosted view's list control, else the control attached; null
    // before either is there.
    CRecordListView* GetListControl();
    // The control whose owning window this is (CRecordListView::SetOwningWindow).
    void AttachListControl(CRecordListView* list) { m_pAttachedList = list; }
    CListPrintSettings& GetPrintSettings() { return m_print; }
    const CListPrintSettings& GetPrintSettings() const { return m_print; }

    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    // 1600 shows the default open action again; concrete windows answer
    // the others and pass what they leave here.
    void OnViewCommand(int32_t code, int32_t value) override;
    // The view's Delete button: the delete, then the selection state unless
    // a forced logoff is now pending (or the window went).
    void OnDeleteButton();

protected:
    // Adds the record commands to "&Edit" when the window becomes active.
    void OnMdiActivate(bool active) override;
    // The kind's extra "&Edit" commands between the two separators.
    virtual std::vector<int32_t> GetEditMenuExtras() const;

    CHVDoc* m_pDocument = nullptr;
    CNBButton* m_pAddButton = nullptr;
    CNBButton* m_pViewButton = nullptr;
    CNBButton* m_pEditButton = nullptr;
    CNBButton* m_pDeleteButton = nullptr;

private:
    // Print kind 3: the template expanded once per kept record, written
    // only when every record came.
    void PrintFromTemplate();
    void PrintReport(bool preview);

    // The record commands go below Select All in "&Edit".
    void InsertEditMenuCommands();
    // Buttons and title once per event-loop turn after selection changes.
    void ScheduleSelectionUpdate();

    std::string m_strBaseTitle;
    int32_t m_nRecordKind = 0;
    CListPrintSettings m_print;
    // The rights the default open action was last shown for (-1: none).
    int32_t m_nDefaultOpenRight = -1;
    int32_t m_nDefaultOpenOtherRight = -1;
    bool m_bSelectionUpdatePending = false;
    // Set while a change list refills: the title waits for the selection.
    bool m_bTitleHeld = false;
    // Refresh refills itself once its fetch replaced the list data.
    bool m_bRefreshing = false;
    // Detached when this window goes: the control can outlive it.
    QPointer<CRecordListView> m_pAttachedList;
};

// The view a list window hosts: the list control (1035) and the View (1028),
// Add (1029), Edit (1030) and Delete (1031) buttons with their tool tips.
class CRecordToZazizBaseView : public TView {
public:
    enum : int32_t {
        kIdView = 1028,
        kIdAdd = 1029,
        kIdEdit = 1030,
        kIdDelete = 1031,
        kIdList = 1035,
    };

    CRecordToZazizBaseView();
    ~CRecordToZazizBaseView() override;

    // The concrete view's list control.
    virtual CRecordListView* GetListControl() = 0;
    // The list control stretches with the view.
    virtual void AttachListAnchor();
    // Enter opens the selected record (9002); other keys go to the control.
    virtual void OnListKey(int key, int repeatCount, Qt::KeyboardModifiers flags);

    // Button icons, Add alone enabled, tool tips with the field labels
    // expanded, the list anchored.
    void InitializeView() override;
    void AttachToFrame(TViewFrame* frame) override;
    void SetDocument(CHVDoc* document);
    // Tool tips, set by the concrete view before InitializeView; they may
    // hold field-label macros.
    void SetToolTipTexts(const char* add, const char* view, const char* edit, const char* remove);

    CNBButton* GetButton(int32_t id) const;
    CRecordToZazizBaseWindow* GetOwningWindow() const { return m_pWindow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend void NBBuildRecordListViewControls(QWidget& view);

    CRecordToZazizBaseWindow* m_pWindow = nullptr;
    CHVDoc* m_pDocument = nullptr;
    std::string m_strAddTip;
    std::string m_strViewTip;
    std::string m_strEditTip;
    std::string m_strDeleteTip;
    bool m_bToolTipsCreated = false;
    bool m_bListAnchored = false;
    // The view's size when the list was anchored.
    QSize m_anchorSize;
};

// The controls of a list view's template: the four buttons in a row and,
// below them, the view's own list control as 1035. Concrete views register
// their template with it:
//
//     NBRegisterTemplate(170, NBRecordListViewTemplate());
void NBBuildRecordListViewControls(QWidget& view);
CNBTemplate NBRecordListViewTemplate(const char* caption = "");
