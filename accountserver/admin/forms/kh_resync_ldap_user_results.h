#pragma once
// The re-sync results window's form: the failed users, Re-associate and
// Close. Close accepts; CKHResyncLDAPUserResultsDlg gives Re-associate its
// meaning and fills the list.

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;

class KHResyncLDAPUserResults : public QDialog {
    Q_OBJECT

public:
    // A null name gives the object name "KHResyncLDAPUserResults".
    explicit KHResyncLDAPUserResults(QWidget* parent = nullptr, const char* name = nullptr,
                                     bool modal = false, Qt::WindowFlags flags = {});
    ~KHResyncLDAPUserResults() override = default;

    QTreeWidget* m_plistviewResults;
    QPushButton* m_pbuttonReassociate;
    QPushButton* m_pbuttonClose;

protected:
    QGridLayout* KHResyncLDAPUserResultsLayout;
    QHBoxLayout* layout1;
    QSpacerItem* spacer1;

protected slots:
    virtual void languageChange();
};
