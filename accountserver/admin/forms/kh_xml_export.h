#pragma once
// The XML export form: whether the passwords go encrypted, Export and
// Cancel. CKHXMLExportDlg chooses the file and sends the request.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class KHXMLExport : public QDialog {
    Q_OBJECT

public:
    explicit KHXMLExport(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QGroupBox* m_groupOptions;
    QCheckBox* m_checkEncrpyPasswd;
    QPushButton* m_buttonExport;
    QPushButton* m_buttonCancel;
    QVBoxLayout* KHXMLExportLayout;
    QHBoxLayout* m_playoutOkCancel;
    QSpacerItem* spacer1;
    QSpacerItem* spacer2;

protected slots:
    virtual void languageChange();
};
