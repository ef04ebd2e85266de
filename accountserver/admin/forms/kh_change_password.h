#pragma once
// The form in which a new password is typed twice when the account server
// demands a change at logon. It makes no connections; CKHChangePasswordDlg
// gives OK and Cancel their meaning.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class KHChangePassword : public QDialog {
    Q_OBJECT

public:
    explicit KHChangePassword(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

    QLabel* textLabel3;
    QLabel* textLabel2;
    QLineEdit* m_lineeditNewPassword;
    QLineEdit* m_lineeditConfirmPassword;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;

protected slots:
    virtual void languageChange();
};
