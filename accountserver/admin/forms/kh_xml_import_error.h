#pragma once
// The list of what the account server warned about and refused in an XML
// file, with Save As and Close. CKHXMLImportErrorDlg saves it.

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;

class KHXMLImportError : public QDialog {
    Q_OBJECT

public:
    explicit KHXMLImportError(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});

    QTextEdit* m_textErrors;
    QPushButton* m_buttonSaveAs;
    QPushButton* m_buttonClose;
    QVBoxLayout* KHXMLImportErrorLayout;
    QHBoxLayout* layout2;
    QSpacerItem* spacer1;

protected slots:
    virtual void languageChange();
};
