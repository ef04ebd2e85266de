#pragma once
// The account server's report on a trial connection to an RDBMS, read-only,
// with Close. CKHTestRDBMSConnectionDlg runs the trial.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTextEdit;

class TestRDBMSConnection : public QDialog {
    Q_OBJECT

public:
    explicit TestRDBMSConnection(QWidget* parent = nullptr, const char* name = nullptr,
                                 bool modal = false, Qt::WindowFlags flags = {});

    QGroupBox* groupBox1;
    QTextEdit* m_editResult;
    QPushButton* m_buttonClose;

protected slots:
    virtual void languageChange();
};
