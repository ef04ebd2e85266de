#include "accountserver/admin/forms/kh_admin_utility.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kh_admin_utility_form {

QPushButton* MakeBigButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(157, 40);
    button->setAutoDefault(true);
    return button;
}

QLabel* MakeExplainingLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumSize(190, 65);
    // The window sets one-line texts; they break within the label's width.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    return label;
}

// An untitled group holding the button and, to its right, its label.
QGroupBox* MakeGroup(QWidget* parent, const char* name, QSizePolicy::Policy horizontal,
                     QSizePolicy::Policy vertical, QPushButton*& button, const char* buttonName,
                     QLabel*& label, const char* labelName) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setSizePolicy(horizontal, vertical);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(6);
    button = MakeBigButton(group, buttonName);
    label = MakeExplainingLabel(group, labelName);
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(label, 0, Qt::AlignTop);
    return group;
}

}  // namespace kh_admin_utility_form

using namespace kh_admin_utility_form;

KHAdminUtility::KHAdminUtility(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("KHAdminUtility"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("qt_central_widget"));
    setCentralWidget(central);

    auto* top = new QVBoxLayout(central);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(15);

    groupBox8 = MakeGroup(central, "groupBox8", QSizePolicy::Preferred, QSizePolicy::Fixed,
                          m_buttonUsers, "m_buttonUsers", textLabel1, "textLabel1");
    buttonGroup10 =
        MakeGroup(central, "buttonGroup10", QSizePolicy::Fixed, QSizePolicy::Preferred,
                  m_buttonServerLog, "m_buttonServerLog", m_labelServerLog, "m_labelServerLog");
    buttonGroup12 = MakeGroup(central, "buttonGroup12", QSizePolicy::Preferred, QSizePolicy::Fixed,
                              m_buttonServerOptions, "m_buttonServerOptions", m_labelServerOptions,
                              "m_labelServerOptions");
    grid->addWidget(groupBox8, 0, 1);
    grid->addWidget(buttonGroup10, 1, 0);
    grid->addWidget(buttonGroup12, 1, 1);
    row->addLayout(grid);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addLayout(row);
    top->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_MenuBar = new QMenuBar(this);
    m_MenuBar->setObjectName(QStringLiteral("m_MenuBar"));
    setMenuBar(m_MenuBar);
    statusBar();

    setTabOrder(m_buttonUsers, m_buttonServerLog);
    setTabOrder(m_buttonServerLog, m_buttonServerOptions);
    setTabOrder(m_buttonServerOptions, textLabel1);
    setTabOrder(textLabel1, m_labelServerLog);
    setTabOrder(m_labelServerLog, m_labelServerOptions);

    languageChange();
    setMinimumSize(798, 273);
    resize(QSize(798, 281).expandedTo(minimumSizeHint()));
}

void KHAdminUtility::languageChange() {
    setWindowTitle(tr("Keyholm Admin Utility"));
    // The mnemonics give Alt+U, Alt+S and Alt+O.
    m_buttonUsers->setText(tr("Global &Users"));
    textLabel1->setText(tr("Manage global users,\ncustomers, and keyholm\nadmin security"));
    m_buttonServerLog->setText(tr("&Server Log"));
    m_labelServerLog->setText(tr("View and manage the\nserver log"));
    m_buttonServerOptions->setText(tr("Server &Options"));
    m_labelServerOptions->setText(tr("Manage server\noptions"));
}
