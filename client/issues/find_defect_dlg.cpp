/*
 * Lets the user enter a text and pick the issue field to search it in, and hands the answer back
 * through a query structure. NBRunFindDefectDlg copies the query into the dialog's members, runs
 * it modally and copies the members back only after Find. The constructor builds the controls, but
 * they get their contents at the first show, so the setters must be called before that. The field
 * list holds just the fields that field security leaves visible. The choice therefore travels as
 * item data and not as a list position.
 */
#include "client/issues/find_defect_dlg.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The issue fields behind the three choices.
constexpr int32_t kFindSummaryField = 2;
constexpr int32_t kFindDescriptionField = 54;
constexpr int32_t kFindNotesField = 87;

}  // namespace

CFindDefectDlg::CFindDefectDlg(CDBDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document) {
    // The document replaces the placeholder with the project's own term for issues; with the
    // default labels the title becomes "Find Defects".
    CNBString caption("Find %DFUP_L%");
    ExpandDocFieldLabels(document, caption);
    setWindowTitle(NBToQString(caption));
    // Positions and sizes below are in dialog units and converted with this font, so the fixed
    // layout scales with it.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(207), units.ToPixelsY(122));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        // Id 0 marks the two captions, which get no control id and so cannot be looked up by one.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto* findLabel = new QLabel(QStringLiteral("Find:"), this);
    place(findLabel, 0, 7, 9, 36, 8);
    m_pFields = new QComboBox(this);
    place(m_pFields, kIdFieldList, 46, 7, 98, 13);
    auto* containsLabel = new QLabel(QStringLiteral("Contains:"), this);
    place(containsLabel, 0, 7, 27, 36, 8);
    m_pText = new CNBEdit(this);
    place(m_pText, kIdSearchText, 46, 25, 98, 13);
    m_pBasedOnFilter = new CNBButton(this, CNBButton::Kind::kCheckBox);
    m_pBasedOnFilter->setText(QStringLiteral("Based on Current Filter"));
    place(m_pBasedOnFilter, kIdBasedOnFilter, 46, 44, 98, 10);
    m_pNote = new QLabel(this);
    // Keeps the label from interpreting characters such as "<" in the caller's note as markup.
    m_pNote->setTextFormat(Qt::PlainText);
    m_pNote->setWordWrap(true);
    m_pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pNote, kIdNote, 7, 60, 193, 54);
    auto* find = new QPushButton(QStringLiteral("Find"), this);
    place(find, kIdFind, 150, 7, 50, 14);
    find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 150, 24, 50, 14);

    setTabOrder(m_pFields, m_pText);
    setTabOrder(m_pText, m_pBasedOnFilter);
    setTabOrder(m_pBasedOnFilter, find);
    setTabOrder(find, cancel);
    connect(find, &QPushButton::clicked, this, &CFindDefectDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CFindDefectDlg::~CFindDefectDlg() = default;

void CFindDefectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event arrives every time the dialog is shown. The flag limits the filling to the
    // first, so a later show cannot overwrite what the user has entered.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CFindDefectDlg::OnInitDialog() {
    m_pText->SetText(m_strSearchText);
    m_pText->setFocus(Qt::OtherFocusReason);
    // Has to follow SetText, because setting the text drops the selection.
    m_pText->selectAll();
    m_pBasedOnFilter->SetCheck(m_nBasedOnFilter);
    m_pBasedOnFilter->setEnabled(m_bBasedOnFilterEnabled);
    FillFieldList();
    m_pNote->setText(NBToQString(m_strNote));
}

void CFindDefectDlg::FillFieldList() {
    m_pFields->clear();
    const CFieldSecurityList* security =
        m_pDocument != nullptr ? m_pDocument->GetFieldSecurity() : nullptr;
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    // A null fixedText asks the lookup for the project's label and falls back to the English name
    // when there is no lookup or no label. Without a document no field counts as hidden.
    auto add = [&](int32_t field, const char* fixedText, int32_t choice) {
        if (security != nullptr && security->IsFieldHidden(field)) {
            return;
        }
        CNBString text(fixedText != nullptr ? fixedText : "");
        if (fixedText == nullptr &&
            (lookup == nullptr || !lookup->GetFieldLabelText(field, text))) {
            text = field == kFindSummaryField ? "Summary" : "Description";
        }
        // With the description hidden, "All Notes" sits at index 1 but still carries choice 2.
        m_pFields->addItem(NBToQString(text), choice);
    };
    add(kFindSummaryField, nullptr, kChoiceSummary);
    add(kFindDescriptionField, nullptr, kChoiceDescription);
    add(kFindNotesField, "All Notes", kChoiceNotes);
    // When every field is hidden the index is -1, and OnOK then refuses to close the dialog.
    m_pFields->setCurrentIndex(m_pFields->count() > 0 ? 0 : -1);
}

void CFindDefectDlg::OnOK() {
    if (m_pFields->currentIndex() < 0) {
        return;
    }
    // The members change only on this path, so cancelling leaves them as they were set.
    m_strSearchText = m_pText->GetText();
    m_nBasedOnFilter = m_pBasedOnFilter->GetCheck() != 0 ? 1 : 0;
    m_nFieldChoice = m_pFields->currentData().toInt();
    accept();
}

bool NBRunFindDefectDlg(CDBDoc& document, NBFindDefectQuery& query) {
    CHVWinAppBase* app = NBGetAppBase();
    CFindDefectDlg dialog(&document, app != nullptr ? app->GetMDIClientArea() : nullptr);
    dialog.SetSearchText(query.strText.GetText());
    dialog.SetBasedOnFilterEnabled(query.bCanBaseOnFilter);
    dialog.SetNoteText(query.strReason.GetText());
    if (NBRunModal(dialog) != kIdOk) {
        // The query has not been written to at this point, so the caller keeps its previous text
        // and choices.
        return false;
    }
    query.strText = dialog.GetSearchText();
    query.nFieldChoice = dialog.GetFieldChoice();
    // Stays false when the box was disabled: it starts unchecked and the user cannot click it.
    query.bBaseOnFilter = dialog.GetBasedOnFilter() != 0;
    return true;
}
