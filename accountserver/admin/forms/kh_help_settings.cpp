#include "accountserver/admin/forms/kh_help_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

KHHelpSettings::KHHelpSettings(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHHelpSettings"));
    setModal(modal);
    setSizeGripEnabled(false);

    KHHelpSettingsLayout = new QVBoxLayout(this);
    KHHelpSettingsLayout->setObjectName(QStringLiteral("KHHelpSettingsLayout"));
    KHHelpSettingsLayout->setContentsMargins(11, 11, 11, 11);
    KHHelpSettingsLayout->setSpacing(6);

    m_plabelDescription = new QLabel(this);
    m_plabelDescription->setObjectName(QStringLiteral("m_plabelDescription"));
    KHHelpSettingsLayout->addWidget(m_plabelDescription);

    auto* fields = new QHBoxLayout();
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    auto* labels = new QVBoxLayout();
    labels->setSpacing(6);
    m_plabelBrowserPath = new QLabel(this);
    m_plabelBrowserPath->setObjectName(QStringLiteral("m_plabelBrowserPath"));
    labels->addWidget(m_plabelBrowserPath);
    m_plabelHelpDir = new QLabel(this);
    m_plabelHelpDir->setObjectName(QStringLiteral("m_plabelHelpDir"));
    labels->addWidget(m_plabelHelpDir);
    fields->addLayout(labels);
    auto* edits = new QVBoxLayout();
    edits->setSpacing(6);
    m_peditBrowserPath = new QLineEdit(this);
    m_peditBrowserPath->setObjectName(QStringLiteral("m_peditBrowserPath"));
    edits->addWidget(m_peditBrowserPath);
    m_peditHelpDir = new QLineEdit(this);
    m_peditHelpDir->setObjectName(QStringLiteral("m_peditHelpDir"));
    edits->addWidget(m_peditHelpDir);
    fields->addLayout(edits);
    auto* browse = new QVBoxLayout();
    browse->setSpacing(6);
    m_ppushBrowserPath = new QPushButton(this);
    m_ppushBrowserPath->setObjectName(QStringLiteral("m_ppushBrowserPath"));
    m_ppushBrowserPath->setAutoDefault(false);
    browse->addWidget(m_ppushBrowserPath);
    m_ppushHelpDir = new QPushButton(this);
    m_ppushHelpDir->setObjectName(QStringLiteral("m_ppushHelpDir"));
    m_ppushHelpDir->setAutoDefault(false);
    browse->addWidget(m_ppushHelpDir);
    fields->addLayout(browse);
    KHHelpSettingsLayout->addLayout(fields);

    KHHelpSettingsLayout->addItem(
        new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    m_playoutOkCancel->setContentsMargins(0, 0, 0, 0);
    m_playoutOkCancel->setSpacing(6);
    m_playoutOkCancel->addItem(
        new QSpacerItem(221, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ppushOk = new QPushButton(this);
    m_ppushOk->setObjectName(QStringLiteral("m_ppushOk"));
    m_playoutOkCancel->addWidget(m_ppushOk);
    m_ppushCancel = new QPushButton(this);
    m_ppushCancel->setObjectName(QStringLiteral("m_ppushCancel"));
    m_playoutOkCancel->addWidget(m_ppushCancel);
    KHHelpSettingsLayout->addLayout(m_playoutOkCancel);

    languageChange();
    resize(QSize(496, 151).expandedTo(minimumSizeHint()));

    connect(m_ppushOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ppushCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_peditBrowserPath, m_ppushBrowserPath);
    setTabOrder(m_ppushBrowserPath, m_peditHelpDir);
    setTabOrder(m_peditHelpDir, m_ppushHelpDir);
    setTabOrder(m_ppushHelpDir, m_ppushOk);
    setTabOrder(m_ppushOk, m_ppushCancel);

    m_plabelBrowserPath->setBuddy(m_peditBrowserPath);
    m_plabelHelpDir->setBuddy(m_peditHelpDir);
}

void KHHelpSettings::languageChange() {
    setWindowTitle(tr("Help Settings"));
    m_plabelDescription->setText(
        tr("Provide the following information in order to browse the help pages."));
    m_plabelBrowserPath->setText(tr("&Browser Path:"));
    m_plabelHelpDir->setText(tr("&Help Directory:"));
    m_ppushBrowserPath->setText(tr("B&rowse..."));
    m_ppushHelpDir->setText(tr("Brow&se..."));
    m_ppushOk->setText(tr("&OK"));
    m_ppushCancel->setText(tr("&Cancel"));
}
