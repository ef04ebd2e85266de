#pragma once
// CConvServDbStatusDlg: follows a server-database conversion the server
// runs: polls its status (320) on a timer and shows the conversion notes
// until it has ended or four polls in a row have failed; Close then ends the
// conversion (321). After a successful conversion the administrator chooses
// whether the server runs on the converted database from its next start.
// Close after a failed conversion gives the server's administration lock
// back (321 without use), so users can log on at once; after the polls
// failed nothing is sent, since the conversion may still be running.
//
//     CConvServDbStatusDlg status(this);
//     status.SetSession(destination);
//     if (status.DoModal() == 1) { /* the converted database is used */ }

#include <cstdint>

#include <QDialog>
#include <QTimer>

#include "common/nb_string.h"
#include "model/serverdb/server_db_location.h"

class CNBRequest;
class QPlainTextEdit;
class QPushButton;

class CConvServDbStatusDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Conversion Status";
    static constexpr char kHelpPage[] = "ConvertServerDb.html";
    static constexpr char kInvalidStatus[] =
        "An invalid server database conversion status was encountered.";
    static constexpr char kUnknownStatus[] =
        "The attempt to determine the server database conversion status failed.";
    static constexpr char kTooManyFailures[] =
        "The maximum number of server status request failures has been exceeded.  Aborting "
        "conversion status retrieval.";
    static constexpr char kUseConvertedQuestion[] =
        "Do you want the Nimbra Pro server to use the converted database?\nIf you select Yes "
        "your admin session ends. Users will not be able\nto login to Nimbra until the server "
        "is restarted.";
    enum : int32_t { kIdNotes = 1317, kIdClose = 1 };
    enum : int32_t {
        kStatusRunning = 12,
        kStatusDone = 13,
        kStatusFailed = 14,
        kStatusUnknown = 15
    };
    // Polls in a row that may fail before the polling stops.
    static constexpr int32_t kMaxFailures = 4;

    explicit CConvServDbStatusDlg(QWidget* parent, int32_t pollMs = 1000);

    // The destination being converted to, sent again with a Yes.
    void SetSession(const CServerDbLocation& destination);
    // 3 without a session (nothing shown); 1 after Yes was stored, else 2.
    int32_t DoModal();
    // One status request, its answer taken as below.
    void PollStatus();
    // A poll's answer (answered: the request succeeded): its notes added,
    // the polling stopped when the conversion has ended or the failures
    // reached their limit.
    void TakeStatusAnswer(bool answered, const CNBRequest* answer);
    // Close: ends the conversion as its status asks.
    void OnClose();

    bool IsPolling() const { return m_timer.isActive(); }
    const CNBString& GetNotes() const { return m_strNotes; }
    int32_t GetUsedConverted() const { return m_nUsedConverted; }
    // Whether a 321 went out from here.
    bool EndRequestSent() const { return m_bEndRequestSent; }
    // The polls failed too often and stopped: no 321 may follow, since the
    // conversion may still run (the lock goes with the logoff).
    bool PollingAborted() const { return m_bPollingAborted; }

    int32_t m_nStatus = kStatusRunning;
    int32_t m_nUsedConverted = 0;
    int32_t m_nFailureCount = 0;

    // Escape and the close box: Close, so that they cannot leave the lock
    // held; nothing while the polls go on.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTimer();
    void StopPolling();
    // 321 with the choice; false when it failed (the failure shown).
    bool SendEnd(bool useConverted);

    QTimer m_timer;
    int32_t m_nPollMs;
    QPlainTextEdit* m_pNotes;
    QPushButton* m_pClose;
    CServerDbLocation m_destination;
    CNBString m_strNotes;
    bool m_bSessionSet = false;
    bool m_bInPoll = false;
    bool m_bEndRequestSent = false;
    bool m_bPollingAborted = false;
};
