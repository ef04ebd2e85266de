/*
 * Asks for an issue number in a small modal dialog and hands it back only when it is valid.
 * NBRunGotoDefectNumberDlg seeds the dialog with the caller's number, the first show event puts it
 * into the edit, and OK reads the edit back into the same field, from which the caller's variable
 * is set. The free functions that build, fill and check the edit keep no state and work on
 * whichever dialog or edit they are given.
 */
#include "client/issues/goto_defect_dlg.h"

#include <limits>
#include <string>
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
    // Ten digits can reach 9999999999, which a 32-bit sum would wrap: 4294967297 would come out as
    // 1 and pass the range check below. Leading zeros count as digits, so 0000000042 reads as 42.
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // The upper bound is that of int32_t because the number is cast to it for display and for the
    // caller.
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

// The dialog owns the controls as their parent; the returned edit is only borrowed. OK runs onOk
// rather than accept, so the handler decides whether the dialog closes, while Cancel rejects
// directly.
CNBEdit* NBAddIssueNumberControls(QDialog& dialog, int32_t editId, const char* helpPage,
                                  const std::function<void()>& onOk) {
    const CNBDialogUnits units(dialog.font());
    auto* number = new CNBEdit(&dialog);
    NBSetControlId(number, editId);
    number->setGeometry(units.ToPixels(QRect(7, 21, 96, 13)));
    number->SetInputFormat(CNBEdit::kInputWhole, false, false);
    number->setMaxLength(CGotoDefectNumberDlg::kMaxDigits);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(units.ToPixels(QRect(109, 7, 50, 14)));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(109, 24, 50, 14)));
    QWidget::setTabOrder(number, ok);
    QWidget::setTabOrder(ok, cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    // Copied into the lambda, as F1 can come after helpPage's caller has returned.
    const std::string page(helpPage);
    QObject::connect(help, &QShortcut::activated, &dialog, [page] { NBWinHelp(page.c_str()); });
    return number;
}

void NBShowIssueNumber(CNBEdit& edit, uint32_t number) {
    CNBString text;
    text.SetInt(static_cast<int32_t>(number));
    edit.SetText(text);
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
}

CGotoDefectNumberDlg::CGotoDefectNumberDlg(CHVLookup* lookup, QWidget* parent)
    : QDialog(parent), m_pLookup(lookup) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(166), units.ToPixelsY(68));
    m_pLabel = new QLabel(this);
    NBSetControlId(m_pLabel, kIdLabel);
    m_pLabel->setGeometry(units.ToPixels(QRect(7, 9, 96, 8)));
    m_pNumber = NBAddIssueNumberControls(*this, kIdNumber, kHelpPage, [this] { OnOK(); });
    // The texts need the lookup's labels; without it they stay empty, and DoModal does not show
    // the dialog.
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
    // Show events can come more than once; the flag keeps a later one from replacing what was
    // typed. For the same reason SetNumber reaches the edit only when called before the first
    // show.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CGotoDefectNumberDlg::OnInitDialog() {
    NBShowIssueNumber(*m_pNumber, m_nNumber);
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
    // A negative number is proposed as 0, so -5 shows 0; OK refuses that until a number from 1 up
    // is typed.
    dialog.SetNumber(number > 0 ? static_cast<uint32_t>(number) : 0);
    if (dialog.DoModal() != kIdOk) {
        return false;
    }
    number = static_cast<int32_t>(dialog.GetNumber());
    return true;
}
