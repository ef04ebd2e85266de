#pragma once
// The two warnings the main window may show as it closes: the Administrator
// still has the password every installation starts with, or the server
// communications password is still blank. Each has the warning, a box that
// stops it for good, and Yes (accept()) and No (reject()); they differ only
// in name, size and text.

#include <QDialog>
#include <QSize>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class KHDefaultPasswdWarning : public QDialog {
    Q_OBJECT

public:
    QLabel* m_plabelDescription;
    QCheckBox* m_pcheckNotAskAgain;
    QPushButton* m_ppushYes;
    QPushButton* m_ppushNo;

protected:
    KHDefaultPasswdWarning(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                           const char* warning, QSize size);

    QHBoxLayout* m_playoutOkCancel;

protected slots:
    virtual void languageChange();

private:
    const char* m_pWarning;
};

class ConfirmDefaultAdminPasswd : public KHDefaultPasswdWarning {
    Q_OBJECT

public:
    static constexpr char kWarning[] =
        "WARNING: All installations of the Keyholm use \nthe same Administrator password. It is "
        "recommended that you \nchange the Administrator password to prevent unwanted users \nfrom "
        "accessing the database.\n\nDo you want to change the Administrator password now?";

    explicit ConfirmDefaultAdminPasswd(QWidget* parent = nullptr, const char* name = nullptr,
                                       bool modal = false, Qt::WindowFlags flags = {});
};

class ConfirmDefaultCommPasswd : public KHDefaultPasswdWarning {
    Q_OBJECT

public:
    static constexpr char kWarning[] =
        "WARNING: All installations of the Keyholm use a blank server \ncommunications password. "
        "It is recommended that you change the server \ncommunications password to prevent "
        "unwanted applications from accessing \nthe keyholm.\n\nDo you want to change the keyholm "
        "communications password now?";

    explicit ConfirmDefaultCommPasswd(QWidget* parent = nullptr, const char* name = nullptr,
                                      bool modal = false, Qt::WindowFlags flags = {});
};
