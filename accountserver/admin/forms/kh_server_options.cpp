#include "accountserver/admin/forms/kh_server_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kh_server_options_form {

template <class T>
T* Make(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

template <class L>
L* Inner(const char* name) {
    auto* layout = new L();
    layout->setObjectName(QString::fromLatin1(name));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

// A group's children go in one column aligned to the top.
QVBoxLayout* GroupColumn(QGroupBox* group) {
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignTop);
    return column;
}

QVBoxLayout* PageColumn(QWidget* page, const char* name) {
    auto* column = new QVBoxLayout(page);
    column->setObjectName(QString::fromLatin1(name));
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(6);
    return column;
}

QSpacerItem* HSpacer() {
    return new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* VSpacer() {
    return new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

}  // namespace kh_server_options_form

KHServerOptions::KHServerOptions(QWidget* parent, const char* name, bool modal,
                                 Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    using namespace kh_server_options_form;
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHServerOptions"));
    setModal(modal);
    setSizeGripEnabled(true);

    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("KHServerOptionsLayout"));
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);

    m_tabOptions = Make<QTabWidget>(this, "m_tabOptions");
    m_tabOptions->setMinimumSize(537, 527);
    top->addWidget(m_tabOptions);
    BuildLogPage();
    BuildServerPage();
    BuildServerDbPage();
    BuildLDAPPage();
    BuildPasswordsPage();

    auto* okCancel = Inner<QHBoxLayout>("m_playoutOkCancel");
    okCancel->addItem(HSpacer());
    m_buttonOk = Make<QPushButton>(this, "m_buttonOk");
    m_buttonOk->setAutoDefault(true);
    m_buttonOk->setDefault(true);
    okCancel->addWidget(m_buttonOk);
    m_buttonCancel = Make<QPushButton>(this, "m_buttonCancel");
    m_buttonCancel->setAutoDefault(true);
    okCancel->addWidget(m_buttonCancel);
    top->addLayout(okCancel);

    languageChange();
    // The sizes given are floors: a larger font must not clip the texts.
    m_tabOptions->setMinimumSize(QSize(537, 527).expandedTo(m_tabOptions->minimumSizeHint()));
    for (QPushButton* button : {m_pbuttonUp, m_pbuttonDown}) {
        button->setMaximumWidth(qMax(40, button->minimumSizeHint().width()));
    }
    resize(QSize(559, 589).expandedTo(minimumSizeHint()));

    connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    SetTabOrder();
    m_labelServerlog->setBuddy(m_comboServerLogLevel);
    m_labelNTLog->setBuddy(m_comboNTLogLevel);
}

void KHServerOptions::BuildLogPage() {
    using namespace kh_server_options_form;
    m_pageLog = Make<QWidget>(m_tabOptions, "m_pageLog");
    auto* page = PageColumn(m_pageLog, "m_pageLogLayout");

    m_groupLogOptions = Make<QGroupBox>(m_pageLog, "m_groupLogOptions");
    m_groupLogOptions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* group = GroupColumn(m_groupLogOptions);

    auto* row = Inner<QHBoxLayout>("layoutLogLevels");
    auto* labels = Inner<QVBoxLayout>("layoutLogLabels");
    m_labelServerlog = Make<QLabel>(m_groupLogOptions, "m_labelServerlog");
    m_labelServerlog->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(m_labelServerlog);
    m_labelNTLog = Make<QLabel>(m_groupLogOptions, "m_labelNTLog");
    m_labelNTLog->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(m_labelNTLog);
    row->addLayout(labels);

    auto* combos = Inner<QVBoxLayout>("layoutLogCombos");
    m_comboServerLogLevel = Make<QComboBox>(m_groupLogOptions, "m_comboServerLogLevel");
    combos->addWidget(m_comboServerLogLevel);
    m_comboNTLogLevel = Make<QComboBox>(m_groupLogOptions, "m_comboNTLogLevel");
    combos->addWidget(m_comboNTLogLevel);
    row->addLayout(combos);

    auto* levels = Inner<QVBoxLayout>("layoutLogLevelLabels");
    m_labelServerlogLevel = Make<QLabel>(m_groupLogOptions, "m_labelServerlogLevel");
    m_labelServerlogLevel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    levels->addWidget(m_labelServerlogLevel);
    m_labelNTLogLevel = Make<QLabel>(m_groupLogOptions, "m_labelNTLogLevel");
    m_labelNTLogLevel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    levels->addWidget(m_labelNTLogLevel);
    row->addLayout(levels);
    row->addItem(HSpacer());
    group->addLayout(row);

    m_checkboxWriteAllLog = Make<QCheckBox>(m_groupLogOptions, "m_checkboxWriteAllLog");
    group->addWidget(m_checkboxWriteAllLog);
    m_checkboxLogWarning = Make<QCheckBox>(m_groupLogOptions, "m_checkboxLogWarning");
    group->addWidget(m_checkboxLogWarning);

    page->addWidget(m_groupLogOptions);
    page->addItem(VSpacer());
    m_tabOptions->addTab(m_pageLog, QString());
}

void KHServerOptions::BuildServerPage() {
    using namespace kh_server_options_form;
    m_pageServer = Make<QWidget>(m_tabOptions, "m_pageServer");
    auto* page = PageColumn(m_pageServer, "m_pageServerLayout");

    m_groupCommSettings = Make<QGroupBox>(m_pageServer, "m_groupCommSettings");
    auto* group = GroupColumn(m_groupCommSettings);
    auto* grid = Inner<QGridLayout>("layoutCommSettings");
    m_checkboxEncrypt = Make<QCheckBox>(m_groupCommSettings, "m_checkboxEncrypt");
    m_checkboxEncrypt->setChecked(true);
    grid->addWidget(m_checkboxEncrypt, 0, 0);

    auto* portRow = Inner<QHBoxLayout>("layoutListenPort");
    m_labelListenOnPort = Make<QLabel>(m_groupCommSettings, "m_labelListenOnPort");
    portRow->addWidget(m_labelListenOnPort);
    m_lineeditListenPort = Make<QLineEdit>(m_groupCommSettings, "m_lineeditListenPort");
    portRow->addWidget(m_lineeditListenPort);
    portRow->addItem(HSpacer());
    grid->addLayout(portRow, 1, 0);

    auto* passwordRow = Inner<QHBoxLayout>("layoutCommPassword");
    auto* passwordLabels = Inner<QVBoxLayout>("layoutCommPasswordLabels");
    m_labelPassword = Make<QLabel>(m_groupCommSettings, "m_labelPassword");
    passwordLabels->addWidget(m_labelPassword);
    m_labelConfirmPassword = Make<QLabel>(m_groupCommSettings, "m_labelConfirmPassword");
    passwordLabels->addWidget(m_labelConfirmPassword);
    passwordRow->addLayout(passwordLabels);
    auto* passwordEdits = Inner<QVBoxLayout>("layoutCommPasswordEdits");
    m_lineeditPassword = Make<QLineEdit>(m_groupCommSettings, "m_lineeditPassword");
    m_lineeditPassword->setMaxLength(32);
    m_lineeditPassword->setEchoMode(QLineEdit::Password);
    passwordEdits->addWidget(m_lineeditPassword);
    m_lineeditConfirmPassword = Make<QLineEdit>(m_groupCommSettings, "m_lineeditConfirmPassword");
    m_lineeditConfirmPassword->setMaxLength(32);
    m_lineeditConfirmPassword->setEchoMode(QLineEdit::Password);
    passwordEdits->addWidget(m_lineeditConfirmPassword);
    passwordRow->addLayout(passwordEdits);
    passwordRow->addItem(HSpacer());
    grid->addLayout(passwordRow, 2, 0);
    group->addLayout(grid);

    groupBox15 = Make<QGroupBox>(m_pageServer, "groupBox15");
    auto* rename = GroupColumn(groupBox15);
    m_checkRenameUsername = Make<QCheckBox>(groupBox15, "m_checkRenameUsername");
    rename->addWidget(m_checkRenameUsername);
    textLabel2_2 = Make<QLabel>(groupBox15, "textLabel2_2");
    textLabel2_2->setWordWrap(true);
    textLabel2_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rename->addWidget(textLabel2_2);

    page->addWidget(m_groupCommSettings);
    page->addWidget(groupBox15);
    page->addItem(VSpacer());
    m_tabOptions->addTab(m_pageServer, QString());
}

void KHServerOptions::BuildServerDbPage() {
    using namespace kh_server_options_form;
    TabPage = Make<QWidget>(m_tabOptions, "TabPage");
    auto* page = PageColumn(TabPage, "TabPageLayout");

    buttonGroup3 = Make<QGroupBox>(TabPage, "buttonGroup3");
    buttonGroup3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttonGroup3->setMinimumWidth(434);
    auto* database = GroupColumn(buttonGroup3);

    auto* typeRow = Inner<QHBoxLayout>("layoutDbType");
    textLabel8 = Make<QLabel>(buttonGroup3, "textLabel8");
    textLabel8->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    typeRow->addWidget(textLabel8);
    m_pDBTypeText = Make<QLabel>(buttonGroup3, "m_pDBTypeText");
    m_pDBTypeText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pDBTypeText->setMinimumWidth(170);
    typeRow->addWidget(m_pDBTypeText);
    typeRow->addItem(HSpacer());
    database->addLayout(typeRow);

    buttonGroup4 = Make<QGroupBox>(buttonGroup3, "buttonGroup4");
    auto* location = GroupColumn(buttonGroup4);
    m_pStaticText1 = Make<QLabel>(buttonGroup4, "m_pStaticText1");
    location->addWidget(m_pStaticText1);
    auto* userRow = Inner<QHBoxLayout>("layoutDbUser");
    m_pStaticText3 = Make<QLabel>(buttonGroup4, "m_pStaticText3");
    m_pStaticText3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pStaticText3->setMinimumWidth(135);
    m_pStaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    userRow->addWidget(m_pStaticText3);
    m_pStaticText2 = Make<QLabel>(buttonGroup4, "m_pStaticText2");
    userRow->addWidget(m_pStaticText2);
    location->addLayout(userRow);
    auto* testRow = Inner<QHBoxLayout>("layoutDbTest");
    testRow->addItem(HSpacer());
    m_pTestBtn = Make<QPushButton>(buttonGroup4, "m_pTestBtn");
    testRow->addWidget(m_pTestBtn);
    location->addLayout(testRow);
    database->addWidget(buttonGroup4);

    auto* buttonRow = Inner<QHBoxLayout>("layoutDbButtons");
    m_pChangeBtn = Make<QPushButton>(buttonGroup3, "m_pChangeBtn");
    buttonRow->addWidget(m_pChangeBtn);
    m_pConvertBtn = Make<QPushButton>(buttonGroup3, "m_pConvertBtn");
    buttonRow->addWidget(m_pConvertBtn);
    buttonRow->addItem(HSpacer());
    database->addLayout(buttonRow);

    m_pServDbLocWarnText = Make<QLabel>(buttonGroup3, "m_pServDbLocWarnText");
    m_pServDbLocWarnText->setMinimumHeight(30);
    m_pServDbLocWarnText->setWordWrap(true);
    m_pServDbLocWarnText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pServDbLocWarnText->setTextFormat(Qt::RichText);
    database->addWidget(m_pServDbLocWarnText);

    buttonGroup4_2 = Make<QGroupBox>(TabPage, "buttonGroup4_2");
    auto* rdbms = GroupColumn(buttonGroup4_2);
    auto* validateRow = Inner<QHBoxLayout>("layoutValidate");
    textLabel1_2 = Make<QLabel>(buttonGroup4_2, "textLabel1_2");
    validateRow->addWidget(textLabel1_2);
    m_pRDBMSValidateConnectionEdit =
        Make<QLineEdit>(buttonGroup4_2, "m_pRDBMSValidateConnectionEdit");
    validateRow->addWidget(m_pRDBMSValidateConnectionEdit);
    textLabel2_3 = Make<QLabel>(buttonGroup4_2, "textLabel2_3");
    validateRow->addWidget(textLabel2_3);
    validateRow->addItem(new QSpacerItem(140, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    rdbms->addLayout(validateRow);

    page->addWidget(buttonGroup3);
    page->addWidget(buttonGroup4_2);
    page->addItem(VSpacer());
    m_tabOptions->addTab(TabPage, QString());
}

void KHServerOptions::BuildLDAPPage() {
    using namespace kh_server_options_form;
    TabPage_2 = Make<QWidget>(m_tabOptions, "TabPage_2");
    auto* page = new QGridLayout(TabPage_2);
    page->setObjectName(QStringLiteral("TabPageLayout_2"));
    page->setContentsMargins(11, 11, 11, 11);
    page->setSpacing(6);

    groupBox5_2 = Make<QGroupBox>(TabPage_2, "groupBox5_2");
    auto* column = GroupColumn(groupBox5_2);
    auto* grid = Inner<QGridLayout>("layoutLDAPSettings");

    m_pcomboboxLDAPSupport = Make<QComboBox>(groupBox5_2, "m_pcomboboxLDAPSupport");
    grid->addWidget(m_pcomboboxLDAPSupport, 0, 0);

    auto* syncRow = Inner<QHBoxLayout>("layoutLDAPSync");
    textLabel1_3_3 = Make<QLabel>(groupBox5_2, "textLabel1_3_3");
    syncRow->addWidget(textLabel1_3_3);
    m_peditLDAPAutoSyncFrequency = Make<QLineEdit>(groupBox5_2, "m_peditLDAPAutoSyncFrequency");
    m_peditLDAPAutoSyncFrequency->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_peditLDAPAutoSyncFrequency->setMaximumWidth(30);
    syncRow->addWidget(m_peditLDAPAutoSyncFrequency);
    textLabel1_3_2_2 = Make<QLabel>(groupBox5_2, "textLabel1_3_2_2");
    syncRow->addWidget(textLabel1_3_2_2);
    m_ptimeeditLDAPAutoSyncTime = Make<QTimeEdit>(groupBox5_2, "m_ptimeeditLDAPAutoSyncTime");
    syncRow->addWidget(m_ptimeeditLDAPAutoSyncTime);
    syncRow->addItem(HSpacer());
    grid->addLayout(syncRow, 1, 0);

    textLabel1_2_3 = Make<QLabel>(groupBox5_2, "textLabel1_2_3");
    grid->addWidget(textLabel1_2_3, 2, 0);

    auto* listRow = Inner<QHBoxLayout>("layoutLDAPList");
    m_plistboxLDAPServers = Make<QListWidget>(groupBox5_2, "m_plistboxLDAPServers");
    listRow->addWidget(m_plistboxLDAPServers);
    auto* upDown = Inner<QVBoxLayout>("layoutLDAPUpDown");
    m_pbuttonUp = Make<QPushButton>(groupBox5_2, "m_pbuttonUp");
    m_pbuttonUp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pbuttonUp->setMaximumWidth(40);
    upDown->addWidget(m_pbuttonUp);
    m_pbuttonDown = Make<QPushButton>(groupBox5_2, "m_pbuttonDown");
    m_pbuttonDown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pbuttonDown->setMaximumWidth(40);
    upDown->addWidget(m_pbuttonDown);
    upDown->addItem(VSpacer());
    listRow->addLayout(upDown);
    grid->addLayout(listRow, 3, 0);

    auto* buttons = Inner<QHBoxLayout>("layoutLDAPButtons");
    m_pbuttonAdd = Make<QPushButton>(groupBox5_2, "m_pbuttonAdd");
    buttons->addWidget(m_pbuttonAdd);
    m_pbuttonEdit = Make<QPushButton>(groupBox5_2, "m_pbuttonEdit");
    buttons->addWidget(m_pbuttonEdit);
    m_pbuttonDelete = Make<QPushButton>(groupBox5_2, "m_pbuttonDelete");
    m_pbuttonDelete->setAutoDefault(false);
    buttons->addWidget(m_pbuttonDelete);
    m_pbuttonActivate = Make<QPushButton>(groupBox5_2, "m_pbuttonActivate");
    m_pbuttonActivate->setAutoDefault(false);
    buttons->addWidget(m_pbuttonActivate);
    buttons->addItem(HSpacer());
    grid->addLayout(buttons, 4, 0);

    column->addLayout(grid);
    page->addWidget(groupBox5_2, 0, 0);
    m_tabOptions->addTab(TabPage_2, QString());
}

void KHServerOptions::BuildPasswordsPage() {
    using namespace kh_server_options_form;
    m_pagePasswords = Make<QWidget>(m_tabOptions, "m_pagePasswords");
    auto* page = PageColumn(m_pagePasswords, "m_pagePasswordsLayout");

    m_groupPasswdReq = Make<QGroupBox>(m_pagePasswords, "m_groupPasswdReq");
    auto* requirements = GroupColumn(m_groupPasswdReq);
    auto* row = Inner<QHBoxLayout>("layoutPasswdReq");
    auto* column = Inner<QVBoxLayout>("layoutPasswdReqColumn");
    m_labelEnterZero = Make<QLabel>(m_groupPasswdReq, "m_labelEnterZero");
    m_labelEnterZero->setWordWrap(true);
    m_labelEnterZero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_labelEnterZero);
    auto* fields = Inner<QHBoxLayout>("layoutPasswdReqFields");
    auto* labels = Inner<QVBoxLayout>("layoutPasswdReqLabels");
    auto* edits = Inner<QVBoxLayout>("layoutPasswdReqEdits");
    const auto addField = [&](QLabel*& label, const char* labelName, QLineEdit*& edit,
                              const char* editName) {
        label = Make<QLabel>(m_groupPasswdReq, labelName);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels->addWidget(label);
        edit = Make<QLineEdit>(m_groupPasswdReq, editName);
        edit->setMinimumWidth(35);
        edits->addWidget(edit);
    };
    addField(m_labelMinLength, "m_labelMinLength", m_lineeditMinLength, "m_lineeditMinLength");
    addField(m_labelMinLetter, "m_labelMinLetter", m_lineeditMinLetter, "m_lineeditMinLetter");
    addField(m_labelMinNumeric, "m_labelMinNumeric", m_lineeditMinNumeric, "m_lineeditMinNumeric");
    addField(m_labelMinNonAlphanumeric, "m_labelMinNonAlphanumeric", m_lineeditMinNonAlphanumeric,
             "m_lineeditMinNonAlphanumeric");
    fields->addLayout(labels);
    fields->addLayout(edits);
    column->addLayout(fields);
    row->addLayout(column);
    row->addItem(HSpacer());
    requirements->addLayout(row);

    m_groupPasswdRestriction = Make<QGroupBox>(m_pagePasswords, "m_groupPasswdRestriction");
    auto* restrictions = GroupColumn(m_groupPasswdRestriction);
    m_checkboxCannotSame = Make<QCheckBox>(m_groupPasswdRestriction, "m_checkboxCannotSame");
    restrictions->addWidget(m_checkboxCannotSame);
    m_checkboxCannotContain = Make<QCheckBox>(m_groupPasswdRestriction, "m_checkboxCannotContain");
    restrictions->addWidget(m_checkboxCannotContain);
    auto* expires = Inner<QHBoxLayout>("layoutPasswdExpires");
    textLabel1 = Make<QLabel>(m_groupPasswdRestriction, "textLabel1");
    textLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    expires->addWidget(textLabel1);
    m_spinboxPasswordExpiresDays =
        Make<QSpinBox>(m_groupPasswdRestriction, "m_spinboxPasswordExpiresDays");
    m_spinboxPasswordExpiresDays->setRange(0, 365);
    expires->addWidget(m_spinboxPasswordExpiresDays);
    textLabel2 = Make<QLabel>(m_groupPasswdRestriction, "textLabel2");
    expires->addWidget(textLabel2);
    expires->addItem(HSpacer());
    restrictions->addLayout(expires);

    m_groupPasswordHistory = Make<QGroupBox>(m_pagePasswords, "m_groupPasswordHistory");
    auto* history = GroupColumn(m_groupPasswordHistory);
    m_groupPasswordHistoryIds = new QButtonGroup(m_groupPasswordHistory);
    m_groupPasswordHistoryIds->setObjectName(QStringLiteral("m_groupPasswordHistoryIds"));
    m_groupPasswordHistoryIds->setExclusive(true);
    m_radioNoRestriction = Make<QRadioButton>(m_groupPasswordHistory, "m_radioNoRestriction");
    m_radioNoRestriction->setChecked(true);
    m_groupPasswordHistoryIds->addButton(m_radioNoRestriction, 0);
    history->addWidget(m_radioNoRestriction);
    m_radioCannotReuseEver = Make<QRadioButton>(m_groupPasswordHistory, "m_radioCannotReuseEver");
    m_groupPasswordHistoryIds->addButton(m_radioCannotReuseEver, 1);
    history->addWidget(m_radioCannotReuseEver);
    auto* reuse = Inner<QHBoxLayout>("layoutPasswdReuse");
    m_radioCannotReuseForDays =
        Make<QRadioButton>(m_groupPasswordHistory, "m_radioCannotReuseForDays");
    m_groupPasswordHistoryIds->addButton(m_radioCannotReuseForDays, 2);
    reuse->addWidget(m_radioCannotReuseForDays);
    m_spinboxPasswordReuseDays =
        Make<QSpinBox>(m_groupPasswordHistory, "m_spinboxPasswordReuseDays");
    m_spinboxPasswordReuseDays->setRange(0, 99);
    reuse->addWidget(m_spinboxPasswordReuseDays);
    textLabel3 = Make<QLabel>(m_groupPasswordHistory, "textLabel3");
    reuse->addWidget(textLabel3);
    reuse->addItem(HSpacer());
    history->addLayout(reuse);

    page->addWidget(m_groupPasswdReq);
    page->addWidget(m_groupPasswdRestriction);
    page->addWidget(m_groupPasswordHistory);
    page->addItem(VSpacer());
    m_tabOptions->addTab(m_pagePasswords, QString());
}

void KHServerOptions::SetTabOrder() {
    QWidget* const order[] = {m_tabOptions,
                              m_checkboxEncrypt,
                              m_lineeditListenPort,
                              m_lineeditPassword,
                              m_lineeditConfirmPassword,
                              m_checkRenameUsername,
                              m_comboServerLogLevel,
                              m_comboNTLogLevel,
                              m_checkboxWriteAllLog,
                              m_checkboxLogWarning,
                              m_pTestBtn,
                              m_pChangeBtn,
                              m_pConvertBtn,
                              m_pRDBMSValidateConnectionEdit,
                              m_pcomboboxLDAPSupport,
                              m_peditLDAPAutoSyncFrequency,
                              m_ptimeeditLDAPAutoSyncTime,
                              m_plistboxLDAPServers,
                              m_pbuttonUp,
                              m_pbuttonDown,
                              m_pbuttonAdd,
                              m_pbuttonEdit,
                              m_pbuttonDelete,
                              m_pbuttonActivate,
                              m_lineeditMinLength,
                              m_lineeditMinLetter,
                              m_lineeditMinNumeric,
                              m_lineeditMinNonAlphanumeric,
                              m_checkboxCannotSame,
                              m_checkboxCannotContain,
                              m_spinboxPasswordExpiresDays,
                              m_radioNoRestriction,
                              m_radioCannotReuseEver,
                              m_radioCannotReuseForDays,
                              m_spinboxPasswordReuseDays,
                              m_buttonOk,
                              m_buttonCancel};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void KHServerOptions::languageChange() {
    setWindowTitle(QStringLiteral("Server Options"));
    m_tabOptions->setTabText(kPageLog, QStringLiteral("Log"));
    m_tabOptions->setTabText(kPageServer, QStringLiteral("Server"));
    m_tabOptions->setTabText(kPageServerDb, QStringLiteral("Server Database"));
    m_tabOptions->setTabText(kPageLDAP, QStringLiteral("LDAP"));
    m_tabOptions->setTabText(kPagePasswords, QStringLiteral("Passwords"));
    m_buttonOk->setText(QStringLiteral("&OK"));
    m_buttonCancel->setText(QStringLiteral("&Cancel"));

    m_groupLogOptions->setTitle(QStringLiteral("Log Options"));
    m_labelServerlog->setText(QStringLiteral("Write to &server log:"));
    m_labelNTLog->setText(QStringLiteral("Write to &NT event log:"));
    m_labelServerlogLevel->setText(QStringLiteral("level and more"));
    m_labelNTLogLevel->setText(QStringLiteral("level and more"));
    m_checkboxWriteAllLog->setText(QStringLiteral("Write &all log messages to KHStartup.log"));
    m_checkboxLogWarning->setText(
        QStringLiteral("Log &warning if keyholm is not started as an NT service"));

    m_groupCommSettings->setTitle(QStringLiteral("Communication Settings"));
    m_checkboxEncrypt->setText(QStringLiteral("Encrypt messages sent to and from the keyholm"));
    m_labelListenOnPort->setText(QStringLiteral("Listen for messages on port:"));
    m_labelPassword->setText(QStringLiteral("Communications password (optional):"));
    m_labelConfirmPassword->setText(QStringLiteral("Confirm communications password:"));
    groupBox15->setTitle(QStringLiteral("Edit Usernames"));
    m_checkRenameUsername->setText(QStringLiteral("Enable editing of usernames"));
    textLabel2_2->setText(
        QStringLiteral("Do not select this option if you use Nimbra Pro 6.x or Brasswick SCM 2.x. "
                       "\nUsers will not be able to login if the username changes."));

    buttonGroup3->setTitle(QStringLiteral("Keyholm Database"));
    textLabel8->setText(QStringLiteral("Database Type:"));
    m_pDBTypeText->setText(QStringLiteral("ODBC"));
    buttonGroup4->setTitle(QStringLiteral("Location"));
    m_pStaticText1->setText(QStringLiteral("Data Source/Service Name:"));
    m_pStaticText3->setText(QStringLiteral("Username:"));
    m_pStaticText2->setText(QStringLiteral("Static"));
    m_pTestBtn->setText(QStringLiteral("Test"));
    m_pChangeBtn->setText(QStringLiteral("Change"));
    m_pConvertBtn->setText(QStringLiteral("Convert"));
    m_pServDbLocWarnText->setText(
        QStringLiteral("<font color=\"#ff0000\">Warning message in red.</font>"));
    buttonGroup4_2->setTitle(QStringLiteral("RDBMS Options"));
    textLabel1_2->setText(QStringLiteral("Validate RDBMS connection every"));
    textLabel2_3->setText(QStringLiteral("minutes"));

    groupBox5_2->setTitle(QStringLiteral("LDAP Settings"));
    m_pcomboboxLDAPSupport->clear();
    m_pcomboboxLDAPSupport->addItem(QStringLiteral("Do not use LDAP"));
    m_pcomboboxLDAPSupport->addItem(QStringLiteral("Users can be retrieved from LDAP"));
    m_pcomboboxLDAPSupport->addItem(QStringLiteral("Users must be retrieved from LDAP"));
    textLabel1_3_3->setText(QStringLiteral("Re-sync every"));
    textLabel1_3_2_2->setText(QStringLiteral("days at"));
    textLabel1_2_3->setText(QStringLiteral("LDAP Servers:"));
    m_pbuttonUp->setText(QStringLiteral("Up"));
    m_pbuttonDown->setText(QStringLiteral("Down"));
    m_pbuttonAdd->setText(QStringLiteral("Add"));
    m_pbuttonEdit->setText(QStringLiteral("Edit"));
    m_pbuttonDelete->setText(QStringLiteral("Delete"));
    m_pbuttonActivate->setText(QStringLiteral("Activate"));

    m_groupPasswdReq->setTitle(QStringLiteral("Password Requirements"));
    m_labelEnterZero->setText(QStringLiteral("Enter zero to indicate no restriction"));
    m_labelMinLength->setText(QStringLiteral("Minimum password length:"));
    m_labelMinLetter->setText(QStringLiteral("Minimum number of letter characters in password:"));
    m_labelMinNumeric->setText(QStringLiteral("Minimum number of numeric characters in password:"));
    m_labelMinNonAlphanumeric->setText(
        QStringLiteral("Minimum number of non-alphanumeric characters in password:"));
    m_groupPasswdRestriction->setTitle(QStringLiteral("Password Restrictions"));
    m_checkboxCannotSame->setText(QStringLiteral("Cannot be the same as username"));
    m_checkboxCannotContain->setText(
        QStringLiteral("Cannot contain the username, first name, or last name"));
    textLabel1->setText(QStringLiteral("Expires in "));
    textLabel2->setText(QStringLiteral("days"));
    m_groupPasswordHistory->setTitle(QStringLiteral("Password History"));
    m_radioNoRestriction->setText(QStringLiteral("User can reuse passwords"));
    m_radioCannotReuseEver->setText(QStringLiteral("User cannot reuse passwords"));
    m_radioCannotReuseForDays->setText(QStringLiteral("User cannot reuse password for "));
    textLabel3->setText(QStringLiteral("days"));
}
