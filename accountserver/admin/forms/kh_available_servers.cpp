#include "accountserver/admin/forms/kh_available_servers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

KHAvailableServers::KHAvailableServers(QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHAvailableServers"));
    setModal(modal);
    setSizeGripEnabled(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);

    groupBox109 = new QGroupBox(this);
    groupBox109->setObjectName(QStringLiteral("groupBox109"));
    auto* column = new QVBoxLayout(groupBox109);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignTop);

    m_listviewServers = new QTreeWidget(groupBox109);
    m_listviewServers->setObjectName(QStringLiteral("m_listviewServers"));
    m_listviewServers->setColumnCount(3);
    m_listviewServers->setRootIsDecorated(false);
    m_listviewServers->setAllColumnsShowFocus(true);
    m_listviewServers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listviewServers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Widths follow the texts; the name takes what is left.
    m_listviewServers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_listviewServers->header()->setSectionResizeMode(kColumnName, QHeaderView::Stretch);
    column->addWidget(m_listviewServers);

    auto* addRow = new QHBoxLayout();
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(6);
    m_buttonAdd = new QPushButton(groupBox109);
    m_buttonAdd->setObjectName(QStringLiteral("m_buttonAdd"));
    addRow->addWidget(m_buttonAdd);
    addRow->addItem(new QSpacerItem(251, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(addRow);
    top->addWidget(groupBox109);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    bottom->addItem(new QSpacerItem(251, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonClose = new QPushButton(this);
    m_buttonClose->setObjectName(QStringLiteral("m_buttonClose"));
    bottom->addWidget(m_buttonClose);
    top->addLayout(bottom);

    languageChange();
    resize(QSize(268, 280).expandedTo(minimumSizeHint()));

    connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::close);

    setTabOrder(m_listviewServers, m_buttonAdd);
    setTabOrder(m_buttonAdd, m_buttonClose);
}

void KHAvailableServers::languageChange() {
    setWindowTitle(QStringLiteral("Available Keyholms"));
    groupBox109->setTitle(QString());
    m_listviewServers->setHeaderLabels(
        {QStringLiteral("IP Address"), QStringLiteral("Port #"), QStringLiteral("Name")});
    m_buttonAdd->setText(QStringLiteral("&Add"));
    m_buttonClose->setText(QStringLiteral("&Close"));
}
