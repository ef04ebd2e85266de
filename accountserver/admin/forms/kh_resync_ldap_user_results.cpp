#include "accountserver/admin/forms/kh_resync_ldap_user_results.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>

KHResyncLDAPUserResults::KHResyncLDAPUserResults(QWidget* parent, const char* name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHResyncLDAPUserResults"));
    setModal(modal);

    KHResyncLDAPUserResultsLayout = new QGridLayout(this);
    KHResyncLDAPUserResultsLayout->setObjectName(QStringLiteral("KHResyncLDAPUserResultsLayout"));
    KHResyncLDAPUserResultsLayout->setContentsMargins(11, 11, 11, 11);
    KHResyncLDAPUserResultsLayout->setSpacing(6);

    m_plistviewResults = new QTreeWidget(this);
    m_plistviewResults->setObjectName(QStringLiteral("m_plistviewResults"));
    m_plistviewResults->setColumnCount(3);
    m_plistviewResults->setRootIsDecorated(false);
    m_plistviewResults->setUniformRowHeights(true);
    m_plistviewResults->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_plistviewResults->header()->setStretchLastSection(false);
    KHResyncLDAPUserResultsLayout->addWidget(m_plistviewResults, 0, 0);

    layout1 = new QHBoxLayout();
    layout1->setObjectName(QStringLiteral("layout1"));
    layout1->setSpacing(6);
    spacer1 = new QSpacerItem(101, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout1->addItem(spacer1);
    m_pbuttonReassociate = new QPushButton(this);
    m_pbuttonReassociate->setObjectName(QStringLiteral("m_pbuttonReassociate"));
    layout1->addWidget(m_pbuttonReassociate);
    m_pbuttonClose = new QPushButton(this);
    m_pbuttonClose->setObjectName(QStringLiteral("m_pbuttonClose"));
    layout1->addWidget(m_pbuttonClose);
    KHResyncLDAPUserResultsLayout->addLayout(layout1, 1, 0);

    languageChange();
    resize(QSize(692, 173).expandedTo(minimumSizeHint()));

    connect(m_pbuttonClose, &QPushButton::clicked, this, &QDialog::accept);
}

void KHResyncLDAPUserResults::languageChange() {
    setWindowTitle(tr("Re-sync LDAP Users"));
    m_plistviewResults->setHeaderLabels({tr("User"), tr("Server"), tr("Error")});
    m_pbuttonReassociate->setText(tr("Re-associate with LDAP"));
    m_pbuttonClose->setText(tr("Close"));
}
