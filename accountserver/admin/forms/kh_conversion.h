#pragma once
// The two windows of a database conversion: the confirmation, with the
// choice to use the converted database from then on, and the running notes
// the account server reports. The forms make no connections beyond Yes and
// No; CKHConfirmServerDBConversionDlg and CKHConversionStatusDlg hold the
// behaviour.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class ConfirmServerDBConversion : public QDialog {
    Q_OBJECT

public:
    explicit ConfirmServerDBConversion(QWidget* parent = nullptr, const char* name = nullptr,
                                       bool modal = false, Qt::WindowFlags flags = {});

    QLabel* m_labelMessage;
    QCheckBox* m_checkUseNew;
    QLabel* m_labelNote;
    QLabel* m_labelBegin;
    QPushButton* m_buttonYes;
    QPushButton* m_buttonNo;

protected slots:
    virtual void languageChange();
};

class ConversionStatus : public QDialog {
    Q_OBJECT

public:
    explicit ConversionStatus(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

    QLabel* m_labelNotes;
    QTextEdit* m_editNotes;
    QPushButton* m_buttonClose;

protected slots:
    virtual void languageChange();
};
