#pragma once
// The XML import form: the chosen file with Browse, Validate XML File,
// Import and Cancel. CKHXMLImportDlg gives Browse and Validate their meaning.

#include <QDialog>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class KHXMLImport : public QDialog {
    Q_OBJECT

public:
    explicit KHXMLImport(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QGroupBox* m_groupImportFile;
    QLabel* m_labelFile;
    QPushButton* m_buttonBrowse;
    QPushButton* m_buttonValidate;
    QPushButton* m_buttonImport;
    QPushButton* m_buttonCancel;
    QVBoxLayout* KHXMLImportLayout;
    QHBoxLayout* layout100;
    QHBoxLayout* m_playoutOkCancel;
    QSpacerItem* spacer1;
    QSpacerItem* spacer2;
    QSpacerItem* spacer3;

protected slots:
    virtual void languageChange();
};
