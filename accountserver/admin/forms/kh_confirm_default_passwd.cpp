#include "accountserver/admin/forms/kh_confirm_default_passwd.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

KHDefaultPasswdWarning::KHDefaultPasswdWarning(QWidget* parent, const char* name, bool modal,
                                               Qt::WindowFlags flags, const char* warning,
                                               QSize size)
    : QDialog(parent, flags), m_pWarning(warning) {
    setObjectName(QString::fromLatin1(name));
    setModal(modal);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    m_plabelDescription = new QLabel(this);
    m_plabelDescription->setObjectName(QStringLiteral("m_plabelDescription"));
    m_plabelDescription->setTextFormat(Qt::PlainText);
    top->addWidget(m_plabelDescription);
    m_pcheckNotAskAgain = new QCheckBox(this);
    m_pcheckNotAskAgain->setObjectName(QStringLiteral("m_pcheckNotAskAgain"));
    m_pcheckNotAskAgain->setChecked(false);
    top->addWidget(m_pcheckNotAskAgain);
    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    m_playoutOkCancel->setContentsMargins(0, 0, 0, 0);
    m_playoutOkCancel->setSpacing(6);
    m_playoutOkCancel->addItem(
        new QSpacerItem(121, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ppushYes = new QPushButton(this);
    m_ppushYes->setObjectName(QStringLiteral("m_ppushYes"));
    m_ppushYes->setDefault(true);
    m_playoutOkCancel->addWidget(m_ppushYes);
    m_ppushNo = new QPushButton(this);
    m_ppushNo->setObjectName(QStringLiteral("m_ppushNo"));
    m_playoutOkCancel->addWidget(m_ppushNo);
    top->addLayout(m_playoutOkCancel);

    languageChange();
    resize(size.expandedTo(minimumSizeHint()));

    connect(m_ppushYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ppushNo, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_pcheckNotAskAgain, m_ppushYes);
    setTabOrder(m_ppushYes, m_ppushNo);
}

void KHDefaultPasswdWarning::languageChange() {
    setWindowTitle(QStringLiteral("Keyholm Admin Utility"));
    m_plabelDescription->setText(QString::fromLatin1(m_pWarning));
    m_pcheckNotAskAgain->setText(QStringLiteral("Don't ask me about this again"));
    m_ppushYes->setText(QStringLiteral("&Yes"));
    m_ppushNo->setText(QStringLiteral("&No"));
}

ConfirmDefaultAdminPasswd::ConfirmDefaultAdminPasswd(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : KHDefaultPasswdWarning(parent, name != nullptr ? name : "ConfirmDefaultAdminPasswd", modal,
                             flags, kWarning, QSize(322, 165)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ConfirmDefaultCommPasswd::ConfirmDefaultCommPasswd(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : KHDefaultPasswdWarning(parent, name != nullptr ? name : "ConfirmDefaultCommPasswd", modal,
                             flags, kWarning, QSize(388, 187)) {}
