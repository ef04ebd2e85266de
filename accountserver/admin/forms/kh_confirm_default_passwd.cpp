#include "accountserver/admin/forms/kh_confirm_default_passwd.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kh_confirm_default_passwd_form {

// The two forms are built alike; only their names, sizes and texts differ.
struct SWarningWidgets {
    QLabel* description;
    QCheckBox* notAskAgain;
    QPushButton* yes;
    QPushButton* no;
    QHBoxLayout* okCancel;
};

SWarningWidgets BuildWarning(QDialog* dialog) {
    SWarningWidgets made{};
    auto* top = new QVBoxLayout(dialog);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    made.description = new QLabel(dialog);
    made.description->setObjectName(QStringLiteral("m_plabelDescription"));
    made.description->setTextFormat(Qt::PlainText);
    top->addWidget(made.description);
    made.notAskAgain = new QCheckBox(dialog);
    made.notAskAgain->setObjectName(QStringLiteral("m_pcheckNotAskAgain"));
    made.notAskAgain->setChecked(false);
    top->addWidget(made.notAskAgain);
    made.okCancel = new QHBoxLayout();
    made.okCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    made.okCancel->setContentsMargins(0, 0, 0, 0);
    made.okCancel->setSpacing(6);
    made.okCancel->addItem(new QSpacerItem(121, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    made.yes = new QPushButton(dialog);
    made.yes->setObjectName(QStringLiteral("m_ppushYes"));
    made.yes->setDefault(true);
    made.okCancel->addWidget(made.yes);
    made.no = new QPushButton(dialog);
    made.no->setObjectName(QStringLiteral("m_ppushNo"));
    made.okCancel->addWidget(made.no);
    top->addLayout(made.okCancel);
    QObject::connect(made.yes, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(made.no, &QPushButton::clicked, dialog, &QDialog::reject);
    QWidget::setTabOrder(made.notAskAgain, made.yes);
    QWidget::setTabOrder(made.yes, made.no);
    return made;
}

void SetWarningTexts(QDialog* dialog, QLabel* description, QCheckBox* notAskAgain, QPushButton* yes,
                     QPushButton* no, const char* warning) {
    dialog->setWindowTitle(QStringLiteral("Keyholm Admin Utility"));
    description->setText(QString::fromLatin1(warning));
    notAskAgain->setText(QStringLiteral("Don't ask me about this again"));
    yes->setText(QStringLiteral("&Yes"));
    no->setText(QStringLiteral("&No"));
}

}  // namespace kh_confirm_default_passwd_form

ConfirmDefaultAdminPasswd::ConfirmDefaultAdminPasswd(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_confirm_default_passwd_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "ConfirmDefaultAdminPasswd"));
    setModal(modal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const SWarningWidgets made = BuildWarning(this);
    m_plabelDescription = made.description;
    m_pcheckNotAskAgain = made.notAskAgain;
    m_ppushYes = made.yes;
    m_ppushNo = made.no;
    m_playoutOkCancel = made.okCancel;
    languageChange();
    resize(QSize(322, 165).expandedTo(minimumSizeHint()));
}

void ConfirmDefaultAdminPasswd::languageChange() {
    kh_confirm_default_passwd_form::SetWarningTexts(this, m_plabelDescription, m_pcheckNotAskAgain,
                                                    m_ppushYes, m_ppushNo, kWarning);
}

ConfirmDefaultCommPasswd::ConfirmDefaultCommPasswd(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_confirm_default_passwd_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "ConfirmDefaultCommPasswd"));
    setModal(modal);
    const SWarningWidgets made = BuildWarning(this);
    m_plabelDescription = made.description;
    m_pcheckNotAskAgain = made.notAskAgain;
    m_ppushYes = made.yes;
    m_ppushNo = made.no;
    m_playoutOkCancel = made.okCancel;
    languageChange();
    resize(QSize(388, 187).expandedTo(minimumSizeHint()));
}

void ConfirmDefaultCommPasswd::languageChange() {
    kh_confirm_default_passwd_form::SetWarningTexts(this, m_plabelDescription, m_pcheckNotAskAgain,
                                                    m_ppushYes, m_ppushNo, kWarning);
}
