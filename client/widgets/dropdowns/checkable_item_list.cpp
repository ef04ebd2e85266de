/*
 * Keeps rows of tick, data and text pointer in a private list model and paints them through a
 * private delegate. Each fill method builds a batch of entries from its source and hands it to the
 * model as a single insertion, while clicks, listed values and the check calls rewrite the ticks
 * in place and then announce the changed rows. Callers count rows from 1 and the model counts from
 * 0, so the conversion happens at that border. Entries only point at their texts, so a copied text
 * lives in the model until the list is emptied, and a text shown in place must outlive its row.
 */
#include "client/widgets/dropdowns/checkable_item_list.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "model/items/tracked_item.h"

namespace {

// The stroke's coordinates are fixed for a box of this size, so changing the number alone would
// clip the mark or leave it off centre.
constexpr int kCheckListMarkSize = 16;
// The mark takes the first 16 pixels of a row, which leaves a gap of 4 before the text.
constexpr int kCheckListTextIndent = 20;

// The check mark's stroke, in a 16 x 16 box.
void DrawCheckListMark(QPainter& painter, const QColor& colour) {
    QPen pen(colour, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 11.5), QPointF(13, 4)}));
}

// The 16-pixel box is scaled by 1.5 and so covers 24 of the 32 pixels. The hot spot (5, 12) sits
// on the stroke's left end, since (3, 8) scaled gives (4.5, 12).
QCursor MakeCheckListCursor() {
    QPixmap shape(32, 32);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1.5, 1.5);
    DrawCheckListMark(painter, Qt::black);
    // Painting has to end before the pixmap is handed on, because a pixmap must not be copied with
    // a painter still active on it.
    painter.end();
    return QCursor(shape, 5, 12);
}

}  // namespace

class CCheckableItemList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: only the invisible root has rows, and a valid parent reports none.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || static_cast<size_t>(index.row()) >= m_entries.size()) {
            return {};
        }
        const Entry& entry = m_entries[static_cast<size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                return NBToQString(*entry.text);
            case Qt::CheckStateRole:
                return entry.checked ? Qt::Checked : Qt::Unchecked;
            case Qt::UserRole:
                return entry.data;
            default:
                return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Without the user-checkable flag Qt's own editing never flips a tick, so ticks change
        // only through the list's methods.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // An empty batch must stop here, because Qt requires the last inserted row not to lie before
    // the first. With 3 rows present, a batch of 2 is announced as rows 3 to 4.
    void Append(std::vector<Entry> entries) {
        if (entries.empty()) {
            return;
        }
        const int first = static_cast<int>(m_entries.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
        if (m_entries.empty()) {
            m_entries = std::move(entries);
        } else {
            m_entries.insert(m_entries.end(), entries.begin(), entries.end());
        }
        endInsertRows();
    }
    // The entries go before the texts because they point into them; the other order would leave
    // rows with dangling pointers while views are still being told of the removal.
    void Clear() {
        if (!m_entries.empty()) {
            beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_entries.size()) - 1);
            m_entries.clear();
            endRemoveRows();
        }
        m_texts.clear();
    }
    // A text of the list's own; it stays where it is until Clear.
    const CNBString* Keep(const CNBString& text) { return &m_texts.emplace_back(text); }
    CNBString& NewText() { return m_texts.emplace_back(); }
    // The not-set row's text when asked for, else null.
    const CNBString* NotSet(bool addNotSet, const char* text) {
        // Null tells CheckListEntries to leave the row out, so no separate flag is passed on.
        return addNotSet ? Keep(CNBString(text ? text : "<<not set>>")) : nullptr;
    }
    // On an empty list the callers pass 0 and -1, and nothing is emitted.
    void ChecksChanged(int first, int last) {
        if (first <= last) {
            emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
        }
    }

    std::vector<Entry> m_entries;
    // A deque, because adding at its end leaves the existing elements where they are. A vector
    // would move them as it grows and break the pointers held in the entries.
    std::deque<CNBString> m_texts;
};

// A row: the highlight or window colour, the check mark at the left when
// ticked, the text from 20 pixels on, one line, with an ellipsis.
class CCheckableItemList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CCheckableItemList* owner) : QStyledItemDelegate(owner), m_pOwner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The entry is read straight from the list rather than through the model's roles; the 1 is
        // added because EntryAt counts from 1.
        const Entry* entry = m_pOwner->EntryAt(index.row() + 1);
        if (!entry) {
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        if (entry->checked) {
            // Centres the mark in the row's height: in a row 20 pixels high it starts 2 below the
            // top.
            painter->drawPixmap(option.rect.left(),
                                option.rect.top() + (option.rect.height() - kCheckListMarkSize) / 2,
                                m_pOwner->m_checkMark);
        }
        QRect textRect = option.rect.adjusted(kCheckListTextIndent, 0, 0, 0);
        painter->setFont(option.font);
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(option.font)
                .elidedText(NBToQString(*entry->text), Qt::ElideRight, textRect.width()));
        painter->restore();
        // Drawn after restore, so the frame does not inherit the text's font and pen.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = palette;
            focus.state = QStyle::State_Enabled;
            m_pOwner->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_pOwner);
        }
    }
    // A small font could give rows lower than the mark, so the height never falls below 16.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), kCheckListMarkSize));
        return size;
    }

private:
    CCheckableItemList* m_pOwner;
};

// The model and the delegate are children of the widget, so Qt deletes them with it.
CCheckableItemList::CCheckableItemList(QWidget* parent)
    : QListView(parent), m_pModel(new Model(this)) {
    setModel(m_pModel);
    setItemDelegate(new Delegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent swallows
    // exactly those.
    setMouseTracking(true);
    viewport()->setCursor(MakeCheckListCursor());
    BuildCheckMark();
}

CCheckableItemList::~CCheckableItemList() = default;

// Renders the mark once so that painting a row only copies a pixmap. The colour comes from the
// palette's current group, which is why changeEvent calls this again when the palette or the
// enabled state changes.
void CCheckableItemList::BuildCheckMark() {
    QPixmap mark(kCheckListMarkSize, kCheckListMarkSize);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawCheckListMark(painter, palette().color(QPalette::Text));
    painter.end();
    m_checkMark = mark;
}

void CCheckableItemList::changeEvent(QEvent* event) {
    // The mark greys with the text while the list is disabled.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        BuildCheckMark();
    }
    QListView::changeEvent(event);
}

// Takes a 1-based row and gives null for 0, negative numbers and rows past the end. The pointer
// holds only until rows are next added or removed.
const CCheckableItemList::Entry* CCheckableItemList::EntryAt(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > m_pModel->m_entries.size()) {
        return nullptr;
    }
    return &m_pModel->m_entries[static_cast<size_t>(index) - 1];
}

void CCheckableItemList::Append(std::vector<Entry> entries) {
    m_pModel->Append(std::move(entries));
}

void CCheckableItemList::AddItem(const CNBString& text, bool checked, int32_t data) {
    Append({Entry{checked, data, m_pModel->Keep(text)}});
}

void CCheckableItemList::GetItemText(int32_t index, CNBString& text) const {
    if (const Entry* entry = EntryAt(index)) {
        text = *entry->text;
    }
}

// Paints before returning, whereas the model's change signal alone only schedules an update for
// the event loop.
void CCheckableItemList::RepaintNow() {
    viewport()->repaint();
}

// Leaves the modified flag alone: apart from SetModified, only a click changes it.
void CCheckableItemList::CheckAll() {
    for (Entry& entry : m_pModel->m_entries) {
        entry.checked = true;
    }
    m_pModel->ChecksChanged(0, GetItemCount() - 1);
    RepaintNow();
}

void CCheckableItemList::UncheckAll() {
    for (Entry& entry : m_pModel->m_entries) {
        entry.checked = false;
    }
    m_pModel->ChecksChanged(0, GetItemCount() - 1);
    RepaintNow();
}

int32_t CCheckableItemList::GetItemCount() const {
    return static_cast<int32_t>(m_pModel->m_entries.size());
}

bool CCheckableItemList::IsItemChecked(int32_t index) const {
    const Entry* entry = EntryAt(index);
    return entry && entry->checked;
}

// Row 3 changes m_entries[2] and announces model row 2. The signal and the repaint follow even
// when the tick already had that value.
void CCheckableItemList::SetItemChecked(int32_t index, bool checked) {
    if (!EntryAt(index)) {
        return;
    }
    m_pModel->m_entries[static_cast<size_t>(index) - 1].checked = checked;
    m_pModel->ChecksChanged(index - 1, index - 1);
    RepaintNow();
}

// Also frees the copied texts, so pointers from earlier entries end here. The modified flag and
// toggle-on-click keep their values.
void CCheckableItemList::DeleteAllItems() {
    m_pModel->Clear();
}

namespace {
// The not-set row when asked, then an entry for each of the source's items
// 1..count that take fills in (false leaves the item out).
template <class Take>
std::vector<CCheckableItemList::Entry> CheckListEntries(bool checked, const CNBString* notSet,
                                                        int64_t count, Take take) {
    std::vector<CCheckableItemList::Entry> entries;
    // One place more than the source has, for the not-set row.
    entries.reserve(static_cast<size_t>(count) + 1);
    if (notSet) {
        entries.push_back({checked, 0, notSet});
    }
    for (int64_t i = 1; i <= count; ++i) {
        // The entry is pushed with a null text and filled in place, so take must set the text
        // whenever it returns true. With a not-set row and three items of which the second is
        // refused, three entries come back.
        entries.push_back({checked, 0, nullptr});
        if (!take(static_cast<int32_t>(i), entries.back())) {
            entries.pop_back();
        }
    }
    return entries;
}
}  // namespace

void CCheckableItemList::FillFromRecords(const CItemToZazizList* records, bool checked,
                                         bool addNotSet, const char* notSetText) {
    if (!records) {
        return;
    }
    Model* model = m_pModel;
    Append(CheckListEntries(checked, model->NotSet(addNotSet, notSetText), records->GetCount(),
                            [records, model](int32_t i, Entry& entry) {
                                const CItemToZaziz* record =
                                    records->GetItemAt(static_cast<ArrayIndexT>(i));
                                // Tested before NewText, so a record left out leaves no unused
                                // text behind.
                                if (!record || record->IsDeleted()) {
                                    return false;
                                }
                                // The name is written directly into the kept string, which spares
                                // a copy. The tick stays as the caller gave it.
                                CNBString& text = model->NewText();
                                record->GetDisplayName(text);
                                entry.text = &text;
                                entry.data = record->GetRecordID();
                                return true;
                            }));
}

void CCheckableItemList::AppendListbox(const CNBListboxData* data, bool checked, bool addNotSet,
                                       const char* notSetText, bool inPlace) {
    if (!data) {
        return;
    }
    Model* model = m_pModel;
    Append(CheckListEntries(checked, model->NotSet(addNotSet, notSetText), data->GetCount(),
                            [data, model, inPlace](int32_t i, Entry& entry) {
                                int16_t kind = 0;
                                data->GetItem(i, &entry.data, &kind, nullptr);
                                // The kind overrides the tick passed in, so the checked argument
                                // reaches only the not-set row. With checked true, items of kind 1
                                // and 0 still come out ticked and unticked.
                                entry.checked = kind != 0;
                                const CNBString* text = data->GetItemTextPtr(i);
                                entry.text = inPlace ? text : model->Keep(*text);
                                return true;
                            }));
}

void CCheckableItemList::FillFromListboxData(const CNBListboxData* data, bool checked,
                                             bool addNotSet, const char* notSetText) {
    AppendListbox(data, checked, addNotSet, notSetText, false);
}

void CCheckableItemList::ShowListboxDataInPlace(const CNBListboxData* data) {
    AppendListbox(data, false, false, nullptr, true);
}

void CCheckableItemList::FillFromDropdownData(const CNBDropdownData* data, bool checked,
                                              bool addNotSet, const char* notSetText) {
    if (!data) {
        return;
    }
    Model* model = m_pModel;
    Append(CheckListEntries(checked, model->NotSet(addNotSet, notSetText), data->GetCount(),
                            [data, model](int32_t i, Entry& entry) {
                                const CNBString* text = data->GetItemTextPtr(i);
                                // An item without a text gets an empty one of the list's own,
                                // which keeps the rule that an entry's text is never null.
                                entry.text = model->Keep(text ? *text : CNBString());
                                entry.data = data->GetItemId(i);
                                return true;
                            }));
}

// Sets every row in one pass, with a hash set for the look-up. For rows 5, 6, 7 and values 5, 7, a
// listedState of true ticks 5 and 7 and clears 6, while false does the reverse. An empty list
// therefore clears every row with true and ticks every row with false. Rows sharing a data value
// change together, and a not-set row answers to 0.
void CCheckableItemList::MarkListed(const LList& values, bool listedState) {
    std::unordered_set<int32_t> listed;
    listed.reserve(values.GetCount());
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        listed.insert(NBIdAt(values, i));
    }
    for (Entry& entry : m_pModel->m_entries) {
        entry.checked = (listed.count(entry.data) != 0) == listedState;
    }
    m_pModel->ChecksChanged(0, GetItemCount() - 1);
}

void CCheckableItemList::CheckListedItems(const LList& values) {
    MarkListed(values, true);
}

void CCheckableItemList::UncheckListedItems(const LList& values) {
    MarkListed(values, false);
}

// The output is emptied even when no row matches. Rows with equal data each add their value, so
// the result can hold duplicates.
void CCheckableItemList::Collect(LList& values, bool checked) const {
    values.RemoveAllItems();
    for (const Entry& entry : m_pModel->m_entries) {
        if (entry.checked == checked) {
            NBAppendId(values, entry.data);
        }
    }
}

void CCheckableItemList::GetCheckedItems(LList& values) const {
    Collect(values, true);
}

void CCheckableItemList::GetUncheckedItems(LList& values) const {
    Collect(values, false);
}

void CCheckableItemList::mousePressEvent(QMouseEvent* event) {
    // The list's own handling is skipped: a click never selects or focuses.
    event->accept();
    // Other buttons, and any toggle setting but 1, still have their press accepted, so they do not
    // select either.
    if (event->button() != Qt::LeftButton || m_nToggleOnClick != 1) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    // The modified flag is set for a click that hit a row; a press below the last row has already
    // returned.
    SetItemChecked(index.row() + 1, !IsItemChecked(index.row() + 1));
    m_bModified = true;
}

void CCheckableItemList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click toggles nothing more.
    event->accept();
}

void CCheckableItemList::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) {
        // No drag selection either.
        event->accept();
        return;
    }
    // Moves with no button held keep the view's normal hover handling.
    QListView::mouseMoveEvent(event);
}
