#include "accountserver/admin/forms/kh_change_password.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kh_change_password_form {

QLineEdit* MakePasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace kh_change_password_form

KHChangePassword::KHChangePassword(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_change_password_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHChangePassword"));
    setModal(modal);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);

    auto* fields = new QHBoxLayout();
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    auto* labels = new QVBoxLayout();
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(6);
    textLabel3 = new QLabel(this);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    textLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(textLabel3);
    textLabel2 = new QLabel(this);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    textLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(textLabel2);
    fields->addLayout(labels);
    auto* edits = new QVBoxLayout();
    edits->setContentsMargins(0, 0, 0, 0);
    edits->setSpacing(6);
    m_lineeditNewPassword = MakePasswordEdit(this, "m_lineeditNewPassword");
    edits->addWidget(m_lineeditNewPassword);
    m_lineeditConfirmPassword = MakePasswordEdit(this, "m_lineeditConfirmPassword");
    edits->addWidget(m_lineeditConfirmPassword);
    fields->addLayout(edits);
    top->addLayout(fields);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(56, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonOK = new QPushButton(this);
    m_buttonOK->setObjectName(QStringLiteral("m_buttonOK"));
    m_buttonOK->setDefault(true);
    buttons->addWidget(m_buttonOK);
    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("m_buttonCancel"));
    buttons->addWidget(m_buttonCancel);
    top->addLayout(buttons);

    languageChange();
    resize(QSize(380, 112).expandedTo(minimumSizeHint()));

    setTabOrder(m_lineeditNewPassword, m_lineeditConfirmPassword);
    setTabOrder(m_lineeditConfirmPassword, m_buttonOK);
    setTabOrder(m_buttonOK, m_buttonCancel);
}

void KHChangePassword::languageChange() {
    setWindowTitle(QStringLiteral("Change Password"));
    textLabel3->setText(QStringLiteral("New Password:"));
    textLabel2->setText(QStringLiteral("Confirm Password:"));
    m_buttonOK->setText(QStringLiteral("OK"));
    m_buttonCancel->setText(QStringLiteral("Cancel"));
}
