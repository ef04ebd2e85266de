#pragma once
// Where the help pages are read from and the browser that shows them: two
// paths, each with a Browse button, and OK (accept()) and Cancel (reject()).
// CKHHelpSettingsDlg gives the Browse buttons and OK their checks.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class KHHelpSettings : public QDialog {
    Q_OBJECT

public:
    explicit KHHelpSettings(QWidget* parent = nullptr, const char* name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = {});

    QLabel* m_plabelDescription;
    QLabel* m_plabelBrowserPath;
    QLabel* m_plabelHelpDir;
    QLineEdit* m_peditBrowserPath;
    QLineEdit* m_peditHelpDir;
    QPushButton* m_ppushBrowserPath;
    QPushButton* m_ppushHelpDir;
    QPushButton* m_ppushOk;
    QPushButton* m_ppushCancel;

protected:
    QVBoxLayout* KHHelpSettingsLayout;
    QHBoxLayout* m_playoutOkCancel;

protected slots:
    virtual void languageChange();
};
