#pragma once
// The server list dialog's form: the saved account servers in a list with Up
// and Down beside it, Add, Edit and Delete under it, Find and Close at the
// bottom. The dialog class gives it its behaviour.

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class KHSetupServer : public QDialog {
    Q_OBJECT

public:
    explicit KHSetupServer(QWidget* parent = nullptr, const char* name = nullptr,
                           bool modal = false, Qt::WindowFlags flags = {});
    ~KHSetupServer() override = default;

    QGroupBox* groupBox36;
    QLabel* m_labelDescription;
    QListWidget* m_listServers;
    QPushButton* m_buttonUp;
    QPushButton* m_buttonDown;
    QPushButton* m_buttonAdd;
    QPushButton* m_buttonEdit;
    QPushButton* m_buttonDelete;
    QPushButton* m_buttonFind;
    QPushButton* m_buttonClose;

protected slots:
    virtual void languageChange();
};
