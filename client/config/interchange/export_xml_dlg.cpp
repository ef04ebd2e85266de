/*
 * Runs the XML export dialog and turns its controls into one ExportRecordsToXML call. SetContext
 * stores the document and the optional selection and has to come before DoModal, whose first
 * showEvent calls OnInitDialog to set up the controls. From then on m_nMode decides what is
 * exported: the two radio button handlers change it together with the enabled state of the list
 * and the history box, and accept reads it to build the array of kinds. A constant table ties each
 * item kind to its list row and to the first radio button's text.
 */
#include "client/config/interchange/export_xml_dlg.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include "client/config/config_dialog.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"

namespace {

struct CXmlExportKindRow {
    int32_t kind;
    const char* text;
    // The first radio button's text when the selection is of this kind.
    const char* selectedText;
};

// The order matters: the list gets its rows in this order, and UpdateHistoryOption relies on the
// defects being first.
constexpr CXmlExportKindRow kXmlExportKinds[] = {
    {kItemKindDefect, "%DFUP_L%", "Export only the selected %DFLP_L%"},
    {kItemKindUser, "Users", "Export only the selected users"},
    {kItemKindCustomer, "Customers", "Export only the selected customers"},
    {kItemKindSystem, "Test Configurations", "Export only the selected test configurations"},
};

constexpr char kXmlExportSelectedItems[] = "Export only the selected items";
constexpr char kXmlExportHistory[] = "Export historical log information with %DFLP_L%";

// The result points into the constant table and so never dangles; it is null when no row has the
// kind.
const CXmlExportKindRow* XmlExportKindRowOf(int32_t kind) {
    for (const CXmlExportKindRow& row : kXmlExportKinds) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

CExportXMLDlg::CExportXMLDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(230), units.ToPixelsY(138));
    // Rectangles are in dialog units and so scale with the font. Id 0 marks a control, such as the
    // label, that gets no id.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pSelected = new QRadioButton(QString::fromLatin1(kXmlExportSelectedItems), this);
    place(m_pSelected, kIdSelected, 7, 7, 216, 10);
    m_pAll = new QRadioButton(QStringLiteral("Export all the following information"), this);
    place(m_pAll, kIdAll, 7, 20, 216, 10);
    m_pKinds = new CNBDropdownDataListBox(this);
    m_pKinds->setSelectionMode(QAbstractItemView::MultiSelection);
    place(m_pKinds, kIdKinds, 19, 33, 130, 44);
    place(new QLabel(QStringLiteral("Export Options:"), this), 0, 7, 84, 100, 8);
    m_pHistory = new CNBButton(this, CNBButton::Kind::kCheckBox);
    place(m_pHistory, kIdHistory, 14, 95, 209, 10);
    m_pExport = new CNBButton(this);
    m_pExport->setText(QStringLiteral("Export"));
    place(m_pExport, kIdOk, 117, 117, 50, 14);
    m_pExport->setDefault(true);
    m_pCancel = new CNBButton(this);
    m_pCancel->setText(QStringLiteral("Cancel"));
    place(m_pCancel, kIdCancel, 173, 117, 50, 14);

    setTabOrder(m_pSelected, m_pAll);
    setTabOrder(m_pAll, m_pKinds);
    setTabOrder(m_pKinds, m_pHistory);
    setTabOrder(m_pHistory, m_pExport);
    setTabOrder(m_pExport, m_pCancel);

    // Qt emits clicked for a click but not for setChecked, so the setChecked call that ends
    // OnInitDialog does not run these handlers.
    connect(m_pSelected, &QRadioButton::clicked, this, &CExportXMLDlg::OnExportSelected);
    connect(m_pAll, &QRadioButton::clicked, this, &CExportXMLDlg::OnExportAll);
    connect(m_pKinds, &CNBDropdownDataListBox::SelectionChangedByUser, this,
            &CExportXMLDlg::UpdateHistoryOption);
    connect(m_pExport, &QPushButton::clicked, this, &CExportXMLDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CExportXMLDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CExportXMLDlg::~CExportXMLDlg() = default;

// Takes ownership of the selection and frees an earlier one; the document is only borrowed.
void CExportXMLDlg::SetContext(CDBDoc* document, std::unique_ptr<CAdvDynamicArray> selection,
                               int32_t selectionKind) {
    m_pDocument = document;
    m_pSelection = std::move(selection);
    m_nSelectionKind = selectionKind;
}

int32_t CExportXMLDlg::DoModal() {
    if (m_pDocument == nullptr) {
        return kConfigNotShown;
    }
    // Cleared for each run, so that a reused dialog sets itself up again from the latest
    // SetContext.
    m_bInitialised = false;
    // The dialog may be destroyed while its modal loop runs. The guarded pointer is null then, and
    // the answer is kIdCancel without touching a member.
    QPointer<CExportXMLDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self == nullptr ? kIdCancel : result;
}

void CExportXMLDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown again after being hidden; only the first show of a run may reset the
    // choices.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

// Tests that an array exists, not that it holds anything: an empty one still gives selected mode,
// and accept then stops with kNothingSelected.
bool CExportXMLDlg::HasExportableSelection() const {
    return m_pSelection != nullptr && XmlExportKindRowOf(m_nSelectionKind) != nullptr;
}

void CExportXMLDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    // The rows stay in the list between runs, so a second DoModal must not add them again.
    if (m_pKinds->GetCount() == 0) {
        for (const CXmlExportKindRow& row : kXmlExportKinds) {
            m_pKinds->AddItem(row.kind, NBConfigText(m_pDocument, row.text));
        }
    }
    m_pHistory->setText(NBConfigQText(m_pDocument, kXmlExportHistory));
    if (HasExportableSelection()) {
        m_nMode = kModeSelected;
        m_pKinds->setEnabled(false);
        // The row cannot be null here, because HasExportableSelection has just found it.
        m_pSelected->setText(
            NBConfigQText(m_pDocument, XmlExportKindRowOf(m_nSelectionKind)->selectedText));
    } else {
        m_nMode = kModeAll;
        m_pSelected->setEnabled(false);
        m_pHistory->setEnabled(false);
    }
    // The rows come first because UpdateHistoryOption reads them. With selected defects the first
    // row is picked and the history box is enabled; with selected users it is the second row and
    // the box is disabled.
    SelectSelectionKind();
    UpdateHistoryOption();
    (m_nMode == kModeSelected ? m_pSelected : m_pAll)->setChecked(true);
}

// IsItemSelected counts from 1, so this asks for the first table row, the defects.
void CExportXMLDlg::UpdateHistoryOption() {
    m_pHistory->setEnabled(m_pKinds->IsItemSelected(1));
}

// Picks the row of the selection's kind and clears the others; a kind without a row leaves nothing
// picked.
void CExportXMLDlg::SelectSelectionKind() {
    QItemSelectionModel* selection = m_pKinds->selectionModel();
    for (int32_t row = 0; row < m_pKinds->GetCount(); ++row) {
        const QModelIndex index = m_pKinds->model()->index(row, 0);
        selection->select(index, m_pKinds->GetItemId(row) == m_nSelectionKind
                                     ? QItemSelectionModel::Select
                                     : QItemSelectionModel::Deselect);
    }
}

// Drops rows picked in the other mode and locks the list, so that it shows the kind accept will
// send.
void CExportXMLDlg::OnExportSelected() {
    m_nMode = kModeSelected;
    SelectSelectionKind();
    m_pKinds->setEnabled(false);
    m_pHistory->setEnabled(m_nSelectionKind == kItemKindDefect);
}

void CExportXMLDlg::OnExportAll() {
    m_nMode = kModeAll;
    m_pKinds->setEnabled(true);
    UpdateHistoryOption();
}

void CExportXMLDlg::accept() {
    if (m_pDocument == nullptr) {
        return;
    }
    CAdvDynamicArray kinds(4);
    if (m_nMode == kModeSelected) {
        if (m_pSelection == nullptr || m_pSelection->GetCount() == 0) {
            NBMessageBox(kNothingSelected, kMbOk | kMbIconExclamation);
            return;
        }
        // The list is not read in this mode; the selection's own kind is the single entry.
        kinds.AppendItem(static_cast<ListValue>(m_nSelectionKind));
    } else {
        for (int32_t row = 0; row < m_pKinds->GetCount(); ++row) {
            // GetItemId counts rows from 0 but IsItemSelected from 1: the customers in row 2 are
            // tested as 3.
            if (m_pKinds->IsItemSelected(row + 1)) {
                kinds.AppendItem(static_cast<ListValue>(m_pKinds->GetItemId(row)));
            }
        }
        if (kinds.GetCount() == 0) {
            NBMessageBox(kNoKindChosen, kMbOk | kMbIconExclamation);
            return;
        }
    }
    const QString path = NBDesktop().GetSaveFileName(
        this, QString::fromLatin1(kSaveTitle), QStringLiteral("Untitled"),
        QString::fromLatin1(kSaveFilter), QStringLiteral("xml"));
    if (parentWidget() != nullptr) {
        parentWidget()->update();
    }
    update();
    // An empty path means no file was chosen; the dialog stays open with its choices intact.
    if (path.isEmpty()) {
        return;
    }
    {
        // Both objects are scoped to this block, so they are gone before QDialog::accept closes
        // the dialog.
        CNBWaitCursor wait;
        CNBProgressScope progress(kProgressText);
        // The encoded path is a temporary that lives until this call returns. The selection stays
        // owned by the dialog and is passed as null when whole kinds are exported.
        m_pDocument->ExportRecordsToXML(m_nMode == kModeSelected, m_pHistory->GetCheck() == 1,
                                        QFile::encodeName(path).constData(), &kinds,
                                        m_nMode == kModeSelected ? m_pSelection.get() : nullptr);
    }
    QDialog::accept();
}
