#include "accountserver/admin/forms/kh_serv_db_location_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kh_serv_db_location_form {

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, bool fixedSize) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    if (fixedSize) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    return button;
}

QGridLayout* MakePageGrid(QWidget* page, const char* name) {
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    return grid;
}

void AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

}  // namespace kh_serv_db_location_form

KHServDbLocationForm::KHServDbLocationForm(QWidget* parent, const char* name, const char* formName,
                                           bool modal, Qt::WindowFlags flags, int typeSpacerWidth)
    : QDialog(parent, flags) {
    using namespace kh_serv_db_location_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : formName));
    setModal(modal);

    m_pTopLayout = new QVBoxLayout(this);
    m_pTopLayout->setObjectName(QString::fromLatin1(formName) + QStringLiteral("Layout"));
    m_pTopLayout->setContentsMargins(11, 11, 11, 11);
    m_pTopLayout->setSpacing(6);
    m_pTopLayout->setSizeConstraint(QLayout::SetMinimumSize);

    textLabel1 = MakeLabel(this, "textLabel1");
    textLabel1->setWordWrap(true);
    textLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTopLayout->addWidget(textLabel1);

    auto* typeRow = new QHBoxLayout();
    typeRow->setSpacing(6);
    textLabel2 = MakeLabel(this, "textLabel2");
    textLabel2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    typeRow->addWidget(textLabel2);
    m_pDbTypeCombo = new QComboBox(this);
    m_pDbTypeCombo->setObjectName(QStringLiteral("m_pDbTypeCombo"));
    m_pDbTypeCombo->setEditable(false);
    m_pDbTypeCombo->setMinimumSize(180, 21);
    typeRow->addWidget(m_pDbTypeCombo);
    typeRow->addItem(
        new QSpacerItem(typeSpacerWidth, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pTopLayout->addLayout(typeRow);

    m_pLocGroupBox = new QGroupBox(this);
    m_pLocGroupBox->setObjectName(QStringLiteral("m_pLocGroupBox"));
    m_pLocGroupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pLocGroupBox->setMinimumSize(510, 156);
    auto* groupLayout = new QVBoxLayout(m_pLocGroupBox);
    groupLayout->setContentsMargins(11, 11, 11, 11);
    groupLayout->setSpacing(6);
    groupLayout->setAlignment(Qt::AlignTop);
    m_pWidgetStack = new QStackedWidget(m_pLocGroupBox);
    m_pWidgetStack->setObjectName(QStringLiteral("m_pWidgetStack"));
    m_pWidgetStack->setMinimumSize(490, 100);
    groupLayout->addWidget(m_pWidgetStack);

    // Page 0: Oracle through its own client.
    m_pOracleNativeStackPage = new QWidget(m_pWidgetStack);
    m_pOracleNativeStackPage->setObjectName(QStringLiteral("m_pOracleNativeStackPage"));
    m_pOracleNativeStackPageLayout =
        MakePageGrid(m_pOracleNativeStackPage, "m_pOracleNativeStackPageLayout");
    m_pONDSNText = MakeLabel(m_pOracleNativeStackPage, "m_pONDSNText");
    m_pONDSNEdit = MakeEdit(m_pOracleNativeStackPage, "m_pONDSNEdit");
    AddRow(m_pOracleNativeStackPageLayout, 0, m_pONDSNText, m_pONDSNEdit);
    m_pONHostNameText = MakeLabel(m_pOracleNativeStackPage, "m_pONHostNameText");
    m_pONHostNameEdit = MakeEdit(m_pOracleNativeStackPage, "m_pONHostNameEdit");
    AddRow(m_pOracleNativeStackPageLayout, 1, m_pONHostNameText, m_pONHostNameEdit);
    m_pONPortText = MakeLabel(m_pOracleNativeStackPage, "m_pONPortText");
    m_pONPortEdit = MakeEdit(m_pOracleNativeStackPage, "m_pONPortEdit");
    AddRow(m_pOracleNativeStackPageLayout, 2, m_pONPortText, m_pONPortEdit);
    m_pONUsernameText = MakeLabel(m_pOracleNativeStackPage, "m_pONUsernameText");
    m_pONUsernameEdit = MakeEdit(m_pOracleNativeStackPage, "m_pONUsernameEdit");
    AddRow(m_pOracleNativeStackPageLayout, 3, m_pONUsernameText, m_pONUsernameEdit);
    m_pONPasswordText = MakeLabel(m_pOracleNativeStackPage, "m_pONPasswordText");
    m_pONPasswordEdit = MakeEdit(m_pOracleNativeStackPage, "m_pONPasswordEdit");
    m_pONPasswordEdit->setEchoMode(QLineEdit::Password);
    AddRow(m_pOracleNativeStackPageLayout, 4, m_pONPasswordText, m_pONPasswordEdit);
    m_pONTestBtn = MakeButton(m_pOracleNativeStackPage, "m_pONTestBtn", false);
    m_pOracleNativeStackPageLayout->addWidget(m_pONTestBtn, 4, 2);
    m_pWidgetStack->addWidget(m_pOracleNativeStackPage);

    // Page 1: native tables; no layout, the directory stays where it is put.
    m_pCodeBaseStackPage = new QWidget(m_pWidgetStack);
    m_pCodeBaseStackPage->setObjectName(QStringLiteral("m_pCodeBaseStackPage"));
    m_pDbDir = MakeLabel(m_pCodeBaseStackPage, "m_pDbDir");
    m_pDbDir->setTextFormat(Qt::PlainText);
    m_pDbDir->setGeometry(10, 10, 500, 30);
    m_pWidgetStack->addWidget(m_pCodeBaseStackPage);

    // Page 2: an ODBC data source.
    m_pODBCStackPage = new QWidget(m_pWidgetStack);
    m_pODBCStackPage->setObjectName(QStringLiteral("m_pODBCStackPage"));
    m_pODBCStackPageLayout = MakePageGrid(m_pODBCStackPage, "m_pODBCStackPageLayout");
    m_pDSNText = MakeLabel(m_pODBCStackPage, "m_pDSNText");
    m_pDSNEdit = new QComboBox(m_pODBCStackPage);
    m_pDSNEdit->setObjectName(QStringLiteral("m_pDSNEdit"));
    m_pDSNEdit->setEditable(true);
    m_pDSNEdit->setInsertPolicy(QComboBox::NoInsert);
    AddRow(m_pODBCStackPageLayout, 0, m_pDSNText, m_pDSNEdit);
    m_pUsernameText = MakeLabel(m_pODBCStackPage, "m_pUsernameText");
    m_pUsernameEdit = MakeEdit(m_pODBCStackPage, "m_pUsernameEdit");
    AddRow(m_pODBCStackPageLayout, 1, m_pUsernameText, m_pUsernameEdit);
    m_pPasswordText = MakeLabel(m_pODBCStackPage, "m_pPasswordText");
    m_pPasswordEdit = MakeEdit(m_pODBCStackPage, "m_pPasswordEdit");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    AddRow(m_pODBCStackPageLayout, 2, m_pPasswordText, m_pPasswordEdit);
    m_pTestBtn = MakeButton(m_pODBCStackPage, "m_pTestBtn", false);
    m_pODBCStackPageLayout->addWidget(m_pTestBtn, 2, 2);
    m_pWidgetStack->addWidget(m_pODBCStackPage);

    m_pTopLayout->addWidget(m_pLocGroupBox);

    m_pWarnLabelText = MakeLabel(this, "m_pWarnLabelText");
    m_pWarnLabelText->setTextFormat(Qt::RichText);
    m_pWarnLabelText->setMinimumHeight(40);
    m_pWarnLabelText->setWordWrap(true);
    m_pWarnLabelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTopLayout->addWidget(m_pWarnLabelText);
    m_pTopLayout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_pOKCancelLayout = new QHBoxLayout();
    m_pOKCancelLayout->setObjectName(QStringLiteral("m_pOKCancelLayout"));
    m_pOKCancelLayout->setSpacing(6);
    m_pOKCancelLayout->addItem(
        new QSpacerItem(160, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOKBtn = MakeButton(this, "m_pOKBtn", true);
    m_pOKCancelLayout->addWidget(m_pOKBtn);
    m_pCancelBtn = MakeButton(this, "m_pCancelBtn", true);
    m_pOKCancelLayout->addWidget(m_pCancelBtn);
    m_pHelpBtn = MakeButton(this, "m_pHelpBtn", true);
    m_pOKCancelLayout->addWidget(m_pHelpBtn);
    m_pTopLayout->addLayout(m_pOKCancelLayout);

    setTabOrder(m_pDbTypeCombo, m_pONDSNEdit);
    setTabOrder(m_pONDSNEdit, m_pONHostNameEdit);
    setTabOrder(m_pONHostNameEdit, m_pONPortEdit);
    setTabOrder(m_pONPortEdit, m_pONUsernameEdit);
    setTabOrder(m_pONUsernameEdit, m_pONPasswordEdit);
    setTabOrder(m_pONPasswordEdit, m_pONTestBtn);
    setTabOrder(m_pONTestBtn, m_pDSNEdit);
    setTabOrder(m_pDSNEdit, m_pUsernameEdit);
    setTabOrder(m_pUsernameEdit, m_pPasswordEdit);
    setTabOrder(m_pPasswordEdit, m_pTestBtn);
    setTabOrder(m_pTestBtn, m_pOKBtn);
    setTabOrder(m_pOKBtn, m_pCancelBtn);
    setTabOrder(m_pCancelBtn, m_pHelpBtn);
}

QString KHServDbLocationForm::Translate(const char* text) const {
    // The derived form names the context, as its own texts do.
    return QCoreApplication::translate(metaObject()->className(), text);
}

void KHServDbLocationForm::SetSharedTexts() {
    textLabel2->setText(Translate("Database Type:"));
    m_pLocGroupBox->setTitle(Translate("Connection Information"));
    m_pONDSNText->setText(Translate("Service Name:"));
    m_pONHostNameText->setText(Translate("Host Name:"));
    m_pONPortText->setText(Translate("Port:"));
    m_pONUsernameText->setText(Translate("Username:"));
    m_pONPasswordText->setText(Translate("Password:"));
    m_pONTestBtn->setText(Translate("Test"));
    m_pDbDir->setText(Translate("Database Directory:"));
    m_pDSNText->setText(Translate("Data Source Name:"));
    m_pUsernameText->setText(Translate("Username:"));
    m_pPasswordText->setText(Translate("Password:"));
    m_pTestBtn->setText(Translate("Test"));
    m_pWarnLabelText->setText(
        QStringLiteral("<font color=\"#ff0000\">Warning Message in Red.</font>"));
    m_pOKBtn->setText(Translate("OK"));
    m_pCancelBtn->setText(Translate("Cancel"));
    m_pHelpBtn->setText(Translate("Help"));
}

void KHServDbLocationForm::FinishLayout(const QSize& initialSize) {
    resize(initialSize.expandedTo(minimumSizeHint()));
}
