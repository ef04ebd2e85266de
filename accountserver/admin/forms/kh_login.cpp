#include "accountserver/admin/forms/kh_login.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kh_login_form {

// The banner is drawn rather than shipped: a band in the program's blue with
// its name, at the size the form reserves for it.
QPixmap MakeBanner() {
    QPixmap banner(KHLogin::kBannerWidth, KHLogin::kBannerHeight);
    QPainter painter(&banner);
    QLinearGradient band(0, 0, KHLogin::kBannerWidth, 0);
    band.setColorAt(0.0, QColor(16, 52, 104));
    band.setColorAt(1.0, QColor(70, 130, 190));
    painter.fillRect(banner.rect(), band);
    painter.setPen(QColor(255, 255, 255));
    QFont title = painter.font();
    title.setPixelSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(18, 6, KHLogin::kBannerWidth - 36, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Keyholm"));
    QFont subtitle = painter.font();
    subtitle.setPixelSize(13);
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.drawText(QRect(20, 44, KHLogin::kBannerWidth - 40, 20),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Account server administration"));
    return banner;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(80, 25);
    button->setAutoDefault(true);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace kh_login_form

KHLogin::KHLogin(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_login_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHLogin"));
    setModal(modal);
    setSizeGripEnabled(false);

    m_pTopLayout = new QVBoxLayout(this);
    m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pTopLayout->setSpacing(0);

    m_labelConnectBanner = new QLabel(this);
    m_labelConnectBanner->setObjectName(QStringLiteral("m_labelConnectBanner"));
    m_labelConnectBanner->setPixmap(MakeBanner());
    m_labelConnectBanner->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_pTopLayout->addWidget(m_labelConnectBanner);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(6);
    m_pTopLayout->addLayout(body);

    auto* fieldsRow = new QHBoxLayout();
    fieldsRow->setContentsMargins(0, 0, 0, 0);
    fieldsRow->setSpacing(6);
    fieldsRow->addItem(new QSpacerItem(20, 16, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);

    m_labelServer = MakeLabel(this, "m_labelServer");
    grid->addWidget(m_labelServer, 0, 0);
    m_comboServer = new QComboBox(this);
    m_comboServer->setObjectName(QStringLiteral("m_comboServer"));
    m_comboServer->setEditable(false);
    m_comboServer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(m_comboServer, 0, 1);
    m_buttonSetup = new QPushButton(this);
    m_buttonSetup->setObjectName(QStringLiteral("m_buttonSetup"));
    m_buttonSetup->setMinimumSize(80, 25);
    m_buttonSetup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    grid->addWidget(m_buttonSetup, 0, 2);

    m_labelUsername = MakeLabel(this, "m_labelUsername");
    grid->addWidget(m_labelUsername, 1, 0);
    m_lineeditUsername = new QLineEdit(this);
    m_lineeditUsername->setObjectName(QStringLiteral("m_lineeditUsername"));
    grid->addWidget(m_lineeditUsername, 1, 1);
    grid->addItem(new QSpacerItem(82, 10, QSizePolicy::Preferred, QSizePolicy::Minimum), 1, 2);

    m_labelPassword = MakeLabel(this, "m_labelPassword");
    grid->addWidget(m_labelPassword, 2, 0);
    m_lineeditPassword = new QLineEdit(this);
    m_lineeditPassword->setObjectName(QStringLiteral("m_lineeditPassword"));
    m_lineeditPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_lineeditPassword, 2, 1);
    grid->addItem(new QSpacerItem(82, 10, QSizePolicy::Preferred, QSizePolicy::Minimum), 2, 2);

    fieldsRow->addLayout(grid);
    fieldsRow->addItem(new QSpacerItem(20, 16, QSizePolicy::Fixed, QSizePolicy::Minimum));
    body->addLayout(fieldsRow);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    m_buttonHelp = MakeButton(this, "m_buttonHelp");
    buttons->addWidget(m_buttonHelp);
    buttons->addItem(new QSpacerItem(136, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonConnect = MakeButton(this, "m_buttonConnect");
    m_buttonConnect->setDefault(true);
    buttons->addWidget(m_buttonConnect);
    m_buttonCancel = MakeButton(this, "m_buttonCancel");
    buttons->addWidget(m_buttonCancel);
    body->addLayout(buttons);

    m_labelServer->setBuddy(m_comboServer);
    m_labelUsername->setBuddy(m_lineeditUsername);
    m_labelPassword->setBuddy(m_lineeditPassword);

    languageChange();
    resize(QSize(414, 210).expandedTo(minimumSizeHint()));

    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_lineeditUsername, m_lineeditPassword);
    setTabOrder(m_lineeditPassword, m_buttonHelp);
    setTabOrder(m_buttonHelp, m_buttonConnect);
    setTabOrder(m_buttonConnect, m_buttonCancel);
    setTabOrder(m_buttonCancel, m_comboServer);
    setTabOrder(m_comboServer, m_buttonSetup);
}

void KHLogin::languageChange() {
    setWindowTitle(QStringLiteral("Keyholm Login"));
    m_labelServer->setText(QStringLiteral("&Server:"));
    m_buttonSetup->setText(QStringLiteral("S&etup"));
    m_labelUsername->setText(QStringLiteral("&Username:"));
    m_labelPassword->setText(QStringLiteral("&Password:"));
    m_buttonHelp->setText(QStringLiteral("Help"));
    m_buttonConnect->setText(QStringLiteral("&Connect"));
    m_buttonCancel->setText(QStringLiteral("Cancel"));
}
