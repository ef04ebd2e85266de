/*
 * Builds, loads, stores and checks four pages of a project's mail and import options. Every page
 * follows one path: OnInitDialog makes the controls and connects them, DoDataExchange(false)
 * copies the options in, DoDataExchange(true) copies the controls back, and OnKillActive runs the
 * option object's checks on what was stored. The controls exist only after OnInitDialog, so it has
 * to come first. Outside edit mode nothing is written back and the checks are skipped. The
 * functions ahead of the pages share the menu filling, the enabling and the message for a failed
 * check.
 */
#include "client/config/options/db_options_mail_pages.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QUrl>

#include <initializer_list>
#include <memory>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/users/user_base.h"

namespace {

// One row of a fixed menu. The id is the number that goes into the project's options, so
// renumbering an entry would change the meaning of options already stored; the text can change
// freely. The pointer is not owned and refers to a string literal.
struct MailPageEntry {
    int32_t id;
    const char* text;
};

constexpr QSize kMailPageSize(310, 300);

constexpr MailPageEntry kMailCloseUserKinds[] = {
    {1, "User"}, {2, "Customer"}, {3, "User or Customer"}};
// The ids have gaps, so a row's position says nothing about its id: the third entry has id 6. The
// pages therefore select and read by id and not by index.
constexpr MailPageEntry kMailValidPeriods[] = {
    {3, "Hours"}, {4, "Days"}, {6, "Months"}, {7, "Years"}};
constexpr MailPageEntry kMailImportIntervals[] = {
    {1, "5 minutes"}, {2, "10 minutes"}, {3, "30 minutes"}, {4, "1 hour"},   {5, "2 hours"},
    {6, "4 hours"},   {7, "6 hours"},    {8, "8 hours"},    {9, "12 hours"}, {10, "Never"}};
constexpr MailPageEntry kMailFenlarkIntervals[] = {
    {1, "10 seconds"}, {2, "30 seconds"}, {3, "1 minute"}, {4, "2 minutes"}, {5, "5 minutes"},
    {6, "10 minutes"}, {7, "30 minutes"}, {8, "1 hour"},   {9, "Never"}};
constexpr MailPageEntry kMailFenlarkAfterImport[] = {
    {1, "leave files in directory"}, {2, "move files to another directory"}, {3, "delete files"}};

// The %...% parts are placeholders. Each page that uses this label passes it through Text() when
// it builds the check box.
constexpr char kMailSeqInRefLabel[] = "Enter next sequence number in %DFLS_L%'s %REFR_LL% field";
constexpr char kMailSendAckLabel[] = "Email an acknowledgement to the submitter";

// The table's length is deduced from the array, so entries can be added without a separate count.
// The menu ends with no row selected; the load pass picks the row for the stored id later.
template <size_t N>
void MailFillFixedMenu(CNBDropdownDataMenu& menu, const MailPageEntry (&entries)[N]) {
    CNBDropdownData carrier;
    for (const MailPageEntry& entry : entries) {
        carrier.InsertItem(-1, entry.id, entry.text);
    }
    menu.LoadDropdownData(&carrier);
    menu.setCurrentIndex(-1);
}

// The menu's id written into the option when an entry is chosen.
void MailStoreMenuChoice(const CNBDropdownDataMenu& menu, CNBDbOptions& options,
                         NBDbOptionMember member) {
    // An id of -1 stands for no chosen row. Skipping it keeps the option's number, where storing
    // it would replace a valid setting with -1.
    const int32_t id = menu.GetSelectedId();
    if (id != -1) {
        options.SetNumber(member, id);
    }
}

// Sets one state for a group of controls. The list holds QWidget pointers so that edits, menus and
// check boxes can stand together, and each must already have been created.
void MailEnable(bool on, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        control->setEnabled(on);
    }
}

CNBEdit* MailLimitedEdit(CNBTemplatePlacer& t, int32_t id, QRect rect, int32_t limit) {
    CNBEdit* edit = t.NBEdit(id, rect);
    edit->setMaxLength(limit);
    return edit;
}

QRadioButton* MailRadio(QWidget& page, CNBTemplatePlacer& t, int32_t id, const char* text,
                        QRect rect) {
    return t.Place(new QRadioButton(QString::fromLatin1(text), &page), id, rect);
}

CNBGroupBox* MailGroup(QWidget& page, CNBTemplatePlacer& t, QRect rect) {
    return t.Place(new CNBGroupBox(&page), 0, rect);
}

CNBStatic* MailWrappedText(CNBTemplatePlacer& t, const QString& text, QRect rect) {
    // The label is placed empty and gets its text afterwards, because the texts given here are
    // QStrings. The cast at the end is not checked at run time, so it depends on the placer making
    // its labels as CNBStatic.
    QLabel* label = t.Label(0, "", rect);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return static_cast<CNBStatic*>(label);
}

// False, with the check's text shown, when the check fails.
template <class Check>
bool MailPasses(Check&& check) {
    // The check fills in the message and returns whether it passed. Callers join several of these
    // with &&, so the first failure stops the chain and the user sees one box, not one for every
    // problem.
    CNBString message;
    if (check(message)) {
        return true;
    }
    NBMessageBox(message.GetText(), kMbOk);
    return false;
}

// Null when the page has no lookup; the callers hand the result to the option checks as it is.
const CItemWithDBRecordIdList* MailTemplates(const CDBOptionsPage& page) {
    return page.GetLookup() != nullptr ? page.GetLookup()->GetEmailTemplates() : nullptr;
}

// The project's e-mail templates the logged-on user's group may use, and
// the option's template selected even when the group may not.
void MailFillTemplateMenu(CNBDropdownDataMenu& menu, const CDBOptionsPage& page,
                          int32_t selectedId) {
    // Without a lookup the carrier stays empty and the menu is loaded with no entries.
    CNBDropdownData carrier;
    if (const CNBLookup* lookup = page.GetLookup()) {
        const CDBDoc* document = page.GetDocument();
        // The group decides which templates are offered. Without a document, or when the logged-on
        // user is not found, group 0 is passed instead.
        const CUserBase* me =
            document != nullptr ? lookup->FindUser(document->GetUserID()) : nullptr;
        lookup->FillEmailTemplateDropdown(carrier, me != nullptr ? me->GetGroupId() : 0, selectedId,
                                          false);
    }
    menu.LoadDropdownData(&carrier);
}

}  // namespace

// ---- Send Mail ---------------------------------------------------------------

CDBOptionsEmailPage::CDBOptionsEmailPage()
    : CDBOptionsPage(1910, kCaption, kMailPageSize, kHelpTopic) {}

// Creates the controls and their connections but loads only the fixed menus. The project's values
// and the template menus are filled by DoDataExchange(false), which uses these pointers and so
// must run later.
void CDBOptionsEmailPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    m_pMailEnabled =
        t.Check(kIdMailEnabled, "Enable sending of mail for this project", QRect(7, 7, 250, 10));
    MailGroup(*this, t, QRect(7, 20, 391, 78))->setTitle("Return address for email notifications");
    // The three buttons share the page as parent, which makes Qt treat them as one exclusive
    // group: checking one clears the others. Further radio buttons placed directly on this page
    // would join the same group.
    m_pReturn[0] = MailRadio(*this, t, kIdReturnAlways,
                             "Always use the notification email account for the return address",
                             QRect(14, 31, 377, 10));
    m_pReturn[1] = MailRadio(*this, t, kIdReturnNoUser,
                             "Only use notification account if no Nimbra user is logged in",
                             QRect(14, 42, 377, 10));
    m_pReturn[2] =
        MailRadio(*this, t, kIdReturnBlankAddress,
                  "Only use notification account if the logged in user's email address is blank",
                  QRect(14, 53, 377, 10));
    t.Label(0, "Notification account name:", QRect(14, 67, 124, 8));
    m_pAccountName = MailLimitedEdit(t, kIdAccountName, QRect(140, 65, 251, 12), 63);
    t.Label(0, "Notification account email address:", QRect(14, 82, 124, 8));
    m_pAccountAddress = MailLimitedEdit(t, kIdAccountAddress, QRect(140, 80, 251, 12), 63);

    m_pCloseGroup = MailGroup(*this, t, QRect(7, 102, 391, 68));
    // Text() handles the %...% placeholders, so captions that contain them are set through it
    // after the control is placed.
    m_pCloseGroup->setTitle(Text("Notification options for closing %DFLP_L%"));
    m_pSendClose = t.Check(kIdSendClose, "", QRect(14, 113, 377, 10));
    m_pSendClose->setText(
        Text("Send mail to %DFLS_L%'s submitters if the %DFLS_L% moves to a \"Closed\" state"));
    t.Label(0, "Send notification if the submitter is a", QRect(24, 128, 134, 8));
    m_pCloseUserKind = t.Menu(kIdCloseUserKind, QRect(160, 126, 100, 12));
    m_pNoCloseOnAdd = t.Check(kIdNoCloseOnAdd, "", QRect(24, 142, 367, 10));
    m_pNoCloseOnAdd->setText(
        Text("Don't send notification if %DFLS_L% is added in a closed state"));
    t.Label(0, "Email template:", QRect(24, 156, 60, 8));
    m_pCloseTemplate = t.Menu(kIdCloseTemplate, QRect(90, 154, 150, 12));

    m_pChangeGroup = MailGroup(*this, t, QRect(7, 174, 391, 42));
    m_pChangeGroup->setTitle(Text("%DFUS_L% notification list template"));
    t.Label(0, "Select a template to use when sending users and customers notification emails.",
            QRect(14, 185, 377, 8));
    t.Label(0, "Email template:", QRect(14, 200, 60, 8));
    m_pChangeTemplate = t.Menu(kIdChangeTemplate, QRect(90, 198, 150, 12));

    MailGroup(*this, t, QRect(7, 220, 391, 74))->setTitle("Email notification hyperlinks");
    m_pHyperlinks =
        t.Check(kIdHyperlinks, "Enable email notification hyperlinks", QRect(14, 231, 200, 10));
    t.Label(0, "Nimbra Pro CGI URL:", QRect(14, 246, 74, 8));
    m_pCgiUrl = t.NBEdit(kIdCgiUrl, QRect(90, 244, 247, 12));
    m_pTestUrl = t.Button(kIdTestUrl, "Test URL", QRect(341, 243, 50, 14));
    m_pRequireLogin =
        t.Check(kIdRequireLogin, "Require recipient to login", QRect(14, 260, 134, 10));
    m_pProvideUserName =
        t.Check(kIdProvideUserName, "Provide username at login", QRect(190, 260, 146, 10));
    m_pUseOnce = t.Check(kIdUseOnce, "Hyperlink can only be used once", QRect(14, 272, 134, 10));
    m_pExpires =
        t.Check(kIdExpires, "Disable email hyperlink access after:", QRect(14, 284, 134, 10));
    m_pValidFor = t.NBEdit(kIdValidFor, QRect(190, 283, 30, 12));
    m_pValidFor->SetInputFormat(CNBEdit::kInputWhole, false, false);
    // Four characters limit the whole number to 9999 at most.
    m_pValidFor->setMaxLength(4);
    m_pValidPeriod = t.Menu(kIdValidPeriod, QRect(224, 283, 60, 12));

    // Without a document and lookup this menu gets no entries, while the period menu below is
    // filled in any case.
    if (GetDocument() != nullptr && GetLookup() != nullptr) {
        MailFillFixedMenu(*m_pCloseUserKind, kMailCloseUserKinds);
    }
    MailFillFixedMenu(*m_pValidPeriod, kMailValidPeriods);

    // The clicked signal comes from the user's clicks and not from setChecked. Loading the options
    // therefore does not run these slots, and DoDataExchange has to call the two update methods
    // itself.
    connect(m_pMailEnabled, &QCheckBox::clicked, this, &CDBOptionsEmailPage::UpdateMailEnabling);
    connect(m_pSendClose, &QCheckBox::clicked, this, &CDBOptionsEmailPage::UpdateMailEnabling);
    connect(m_pHyperlinks, &QCheckBox::clicked, this,
            &CDBOptionsEmailPage::UpdateHyperlinkEnabling);
    connect(m_pExpires, &QCheckBox::clicked, this, &CDBOptionsEmailPage::UpdateHyperlinkEnabling);
    connect(m_pTestUrl, &QPushButton::clicked, this, &CDBOptionsEmailPage::OnTestUrl);
}

// With false the options go into the controls, with true the controls go into the options. Without
// an options object neither direction does anything.
void CDBOptionsEmailPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pMailEnabled->setChecked(options->GetFlag(kOptMailEnabled));
        const int32_t rule = options->GetNumber(kOptReturnEmailRule);
        // Numbers 1 and 2 pick the second and third button, and any other number picks the first,
        // so one button is always checked. A stored 0 and a stored 7 both give "Always use the
        // notification email account".
        m_pReturn[rule == 2 ? 2 : rule == 1 ? 1 : 0]->setChecked(true);
        m_pAccountName->SetText(options->GetText(kOptReturnEmailName));
        m_pAccountAddress->SetText(options->GetText(kOptReturnEmailAddress));
        m_pSendClose->setChecked(options->GetFlag(kOptSendCloseNotification));
        m_pCloseUserKind->SelectId(options->GetNumber(kOptCloseMailUserType));
        m_pNoCloseOnAdd->setChecked(options->GetFlag(kOptNoCloseNotifyOnAdd));
        // Unlike the fixed menus, the template menus are rebuilt at each load, because their
        // entries depend on the user's group and on the template the option names.
        MailFillTemplateMenu(*m_pCloseTemplate, *this, options->GetNumber(kOptCloseTemplate));
        MailFillTemplateMenu(*m_pChangeTemplate, *this, options->GetNumber(kOptChangeTemplate));
        m_pHyperlinks->setChecked(options->GetFlag(kOptHyperlinkEnabled));
        m_pCgiUrl->SetText(options->GetText(kOptHyperlinkUrl));
        m_pRequireLogin->setChecked(options->GetFlag(kOptHyperlinkLogin));
        m_pProvideUserName->setChecked(options->GetFlag(kOptHyperlinkUserName));
        m_pUseOnce->setChecked(options->GetFlag(kOptHyperlinkOnce));
        m_pExpires->setChecked(options->GetFlag(kOptHyperlinkExpires));
        m_pValidFor->SetText(CNBString().SetInt(options->GetNumber(kOptHyperlinkValidFor)));
        // A stored period that the menu lacks, such as 5, falls back to the first row so that the
        // menu is not left blank. In edit mode with the expiry checked, the next save then stores
        // that row's id.
        if (!m_pValidPeriod->SelectId(options->GetNumber(kOptHyperlinkPeriod))) {
            m_pValidPeriod->setCurrentIndex(0);
        }
        UpdateMailEnabling();
        UpdateHyperlinkEnabling();
        // Comes after the enabling methods. Those return at once outside edit mode, so in view
        // mode this call alone decides what is disabled.
        DisableControlsInViewMode();
        return;
    }
    // A save pass in view mode must not alter the options, even though the controls hold values.
    if (!IsEditMode()) {
        return;
    }
    options->SetFlag(kOptMailEnabled, m_pMailEnabled->isChecked());
    options->SetText(kOptReturnEmailName, m_pAccountName->GetText().GetText());
    options->SetText(kOptReturnEmailAddress, m_pAccountAddress->GetText().GetText());
    options->SetFlag(kOptSendCloseNotification, m_pSendClose->isChecked());
    options->SetFlag(kOptNoCloseNotifyOnAdd, m_pNoCloseOnAdd->isChecked());
    MailStoreMenuChoice(*m_pCloseUserKind, *options, kOptCloseMailUserType);
    // The reverse of the loading rule: third button 2, second button 1, and 0 for the first or for
    // none.
    options->SetNumber(kOptReturnEmailRule, m_pReturn[2]->isChecked()   ? 2
                                            : m_pReturn[1]->isChecked() ? 1
                                                                        : 0);
    MailStoreMenuChoice(*m_pCloseTemplate, *options, kOptCloseTemplate);
    MailStoreMenuChoice(*m_pChangeTemplate, *options, kOptChangeTemplate);
    options->SetFlag(kOptHyperlinkEnabled, m_pHyperlinks->isChecked());
    options->SetFlag(kOptHyperlinkLogin, m_pRequireLogin->isChecked());
    options->SetFlag(kOptHyperlinkUserName, m_pProvideUserName->isChecked());
    options->SetFlag(kOptHyperlinkOnce, m_pUseOnce->isChecked());
    options->SetFlag(kOptHyperlinkExpires, m_pExpires->isChecked());
    options->SetText(kOptHyperlinkUrl, m_pCgiUrl->GetText().GetText());
    // Without an expiry the period the project had stays.
    if (m_pExpires->isChecked()) {
        // Both parts of the period are stored together, so the number always goes with the unit
        // shown beside it, as in 30 with "Days".
        options->SetNumber(kOptHyperlinkValidFor, m_pValidFor->GetText().ToInt());
        MailStoreMenuChoice(*m_pValidPeriod, *options, kOptHyperlinkPeriod);
    }
}

// Enables in two levels. With mail on and the closing notice off, the return address controls and
// the change template are usable, while the user kind, the "added closed" box and the closing
// template are grey. Greying clears nothing: a ticked box under a switched-off parent stays ticked
// and is stored that way. The mail box itself is left out, or it could not be switched on again.
void CDBOptionsEmailPage::UpdateMailEnabling() {
    if (!IsEditMode()) {
        return;
    }
    const bool mail = m_pMailEnabled->isChecked();
    const bool close = mail && m_pSendClose->isChecked();
    MailEnable(mail, {m_pReturn[0], m_pReturn[1], m_pReturn[2], m_pAccountName, m_pAccountAddress,
                      m_pSendClose, m_pChangeTemplate});
    MailEnable(close, {m_pCloseUserKind, m_pNoCloseOnAdd, m_pCloseTemplate});
}

// The same two levels for hyperlinks: the number and unit of the expiry need both the hyperlink
// box and the expiry box checked. With hyperlinks off, a checked expiry box still leaves them
// grey.
void CDBOptionsEmailPage::UpdateHyperlinkEnabling() {
    if (!IsEditMode()) {
        return;
    }
    const bool links = m_pHyperlinks->isChecked();
    MailEnable(links, {m_pCgiUrl, m_pTestUrl, m_pRequireLogin, m_pProvideUserName, m_pUseOnce,
                       m_pExpires});
    MailEnable(links && m_pExpires->isChecked(), {m_pValidFor, m_pValidPeriod});
}

void CDBOptionsEmailPage::OnTestUrl() {
    // Uses the text now in the box, so an address can be tried before it is stored. Blanks around
    // it are cut off first; otherwise a trailing blank would end up in the middle of the address,
    // in front of the appended command.
    const QUrl address(m_pCgiUrl->text().trimmed() + QString::fromLatin1(kTestUrlCommand));
    // Text that does not make a browser address gets a message here and is not handed to the
    // desktop.
    if (!NBIsBrowserUrl(address)) {
        NBMessageBox(kBadUrlText, kMbOk | kMbIconExclamation);
        return;
    }
    NBDesktop().OpenUrl(address);
}

// The checks read the options and not the controls, so the save pass has to have run before them.
// Outside edit mode nothing could have changed, and the page can be left without a check.
bool CDBOptionsEmailPage::OnKillActive() {
    CNBPropertyPage::OnKillActive();
    const CNBDbOptions* options = GetOptions();
    if (options == nullptr || !IsEditMode()) {
        return true;
    }
    const CItemWithDBRecordIdList* templates = MailTemplates(*this);
    // The closing template is checked first, then the change template, then the hyperlinks. A
    // failure returns false and leaves the later checks for the next attempt.
    return MailPasses([&](CNBString& m) {
               return options->ValidateCloseNotificationTemplate(m, templates);
           }) &&
           MailPasses(
               [&](CNBString& m) { return options->ValidateNotificationTemplate(m, templates); }) &&
           MailPasses([&](CNBString& m) { return options->ValidateHyperlinkOptions(m); });
}

// ---- Import Mail -------------------------------------------------------------

CDBOptionsImportMailPage::CDBOptionsImportMailPage()
    : CDBOptionsPage(1911, kCaption, kMailPageSize, kHelpTopic) {}

// Builds the import controls and fills the interval menu, whose entries are fixed. As on the mail
// page, the project's values come later, with the load pass.
void CDBOptionsImportMailPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    MailGroup(*this, t, QRect(7, 7, 391, 200))->setTitle(Text("Import Mail Options"));
    m_pImportEnabled = t.Check(kIdImportEnabled, "", QRect(14, 18, 377, 10));
    m_pImportEnabled->setText(Text("Enable importing %DFLP_L% via email"));
    MailWrappedText(t,
                    QString::fromLatin1("Nimbra requires a dedicated email account. Please do not "
                                        "use a personal email account. ALL mail sent to this "
                                        "account will be imported into the project."),
                    QRect(24, 31, 367, 26));
    t.Label(0, "POP3 Host:", QRect(14, 62, 80, 8));
    m_pHost = MailLimitedEdit(t, kIdHost, QRect(100, 60, 291, 12), 255);
    t.Label(0, "Account Name:", QRect(14, 77, 80, 8));
    m_pAccount = MailLimitedEdit(t, kIdAccount, QRect(100, 75, 291, 12), 255);
    t.Label(0, "Password:", QRect(14, 92, 80, 8));
    m_pPassword = MailLimitedEdit(t, kIdPassword, QRect(100, 90, 291, 12), 255);
    // Only the display is masked. GetText still gives the real characters, which the save pass
    // writes to the options.
    m_pPassword->setEchoMode(QLineEdit::Password);
    t.Label(0, "Look for new files every", QRect(14, 107, 84, 8));
    m_pInterval = t.Menu(kIdInterval, QRect(100, 105, 80, 12));
    m_pSendAck = t.Check(kIdSendAck, kMailSendAckLabel, QRect(14, 122, 377, 10));
    t.Label(0, "Email template:", QRect(24, 137, 60, 8));
    m_pAckTemplate = t.Menu(kIdAckTemplate, QRect(100, 135, 150, 12));
    m_pSeqInRef = t.Check(kIdSeqInRef, "", QRect(14, 151, 377, 10));
    m_pSeqInRef->setText(Text(kMailSeqInRefLabel));
    t.Label(0, "Time to wait for initial connection response (seconds):", QRect(14, 168, 224, 8));
    m_pWaitInitial = t.NBEdit(kIdWaitInitial, QRect(244, 166, 40, 12));
    t.Label(0, "Time to wait for other connection responses (seconds):", QRect(14, 184, 224, 8));
    m_pWaitOther = t.NBEdit(kIdWaitOther, QRect(244, 182, 40, 12));
    MailFillFixedMenu(*m_pInterval, kMailImportIntervals);

    // Both boxes lead to one method because the template menu depends on the two together.
    connect(m_pImportEnabled, &QCheckBox::clicked, this, &CDBOptionsImportMailPage::UpdateEnabling);
    connect(m_pSendAck, &QCheckBox::clicked, this, &CDBOptionsImportMailPage::UpdateEnabling);
}

// Works in both directions like the mail page, but its save pass can also find text it cannot
// store. It remembers the edit in m_pBadWait and leaves the message to OnKillActive.
void CDBOptionsImportMailPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pImportEnabled->setChecked(options->GetFlag(kOptMailImportEnabled));
        m_pHost->SetText(options->GetText(kOptMailImportHost));
        m_pAccount->SetText(options->GetText(kOptMailImportAccount));
        // The stored password comes as a placeholder, which goes back
        // untouched unless a new one is typed.
        m_pPassword->SetText(options->GetText(kOptMailImportPassword));
        m_pInterval->SelectId(options->GetNumber(kOptMailImportInterval));
        m_pSendAck->setChecked(options->GetFlag(kOptMailImportSendAck));
        MailFillTemplateMenu(*m_pAckTemplate, *this, options->GetNumber(kOptMailImportAckTemplate));
        m_pSeqInRef->setChecked(options->GetFlag(kOptMailImportSeqInRef));
        m_pWaitInitial->SetText(CNBString().SetInt(options->GetNumber(kOptMailImportWaitInitial)));
        m_pWaitOther->SetText(CNBString().SetInt(options->GetNumber(kOptMailImportWaitOther)));
        UpdateEnabling();
        DisableControlsInViewMode();
        return;
    }
    // Cleared at the start of every save pass, before the mode check, so that an edit corrected
    // since the last attempt no longer blocks the page.
    m_pBadWait = nullptr;
    if (!IsEditMode()) {
        return;
    }
    options->SetFlag(kOptMailImportEnabled, m_pImportEnabled->isChecked());
    options->SetText(kOptMailImportHost, m_pHost->GetText().GetText());
    options->SetText(kOptMailImportAccount, m_pAccount->GetText().GetText());
    options->SetText(kOptMailImportPassword, m_pPassword->GetText().GetText());
    MailStoreMenuChoice(*m_pInterval, *options, kOptMailImportInterval);
    options->SetFlag(kOptMailImportSendAck, m_pSendAck->isChecked());
    options->SetFlag(kOptMailImportSeqInRef, m_pSeqInRef->isChecked());
    // Both wait times go through the same conversion. Keeping the first failure only means that
    // with two bad texts the user is sent to the upper box first.
    for (auto [edit, member] : {std::pair{m_pWaitInitial, kOptMailImportWaitInitial},
                                std::pair{m_pWaitOther, kOptMailImportWaitOther}}) {
        bool whole = false;
        // Blanks around the number are allowed and the value must fit in 16 signed bits: " 45 "
        // gives 45, while "40000", "2.5" and an empty box all fail. A failed text is not stored,
        // so the option keeps its former number.
        const int value = edit->text().trimmed().toShort(&whole);
        if (whole) {
            options->SetNumber(member, value);
        } else if (m_pBadWait == nullptr) {
            m_pBadWait = edit;
        }
    }
    MailStoreMenuChoice(*m_pAckTemplate, *options, kOptMailImportAckTemplate);
}

// Everything on the page but the first check box depends on importing being switched on. The
// acknowledgement template also needs its own box checked, so it is handled apart.
void CDBOptionsImportMailPage::UpdateEnabling() {
    if (!IsEditMode()) {
        return;
    }
    const bool import = m_pImportEnabled->isChecked();
    MailEnable(import, {m_pHost, m_pAccount, m_pPassword, m_pInterval, m_pSendAck, m_pSeqInRef,
                        m_pWaitInitial, m_pWaitOther});
    m_pAckTemplate->setEnabled(import && m_pSendAck->isChecked());
}

bool CDBOptionsImportMailPage::OnKillActive() {
    CNBPropertyPage::OnKillActive();
    const CNBDbOptions* options = GetOptions();
    if (options == nullptr || !IsEditMode()) {
        return true;
    }
    // Has to come before the checks on the options. For a text that could not be converted the
    // option still holds the earlier number, so those checks would judge that number and could let
    // the page pass.
    if (m_pBadWait != nullptr) {
        NBMessageBox(kNotAnIntegerText, kMbOk | kMbIconExclamation);
        m_pBadWait->setFocus();
        // Selecting the whole text lets the next key replace it.
        m_pBadWait->selectAll();
        return false;
    }
    // The wait times are checked before the template, and a failure there skips the template
    // check.
    return MailPasses([&](CNBString& m) { return options->ValidateMailImportWaitTimes(m); }) &&
           MailPasses([&](CNBString& m) {
               return options->ValidateMailImportAckTemplate(m, MailTemplates(*this));
           });
}

// ---- Fenlark -----------------------------------------------------------------

CDBOptionsFenlarkPage::CDBOptionsFenlarkPage()
    : CDBOptionsPage(1912, kCaption, kMailPageSize, kHelpTopic) {}

// Builds the page with the two folders as static text, so nothing on it can change them; the menus
// and check boxes are the parts a user can edit.
void CDBOptionsFenlarkPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    MailGroup(*this, t, QRect(7, 7, 391, 182))->setTitle("Automatic Fenlark import:");
    MailWrappedText(t,
                    QString::fromLatin1("Fenlark preference settings are specific to this "
                                        "computer and are shared by every project file you open "
                                        "on this computer."),
                    QRect(14, 19, 377, 18));
    t.Label(0, "Look for new files every:", QRect(14, 43, 94, 8));
    m_pInterval = t.Menu(kIdInterval, QRect(110, 41, 80, 12));
    t.Label(0, "Look for new files in the following directory:", QRect(14, 60, 377, 8));
    m_pInDirectory = t.Place(new CNBStatic(this), kIdInDirectory, QRect(14, 71, 377, 12));
    t.Label(0, "After importing:", QRect(14, 90, 94, 8));
    m_pAfterImport = t.Menu(kIdAfterImport, QRect(110, 88, 130, 12));
    t.Label(0, "Move imported files to the following directory:", QRect(14, 107, 377, 8));
    m_pMoveDirectory = t.Place(new CNBStatic(this), kIdMoveDirectory, QRect(14, 118, 377, 12));
    for (CNBStatic* folder : {m_pInDirectory, m_pMoveDirectory}) {
        folder->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // Lets the user mark a path with the mouse and copy it, although it cannot be edited here.
        folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_pSendAck = t.Check(kIdSendAck, kMailSendAckLabel, QRect(14, 137, 377, 10));
    t.Label(0, "Email template:", QRect(24, 152, 60, 8));
    m_pAckTemplate = t.Menu(kIdAckTemplate, QRect(100, 150, 150, 12));
    m_pSeqInRef = t.Check(kIdSeqInRef, "", QRect(14, 168, 377, 10));
    m_pSeqInRef->setText(Text(kMailSeqInRefLabel));
    MailFillFixedMenu(*m_pInterval, kMailFenlarkIntervals);
    // The "after importing" menu gets entries only with a document and lookup, while the interval
    // menu above is filled regardless.
    if (GetDocument() != nullptr && GetLookup() != nullptr) {
        MailFillFixedMenu(*m_pAfterImport, kMailFenlarkAfterImport);
    }
    // One box governs one menu on this page, so a lambda takes the place of an enabling method. It
    // receives the box's new state, and the mode test keeps a click from enabling the menu in view
    // mode.
    connect(m_pSendAck, &QCheckBox::clicked, this, [this](bool checked) {
        if (IsEditMode()) {
            m_pAckTemplate->setEnabled(checked);
        }
    });
}

// Loads or stores the page's values. The load pass has to set the template menu's state itself,
// because setChecked does not send the clicked signal the lambda waits for.
void CDBOptionsFenlarkPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pInterval->SelectId(options->GetNumber(kOptFenlarkInterval));
        m_pInDirectory->setText(NBToQString(options->GetText(kOptFenlarkInDirectory)));
        m_pAfterImport->SelectId(options->GetNumber(kOptFenlarkAfterImport));
        m_pMoveDirectory->setText(NBToQString(options->GetText(kOptFenlarkMoveDirectory)));
        m_pSendAck->setChecked(options->GetFlag(kOptFenlarkSendAck));
        MailFillTemplateMenu(*m_pAckTemplate, *this, options->GetNumber(kOptFenlarkAckTemplate));
        m_pSeqInRef->setChecked(options->GetFlag(kOptFenlarkSeqInRef));
        // This sets the state without asking for the mode, so it must stay ahead of
        // DisableControlsInViewMode. In the other order a checked box would make the menu usable
        // again in view mode.
        m_pAckTemplate->setEnabled(m_pSendAck->isChecked());
        DisableControlsInViewMode();
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    // The two folders are shown only; the options keep what they hold.
    MailStoreMenuChoice(*m_pInterval, *options, kOptFenlarkInterval);
    MailStoreMenuChoice(*m_pAfterImport, *options, kOptFenlarkAfterImport);
    options->SetFlag(kOptFenlarkSendAck, m_pSendAck->isChecked());
    options->SetFlag(kOptFenlarkSeqInRef, m_pSeqInRef->isChecked());
    MailStoreMenuChoice(*m_pAckTemplate, *options, kOptFenlarkAckTemplate);
}

// The acknowledgement template is the one thing checked here, again on the stored options and in
// edit mode only.
bool CDBOptionsFenlarkPage::OnKillActive() {
    CNBPropertyPage::OnKillActive();
    const CNBDbOptions* options = GetOptions();
    if (options == nullptr || !IsEditMode()) {
        return true;
    }
    return MailPasses(
        [&](CNBString& m) { return options->ValidateFenlarkAckTemplate(m, MailTemplates(*this)); });
}

// ---- Postrill ----------------------------------------------------------------

CDBOptionsReportBugPage::CDBOptionsReportBugPage()
    : CDBOptionsPage(1913, kCaption, kMailPageSize, kHelpTopic) {}

// Creates the web page controls and the checkable field list. The list stays empty until the load
// pass, since its rows come from the lookup.
void CDBOptionsReportBugPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    m_pEnabled = t.Check(kIdEnabled, "", QRect(7, 7, 391, 10));
    m_pEnabled->setText(Text("Enable entering %DFLP_L% via the Postrill web page"));
    t.Label(0, "Postrill HTML page:", QRect(7, 23, 80, 8));
    m_pPage = MailLimitedEdit(t, kIdPage, QRect(90, 21, 308, 12), 255);
    m_pSendAck = t.Check(kIdSendAck, kMailSendAckLabel, QRect(7, 39, 391, 10));
    t.Label(0, "Email template:", QRect(17, 54, 60, 8));
    m_pAckTemplate = t.Menu(kIdAckTemplate, QRect(90, 52, 150, 12));
    m_pSeqInRef = t.Check(kIdSeqInRef, "", QRect(7, 69, 391, 10));
    m_pSeqInRef->setText(Text(kMailSeqInRefLabel));
    m_pRequiredFields =
        t.Check(kIdRequiredFields, "Enforce required field validation", QRect(7, 83, 391, 10));
    m_pDefaultValues = t.Check(kIdDefaultValues, "Use default values", QRect(7, 97, 391, 10));
    MailWrappedText(t,
                    QString::fromLatin1("The Postrill page will not include JavaScript to handle "
                                        "field relationships for the fields selected below.  See "
                                        "the help file for more information."),
                    QRect(7, 113, 391, 18));
    m_pHiddenRelations =
        t.Place(new CCheckableItemList(this), kIdHiddenRelations, QRect(7, 134, 391, 158));
    // As on the import page, two boxes share one method because the template menu depends on both.
    connect(m_pEnabled, &QCheckBox::clicked, this, &CDBOptionsReportBugPage::UpdateEnabling);
    connect(m_pSendAck, &QCheckBox::clicked, this, &CDBOptionsReportBugPage::UpdateEnabling);
}

// Besides the plain flags and the page name this carries a list of checked fields, which is
// matched to rows when loading and collected into a new array when storing.
void CDBOptionsReportBugPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pEnabled->setChecked(options->GetFlag(kOptPostrillEnabled));
        m_pPage->SetText(options->GetText(kOptPostrillPage));
        m_pSendAck->setChecked(options->GetFlag(kOptPostrillSendAck));
        m_pSeqInRef->setChecked(options->GetFlag(kOptPostrillSeqInRef));
        m_pRequiredFields->setChecked(options->GetFlag(kOptPostrillRequiredFields));
        m_pDefaultValues->setChecked(options->GetFlag(kOptPostrillDefaultValues));
        // Emptied first, so that a repeated load starts from no rows and a page without a lookup
        // shows none.
        m_pHiddenRelations->DeleteAllItems();
        if (const CNBLookup* lookup = GetLookup()) {
            CNBDropdownData fields;
            lookup->FillPopupFieldDropdown(fields, false, true);
            m_pHiddenRelations->FillFromDropdownData(&fields, false, false, nullptr);
        }
        // Checks are set on rows, so this has to follow the filling; on an empty list there would
        // be nothing to check.
        m_pHiddenRelations->CheckListedItems(*options->GetHidePostrillFieldReltnList());
        m_pHiddenRelations->viewport()->update();
        MailFillTemplateMenu(*m_pAckTemplate, *this, options->GetNumber(kOptPostrillAckTemplate));
        UpdateEnabling();
        DisableControlsInViewMode();
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    options->SetFlag(kOptPostrillEnabled, m_pEnabled->isChecked());
    options->SetText(kOptPostrillPage, m_pPage->GetText().GetText());
    options->SetFlag(kOptPostrillSendAck, m_pSendAck->isChecked());
    options->SetFlag(kOptPostrillSeqInRef, m_pSeqInRef->isChecked());
    options->SetFlag(kOptPostrillRequiredFields, m_pRequiredFields->isChecked());
    options->SetFlag(kOptPostrillDefaultValues, m_pDefaultValues->isChecked());
    // The unique_ptr keeps the array from leaking should collecting the items throw. The release
    // two lines down then hands ownership to the options, so the array must not be used or deleted
    // here afterwards.
    auto hidden = std::make_unique<CAdvDynamicArray>(4);
    m_pHiddenRelations->GetCheckedItems(*hidden);
    options->SetHidePostrillFieldReltnList(hidden.release());
    MailStoreMenuChoice(*m_pAckTemplate, *options, kOptPostrillAckTemplate);
}

// With the web page switched off everything below the first box is grey, the field list included.
// With it on, the template menu still waits for the acknowledgement box: enabled and unchecked
// leaves it grey.
void CDBOptionsReportBugPage::UpdateEnabling() {
    if (!IsEditMode()) {
        return;
    }
    const bool enabled = m_pEnabled->isChecked();
    MailEnable(enabled, {m_pPage, m_pSendAck, m_pSeqInRef, m_pRequiredFields, m_pDefaultValues,
                         m_pHiddenRelations});
    m_pAckTemplate->setEnabled(enabled && m_pSendAck->isChecked());
}

// Leaves at once without options or outside edit mode; otherwise the stored acknowledgement
// template decides whether true or false is returned.
bool CDBOptionsReportBugPage::OnKillActive() {
    CNBPropertyPage::OnKillActive();
    const CNBDbOptions* options = GetOptions();
    if (options == nullptr || !IsEditMode()) {
        return true;
    }
    return MailPasses([&](CNBString& m) {
        return options->ValidatePostrillAckTemplate(m, MailTemplates(*this));
    });
}
