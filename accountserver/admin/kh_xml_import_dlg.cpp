/*
 * Lets the person pick an XML file, then has the comms object either check it or import it. The
 * path lives in m_labelFile, which slotBrowse fills and both slotValidate and accept read. During
 * an import the request calls ReportImportProgress, which finds the dialog's progress window
 * through g_pImportProgressDlg and parses the server's text to move the bar or change the label.
 * Since that callback runs inside the request, painting is done directly and events are processed
 * only before and after it. A failed check or import ends in ShowMessages.
 */
#include "accountserver/admin/kh_xml_import_dlg.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_progress_dlg.h"
#include "accountserver/admin/kh_xml_import_error_dlg.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/wire/message.h"

CHVProgressDlg* g_pImportProgressDlg = nullptr;

namespace kh_xml_import_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A whole number as "%d" reads one: blanks, a sign, digits; one too large
// for an int stops at its limit.
bool ReadNumber(const char*& at, int64_t& number) {
    // The terminating NUL is neither a blank nor a digit, so each loop here stops at the end of
    // the text.
    while (IsBlank(*at)) {
        ++at;
    }
    bool negative = false;
    if (*at == '+' || *at == '-') {
        negative = *at == '-';
        ++at;
    }
    if (std::isdigit(static_cast<unsigned char>(*at)) == 0) {
        return false;
    }
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)) != 0; ++at) {
        // The cap is one above INT_MAX so that INT_MIN can still be reached after negation.
        // "-99999999999" stops at 2147483648 and gives -2147483648, while the same digits without
        // the sign are clamped to 2147483647. Capping at each digit also keeps the int64_t from
        // overflowing on a long run of digits.
        value = std::min<int64_t>(value * 10 + (*at - '0'), int64_t{INT_MAX} + 1);
    }
    number = std::clamp<int64_t>(negative ? -value : value, INT_MIN, INT_MAX);
    return true;
}

// "<done> <word> <all>" as "%d %*s %d" reads it.
bool ReadProgress(const char* text, int64_t& done, int64_t& all) {
    // "12 of 40" gives 12, skips "of" and gives 40. "12/40" fails: "/40" is taken as the word and
    // no second number follows. done may already be set when this returns false, so callers must
    // check the result first.
    const char* at = text;
    if (!ReadNumber(at, done)) {
        return false;
    }
    while (IsBlank(*at)) {
        ++at;
    }
    if (*at == '\0') {
        return false;
    }
    while (*at != '\0' && !IsBlank(*at)) {
        ++at;
    }
    return ReadNumber(at, all);
}

// On the bar itself: the dialog's setValue would process events inside the
// request, and starts its timer that shows the dialog again once hidden.
void SetBarValue(CHVProgressDlg& progress, int value) {
    if (auto* bar = progress.findChild<QProgressBar*>()) {
        bar->setValue(value);
    }
}

}  // namespace kh_xml_import_dlg

void ReportImportProgress(CNBRequest* message) {
    CHVProgressDlg* progress = g_pImportProgressDlg;
    // The factory makes each progress message as the request's own response
    // kind, marked as progress.
    auto* status = dynamic_cast<CNBRequestResponse*>(message);
    if (progress == nullptr) {
        return;
    }
    // A message of another kind leaves text null, and then the window is just repainted.
    const char* text = status != nullptr ? status->GetMessageText().GetText() : nullptr;
    if (text != nullptr && *text != '\0') {
        int64_t done = 0;
        int64_t all = 0;
        // "52 of 40" sets the maximum to 40 and the bar to 40. "5 of 0" fails the test on all and
        // is shown as the label. ReadNumber keeps both numbers within int, so the casts lose
        // nothing.
        if (kh_xml_import_dlg::ReadProgress(text, done, all) && all > 0) {
            progress->setMaximum(static_cast<int>(all));
            kh_xml_import_dlg::SetBarValue(*progress,
                                           static_cast<int>(std::clamp<int64_t>(done, 0, all)));
        } else {
            progress->SetLabelTextElided(NBToQString(text));
        }
    }
    if (progress->isVisible()) {
        // repaint() draws at once, without waiting for the event loop, which does not run during
        // the request.
        progress->repaint();
    }
}

CKHXMLImportDlg::CKHXMLImportDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHXMLImport(parent, "XML Import", true, kh_xml_import_dlg::kFlags), m_pDoc(doc) {
    InitDialog();
}

CKHXMLImportDlg::~CKHXMLImportDlg() {
    // A second import dialog would have put its own progress window in the global, and that one
    // must stay. Clearing comes before the delete so that the callback cannot find a destroyed
    // window.
    if (g_pImportProgressDlg == m_pProgress) {
        g_pImportProgressDlg = nullptr;
    }
    delete m_pProgress;
}

void CKHXMLImportDlg::InitDialog() {
    setWindowTitle(QStringLiteral("XML Import"));
    // Both buttons wait for slotBrowse, since m_labelFile holds no chosen path yet.
    m_buttonImport->setEnabled(false);
    m_buttonValidate->setEnabled(false);

    const CNBString caption("XML Import");
    m_pProgress = new CHVProgressDlg(this, &caption, QString(), false, QString(), nullptr);
    g_pImportProgressDlg = m_pProgress;
    // With auto close on, the reset() below and any later one would hide the window; here accept()
    // decides when it is hidden.
    m_pProgress->setAutoClose(false);
    // The bar stays at its end when the import is done.
    m_pProgress->setAutoReset(false);
    // Shown only while an import runs, never by Qt's own timer.
    m_pProgress->reset();
    m_pProgress->hide();
    m_pProgress->setWindowTitle(QStringLiteral("XML Import"));

    connect(m_buttonBrowse, &QPushButton::clicked, this, &CKHXMLImportDlg::slotBrowse);
    connect(m_buttonValidate, &QPushButton::clicked, this, &CKHXMLImportDlg::slotValidate);
}

int CKHXMLImportDlg::exec() {
    const int32_t result = NBRunModal(*this);
    // Result 2 is turned into Rejected, as in the export dialog.
    return result == 2 ? QDialog::Rejected : result;
}

void CKHXMLImportDlg::slotBrowse() {
    const QString path = NBDesktop().GetOpenFileName(
        this, QStringLiteral("Choose a file to open"), QDir::currentPath(),
        QStringLiteral("XML Files (*.xml);;All Files (*.*)"));
    // Cancelling keeps an earlier choice and the state of the buttons.
    if (path.isEmpty()) {
        return;
    }
    m_labelFile->setText(path);
    m_buttonImport->setEnabled(true);
    m_buttonValidate->setEnabled(true);
}

void CKHXMLImportDlg::ShowMessages() {
    // Uses m_pDoc without a test, so callers must rule out null first, as both do. It must run
    // before another request can replace the last error text.
    CKHXMLImportErrorDlg messages(m_pDoc, NBToQString(m_pDoc->GetComms()->GetLastErrorText()),
                                  this);
    messages.exec();
}

void CKHXMLImportDlg::slotValidate() {
    if (m_pDoc == nullptr) {
        return;
    }
    bool valid = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        // The true asks for a check only, and the empty callback leaves the progress window out of
        // it.
        valid = m_pDoc->GetComms()->ImportXMLFile(NBFromQString(m_labelFile->text()), true, {});
    }
    if (valid) {
        ShowMessageBox(QStringLiteral("     The XML file is valid.        "), this,
                       QMessageBox::Information, nullptr, QStringLiteral("XML Import Validation"));
    } else {
        ShowMessages();
    }
}

void CKHXMLImportDlg::accept() {
    if (m_pDoc == nullptr) {
        QDialog::accept();
        return;
    }
    m_pProgress->show();
    // The window is reused, so the bar may still stand where an earlier run left it.
    kh_xml_import_dlg::SetBarValue(*m_pProgress, 0);
    // Mapped and painted once before the request, so that its repaints
    // inside it reach the screen.
    QCoreApplication::processEvents();
    bool imported = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        imported = m_pDoc->GetComms()->ImportXMLFile(NBFromQString(m_labelFile->text()), false,
                                                     ReportImportProgress);
    }
    // The maximum is the one the last numeric progress message set, or the initial one if none
    // came.
    kh_xml_import_dlg::SetBarValue(*m_pProgress, m_pProgress->maximum());
    m_pProgress->hide();
    // Lets the hiding take effect before the message list opens or the dialog closes.
    QCoreApplication::processEvents();
    if (!imported) {
        ShowMessages();
    }
    QDialog::accept();
}

void CKHXMLImportDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_pDoc != nullptr) {
        m_pDoc->ShowHelp("import.html", this);
        event->accept();
        return;
    }
    KHXMLImport::keyPressEvent(event);
}
