#include "client/issues/goto_defect_dlg.h"

#include <limits>
#include <string_view>

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"

bool NBReadIssueNumber(const CNBEdit& edit, uint32_t& number) {
    const CNBString text = edit.GetText();
    const std::string_view digits(text.GetText());
    if (digits.empty() || digits.size() > CGotoDefectNumberDlg::kMaxDigits) {
        return false;
    }
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value < 1 || value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    number = static_cast<uint32_t>(value);
    return true;
}

bool NBCheckIssueNumber(const CNBEdit& edit, uint32_t& number) {
    if (NBReadIssueNumber(edit, number)) {
        return true;
    }
    NBMessageBox(CGotoDefectNumberDlg::kRangeText, kMbOk | kMbIconExclamation);
    return false;
}

CGotoDefectNumberDlg::CGotoDefectNumberDlg(CHVLookup* lookup, QWidget* parent)
    : QDialog(parent), m_pLookup(lookup) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(166), units.ToPixelsY(68));
    m_pLabel = new QLabel(this);
    NBSetControlId(m_pLabel, kIdLabel);
    m_pLabel->setGeometry(units.ToPixels(QRect(7, 9, 96, 8)));
    m_pNumber = new CNBEdit(this);
    NBSetControlId(m_pNumber, kIdNumber);
    m_pNumber->setGeometry(units.ToPixels(QRect(7, 21, 96, 13)));
    m_pNumber->SetInputFormat(CNBEdit::kInputWhole, false, false);
    m_pNumber->setMaxLength(kMaxDigits);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(109, 7, 50, 14)));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(109, 24, 50, 14)));
    setTabOrder(m_pNumber, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, &CGotoDefectNumberDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
    if (m_pLookup != nullptr) {
        CNBString caption("Go To %DFUS_L% Number");
        ExpandFieldLabelsWith(m_pLookup, caption);
        setWindowTitle(NBToQString(caption));
        CNBString label("Go To %DFUS_L% Number:");
        ExpandFieldLabelsWith(m_pLookup, label);
        m_pLabel->setText(NBToQString(label));
    }
}

CGotoDefectNumberDlg::~CGotoDefectNumberDlg() = default;

int32_t CGotoDefectNumberDlg::DoModal() {
    if (m_pLookup == nullptr) {
        return kNotShown;
    }
    return NBRunModal(*this);
}

void CGotoDefectNumberDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CGotoDefectNumberDlg::OnInitDialog() {
    CNBString text;
    text.SetInt(static_cast<int32_t>(m_nNumber));
    m_pNumber->SetText(text);
    m_pNumber->setFocus(Qt::OtherFocusReason);
    m_pNumber->selectAll();
}

void CGotoDefectNumberDlg::OnOK() {
    if (NBCheckIssueNumber(*m_pNumber, m_nNumber)) {
        accept();
    }
}

bool NBRunGotoDefectNumberDlg(CDBDoc& document, int32_t& number) {
    CHVWinAppBase* app = NBGetAppBase();
    CGotoDefectNumberDlg dialog(document.GetLookup(),
                                app != nullptr ? app->GetMDIClientArea() : nullptr);
    dialog.SetNumber(number > 0 ? static_cast<uint32_t>(number) : 0);
    if (dialog.DoModal() != kIdOk) {
        return false;
    }
    number = static_cast<int32_t>(dialog.GetNumber());
    return true;
}
