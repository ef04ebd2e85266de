/*
 * Lists the user conflicts an administrator must decide and holds Continue back until none is left
 * open. DoModal builds the rows from the caller's conflict list, and a row carries its conflict's
 * position there, which is how a selection leads back to the object. OnResolve hands that object
 * to the resolution dialog, then adjusts the one row and the running count of open conflicts.
 * SetConflicts has to come before DoModal, and the list must stay alive while the dialog is in
 * use, since just a pointer to it is kept.
 */
#include "serveradmin/projects/conflicts_dlg.h"

#include <algorithm>
#include <vector>

#include <QKeySequence>
#include <QShortcut>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/users/user_conflict.h"
#include "serveradmin/projects/conflict_resolution_dlg.h"
#include "serveradmin/projects/conflict_texts.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// The order has to match the texts in RowTexts, which are placed by index. kConflictColumns stands
// last so that it equals the number of columns, here 7.
enum : int32_t {
    kColumnProject,
    kColumnUserName,
    kColumnFirstName,
    kColumnLastName,
    kColumnEmail,
    kColumnConflict,
    kColumnResolution,
    kConflictColumns,
};

// Entry n is the text for column n of the enum above, so a new column needs its text at the same
// place in this vector.
std::vector<QString> RowTexts(const CNBUserConflict& conflict) {
    const CHVUser& user = conflict.GetProjectUser();
    return {NBToQString(conflict.GetProject()),
            NBToQString(user.GetLoginName()),
            NBToQString(user.GetFirstName()),
            NBToQString(user.GetLastName()),
            NBFirstEmailText(user),
            QString::fromLatin1(CConflictsDlg::GetConflictKindName(conflict.GetKind())),
            QString::fromLatin1(
                CConflictsDlg::GetResolutionKindName(conflict.GetResolution().GetKind()))};
}

}  // namespace

CConflictsDlg::CConflictsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(500), units.ToPixelsY(210));
    CNBTemplatePlacer t(*this);
    QLabel* heading = t.Label(kIdHeading, kHeading, QRect(7, 7, 486, 18));
    heading->setWordWrap(true);
    m_pList = t.Place(new CCustomListCtrl(this), kIdConflictList, QRect(7, 29, 486, 154));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The widths are those of the system's usual dialog font (400 dialog
    // units across are 600 pixels there) and grow with a wider font; the
    // conflict column holds its longest name.
    const double scale = units.ToPixelsX(400) / 600.0;
    // The cast cuts off the fraction: where 400 units measure 750 pixels the scale is 1.25, and
    // width(90) gives 112 from 112.5.
    const auto width = [scale](int32_t pixels) { return static_cast<int32_t>(pixels * scale); };
    // The 12 pixels on top of the measured text are a fixed margin and do not grow with scale.
    const int32_t kindWidth =
        m_pList->GetStringWidth(QString::fromLatin1(GetConflictKindName(kUserConflictSameNames))) +
        12;
    m_pList->InsertColumn(kColumnProject, "Project", kListFormatLeft, width(100));
    m_pList->InsertColumn(kColumnUserName, "Username", kListFormatLeft, width(100));
    m_pList->InsertColumn(kColumnFirstName, "First Name", kListFormatLeft, width(90));
    m_pList->InsertColumn(kColumnLastName, "Last Name", kListFormatLeft, width(90));
    m_pList->InsertColumn(kColumnEmail, "Email Address", kListFormatLeft, width(140));
    m_pList->InsertColumn(kColumnConflict, "Conflict", kListFormatLeft,
                          std::max(width(100), kindWidth));
    m_pList->InsertColumn(kColumnResolution, "Resolution", kListFormatLeft, width(90));
    m_pResolve = t.Button(kIdResolve, "&Resolve", QRect(7, 189, 50, 14));
    m_pContinue = t.Button(kIdContinue, "C&ontinue", QRect(389, 189, 50, 14));
    m_pCancel = t.Button(kIdCancelButton, "Cancel", QRect(443, 189, 50, 14));
    m_pContinue->setDefault(true);
    // Stays disabled until UpdateContinueButton has seen a count, which DoModal arranges before
    // the dialog is shown.
    m_pContinue->setEnabled(false);

    // setTabOrder puts its second widget right after its first, so the pairs are given in chain
    // order: list, Resolve, Continue, Cancel.
    setTabOrder(m_pList, m_pResolve);
    setTabOrder(m_pResolve, m_pContinue);
    setTabOrder(m_pContinue, m_pCancel);

    connect(m_pResolve, &QPushButton::clicked, this, &CConflictsDlg::OnResolve);
    // The signal's model index is dropped; OnResolve goes by the list's selection, the same as for
    // the button.
    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CConflictsDlg::OnResolve);
    connect(m_pContinue, &QPushButton::clicked, this, [this] {
        // Enter reaches the default button even while it is disabled.
        if (m_pContinue->isEnabled()) {
            accept();
        }
    });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

CConflictsDlg::~CConflictsDlg() = default;

// The list is filled before the button is updated because the fill produces the count that the
// button's state is read from.
int32_t CConflictsDlg::DoModal() {
    if (m_pConflicts == nullptr) {
        return 3;
    }
    m_pList->SubclassHeader();
    FillConflictList();
    UpdateContinueButton();
    return NBRunModal(*this);
}

// Rules out the two kinds that need nothing instead of naming those that do, so a kind unknown
// here, such as 99, counts as needing a decision.
bool CConflictsDlg::NeedsDecision(const CNBUserConflict& conflict) {
    const int32_t kind = conflict.GetKind();
    return kind != kUserConflictSameLoginAndNames && kind != kUserConflictNoMatch;
}

const char* CConflictsDlg::GetConflictKindName(int32_t kind) {
    switch (kind) {
        case kUserConflictSameLogin:
            return "Username";
        case kUserConflictSameNames:
            return "First Name/Last Name";
        case kUserConflictSameLastNameAndEmail:
            return "Email/Last Name";
        default:
            return "Unknown";
    }
}

// The result is a string literal, so the caller may keep the pointer and must not free it. A kind
// not named here gives an empty cell.
const char* CConflictsDlg::GetResolutionKindName(int32_t kind) {
    switch (kind) {
        case kUserResolutionNone:
            return "<none>";
        case kUserResolutionNewNames:
            return "New user";
        case kUserResolutionMerge:
            return "Merge user";
        case kUserResolutionAdd:
            return "Accept user as is";
        default:
            return "";
    }
}

// Starts the count again from 0, so a repeated call does not add up. With five conflicts of which
// positions 2, 4 and 5 are listed and undecided, rows 0, 1 and 2 carry the data 2, 4 and 5 and the
// count ends at 3.
void CConflictsDlg::FillConflictList() {
    m_nUnresolved = 0;
    std::vector<CNBListRowModel::Row> rows;
    if (m_pConflicts != nullptr) {
        rows.reserve(static_cast<size_t>(m_pConflicts->GetEntryCount()));
        // Positions in the conflict list start at 1, while rows start at 0.
        for (int32_t position = 1; position <= m_pConflicts->GetEntryCount(); ++position) {
            const CNBUserConflict* conflict = m_pConflicts->GetAt(position);
            // Only kinds 2, 3 and 4 are shown: any other known kind needs no
            // decision, and an unknown one ("Unknown") still needs one.
            if (conflict == nullptr) {
                // An entry that cannot be read has no row but still counts as open, which keeps
                // Continue disabled.
                ++m_nUnresolved;
                continue;
            }
            if (!NeedsDecision(*conflict)) {
                continue;
            }
            const int32_t kind = conflict->GetKind();
            if (kind != kUserConflictSameLogin && kind != kUserConflictSameNames &&
                kind != kUserConflictSameLastNameAndEmail) {
                if (conflict->GetResolution().GetKind() == kUserResolutionNone) {
                    ++m_nUnresolved;
                }
                continue;
            }
            if (conflict->GetResolution().GetKind() == kUserResolutionNone) {
                ++m_nUnresolved;
            }
            rows.push_back({static_cast<ListValue>(position), RowTexts(*conflict)});
        }
    }
    // Painting is held off while the rows are replaced, so the change appears in one step.
    setUpdatesEnabled(false);
    m_pList->Model().AssignRows(std::move(rows));
    setUpdatesEnabled(true);
}

// Goes through the row's stored position, because skipped conflicts make row and position differ.
// Null comes back for a row outside the list, which is how callers notice that nothing is
// selected.
CNBUserConflict* CConflictsDlg::ConflictOfRow(int32_t row) const {
    if (m_pConflicts == nullptr || row < 0 || row >= m_pList->GetItemCount()) {
        return nullptr;
    }
    return m_pConflicts->GetAt(static_cast<int32_t>(m_pList->GetItemData(row)));
}

void CConflictsDlg::FillConflictRow(int32_t row) {
    const CNBUserConflict* conflict = ConflictOfRow(row);
    if (conflict == nullptr) {
        return;
    }
    const std::vector<QString> texts = RowTexts(*conflict);
    for (int32_t column = 0; column < kConflictColumns; ++column) {
        m_pList->Model().SetCellText(row, column, texts[static_cast<size_t>(column)]);
    }
}

// Moves the count by the change alone: none to merge lowers it by 1, merge to new user leaves it.
// It must run once per change, with the kind read before that change, or the count drifts from
// what FillConflictList would find.
void CConflictsDlg::NoteResolutionChanged(int32_t row, int32_t previousKind) {
    const CNBUserConflict* conflict = ConflictOfRow(row);
    if (conflict == nullptr) {
        return;
    }
    const bool wasOpen = previousKind == kUserResolutionNone;
    const bool isOpen = conflict->GetResolution().GetKind() == kUserResolutionNone;
    if (wasOpen && !isOpen) {
        --m_nUnresolved;
    } else if (!wasOpen && isOpen) {
        ++m_nUnresolved;
    }
    // A resolution changes no other text of the row.
    m_pList->Model().SetCellText(
        row, kColumnResolution,
        QString::fromLatin1(GetResolutionKindName(conflict->GetResolution().GetKind())));
}

void CConflictsDlg::UpdateContinueButton() {
    // Goes by the count and not by the rows, so an empty list with nothing open enables Continue.
    m_pContinue->setEnabled(m_pConflicts != nullptr && m_nUnresolved == 0);
}

void CConflictsDlg::OnResolve() {
    const int32_t row = m_pList->GetSelectedIndex();
    CNBUserConflict* conflict = ConflictOfRow(row);
    if (conflict == nullptr) {
        return;
    }
    // Read before the dialog opens, since OK there overwrites the resolution in this same object.
    const int32_t previousKind = conflict->GetResolution().GetKind();
    CConflictResolutionDlg resolution(this);
    resolution.SetConflict(conflict);
    // Leaves the row, the count and the button alone unless OK stored a resolution.
    if (resolution.DoModal() != kIdOk) {
        return;
    }
    // Only this conflict changed, so only its row is filled again.
    NoteResolutionChanged(row, previousKind);
    UpdateContinueButton();
}
