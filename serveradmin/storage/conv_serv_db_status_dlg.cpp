#include "serveradmin/storage/conv_serv_db_status_dlg.h"

#include <memory>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/conv_serv_db_end.h"

namespace {

// The notes keep their CR LF line ends; the edit shows plain line breaks.
QString ConvNotesForDisplay(const CNBString& notes) {
    QString text = NBToQString(notes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void AppendConvLine(CNBString& text, const char* line) {
    if (!text.IsEmpty()) {
        text += "\r\n";
    }
    text += line;
}

}  // namespace

CConvServDbStatusDlg::CConvServDbStatusDlg(QWidget* parent, int32_t pollMs)
    : QDialog(parent), m_nPollMs(pollMs) {
    setWindowTitle(QString::fromLatin1(kCaption));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(260), units.ToPixelsY(170));
    auto* label = new CNBStatic(this);
    label->setText(QStringLiteral("Conversion Notes:"));
    NBSetControlId(label, 1318);
    label->setGeometry(units.ToPixels(QRect(7, 7, 120, 8)));
    m_pNotes = new QPlainTextEdit(this);
    NBSetControlId(m_pNotes, kIdNotes);
    m_pNotes->setReadOnly(true);
    m_pNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pNotes->setGeometry(units.ToPixels(QRect(7, 18, 246, 124)));
    auto* close = new CNBButton(this);
    close->setText(QStringLiteral("Close"));
    NBSetControlId(close, kIdClose);
    close->setGeometry(units.ToPixels(QRect(105, 149, 50, 14)));
    close->setDefault(true);
    m_pClose = close;
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnClose(); });
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CConvServDbStatusDlg::SetSession(const CServerDbLocation& destination) {
    destination.CopyTo(m_destination);
    m_bSessionSet = true;
}

int32_t CConvServDbStatusDlg::DoModal() {
    if (!m_bSessionSet) {
        return 3;
    }
    m_pClose->setEnabled(false);
    m_timer.start(m_nPollMs);
    const int32_t result = NBRunModal(*this);
    m_timer.stop();
    return result;
}

void CConvServDbStatusDlg::OnTimer() {
    // A Test Connection worker owns the connection meanwhile; a poll that
    // waits for its answer lets the next tick in.
    if (m_bInPoll || NBAdminApp().m_bConnectionInUse.load()) {
        return;
    }
    PollStatus();
}

void CConvServDbStatusDlg::PollStatus() {
    m_bInPoll = true;
    CNBReqAdminGetServerDbConvertStatus request;
    std::unique_ptr<CNBRequest> answer;
    const bool answered = NBAdminApp().Transact(&request, answer);
    TakeStatusAnswer(answered, answer.get());
    m_bInPoll = false;
}

void CConvServDbStatusDlg::TakeStatusAnswer(bool answered, const CNBRequest* answer) {
    CNBString text;
    bool ended = false;
    const auto* status = dynamic_cast<const CNBReqAdminGetServerDbConvertStatusResp*>(answer);
    if (answered && status != nullptr) {
        m_nStatus = status->m_nConvertStatus;
        text = status->m_strNotes;
        if (m_nStatus < kStatusRunning || m_nStatus > kStatusUnknown) {
            m_nStatus = kStatusUnknown;
            AppendConvLine(text, kInvalidStatus);
            ++m_nFailureCount;
        } else if (m_nStatus == kStatusRunning) {
            m_nFailureCount = 0;
        } else if (m_nStatus == kStatusUnknown) {
            AppendConvLine(text, kUnknownStatus);
            ++m_nFailureCount;
        } else {
            m_nFailureCount = 0;
            ended = true;
        }
    } else {
        NBAdminApp().GetFailureText(answer, text);
        m_nStatus = kStatusUnknown;
        ++m_nFailureCount;
    }
    if (!text.IsEmpty()) {
        m_strNotes += text;
        if (!ended) {
            m_strNotes += "\r\n";
        }
    }
    if (ended) {
        StopPolling();
    } else if (m_nFailureCount >= kMaxFailures) {
        m_strNotes += kTooManyFailures;
        m_bPollingAborted = true;
        StopPolling();
    }
    m_pNotes->setPlainText(ConvNotesForDisplay(m_strNotes));
    m_pNotes->verticalScrollBar()->setValue(m_pNotes->verticalScrollBar()->maximum());
}

void CConvServDbStatusDlg::StopPolling() {
    m_timer.stop();
    m_pClose->setEnabled(true);
}

bool CConvServDbStatusDlg::SendEnd(bool useConverted) {
    m_bEndRequestSent = true;
    return NBEndServerDbConversion(useConverted, &m_destination);
}

void CConvServDbStatusDlg::OnClose() {
    if (IsPolling()) {
        return;
    }
    if (m_nStatus == kStatusDone) {
        const bool use = NBMessageBox(kUseConvertedQuestion, kMbYesNo) == kIdYes;
        if (!SendEnd(use)) {
            if (use) {
                return;
            }
        } else if (use) {
            m_nUsedConverted = 1;
            done(1);
            return;
        }
        done(2);
        return;
    }
    if (m_nStatus == kStatusFailed) {
        // The failed conversion still holds the lock that keeps users out.
        SendEnd(false);
    }
    done(2);
}

void CConvServDbStatusDlg::reject() {
    OnClose();
}

void CConvServDbStatusDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
