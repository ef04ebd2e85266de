#pragma once
// The available servers dialog's form: the account servers that answered
// discovery (address, port and the saved name), Add and Close.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTreeWidget;

class KHAvailableServers : public QDialog {
    Q_OBJECT

public:
    enum Column { kColumnAddress = 0, kColumnPort = 1, kColumnName = 2 };

    explicit KHAvailableServers(QWidget* parent = nullptr, const char* name = nullptr,
                                bool modal = false, Qt::WindowFlags flags = {});
    ~KHAvailableServers() override = default;

    QGroupBox* groupBox109;
    QTreeWidget* m_listviewServers;
    QPushButton* m_buttonAdd;
    QPushButton* m_buttonClose;

protected slots:
    virtual void languageChange();
};
