/*
 * Drives the server options dialog: it loads the options and the LDAP server list through the
 * document's comms object, shows them in tabs, and sends edits back on OK. m_options is the
 * working copy, and m_snapshot holds its serialised form as loaded, which tells later whether
 * anything changed. Initialize must take the snapshot before ShowOptions fills the widgets,
 * because ShowOptions alters m_options. LDAP edits act on m_pLDAPServers straight away, while most
 * other fields are read back only by TakeWidgetValues when accept runs. m_bLoaded stays false
 * after a failed load and blocks saving.
 */
#include "accountserver/admin/kh_server_options_dlg.h"

#include <cstdlib>

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_setup_ldap_server_dlg.h"
#include "accountserver/admin/kh_test_rdbms_connection_dlg.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"

namespace kh_server_options_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// Shown when the stored period is blank; TakeWidgetValues makes sure that merely showing it does
// not count as an edit.
constexpr int kDefaultValidateMinutes = 5;
constexpr int kMaxValidateMinutes = 60;
// The database support bits: native storage alone.
constexpr int32_t kNativeOnly = 1;
constexpr char kLoggedOut[] =
    "Your user name and password are no longer valid. Please close the application and logon "
    "again.";
constexpr char kNoServer[] = "Cannot find the selected LDAP Server.";
constexpr char kDeleteQuestion[] =
    "Deleting this server will remove it from the list of available LDAP servers and \ninvalidate "
    "any users associated with it. Are you sure you want to continue?";
// The position in this array is the stored level number, since the combo index is saved as it is:
// "No Logging" is 0 and "Information" is 5. Reordering the entries would change the meaning of
// saved options.
const char* const kLogLevels[] = {"No Logging", "Severe Error",     "Error",
                                  "Warning",    "Unusual Activity", "Information"};

// The leading base-10 number of the text, 0 when there is none; held
// within int32 so a long run of digits cannot overflow.
long LeadingNumber(const QString& text) {
    // Kept in a named local so that the bytes strtol reads outlive the call. strtol skips leading
    // blanks and stops at the first character that is not a digit, so "12abc" gives 12.
    const CNBString bytes = NBFromQString(text);
    const long value = std::strtol(bytes.GetText(), nullptr, 10);
    return value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value);
}

// The validation period as the dialog shows it: blank is the default, an
// out-of-range value the nearer end of the range.
int ShownPeriod(const CNBString& stored) {
    // Blank has to be tested before parsing, because LeadingNumber gives 0 for it and it would
    // then show as 1 instead of 5.
    if (stored.IsEmpty()) {
        return kDefaultValidateMinutes;
    }
    const long value = LeadingNumber(NBToQString(stored));
    // Stored "30" stays 30, "75" becomes 60, and "0" or text without a leading number becomes 1. A
    // negative number becomes 60, not 1.
    return value == 0 ? 1
                      : (value > kMaxValidateMinutes || value < 0 ? kMaxValidateMinutes
                                                                  : static_cast<int>(value));
}

// The item with that index, or the last one for a value outside the items.
void SelectIndex(QComboBox* combo, int index) {
    // With six log levels a stored 9 selects index 5. For an empty combo the result is -1, which
    // Qt takes as no selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : combo->count() - 1);
}

// An unset time shows as midnight. ShowOptions remembers the result, so an untouched midnight is
// not written back as a real time.
QTime LocalTimeOf(const CHVDateTime& when) {
    if (!when.IsSet()) {
        return QTime(0, 0, 0);
    }
    return QTime(when.GetLocalHour(), when.GetLocalMinute(), when.GetLocalSecond());
}

// The validation period's range, where a blank text is a value of its own
// (the server's default) and stays blank.
class PeriodValidator : public CHVLineEditNumericRangeValidator {
public:
    using CHVLineEditNumericRangeValidator::CHVLineEditNumericRangeValidator;
    // Blank has to be caught here, ahead of the base class, so that the numeric range from 1 to 60
    // is applied only to text that holds something.
    State validate(QString& text, int& position) const override {
        return text.trimmed().isEmpty()
                   ? Acceptable
                   : CHVLineEditNumericRangeValidator::validate(text, position);
    }
};

}  // namespace kh_server_options_dlg

// The platform value is preset to 1, the one for which AdaptToServerPlatform changes nothing,
// before Initialize loads the options. The page is selected last because Initialize may remove a
// tab, so the index counts the tabs that are left.
CKHServerOptionsDlg::CKHServerOptionsDlg(QWidget* parent, CKHAdminDoc* doc, int page)
    : KHServerOptions(parent, kCaption, true, kh_server_options_dlg::kFlags), m_pDoc(doc) {
    m_options.m_nNTSystem = 1;
    Initialize();
    m_tabOptions->setCurrentIndex(page);
}

CKHServerOptionsDlg::~CKHServerOptionsDlg() = default;

void CKHServerOptionsDlg::Initialize() {
    using namespace kh_server_options_dlg;
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(AdminIcon(GetAdminIcons().m_pServerOptions));

    // One validator serves all four password count fields, so it is made on the dialog and not on
    // one of the edits. A different range for one field would need a validator of its own.
    m_pCountValidator = new CHVLineEditNumericRangeValidator(this, 0, 99, "passwordCounts");
    m_lineeditMinLength->setValidator(m_pCountValidator);
    m_lineeditMinLetter->setValidator(m_pCountValidator);
    m_lineeditMinNumeric->setValidator(m_pCountValidator);
    m_lineeditMinNonAlphanumeric->setValidator(m_pCountValidator);
    m_pPortValidator = new CHVLineEditNumericRangeValidator(m_lineeditListenPort, 1, 65535, "port");
    m_lineeditListenPort->setValidator(m_pPortValidator);
    m_pResyncValidator =
        new CHVLineEditNumericRangeValidator(m_peditLDAPAutoSyncFrequency, 1, 999, "resync");
    m_peditLDAPAutoSyncFrequency->setValidator(m_pResyncValidator);
    m_pPeriodValidator = new PeriodValidator(m_pRDBMSValidateConnectionEdit, 1, 60, "period");
    m_pRDBMSValidateConnectionEdit->setValidator(m_pPeriodValidator);

    // Both combos get the same levels, and they must be filled before ShowOptions, since
    // SelectIndex can only choose among items already present.
    for (QComboBox* combo : {m_comboServerLogLevel, m_comboNTLogLevel}) {
        for (const char* level : kLogLevels) {
            combo->addItem(QString::fromLatin1(level));
        }
        WidenToContent(combo, true);
    }

    m_pbuttonAdd->setIcon(AdminIcon(GetAdminIcons().m_pAdd));
    m_pbuttonEdit->setIcon(AdminIcon(GetAdminIcons().m_pEdit));
    m_pbuttonDelete->setIcon(AdminIcon(GetAdminIcons().m_pDelete));

    // The && matters twice: LoadOptions returns false for a null document, so m_pDoc is not
    // dereferenced after it, and the server list is not requested when the options failed to load.
    if (LoadOptions() && m_pDoc->GetComms()->GetLDAPServerList(m_pLDAPServers)) {
        // The snapshot holds an out-of-range period as shown, so only a
        // change the administrator makes is sent; a blank stays blank.
        CNBString& period = m_options.m_strValidatePooledConnectionMinutes;
        if (!period.IsEmpty()) {
            period.Assign(QByteArray::number(ShownPeriod(period)).constData());
        }
        // The start position is noted before writing because ReadSnapshot has to rewind to it on
        // each read.
        m_nSnapshotStart = m_snapshot.GetPosition();
        m_options.WriteMembersToReqBuffer(m_snapshot);
        // Sorted before display because rows, priority moves and the numbering in
        // SetLDAPServerOrders all rely on the list's own sequence being the priority order.
        m_pLDAPServers->SortByOrder();
        m_bLoaded = true;
        ShowOptions();
        RemoveServerDbTabIfNativeOnly();
    } else {
        // Without the list, ListIndexForRow returns 0 for each row, so the LDAP slots connected
        // below find no server to work on.
        m_pLDAPServers.reset();
        ShowLoadFailure();
        // Options never loaded are never sent: Cancel is the way out.
        m_buttonOk->setEnabled(false);
        m_buttonOk->setDefault(false);
        m_buttonCancel->setDefault(true);
    }

    // The slots are connected after the widgets are filled, so loading does not set them off. That
    // is why ShowOptions calls the two LDAP slots itself.
    connect(m_groupPasswordHistoryIds, &QButtonGroup::idClicked, this,
            &CKHServerOptionsDlg::slotPasswordHistoryClicked);
    connect(m_pcomboboxLDAPSupport, &QComboBox::activated, this,
            &CKHServerOptionsDlg::slotLDAPSupport);
    connect(m_pbuttonAdd, &QPushButton::clicked, this, &CKHServerOptionsDlg::slotLDAPServerAdd);
    connect(m_pbuttonEdit, &QPushButton::clicked, this, &CKHServerOptionsDlg::slotLDAPServerEdit);
    connect(m_pbuttonDelete, &QPushButton::clicked, this,
            &CKHServerOptionsDlg::slotLDAPServerDelete);
    connect(m_pbuttonActivate, &QPushButton::clicked, this,
            &CKHServerOptionsDlg::slotLDAPServerActivate);
    connect(m_pbuttonUp, &QPushButton::clicked, this,
            &CKHServerOptionsDlg::slotLDAPServerPriorityUp);
    connect(m_pbuttonDown, &QPushButton::clicked, this,
            &CKHServerOptionsDlg::slotLDAPServerPriorityDown);
    // Selection and current row can change separately in a QListWidget. The slot reads the current
    // row, so it listens to both signals and may run twice for one click, which does no harm
    // because it only recomputes button states.
    connect(m_plistboxLDAPServers, &QListWidget::itemSelectionChanged, this,
            &CKHServerOptionsDlg::slotLDAPServerSelectionChanged);
    connect(m_plistboxLDAPServers, &QListWidget::currentRowChanged, this,
            &CKHServerOptionsDlg::slotLDAPServerSelectionChanged);
    connect(m_plistboxLDAPServers, &QListWidget::itemDoubleClicked, this,
            &CKHServerOptionsDlg::slotDoubleClicked);
    // These seven fields are named again in eventFilter and accept. A new range-checked field has
    // to be added in all three places, or its correction is skipped on leaving the field or on OK.
    for (QLineEdit* edit : {m_peditLDAPAutoSyncFrequency, m_lineeditMinLength, m_lineeditMinLetter,
                            m_lineeditMinNumeric, m_lineeditMinNonAlphanumeric,
                            m_lineeditListenPort, m_pRDBMSValidateConnectionEdit}) {
        edit->installEventFilter(this);
    }
    connect(m_pTestBtn, &QPushButton::clicked, this, &CKHServerOptionsDlg::slotTestBtn);
    connect(m_pChangeBtn, &QPushButton::clicked, this, &CKHServerOptionsDlg::slotChangeBtn);
    connect(m_pConvertBtn, &QPushButton::clicked, this, &CKHServerOptionsDlg::slotConvertBtn);
}

bool CKHServerOptionsDlg::LoadOptions() {
    return m_pDoc != nullptr && m_pDoc->GetComms()->GetKHOptionsEditObj(m_options, m_dataSources);
}

// A null document has no comms object to ask for a reason, so nothing is shown in that case.
// Status 3 or 4 also marks the document's credentials invalid, so that the rest of the application
// can learn of it; other values show the last error text.
void CKHServerOptionsDlg::ShowLoadFailure() {
    using namespace kh_server_options_dlg;
    QString text;
    if (m_pDoc == nullptr) {
        return;
    }
    const uint8_t status = m_pDoc->GetComms()->GetLastStatus();
    if (status == 3 || status == 4) {
        m_pDoc->SetCredentialsInvalid(true);
        text = QString::fromLatin1(kLoggedOut);
    } else {
        text = NBToQString(m_pDoc->GetComms()->GetLastErrorText());
    }
    ShowMessageBox(text, this, QMessageBox::Critical, nullptr, QString::fromLatin1(kCaption));
}

// Copies m_options into the widgets and records the values that TakeWidgetValues later compares
// against: m_shownSyncTime, m_strShownPeriod and m_nHistoryChoice. The LDAP list is filled before
// the button states are worked out, because those depend on the current row.
void CKHServerOptionsDlg::ShowOptions() {
    using namespace kh_server_options_dlg;
    const CKHDbOptions& options = m_options.m_options;
    SelectIndex(m_comboServerLogLevel, options.GetMessageLogLevel());
    SelectIndex(m_comboNTLogLevel, options.GetEventLogLevel());
    m_checkboxWriteAllLog->setChecked(options.GetWriteAllToStartupLog());
    m_checkboxLogWarning->setChecked(options.GetWarnIfNotService());
    SelectIndex(m_pcomboboxLDAPSupport, options.GetLDAPSupportMode());
    m_peditLDAPAutoSyncFrequency->setText(QString::number(options.GetLDAPSyncFrequency()));
    m_shownSyncTime = LocalTimeOf(options.GetLDAPSyncTime());
    m_ptimeeditLDAPAutoSyncTime->setTime(m_shownSyncTime);
    m_checkboxEncrypt->setChecked(options.GetUseTransactionEncryption());
    // The port is kept in a signed 16-bit value, so 40000 is held as -25536. The cast to uint16_t
    // turns it back into 40000 for display.
    m_lineeditListenPort->setText(QString::number(static_cast<uint16_t>(options.GetPort())));

    // The field gets a placeholder instead of the stored password, so the real one is not put into
    // a widget. The confirmation starts empty.
    m_lineeditPassword->setText(NBToQString(PasswordPlaceholder));
    m_lineeditConfirmPassword->clear();
    m_checkRenameUsername->setChecked(options.GetUsernameRenameEnabled());

    const int period = ShownPeriod(m_options.m_strValidatePooledConnectionMinutes);
    // From here on m_options holds "5" even if the server sent a blank, so only the snapshot still
    // knows that the stored value was blank.
    m_options.m_strValidatePooledConnectionMinutes.Assign(QByteArray::number(period).constData());
    m_pRDBMSValidateConnectionEdit->setText(QString::number(period));
    // Read back from the widget and not from the number, because TakeWidgetValues compares it with
    // the widget's text.
    m_strShownPeriod = m_pRDBMSValidateConnectionEdit->text();

    const CNBPasswordOptions& rules = options.GetPasswordOptions();
    m_lineeditMinLength->setText(QString::number(rules.m_nMinLength));
    m_lineeditMinLetter->setText(QString::number(rules.m_nMinLetters));
    m_lineeditMinNumeric->setText(QString::number(rules.m_nMinDigits));
    m_lineeditMinNonAlphanumeric->setText(QString::number(rules.m_nMinOther));
    m_checkboxCannotSame->setChecked(rules.m_bNotUserName != 0);
    m_checkboxCannotContain->setChecked(rules.m_bNotContainNames != 0);
    m_spinboxPasswordExpiresDays->setValue(rules.m_nExpiryDays);
    // Remembered apart from the buttons: a stored rule that has no button leaves none checked for
    // it, yet it is sent back unchanged unless the administrator clicks one.
    m_nHistoryChoice = rules.m_nReuseRule;
    if (QAbstractButton* button = m_groupPasswordHistoryIds->button(rules.m_nReuseRule)) {
        button->setChecked(true);
    }
    const bool forDays = rules.m_nReuseRule == CNBPasswordOptions::kReuseAfterDays;
    m_spinboxPasswordReuseDays->setValue(forDays ? rules.m_nReuseDays : 0);
    m_spinboxPasswordReuseDays->setEnabled(forDays);

    ShowServerDbLocation();
    AdaptToServerPlatform();
    FillLDAPServerList();
    slotLDAPSupport(m_pcomboboxLDAPSupport->currentIndex());
    // Needed even after slotLDAPSupport, which skips this call when LDAP is off and would leave
    // the Activate button's text unset.
    slotLDAPServerSelectionChanged();
}

// Platform 1 leaves the dialog as it is, 2 relabels the system log and hides the service warning,
// and other values only hide the warning.
void CKHServerOptionsDlg::AdaptToServerPlatform() {
    if (m_options.m_nNTSystem == 2) {
        m_labelNTLog->setText(QStringLiteral("Write to Unix system log:"));
    }
    if (m_options.m_nNTSystem != 1) {
        m_checkboxLogWarning->hide();
    }
}

// The whole mask is compared, not one bit: a mask of 3 has the native bit set but is not native
// only, so the tab stays.
bool CKHServerOptionsDlg::NativeOnly() const {
    return m_options.m_supportOptions.GetSupportMask() == kh_server_options_dlg::kNativeOnly;
}

void CKHServerOptionsDlg::RemoveServerDbTabIfNativeOnly() {
    if (NativeOnly()) {
        const int index = m_tabOptions->indexOf(TabPage);
        if (index >= 0) {
            // removeTab takes the page out without deleting it, so pointers to the widgets on it
            // stay usable; the page is hidden explicitly.
            m_tabOptions->removeTab(index);
            TabPage->hide();
        }
    }
}

// Run at load and after each change of location, so every branch sets the visibility of all three
// labels and leaves nothing over from the previous type.
void CKHServerOptionsDlg::ShowServerDbLocation() {
    const CServerDbLocation& location = m_options.m_configuredLocation;
    m_pDBTypeText->setText(QString::fromLatin1(
        GetServerDbTypeName(location.m_nType, NBServerDbProduct::kAccountServer)));
    if (location.m_nType == CServerDbLocation::kNative) {
        m_pStaticText1->setText(QStringLiteral("Database Directory: ") +
                                NBToQString(location.m_strDirectory));
        m_pStaticText1->show();
        m_pStaticText2->hide();
        m_pStaticText3->hide();
    } else if (location.IsRDBMS()) {
        m_pStaticText1->setText(QStringLiteral("Data Source/Service Name: ") +
                                NBToQString(location.m_strDataSource));
        m_pStaticText2->setText(NBToQString(location.m_strUserName));
        m_pStaticText1->show();
        m_pStaticText2->show();
        m_pStaticText3->show();
    } else {
        for (QLabel* label : {m_pStaticText1, m_pStaticText2, m_pStaticText3}) {
            label->clear();
            label->hide();
        }
    }
    // Only ODBC locations can be tested, since slotTestBtn builds an ODBC connection.
    m_pTestBtn->setVisible(location.m_nType == CServerDbLocation::kODBC);
    UpdateServerDbNote();
}

// Decodes the options as they were loaded into a separate object, leaving the edits in m_options
// alone. Reading moves the buffer's position, so each call rewinds first. On false the contents of
// loaded must not be relied on.
bool CKHServerOptionsDlg::ReadSnapshot(CKHOptionsEditObj& loaded) {
    m_snapshot.SetPosition(m_nSnapshotStart);
    return loaded.ReadMembersFromReqBuffer(m_snapshot);
}

void CKHServerOptionsDlg::UpdateServerDbNote() {
    if (NativeOnly()) {
        return;
    }
    CKHOptionsEditObj loaded;
    // The chosen location is compared with the loaded m_currentLocation, so choosing that one
    // again clears the note. An unreadable snapshot counts as pending, which shows the note rather
    // than hiding a possible change.
    const bool pending = !ReadSnapshot(loaded) || m_options.m_configuredLocation.DiffersFrom(
                                                      loaded.m_currentLocation, false);
    if (pending) {
        CNBString note;
        BuildPendingChangesNote(true, note);
        ShowServerDbNote(note);
    } else {
        m_pServDbLocWarnText->clear();
        m_pServDbLocWarnText->hide();
    }
}

void CKHServerOptionsDlg::ShowServerDbNote(const CNBString& note) {
    // The label is given markup for the red colour, so the note itself is escaped; otherwise a <
    // or & in it would be read as markup.
    m_pServDbLocWarnText->setText(QStringLiteral("<font color=\"#ff0000\">") +
                                  NBToQString(note).toHtmlEscaped() + QStringLiteral("</font>"));
    m_pServDbLocWarnText->show();
}

CHVLDAPServer* CKHServerOptionsDlg::ServerForRow(int row) const {
    const ArrayIndexT index = ListIndexForRow(row);
    return index != 0 ? m_pLDAPServers->GetServerAt(index) : nullptr;
}

// Turns a visible row, counted from 0, into a list index, counted from 1, with 0 for no match.
// Deleted servers stay in the list but have no row: with four servers and the second deleted, row
// 1 is index 3. The servers skipped here must be the same ones FillLDAPServerList skips, or the
// buttons would act on the wrong server.
ArrayIndexT CKHServerOptionsDlg::ListIndexForRow(int row) const {
    if (!m_pLDAPServers || row < 0) {
        return 0;
    }
    int shown = -1;
    for (ArrayIndexT i = 1; i <= m_pLDAPServers->GetCount(); ++i) {
        const CHVLDAPServer* server = m_pLDAPServers->GetServerAt(i);
        if (server != nullptr && !server->IsDeleted() && ++shown == row) {
            return i;
        }
    }
    return 0;
}

void CKHServerOptionsDlg::FillLDAPServerList() {
    // Clearing also loses the current row, so a caller that wants to keep it must set it again
    // after the refill.
    m_plistboxLDAPServers->clear();
    if (!m_pLDAPServers) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pLDAPServers->GetCount(); ++i) {
        const CHVLDAPServer* server = m_pLDAPServers->GetServerAt(i);
        if (server == nullptr || server->IsDeleted()) {
            continue;
        }
        // A list item constructed with its list inserts itself, and the list then owns it, so the
        // pointer is needed only to set the grey state.
        auto* item = new CHVListBoxItem(m_plistboxLDAPServers, NBToQString(server->GetName()));
        item->m_bGrayed = server->IsDisabled();
    }
}

void CKHServerOptionsDlg::slotLDAPServerSelectionChanged() {
    // With LDAP off the list and its buttons stay disabled whatever is current.
    const bool ldapOn = m_pcomboboxLDAPSupport->currentIndex() != 0;
    // With no current row this is -1, which gives a null server and disables the buttons. Add is
    // not among them because it needs no selection.
    const CHVLDAPServer* server = ServerForRow(m_plistboxLDAPServers->currentRow());
    const bool enable = ldapOn && server != nullptr;
    for (QPushButton* button :
         {m_pbuttonUp, m_pbuttonDown, m_pbuttonEdit, m_pbuttonDelete, m_pbuttonActivate}) {
        button->setEnabled(enable);
    }
    // The text names what a click will do, not the present state, so a disabled server shows
    // "Activate".
    m_pbuttonActivate->setText(server != nullptr && server->IsDisabled()
                                   ? QStringLiteral("Activate")
                                   : QStringLiteral("Inactivate"));
}

// Ignores its argument and reads the combo, so it can be called directly as well as by the signal.
// Switching on enables everything first, then the selection slot disables the buttons that need a
// current server.
void CKHServerOptionsDlg::slotLDAPSupport(int) {
    const bool on = m_pcomboboxLDAPSupport->currentIndex() != 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_peditLDAPAutoSyncFrequency, m_ptimeeditLDAPAutoSyncTime, m_plistboxLDAPServers,
             m_pbuttonUp, m_pbuttonDown, m_pbuttonAdd, m_pbuttonEdit, m_pbuttonDelete,
             m_pbuttonActivate}) {
        widget->setEnabled(on);
    }
    if (on) {
        slotLDAPServerSelectionChanged();
    }
}

void CKHServerOptionsDlg::slotPasswordHistoryClicked(int id) {
    m_nHistoryChoice = id;
    const bool forDays = id == CNBPasswordOptions::kReuseAfterDays;
    if (!forDays) {
        // The day count is cleared when another rule is chosen, so going back to the days rule
        // starts again from 0.
        m_spinboxPasswordReuseDays->setValue(0);
    }
    m_spinboxPasswordReuseDays->setEnabled(forDays);
}

void CKHServerOptionsDlg::NoServerBox() {
    ShowButtonMessageBox(QString::fromLatin1(kh_server_options_dlg::kNoServer), this,
                         QMessageBox::Critical, "OK", nullptr, nullptr, windowTitle(), 0, 0);
}

void CKHServerOptionsDlg::slotLDAPServerAdd() {
    if (!m_pLDAPServers) {
        return;
    }
    CKHSetupLDAPServerDlg add(this, m_pDoc, nullptr);
    if (add.exec() == 1 && add.m_pLDAPServer != nullptr) {
        m_pLDAPServers->AddItem(add.m_pLDAPServer);
        FillLDAPServerList();
        // The refill left no row current, so the buttons that need a server must be brought up to
        // date.
        slotLDAPServerSelectionChanged();
    }
}

void CKHServerOptionsDlg::slotLDAPServerEdit() {
    const int row = m_plistboxLDAPServers->currentRow();
    CHVLDAPServer* server = ServerForRow(row);
    if (server == nullptr) {
        NoServerBox();
        return;
    }
    // The dialog gets the list's own server object, not a copy. The rows are then rebuilt because
    // the name or disabled state may differ, and the same row is made current again.
    CKHSetupLDAPServerDlg edit(this, m_pDoc, server);
    if (edit.exec() == 1) {
        FillLDAPServerList();
        m_plistboxLDAPServers->setCurrentRow(row);
    }
}

void CKHServerOptionsDlg::slotDoubleClicked(QListWidgetItem* item) {
    if (item != nullptr) {
        // slotLDAPServerEdit works on the current row, so the clicked item is made current first.
        m_plistboxLDAPServers->setCurrentItem(item);
    }
    slotLDAPServerEdit();
}

void CKHServerOptionsDlg::slotLDAPServerDelete() {
    const int row = m_plistboxLDAPServers->currentRow();
    CHVLDAPServer* server = ServerForRow(row);
    if (server == nullptr) {
        NoServerBox();
        return;
    }
    if (ShowButtonMessageBox(QString::fromLatin1(kh_server_options_dlg::kDeleteQuestion), this,
                             QMessageBox::Warning, "Yes", "No", nullptr, windowTitle(), 0,
                             1) != 0) {
        return;
    }
    // It stays in the list, keeping its place and order, and goes out marked.
    server->SetDeleted(true);
    // takeItem hands the item over to the caller, so it has to be deleted here. The rows below
    // move up by one, and ListIndexForRow still matches them because it skips the server just
    // marked.
    delete m_plistboxLDAPServers->takeItem(row);
    // Called once more after the row is gone, because signals raised while takeItem moves the
    // current row may have been handled with the old row numbers.
    slotLDAPServerSelectionChanged();
}

void CKHServerOptionsDlg::slotLDAPServerActivate() {
    const int row = m_plistboxLDAPServers->currentRow();
    CHVLDAPServer* server = ServerForRow(row);
    if (server == nullptr) {
        NoServerBox();
        return;
    }
    server->SetDisabled(!server->IsDisabled());
    m_pbuttonActivate->setText(server->IsDisabled() ? QStringLiteral("Activate")
                                                    : QStringLiteral("Inactivate"));
    if (auto* item = dynamic_cast<CHVListBoxItem*>(m_plistboxLDAPServers->item(row))) {
        item->m_bGrayed = server->IsDisabled();
        // Deselected and selected again, so the row is drawn anew.
        item->setSelected(false);
        item->setSelected(true);
    }
    m_plistboxLDAPServers->viewport()->update();
}

// Swaps the servers behind two neighbouring rows, stepping over deleted ones between them. For A,
// a deleted B and C, moving C up swaps indexes 3 and 1 and gives C, B, A. The first row cannot go
// up nor the last down; those calls do nothing. The new order gets its numbers in
// SetLDAPServerOrders.
void CKHServerOptionsDlg::MoveCurrentRow(int step) {
    const int row = m_plistboxLDAPServers->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_plistboxLDAPServers->count()) {
        return;
    }
    const ArrayIndexT from = ListIndexForRow(row);
    const ArrayIndexT to = ListIndexForRow(target);
    if (from == 0 || to == 0 || !m_pLDAPServers->SwapServers(from, to)) {
        return;
    }
    FillLDAPServerList();
    m_plistboxLDAPServers->setCurrentRow(target);
    if (QListWidgetItem* item = m_plistboxLDAPServers->item(target)) {
        item->setSelected(true);
    }
    slotLDAPServerSelectionChanged();
}

void CKHServerOptionsDlg::slotLDAPServerPriorityUp() {
    MoveCurrentRow(-1);
}

void CKHServerOptionsDlg::slotLDAPServerPriorityDown() {
    MoveCurrentRow(1);
}

void CKHServerOptionsDlg::slotChangeBtn() {
    if (!m_bLoaded) {
        return;
    }
    CKHConfigServDbDlg change(this);
    change.Setup(m_pDoc, &m_dataSources, &m_options.m_configuredLocation,
                 &m_options.m_supportOptions, 0);
    if (change.exec() == 1) {
        // Only the working copy changes here; accept compares it with the snapshot and sends it.
        // The redraw also updates the pending note.
        change.GetLocation().CopyTo(m_options.m_configuredLocation);
        ShowServerDbLocation();
    }
}

void CKHServerOptionsDlg::slotConvertBtn() {
    if (!m_bLoaded) {
        return;
    }
    CKHConvServDbDestDlg convert(this);
    convert.Setup(m_pDoc, &m_dataSources, &m_options.m_configuredLocation,
                  &m_options.m_supportOptions);
    // When the document reports that the application must end after a conversion, the dialog
    // closes by reject, so option edits made in it are not sent.
    if (convert.exec() == 1 && m_pDoc->MustEnd()) {
        reject();
    }
}

void CKHServerOptionsDlg::slotTestBtn() {
    // Tests the location in the working copy, including a change not yet saved. The connection is
    // a local object, so the test dialog may use its address only while exec runs.
    const CServerDbLocation& location = m_options.m_configuredLocation;
    CNBDbRDBMSConnection connection;
    connection.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    connection.m_strHostName = location.m_strHostName;
    connection.m_strDataSource = location.m_strDataSource;
    connection.m_strUserName = location.m_strUserName;
    connection.m_strPassword = location.m_strPassword;
    CKHTestRDBMSConnectionDlg test(m_pDoc, &connection, this);
    test.exec();
}

// Corrects a field as the focus leaves it. The event is always passed on to the base class, since
// the edit still needs it for its own focus handling.
bool CKHServerOptionsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_peditLDAPAutoSyncFrequency) {
            slotValidateLDAPServerResync();
        } else if (watched == m_lineeditMinLength) {
            slotValidatePasswordMinLength();
        } else if (watched == m_lineeditMinLetter) {
            slotValidatePasswordMinLetter();
        } else if (watched == m_lineeditMinNumeric) {
            slotValidatePasswordMinNumeric();
        } else if (watched == m_lineeditMinNonAlphanumeric) {
            slotValidatePasswordMinNonAlphanumeric();
        } else if (watched == m_lineeditListenPort) {
            slotValidateListenPort();
        } else if (watched == m_pRDBMSValidateConnectionEdit) {
            slotValidateRDBMSValidatePeriod();
        }
    }
    return KHServerOptions::eventFilter(watched, event);
}

void CKHServerOptionsDlg::slotValidateLDAPServerResync() {
    FixupLineEdit(m_peditLDAPAutoSyncFrequency);
}
void CKHServerOptionsDlg::slotValidatePasswordMinLength() {
    FixupLineEdit(m_lineeditMinLength);
}
void CKHServerOptionsDlg::slotValidatePasswordMinLetter() {
    FixupLineEdit(m_lineeditMinLetter);
}
void CKHServerOptionsDlg::slotValidatePasswordMinNumeric() {
    FixupLineEdit(m_lineeditMinNumeric);
}
void CKHServerOptionsDlg::slotValidatePasswordMinNonAlphanumeric() {
    FixupLineEdit(m_lineeditMinNonAlphanumeric);
}
void CKHServerOptionsDlg::slotValidateListenPort() {
    FixupLineEdit(m_lineeditListenPort);
}
void CKHServerOptionsDlg::slotValidateRDBMSValidatePeriod() {
    FixupLineEdit(m_pRDBMSValidateConnectionEdit);
}

// Pages are compared by widget and not by tab index, because removing the database tab shifts the
// indexes. An unmatched or null page gets the general help page.
const char* CKHServerOptionsDlg::HelpPageFor(QWidget* page) const {
    if (page == m_pageLog) {
        return "log_options.html";
    }
    if (page == m_pageServer) {
        return "server_options.html";
    }
    if (page == TabPage) {
        return "ConfigServerDb.html";
    }
    if (page == TabPage_2) {
        return "ldap_options.html";
    }
    if (page == m_pagePasswords) {
        return "password_options.html";
    }
    return "AboutKH.html";
}

void CKHServerOptionsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp(HelpPageFor(m_tabOptions->currentWidget()), this);
        }
        // F1 ends here even without a document. Other keys go to the base class, which the dialog
        // needs for Return and Escape.
        return;
    }
    KHServerOptions::keyPressEvent(event);
}

int CKHServerOptionsDlg::exec() {
    return NBRunModal(*this) == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}

// Checks the typed password against its confirmation and reports a mismatch. accept calls it
// before TakeWidgetValues, so a refused password does not reach m_options.
bool CKHServerOptionsDlg::ValidateCommPassword() {
    CNBString message;
    if (m_options.m_options.GetCommPassword().CheckPasswordConfirmation(
            NBFromQString(m_lineeditPassword->text()),
            NBFromQString(m_lineeditConfirmPassword->text()), &message)) {
        return true;
    }
    ShowMessageBox(NBToQString(message), this, QMessageBox::Critical, nullptr,
                   QStringLiteral("Password error"));
    return false;
}

void CKHServerOptionsDlg::TakeWidgetValues() {
    CKHDbOptions& options = m_options.m_options;
    options.SetMessageLogLevel(static_cast<int16_t>(m_comboServerLogLevel->currentIndex()));
    options.SetEventLogLevel(static_cast<int16_t>(m_comboNTLogLevel->currentIndex()));
    options.SetWriteAllToStartupLog(m_checkboxWriteAllLog->isChecked());
    options.SetWarnIfNotService(m_checkboxLogWarning->isChecked());
    options.SetUseTransactionEncryption(m_checkboxEncrypt->isChecked());
    // The inverse of the cast in ShowOptions: 40000 goes through uint16_t and is stored as -25536.
    // Reading the text straight into a signed 16-bit value would not express the upper half of the
    // port range.
    options.SetPort(static_cast<int16_t>(
        static_cast<uint16_t>(kh_server_options_dlg::LeadingNumber(m_lineeditListenPort->text()))));
    CNBString password = options.GetCommPassword();
    // Starts from the stored password, so a field still holding the placeholder keeps it. The
    // local copy is wiped once the options have taken the value.
    password.AssignUnlessPlaceholder(NBFromQString(m_lineeditPassword->text()));
    options.SetCommPassword(password.GetText());
    NBWipeString(password);
    options.SetUsernameRenameEnabled(m_checkRenameUsername->isChecked());

    // A blank period shows as "5"; left so, it stays blank and is no change.
    CKHOptionsEditObj loaded;
    // The snapshot has to be asked, because ShowOptions replaced the blank in m_options with "5".
    // If the text was changed, or the stored period was not blank, the field's text is taken as it
    // stands.
    if (m_pRDBMSValidateConnectionEdit->text() == m_strShownPeriod && ReadSnapshot(loaded) &&
        loaded.m_strValidatePooledConnectionMinutes.IsEmpty()) {
        m_options.m_strValidatePooledConnectionMinutes.Assign("");
    } else {
        m_options.m_strValidatePooledConnectionMinutes =
            NBFromQString(m_pRDBMSValidateConnectionEdit->text());
    }

    options.SetLDAPSupportMode(m_pcomboboxLDAPSupport->currentIndex());
    options.SetLDAPSyncFrequency(static_cast<int16_t>(
        kh_server_options_dlg::LeadingNumber(m_peditLDAPAutoSyncFrequency->text())));
    // Only a changed time is rewritten: the stored value's date stays as it
    // came otherwise.
    const QTime chosen = m_ptimeeditLDAPAutoSyncTime->time();
    if (chosen != m_shownSyncTime) {
        CHVBaseDateTime local;
        // The time is given as seconds after midnight on a fixed date: 02:30 becomes 9000. It is
        // built as local time and converted by FromLocal, matching the local hours that
        // LocalTimeOf shows.
        local.SetDateAndSeconds(1980, 1, 1, QTime(0, 0).secsTo(chosen));
        CHVDateTime when;
        when.FromLocal(local);
        options.SetLDAPSyncTime(when);
    }

    CNBPasswordOptions& rules = options.GetPasswordOptions();
    rules.m_nMinLength =
        static_cast<int32_t>(kh_server_options_dlg::LeadingNumber(m_lineeditMinLength->text()));
    rules.m_nMinLetters =
        static_cast<int32_t>(kh_server_options_dlg::LeadingNumber(m_lineeditMinLetter->text()));
    rules.m_nMinDigits =
        static_cast<int32_t>(kh_server_options_dlg::LeadingNumber(m_lineeditMinNumeric->text()));
    rules.m_nMinOther = static_cast<int32_t>(
        kh_server_options_dlg::LeadingNumber(m_lineeditMinNonAlphanumeric->text()));
    rules.m_bNotUserName = m_checkboxCannotSame->isChecked() ? 1 : 0;
    rules.m_bNotContainNames = m_checkboxCannotContain->isChecked() ? 1 : 0;
    rules.m_nExpiryDays = static_cast<int16_t>(m_spinboxPasswordExpiresDays->value());
    // Taken from the remembered choice and not from the checked button, so a rule without a button
    // survives. Days are sent only with the days rule and are 0 otherwise.
    rules.m_nReuseRule = static_cast<int16_t>(m_nHistoryChoice);
    rules.m_nReuseDays =
        static_cast<int16_t>(m_nHistoryChoice == CNBPasswordOptions::kReuseAfterDays
                                 ? m_spinboxPasswordReuseDays->value()
                                 : 0);
}

// Numbers the servers by their place in the list, index 1 getting order 0. Deleted servers are
// counted too, so the visible ones may have gaps between their numbers.
void CKHServerOptionsDlg::SetLDAPServerOrders() {
    if (!m_pLDAPServers) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pLDAPServers->GetCount(); ++i) {
        if (CHVLDAPServer* server = m_pLDAPServers->GetServerAt(i)) {
            server->SetOrder(static_cast<int32_t>(i) - 1);
        }
    }
}

void CKHServerOptionsDlg::Critical(const CNBString& text, const QString& caption) {
    ShowMessageBox(NBToQString(text), this, QMessageBox::Critical, nullptr, caption);
}

// Runs in a fixed order: correct the fields, check the password, read the widgets, validate, then
// save options and LDAP servers. Any failure or refusal returns with the dialog still open, and
// the next OK reads the widgets afresh.
void CKHServerOptionsDlg::accept() {
    if (!m_bLoaded) {
        return;
    }
    const QString caption = QString::fromLatin1(kCaption);
    // Return takes the default OK without a focus change, so the fields'
    // range corrections have not run yet.
    for (QLineEdit* edit : {m_peditLDAPAutoSyncFrequency, m_lineeditMinLength, m_lineeditMinLetter,
                            m_lineeditMinNumeric, m_lineeditMinNonAlphanumeric,
                            m_lineeditListenPort, m_pRDBMSValidateConnectionEdit}) {
        FixupLineEdit(edit);
    }
    if (!ValidateCommPassword()) {
        return;
    }
    TakeWidgetValues();
    CNBString message;
    if (!m_options.Validate(message)) {
        Critical(message, caption);
        return;
    }
    CNBReqBuffer current;
    m_options.WriteMembersToReqBuffer(current);
    // Both buffers are written by the same method, so equal contents mean no edit, and neither the
    // restart question nor the options save happens. The LDAP list below is sent either way.
    if (!current.IsEqual(m_snapshot)) {
        CKHOptionsEditObj loaded;
        // The question comes only for a location that is new against both loaded ones. Going back
        // to the location in m_currentLocation, or keeping a change that was already configured
        // when the dialog opened, does not ask.
        if (ReadSnapshot(loaded) &&
            m_options.m_configuredLocation.DiffersFrom(loaded.m_configuredLocation, false) &&
            m_options.m_configuredLocation.DiffersFrom(loaded.m_currentLocation, false)) {
            CNBString question;
            BuildRestartNoticeText(question, true);
            if (ShowButtonMessageBox(NBToQString(question), this, QMessageBox::Question, "Yes",
                                     "No", nullptr, QStringLiteral("Warning"), 0, 1) != 0) {
                return;
            }
        }
        bool saved = false;
        {
            // The inner block ends the cursor object's life before an error box can open.
            CHVChangeCursor wait(Qt::WaitCursor);
            saved = m_pDoc->GetComms()->SaveKHOptionsEditObj(m_options);
        }
        if (!saved) {
            Critical(m_pDoc->GetComms()->GetLastErrorText(), caption);
            return;
        }
    }
    // Done just before sending, so that the numbers reflect all adds, deletes and moves made in
    // the dialog.
    SetLDAPServerOrders();
    if (m_pLDAPServers) {
        bool saved = false;
        {
            CHVChangeCursor wait(Qt::WaitCursor);
            saved = m_pDoc->GetComms()->SaveLDAPServerList(*m_pLDAPServers);
        }
        // The options may already have been saved at this point. m_snapshot is not renewed after a
        // save, so another OK compares with the values first loaded and sends changed options
        // again.
        if (!saved) {
            Critical(m_pDoc->GetComms()->GetLastErrorText(), caption);
            return;
        }
    }
    QDialog::accept();
}
