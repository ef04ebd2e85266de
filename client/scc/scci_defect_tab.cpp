/*
 * Shows the source files attached to an issue and decides which source control actions the
 * selected ones permit. Initialize stores the column indexes that FillRows places its cells by, so
 * it has to run before the first fill; the rows are then built when the page is shown. A selection
 * change goes through OnItemChanged to one of two rule sets: one folds a single row into the
 * present button states, the other judges the whole selection anew. The enabled flags of the
 * buttons are themselves the state that later rules read. Most entry points call AcquireController
 * first, since the document may hand out another controller.
 */
#include "client/scc/scci_defect_tab.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/scc/tools/rcs_api.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/keyboard_modifiers.h"
#include "client/widgets/message_box.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/items/scc_file_record.h"

namespace scci_defect_tab {

constexpr char kUnreachableText[] =
    "Nimbra is unable to connect to the configured SCC provider, so the Source Code tab will "
    "not be updated.\nPlease either review your SCC Integration options or inform your "
    "administrator of the problem.\nNimbra will not attempt to connect to the SCC provider "
    "again until the SCC Integration options are modified or the application is restarted.";

// Dialog units of the page and its controls.
constexpr int32_t kPageWidth = 338;
constexpr int32_t kPageHeight = 124;
constexpr int32_t kButtonLeft = 272;
constexpr int32_t kButtonWidth = 60;
constexpr int32_t kButtonHeight = 14;

struct ButtonPlace {
    int32_t id;
    const char* caption;
    int32_t top;
};
// Paired by position with the members array in CreateControls, so a row added or moved here needs
// the same change there. The tops are dialog units within the page.
constexpr ButtonPlace kButtons[] = {
    {kSCCTabIdAttach, "Attach File", 4},
    {kSCCTabIdDetach, "Detach File", 19},
    {kSCCTabIdGet, "Get", 34},
    {kSCCTabIdCheckIn, "Check in", 48},
    {kSCCTabIdCheckOut, "Check out", 62},
    {kSCCTabIdUndoCheckOut, "Undo Check out", 76},
    {kSCCTabIdView, "View", 91},
    {kSCCTabIdHistory, "History", 106},
};

struct ColumnSpec {
    const char* heading;
    int32_t width;
};
// Paired by position with the indexes array in Initialize. The widths are in the units of
// GetColumnWidth, not dialog units, and ResizeControls uses them again as the baseline for
// measuring how far a column was widened.
constexpr ColumnSpec kColumns[] = {
    {"Source Files", 351},
    {"Fixed Revisions", 96},
    {"Fixed Timestamp", 110},
    {"Locked By", 96},
};

// The order the rules run in: a later button reads the earlier ones.
enum : uint32_t {
    kRuleGet = 1,
    kRuleCheckIn = 2,
    kRuleCheckOut = 4,
    kRuleUndo = 8,
    // As numbers, this is 2 + 4 + 8 = 14 and kRuleAll is 15. UpdateSelectionButtons tests this
    // mask to see whether anything beyond Get is wanted, and so whether the project has to be
    // opened.
    kRuleAfterGet = kRuleCheckIn | kRuleCheckOut | kRuleUndo,
    kRuleAll = kRuleGet | kRuleAfterGet,
};

// What the header's divider adds to a column's widest text.
constexpr int32_t kColumnMargin = 12;

constexpr int32_t kRcsCanCheckOut = 4;
constexpr int32_t kRcsCanCheckIn = 8;

// A negative status means there is no answer and has to be ruled out before the bit test: -1 has
// all its bits set and would pass for both. A status of 12 grants both rights, 4 grants check out
// alone.
bool HasRcs(const SCCTabRowState& row, int32_t bit) {
    return row.rcs >= 0 && (row.rcs & bit) != 0;
}

// A date that is not set gives an empty cell.
CNBString FormatFixedDate(const CHVDateTime& date) {
    CNBString text;
    if (date.IsSet()) {
        date.FormatDateTime(text, true, true);
    }
    return text;
}

}  // namespace scci_defect_tab

using namespace scci_defect_tab;

// ---------------------------------------------------------------- the rules

SCCTabCaptions NBSCCTabCaptionsForKind(int32_t kind) {
    // For CVS the Get button carries "Check out"; its last two captions go to buttons that
    // ApplyProviderLayout hides.
    switch (kind) {
        case kSCCProviderPerforce:
            return {"Sync", "Submit", "Open for Edit", "Revert"};
        case kSCCProviderCVS:
            return {"Check out", "Commit", "Check out", "Undo Check out"};
        case kSCCProviderStarTeam:
            return {"Check out", "Check in", "Chk out w/Lock", "Unlock"};
        case kSCCProviderClearCase:
            return {"Update", "Check in", "Check out", "Undo Check out"};
        default:
            return {"Get", "Check in", "Check out", "Undo Check out"};
    }
}

namespace scci_defect_tab {

// Folds one row into states that already stand for the rows selected before it. With a count of 1
// the row alone decides. With more, a state that is on is tested against the row and one that is
// off stays off, apart from the rcs fallback below. So with Get on, adding an unavailable second
// row turns it off, and an available third row does not bring it back.
SCCTabButtonStates RowSelectedStates(int32_t kind, SCCTabButtonStates s, int32_t count,
                                     const SCCTabRowState& row, uint32_t rules) {
    if ((rules & kRuleGet) != 0 && (count == 1 || (count > 0 && s.get))) {
        s.get = row.available;
    }
    // Returns before the check out and undo rules, so those two states come back as they were
    // passed in; their buttons are hidden for CVS.
    if (kind == kSCCProviderCVS) {
        if ((rules & kRuleCheckIn) != 0) {
            s.checkIn = s.get;
        }
        return s;
    }
    if ((rules & kRuleCheckIn) != 0) {
        const bool run = count == 1 || (count > 0 && s.checkIn);
        if (run) {
            // StarTeam lets a file be checked in without the user holding it, as long as it is not
            // exclusively locked. The other providers that get here require that the user has it
            // checked out.
            s.checkIn = kind == kSCCProviderStarTeam ? row.available && (row.byMe || !row.exclusive)
                                                     : row.available && row.byMe;
        }
        // An rcs status, where there is one, settles the matter when the ordinary rule was not run
        // or said no. For a single row not held by the user, a status of 8 turns Check in on and a
        // status of 4 leaves it off.
        if ((!run || !s.checkIn) && row.rcs >= 0) {
            s.checkIn = HasRcs(row, kRcsCanCheckIn);
        }
    }
    if ((rules & kRuleCheckOut) != 0) {
        const bool run = count == 1 || (count > 0 && s.checkOut);
        if (run) {
            s.checkOut = row.available && !row.byMe && !row.exclusive;
        }
        if ((!run || !s.checkOut) && row.rcs >= 0) {
            s.checkOut = HasRcs(row, kRcsCanCheckOut);
        }
    }
    if ((rules & kRuleUndo) != 0) {
        // Reads the check-in state computed just above or, when only the undo rule was asked for,
        // the one passed in. That is why this block comes last.
        s.undoCheckOut = kind == kSCCProviderStarTeam ? row.available && row.byMe : s.checkIn;
    }
    return s;
}

SCCTabButtonStates SelectionStates(int32_t kind, bool projectOpen, SCCTabButtonStates s,
                                   const std::vector<SCCTabRowState>& rows, uint32_t rules) {
    // all_of is true for an empty range; without this test an empty selection would enable the
    // buttons.
    const bool any = !rows.empty();
    if ((rules & kRuleGet) != 0) {
        s.get = any && std::all_of(rows.begin(), rows.end(),
                                   [](const SCCTabRowState& row) { return row.available; });
    }
    if ((rules & kRuleCheckIn) != 0) {
        if (kind == kSCCProviderCVS) {
            s.checkIn = s.get;
        } else {
            // projectOpen is needed because the caller asks the rows for their status only when
            // the project is open. Without it, rows still at their defaults would be judged as if
            // they had answered.
            s.checkIn = any && s.get && projectOpen &&
                        std::all_of(rows.begin(), rows.end(), [kind](const SCCTabRowState& row) {
                            return kind == kSCCProviderStarTeam
                                       ? row.byMe || !row.exclusive
                                       : row.byMe || HasRcs(row, kRcsCanCheckIn);
                        });
        }
    }
    if ((rules & kRuleCheckOut) != 0 && kind != kSCCProviderCVS) {
        s.checkOut = any && s.get && projectOpen &&
                     std::all_of(rows.begin(), rows.end(), [](const SCCTabRowState& row) {
                         // A row exclusively locked by somebody else still passes with an rcs
                         // status of 4, while a status of 8 does not help it here.
                         return (!row.byMe && !row.exclusive) || HasRcs(row, kRcsCanCheckOut);
                     });
    }
    if ((rules & kRuleUndo) != 0 && kind != kSCCProviderCVS) {
        if (kind == kSCCProviderStarTeam && projectOpen) {
            s.undoCheckOut = any && std::all_of(rows.begin(), rows.end(),
                                                [](const SCCTabRowState& row) { return row.byMe; });
        } else {
            // StarTeam comes here too when the project is not open. Check in is off by then if its
            // rule ran in the same pass, and undo is off with it.
            s.undoCheckOut = s.checkIn;
        }
    }
    return s;
}

}  // namespace scci_defect_tab

SCCTabButtonStates NBSCCTabRowSelectedStates(int32_t kind, const SCCTabButtonStates& current,
                                             int32_t selectedCount, const SCCTabRowState& row) {
    return RowSelectedStates(kind, current, selectedCount, row, kRuleAll);
}

SCCTabButtonStates NBSCCTabSelectionStates(int32_t kind, bool projectOpen,
                                           const std::vector<SCCTabRowState>& rows) {
    // Starts from default states rather than from the buttons. For CVS the check out and undo
    // states therefore stay at their defaults.
    return SelectionStates(kind, projectOpen, SCCTabButtonStates(), rows, kRuleAll);
}

// Fills byMe and exclusive and leaves available and rcs to the caller. A false exclusive does not
// prove that there is no lock: it is also false when the user holds the file or when askExclusive
// is off.
void NBSCCTabAskRowStatus(CSCCIControllerBase& controller, const CNBString& path, bool askExclusive,
                          SCCTabRowState& row) {
    // The rules read the answers alone; no result text is built per row.
    row.byMe = controller.IsFileCheckedOutByMe(&path, nullptr);
    // A file the user holds passes or fails every rule whatever its lock.
    row.exclusive =
        !row.byMe && askExclusive && controller.IsFileCheckedOutExclusively(&path, nullptr);
}

// ---------------------------------------------------------------- construction

CSCCIDefectTab::CSCCIDefectTab(CDefectView* view, QWidget* parent)
    : QWidget(parent), m_pView(view) {
    CreateControls();
}

CSCCIDefectTab::~CSCCIDefectTab() {
    m_pRcsWrapper.reset();
    // Ends the status cache begun in Initialize or AcquireController. The controller is asked of
    // the document again, not taken from the stored pointer, so the document has to outlive the
    // tab.
    if (m_pDocument != nullptr) {
        if (CSCCIControllerBase* controller = m_pDocument->GetSCCController()) {
            controller->EndStatusCache();
        }
    }
}

void CSCCIDefectTab::CreateControls() {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kPageWidth), units.ToPixelsY(kPageHeight));
    m_pList = new CSCCIDefectTabListCtrl(this);
    NBSetControlId(m_pList, kSCCTabIdList);
    m_pList->setGeometry(units.ToPixels(QRect(7, 4, 260, 116)));
    m_pList->SetTab(this);
    CNBButton** members[] = {&m_pAttach,   &m_pDetach,       &m_pGet,        &m_pCheckIn,
                             &m_pCheckOut, &m_pUndoCheckOut, &m_pViewButton, &m_pHistory};
    for (size_t at = 0; at < std::size(kButtons); ++at) {
        auto* button = new CNBButton(this);
        NBSetControlId(button, kButtons[at].id);
        button->setText(kButtons[at].caption);
        button->setGeometry(
            units.ToPixels(QRect(kButtonLeft, kButtons[at].top, kButtonWidth, kButtonHeight)));
        // Disabled until a rule has judged a selection, or for Attach until UpdateAttachButton has
        // run.
        button->setEnabled(false);
        *members[at] = button;
    }
    connect(m_pAttach, &QPushButton::clicked, this, [this] { OnAttach(); });
    connect(m_pDetach, &QPushButton::clicked, this, [this] { OnDetach(); });
    connect(m_pGet, &QPushButton::clicked, this, [this] { OnGet(); });
    connect(m_pCheckIn, &QPushButton::clicked, this, [this] { OnCheckIn(); });
    connect(m_pCheckOut, &QPushButton::clicked, this, [this] { OnCheckOut(); });
    connect(m_pUndoCheckOut, &QPushButton::clicked, this, [this] { OnUndoCheckOut(); });
    connect(m_pViewButton, &QPushButton::clicked, this, [this] { OnView(); });
    connect(m_pHistory, &QPushButton::clicked, this, [this] { OnHistory(); });
    // The signal lists an index for every cell of a row. Testing for column 0 turns the four
    // indexes of a row into one OnItemChanged call. The selection model already holds the new
    // selection by then, so the handler can count the selected rows.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const QModelIndex& index : deselected.indexes()) {
                    if (index.column() == 0) {
                        OnItemChanged(index.row(), false);
                    }
                }
                for (const QModelIndex& index : selected.indexes()) {
                    if (index.column() == 0) {
                        OnItemChanged(index.row(), true);
                    }
                }
            });
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { OnListDoubleClick(); });
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in the coordinates of its viewport, so the viewport does
    // the mapping; the list's own mapping would be off by its header and frame.
    connect(m_pList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OnContextMenu(m_pList->viewport()->mapToGlobal(at)); });
}

void CSCCIDefectTab::AttachAnchors() {
    m_pList->AttachControl(m_pList);
    for (CNBButton* button : {m_pAttach, m_pDetach, m_pGet, m_pCheckIn, m_pCheckOut,
                              m_pUndoCheckOut, m_pViewButton, m_pHistory}) {
        button->AttachControl(button);
    }
    // A non-empty initial size is also the switch that lets resizeEvent move controls. It has to
    // be taken at the size the anchors were attached at, because later shifts are measured from
    // it.
    m_initialSize = size();
}

void CSCCIDefectTab::Initialize(CDBDoc* document) {
    CNBWaitCursor wait;
    m_pDocument = document;
    // The columns are created on the first call only; a later call with another document keeps
    // them and their widths.
    if (m_nFileColumn < 0) {
        int32_t* indexes[] = {&m_nFileColumn, &m_nRevisionColumn, &m_nTimestampColumn,
                              &m_nLockedByColumn};
        for (size_t at = 0; at < std::size(kColumns); ++at) {
            *indexes[at] = m_pList->InsertColumn(static_cast<int32_t>(at), kColumns[at].heading,
                                                 kListFormatLeft, kColumns[at].width);
        }
        // The widths were chosen for a smaller font: each heading, and a
        // date and time of the user's format, must still fit its column.
        for (size_t at = 1; at < std::size(kColumns); ++at) {
            // Column 0 is left out because ResizeControls gives it whatever width the other
            // columns leave.
            const int32_t column = static_cast<int32_t>(at);
            const int32_t headingWidth =
                m_pList->GetStringWidth(QString::fromLatin1(kColumns[at].heading)) + kColumnMargin;
            if (m_pList->GetColumnWidth(column) < headingWidth) {
                m_pList->SetColumnWidth(column, headingWidth);
            }
        }
        CHVDateTime sample;
        // Month, day, hour, minute and second all have two digits, and 12 keeps two in a
        // twelve-hour format as well, so the sample has as many digits as a real date can need.
        sample.SetDateTime(2026, 12, 28, 12, 58, 58);
        const int32_t dateWidth =
            m_pList->GetStringWidth(NBToQString(FormatFixedDate(sample))) + kColumnMargin;
        if (m_pList->GetColumnWidth(m_nTimestampColumn) < dateWidth) {
            m_pList->SetColumnWidth(m_nTimestampColumn, dateWidth);
        }
    }
    m_pController = document != nullptr ? document->GetSCCController() : nullptr;
    if (m_pController != nullptr && m_pView != nullptr) {
        m_pController->BeginStatusCache();
        if (CSCCIConfiguration* configuration = m_pController->GetConfigurationController()) {
            configuration->SetDocument(m_pView->GetDBDoc());
            configuration->Reload(false);
        }
    }
    // AskRowStatus fills the rcs status only when this wrapper exists. An existing wrapper is
    // kept.
    if (GetProviderKind() == kSCCProviderRCS && m_pRcsWrapper == nullptr) {
        m_pRcsWrapper = std::make_unique<CNBRcsComApiWrapper>(
            m_pController->GetConfigurationController()->GetUserName());
    }
    m_pList->SetController(m_pController);
    m_pList->SetTab(this);
    m_pList->DeleteAllRows();
    ApplyProviderLayout();
    SetButtonCaptions();
}

// Takes over whatever controller the document has now and passes it on to the list, null included.
// Without a document both keep the controller they had.
void CSCCIDefectTab::AcquireController() {
    if (m_pDocument == nullptr) {
        return;
    }
    m_pController = m_pDocument->GetSCCController();
    m_pList->SetController(m_pController);
    if (m_pController == nullptr) {
        return;
    }
    // A new or reset controller has no active cache. The test keeps the list's refresh out of the
    // ordinary case, since this method runs on every selection change and resize.
    if (!m_pController->IsStatusCacheActive()) {
        m_pController->BeginStatusCache();
        m_pList->RefreshUnavailableFiles();
    }
    if (GetProviderKind() == kSCCProviderRCS && m_pRcsWrapper == nullptr) {
        m_pRcsWrapper = std::make_unique<CNBRcsComApiWrapper>(
            m_pController->GetConfigurationController()->GetUserName());
    }
}

int32_t CSCCIDefectTab::GetProviderKind() const {
    return NBSCCProviderKindOf(m_pController);
}

// For CVS, View and History move up into the places of Check out and Undo, from tops 91 and 106 to
// 62 and 76 in dialog units. Running it again changes nothing, because the two buttons it copies
// from stay where they are. For other providers it does not show hidden buttons again; SetEditable
// does that.
void CSCCIDefectTab::ApplyProviderLayout() {
    if (GetProviderKind() != kSCCProviderCVS) {
        return;
    }
    m_pViewButton->setGeometry(m_pCheckOut->geometry());
    m_pHistory->setGeometry(m_pUndoCheckOut->geometry());
    m_pCheckOut->hide();
    m_pUndoCheckOut->hide();
}

void CSCCIDefectTab::SetButtonCaptions() {
    const SCCTabCaptions captions = NBSCCTabCaptionsForKind(GetProviderKind());
    m_pGet->setText(captions.get);
    m_pCheckIn->setText(captions.checkIn);
    m_pCheckOut->setText(captions.checkOut);
    m_pUndoCheckOut->setText(captions.undoCheckOut);
}

// Gives null for the id of a child that is not a button, such as the list.
CNBButton* CSCCIDefectTab::GetButton(int32_t id) const {
    return qobject_cast<CNBButton*>(NBFindControl(this, id));
}

// ---------------------------------------------------------------- the view's calls

void CSCCIDefectTab::ClearList() {
    m_pList->DeleteAllRows();
    m_bFilled = false;
    // A page on view would stay empty until shown again: it fills once the
    // view has taken its new record.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again when the queued call runs, since a show event may have filled the page
            // in between. With the tab as context object, Qt drops the call if the tab is
            // destroyed first.
            if (isVisible() && !m_bFilled) {
                Fill();
            }
        },
        Qt::QueuedConnection);
}

// dx and dy are totals since AttachAnchors, not steps since the last resize.
void CSCCIDefectTab::ResizeControls(int32_t dx, int32_t dy) {
    AcquireController();
    m_pList->ResizeBy(dx, dy, true, true);
    // The file column is sized once, so a width the user drags later survives further resizing.
    // This comes after ResizeBy because it needs the list's new width.
    if (!m_pList->IsColumnSized() && m_nFileColumn >= 0) {
        m_pList->SetColumnSized();
        // The margin holds the other columns at their first widths; what
        // one was widened for our font comes off column 0, or the last
        // column would hide behind a scroll bar.
        int32_t margin = kFirstColumnMargin;
        for (size_t at = 1; at < std::size(kColumns); ++at) {
            // If the timestamp column was widened from 110 to 130 and the others kept their
            // widths, the margin grows by 20. A column narrower than its first width adds 0 rather
            // than shrinking the margin.
            margin +=
                std::max(0, m_pList->GetColumnWidth(static_cast<int32_t>(at)) - kColumns[at].width);
        }
        m_pList->SetColumnWidth(m_nFileColumn,
                                std::max(kFirstColumnMinimum, m_pList->width() - margin));
    }
    // Kept so that RefreshStatus can place the buttons again without a resize.
    m_nButtonShift = dx;
    PlaceButtons();
}

void CSCCIDefectTab::PlaceButtons() {
    // Each from its own place, so a layout that no longer applies goes.
    for (CNBButton* button : {m_pAttach, m_pDetach, m_pGet, m_pCheckIn, m_pCheckOut,
                              m_pUndoCheckOut, m_pViewButton, m_pHistory}) {
        // Buttons move sideways only; extra height goes to the list alone.
        button->MoveBy(m_nButtonShift, 0, true, false);
    }
    // Has to follow the moves, since it copies the shifted places of Check out and Undo.
    ApplyProviderLayout();
}

void CSCCIDefectTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Empty until AttachAnchors has run; resizes before that leave the controls where
    // CreateControls put them.
    if (m_initialSize.isEmpty()) {
        return;
    }
    // The anchors take totals since they were attached.
    ResizeControls(std::max(0, width() - m_initialSize.width()),
                   std::max(0, height() - m_initialSize.height()));
}

void CSCCIDefectTab::SetEditable(bool editable) {
    m_bReadOnly = !editable;
    // Without a controller only Attach and Detach remain visible, matching the short menu that
    // BuildContextMenu makes in that case.
    AcquireController();
    if (m_pController == nullptr) {
        UpdateAttachButton();
        UpdateDetachButton();
        for (CNBButton* button :
             {m_pGet, m_pCheckIn, m_pCheckOut, m_pUndoCheckOut, m_pViewButton, m_pHistory}) {
            button->hide();
        }
    } else {
        m_pList->setEnabled(true);
        const bool cvs = GetProviderKind() == kSCCProviderCVS;
        for (CNBButton* button :
             {m_pAttach, m_pDetach, m_pGet, m_pCheckIn, m_pViewButton, m_pHistory}) {
            button->show();
        }
        // Not in the loop above, because showing them for CVS would put them on top of View and
        // History, which took their places.
        m_pCheckOut->setVisible(!cvs);
        m_pUndoCheckOut->setVisible(!cvs);
        UpdateAttachButton();
        // These go dark whatever is selected. A caller that keeps its selection has to run the
        // updates afterwards, as RefreshStatus does.
        for (CNBButton* button :
             {m_pDetach, m_pGet, m_pCheckIn, m_pCheckOut, m_pUndoCheckOut, m_pHistory}) {
            button->setEnabled(false);
        }
    }
    // The updates leave a button as it was without the right or while
    // read-only, and Attach and Detach change the issue unasked; View keeps
    // its state, its handler refuses a read-only issue.
    if (!CanPerformActions()) {
        m_pAttach->setEnabled(false);
        m_pDetach->setEnabled(false);
    }
    update();
}

// The order matters. Availability is refreshed before the row statuses, because UpdateRowStatus
// skips unavailable files. The buttons come last, because they read availability and SetEditable
// has just disabled most of them.
void CSCCIDefectTab::RefreshStatus() {
    CNBWaitCursor wait;
    AcquireController();
    // The configuration's save may have changed the provider kind.
    PlaceButtons();
    SetButtonCaptions();
    if (m_pController != nullptr) {
        m_pController->OpenProject(this, nullptr);
    }
    m_pList->RefreshUnavailableFiles();
    SetEditable(!m_bReadOnly);
    // SetEditable leaves View alone, and UpdateViewButton does nothing for a read-only issue, so
    // after a refresh of such an issue View stays off.
    m_pViewButton->setEnabled(false);
    UpdateAllRowStatus();
    UpdateAllButtons();
    m_pList->viewport()->update();
    update();
}

void CSCCIDefectTab::UpdateAllButtons() {
    UpdateAttachButton();
    UpdateDetachButton();
    UpdateSelectionButtons(kRuleAll);
    UpdateViewButton();
    UpdateHistoryButton();
}

void CSCCIDefectTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_bFilled) {
        Fill();
    }
}

void CSCCIDefectTab::Fill() {
    // Set before the work starts: FillRows may put up a message box, and events handled while it
    // is open must not start a second fill. It also stays set when there is no view, until
    // ClearList resets it.
    m_bFilled = true;
    AcquireController();
    CNBWaitCursor wait;
    if (m_pView == nullptr) {
        return;
    }
    m_pList->setUpdatesEnabled(false);
    m_pList->DeleteAllRows();
    if (CDefect* defect = m_pView->GetDefect()) {
        FillRows(defect->GetSCCFileList());
    }
    m_pList->setUpdatesEnabled(true);
    m_pList->viewport()->update();
    update();
}

void CSCCIDefectTab::FillRows(SCCFileList& files) {
    if (m_pController != nullptr && NBIsSCCProviderReachable()) {
        // On failure the user is told once: clearing the reachable flag makes later fills skip
        // this block. The flag has to be cleared before UpdateAttachButton, which reads it to turn
        // Attach off.
        if (!m_pController->OpenProject(nullptr, nullptr)) {
            ShowInformation(kUnreachableText);
            NBSetSCCProviderReachable(false);
            UpdateAttachButton();
        }
        m_pController->CacheStatusForFiles(files, false);
    }
    // Built apart and put in at once: a row at a time would move every
    // earlier row and tell the view of each.
    std::vector<CNBListRowModel::Row> controlled;
    std::vector<CNBListRowModel::Row> others;
    std::unordered_set<std::string> unavailable;
    const int32_t columns = m_pList->GetColumnCount();
    // Positions in the file list run from 1 to GetCount(), unlike the rows of the list control,
    // which start at 0.
    for (ArrayIndexT position = 1; position <= files.GetCount(); ++position) {
        SCCFileRecord* record = files.GetAt(position);
        // A detached record waits for the save; it is no longer listed.
        if (record == nullptr || record->IsDeleted()) {
            continue;
        }
        const CNBString& name = record->GetFileName();
        CNBListRowModel::Row row;
        // The row carries the record's address and does not own it. The record belongs to the
        // issue and has to outlive the row, which DetachRow and RecordCheckIn follow back to it.
        row.data = reinterpret_cast<ListValue>(record);
        // Sized to all columns before any cell is set, since the cells are then reached by the
        // indexes from Initialize. Without a controller the lock column stays blank.
        row.cells.resize(static_cast<size_t>(columns));
        row.cells[static_cast<size_t>(m_nFileColumn)] = NBToQString(name);
        row.cells[static_cast<size_t>(m_nRevisionColumn)] = NBToQString(record->GetRevisionFixed());
        row.cells[static_cast<size_t>(m_nTimestampColumn)] =
            NBToQString(FormatFixedDate(record->GetDateFixed()));
        if (m_pController != nullptr) {
            CNBString path = m_pList->OperationPathOf(name);
            CNBString users;
            CSCCIResult result;
            m_pController->FileCheckedOutBy(&path, &users, &result);
            row.cells[static_cast<size_t>(m_nLockedByColumn)] = NBToQString(users);
        }
        if (m_pList->IsProviderFile(name)) {
            controlled.push_back(std::move(row));
        } else {
            unavailable.insert(std::string(name.GetText(), name.GetLength()));
            others.push_back(std::move(row));
        }
    }
    // Each controlled file went in at the top, so the last is first.
    std::vector<CNBListRowModel::Row> rows;
    // Controlled files A, B and other files X, Y come out as B, A, X, Y: the first group is
    // reversed, the second keeps its order.
    rows.reserve(controlled.size() + others.size());
    rows.insert(rows.end(), std::make_move_iterator(controlled.rbegin()),
                std::make_move_iterator(controlled.rend()));
    rows.insert(rows.end(), std::make_move_iterator(others.begin()),
                std::make_move_iterator(others.end()));
    m_pList->AssignFileRows(std::move(rows), std::move(unavailable));
}

// ---------------------------------------------------------------- rows

bool CSCCIDefectTab::IsFileInList(const CNBString& fileName) const {
    return m_pList->FindFileRow(fileName) >= 0;
}

void CSCCIDefectTab::AddFile(const CNBString& fileName) {
    CDefect* defect = m_pView != nullptr ? m_pView->GetDefect() : nullptr;
    // A file already listed is ignored, so adding it twice makes neither a second row nor a second
    // record.
    if (defect == nullptr || IsFileInList(fileName)) {
        return;
    }
    auto record = std::make_unique<SCCFileRecord>();
    record->SetFileName(fileName.GetText());
    // The row is made while this function still owns the record, because record.get() is null
    // after the move below. Moving the unique_ptr does not move the record, so the address held by
    // the row stays valid.
    const int32_t row = m_pList->InsertFileRow(record.get());
    defect->AddSCCFile(std::move(record));
    UpdateRowStatus(row);
}

void CSCCIDefectTab::DetachRow(int32_t row) {
    if (row < 0 || row >= m_pList->GetItemCount()) {
        return;
    }
    // Record and name are read before DeleteRow, after which this index belongs to the next row. A
    // caller detaching several rows has to go from the highest index down for the same reason.
    SCCFileRecord* record = m_pList->GetRecord(row);
    const CNBString name = m_pList->GetItemText(row, m_nFileColumn);
    m_pList->DeleteRow(row);
    CDefect* defect = m_pView != nullptr ? m_pView->GetDefect() : nullptr;
    if (defect == nullptr) {
        return;
    }
    // The record stays in the issue, marked deleted, so the save
    // tells the server to drop it. The row's own record first, which a
    // duplicate name in the issue could hide.
    const SCCFileList& files = defect->GetSCCFileList();
    for (ArrayIndexT position = 1; position <= files.GetCount(); ++position) {
        if (files.GetAt(position) == record) {
            record->SetDeleted(true);
            return;
        }
    }
    // Reached when the row's record is not among those of the issue; the name is then the only
    // link left.
    if (SCCFileRecord* named = files.FindFileByName(name.GetText())) {
        named->SetDeleted(true);
    }
}

void CSCCIDefectTab::RecordCheckIn(const CNBString& fileName, const CNBString& revision,
                                   const CHVBaseDateTime& date) {
    // Looked up by operation path, the same form GetSelectedFileNames hands out, and not by the
    // name stored in the record.
    const int32_t row = m_pList->FindOperationPathRow(fileName);
    if (row < 0) {
        return;
    }
    CNBString text = m_pList->GetItemText(row, m_nRevisionColumn);
    // Revisions add up while the date is replaced: "1.4" followed by a check-in of "1.6" reads
    // "1.4, 1.6" with the date of the second.
    if (!text.IsEmpty()) {
        text += ", ";
    }
    text += revision;
    m_pList->SetItemText(row, m_nRevisionColumn, text.GetText());
    CHVDateTime fixed;
    fixed.Assign(date);
    m_pList->SetItemText(row, m_nTimestampColumn, FormatFixedDate(fixed).GetText());
    // The record takes the same joined text as the cell, so a later fill from the issue shows the
    // same revisions.
    if (SCCFileRecord* record = m_pList->GetRecord(row)) {
        record->SetRevisionFixed(text.GetText());
        record->SetDateFixed(date);
    }
    m_pList->viewport()->update();
}

void CSCCIDefectTab::UpdateRowStatus(int32_t row) {
    if (m_pController == nullptr || row < 0 || row >= m_pList->GetItemCount() ||
        m_pList->IsFileUnavailable(row) || m_pView == nullptr || m_pView->GetDefect() == nullptr) {
        return;
    }
    CNBString path = m_pList->GetOperationPath(row);
    CNBString users;
    CSCCIResult result;
    m_pController->FileCheckedOutBy(&path, &users, &result);
    // Written even when users is empty, so a name left from an earlier lock is cleared. Rows of
    // unavailable files return above and keep their text.
    m_pList->SetItemText(row, m_nLockedByColumn, users.GetText());
}

void CSCCIDefectTab::UpdateAllRowStatus() {
    for (int32_t row = 0; row < m_pList->GetItemCount(); ++row) {
        UpdateRowStatus(row);
    }
}

void CSCCIDefectTab::UpdateSelectedRowStatus() {
    for (int32_t row : SelectedRows()) {
        UpdateRowStatus(row);
    }
}

std::vector<int32_t> CSCCIDefectTab::SelectedRows() const {
    std::vector<int32_t> rows;
    for (const QModelIndex& index : m_pList->selectionModel()->selectedRows(0)) {
        rows.push_back(index.row());
    }
    // Qt does not promise the order of selectedRows. Sorting makes front() the topmost selected
    // row and gives callers the files in list order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CSCCIDefectTab::GetSelectedFileNames(CNBStringList& names) const {
    for (int32_t row : SelectedRows()) {
        names.AddText(m_pList->GetOperationPath(row).GetText());
    }
}

// Gives the one folder that suits the whole selection. For a check out, the controller names a
// local folder per file, and two different answers give an empty string. Otherwise the provider
// folders are compared first and their common one is translated to a local path. No selection or
// no controller gives an empty string.
CNBString CSCCIDefectTab::GetDefaultLocalFolder(bool forCheckOut) {
    const std::vector<int32_t> rows = SelectedRows();
    if (rows.empty() || m_pController == nullptr) {
        return CNBString();
    }
    if (forCheckOut) {
        CNBString first;
        for (size_t at = 0; at < rows.size(); ++at) {
            CNBString path = m_pList->GetOperationPath(rows[at]);
            CNBString folder;
            m_pController->GetLocalCheckoutPath(&path, &folder);
            if (at == 0) {
                first = folder;
            } else if (folder.Compare(first.GetText()) != 0) {
                return CNBString();
            }
        }
        return first;
    }
    CNBString first;
    bool differs = false;
    for (size_t at = 0; at < rows.size(); ++at) {
        CNBString path = m_pList->GetOperationPath(rows[at]);
        CNBString folder;
        CNBString file;
        CSourceTreeControllerBase::SplitFilename3(&path, &folder, &file);
        if (at == 0) {
            first = folder;
        } else if (folder.Compare(first.GetText(), true) != 0) {
            differs = true;
            break;
        }
    }
    // Unlike the check-out branch, differing folders do not end the search: the controller is
    // still asked, with an empty provider path, and its answer is returned.
    if (differs) {
        first.Empty();
    }
    const int32_t kind = GetProviderKind();
    // A file directly under the root splits to "$", which for these two providers is passed on as
    // "$\".
    if ((kind == kSCCProviderSourceSafe || kind == kSCCProviderSourceOffSite) &&
        first.Compare("$") == 0) {
        first += "\\";
    }
    CNBString local;
    m_pController->GetLocalPathFromProviderPath(&first, &local);
    return local;
}

// ---------------------------------------------------------------- buttons

bool CSCCIDefectTab::CanPerformActions() const {
    return !m_bReadOnly && m_pView != nullptr && m_pView->HasRight(kSCCTabRightPerformActions);
}

// The buttons hold the only copy of these states. Enabling or disabling one elsewhere therefore
// changes what the next RowSelectedStates call builds on.
SCCTabButtonStates CSCCIDefectTab::CurrentStates() const {
    SCCTabButtonStates states;
    states.get = m_pGet->isEnabled();
    states.checkIn = m_pCheckIn->isEnabled();
    states.checkOut = m_pCheckOut->isEnabled();
    states.undoCheckOut = m_pUndoCheckOut->isEnabled();
    return states;
}

// Buttons outside the mask are not touched, so an update of one button cannot overwrite another
// with a stale state.
void CSCCIDefectTab::ApplyStates(const SCCTabButtonStates& states, uint32_t rules) {
    if ((rules & kRuleGet) != 0) {
        m_pGet->setEnabled(states.get);
    }
    if ((rules & kRuleCheckIn) != 0) {
        m_pCheckIn->setEnabled(states.checkIn);
    }
    if ((rules & kRuleCheckOut) != 0) {
        m_pCheckOut->setEnabled(states.checkOut);
    }
    if ((rules & kRuleUndo) != 0) {
        m_pUndoCheckOut->setEnabled(states.undoCheckOut);
    }
}

SCCTabRowState CSCCIDefectTab::RowState(int32_t row, uint32_t rules) {
    SCCTabRowState state;
    state.available = !m_pList->IsFileUnavailable(row);
    AskRowStatus(row, rules, state);
    return state;
}

void CSCCIDefectTab::AskRowStatus(int32_t row, uint32_t rules, SCCTabRowState& state) {
    const int32_t kind = GetProviderKind();
    // Cvs's rules follow Get alone.
    if (m_pController == nullptr || kind == kSCCProviderCVS) {
        return;
    }
    const CNBString path = m_pList->GetOperationPath(row);
    // Undo reads Check in's state, except for StarTeam; only check out and
    // StarTeam's check in read the exclusive lock.
    const bool starTeam = kind == kSCCProviderStarTeam;
    // For StarTeam a mask of 8 asks who holds the file but not about its lock; for the others the
    // same mask skips this call. A mask of 4 asks both, whatever the provider.
    if ((rules & (kRuleCheckIn | kRuleCheckOut)) != 0 || (starTeam && (rules & kRuleUndo) != 0)) {
        NBSCCTabAskRowStatus(
            *m_pController, path,
            (rules & kRuleCheckOut) != 0 || (starTeam && (rules & kRuleCheckIn) != 0), state);
    }
    if (m_pRcsWrapper != nullptr) {
        state.rcs = m_pRcsWrapper->GetLockStatus(path);
    }
}

// A result of 0 tells the callers to leave the buttons as they are, not to disable them. Without a
// controller a mask of 15 shrinks to 1, so any later rule that survives here implies that
// m_pController is set.
uint32_t CSCCIDefectTab::AllowedRules(uint32_t rules) const {
    if (!CanPerformActions()) {
        return 0;
    }
    return m_pController == nullptr ? (rules & kRuleGet) : rules;
}

void CSCCIDefectTab::UpdateRowButtons(int32_t row, uint32_t rules) {
    rules = AllowedRules(rules);
    if (rules == 0 || row < 0 || row >= m_pList->GetItemCount()) {
        return;
    }
    // The count already includes the row just selected, so a value of 1 means that this row is the
    // whole selection.
    const int32_t count = static_cast<int32_t>(m_pList->selectionModel()->selectedRows(0).size());
    const SCCTabRowState state = RowState(row, rules);
    ApplyStates(RowSelectedStates(GetProviderKind(), CurrentStates(), count, state, rules), rules);
}

void CSCCIDefectTab::UpdateSelectionButtons(uint32_t rules) {
    rules = AllowedRules(rules);
    if (rules == 0) {
        return;
    }
    const std::vector<int32_t> selected = SelectedRows();
    std::vector<SCCTabRowState> rows(selected.size());
    for (size_t at = 0; at < selected.size(); ++at) {
        rows[at].available = !m_pList->IsFileUnavailable(selected[at]);
    }
    const int32_t kind = GetProviderKind();
    // When Get is not in the mask, its present button state stands in for the answer below.
    SCCTabButtonStates current = CurrentStates();
    if ((rules & kRuleGet) != 0) {
        // Get depends on availability alone, so it is settled first with projectOpen false and no
        // status asked.
        current = SelectionStates(kind, false, current, rows, kRuleGet);
    }
    // Every rule that reads a status needs Get and the open project: the
    // project is opened and the rows asked only then.
    bool projectOpen = false;
    if ((rules & kRuleAfterGet) != 0 && kind != kSCCProviderCVS && !rows.empty() && current.get) {
        // A project that does not open leaves the rows unasked, and the rules that need it then
        // turn their buttons off.
        projectOpen = m_pController->OpenProject(nullptr, nullptr);
        for (size_t at = 0; projectOpen && at < selected.size(); ++at) {
            AskRowStatus(selected[at], rules, rows[at]);
        }
    }
    ApplyStates(SelectionStates(kind, projectOpen, current, rows, rules & ~kRuleGet), rules);
    if ((rules & kRuleGet) != 0) {
        m_pGet->setEnabled(current.get);
    }
}

void CSCCIDefectTab::UpdateAttachButton() {
    if (CanPerformActions()) {
        m_pAttach->setEnabled(m_pController != nullptr && NBIsSCCProviderReachable());
    }
}

void CSCCIDefectTab::UpdateDetachButton() {
    if (CanPerformActions()) {
        m_pDetach->setEnabled(!SelectedRows().empty());
    }
}

// Here and in the three pairs after it, the form with a row folds that row into the present
// states, while the form without one judges the whole selection again. An update of a later button
// alone relies on the earlier buttons being up to date.
void CSCCIDefectTab::UpdateGetButton(int32_t row) {
    UpdateRowButtons(row, kRuleGet);
}
void CSCCIDefectTab::UpdateGetButton() {
    UpdateSelectionButtons(kRuleGet);
}
void CSCCIDefectTab::UpdateCheckInButton(int32_t row) {
    UpdateRowButtons(row, kRuleCheckIn);
}
void CSCCIDefectTab::UpdateCheckInButton() {
    UpdateSelectionButtons(kRuleCheckIn);
}
void CSCCIDefectTab::UpdateCheckOutButton(int32_t row) {
    UpdateRowButtons(row, kRuleCheckOut);
}
void CSCCIDefectTab::UpdateCheckOutButton() {
    UpdateSelectionButtons(kRuleCheckOut);
}
void CSCCIDefectTab::UpdateUndoCheckOutButton(int32_t row) {
    UpdateRowButtons(row, kRuleUndo);
}
void CSCCIDefectTab::UpdateUndoCheckOutButton() {
    UpdateSelectionButtons(kRuleUndo);
}

void CSCCIDefectTab::UpdateViewButton() {
    if (m_pController == nullptr || !CanPerformActions()) {
        return;
    }
    const std::vector<int32_t> rows = SelectedRows();
    // View works on exactly one file, so a second selected row turns it off again.
    m_pViewButton->setEnabled(rows.size() == 1 && !m_pList->IsFileUnavailable(rows.front()));
}

void CSCCIDefectTab::UpdateHistoryButton() {
    if (m_pController == nullptr || !CanPerformActions()) {
        return;
    }
    const std::vector<int32_t> rows = SelectedRows();
    m_pHistory->setEnabled(rows.size() == 1 && !m_pList->IsFileUnavailable(rows.front()));
}

void CSCCIDefectTab::OnItemChanged(int32_t row, bool selected) {
    CNBWaitCursor wait;
    AcquireController();
    UpdateDetachButton();
    UpdateViewButton();
    UpdateHistoryButton();
    if (!selected) {
        // Disabled directly because the update methods do nothing without the right or for a
        // read-only issue, and would leave buttons lit with nothing selected.
        if (SelectedRows().empty()) {
            for (CNBButton* button :
                 {m_pGet, m_pCheckOut, m_pCheckIn, m_pUndoCheckOut, m_pHistory, m_pViewButton}) {
                button->setEnabled(false);
            }
            return;
        }
        const Qt::KeyboardModifiers held = NBQueryKeyboardModifiers();
        // With Shift or Ctrl held, rows can leave a selection that goes on, and a state that was
        // off because of the removed row may now be on; the fold cannot find that out, so all
        // remaining rows are judged. Without them nothing is done here, and a row selected by the
        // same click brings its own call.
        if ((held & (Qt::ShiftModifier | Qt::ControlModifier)) != 0) {
            UpdateSelectionButtons(kRuleAll);
        }
        return;
    }
    UpdateRowButtons(row, kRuleAll);
}

// ---------------------------------------------------------------- menu and keys

std::unique_ptr<QMenu> CSCCIDefectTab::BuildContextMenu() {
    // Owned by the caller alone, so no parent.
    auto menu = std::make_unique<QMenu>();
    const SCCTabCaptions captions = NBSCCTabCaptionsForKind(GetProviderKind());
    // Entries copy the enabled state of their buttons, so the menu needs no rules of its own but
    // is only as current as the buttons. The command id travels in the action's data to OnCommand.
    auto add = [&menu](int32_t command, const char* caption, const CNBButton* button) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setData(command);
        action->setEnabled(button->isEnabled());
    };
    add(kSCCTabCommandAttach, "Attach", m_pAttach);
    add(kSCCTabCommandDetach, "Detach", m_pDetach);
    if (m_pController == nullptr) {
        return menu;
    }
    menu->addSeparator();
    const bool cvs = GetProviderKind() == kSCCProviderCVS;
    add(kSCCTabCommandGet, captions.get, m_pGet);
    add(kSCCTabCommandCheckIn, captions.checkIn, m_pCheckIn);
    if (!cvs) {
        add(kSCCTabCommandCheckOut, captions.checkOut, m_pCheckOut);
        add(kSCCTabCommandUndoCheckOut, captions.undoCheckOut, m_pUndoCheckOut);
    }
    add(kSCCTabCommandView, "View", m_pViewButton);
    add(kSCCTabCommandHistory, "History", m_pHistory);
    return menu;
}

void CSCCIDefectTab::OnContextMenu(const QPoint& globalPos) {
    // Read-only is not tested here: the menu still opens, with its entries enabled or not as the
    // buttons are.
    if (m_pView == nullptr || !m_pView->HasRight(kSCCTabRightPerformActions)) {
        return;
    }
    AcquireController();
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    const QSize size = menu->sizeHint();
    // Centres the menu on the pointer: one of 120 by 200 opens 60 to the left and 100 above. A
    // menu dismissed without a choice returns null.
    QAction* chosen = menu->exec(globalPos - QPoint(size.width() / 2, size.height() / 2));
    if (chosen != nullptr) {
        OnCommand(chosen->data().toInt());
    }
}

// Returns false for an id it does not know, so the caller can pass it on. Button states are not
// consulted here, so whether the action may run is left to the handler called.
bool CSCCIDefectTab::OnCommand(int32_t id) {
    switch (id) {
        case kSCCTabCommandAttach:
        case kSCCTabCommandAttach2:
            OnAttach();
            return true;
        case kSCCTabCommandDetach:
        case kSCCTabCommandDetach2:
            OnDetach();
            return true;
        case kSCCTabCommandGet:
        case kSCCTabCommandGet2:
            OnGet();
            return true;
        case kSCCTabCommandCheckIn:
        case kSCCTabCommandCheckIn2:
            OnCheckIn();
            return true;
        case kSCCTabCommandCheckOut:
        case kSCCTabCommandCheckOut2:
            OnCheckOut();
            return true;
        case kSCCTabCommandUndoCheckOut:
        case kSCCTabCommandUndoCheckOut2:
            OnUndoCheckOut();
            return true;
        case kSCCTabCommandView:
        case kSCCTabCommandView2:
            OnView();
            return true;
        case kSCCTabCommandHistory:
            OnHistory();
            return true;
        default:
            return false;
    }
}

void CSCCIDefectTab::OnListDoubleClick() {
    const std::vector<int32_t> rows = SelectedRows();
    // With several rows selected, the topmost one is tested for availability, whichever was
    // double-clicked.
    if (!rows.empty() && !m_pList->IsFileUnavailable(rows.front())) {
        OnView();
    }
}

void CSCCIDefectTab::keyPressEvent(QKeyEvent* event) {
    // F5 is accepted here and goes no further; other keys take Qt's usual route.
    if (event->key() == Qt::Key_F5) {
        RefreshStatus();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSCCIDefectTab::contextMenuEvent(QContextMenuEvent* event) {
    // Only over the list, which asks through its own signal.
    event->ignore();
}

void CSCCIDefectTab::ShowInformation(const CNBString& text) {
    // An empty text shows no box, so a caller can pass on a message without testing it first.
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk);
    }
}
