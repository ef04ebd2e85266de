// The event dialog's Attachments page: its table, its buttons' rules and
// the operations on the event's list.

#include "client/issues/file_attachments_tab.h"

#include "client/issues/attachment_operations.h"

#include <algorithm>

#include <QResizeEvent>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "model/items/file_attachment.h"
#include "model/items/security.h"

namespace {

// Template 451 in dialog units: the table on the left, the buttons in two
// columns at the top right.
constexpr int kTabWidth = 296;
constexpr int kTabHeight = 58;
constexpr int kTabMargin = 4;
constexpr int kTabButtonW = 50;
constexpr int kTabButtonH = 14;
// Button height 14 plus a gap of 2. The third row starts at 4 + 2 * 16 = 36 and ends at 50, inside
// the page height of 58.
constexpr int kTabButtonStep = 16;
constexpr int kTabButtonGap = 2;

// The table keeps its distance to every edge; the buttons follow the right
// edge and stay at the top.
constexpr CDialogLayoutEdgeRule kLeft{1, 0, 1}, kTop{1, 0, 2}, kRight{1, 0, 3}, kBottom{1, 0, 4};
// One row for each control, found by its control ID. A control added to the page needs an ID and a
// row here to follow a resize.
constexpr CDialogLayoutRow kTabLayout[] = {
    {kIdAttachmentsTable, kLeft, kTop, kRight, kBottom},
    {kIdAttachmentsAttach, kRight, kTop, kRight, kTop},
    {kIdAttachmentsRemove, kRight, kTop, kRight, kTop},
    {kIdAttachmentsView, kRight, kTop, kRight, kTop},
    {kIdAttachmentsExtract, kRight, kTop, kRight, kTop},
    {kIdAttachmentsOpen, kRight, kTop, kRight, kTop},
};

}  // namespace

CFileAttachmentsTable::CFileAttachmentsTable(QWidget* parent)
    : CFileAttachmentTable("FileName", parent) {}

CFileAttachmentsTab::CFileAttachmentsTab(QWidget* parent)
    : CCustomTabCtrlPage(kFileAttachmentsTemplate, parent) {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kTabWidth), units.ToPixelsY(kTabHeight));
    // Worked out from the right edge: secondX is 296 - 4 - 50 = 242 and firstX 242 - 2 - 50 = 190.
    // The table is then 190 - 8 = 182 wide and ends at 186, one margin short of the first button
    // column.
    const int secondX = kTabWidth - kTabMargin - kTabButtonW;
    const int firstX = secondX - kTabButtonGap - kTabButtonW;
    m_pTable = new CFileAttachmentsTable(this);
    NBSetControlId(m_pTable, kIdAttachmentsTable);
    m_pTable->setGeometry(units.ToPixels(
        QRect(kTabMargin, kTabMargin, firstX - 2 * kTabMargin, kTabHeight - 2 * kTabMargin)));
    const auto button = [&](int32_t id, const char* text, int x, int row) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        NBSetControlId(made, id);
        made->setGeometry(
            units.ToPixels(QRect(x, kTabMargin + row * kTabButtonStep, kTabButtonW, kTabButtonH)));
        return made;
    };
    m_pAttach = button(kIdAttachmentsAttach, "Attach", firstX, 0);
    m_pRemove = button(kIdAttachmentsRemove, "Remove", firstX, 1);
    m_pView = button(kIdAttachmentsView, "View", firstX, 2);
    m_pExtract = button(kIdAttachmentsExtract, "Extract...", secondX, 0);
    m_pOpen = button(kIdAttachmentsOpen, "Open...", secondX, 1);
    // Comes after the controls have their IDs and starting positions, which the layout works from.
    m_layout.Init(this, nullptr, kTabLayout, static_cast<int32_t>(std::size(kTabLayout)));

    connect(m_pAttach, &QPushButton::clicked, this, [this] { OnAttach(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_pView, &QPushButton::clicked, this, [this] { OnView(); });
    connect(m_pExtract, &QPushButton::clicked, this, [this] { OnExtract(); });
    connect(m_pOpen, &QPushButton::clicked, this, [this] { OnOpen(); });
    // A double click does not go through the Open button or its enabled state, so OnOpen tests the
    // selection and the view right itself.
    connect(m_pTable, &QAbstractItemView::doubleClicked, this, [this] { OnOpen(); });
    connect(m_pTable, &CDefectTable::SelectedRowChanged, this, [this] { UpdateButtons(); });
}

CFileAttachmentsTab::~CFileAttachmentsTab() = default;

// The list and the document are kept as plain pointers and must outlive their use by the page. The
// three rights come from the caller, so the page is not tied to one kind of item. The members are
// set before FillRows, because the button rules read them.
void CFileAttachmentsTab::Setup(CFileAttachmentList* attachments, CDBDoc* document, int16_t mode,
                                bool readOnly, int32_t attachRight, int32_t removeRight,
                                int32_t viewRight) {
    m_pAttachments = attachments;
    m_pDocument = document;
    m_nMode = mode;
    m_bReadOnly = readOnly;
    m_nAttachRight = attachRight;
    m_nRemoveRight = removeRight;
    m_nViewRight = viewRight;
    UpdateTabBitmap();
    m_pTable->InitColumns(document);
    FillRows();
}

void CFileAttachmentsTab::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    m_layout.Apply();
}

bool CFileAttachmentsTab::HasRight(int32_t right) const {
    const CSecurity* security = m_pDocument != nullptr ? m_pDocument->GetSecurity() : nullptr;
    // Without a document or its security the answer is no, so the buttons stay disabled rather
    // than open to everyone.
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

CFileAttachment* CFileAttachmentsTab::GetSelected() const {
    return m_pTable->GetSelectedAttachment();
}

void CFileAttachmentsTab::FillRows() {
    m_pTable->ShowAttachmentList(m_pAttachments);
    m_pTable->viewport()->update();
    UpdateButtons();
    UpdateTabBitmap();
}

void CFileAttachmentsTab::UpdateButtons() {
    // Attach depends on no selection, unlike the other four buttons.
    m_pAttach->setEnabled(HasRight(m_nAttachRight) && !m_bReadOnly);
    const CFileAttachment* attachment = GetSelected();
    // Also guards the uses of attachment in the next three lines, which are evaluated only when it
    // is not null.
    const bool viewing = attachment != nullptr && CanView();
    m_pView->setEnabled(viewing && NBCanViewAttachmentFile(attachment->GetFileName().GetText()));
    // Record ID -1 marks a file that has no stored record yet, so there is nothing to extract or
    // open. View asks about the file name instead, so a file just attached can still be viewable.
    m_pExtract->setEnabled(viewing && attachment->GetRecordID() != -1);
    m_pOpen->setEnabled(viewing && attachment->GetRecordID() != -1);
    m_pRemove->setEnabled(attachment != nullptr && !m_bReadOnly && HasRight(m_nRemoveRight));
}

void CFileAttachmentsTab::UpdateTabBitmap() {
    bool live = false;
    // The entry count alone would not do, since removed files with a record stay in the list
    // marked as deleted. After two such files are both removed the count is still 2, but the tab
    // loses its bitmap.
    for (int32_t i = 1; m_pAttachments != nullptr && i <= m_pAttachments->GetEntryCount(); ++i) {
        const CFileAttachment* attachment = m_pAttachments->GetAt(i);
        live = live || (attachment != nullptr && !attachment->IsDeleted());
    }
    SetBitmap(live ? kFileAttachmentsBitmap : 0);
}

void CFileAttachmentsTab::OnRemove() {
    // Read before the row is deleted, as the selection is needed afterwards to pick a neighbor.
    const int32_t row = m_pTable->GetSelectedIndex();
    CFileAttachment* attachment = GetSelected();
    if (attachment == nullptr || m_pAttachments == nullptr || m_bReadOnly ||
        !HasRight(m_nRemoveRight)) {
        return;
    }
    // The table finds the row by the attachment's address, so the row goes first, while the
    // attachment still exists.
    m_pTable->DeleteRowByData(attachment);
    if (attachment->GetRecordID() == -1) {
        // A file without a record is taken out and destroyed at once, and attachment must not be
        // used after this. One with a record is only marked, so the list still tells which record
        // was removed.
        m_pAttachments->Take(attachment).reset();
    } else {
        attachment->SetDeleted(true);
    }
    const int32_t count = m_pTable->GetItemCount();
    if (count > 0) {
        // Keeps the selection in place or moves it to the new last row: removing row 2 of three
        // leaves count 2 and selects row 1, while removing row 0 selects the new row 0.
        m_pTable->SelectRow(std::min(row, count - 1));
    }
    m_pTable->viewport()->update();
    // Called directly because an emptied table gets no new selection above, and the buttons still
    // have to be disabled.
    UpdateButtons();
    UpdateTabBitmap();
}

void CFileAttachmentsTab::OnAttach() {
    if (m_pAttachments == nullptr || m_bReadOnly || !HasRight(m_nAttachRight)) {
        return;
    }
    const QString path =
        NBDesktop().GetOpenFileName(this, QString::fromLatin1(kFileAttachmentsAttachTitle),
                                    QString(), QString::fromLatin1(kFileAttachmentsFilter));
    // The length check runs after Cancel too; an empty name passes it.
    if (!NBCheckAttachmentPath(this, path) || path.isEmpty()) {
        return;
    }
    std::unique_ptr<CFileAttachment> attachment = NBNewAttachment(NBFromQString(path).GetText());
    // Taken before the move so that the table can be given the same object the list then owns.
    CFileAttachment* added = attachment.get();
    // A file that could not be made into an attachment, or that the list refused, ends here, so
    // the table gets no row without an entry behind it.
    if (added == nullptr || !m_pAttachments->Append(std::move(attachment))) {
        return;
    }
    m_pTable->AppendAttachment(added);
    UpdateButtons();
    UpdateTabBitmap();
}

bool CFileAttachmentsTab::CanView() const {
    // A yes also promises that m_pDocument is not null; the view, extract and open handlers
    // dereference it on the strength of this.
    return m_pDocument != nullptr && HasRight(m_nViewRight);
}

void CFileAttachmentsTab::OnView() {
    CFileAttachment* attachment = GetSelected();
    if (attachment != nullptr && CanView()) {
        NBViewAttachment(*m_pDocument, *attachment, ENBAttachmentViewer::kDialog,
                         QString::fromLatin1(kFileAttachmentsNotFound), this);
    }
}

void CFileAttachmentsTab::OnExtract() {
    CFileAttachment* attachment = GetSelected();
    if (attachment != nullptr && CanView()) {
        NBExtractAttachment(*m_pDocument, *attachment, QString(), nullptr,
                            QString::fromLatin1(kFileAttachmentsExtractNotFound), this);
    }
}

void CFileAttachmentsTab::OnOpen() {
    CFileAttachment* attachment = GetSelected();
    if (attachment != nullptr && CanView()) {
        NBOpenAttachment(*m_pDocument, *attachment,
                         QString::fromLatin1(kFileAttachmentsExtractNotFound), this);
    }
}
