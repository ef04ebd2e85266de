#pragma once
// CSCCIDefectTab: the issue window's "Source Code" page. It lists the issue's
// source files (its SCCFileRecords) with their fixed revisions, fix times and
// the users who have them checked out, and runs the source-control
// operations on the selected files through the document's controller. The
// files reach the server with the save; the tab sends nothing itself.
//
// The page itself, its buttons and their rules live in scci_defect_tab.cpp,
// the operations in scci_defect_tab_operations.cpp and their messages and
// overwrite prompts in scci_defect_tab_messages.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "client/issues/defect_view.h"
#include "client/widgets/layout/nb_location.h"
#include "common/nb_string.h"

class CDBDoc;
class CNBButton;
class CNBRcsComApiWrapper;
class CNBStringList;
class CSCCICheckinDialog;
class CSCCICheckoutDialog;
class CSCCIControllerBase;
class CSCCIDefectTabListCtrl;
class CSCCIGetDialog;
class CSCCIResult;
class CSCCIUnCheckoutDialog;
class CHVBaseDateTime;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QShowEvent;
class SCCFileList;

// The page's controls and commands.
enum : int32_t {
    kSCCTabIdList = 1000,
    kSCCTabIdAttach = 1001,
    kSCCTabIdDetach = 1002,
    kSCCTabIdGet = 1003,
    kSCCTabIdCheckIn = 1004,
    kSCCTabIdCheckOut = 1005,
    kSCCTabIdUndoCheckOut = 1006,
    kSCCTabIdView = 1007,
    kSCCTabIdHistory = 1008,
    // The context menu's commands; a second set (no History) reaches the
    // same handlers.
    kSCCTabCommandAttach = 32801,
    kSCCTabCommandDetach = 32802,
    kSCCTabCommandGet = 32803,
    kSCCTabCommandCheckIn = 32804,
    kSCCTabCommandCheckOut = 32805,
    kSCCTabCommandUndoCheckOut = 32806,
    kSCCTabCommandView = 32807,
    kSCCTabCommandHistory = 32808,
    kSCCTabCommandAttach2 = 32811,
    kSCCTabCommandDetach2 = 32812,
    kSCCTabCommandGet2 = 32813,
    kSCCTabCommandCheckIn2 = 32814,
    kSCCTabCommandCheckOut2 = 32815,
    kSCCTabCommandUndoCheckOut2 = 32816,
    kSCCTabCommandView2 = 32817,
};

// The right that governs the tab's operations: "Perform SCC Actions".
inline constexpr int32_t kSCCTabRightPerformActions = 104;

// The four captions that follow the provider kind.
struct SCCTabCaptions {
    const char* get;
    const char* checkIn;
    const char* checkOut;
    const char* undoCheckOut;
};
SCCTabCaptions NBSCCTabCaptionsForKind(int32_t kind);

// What the button rules know of one selected row. byMe and exclusive are the
// controller's IsFileCheckedOutByMe and IsFileCheckedOutExclusively; rcs is
// the revision manager's lock status, -1 without a revision manager
// (bit 4: can be checked out, bit 8: can be checked in).
struct SCCTabRowState {
    bool available = true;
    bool byMe = false;
    bool exclusive = false;
    int32_t rcs = -1;
};

// The states of the four buttons the selection governs.
struct SCCTabButtonStates {
    bool get = false;
    bool checkIn = false;
    bool checkOut = false;
    bool undoCheckOut = false;
    bool operator==(const SCCTabButtonStates&) const = default;
};

// A row was just selected (selectedCount rows are now selected): the
// single-row rules from the buttons' current states.
SCCTabButtonStates NBSCCTabRowSelectedStates(int32_t kind, const SCCTabButtonStates& current,
                                             int32_t selectedCount, const SCCTabRowState& row);
// The rules over the whole selection.
SCCTabButtonStates NBSCCTabSelectionStates(int32_t kind, bool projectOpen,
                                           const std::vector<SCCTabRowState>& rows);
// What the rules ask the controller of a row: IsFileCheckedOutByMe, and
// IsFileCheckedOutExclusively only when askExclusive and the user does not
// hold the file (no rule reads the lock of a file the user holds). One
// status look-up, or two for a file the user does not hold.
void NBSCCTabAskRowStatus(CSCCIControllerBase& controller, const CNBString& path, bool askExclusive,
                          SCCTabRowState& row);

class CSCCIDefectTab : public QWidget, public CDefectSourceCodePage, public CNBLocation {
    Q_OBJECT

public:
    // The column headings and their first widths.
    static constexpr int32_t kFirstColumnMinimum = 351;
    static constexpr int32_t kFirstColumnMargin = 306;

    explicit CSCCIDefectTab(CDefectView* view, QWidget* parent = nullptr);
    // Deletes the revision manager and switches the status cache off.
    ~CSCCIDefectTab() override;

    // ---- The page (scci_defect_tab.cpp)
    void AttachAnchors();
    void Initialize(CDBDoc* document);
    void SetEditable(bool editable) override;
    void ClearList() override;
    void ResizeControls(int32_t dx, int32_t dy) override;
    void RefreshStatus() override;
    // Fills the list when it is not filled since the issue was last shown.
    void Fill();
    // The rows of the files, in the insertion order, after the provider is
    // reached (reported once while it cannot be) and asked for their status.
    void FillRows(SCCFileList& files);

    // The document's controller again; the list follows.
    void AcquireController();
    void ApplyProviderLayout();
    // The buttons at their places for the page's width and the provider.
    void PlaceButtons();
    void SetButtonCaptions();

    void AddFile(const CNBString& fileName);
    bool IsFileInList(const CNBString& fileName) const;
    void DetachRow(int32_t row);
    void RecordCheckIn(const CNBString& fileName, const CNBString& revision,
                       const CHVBaseDateTime& date);
    void UpdateRowStatus(int32_t row);
    void UpdateAllRowStatus();
    void UpdateSelectedRowStatus();
    void GetSelectedFileNames(CNBStringList& names) const;
    CNBString GetDefaultLocalFolder(bool forCheckOut);

    // Button updates; none does anything without right 104 or while
    // read-only. The row forms are for a row that was just selected.
    void UpdateAttachButton();
    void UpdateDetachButton();
    void UpdateGetButton(int32_t row);
    void UpdateGetButton();
    void UpdateCheckInButton(int32_t row);
    void UpdateCheckInButton();
    void UpdateCheckOutButton(int32_t row);
    void UpdateCheckOutButton();
    void UpdateUndoCheckOutButton(int32_t row);
    void UpdateUndoCheckOutButton();
    void UpdateViewButton();
    void UpdateHistoryButton();
    // The list's selection changed for the row.
    void OnItemChanged(int32_t row, bool selected);
    void OnContextMenu(const QPoint& globalPos);
    // The menu OnContextMenu shows, built for the tab's state.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Runs a context-menu command; false for an id the tab does not know.
    bool OnCommand(int32_t id);
    void OnListDoubleClick();

    // Information box with OK and no icon; an empty text shows nothing.
    void ShowInformation(const CNBString& text);

    // ---- The operations (scci_defect_tab_operations.cpp)
    void OnAttach();
    void OnDetach();
    void OnGet();
    void OnCheckOut();
    void OnCheckIn();
    void OnUndoCheckOut();
    void OnView();
    void OnHistory();
    // With outFolder the dialog's folder is handed out on success.
    bool GetFiles(CNBString* outFolder = nullptr);
    bool RunGet(CSCCIGetDialog& dialog);
    bool RunCheckOut(CSCCICheckoutDialog& dialog);
    // comment: the dialog's in, the one used last out.
    bool RunCheckIn(CSCCICheckinDialog& dialog, CNBString& comment);
    bool RunUndoCheckOut(CSCCIUnCheckoutDialog& dialog);
    void PrepareGet(CNBStringList& names, const CNBString& folder);
    void PrepareCheckOut(CNBStringList& names, const CNBString& folder, int32_t replaceChoice);
    void PrepareCheckIn(CNBStringList& names, const CNBString& folder);
    void PrepareUndoCheckOut(CNBStringList& names, int32_t choice);

    // ---- The messages (scci_defect_tab_messages.cpp)
    CNBString FormatStandardError(const CNBString& fileName, const CSCCIResult& result);
    // folder: the operation's folder, empty when it named none.
    void ShowGetError(const CNBString& fileName, const CNBString& folder,
                      const CSCCIResult& result);
    void ShowCheckOutError(const CNBString& fileName, const CNBString& folder,
                           const CSCCIResult& result);
    void ShowCheckInError(const CNBString& fileName, const CNBString& folder,
                          const CSCCIResult& result);
    void ShowUndoCheckOutError(const CNBString& fileName, const CSCCIResult& result);
    void ShowHistoryError(const CNBString& fileName, const CSCCIResult& result);
    // 6 go on with the file, 7 skip it, 2 cancel the operation, 0 go on
    // without having asked.
    int32_t ConfirmLocalOverwrite(const CNBString& fileName, const CNBString& localPath,
                                  bool askWritable, bool skipDifferenceTest);

    // ---- State
    CDefectView* GetView() const { return m_pView; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    CSCCIControllerBase* GetController() const { return m_pController; }
    CSCCIDefectTabListCtrl* GetList() const { return m_pList; }
    CNBButton* GetButton(int32_t id) const;
    CNBRcsComApiWrapper* GetRcsWrapper() const { return m_pRcsWrapper.get(); }
    int32_t GetProviderKind() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsFilled() const { return m_bFilled; }
    // Right 104 and not read-only.
    bool CanPerformActions() const;
    int32_t GetFileColumn() const { return m_nFileColumn; }
    int32_t GetLockedByColumn() const { return m_nLockedByColumn; }
    int32_t GetRevisionColumn() const { return m_nRevisionColumn; }
    int32_t GetTimestampColumn() const { return m_nTimestampColumn; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    SCCTabButtonStates CurrentStates() const;
    // rules: which buttons, as bits in the order they are computed.
    void ApplyStates(const SCCTabButtonStates& states, uint32_t rules);
    // rules: the buttons computed, which decide what the controller is asked.
    SCCTabRowState RowState(int32_t row, uint32_t rules);
    void AskRowStatus(int32_t row, uint32_t rules, SCCTabRowState& state);
    uint32_t AllowedRules(uint32_t rules) const;
    void UpdateRowButtons(int32_t row, uint32_t rules);
    void UpdateSelectionButtons(uint32_t rules);
    void UpdateAllButtons();
    std::vector<int32_t> SelectedRows() const;

    CDefectView* m_pView = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CSCCIControllerBase* m_pController = nullptr;
    CSCCIDefectTabListCtrl* m_pList = nullptr;
    CNBButton* m_pAttach = nullptr;
    CNBButton* m_pDetach = nullptr;
    CNBButton* m_pGet = nullptr;
    CNBButton* m_pCheckIn = nullptr;
    CNBButton* m_pCheckOut = nullptr;
    CNBButton* m_pUndoCheckOut = nullptr;
    CNBButton* m_pViewButton = nullptr;
    CNBButton* m_pHistory = nullptr;
    int32_t m_nFileColumn = -1;
    int32_t m_nLockedByColumn = -1;
    int32_t m_nRevisionColumn = -1;
    int32_t m_nTimestampColumn = -1;
    bool m_bReadOnly = true;
    std::unique_ptr<CNBRcsComApiWrapper> m_pRcsWrapper;
    bool m_bFilled = false;
    // The page's size when the anchors were attached; empty before.
    QSize m_initialSize;
    // How far right the buttons moved with the page's last resize.
    int32_t m_nButtonShift = 0;
};
