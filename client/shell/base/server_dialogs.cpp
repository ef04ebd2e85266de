/*
 * Lets a person maintain a list of servers through two modal dialogs. The list dialog works
 * directly on the server list it points to and refills its widget after an add, a delete or a
 * move. Adding and editing open the entry dialog, whose values are set before DoModal and used
 * only after it answers kIdOk. The selected row serves directly as the index into the server list,
 * so both must keep the same order. The server list has to be set before DoModal and has to
 * outlive the dialog.
 */
#include "client/shell/base/server_dialogs.h"

#include <cstring>
#include <memory>
#include <new>

#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QShowEvent>

#include "client/shell/base/app_base.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"

namespace nb_server_dialogs {

enum : int32_t {
    kNameId = 1460,
    kAddressId = 1461,
    kPortId = 1462,
    kHelpId = 1522,
    kListId = 1463,
    kAddId = 1436,
    kEditId = 1437,
    kDeleteId = 1465,
    kUpId = 1435,
    kDownId = 1464,
};

constexpr char kEditTopic[] = "Deleting_connection.html#wp1064410";
constexpr char kListTopic[] = "Deleting_connection.html#wp1064438";
constexpr char kDeleteTopic[] = "Deleting_connection.html#wp1064422";

// The store's limit for names serves for addresses too, as TakeText checks both fields against it.
constexpr int32_t kMaxTextBytes = CServerEntry::kMaxNameBytes;

// As with the two helpers below, the dialog becomes the Qt parent and deletes the control, so the
// returned pointer is not to be deleted. The rectangle is in dialog units, which scale with the
// font, not in pixels.
QLabel* AddLabel(QWidget* dialog, const CNBDialogUnits& units, const char* text, QRect at) {
    auto* label = new QLabel(QString::fromLatin1(text), dialog);
    label->setGeometry(units.ToPixels(at));
    return label;
}

CNBButton* AddButton(QWidget* dialog, const CNBDialogUnits& units, const char* text, int32_t id,
                     QRect at) {
    auto* button = new CNBButton(dialog);
    button->setText(QString::fromLatin1(text));
    NBSetControlId(button, id);
    button->setGeometry(units.ToPixels(at));
    return button;
}

CNBEdit* AddEdit(QWidget* dialog, const CNBDialogUnits& units, int32_t id, QRect at) {
    auto* edit = new CNBEdit(dialog);
    NBSetControlId(edit, id);
    edit->setGeometry(units.ToPixels(at));
    return edit;
}

// The focus moves after the message box has closed, so the person lands on the field that needs
// correcting.
void Warn(const char* text, QWidget* control) {
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    control->setFocus(Qt::OtherFocusReason);
}

// The text trimmed; false (said, focus on the control) when it is empty or
// longer than the store takes.
bool TakeText(CNBEdit* control, const char* what, CNBString& text) {
    // The output is overwritten even when the check fails, so it is good for use only after true.
    // Trimming comes before the test for emptiness, which makes a field of spaces count as blank.
    text = control->GetText();
    text.Trim();
    CNBString problem;
    if (text.IsEmpty()) {
        problem.Format(64, "%s is blank.", what);
    } else if (text.GetLength() > kMaxTextBytes) {
        problem.Format(64, "%s is longer than %d characters.", what, kMaxTextBytes);
    } else {
        return true;
    }
    Warn(problem, control);
    return false;
}

}  // namespace nb_server_dialogs

using namespace nb_server_dialogs;

// ------------------------------------------------------------ one entry

CAddEditServer::CAddEditServer(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint drops the default title-bar set, so only the hints named here apply: a
    // title, the system menu and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(230), units.ToPixelsY(84));
    // Created in the template's order, which is the tab order.
    AddLabel(this, units, "Server Name:", QRect(7, 10, 58, 8));
    m_pName = AddEdit(this, units, kNameId, QRect(68, 8, 155, 12));
    AddLabel(this, units, "Server Address:", QRect(7, 27, 58, 8));
    m_pAddress = AddEdit(this, units, kAddressId, QRect(68, 25, 155, 12));
    AddLabel(this, units, "Port:", QRect(7, 44, 58, 8));
    m_pPort = AddEdit(this, units, kPortId, QRect(68, 42, 40, 12));
    m_pPort->SetInputFormat(CNBEdit::kInputWhole, false, false);
    CNBButton* ok = AddButton(this, units, "OK", kIdOk, QRect(63, 63, 50, 14));
    CNBButton* cancel = AddButton(this, units, "Cancel", kIdCancel, QRect(118, 63, 50, 14));
    CNBButton* help = AddButton(this, units, "Help", kHelpId, QRect(173, 63, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAddEditServer::accept);
    connect(cancel, &QPushButton::clicked, this, &CAddEditServer::reject);
    connect(help, &QPushButton::clicked, this, &CAddEditServer::ShowHelp);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &CAddEditServer::ShowHelp);
}

// The result is the code that accept or reject hands to done.
int32_t CAddEditServer::DoModal() {
    return NBRunModal(*this);
}

// Each show by the program loads the fields from the members, so mode and values must be set
// before it. A spontaneous show comes from the window system, for example after minimizing;
// loading then would wipe out what the person has typed.
void CAddEditServer::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CAddEditServer::InitDialog() {
    // A mode that is neither add nor edit gets the neutral caption.
    const char* caption = m_nMode == kModeAdd    ? "Add Nimbra Pro Server"
                          : m_nMode == kModeEdit ? "Edit Nimbra Pro Server"
                                                 : "Add/Edit Nimbra Pro Server";
    setWindowTitle(QString::fromLatin1(caption));
    m_pName->SetText(m_serverName);
    m_pAddress->SetText(m_address);
    m_pPort->SetText(CNBString().SetUnsigned(m_nPort));
    // An entry's name is its key: it cannot be changed.
    m_pName->setEnabled(m_nMode != kModeEdit);
    (m_pName->isEnabled() ? m_pName : m_pAddress)->setFocus(Qt::OtherFocusReason);
}

// Checks the fields from top to bottom and stops at the first problem, which has then been
// reported. The members are written only after all checks pass, so a refused OK leaves the earlier
// values whole.
bool CAddEditServer::TakeEntries() {
    CNBString name;
    CNBString address;
    if (!TakeText(m_pName, "Server name", name)) {
        return false;
    }
    // A backslash would make a nested key, never listed again.
    if (std::strchr(name.GetText(), '\\') != nullptr) {
        Warn("Server name cannot contain a backslash.", m_pName);
        return false;
    }
    if (!TakeText(m_pAddress, "Address", address)) {
        return false;
    }
    bool isNumber = false;
    // toUInt clears isNumber for blank, negative or overflowing text, so those get the same
    // warning as 0 and 65536.
    const uint32_t port = NBToQString(m_pPort->GetText()).trimmed().toUInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        Warn("Please enter a port value between 1 and 65535.", m_pPort);
        return false;
    }
    m_serverName = name;
    m_address = address;
    m_nPort = port;
    return true;
}

// With a bad entry done is not called, so the dialog stays open with the focus on the field at
// fault.
void CAddEditServer::accept() {
    if (TakeEntries()) {
        done(kIdOk);
    }
}

// Escape and the title bar's close button come here too. QDialog's own reject would end with 0,
// not with the kIdCancel that the Cancel button stands for.
void CAddEditServer::reject() {
    done(kIdCancel);
}

void CAddEditServer::ShowHelp() {
    NBWinHelp(m_nMode == kModeEdit ? kEditTopic : kListTopic);
}

// ------------------------------------------------------------ the list

CAddEditServerDialog::CAddEditServerDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Setup Server Configurations"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(150));
    QLabel* text = AddLabel(
        this, units,
        "Use this dialog to add, edit, delete, or re-order the list of Nimbra Pro servers.",
        QRect(7, 7, 248, 18));
    text->setWordWrap(true);
    m_pList = new QListWidget(this);
    NBSetControlId(m_pList, kListId);
    m_pList->setGeometry(units.ToPixels(QRect(7, 30, 182, 113)));
    // GetSelectedIndex looks at the first selected item only, which is enough as long as a single
    // row can be selected.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    CNBButton* add = AddButton(this, units, "Add", kAddId, QRect(197, 30, 58, 14));
    m_pEdit = AddButton(this, units, "Edit", kEditId, QRect(197, 48, 58, 14));
    m_pDelete = AddButton(this, units, "Delete", kDeleteId, QRect(197, 66, 58, 14));
    m_pUp = AddButton(this, units, "Up", kUpId, QRect(197, 90, 58, 14));
    m_pDown = AddButton(this, units, "Down", kDownId, QRect(197, 108, 58, 14));
    // Close answers kIdOk, while Escape and the title bar answer kIdCancel. Neither undoes
    // anything: by then the changes have been made in the server list.
    CNBButton* close = AddButton(this, units, "Close", kIdOk, QRect(197, 129, 58, 14));
    close->setDefault(true);
    connect(add, &QPushButton::clicked, this, &CAddEditServerDialog::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CAddEditServerDialog::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CAddEditServerDialog::OnDelete);
    connect(m_pUp, &QPushButton::clicked, this, &CAddEditServerDialog::OnUp);
    connect(m_pDown, &QPushButton::clicked, this, &CAddEditServerDialog::OnDown);
    connect(close, &QPushButton::clicked, this, [this] { done(kIdOk); });
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            &CAddEditServerDialog::UpdateButtons);
    // OnEdit works from the selection, so the clicked item is not needed: the first click of the
    // pair has already selected it.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CAddEditServerDialog::OnEdit);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &CAddEditServerDialog::ShowHelp);
}

int32_t CAddEditServerDialog::DoModal() {
    // Without a server list nothing is shown, and 3 differs from both kIdOk and kIdCancel, so this
    // case can be told apart.
    if (m_pServers == nullptr) {
        return 3;
    }
    return NBRunModal(*this);
}

void CAddEditServerDialog::showEvent(QShowEvent* event) {
    // Skipping spontaneous shows keeps the selected row when the window comes back from being
    // minimized.
    if (!event->spontaneous()) {
        FillList(0);
        m_pList->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void CAddEditServerDialog::reject() {
    done(kIdCancel);
}

// Gives -1 when nothing is selected. It asks for the selection, not the current row, because a row
// can be current without being selected.
int32_t CAddEditServerDialog::GetSelectedIndex() const {
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    return selected.isEmpty() ? -1 : m_pList->row(selected.front());
}

// Rebuilds the rows from the server list, then selects the given one if it exists. With -1, which
// OnDelete passes once the list is empty, nothing is selected.
void CAddEditServerDialog::FillList(int32_t select) {
    m_pList->clear();
    if (m_pServers != nullptr) {
        m_pServers->FillListBox(*m_pList);
    }
    if (select >= 0 && select < m_pList->count()) {
        m_pList->setCurrentRow(select);
    }
    // Called directly because a selection signal need not come, for example when an empty list
    // stays empty.
    UpdateButtons();
}

void CAddEditServerDialog::UpdateButtons() {
    const int32_t selected = GetSelectedIndex();
    const int32_t count = m_pList->count();
    const bool valid = selected >= 0 && selected < count;
    m_pEdit->setEnabled(valid);
    m_pDelete->setEnabled(valid);
    m_pUp->setEnabled(valid && selected > 0);
    // With three rows and row 2 selected, Up is on and Down is off, since 2 < 2 fails; a single
    // row has both off.
    m_pDown->setEnabled(valid && selected < count - 1);
}

void CAddEditServerDialog::OnAdd() {
    if (m_pServers == nullptr) {
        return;
    }
    // One dialog object serves all rounds of the loop. After a duplicate name it opens again with
    // the entries just made, because TakeEntries stored them and InitDialog shows them.
    CAddEditServer add(this);
    add.SetServerList(m_pServers);
    add.SetMode(CAddEditServer::kModeAdd);
    for (;;) {
        if (add.DoModal() != kIdOk) {
            return;
        }
        // An entry's name is its key, so a name already in the list is turned down before an entry
        // is created. The loop ends with a new name or with Cancel.
        if (!m_pServers->Contains(add.GetServerName())) {
            break;
        }
        CNBString exists;
        exists.Format(add.GetServerName().GetLength() + 64, "There is already a server entry %s.",
                      add.GetServerName().GetText());
        NBMessageBox(exists, kMbOk | kMbIconExclamation);
    }
    // With nothrow a failed allocation of the entry gives null, so the person gets a message
    // instead of the program meeting an exception here.
    std::unique_ptr<CServerEntry> entry(new (std::nothrow) CServerEntry);
    if (!entry) {
        NBMessageBox("Could not obtain enough memory to save new server.",
                     kMbOk | kMbIconExclamation);
        return;
    }
    entry->m_strServerName = add.GetServerName();
    entry->m_strAddress = add.GetAddress();
    // The conversion loses nothing, as TakeEntries lets only 1 to 65535 through.
    entry->m_nPort = static_cast<int32_t>(add.GetPort());
    // Ownership passes to the list, so `entry` must not be used after this.
    m_pServers->Add(std::move(entry));
    // Selects the last row, which is the new entry only as long as Add appends.
    FillList(m_pServers->GetCount() - 1);
}

void CAddEditServerDialog::OnEdit() {
    const int32_t selected = GetSelectedIndex();
    // With nothing selected the index is -1; this relies on GetAt answering null for it, which
    // ends the edit.
    CServerEntry* entry = m_pServers != nullptr ? m_pServers->GetAt(selected) : nullptr;
    if (entry == nullptr) {
        return;
    }
    CAddEditServer edit(this);
    edit.SetServerList(m_pServers);
    edit.SetMode(CAddEditServer::kModeEdit);
    edit.SetServerName(entry->m_strServerName);
    edit.SetAddress(entry->m_strAddress);
    edit.SetPort(static_cast<uint32_t>(entry->m_nPort));
    if (edit.DoModal() != kIdOk) {
        return;
    }
    // The name is not copied back: edit mode disables its field, so only the address and the port
    // can differ.
    entry->m_strAddress = edit.GetAddress();
    entry->m_nPort = static_cast<int32_t>(edit.GetPort());
    // The entry was changed in place, so the list is told which position to save.
    m_pServers->SaveAt(selected);
}

void CAddEditServerDialog::OnDelete() {
    const int32_t selected = GetSelectedIndex();
    if (m_pServers == nullptr || m_pServers->GetAt(selected) == nullptr) {
        return;
    }
    // While the question is up, ShowHelp opens the delete topic instead of the list's. The flag is
    // cleared before the answer is looked at, so neither outcome leaves it set.
    m_bAskingDelete = true;
    // No is the default button, so Enter alone deletes nothing.
    const int32_t answer = NBMessageBoxWithHelp(
        "Are you sure that you want to delete the selected item?  There is no undo available.",
        kMbYesNo | kMbIconQuestion | kMbDefButton2, kDeleteTopic);
    m_bAskingDelete = false;
    if (answer != kIdYes) {
        return;
    }
    m_pServers->RemoveAt(selected);
    // The same position, or the one before when the last one went.
    const int32_t count = m_pServers->GetCount();
    // Deleting row 2 of three leaves a count of 2, so row 1 is selected; deleting the only row
    // gives -1 and no selection.
    FillList(selected < count ? selected : count - 1);
}

void CAddEditServerDialog::MoveSelected(int32_t step) {
    const int32_t selected = GetSelectedIndex();
    const int32_t target = selected + step;
    // The selection needs its own test: with nothing selected, a step of 1 turns -1 into 0, a
    // valid target. At the ends nothing wraps round: row 0 with a step of -1 is left alone.
    if (m_pServers == nullptr || selected < 0 || target < 0 || target >= m_pServers->GetCount()) {
        return;
    }
    m_pServers->Swap(selected, target);
    // The selection follows the moved entry, so pressing Up repeatedly carries the same entry to
    // the top.
    FillList(target);
}

void CAddEditServerDialog::OnUp() {
    MoveSelected(-1);
}

void CAddEditServerDialog::OnDown() {
    MoveSelected(1);
}

void CAddEditServerDialog::ShowHelp() {
    NBWinHelp(m_bAskingDelete ? kDeleteTopic : kListTopic);
}
