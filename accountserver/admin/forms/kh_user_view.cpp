#include "accountserver/admin/forms/kh_user_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kh_user_view_form {

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace kh_user_view_form

using namespace kh_user_view_form;

KHUserView::KHUserView(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? name : "KHUserView");
    setModal(modal);
    setSizeGripEnabled(true);

    KHUserViewLayout = new QVBoxLayout(this);
    KHUserViewLayout->setObjectName("KHUserViewLayout");
    KHUserViewLayout->setContentsMargins(11, 11, 11, 11);
    KHUserViewLayout->setSpacing(6);

    groupBox21 = new QGroupBox(this);
    groupBox21->setObjectName("groupBox21");
    groupBox21Layout = new QGridLayout(groupBox21);
    groupBox21Layout->setObjectName("groupBox21Layout");
    groupBox21Layout->setContentsMargins(11, 11, 11, 11);
    groupBox21Layout->setSpacing(6);
    groupBox21Layout->setAlignment(Qt::AlignTop);

    layout4 = new QHBoxLayout();
    layout4->setObjectName("layout4");
    layout4->setContentsMargins(0, 0, 0, 0);
    layout4->setSpacing(6);
    m_buttonView = MakeButton(groupBox21, "m_buttonView");
    m_buttonAdd = MakeButton(groupBox21, "m_buttonAdd");
    m_buttonEdit = MakeButton(groupBox21, "m_buttonEdit");
    m_buttonEdit->setDefault(true);
    m_buttonDelete = MakeButton(groupBox21, "m_buttonDelete");
    m_buttonInactivate = MakeButton(groupBox21, "m_buttonInactivate");
    m_pbuttonAddLDAPUser = MakeButton(groupBox21, "m_pbuttonAddLDAPUser");
    m_pbuttonResyncLDAPUsers = MakeButton(groupBox21, "m_pbuttonResyncLDAPUsers");
    for (QPushButton* button :
         {m_buttonView, m_buttonAdd, m_buttonEdit, m_buttonDelete, m_buttonInactivate,
          m_pbuttonAddLDAPUser, m_pbuttonResyncLDAPUsers}) {
        layout4->addWidget(button);
    }
    spacer4 = new QSpacerItem(30, 31, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout4->addItem(spacer4);
    groupBox21Layout->addLayout(layout4, 0, 0);

    m_listviewUsers = new QTreeWidget(groupBox21);
    m_listviewUsers->setObjectName("m_listviewUsers");
    m_listviewUsers->setColumnCount(5);
    m_listviewUsers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listviewUsers->setAllColumnsShowFocus(true);
    m_listviewUsers->setRootIsDecorated(false);
    m_listviewUsers->setUniformRowHeights(true);
    m_listviewUsers->header()->setSortIndicatorShown(true);
    groupBox21Layout->addWidget(m_listviewUsers, 1, 0);
    KHUserViewLayout->addWidget(groupBox21);

    layout23 = new QHBoxLayout();
    layout23->setObjectName("layout23");
    layout23->setContentsMargins(0, 0, 0, 0);
    layout23->setSpacing(6);
    spacer23 = new QSpacerItem(501, 41, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout23->addItem(spacer23);
    m_buttonClose = MakeButton(this, "m_buttonClose");
    layout23->addWidget(m_buttonClose);
    KHUserViewLayout->addLayout(layout23);

    languageChange();
    resize(QSize(832, 573).expandedTo(minimumSizeHint()));

    connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::close);

    setTabOrder(m_buttonView, m_buttonAdd);
    setTabOrder(m_buttonAdd, m_buttonEdit);
    setTabOrder(m_buttonEdit, m_buttonDelete);
    setTabOrder(m_buttonDelete, m_buttonInactivate);
    setTabOrder(m_buttonInactivate, m_pbuttonAddLDAPUser);
    setTabOrder(m_pbuttonAddLDAPUser, m_pbuttonResyncLDAPUsers);
    setTabOrder(m_pbuttonResyncLDAPUsers, m_listviewUsers);
    setTabOrder(m_listviewUsers, m_buttonClose);
}

void KHUserView::languageChange() {
    setWindowTitle(tr("Global Users"));
    groupBox21->setTitle(QString());
    m_listviewUsers->setHeaderLabels(
        {tr("Name"), tr("Username"), tr("User/Customer"), tr("Keyholm Access"), tr("Status")});
    const struct {
        QPushButton* button;
        const char* text;
        const char* accel;
    } buttons[] = {
        {m_buttonView, "&View", "Alt+V"},
        {m_buttonAdd, "&Add", "Alt+A"},
        {m_buttonEdit, "&Edit", "Alt+E"},
        {m_buttonDelete, "&Delete", "Alt+D"},
        {m_buttonInactivate, "&Inactivate", "Alt+I"},
        {m_pbuttonAddLDAPUser, "Add &LDAP User", "Alt+L"},
        {m_pbuttonResyncLDAPUsers, "&Re-sync LDAP Users", "Alt+R"},
    };
    for (const auto& entry : buttons) {
        entry.button->setText(tr(entry.text));
        entry.button->setShortcut(QKeySequence(tr(entry.accel)));
    }
    m_buttonClose->setText(tr("&Close"));
}
