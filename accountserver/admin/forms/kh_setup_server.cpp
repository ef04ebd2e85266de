#include "accountserver/admin/forms/kh_setup_server.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kh_setup_server_form {

QPushButton* MakeButton(QWidget* parent, const char* name, bool fixed) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (fixed) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    return button;
}

QBoxLayout* Inner(QBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

}  // namespace kh_setup_server_form

KHSetupServer::KHSetupServer(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_setup_server_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHSetupServer"));
    setModal(modal);
    setSizeGripEnabled(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);

    groupBox36 = new QGroupBox(this);
    groupBox36->setObjectName(QStringLiteral("groupBox36"));
    auto* column = new QVBoxLayout(groupBox36);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    column->addLayout(grid);
    column->setAlignment(grid, Qt::AlignTop);

    m_labelDescription = new QLabel(groupBox36);
    m_labelDescription->setObjectName(QStringLiteral("m_labelDescription"));
    m_labelDescription->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(m_labelDescription, 0, 0, 1, 2);

    m_listServers = new QListWidget(groupBox36);
    m_listServers->setObjectName(QStringLiteral("m_listServers"));
    m_listServers->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_listServers->setMinimumHeight(50);
    m_listServers->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_listServers, 1, 0);

    auto* upDown = Inner(new QVBoxLayout());
    m_buttonUp = MakeButton(groupBox36, "m_buttonUp", true);
    upDown->addWidget(m_buttonUp);
    m_buttonDown = MakeButton(groupBox36, "m_buttonDown", true);
    upDown->addWidget(m_buttonDown);
    upDown->addItem(new QSpacerItem(31, 60, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(upDown, 1, 1);

    auto* editRow = Inner(new QHBoxLayout());
    m_buttonAdd = MakeButton(groupBox36, "m_buttonAdd", false);
    editRow->addWidget(m_buttonAdd);
    m_buttonEdit = MakeButton(groupBox36, "m_buttonEdit", false);
    editRow->addWidget(m_buttonEdit);
    m_buttonDelete = MakeButton(groupBox36, "m_buttonDelete", false);
    editRow->addWidget(m_buttonDelete);
    editRow->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(editRow, 2, 0, 1, 2);
    top->addWidget(groupBox36);

    top->addItem(new QSpacerItem(21, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* bottom = Inner(new QHBoxLayout());
    m_buttonFind = MakeButton(this, "m_buttonFind", true);
    bottom->addWidget(m_buttonFind);
    bottom->addItem(new QSpacerItem(170, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonClose = MakeButton(this, "m_buttonClose", true);
    bottom->addWidget(m_buttonClose);
    top->addLayout(bottom);

    m_labelDescription->setBuddy(m_listServers);
    languageChange();
    resize(QSize(393, 301).expandedTo(minimumSizeHint()));

    setTabOrder(m_buttonClose, m_listServers);
    setTabOrder(m_listServers, m_buttonUp);
    setTabOrder(m_buttonUp, m_buttonDown);
    setTabOrder(m_buttonDown, m_buttonAdd);
    setTabOrder(m_buttonAdd, m_buttonEdit);
    setTabOrder(m_buttonEdit, m_buttonDelete);
    setTabOrder(m_buttonDelete, m_buttonFind);
    // Close leads the tab order, so it has the focus when the dialog opens.
    m_buttonClose->setFocus();
}

void KHSetupServer::languageChange() {
    setWindowTitle(QStringLiteral("Setup Keyholms"));
    groupBox36->setTitle(QString());
    m_labelDescription->setText(
        QStringLiteral("Use this dialog to add, edit, delete or re-order keyholm&s."));
    m_buttonUp->setText(QStringLiteral("&Up"));
    m_buttonDown->setText(QStringLiteral("Dow&n"));
    m_buttonAdd->setText(QStringLiteral("&Add"));
    m_buttonEdit->setText(QStringLiteral("&Edit"));
    m_buttonDelete->setText(QStringLiteral("&Delete"));
    m_buttonFind->setText(QStringLiteral("&Find"));
    m_buttonClose->setText(QStringLiteral("&Close"));
}
