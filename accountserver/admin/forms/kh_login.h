#pragma once
// The logon form: the banner, the account server box with S&etup, the user
// name and password, and Help, Connect and Cancel. CKHLoginDlg adds what the
// buttons do; only Cancel is connected here (to reject()).

#include <QDialog>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class KHLogin : public QDialog {
    Q_OBJECT

public:
    static constexpr int kBannerWidth = 412;
    static constexpr int kBannerHeight = 72;

    explicit KHLogin(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});

    QLabel* m_labelConnectBanner;
    QLabel* m_labelServer;
    QComboBox* m_comboServer;
    QPushButton* m_buttonSetup;
    QLabel* m_labelUsername;
    QLineEdit* m_lineeditUsername;
    QLabel* m_labelPassword;
    QLineEdit* m_lineeditPassword;
    QPushButton* m_buttonHelp;
    QPushButton* m_buttonConnect;
    QPushButton* m_buttonCancel;

protected:
    QVBoxLayout* m_pTopLayout;

protected slots:
    virtual void languageChange();
};
