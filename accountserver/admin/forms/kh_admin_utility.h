#pragma once
// The main window's form: three large buttons, each in an untitled group
// with a label explaining it, an empty menu bar the window class fills and
// the status bar.

#include <QMainWindow>

class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;

class KHAdminUtility : public QMainWindow {
    Q_OBJECT
public:
    explicit KHAdminUtility(QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = Qt::Window);

    QMenuBar* m_MenuBar = nullptr;
    QGroupBox* groupBox8 = nullptr;
    QPushButton* m_buttonUsers = nullptr;
    QLabel* textLabel1 = nullptr;
    QGroupBox* buttonGroup10 = nullptr;
    QPushButton* m_buttonServerLog = nullptr;
    QLabel* m_labelServerLog = nullptr;
    QGroupBox* buttonGroup12 = nullptr;
    QPushButton* m_buttonServerOptions = nullptr;
    QLabel* m_labelServerOptions = nullptr;

protected slots:
    virtual void languageChange();
};
