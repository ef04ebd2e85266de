#pragma once
// A long text (such as what the account server said while it created its
// tables) in a scrollable field with OK and Help. It makes no connections;
// CKHScrollableMessageDlg gives the buttons their meaning.

#include <QDialog>

class QPushButton;
class QTextEdit;

class KHScrollableMessage : public QDialog {
    Q_OBJECT

public:
    explicit KHScrollableMessage(QWidget* parent = nullptr, const char* name = nullptr,
                                 bool modal = false, Qt::WindowFlags flags = {});

    QTextEdit* m_pEdit;
    QPushButton* m_pOKBtn;
    QPushButton* m_pHelpBtn;

protected slots:
    virtual void languageChange();
};
