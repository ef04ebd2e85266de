#pragma once
// CChangePassword: the question at exit while the server's local
// administrator password is still the one every installation starts with:
// Yes (1) opens the server options to change it, No (2) lets the program
// end. "Don't ask me about this again" is read after either answer; the
// program sends it with its logoff, and the server stops asking.
//
//     CChangePassword ask(frame);
//     const int32_t answer = ask.DoModal();
//     app.m_bDoNotWarn = ask.GetDoNotAsk();

#include <cstdint>

#include <QDialog>

class CNBButton;

class CChangePassword : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdDoNotAsk = 1173;
    static constexpr int32_t kIdYes = 1;
    static constexpr int32_t kIdNo = 2;
    static constexpr char kWarning[] =
        "WARNING:  The default local NBPro admin password for all installations of Nimbra Pro is "
        "the same.  It is recommended that you change the local NBPro admin password to prevent "
        "unwanted users from accessing your project(s).";
    static constexpr char kQuestion[] = "Do you want to change the local NBPro admin password now?";
    static constexpr char kHelpPage[] = "Default_password.html";

    explicit CChangePassword(QWidget* parent);

    // 1 Yes, 2 No (also Escape and the close box).
    int32_t DoModal();
    bool GetDoNotAsk() const { return m_bDoNotAsk; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CNBButton* m_pDoNotAsk;
    bool m_bDoNotAsk = false;
};
