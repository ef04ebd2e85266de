#include "accountserver/admin/forms/kh_test_rdbms_connection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

TestRDBMSConnection::TestRDBMSConnection(QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "TestRDBMSConnection"));
    setModal(modal);

    auto* top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("TestRDBMSConnectionLayout"));
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    top->setSizeConstraint(QLayout::SetMinimumSize);

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    auto* groupLayout = new QGridLayout(groupBox1);
    groupLayout->setContentsMargins(11, 11, 11, 11);
    groupLayout->setSpacing(6);
    groupLayout->setAlignment(Qt::AlignTop);
    m_editResult = new QTextEdit(groupBox1);
    m_editResult->setObjectName(QStringLiteral("m_editResult"));
    m_editResult->setReadOnly(true);
    // A report is the server's text, never markup.
    m_editResult->setAcceptRichText(false);
    groupLayout->addWidget(m_editResult, 0, 0);
    top->addWidget(groupBox1, 0, 0);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(320, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonClose = new QPushButton(this);
    m_buttonClose->setObjectName(QStringLiteral("m_buttonClose"));
    buttons->addWidget(m_buttonClose);
    top->addLayout(buttons, 1, 0);

    languageChange();
    resize(QSize(430, 408).expandedTo(minimumSizeHint()));

    connect(m_buttonClose, &QPushButton::clicked, this, &QWidget::close);
}

void TestRDBMSConnection::languageChange() {
    setWindowTitle(tr("Test Connection"));
    groupBox1->setTitle(tr("Connection Results"));
    m_buttonClose->setText(tr("Close"));
}
