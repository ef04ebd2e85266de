/*
 * Builds the print options from a registered template and carries the dialog's public values into
 * the controls and back. The constructor finds the controls by id, connects them and fills them
 * from the default values; a caller then changes the values and runs DoModal, which fills the
 * controls again. The radio choice decides which boxes and buttons are enabled. The values are
 * read back just before the dialog ends with Print, Save or Preview, so Cancel leaves them as the
 * caller set them.
 */
#include "client/windows/lists/print_list_dialog.h"

#include <iterator>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPrinter>
#include <QRadioButton>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"

namespace nb_print_list_dialog {

void BuildPrintOptions(QWidget& dialog) {
    const CNBDialogUnits units(dialog.font());
    // Positions are in dialog units and follow the dialog's font. The id set here is what Find
    // looks for later.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto radio = [&](const char* text, int32_t id, int y) {
        // The three radios share the dialog as parent, so Qt makes them exclude each other without
        // a button group.
        place(new QRadioButton(QString::fromLatin1(text), &dialog), id, 7, y, 130, 10);
    };
    auto check = [&](const char* text, int32_t id, int x, int y) {
        // The width makes each box end at 137, where the radios end (7 + 130): a box at 19 is 118
        // wide, one at 7 is 130.
        place(new QCheckBox(QString::fromLatin1(text), &dialog), id, x, y, 137 - x, 10);
    };
    auto button = [&](const char* text, int32_t id, int y) {
        auto* made = new CNBButton(&dialog);
        made->setText(QString::fromLatin1(text));
        place(made, id, 146, y, 50, 14);
    };
    radio("Print as list", CPrintListWindowDlg::kIdAsList, 7);
    check("Print grid lines", CPrintListWindowDlg::kIdGridLines, 19, 19);
    radio("Print as detail", CPrintListWindowDlg::kIdAsDetail, 33);
    check("Print items on separate pages", CPrintListWindowDlg::kIdSeparatePages, 19, 45);
    radio("Create report file from template", CPrintListWindowDlg::kIdFromTemplate, 59);
    check("Only print selected items", CPrintListWindowDlg::kIdSelectedOnly, 7, 77);
    button("&Print", CPrintListWindowDlg::kIdPrint, 7);
    button("Pre&view", CPrintListWindowDlg::kIdPreview, 24);
    button("Cancel", CPrintListWindowDlg::kIdCancel, 41);
    button("Help", CPrintListWindowDlg::kIdHelp, 58);
}

// Gives null for a missing id or a control of another type. The constructor uses the results
// unchecked, so the template must hold each id with the type asked for.
template <class T>
T* Find(QWidget* dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(dialog, id));
}

}  // namespace nb_print_list_dialog

using namespace nb_print_list_dialog;

void NBRegisterPrintListTemplate() {
    NBRegisterTemplate(CPrintListWindowDlg::kTemplateId,
                       {"Print Options", QSize(203, 94), BuildPrintOptions});
}

CPrintListWindowDlg::CPrintListWindowDlg(QWidget* parent) : QDialog(parent) {
    if (NBFindTemplate(kTemplateId) == nullptr) {
        NBRegisterPrintListTemplate();
    }
    const CNBTemplate* tmpl = NBFindTemplate(kTemplateId);
    NBBuildTemplate(*tmpl, *this);
    setFixedSize(size());
    setWindowTitle(QString::fromLatin1(tmpl->caption));
    // Kept for the dialog's life: a printer that appears later does not enable Print.
    m_bPrinterAvailable = NBDesktop().CreateDefaultPrinter() != nullptr;

    // In the order of kList, kDetail and kTemplate, because the kind is used as the index into
    // m_pKinds.
    const int32_t kindIds[] = {kIdAsList, kIdAsDetail, kIdFromTemplate};
    for (size_t i = 0; i < std::size(kindIds); ++i) {
        m_pKinds[i] = Find<QRadioButton>(this, kindIds[i]);
        connect(m_pKinds[i], &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two radios, one off and one on; acting on the one turned
            // on updates the controls once.
            if (on) {
                UpdateControls();
            }
        });
    }
    m_pGridLines = Find<QCheckBox>(this, kIdGridLines);
    m_pSeparatePages = Find<QCheckBox>(this, kIdSeparatePages);
    m_pSelectedOnly = Find<QCheckBox>(this, kIdSelectedOnly);
    m_pPrint = Find<CNBButton>(this, kIdPrint);
    m_pPreview = Find<CNBButton>(this, kIdPreview);
    auto* cancel = Find<CNBButton>(this, kIdCancel);
    auto* help = Find<CNBButton>(this, kIdHelp);
    m_pPrint->setDefault(true);

    QWidget* order[] = {m_pKinds[0],     m_pGridLines, m_pKinds[1], m_pSeparatePages, m_pKinds[2],
                        m_pSelectedOnly, m_pPrint,     m_pPreview,  cancel,           help};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(m_pPrint, &QPushButton::clicked, this, &CPrintListWindowDlg::accept);
    connect(m_pPreview, &QPushButton::clicked, this, &CPrintListWindowDlg::OnPreview);
    connect(cancel, &QPushButton::clicked, this, &CPrintListWindowDlg::reject);
    connect(help, &QPushButton::clicked, this, &CPrintListWindowDlg::OnHelp);
    // Comes last, since it uses the pointers found above.
    OnInitDialog();
}

CPrintListWindowDlg::~CPrintListWindowDlg() = default;

int32_t CPrintListWindowDlg::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

void CPrintListWindowDlg::OnInitDialog() {
    // A kind outside 0 to 2 would index past m_pKinds, so -1 or 3, for example, shows the list
    // choice.
    const int32_t kind = m_nPrintKind >= kList && m_nPrintKind <= kTemplate ? m_nPrintKind : kList;
    m_pKinds[kind]->setChecked(true);
    m_pGridLines->setChecked(m_bGridLines);
    m_pSeparatePages->setChecked(m_bSeparatePages);
    // Without selected rows the box is cleared as well as disabled, so TakeValues then stores
    // false even if the caller had asked for true.
    m_pSelectedOnly->setChecked(m_bRowsSelected && m_bSelectedOnly);
    m_pSelectedOnly->setEnabled(m_bRowsSelected);
    // Needed although the radios call it too: checking a radio that is already checked sends no
    // signal.
    UpdateControls();
    m_pKinds[kind]->setFocus(Qt::OtherFocusReason);
}

int32_t CPrintListWindowDlg::ShownKind() const {
    for (int32_t i = kList; i <= kTemplate; ++i) {
        if (m_pKinds[i]->isChecked()) {
            return i;
        }
    }
    return kList;
}

void CPrintListWindowDlg::UpdateControls() {
    const int32_t kind = ShownKind();
    // Disabling a box keeps its check mark, so it is back as it was when the user returns to that
    // choice.
    m_pGridLines->setEnabled(kind == kList);
    m_pSeparatePages->setEnabled(kind == kDetail);
    m_pPreview->setEnabled(kind != kTemplate);
    m_pPrint->setText(kind == kTemplate ? QStringLiteral("Save") : QStringLiteral("&Print"));
    // Save writes a file and needs no printer; the other two choices do.
    m_pPrint->setEnabled(kind == kTemplate || m_bPrinterAvailable);
}

// Disabled boxes are read too, so the grid lines setting survives a detail print.
void CPrintListWindowDlg::TakeValues() {
    m_nPrintKind = ShownKind();
    m_bGridLines = m_pGridLines->isChecked();
    m_bSeparatePages = m_pSeparatePages->isChecked();
    m_bSelectedOnly = m_pSelectedOnly->isChecked();
}

void CPrintListWindowDlg::accept() {
    // Enter reaches here too: a disabled Print (no printer) ends nothing.
    if (!m_pPrint->isEnabled()) {
        return;
    }
    TakeValues();
    // Ends with QDialog::Accepted, which is 1, the same number as kIdPrint.
    QDialog::accept();
}

void CPrintListWindowDlg::OnPreview() {
    if (!m_pPreview->isEnabled()) {
        return;
    }
    TakeValues();
    done(kIdPreview);
}

void CPrintListWindowDlg::OnHelp() {
    NBWinHelp(kHelpTopic);
}

void CPrintListWindowDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
