#pragma once
// The server entry dialog's form: name, address and port of one account
// server, with OK and Cancel.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class KHEditServer : public QDialog {
    Q_OBJECT

public:
    explicit KHEditServer(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});
    ~KHEditServer() override = default;

    QLabel* m_labelName;
    QLineEdit* m_lineeditName;
    QLabel* m_labelAddress;
    QLineEdit* m_lineeditAddress;
    QLabel* m_labelPort;
    QLineEdit* m_lineeditPort;
    QPushButton* m_buttonOk;
    QPushButton* m_buttonCancel;

protected slots:
    virtual void languageChange();
};
