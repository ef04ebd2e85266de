/*
 * Searches the LDAP servers by name and username and turns a chosen record into a Keyholm user, or
 * ties an existing user to it. The constructor picks the mode from the user it is given, and
 * exec() sets up the form for that mode before the modal run. A query fills the list with rows
 * that own their records; the buttons and a double click hand rows to AddUserFromRecord(), which
 * checks, fills and sends the user. The rows must stay in the list during that call.
 * m_bUsersChanged and m_strLastLoginName keep what was saved.
 */
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_progress_dlg.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"

namespace kh_setup_ldap_user_dlg {

constexpr int32_t kBoxRoom = 512;
constexpr int32_t kLabelRoom = 128;
// Column widths follow the texts of this many rows around the view, with
// a gap between two columns' texts.
constexpr int kMeasuredRows = 100;
constexpr int kColumnGap = 12;

constexpr char kAddMessage[] =
    "Enter the filter criteria then click Query LDAP Server(s) to search for LDAP users. "
    "Select the LDAP users you want to add to the keyholm.";
constexpr char kAssociateMessage[] =
    "Enter the filter criteria then click Query LDAP Server(s) to search for LDAP users. "
    "Select the LDAP user record you want to associate the user with.";
constexpr char kNoUserNamesText[] =
    "The username cannot be determined for any of the LDAP users. Make sure the \n"
    "username and email custom attribute fields are configured correctly on the LDAP \n"
    "server(s). Note: The LDAP server(s) must support the 'username' field for each record in "
    "its directory.";
// The value put in is the record's common name, as the username is the very thing that is missing.
constexpr char kNoUserNameFormat[] =
    "The selected LDAP user %s cannot be added to the keyholm because \n"
    "the username cannot be determined. Make sure the username and email custom \n"
    "attribute fields are configured correctly on the LDAP server. Note: The LDAP \n"
    "server must support the 'username' field for each record in its directory.";
// This question and the next are chosen by the existing user's LDAP server ID: -1 takes this one,
// any other ID the next.
constexpr char kNonLDAPUserExistsFormat[] =
    "A non-LDAP user with the username '%s' already exists. The non-LDAP \n"
    "user will be associated with the selected LDAP record. Do you want to continue?";
constexpr char kLDAPUserExistsFormat[] =
    "A LDAP user with the username '%s' already exists. Proceeding will \n"
    "re-associate that Keyholm user with the selected LDAP record. \n"
    "Are you sure this is what you want?";
// Takes two values, the common name and the reason that CopyToUser() gave, so it needs the
// two-value Formatted().
constexpr char kFillFailedFormat[] =
    "Unable to create a Keyholm user from the selected record %s because %s.";
constexpr char kAssociatedText[] =
    "The user has been successfully associated with the selected LDAP record";
constexpr char kDisassociateQuestion[] =
    "You are about to change this user to become a global non-LDAP user. This means \n"
    "the user will no longer be associated with a LDAP server in any way. \n"
    "Do you want to proceed?";
constexpr char kDisassociatedText[] =
    "The user is no longer associated with an LDAP server and is now a non-LDAP global user.";

// A record without a common name gives an empty text, so callers need no null check. Of several
// values the first is used.
CNBString CommonNameOf(const CHVLDAPDataRecord& record) {
    const CHVLDAPAttribute* cn = record.GetCommonName();
    return cn != nullptr ? cn->GetFirstValue() : CNBString();
}

// The texts go in as values, never as the format.
QString Formatted(const char* format, const CNBString& value) {
    // The format must hold exactly one %s, because the arguments are not checked against it.
    // GetText() is needed as a CNBString cannot itself be read by %s.
    CNBString text;
    text.Format(kBoxRoom, format, value.GetText());
    return NBToQString(text);
}

QString Formatted(const char* format, const CNBString& first, const CNBString& second) {
    CNBString text;
    text.Format(kBoxRoom, format, first.GetText(), second.GetText());
    return NBToQString(text);
}

}  // namespace kh_setup_ldap_user_dlg

namespace ldu = kh_setup_ldap_user_dlg;

// The record itself says which attribute holds the username. If it names "uid", the first value of
// the record's "uid" attribute is returned. An empty result means that the username cannot be
// determined, and callers test for that before making a user.
CNBString KHLDAPUserNameOf(const CHVLDAPDataRecord& record) {
    const CHVLDAPAttribute* attribute =
        record.GetAttributes().FindAttribute(record.GetUserNameAttribute().GetText());
    return attribute != nullptr ? attribute->GetFirstValue() : CNBString();
}

CKHLDAPResultItem::CKHLDAPResultItem(QTreeWidget* parent, std::unique_ptr<CHVLDAPDataRecord> record)
    : CHVListViewItem(parent), m_pRecord(std::move(record)) {
    // The base class gets a plain pointer to the record while m_pRecord keeps the ownership, so
    // the pointer is good for as long as the row exists. A null record leaves the columns empty.
    SetData(m_pRecord.get());
    if (m_pRecord) {
        setText(CKHSetupLDAPUserDlg::kColumnName, NBToQString(ldu::CommonNameOf(*m_pRecord)));
        setText(CKHSetupLDAPUserDlg::kColumnUsername, NBToQString(KHLDAPUserNameOf(*m_pRecord)));
        setText(CKHSetupLDAPUserDlg::kColumnServer, NBToQString(m_pRecord->GetServerName()));
    }
}

CKHLDAPResultItem::~CKHLDAPResultItem() {
    // m_pRecord is destroyed after this body but before the base class, which would otherwise
    // still hold a pointer to a deleted record.
    SetData(nullptr);
}

// The user is kept as a plain pointer and must outlive the dialog. A null message becomes an empty
// text.
CKHSetupLDAPUserDlg::CKHSetupLDAPUserDlg(QWidget* parent, CKHAdminDoc* doc, const CHVUser* user,
                                         const char* message)
    : KHSetupLDAPUser(parent, "Add LDAP Users", true,
                      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pDoc(doc),
      m_pUser(user),
      m_strMessage(message != nullptr ? message : "") {
    if (m_pUser == nullptr) {
        m_nMode = kModeAdd;
    } else {
        // A server ID of -1 marks a user without an LDAP server. Such a user is associated for the
        // first time; one with an ID of, say, 5 is re-associated.
        m_nMode = m_pUser->GetLdapServerId() != -1 ? kModeReassociate : kModeAssociate;
    }
}

CKHSetupLDAPUserDlg::~CKHSetupLDAPUserDlg() {
    ClearResults();
}

void CKHSetupLDAPUserDlg::ApplyModeSettings() {
    const bool add = m_nMode == kModeAdd;
    switch (m_nMode) {
        case kModeAssociate:
            setWindowTitle(tr("Associate with LDAP User"));
            m_pgroupExistingUser->setTitle(tr("Existing global user"));
            m_ptexteditMessage->setPlainText(tr(ldu::kAssociateMessage));
            m_pbuttonAdd->setText(tr("Associate"));
            break;
        case kModeReassociate: {
            setWindowTitle(tr("Re-associate LDAP User"));
            m_pgroupExistingUser->setTitle(tr("Missing LDAP User"));
            // The caller's text is the server's: plain, in red.
            m_ptexteditMessage->setPlainText(NBToQString(m_strMessage));
            QPalette red = m_ptexteditMessage->palette();
            red.setColor(QPalette::Text, QColor(255, 0, 0));
            m_ptexteditMessage->setPalette(red);
            m_pbuttonAdd->setText(tr("Re-associate"));
            break;
        }
        default:
            setWindowTitle(tr("Add LDAP Users"));
            m_ptexteditMessage->setPlainText(tr(ldu::kAddMessage));
            m_pbuttonAdd->setText(tr("Add"));
            break;
    }
    m_pgroupExistingUser->setVisible(!add);
    m_pbuttonAddAdvanced->setVisible(add);
    m_pbuttonDisassociate->setVisible(m_nMode == kModeReassociate);
    // Adding may take many records at once, but an existing user can be tied to one record only.
    m_plistviewResults->setSelectionMode(add ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    if (add) {
        m_peditExistingName->clear();
        m_peditExistingUsername->clear();
        m_peditFilterName->clear();
        m_peditFilterUsername->clear();
        m_pcheckboxExcludeExistingUsers->setChecked(false);
        m_pcheckboxExcludeExistingUsers->setEnabled(true);
    } else {
        // The other two modes are set only when the constructor got a user, so m_pUser needs no
        // check here.
        CNBString fullName;
        m_pUser->GetFullNameFirstLast(fullName);
        const QString name = NBToQString(fullName);
        const QString login = NBToQString(m_pUser->GetLoginName());
        m_peditExistingName->setText(name);
        // Name and login also become the first search filter, so a query without any typing looks
        // for this very user.
        m_peditFilterName->setText(name);
        // Not just for show: slotQuery() sends this text along as the existing username.
        m_peditExistingUsername->setText(login);
        m_peditFilterUsername->setText(login);
        // The user's own entry is spared by his login name.
        m_pcheckboxExcludeExistingUsers->setChecked(true);
        m_pcheckboxExcludeExistingUsers->setEnabled(false);
    }
}

int CKHSetupLDAPUserDlg::exec() {
    // Runs at each exec(), so in add mode a dialog shown again starts with empty filters.
    Prepare();
    return NBRunModal(*this);
}

void CKHSetupLDAPUserDlg::Prepare() {
    ApplyModeSettings();
    const QColor background = palette().color(QPalette::Window);
    SetTextEditReadOnlyLook(m_ptexteditMessage, background, false);
    SetLineEditReadOnlyLook(m_peditExistingName, background, false);
    SetLineEditReadOnlyLook(m_peditExistingUsername, background, false);
    if (m_nMode == kModeReassociate) {
        // The read-only look keeps the message's red.
        QPalette red = m_ptexteditMessage->palette();
        red.setColor(QPalette::Text, QColor(255, 0, 0));
        m_ptexteditMessage->setPalette(red);
    }
    m_plistviewResults->header()->setSortIndicatorShown(true);
    m_plistviewResults->setAllColumnsShowFocus(true);
    // Done on the first run only, so a later exec() keeps the column the user sorted by. The
    // column is chosen before sorting is switched on.
    if (!m_plistviewResults->isSortingEnabled()) {
        m_plistviewResults->sortByColumn(kColumnName, Qt::AscendingOrder);
        m_plistviewResults->setSortingEnabled(true);
    }
    // The slot otherwise runs on a click, so the spin box has to be matched to its check box once
    // by hand.
    slotLimitResults();
    // exec() may be called more than once. Connecting again would run each slot twice, and one
    // click on Add would send the user twice.
    if (!m_bConnected) {
        m_bConnected = true;
        connect(m_pbuttonQuery, &QPushButton::clicked, this, &CKHSetupLDAPUserDlg::slotQuery);
        connect(m_pbuttonAdd, &QPushButton::clicked, this, &CKHSetupLDAPUserDlg::slotAddAssociate);
        connect(m_pbuttonAddAdvanced, &QPushButton::clicked, this,
                &CKHSetupLDAPUserDlg::slotAddAdvanced);
        connect(m_pbuttonDisassociate, &QPushButton::clicked, this,
                &CKHSetupLDAPUserDlg::slotDisassociate);
        connect(m_pcheckboxLimitResults, &QCheckBox::clicked, this,
                &CKHSetupLDAPUserDlg::slotLimitResults);
        connect(m_plistviewResults, &QTreeWidget::itemSelectionChanged, this,
                &CKHSetupLDAPUserDlg::slotResultsSelectionChanged);
        connect(m_plistviewResults, &QTreeWidget::itemDoubleClicked, this,
                &CKHSetupLDAPUserDlg::slotResultDoubleClicked);
    }
}

void CKHSetupLDAPUserDlg::accept() {
    QDialog::accept();
}

void CKHSetupLDAPUserDlg::slotLimitResults() {
    m_pspinboxLimitResults->setEnabled(m_pcheckboxLimitResults->isChecked());
}

void CKHSetupLDAPUserDlg::slotResultsSelectionChanged() {
    const auto selected = m_plistviewResults->selectedItems().size();
    m_pbuttonAdd->setEnabled(selected >= 1);
    // The advanced way opens an editor for a single user, so it needs exactly one row.
    m_pbuttonAddAdvanced->setEnabled(selected == 1);
}

void CKHSetupLDAPUserDlg::ClearResults() {
    // Each row deletes the entry it owns.
    m_plistviewResults->clear();
}

// Moves the records out of the list into rows, so the caller must finish reading the list before
// this call.
void CKHSetupLDAPUserDlg::AddResults(CHVLDAPDataRecordList& records) {
    const bool sorting = m_plistviewResults->isSortingEnabled();
    m_plistviewResults->setSortingEnabled(false);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(records.GetEntryCount());
    for (std::unique_ptr<CHVLDAPDataRecord>& record : records.TakeAll()) {
        if (record) {
            // Made without a parent and handed over together below; from then on the tree owns the
            // rows. Null entries are left out.
            rows.append(new CKHLDAPResultItem(nullptr, std::move(record)));
        }
    }
    m_plistviewResults->addTopLevelItems(rows);
    // Sorted once, after every row is in.
    m_plistviewResults->setSortingEnabled(sorting);
    SizeColumns();
}

void CKHSetupLDAPUserDlg::SizeColumns() {
    QHeaderView* header = m_plistviewResults->header();
    header->setResizeContentsPrecision(ldu::kMeasuredRows);
    // QTreeView declares sizeHintForColumn() protected, while the base class has it public, so the
    // call goes through a base pointer.
    QAbstractItemView* view = m_plistviewResults;
    for (int column = 0; column < header->count(); ++column) {
        // The wider of the two wins. Texts 100 wide ask for 112 with the gap; a header that needs
        // 130 makes the column 130.
        header->resizeSection(column, std::max(view->sizeHintForColumn(column) + ldu::kColumnGap,
                                               header->sectionSizeHint(column)));
    }
}

void CKHSetupLDAPUserDlg::slotQuery() {
    CHVChangeCursor wait(Qt::WaitCursor);
    // Old rows go before anything can fail, so the list does not show results of an earlier filter
    // after a failed query.
    ClearResults();
    if (m_pDoc == nullptr) {
        return;
    }
    CKHAdminComms& comms = *m_pDoc->GetComms();
    std::unique_ptr<CHVLDAPDataRecordList> records;
    std::unique_ptr<CNBStringList> errors;
    // The spin box value is passed even when the limit is off; the flag before it says whether it
    // counts.
    const bool found = comms.QueryLDAPServers(
        records, errors, NBFromQString(m_peditFilterName->text()),
        NBFromQString(m_peditFilterUsername->text()),
        NBFromQString(m_peditExistingUsername->text()),
        m_pcheckboxExcludeExistingUsers->isChecked(), m_pcheckboxLimitResults->isChecked(),
        m_pspinboxLimitResults->value());
    // Shown whether or not the search succeeded, as some servers may report an error while others
    // deliver records.
    if (errors) {
        // The boxes put the arrow over themselves.
        for (ArrayIndexT i = 1; i <= errors->GetCount(); ++i) {
            const CNBString* text = errors->GetAt(i);
            if (text != nullptr && !text->IsEmpty()) {
                ShowMessageBox(NBToQString(*text), this, QMessageBox::Warning, nullptr,
                               windowTitle());
            }
        }
    }
    if (!found) {
        // Why the search itself failed ("No LDAP Servers have been
        // configured ...", a lost connection), unless a server's own
        // text above said it already.
        const CNBString& text = comms.GetLastErrorText();
        if (!text.IsEmpty() && (!errors || errors->GetCount() == 0)) {
            ShowMessageBox(NBToQString(text), this, QMessageBox::Critical, nullptr, windowTitle());
        }
        return;
    }
    // A search that worked but found nothing leaves the list empty and raises no box.
    if (!records || records->GetEntryCount() == 0) {
        return;
    }
    // Has to be worked out before AddResults(), which takes the records out of the list. One
    // record with a username is enough to end the search.
    bool anyUserName = false;
    for (int32_t i = 1; i <= records->GetEntryCount() && !anyUserName; ++i) {
        const CHVLDAPDataRecord* record = records->GetAt(i);
        anyUserName = record != nullptr && !KHLDAPUserNameOf(*record).IsEmpty();
    }
    AddResults(*records);
    // The rows are shown all the same, so the user can see which records came without a username.
    if (!anyUserName) {
        ShowMessageBox(tr(ldu::kNoUserNamesText), this, QMessageBox::Critical, nullptr,
                       windowTitle());
    }
}

QTreeWidgetItem* CKHSetupLDAPUserDlg::ChosenRow() const {
    // The current row can be unselected, for instance after a Ctrl+click on it. Then the first
    // selected row is taken, or null when nothing is selected.
    QTreeWidgetItem* current = m_plistviewResults->currentItem();
    if (current != nullptr && current->isSelected()) {
        return current;
    }
    const QList<QTreeWidgetItem*> selected = m_plistviewResults->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// Returns true only when the user was saved; callers gray the row on that. A null row, a row
// without a record or a missing document fails without a box, while other failures tell the user
// why, apart from a question answered No.
bool CKHSetupLDAPUserDlg::AddUserFromRecord(QTreeWidgetItem* row, bool advanced,
                                            CHVProgressDlg* progress) {
    auto* result = dynamic_cast<CKHLDAPResultItem*>(row);
    const CHVLDAPDataRecord* record = result != nullptr ? result->GetRecord() : nullptr;
    if (record == nullptr || m_pDoc == nullptr) {
        return false;
    }
    // While users are being added in a batch the boxes belong to the progress window, so they do
    // not end up behind it.
    QWidget* boxParent = progress != nullptr ? static_cast<QWidget*>(progress) : this;
    const QString caption = windowTitle();
    CKHAdminComms& comms = *m_pDoc->GetComms();

    const CNBString userName = KHLDAPUserNameOf(*record);
    if (userName.IsEmpty()) {
        ShowMessageBox(ldu::Formatted(ldu::kNoUserNameFormat, ldu::CommonNameOf(*record)),
                       boxParent, QMessageBox::Critical, nullptr, caption);
        return false;
    }
    if (progress != nullptr) {
        CNBString label;
        label.Format(ldu::kLabelRoom, "Adding user %s", userName.GetText());
        progress->SetLabelTextElided(NBToQString(label));
        // Lets the new label be painted before the request below blocks the window.
        QCoreApplication::processEvents();
    }
    if (m_nMode == kModeAdd) {
        // Asked in add mode only, since the other modes already know which user they change. After
        // a Yes, a new user object is still filled and sent; the existing one is not touched here.
        const CHVUser* existing = m_pDoc->FindLiveUser(userName.GetText());
        if (existing != nullptr) {
            const char* format = existing->GetLdapServerId() == -1 ? ldu::kNonLDAPUserExistsFormat
                                                                   : ldu::kLDAPUserExistsFormat;
            if (!AskYesNo(ldu::Formatted(format, existing->GetLoginName()), boxParent, false,
                          caption)) {
                return false;
            }
        }
    }

    std::unique_ptr<CHVUser> user;
    if (m_nMode == kModeAdd || m_pUser == nullptr) {
        user = std::make_unique<CHVUser>();
    } else {
        // The caller's user is const and stays as it was, also when a later step fails.
        user = m_pUser->CreateCopy();
        // A failed refresh keeps the copy as it was.
        CHVChangeCursor wait(Qt::WaitCursor);
        comms.RefreshUser(user.get());
    }
    CNBString reason;
    if (!record->CopyToUser(*user, m_nMode == kModeAdd, reason)) {
        ShowMessageBox(ldu::Formatted(ldu::kFillFailedFormat, ldu::CommonNameOf(*record), reason),
                       boxParent, QMessageBox::Critical, nullptr, caption);
        return false;
    }
    std::optional<CNBString> formerLogin;
    // The record may bring another login name. If "jdoe" becomes "john.doe", "jdoe" is added to
    // the old usernames and, when sent directly, also passed as the former login. The optional
    // stays in scope until after that call, which takes a pointer into it.
    if (m_pUser != nullptr &&
        user->GetLoginName().Compare(m_pUser->GetLoginName().GetText(), true) != 0) {
        formerLogin = m_pUser->GetLoginName();
        user->AddOldUsername(formerLogin->GetText());
    }

    bool saved = false;
    if (advanced) {
        CKHEditUserDlg edit(m_pDoc, *user, CKHEditUserDlg::kModeEdit, this);
        saved = edit.exec() == 1;
        if (saved) {
            // The login may have been changed in the editor, so it is read back from there and not
            // from the record.
            m_strLastLoginName = edit.GetUserName();
        }
    } else {
        // The user is being tied to a record that was just found, so the mark for a missing entry
        // goes. The other bits are kept.
        user->SetReserved(user->GetReserved() & ~kLDAPMissingEntryBit);
        int32_t recordId = user->GetKey();
        bool sent = false;
        {
            // The extra block ends the wait cursor before an error box can open.
            CHVChangeCursor wait(Qt::WaitCursor);
            sent = comms.AddEditUser(*user, recordId, formerLogin ? &*formerLogin : nullptr);
        }
        if (!sent) {
            ShowMessageBox(NBToQString(comms.GetLastErrorText()), boxParent, QMessageBox::Critical,
                           nullptr, caption);
            return false;
        }
        saved = true;
        m_strLastLoginName = user->GetLoginName();
    }
    if (saved) {
        m_bUsersChanged = true;
    }
    return saved;
}

void CKHSetupLDAPUserDlg::slotAddAssociate() {
    if (m_nMode != kModeAdd) {
        QTreeWidgetItem* row = ChosenRow();
        // No row selected is handled inside, by returning false, and the dialog then stays open
        // for another try.
        if (!AddUserFromRecord(row, false, nullptr)) {
            return;
        }
        if (auto* item = dynamic_cast<CHVListViewItem*>(row)) {
            item->SetGrayed(true);
        }
        ShowMessageBox(tr(ldu::kAssociatedText), this, QMessageBox::Information, nullptr,
                       windowTitle());
        // One user is tied to one record, so a success ends the dialog. In add mode it stays open
        // for more.
        accept();
        return;
    }

    // In the order shown, taken before any box can change the selection.
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_plistviewResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_plistviewResults->topLevelItem(i);
        if (row->isSelected()) {
            rows.push_back(row);
        }
    }
    const CNBString caption("Adding users to Keyholm");
    CHVProgressDlg progress(this, &caption, QString(), true, tr("Cancel"), nullptr);
    const int total = static_cast<int>(rows.size());
    progress.setMaximum(total);
    progress.setValue(0);
    progress.show();
    int done = 0;
    for (QTreeWidgetItem* row : rows) {
        if (AddUserFromRecord(row, false, &progress)) {
            // The cast needs no check: success means that the row was recognized as a
            // CKHLDAPResultItem, which is a CHVListViewItem.
            static_cast<CHVListViewItem*>(row)->SetGrayed(true);
        }
        // A row that failed or was declined counts as done too, so the bar follows the rows
        // handled and not the users added.
        progress.setValue(++done);
        // No request is in flight here: Cancel and repaints get through.
        QCoreApplication::processEvents();
        // Checked after a row is finished. Users already sent stay added; Cancel spares only the
        // rows still to come.
        if (progress.wasCanceled()) {
            break;
        }
    }
    // Also reached after Cancel: stopping at 2 of 5 rows still moves the bar to 5.
    progress.setValue(total);
}

void CKHSetupLDAPUserDlg::slotAddAdvanced() {
    QTreeWidgetItem* row = ChosenRow();
    if (AddUserFromRecord(row, true, nullptr)) {
        static_cast<CHVListViewItem*>(row)->SetGrayed(true);
    }
}

void CKHSetupLDAPUserDlg::slotResultDoubleClicked(QTreeWidgetItem*, int) {
    // Works on the selection, not on the row that was clicked, and so does in each mode what the
    // Add button does.
    slotAddAssociate();
}

void CKHSetupLDAPUserDlg::slotDisassociate() {
    if (m_nMode != kModeReassociate || m_pUser == nullptr || m_pDoc == nullptr) {
        return;
    }
    if (!AskYesNo(tr(ldu::kDisassociateQuestion), this, false, windowTitle())) {
        return;
    }
    // Changes go to a copy, so the caller's user is unchanged when the question is declined or the
    // request fails.
    std::unique_ptr<CHVUser> copy = m_pUser->CreateCopy();
    // Without a server there is no entry to be missing, so the ID and the missing mark are cleared
    // together.
    copy->SetLdapServerId(-1);
    copy->SetReserved(copy->GetReserved() & ~kLDAPMissingEntryBit);
    CKHAdminComms& comms = *m_pDoc->GetComms();
    int32_t recordId = copy->GetKey();
    bool sent = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        // The login name stays the same, so there is no former login to pass.
        sent = comms.AddEditUser(*copy, recordId, nullptr);
    }
    if (!sent) {
        ShowMessageBox(NBToQString(comms.GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       windowTitle());
        return;
    }
    ShowMessageBox(tr(ldu::kDisassociatedText), this, QMessageBox::Information, nullptr,
                   windowTitle());
    // Set only after the request went through. m_strLastLoginName is left alone, as the login did
    // not change.
    m_bUsersChanged = true;
    accept();
}
