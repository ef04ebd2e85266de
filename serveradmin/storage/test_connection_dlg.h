#pragma once
// CStatusProgressDialog: runs one operation on a worker thread while it
// stays modal and shows the operation's progress as growing text. The
// worker touches no widget: it hands its texts and its result over through
// a CNBProgressHandover, which a short timer drains on the user-interface
// thread. OK, Escape and the close box do nothing until the worker has been
// joined, and the application's connection-in-use flag is set meanwhile, so
// no timer sends on the connection the worker uses.
//
// CTestConnectionStatusProgressDialog asks the issue server to try one RDBMS
// connection (287) and shows the server's lines. Every window shows it the
// same way:
//
//     if (NBShowTestConnection(this, entered) == 0) { ... the connection works ... }

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QDialog>

#include "common/nb_string.h"
#include "common/sync/progress_handover.h"
#include "messages/admin/rdbms_messages.h"
#include "model/serverdb/rdbms_connection.h"

class CNBButton;
class CNBGroupBox;
class CNBWaitCursor;
class QPlainTextEdit;
class QTimer;

class CStatusProgressDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdResults = 1224;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdGroup = 1223;
    static constexpr int32_t kIdHelp = 9;
    static constexpr int32_t kDefaultPollMs = 50;

    explicit CStatusProgressDialog(QWidget* parent, int32_t pollMs = kDefaultPollMs);
    ~CStatusProgressDialog() override;

    // The window caption, the group box caption and the first text, set
    // before DoModal.
    void SetTexts(const char* caption, const char* groupCaption, const char* firstText);
    // Starts the worker, then runs modally; returns after the worker ended.
    int32_t DoModal();

    // Appends at the end of the results, no separator added; null appends
    // nothing. User-interface thread only.
    void AppendText(const char* text);
    // The results as shown (line ends as "\n").
    QString GetResultsText() const;
    bool IsRunning() const { return m_worker.joinable(); }

    // Set by the caller before showing (1); the operation's result after it.
    int32_t m_nTestResult = 1;

protected:
    // On the worker thread: touches no widget; reports through m_handover
    // and SetRunResult.
    virtual void Run() = 0;
    // On the user-interface thread once the worker is joined.
    virtual void OnRunEnded() {}
    virtual void OnHelp() {}
    void SetRunResult(int32_t result) { m_nRunResult = result; }

    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    CNBProgressHandover m_handover;

private:
    void StartWorker();
    void Drain();
    void EndWorker();

    QPlainTextEdit* m_pResults;
    CNBButton* m_pOk;
    CNBGroupBox* m_pGroup;
    QTimer* m_pPoll;
    CNBString m_strFirstText;
    std::thread m_worker;
    // Written by the worker before the hand-over is finished, read after.
    int32_t m_nRunResult = 1;
    std::unique_ptr<CNBWaitCursor> m_pWait;
};

class CTestConnectionStatusProgressDialog : public CStatusProgressDialog {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Test Connection";
    static constexpr char kGroupCaption[] = "Connection Results";
    static constexpr char kFirstText[] = "Testing the connection...\r\n\r\n";
    static constexpr char kHelpPage[] = "TroubleshootRDBMS.html";

    // The connection is copied; the caller's may go.
    // locationKind: what the connection stands for (a project connection,
    // the server database's location), so that the server knows whose
    // stored password the listed placeholder means.
    CTestConnectionStatusProgressDialog(QWidget* parent, const CNBDbRDBMSConnection& connection,
                                        int32_t pollMs = kDefaultPollMs,
                                        int32_t locationKind = kTestedConnection);

protected:
    void Run() override;
    void OnRunEnded() override;
    void OnHelp() override;

private:
    CNBDbRDBMSConnection m_connection;
    int32_t m_nLocationKind;
    int32_t m_nSessionId = -1;
    // The answer's session id, taken on the user-interface thread.
    int32_t m_nAnswerSessionId = 0;
};

// Shows the Test Connection dialog for the connection; the test's result,
// 0 when the connection works.
int32_t NBShowTestConnection(QWidget* parent, const CNBDbRDBMSConnection& connection,
                             int32_t locationKind = kTestedConnection);
