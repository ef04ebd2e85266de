/*
 * Runs an operation on a worker thread behind a modal dialog and shows its texts as they arrive;
 * the derived dialog uses this to test an RDBMS connection through the server. DoModal starts the
 * worker and a poll timer, the worker puts texts and a result into the hand-over, and Drain moves
 * the texts to the screen. EndWorker joins the thread, collects what is left and unlocks OK.
 * Whether the thread is joinable serves as the running state, so the dialog counts as busy until
 * the join and not just until Run returns.
 */
#include "serveradmin/storage/test_connection_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/wire/backend.h"
#include "messages/admin/rdbms_messages.h"
#include "serveradmin/shell/admin_app.h"

CStatusProgressDialog::CStatusProgressDialog(QWidget* parent, int32_t pollMs) : QDialog(parent) {
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(260), units.ToPixelsY(180));
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    m_pGroup = new CNBGroupBox(this);
    place(m_pGroup, kIdGroup, QRect(7, 7, 246, 144));
    m_pResults = new QPlainTextEdit(this);
    m_pResults->setReadOnly(true);
    m_pResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    place(m_pResults, kIdResults, QRect(14, 20, 232, 124));
    m_pOk = new CNBButton(this);
    m_pOk->setText(QStringLiteral("OK"));
    m_pOk->setDefault(true);
    place(m_pOk, kIdOk, QRect(105, 159, 50, 14));
    connect(m_pOk, &QPushButton::clicked, this, [this] { done(kIdOk); });
    auto* help = new CNBButton(this);
    help->setText(QStringLiteral("Help"));
    help->setAutoDefault(false);
    place(help, kIdHelp, QRect(203, 159, 50, 14));
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    m_pPoll = new QTimer(this);
    m_pPoll->setInterval(pollMs);
    connect(m_pPoll, &QTimer::timeout, this, &CStatusProgressDialog::Drain);
}

CStatusProgressDialog::~CStatusProgressDialog() {
    // A runner that left the dialog early must not leave the worker behind.
    if (m_worker.joinable()) {
        m_worker.join();
        NBAdminApp().m_bConnectionInUse.store(false);
    }
}

void CStatusProgressDialog::SetTexts(const char* caption, const char* groupCaption,
                                     const char* firstText) {
    setWindowTitle(NBToQString(caption));
    m_pGroup->setTitle(NBToQString(groupCaption));
    m_strFirstText.Assign(firstText != nullptr ? firstText : "");
}

// The first text goes in before the worker starts, so it stands above whatever the worker reports.
int32_t CStatusProgressDialog::DoModal() {
    AppendText(m_strFirstText.GetText());
    StartWorker();
    const int32_t result = NBRunModal(*this);
    // If the modal run ends before a tick has joined the worker, the join happens here, so
    // m_nTestResult is set when the caller reads it.
    if (m_worker.joinable()) {
        EndWorker();
    }
    return result;
}

void CStatusProgressDialog::StartWorker() {
    m_pOk->setEnabled(false);
    m_handover.Reset();
    m_pWait = std::make_unique<CNBWaitCursor>();
    // Before the thread starts, so no tick can slip in before its request.
    NBAdminApp().m_bConnectionInUse.store(true);
    // Finish comes after Run has returned, so a hand-over that is done holds the final result.
    m_worker = std::thread([this] {
        Run();
        m_handover.Finish(m_nRunResult);
    });
    m_pPoll->start();
}

void CStatusProgressDialog::Drain() {
    for (const std::string& text : m_handover.TakeTexts()) {
        AppendText(text.c_str());
    }
    // The joinable test keeps EndWorker from joining a second time, which std::thread answers with
    // an exception.
    if (m_handover.IsDone() && m_worker.joinable()) {
        EndWorker();
    }
}

void CStatusProgressDialog::EndWorker() {
    m_worker.join();
    m_pPoll->stop();
    // Cleared after the join, when the worker can no longer be using the connection.
    NBAdminApp().m_bConnectionInUse.store(false);
    // Texts appended just before the end.
    for (const std::string& text : m_handover.TakeTexts()) {
        AppendText(text.c_str());
    }
    m_nTestResult = m_handover.GetResult();
    m_pWait.reset();
    // The hook runs while OK is still disabled, so what it stores is in place before the user can
    // leave.
    OnRunEnded();
    m_pOk->setEnabled(true);
}

void CStatusProgressDialog::AppendText(const char* text) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    QString shown = NBToQString(text);
    // Pairs go first. Replacing single returns first would turn "\r\n" into "\n\n" and double each
    // line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor end = m_pResults->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(shown);
    // Moves the visible cursor to the end as well, which scrolls the newest text into view.
    m_pResults->setTextCursor(end);
}

QString CStatusProgressDialog::GetResultsText() const {
    return m_pResults->toPlainText();
}

// OK calls this, and Escape reaches it through QDialog's reject, so one test holds both back while
// the worker runs.
void CStatusProgressDialog::done(int result) {
    if (IsRunning()) {
        return;
    }
    QDialog::done(result);
}

void CStatusProgressDialog::closeEvent(QCloseEvent* event) {
    if (IsRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CStatusProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------ the test

CTestConnectionStatusProgressDialog::CTestConnectionStatusProgressDialog(
    QWidget* parent, const CNBDbRDBMSConnection& connection, int32_t pollMs, int32_t locationKind)
    : CStatusProgressDialog(parent, pollMs), m_nLocationKind(locationKind) {
    m_connection.CopyFrom(connection);
    // Read here, before the worker exists, so that Run takes the id from a member and not from the
    // backend.
    m_nSessionId = NBAdminApp().GetBackend().GetSessionId();
}

void CTestConnectionStatusProgressDialog::Run() {
    CNimbraAdminApp& app = NBAdminApp();
    CNBBackendServer& backend = app.GetBackend();
    CNBRequestTestConnection request;
    request.m_connection.CopyFrom(m_connection);
    request.m_nLocationKind = m_nLocationKind;
    request.SetSessionId(m_nSessionId);
    app.m_bRequestSent.store(true);
    std::unique_ptr<CNBRequest> response;
    // The callback runs inside this call, on the worker thread, so it appends to the hand-over and
    // leaves the text control alone.
    const bool succeeded =
        backend.TransactDefault(&request, response, [this](CNBRequest* progress) {
            auto* status = dynamic_cast<CNBRequestStatusResponse*>(progress);
            if (status != nullptr) {
                m_handover.Append(status->GetMessageText().GetText());
            }
        });
    // The id is kept for a failed answer too. OnRunEnded reads it after the join, so the plain
    // member needs no lock.
    if (response != nullptr) {
        m_nAnswerSessionId = response->GetSessionId();
    }
    auto* answer = dynamic_cast<CNBRequestTestConnectionResp*>(response.get());
    if (succeeded && answer != nullptr) {
        SetRunResult(answer->m_nResult);
        m_handover.Append(answer->m_strReport.GetText());
    } else {
        // No result is set on this path, so m_nRunResult keeps its initial 1 and the test counts
        // as failed.
        CNBString text;
        backend.GetStatusText(text);
        m_handover.Append(text.GetText());
    }
}

void CTestConnectionStatusProgressDialog::OnRunEnded() {
    // The starting value 0 means that no answer came; the backend then keeps the id it has.
    if (m_nAnswerSessionId > 0) {
        NBAdminApp().GetBackend().SetSessionId(m_nAnswerSessionId);
    }
}

void CTestConnectionStatusProgressDialog::OnHelp() {
    NBAdminApp().WinHelp(kHelpPage);
}

int32_t NBShowTestConnection(QWidget* parent, const CNBDbRDBMSConnection& connection,
                             int32_t locationKind) {
    CTestConnectionStatusProgressDialog test(parent, connection,
                                             CStatusProgressDialog::kDefaultPollMs, locationKind);
    test.SetTexts(CTestConnectionStatusProgressDialog::kCaption,
                  CTestConnectionStatusProgressDialog::kGroupCaption,
                  CTestConnectionStatusProgressDialog::kFirstText);
    test.m_nTestResult = 1;
    test.DoModal();
    return test.m_nTestResult;
}
