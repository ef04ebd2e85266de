#pragma once
// The warnings of the closing check. Yes accepts; No, Escape and the close
// box reject. Whatever the answer, a checked "Don't ask me about this again"
// clears m_bAskAgain, which the caller reads after exec().
//
//     CKHConfirmDefaultAdminPasswdDlg ask(this);
//     const bool change = ask.exec() == QDialog::Accepted;
//     if (!ask.m_bAskAgain) { ... switch the warning off ... }

#include "accountserver/admin/forms/kh_confirm_default_passwd.h"

class CKHConfirmDefaultAdminPasswdDlg : public ConfirmDefaultAdminPasswd {
    Q_OBJECT

public:
    explicit CKHConfirmDefaultAdminPasswdDlg(QWidget* parent);

    bool m_bAskAgain = true;

public slots:
    int exec() override;
    void accept() override;
    void reject() override;
};

class CKHConfirmDefaultCommPasswdDlg : public ConfirmDefaultCommPasswd {
    Q_OBJECT

public:
    explicit CKHConfirmDefaultCommPasswdDlg(QWidget* parent);

    bool m_bAskAgain = true;

public slots:
    int exec() override;
    void accept() override;
    void reject() override;
};
