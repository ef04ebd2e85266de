#include "accountserver/admin/forms/kh_edit_server.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kh_edit_server_form {

// One row of the grid: a right-aligned label with its edit as buddy.
QLineEdit* AddField(QWidget* parent, QGridLayout* grid, int row, const char* labelName,
                    const char* editName, QLabel*& label) {
    label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(editName));
    grid->addWidget(edit, row, 1);
    label->setBuddy(edit);
    return edit;
}

}  // namespace kh_edit_server_form

KHEditServer::KHEditServer(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_edit_server_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHEditServer"));
    setModal(modal);
    setSizeGripEnabled(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    m_lineeditName = AddField(this, grid, 0, "m_labelName", "m_lineeditName", m_labelName);
    m_lineeditAddress =
        AddField(this, grid, 1, "m_labelAddress", "m_lineeditAddress", m_labelAddress);
    m_lineeditPort = AddField(this, grid, 2, "m_labelPort", "m_lineeditPort", m_labelPort);
    top->addLayout(grid);
    top->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(111, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonOk = new QPushButton(this);
    m_buttonOk->setObjectName(QStringLiteral("m_buttonOk"));
    m_buttonOk->setDefault(true);
    buttons->addWidget(m_buttonOk);
    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("m_buttonCancel"));
    buttons->addWidget(m_buttonCancel);
    top->addLayout(buttons);

    languageChange();
    resize(QSize(307, 143).expandedTo(minimumSizeHint()));

    connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_lineeditName, m_lineeditAddress);
    setTabOrder(m_lineeditAddress, m_lineeditPort);
    setTabOrder(m_lineeditPort, m_buttonOk);
    setTabOrder(m_buttonOk, m_buttonCancel);
}

void KHEditServer::languageChange() {
    setWindowTitle(QStringLiteral("Edit Keyholm"));
    m_labelName->setText(QStringLiteral("Server &Name:"));
    m_labelAddress->setText(QStringLiteral("Server &Address:"));
    m_labelPort->setText(QStringLiteral("&Port:"));
    m_buttonOk->setText(QStringLiteral("&OK"));
    m_buttonCancel->setText(QStringLiteral("&Cancel"));
}
