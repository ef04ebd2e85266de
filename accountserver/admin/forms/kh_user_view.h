#pragma once
// The global users window's form: the button row, the users list and Close.

#include <QDialog>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

class KHUserView : public QDialog {
    Q_OBJECT
public:
    // A null name gives the object name "KHUserView".
    KHUserView(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
               Qt::WindowFlags flags = {});
    ~KHUserView() override = default;

    QGroupBox* groupBox21;
    QPushButton* m_buttonView;
    QPushButton* m_buttonAdd;
    QPushButton* m_buttonEdit;
    QPushButton* m_buttonDelete;
    QPushButton* m_buttonInactivate;
    QPushButton* m_pbuttonAddLDAPUser;
    QPushButton* m_pbuttonResyncLDAPUsers;
    QTreeWidget* m_listviewUsers;
    QPushButton* m_buttonClose;

protected:
    QVBoxLayout* KHUserViewLayout;
    QGridLayout* groupBox21Layout;
    QHBoxLayout* layout4;
    QSpacerItem* spacer4;
    QHBoxLayout* layout23;
    QSpacerItem* spacer23;

protected slots:
    virtual void languageChange();
};
