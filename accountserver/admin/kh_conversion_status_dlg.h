#pragma once
// Follows a conversion the account server runs in the background: asks for
// its status (2109) every period and appends the notes, until it has ended
// or three requests in a row failed. Close stays disabled and Escape does
// nothing meanwhile. exec() is Accepted only after a successful conversion;
// the caller then reads GetEndsProgram().
//
//     CKHConversionStatusDlg status(this);
//     status.Setup(doc, useConverted);
//     if (status.exec() == QDialog::Accepted && status.GetEndsProgram()) { ... }

#include <cstdint>

#include "accountserver/admin/forms/kh_conversion.h"

class CKHAdminDoc;
class QCloseEvent;
class QKeyEvent;
class QTimerEvent;

class CKHConversionStatusDlg : public ConversionStatus {
    Q_OBJECT

public:
    static constexpr int32_t kRunning = 12;
    static constexpr int32_t kSucceeded = 13;
    static constexpr int32_t kFailed = 14;
    static constexpr int32_t kNotObtained = 15;
    static constexpr int32_t kMaxFailures = 3;

    explicit CKHConversionStatusDlg(QWidget* parent, int32_t periodMs = 1000);
    ~CKHConversionStatusDlg() override;

    void Setup(CKHAdminDoc* doc, bool useConverted);

    // One status request and what follows from its answer; the timer runs
    // it.
    void Poll();

    int32_t GetStatus() const { return m_nStatus; }
    int32_t GetFailures() const { return m_nFailures; }
    bool IsPolling() const { return m_nTimerId != 0; }
    bool GetEndsProgram() const { return m_bEndsProgram; }

public slots:
    int exec() override;
    void slotOnCloseButton();

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AppendNote(const QString& note);
    void StopPolling();

    CKHAdminDoc* m_pDoc = nullptr;
    int32_t m_nPeriodMs;
    int m_nTimerId = 0;
    int32_t m_nFailures = 0;
    int32_t m_nStatus = kRunning;
    bool m_bEndsProgram = false;
    bool m_bUseConverted = false;
};
