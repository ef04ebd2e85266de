/*
 * Shows the server's mail queue in a dialog with two lists, messages above and the recipients of
 * the selected message below, and sends requests to delete or retry the selected ones. DoModal
 * loads the queue before anything is shown; TakeQueue keeps it, and FillMessages turns it into
 * rows that carry record ids, by which MessageOfRow finds the message again. Selection changes
 * drive the buttons and the recipient list, with m_nShownRow and m_bRecipientsCleared remembering
 * what the lower list holds. After an accepted request the whole queue is read again, so the lists
 * follow the server.
 */
#include "serveradmin/viewers/mail_dlg.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/nb_string.h"
#include "messages/lists/server_check_messages.h"
#include "model/mail/mail_message.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// Geometry of the template in dialog units.
constexpr int32_t kMailDlgWidth = 380;
constexpr int32_t kMailDlgHeight = 232;
// Room beside a cell's or a heading's text.
constexpr int32_t kColumnMargin = 14;

// The system's widths in its own dialog font.
constexpr std::array<int32_t, 3> kMessageWidths = {100, 78, 186};
// One width for each column, in the order in which the constructor inserts them; MeasureColumns
// uses the position here as the column number.
constexpr std::array<int32_t, 4> kRecipientWidths = {110, 138, 55, 170};

// Each column's width is the system's, widened to its heading and its
// widest text in our font, so no date or type is cut. Measured once per
// fill: a resize only moves the last column's edge.
std::vector<int32_t> MeasureColumns(const CCustomListCtrl& list, std::span<const int32_t> widths) {
    const QFontMetrics metrics = list.fontMetrics();
    const CNBListRowModel& model = list.Model();
    std::vector<int32_t> measured;
    int32_t column = 0;
    for (const int32_t width : widths) {
        // The fixed width is a lower limit. With 78 given, a heading of 90 pixels and shorter
        // cells, the column becomes 90 + 14 = 104.
        int32_t fitted = std::max(width, metrics.horizontalAdvance(model.Heading(column)));
        for (int32_t row = 0; row < model.GetRowCount(); ++row) {
            fitted = std::max(fitted, metrics.horizontalAdvance(model.CellText(row, column)));
        }
        measured.push_back(fitted + kColumnMargin);
        ++column;
    }
    return measured;
}

// The last column takes what the list has left.
void FitLastColumn(CCustomListCtrl& list, const std::vector<int32_t>& measured) {
    if (measured.empty()) {
        return;
    }
    const int32_t last = static_cast<int32_t>(measured.size()) - 1;
    int32_t used = 0;
    for (int32_t column = 0; column < last; ++column) {
        used += measured[column];
    }
    // Room for the scroll bar is taken off whether or not it is showing, so its appearance does
    // not cover the last column. A list 500 wide with a frame of 1 and a bar of 16 has 482 left;
    // if the other columns use 218, the last gets 264, or its measured width if that is larger.
    const int32_t inner = list.width() - 2 * list.frameWidth() -
                          list.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list.SetColumnWidth(last, std::max(measured[last], inner - used));
}

// The measured widths go back to the caller, who keeps them so that resizeEvent can fit the last
// column without measuring every row again.
void FitColumns(CCustomListCtrl& list, std::span<const int32_t> widths,
                std::vector<int32_t>& measured) {
    measured = MeasureColumns(list, widths);
    // Stops before the last column, which FitLastColumn sets from the space that remains.
    for (int32_t column = 0; column + 1 < static_cast<int32_t>(measured.size()); ++column) {
        list.SetColumnWidth(column, measured[column]);
    }
    FitLastColumn(list, measured);
}

}  // namespace

CMailDlg::CMailDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    CNBTemplatePlacer t(*this);
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        CNBButton* made = t.Button(id, text, rect);
        // Enter must never delete or resend what happens to be selected.
        made->setAutoDefault(false);
        return made;
    };
    m_pHeading = t.Place(new CNBStatic(this), kIdHeading, QRect(7, 7, 300, 8));
    m_pHeading->setText(QString::fromLatin1(kHeading));
    m_pMessageList = t.Place(new CCustomListCtrl(this), kIdMessages, QRect(7, 18, 310, 100));
    // Several messages can be deleted or retried at once, though recipients are shown for a single
    // one.
    m_pMessageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pDelete = button(kIdDelete, "&Delete", QRect(323, 18, 50, 14));
    m_pReattempt = button(kIdReattempt, "R&eattempt", QRect(323, 36, 50, 14));
    m_pRecipientsLabel = t.Place(new CNBStatic(this), kIdRecipientsLabel, QRect(7, 124, 100, 8));
    m_pRecipientsLabel->setText(QStringLiteral("Recipients"));
    m_pRecipientList = t.Place(new CCustomListCtrl(this), kIdRecipients, QRect(7, 134, 310, 91));
    m_pRecipientList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pRefresh = button(kIdRefresh, "&Refresh", QRect(323, 193, 50, 14));
    m_pClose = button(kIdClose, "&Close", QRect(323, 211, 50, 14));
    resize(units.ToPixelsX(kMailDlgWidth), units.ToPixelsY(kMailDlgHeight));
    // Taken after the resize, since resizeEvent measures all movement from this size and does
    // nothing while it is empty. As it is also the minimum, the differences there do not become
    // negative.
    m_initialSize = size();
    setMinimumSize(m_initialSize);
    setSizeGripEnabled(true);

    m_pMessageList->InsertColumn(0, "Date", kListFormatLeft, 100);
    m_pMessageList->InsertColumn(1, "# of Attempts", kListFormatRight, 78);
    m_pMessageList->InsertColumn(2, "Subject", kListFormatLeft, 186);
    // The columns must exist by now, because their headings are measured along with the cells.
    FitColumns(*m_pMessageList, kMessageWidths, m_messageWidths);
    m_pRecipientList->InsertColumn(0, "Name", kListFormatLeft, 110);
    m_pRecipientList->InsertColumn(1, "Address", kListFormatLeft, 138);
    m_pRecipientList->InsertColumn(2, "Mail type", kListFormatLeft, 55);
    m_pRecipientList->InsertColumn(3, "Send error", kListFormatLeft, 170);
    FitColumns(*m_pRecipientList, kRecipientWidths, m_recipientWidths);

    // These are the controls that resizeEvent moves or stretches; the heading at the top left
    // stays where it is. Each is both a CNBLocation and a widget, and the cast crosses from one
    // base to the other.
    for (CNBLocation* anchor :
         std::initializer_list<CNBLocation*>{m_pMessageList, m_pRecipientsLabel, m_pRecipientList,
                                             m_pDelete, m_pReattempt, m_pRefresh, m_pClose}) {
        anchor->AttachControl(dynamic_cast<QWidget*>(anchor));
    }

    m_pDelete->setEnabled(false);
    m_pReattempt->setEnabled(false);
    m_pRecipientsLabel->setEnabled(false);
    m_pRecipientList->setEnabled(false);
    // Matches the disabled, empty list set up here. ClearRecipients relies on this flag to know
    // that it has nothing to do.
    m_bRecipientsCleared = true;

    // The connection is to this selection model object, the same one FillMessages silences while
    // it replaces the rows.
    connect(m_pMessageList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CMailDlg::OnSelectionChanged);
    connect(m_pDelete, &QPushButton::clicked, this, &CMailDlg::OnDelete);
    connect(m_pReattempt, &QPushButton::clicked, this, &CMailDlg::OnReattempt);
    connect(m_pRefresh, &QPushButton::clicked, this, &CMailDlg::OnRefresh);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

CMailDlg::~CMailDlg() = default;

// The result is cancel, without the dialog having appeared, when the queue cannot be read;
// LoadQueue has reported the failure by then.
int32_t CMailDlg::DoModal() {
    if (!LoadQueue()) {
        return kIdCancel;
    }
    FillMessages();
    return NBRunModal(*this);
}

bool CMailDlg::LoadQueue() {
    CNBRequestMailList request;
    std::unique_ptr<CNBRequest> answer;
    const bool loaded = NBAdminApp().Transact(&request, answer);
    auto* queue = dynamic_cast<CNBRequestMailListResp*>(answer.get());
    // An answer of another type counts as a failure just as a failed transaction does. The cast
    // also gives null when there is no answer.
    if (!loaded || queue == nullptr) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    // An answer without a list is an empty queue.
    TakeQueue(queue->m_messages.Release());
    return true;
}

// Null becomes an empty list, so after a load m_pMessages is set even when the queue has no mail.
void CMailDlg::TakeQueue(std::unique_ptr<CNBMailMessageList> messages) {
    m_pMessages =
        messages != nullptr ? std::move(messages) : std::make_unique<CNBMailMessageList>();
}

void CMailDlg::FillMessages() {
    // Removing rows changes the selection, and the handler would then run with the old rows half
    // gone. Signals stay off until the end, and the handler is called once by hand instead.
    const QSignalBlocker quiet(m_pMessageList->selectionModel());
    m_pMessageList->DeleteAllItems();
    // Row numbers mean other messages after a fill. Keeping the old one would make
    // OnSelectionChanged take a new message in the same row for the one already shown.
    m_nShownRow = -1;
    std::vector<CNBListRowModel::Row> rows;
    if (m_pMessages != nullptr) {
        rows.reserve(static_cast<size_t>(m_pMessages->GetCount()));
        for (ArrayIndexT i = 1; i <= m_pMessages->GetCount(); ++i) {
            const CNBMailMessage* message = m_pMessages->GetMessageAt(i);
            // Skipped entries make row numbers and list positions differ, which is why rows are
            // traced back by record id.
            if (message == nullptr) {
                continue;
            }
            CNBString date;
            message->GetSent().FormatLocalDateTime(date, false, false);
            // Going through uint32_t keeps a negative id from being sign-extended in a wider
            // ListValue: -1 is stored as 4294967295, and MessageOfRow casts it back to -1.
            rows.push_back({static_cast<ListValue>(static_cast<uint32_t>(message->GetRecordID())),
                            {NBToQString(date), QString::number(message->GetNumOfTries()),
                             NBToQString(message->GetSubject())}});
        }
    }
    m_pMessageList->Model().AssignRows(std::move(rows));
    FitColumns(*m_pMessageList, kMessageWidths, m_messageWidths);
    // The buttons and the recipient area follow the (now empty) selection.
    OnSelectionChanged();
}

// Null for -1, for a row past the end and while no queue is held, so callers can pass a selection
// index unchecked but must test the result.
const CNBMailMessage* CMailDlg::MessageOfRow(int32_t row) const {
    if (m_pMessages == nullptr || row < 0 || row >= m_pMessageList->GetItemCount()) {
        return nullptr;
    }
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(m_pMessageList->GetItemData(row)));
    return static_cast<const CNBMailMessage*>(m_pMessages->FindByRecordId(id));
}

// A type without a name gives an empty cell, never null, so the text can go straight into a row.
const char* CMailDlg::MailTypeText(int16_t type) {
    switch (type) {
        case kMailAddressInternet:
            return "Internet";
        case kMailAddressMAPI:
            return "MAPI";
        case kMailAddressOther:
            return "Other";
        default:
            return "";
    }
}

void CMailDlg::FillRecipients() {
    m_pRecipientList->DeleteAllItems();
    // The shown row comes first, as OnSelectionChanged sets it just before calling; the list's own
    // selection is the fallback when none is recorded.
    const CNBMailMessage* message =
        MessageOfRow(m_nShownRow >= 0 ? m_nShownRow : m_pMessageList->GetSelectedIndex());
    if (message == nullptr) {
        return;
    }
    std::vector<CNBListRowModel::Row> rows;
    const CNBMailRecipientList& recipients = message->GetRecipients();
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        const CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
        if (recipient == nullptr) {
            continue;
        }
        // The row's data is the recipient's position in the message, counted from 1, and not its
        // row number, since null recipients are left out.
        rows.push_back({static_cast<ListValue>(i),
                        {NBToQString(recipient->GetName()), NBToQString(recipient->GetAddress()),
                         QString::fromLatin1(MailTypeText(recipient->GetAddrType())),
                         QString::fromLatin1(recipient->CouldNotSend() ? kCouldNotSend : "")}});
    }
    m_pRecipientList->Model().AssignRows(std::move(rows));
    FitColumns(*m_pRecipientList, kRecipientWidths, m_recipientWidths);
}

void CMailDlg::ClearRecipients() {
    // Reset even when the list is already empty, so that selecting the same row again fills it
    // anew.
    m_nShownRow = -1;
    // Spares the work while a selection of several grows: going from two rows to three and four
    // clears the list once.
    if (m_bRecipientsCleared) {
        return;
    }
    m_pRecipientList->DeleteAllItems();
    m_pRecipientsLabel->setEnabled(false);
    m_pRecipientList->setEnabled(false);
    m_bRecipientsCleared = true;
}

void CMailDlg::OnSelectionChanged() {
    const QModelIndexList selected = m_pMessageList->selectionModel()->selectedRows();
    m_pDelete->setEnabled(!selected.isEmpty());
    m_pReattempt->setEnabled(!selected.isEmpty());
    // None or several selected: the buttons need at least one message, but the recipients belong
    // to exactly one.
    if (selected.size() != 1) {
        ClearRecipients();
        return;
    }
    const int32_t row = selected.front().row();
    if (row == m_nShownRow) {
        return;
    }
    // Set before the fill, because FillRecipients reads the row from here.
    m_nShownRow = row;
    m_bRecipientsCleared = false;
    m_pRecipientsLabel->setEnabled(true);
    m_pRecipientList->setEnabled(true);
    FillRecipients();
}

void CMailDlg::OnRefresh() {
    // The old queue and its rows go before the server is asked, so no outdated message can be seen
    // or selected if the request fails. FillMessages takes the missing queue as an empty one.
    m_pMessages.reset();
    FillMessages();
    if (!LoadQueue()) {
        // Without a queue there is nothing to work on, so the dialog closes once LoadQueue has
        // reported the failure.
        reject();
        return;
    }
    FillMessages();
}

void CMailDlg::OnDelete() {
    ProcessSelected(kMailProcessDelete, kDeleteQuestion);
}

void CMailDlg::OnReattempt() {
    ProcessSelected(kMailProcessRetry, kReattemptQuestion);
}

void CMailDlg::ProcessSelected(uint8_t action, const char* question) {
    m_ids.RemoveAllItems();
    LList selected;
    m_pMessageList->GetSelectedItemData(selected);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        // Undoes the cast made in FillMessages. An id that occurs twice is sent once.
        m_ids.AddUnique(static_cast<int32_t>(static_cast<uint32_t>(selected.ValueAt(i))));
    }
    // The count is tested first, so nobody is asked about an empty selection.
    if (m_ids.GetCount() == 0 || NBMessageBox(question, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    CNBRequestMailProcess request;
    // The ids are lent and stay the dialog's own; m_ids is a member and outlives this local
    // request.
    request.m_ids.Lend(&m_ids);
    request.m_nAction = action;
    std::unique_ptr<CNBRequest> answer;
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        // The rows and the selection stay as they were after a failure, so the user can try again.
        return;
    }
    OnRefresh();
}

void CMailDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_initialSize.isEmpty()) {
        return;
    }
    // The differences are from the initial size, not from the previous event, so every call passes
    // the total movement.
    const int32_t dx = width() - m_initialSize.width();
    const int32_t dy = height() - m_initialSize.height();
    // The two lists share the added height. For dy = 61 the upper one grows by 30, and the lower
    // one moves down 30 and grows by 31, so its bottom edge follows the dialog by the full 61 and
    // the odd pixel is not lost.
    const int32_t half = dy / 2;
    m_pMessageList->ResizeBy(dx, half, true, true);
    m_pRecipientsLabel->MoveBy(0, half, false, true);
    m_pRecipientList->MoveAndResizeBy(0, half, false, true, dx, dy - half, true, true);
    // Delete and Reattempt stay level with the top of the message list, while Refresh and Close
    // below go with the bottom corner.
    m_pDelete->MoveBy(dx, 0, true, false);
    m_pReattempt->MoveBy(dx, 0, true, false);
    m_pRefresh->MoveBy(dx, dy, true, true);
    m_pClose->MoveBy(dx, dy, true, true);
    // Comes after the lists have their new size, since the last column is worked out from the
    // list's width.
    FitLastColumn(*m_pMessageList, m_messageWidths);
    FitLastColumn(*m_pRecipientList, m_recipientWidths);
}
