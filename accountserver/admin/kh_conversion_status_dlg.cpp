/*
 * Polls the account server on a Qt timer for the state of a conversion and writes the answers into
 * a notes field. Setup() has to come before exec(), which returns 0 at once without a document and
 * otherwise starts the timer and blocks in the modal loop. timerEvent() hands each tick of that
 * timer to Poll(), which sorts the answer into running, ended or failed request, counts the
 * failures and, at the end, stops the timer and enables Close. slotOnCloseButton() then turns the
 * last status into the dialog's result.
 */
#include "accountserver/admin/kh_conversion_status_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimerEvent>

#include <memory>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_conversion_status_dlg {

// A title bar without a system menu: the frame offers no close button.
constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

constexpr char kStatusFailed[] =
    "The attempt to determine the server database conversion status failed.";
constexpr char kGivingUp[] =
    "The maximum number of server status request failures has been exceeded.  Aborting "
    "conversion status retrieval.";
constexpr char kConvertedEnds[] =
    "The database was converted successfully.  The keyholm admin application will now "
    "end.\r\nThe server must be restarted before servers and users can resume normal logins.";

}  // namespace kh_conversion_status_dlg

// A period of zero or less becomes 1000 ms; a timer of 0 ms would fire whenever the event loop is
// idle and send requests without a pause.
CKHConversionStatusDlg::CKHConversionStatusDlg(QWidget* parent, int32_t periodMs)
    : ConversionStatus(parent, nullptr, true, kh_conversion_status_dlg::kFlags),
      m_nPeriodMs(periodMs > 0 ? periodMs : 1000) {
    m_editNotes->setReadOnly(true);
    m_editNotes->setAcceptRichText(false);
}

CKHConversionStatusDlg::~CKHConversionStatusDlg() {
    StopPolling();
}

void CKHConversionStatusDlg::Setup(CKHAdminDoc* doc, bool useConverted) {
    m_pDoc = doc;
    m_bUseConverted = useConverted;
}

int CKHConversionStatusDlg::exec() {
    if (m_pDoc == nullptr) {
        return 0;
    }
    m_buttonClose->setEnabled(false);
    // UniqueConnection keeps a second exec() from connecting the slot again, which would run it
    // twice for one click.
    connect(m_buttonClose, &QPushButton::clicked, this, &CKHConversionStatusDlg::slotOnCloseButton,
            Qt::UniqueConnection);
    if (m_nTimerId == 0) {
        m_nTimerId = startTimer(m_nPeriodMs);
    }
    const int32_t result = NBRunModal(*this);
    StopPolling();
    // Callers compare with the QDialog codes, so a modal result of 2 is passed on as Rejected.
    return result == 2 ? QDialog::Rejected : result;
}

void CKHConversionStatusDlg::Poll() {
    if (m_pDoc == nullptr) {
        return;
    }
    CKHAdminComms* comms = m_pDoc->GetComms();
    CKHAdminRequestGetServerDBConvertStatus request;
    std::unique_ptr<CNBRequest> answer;
    const bool sent = comms->HandleSendRequest(&request, &answer, {}, false, false, nullptr);
    // The cast also gives null for an answer of another type, which is then handled like a request
    // that was not sent.
    const auto* status =
        sent ? dynamic_cast<const CKHAdminRequestGetServerDBConvertStatusResp*>(answer.get())
             : nullptr;
    QString note;
    bool ended = false;
    if (status != nullptr) {
        m_nStatus = status->m_nStatus;
        note = NBToQString(status->m_strNotes);
        if (m_nStatus == kRunning) {
            // A valid answer ends the run of failures: after two failures and one running answer,
            // three more in a row are needed to give up.
            m_nFailures = 0;
        } else if (m_nStatus == kSucceeded || m_nStatus == kFailed) {
            m_nFailures = 0;
            ended = true;
        } else {
            // An answer with a status other than 12, 13 or 14 counts as a failure too. Its note is
            // kept and the failure text follows on a line of its own.
            m_nStatus = kNotObtained;
            if (!note.isEmpty()) {
                note += QStringLiteral("\r\n");
            }
            note += tr(kh_conversion_status_dlg::kStatusFailed);
            ++m_nFailures;
        }
    } else {
        // The connection keeps the server's text of a refused answer, else
        // its own.
        note = NBToQString(comms->GetLastErrorText());
        if (note.isEmpty()) {
            note = tr(kh_conversion_status_dlg::kStatusFailed);
        }
        m_nStatus = kNotObtained;
        ++m_nFailures;
    }
    if (!note.isEmpty()) {
        // The added break lets the next note, or the giving-up text, start on a new line; the note
        // that ends the conversion is the last one and gets none.
        AppendNote(ended ? note : note + QStringLiteral("\r\n"));
    }
    if (!ended && m_nFailures >= kMaxFailures) {
        AppendNote(tr(kh_conversion_status_dlg::kGivingUp));
    }
    if (ended || m_nFailures >= kMaxFailures) {
        StopPolling();
        // This is set after a failure as well, so the flag tells something only together with an
        // accepted exec().
        m_bEndsProgram = m_bUseConverted;
        m_buttonClose->setEnabled(true);
    }
}

void CKHConversionStatusDlg::AppendNote(const QString& note) {
    // The server's notes are text, never markup.
    QString text = note;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A separate cursor moved to the end appends the text wherever the user has clicked or
    // selected. insertText() starts a new block at each line feed, so the CR LF pairs are reduced
    // beforehand.
    QTextCursor cursor(m_editNotes->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_editNotes->setTextCursor(cursor);
    m_editNotes->ensureCursorVisible();
}

void CKHConversionStatusDlg::StopPolling() {
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
}

void CKHConversionStatusDlg::timerEvent(QTimerEvent* event) {
    // An id of 0 means that no timer runs; ticks of other timers belong to the base class.
    if (event->timerId() != m_nTimerId || m_nTimerId == 0) {
        ConversionStatus::timerEvent(event);
        return;
    }
    Poll();
}

void CKHConversionStatusDlg::slotOnCloseButton() {
    if (m_nStatus == kSucceeded && m_bUseConverted) {
        const int answer = ShowButtonMessageBox(tr(kh_conversion_status_dlg::kConvertedEnds), this,
                                                QMessageBox::Information, "OK", nullptr, nullptr,
                                                tr("Note"), 0, -1);
        // Only the answer 0, the OK button, closes the dialog; otherwise it stays open and Close
        // can be pressed again.
        if (answer == 0) {
            accept();
        }
        return;
    }
    if (m_nStatus == kSucceeded) {
        accept();
        return;
    }
    // Reached after a failed conversion and after giving up on the status requests.
    reject();
}

void CKHConversionStatusDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape, so the key is swallowed here, also after the conversion has
    // ended.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ConversionStatus::keyPressEvent(event);
}

void CKHConversionStatusDlg::closeEvent(QCloseEvent* event) {
    // Only Close ends the dialog: a conversion being followed is never left
    // without its outcome.
    event->ignore();
}
