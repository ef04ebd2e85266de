#include "accountserver/admin/forms/kh_scrollable_message.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

KHScrollableMessage::KHScrollableMessage(QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHScrollableMessage"));
    setModal(modal);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    top->setSizeConstraint(QLayout::SetMinimumSize);

    m_pEdit = new QTextEdit(this);
    m_pEdit->setObjectName(QStringLiteral("m_pEdit"));
    top->addWidget(m_pEdit);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(401, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOKBtn = new QPushButton(this);
    m_pOKBtn->setObjectName(QStringLiteral("m_pOKBtn"));
    buttons->addWidget(m_pOKBtn);
    m_pHelpBtn = new QPushButton(this);
    m_pHelpBtn->setObjectName(QStringLiteral("m_pHelpBtn"));
    buttons->addWidget(m_pHelpBtn);
    top->addLayout(buttons);

    languageChange();
    resize(QSize(524, 258).expandedTo(minimumSizeHint()));

    setTabOrder(m_pEdit, m_pOKBtn);
    setTabOrder(m_pOKBtn, m_pHelpBtn);
}

void KHScrollableMessage::languageChange() {
    setWindowTitle(QStringLiteral("Form2"));
    m_pOKBtn->setText(QStringLiteral("&OK"));
    m_pHelpBtn->setText(QStringLiteral("&Help"));
}
