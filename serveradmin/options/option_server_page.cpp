/*
 * Edits the server's port, encryption, web and SOAP timeouts, login text and local admin password,
 * moving them between the sheet's records and the controls. Numbers are guarded in three stages: a
 * clamp while typing, a correction of the timeouts when the field loses the focus, and a range
 * check before saving. DataExchange runs those checks in the order of the page and hands over to
 * Validate, which saves the controls and then judges the password. Until the controls have been
 * created there is nothing to check or save, and the sheet's values stay as loaded.
 */
#include "serveradmin/options/option_server_page.h"

#include <initializer_list>

#include <QEvent>

#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "messages/admin/server_options_messages.h"

namespace {

// The most characters a field may hold before its text is replaced by the maximum, whatever the
// characters are.
constexpr int32_t kServerPortDigits = 5;
constexpr int32_t kServerMinutesDigits = 4;

constexpr char kServerNotAnInteger[] = "Please enter an integer.";

void ServerEnable(bool on, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        control->setEnabled(on);
    }
}

// The check's text in a plain box, the focus on the field with its text
// selected.
void ServerRefuse(const char* text, QLineEdit* field) {
    // The box comes first because it takes the focus while it is open; setting the focus
    // afterwards leaves the user in the field to be corrected.
    NBMessageBox(text, kMbOk);
    field->setFocus();
    field->selectAll();
}

}  // namespace

COptionServer::COptionServer(COptionDlg& sheet)
    : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

COptionServer::~COptionServer() = default;

// Returns the text a number field should have after a keystroke. With a maximum of 1000 and a
// length of 4, "12345" and "2000" become "1000", "0" and "-5" become "1", and "250" stays as
// typed. An empty text is let through so that the user can clear the field and type a new number.
QString COptionServer::ClampTyped(const QString& text, int32_t maximum, int32_t maxLength) {
    if (text.isEmpty()) {
        return text;
    }
    // The length is tested before the conversion because toInt() gives 0 for a number too large
    // for an int, which would turn a very long entry into "1" instead of the maximum.
    if (text.size() > maxLength) {
        return QString::number(maximum);
    }
    const int32_t number = text.toInt();
    if (number <= 0) {
        return QStringLiteral("1");
    }
    return number > maximum ? QString::number(maximum) : text;
}

void COptionServer::CreateControls() {
    CNBTemplatePlacer t(*this);
    CServerDbOptions& options = *m_sheet.m_pOptions;
    m_pEncrypt = t.Check(kIdEncrypt, "Encrypt messages sent between the client and server",
                         QRect(7, 7, 248, 10));
    t.Label(0, "Communicate with Nimbra clients on port: ", QRect(7, 24, 156, 8));
    m_pPort = t.NBEdit(kIdPort, QRect(165, 22, 40, 12));
    t.Label(kIdPortNote, "Note:  The NBCGI also communicates with the server on this port.",
            QRect(7, 39, 248, 8));
    t.Label(kIdRestartNote, "Port changes will take effect when the Nimbra server is restarted.",
            QRect(7, 49, 248, 8));

    auto* web = t.Place(new CNBGroupBox(this), kIdWebGroup, QRect(7, 62, 248, 50));
    web->setTitle(QStringLiteral("Concurrent Web User Settings"));
    QLabel* webLabel = t.Label(kIdWebLogoutLabel, "Logout web users after ", QRect(14, 77, 88, 8));
    m_pWebLogout = t.NBEdit(kIdWebLogout, QRect(104, 75, 30, 12));
    QLabel* webUnit = t.Label(kIdWebLogoutUnit, "minutes of inactivity.", QRect(138, 77, 100, 8));
    QLabel* welcomeLabel = t.Label(kIdWelcomeLabel, "Text on login screen: ", QRect(14, 94, 88, 8));
    m_pWelcome = t.Edit(kIdWelcome, QRect(104, 92, 144, 12));

    t.Place(new CNBGroupBox(this), 0, QRect(7, 116, 248, 32))
        ->setTitle(QStringLiteral("SOAP User Settings"));
    t.Label(0, "Logout SOAP users after", QRect(14, 131, 88, 8));
    m_pSoapLogout = t.NBEdit(kIdSoapLogout, QRect(104, 129, 30, 12));
    t.Label(kIdSoapLogoutUnit, "minutes of inactivity.", QRect(138, 131, 100, 8));

    t.Place(new CNBGroupBox(this), 0, QRect(7, 152, 248, 50))
        ->setTitle(QStringLiteral("Local NBPro Admin Password"));
    t.Label(0, "Local NBPro admin password:", QRect(14, 167, 112, 8));
    m_pPassword = t.Edit(kIdPassword, QRect(128, 165, 120, 12));
    t.Label(0, "Confirm local admin password:", QRect(14, 184, 112, 8));
    m_pConfirmation = t.Edit(kIdConfirmation, QRect(128, 182, 120, 12));
    for (QLineEdit* field : {m_pPassword, m_pConfirmation}) {
        field->setEchoMode(QLineEdit::Password);
        NBLimitTextBytes(field, kMaxPassword);
    }
    NBLimitTextBytes(m_pWelcome, kMaxWelcome);
    for (CNBEdit* number : {m_pPort, m_pWebLogout, m_pSoapLogout}) {
        number->SetInputFormat(CNBEdit::kInputWhole, false, false);
    }

    // The record's values go in before the typing rules watch the fields.
    m_pPort->SetText(CNBString().SetUnsigned(NBPortFromWire(m_sheet.m_nServerPort)));
    m_pWebLogout->SetText(CNBString().SetInt(options.m_nWebTimeout));
    m_strWelcome = options.m_strWebWelcome;
    m_pWelcome->setText(NBToQString(m_strWelcome));
    m_pSoapLogout->SetText(CNBString().SetInt(options.m_nSoapTimeout));
    m_pEncrypt->setChecked(options.m_bUseCipher);
    // Kept apart from the options because SaveControls overwrites the password there and has to
    // start from the loaded value each time.
    m_strStoredPassword = options.m_strLocalAdminPassword;
    // The field shows a placeholder instead of the password. Left alone with an empty
    // confirmation, it means that the password is not changed.
    m_pPassword->setText(NBToQString(PasswordPlaceholder));
    m_pConfirmation->clear();
    ServerEnable(m_sheet.m_bWebInterface,
                 {web, webLabel, m_pWebLogout, webUnit, welcomeLabel, m_pWelcome});

    // Connected after the fields are filled, since the clamp would otherwise act on loaded values
    // too: a stored timeout of 0 would turn into 1 just by opening the page.
    connect(m_pPort, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pPort, kMaxPort, kServerPortDigits); });
    connect(m_pWebLogout, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pWebLogout, kMaxMinutes, kServerMinutesDigits); });
    connect(m_pSoapLogout, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pSoapLogout, kMaxMinutes, kServerMinutesDigits); });
    m_pWebLogout->installEventFilter(this);
    m_pSoapLogout->installEventFilter(this);
    m_pPort->setFocus();
}

// Rewrites the field only if the clamp changed something, so ordinary typing keeps the cursor
// where it is.
void COptionServer::OnNumberChanged(CNBEdit* edit, int32_t maximum, int32_t maxLength) {
    if (m_bClamping) {
        return;
    }
    const QString text = edit->text();
    const QString clamped = ClampTyped(text, maximum, maxLength);
    if (clamped != text) {
        // setText() emits textChanged before it returns, which leads back into this method; the
        // flag makes that inner call return at once.
        m_bClamping = true;
        edit->setText(clamped);
        // Puts the cursor behind the replaced text, without selecting it, so typing can go on.
        edit->end(false);
        m_bClamping = false;
    }
}

bool COptionServer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        (watched == m_pWebLogout || watched == m_pSoapLogout)) {
        OnNumberLeft(static_cast<CNBEdit*>(watched));
    }
    // The event is passed on in either case, so the field still does its own handling when it
    // loses the focus.
    return COptionDlgPropertyPage::eventFilter(watched, event);
}

// Applies the real minimum, which cannot be enforced during typing: if it were 10, the first digit
// of 15 would already be refused. An empty field reads as 0 and is treated as that number.
void COptionServer::OnNumberLeft(CNBEdit* edit) {
    const int32_t number = NumberOf(edit);
    if (number < kMinMinutes) {
        edit->setText(QString::number(kMinMinutes));
    } else if (number > kMaxMinutes) {
        edit->setText(QString::number(kMaxMinutes));
    }
}

// Text that is not a number gives 0, the same as a typed 0. CheckNumber does its own conversion
// because it has to tell the two apart.
int32_t COptionServer::NumberOf(const CNBEdit* edit) {
    return edit->text().trimmed().toInt();
}

bool COptionServer::CheckNumber(CNBEdit* edit, int32_t minimum, int32_t maximum) {
    bool isNumber = false;
    const int32_t number = edit->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        ServerRefuse(kServerNotAnInteger, edit);
        return false;
    }
    if (number < minimum || number > maximum) {
        CNBString text;
        text.Format(64, "Please enter an integer between %d and %d.", minimum, maximum);
        ServerRefuse(text.GetText(), edit);
        return false;
    }
    return true;
}

bool COptionServer::DataExchange() {
    if (!IsCreated()) {
        return true;
    }
    // The checks follow the page from top to bottom and stop at the first failure, so the user
    // sees one message at a time and lands in the field it is about.
    if (!CheckNumber(m_pPort, 0, kMaxPort) ||
        !CheckNumber(m_pWebLogout, kMinMinutes, kMaxMinutes)) {
        return false;
    }
    // The length is counted in code page 1252, not in QString units, to match the byte limit set
    // on the field.
    if (NBCp1252Length(m_pWelcome->text()) > kMaxWelcome) {
        CNBString text;
        text.Format(64, "Please enter no more than %d characters.", kMaxWelcome);
        ServerRefuse(text.GetText(), m_pWelcome);
        return false;
    }
    if (!CheckNumber(m_pSoapLogout, kMinMinutes, kMaxMinutes)) {
        return false;
    }
    return Validate();
}

// Copies the controls into the sheet's records without checking them. Unreadable numbers would be
// stored as 0 and the timeouts are narrowed to 16 bits, so DataExchange checks the ranges before
// this is reached through Validate.
void COptionServer::SaveControls() {
    if (!IsCreated()) {
        return;
    }
    CServerDbOptions& options = *m_sheet.m_pOptions;
    // The wire's int16 carries ports above 32767 as their unsigned bits.
    m_sheet.m_nServerPort = NBPortOnWire(NumberOf(m_pPort));
    options.m_nWebTimeout = static_cast<int16_t>(NumberOf(m_pWebLogout));
    m_strWelcome = NBFromQString(m_pWelcome->text());
    options.m_strWebWelcome = m_strWelcome;
    options.m_nSoapTimeout = static_cast<int16_t>(NumberOf(m_pSoapLogout));
    options.m_bUseCipher = m_pEncrypt->isChecked();
    // From the stored value each time, so a password typed and then put back
    // to the placeholder is not kept.
    options.m_strLocalAdminPassword = m_strStoredPassword;
    options.m_strLocalAdminPassword.AssignUnlessPlaceholder(NBFromQString(m_pPassword->text()));
}

bool COptionServer::Validate() {
    if (!IsCreated()) {
        return true;
    }
    // The controls are saved before the password is judged, so the records already hold the page's
    // values when a password is refused. The next attempt overwrites them, starting again from the
    // stored password.
    SaveControls();
    const CNBString password = NBFromQString(m_pPassword->text());
    const CNBString confirmation = NBFromQString(m_pConfirmation->text());
    CNBString message;
    // The stored password never reaches the program: a placeholder with
    // any confirmation but an empty one asks for the password to be typed.
    if (!m_strStoredPassword.CheckPasswordConfirmation(password, confirmation, &message)) {
        ServerRefuse(message.GetText(), m_pPassword);
        return false;
    }
    // A separate test, because an empty password is refused even when the confirmation check has
    // accepted it.
    if (password.IsEmpty()) {
        ServerRefuse(kBlankPassword, m_pPassword);
        return false;
    }
    return true;
}
