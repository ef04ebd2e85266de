/*
 * Implements a combo box whose list items carry checks, with the checked texts joined as the text
 * of the closed field. The check state lives in m_entries of the control; the nested model and
 * delegate hold no copy and read it through their owner. A click or the space key reaches
 * eventFilter, which goes through ToggleFromList to SetCheck and then emits selectionChanged; the
 * setters called from code do not emit it. Changes to checks or items end in SummaryChanged, which
 * marks the cached summary stale, reports the checks to the view and asks for a repaint.
 * GetWindowText rebuilds the summary when next asked, for instance by paintEvent.
 */
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"

#include <functional>
#include <utility>

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/id_text_model.h"

namespace {

// Set by showPopup and cleared by hidePopup or the destructor, so it does not outlive the control
// it points to.
CNBMultiSelectDropdownDataMenu* g_pOpenMultiSelect = nullptr;

// The locale is asked once, on first use; NBSetListSeparator then overwrites the stored value
// through the returned reference.
CNBString& MultiSelectSeparatorSetting() {
    static CNBString separator = [] {
        return CNBString(QLocale::system().decimalPoint() == QStringLiteral(",") ? ";" : ",");
    }();
    return separator;
}

// Comparing characters directly is defined for negative char values too, which isspace is not;
// bytes of UTF-8 text can be negative.
bool IsSeparatorSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

void NBSetListSeparator(const CNBString& separator) {
    MultiSelectSeparatorSetting() = separator;
}

CNBString NBGetListSeparator() {
    return MultiSelectSeparatorSetting();
}

CNBString NBSummarySeparator() {
    const CNBString& raw = MultiSelectSeparatorSetting();
    const char* text = raw.GetText();
    int32_t length = raw.GetLength();
    // For example "," becomes ", " and ";" with two blanks becomes "; ". A value made of blanks
    // shrinks to length 0 and takes the default below.
    while (length > 0 && IsSeparatorSpace(text[length - 1])) {
        --length;
    }
    if (length == 0) {
        return CNBString("; ");
    }
    CNBString separator(text, length);
    separator += " ";
    return separator;
}

// The entries as rows: the text, the check and the item data (the entry's
// 1-based position).
class CNBMultiSelectDropdownDataMenu::Model : public QAbstractListModel {
public:
    explicit Model(CNBMultiSelectDropdownDataMenu* owner)
        : QAbstractListModel(owner), m_pOwner(owner) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_pOwner->m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const SEntry* entry = m_pOwner->EntryAt(index.row());
        if (!index.isValid() || !entry) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return NBToQString(m_pOwner->TextOf(*entry));
            case Qt::CheckStateRole:
                return entry->m_bChecked ? Qt::Checked : Qt::Unchecked;
            case Qt::UserRole:
                return index.row() + 1;
            default:
                return {};
        }
    }
    // Without Qt::ItemIsUserCheckable the base delegate does not toggle checks by itself. That
    // leaves toggling to the control's event filter; with the flag a click could be handled twice.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
    // Changes to the number or order of entries belong inside this bracket, so the view drops its
    // old indexes. Callers run SummaryChanged after it, because that emits dataChanged, which must
    // not come in the middle of a reset.
    void Reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void ChecksChanged() {
        // An empty list has no first and last index to report. The full range is sent because in
        // single mode checking one row also clears others.
        if (rowCount(QModelIndex()) > 0) {
            emit dataChanged(index(0), index(rowCount(QModelIndex()) - 1), {Qt::CheckStateRole});
        }
    }

private:
    CNBMultiSelectDropdownDataMenu* m_pOwner;
};

// An item: in multiple mode a check box first, then a blank and the text on
// one line with an ellipsis, in the highlight colours when selected.
class CNBMultiSelectDropdownDataMenu::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CNBMultiSelectDropdownDataMenu* owner)
        : QStyledItemDelegate(owner), m_pOwner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const SEntry* entry = m_pOwner->EntryAt(index.row());
        QRect textRect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        if (entry && m_pOwner->m_bMultiple) {
            const QFontMetrics metrics(option.font);
            // With a font height of 16 and no leading the box column is 22 pixels wide, and the
            // 13-pixel square is centred in it.
            const int boxWidth = metrics.height() + metrics.leading() + 6;
            QRect box(option.rect.left(), option.rect.top() + 1, boxWidth,
                      option.rect.height() - 2);
            painter->fillRect(box, palette.base());
            QStyleOptionButton check;
            check.rect = QRect(0, 0, 13, 13);
            check.rect.moveCenter(box.center());
            check.palette = palette;
            check.state =
                QStyle::State_Enabled | (entry->m_bChecked ? QStyle::State_On : QStyle::State_Off);
            m_pOwner->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter,
                                             m_pOwner);
            // QRect::right() is the last column inside the box, so the text starts one further: a
            // box at 0 with width 22 ends at 21 and the text begins at 22. The highlight below
            // fills textRect and so spares the box.
            textRect.setLeft(box.right() + 1);
        }
        // The pen and font set here are undone by restore, so they do not leak into the next item
        // drawn with the same painter.
        painter->save();
        painter->fillRect(textRect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        const QString text = QLatin1Char(' ') + index.data(Qt::DisplayRole).toString();
        painter->drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
        if (selected && (option.state & QStyle::State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.rect = textRect;
            focus.palette = palette;
            focus.state = QStyle::State_Enabled;
            m_pOwner->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_pOwner);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_pOwner->ItemHeight());
        return size;
    }

private:
    CNBMultiSelectDropdownDataMenu* m_pOwner;
};

// m_pModel is declared ahead of m_entries, so Model's constructor runs before the entries exist
// and must do no more than store its owner. The model is first queried from setModel in the body,
// when the members are ready. Model and delegate are children of the control, and Qt deletes them
// with it.
CNBMultiSelectDropdownDataMenu::CNBMultiSelectDropdownDataMenu(QWidget* parent)
    : QComboBox(parent), m_pModel(new Model(this)) {
    setModel(m_pModel);
    setItemDelegate(new Delegate(this));
    setInsertPolicy(QComboBox::NoInsert);
    // With this policy the preferred width does not depend on the item texts, so a long list need
    // not be measured.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Installed after the combo's own filters, so these see the list's
    // clicks and keys first.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

// A control can be destroyed while its list is open; GetOpenControl would then hand out a dangling
// pointer.
CNBMultiSelectDropdownDataMenu::~CNBMultiSelectDropdownDataMenu() {
    if (g_pOpenMultiSelect == this) {
        g_pOpenMultiSelect = nullptr;
    }
}

const CNBMultiSelectDropdownDataMenu::SEntry* CNBMultiSelectDropdownDataMenu::EntryAt(
    int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_entries.size()
               ? &m_entries[static_cast<size_t>(index)]
               : nullptr;
}

CNBMultiSelectDropdownDataMenu::SEntry* CNBMultiSelectDropdownDataMenu::EntryAt(int index) {
    // as_const picks the const overload; without it this function would call itself without end.
    return const_cast<SEntry*>(std::as_const(*this).EntryAt(index));
}

// Builds the id index on first use after a load or reset. It holds pointers into m_entries, so
// code that adds, removes or moves entries must clear m_bIdIndexValid.
CNBMultiSelectDropdownDataMenu::SEntry* CNBMultiSelectDropdownDataMenu::LastEntryWithId(
    int32_t id) {
    if (!m_bIdIndexValid) {
        m_lastOfId.Clear();
        m_lastOfId.Reserve(m_entries.size());
        for (size_t row = 0; row < m_entries.size(); ++row) {
            SEntry& entry = m_entries[row];
            const SEntry* previous = m_lastOfId.Find(entry.m_nId);
            // Chains entries of equal id backwards: for the ids 5, 8, 5 the links are -1, -1, 0,
            // and the index ends with 5 pointing at row 2. SetChecksByIds follows this chain to
            // reach the duplicates.
            entry.m_nPreviousSameId =
                previous ? static_cast<int32_t>(previous - m_entries.data()) : -1;
            m_lastOfId.Assign(entry.m_nId, &entry);
        }
        m_bIdIndexValid = true;
    }
    return m_lastOfId.Find(id);
}

void CNBMultiSelectDropdownDataMenu::ResetContent() {
    m_pModel->Reset([this] {
        m_entries.clear();
        m_texts.clear();
        m_bIdIndexValid = false;
    });
    SummaryChanged();
}

void CNBMultiSelectDropdownDataMenu::LoadDropdownData(const CNBDropdownData* data) {
    if (!data || data->GetCount() == 0) {
        return;
    }
    m_pModel->Reset([this, data] {
        m_entries.clear();
        m_texts.clear();
        m_bIdIndexValid = false;
        const auto count = static_cast<size_t>(data->GetCount());
        size_t textBytes = 0;
        // Sums the text sizes first so that m_texts is allocated once. The texts "A", null and
        // "BC" need 2 + 1 + 3 = 6 bytes with their NULs and start at 0, 2 and 3.
        for (int32_t i = 1; i <= data->GetCount(); ++i) {
            const CNBString* text = data->GetItemTextPtr(i);
            textBytes += static_cast<size_t>(text ? text->GetLength() : 0) + 1;
        }
        m_entries.reserve(count);
        m_texts.reserve(textBytes);
        for (int32_t i = 1; i <= data->GetCount(); ++i) {
            const CNBString* text = data->GetItemTextPtr(i);
            const int32_t length = text ? text->GetLength() : 0;
            // The offset is the buffer's size before the text is appended, so the entry has to be
            // pushed first. The -1 is a placeholder until LastEntryWithId links the entries.
            m_entries.push_back({m_texts.size(), length, data->GetItemId(i), -1, false});
            m_texts.append(text ? text->GetText() : "", static_cast<size_t>(length));
            m_texts.push_back('\0');
        }
    });
    SummaryChanged();
}

int CNBMultiSelectDropdownDataMenu::SetCheck(int index, bool checked) {
    SEntry* entry = EntryAt(index);
    if (!entry) {
        return -1;
    }
    // Single mode clears the others even when the call unchecks, so unchecking any item there
    // leaves none checked.
    if (!m_bMultiple) {
        for (SEntry& other : m_entries) {
            other.m_bChecked = false;
        }
    }
    entry->m_bChecked = checked;
    SummaryChanged();
    return 0;
}

bool CNBMultiSelectDropdownDataMenu::IsChecked(int index) const {
    const SEntry* entry = EntryAt(index);
    return entry && entry->m_bChecked;
}

int32_t CNBMultiSelectDropdownDataMenu::GetCheckedIdAt(int index) const {
    const SEntry* entry = EntryAt(index);
    return entry && entry->m_bChecked ? entry->m_nId : 0;
}

int CNBMultiSelectDropdownDataMenu::CountChecked() const {
    int checked = 0;
    for (const SEntry& entry : m_entries) {
        checked += entry.m_bChecked ? 1 : 0;
    }
    return checked;
}

int32_t CNBMultiSelectDropdownDataMenu::GetCheckedIds(LList& ids) const {
    for (const SEntry& entry : m_entries) {
        if (entry.m_bChecked) {
            NBAppendId(ids, entry.m_nId);
        }
    }
    // Ids already in the list are counted too: 2 present and 3 checked entries answer 5.
    return static_cast<int32_t>(ids.GetCount());
}

void CNBMultiSelectDropdownDataMenu::SetAllChecks(bool checked) {
    for (size_t row = 0; row < m_entries.size(); ++row) {
        // One at a time in single mode leaves only the last item checked.
        m_entries[row].m_bChecked = checked && (m_bMultiple || row + 1 == m_entries.size());
    }
    SummaryChanged();
}

// Goes through a one-item list to share the handling of duplicates: in multiple mode entries with
// the same id change together, in single mode the last of them is used.
void CNBMultiSelectDropdownDataMenu::SetCheckById(int32_t id, bool checked) {
    LList ids(4, 1);
    ids.AppendItem(static_cast<uint32_t>(id));
    SetChecksByIds(ids, checked, false);
}

void CNBMultiSelectDropdownDataMenu::SetChecksByIds(const LList& ids, bool checked,
                                                    bool clearFirst) {
    if (clearFirst) {
        // This happens before the look-up, so the checks are gone even if none of the ids is
        // found.
        SetAllChecks(false);
    }
    const SEntry* lastSet = nullptr;
    for (ArrayIndexT n = 1; n <= ids.GetCount(); ++n) {
        SEntry* last = LastEntryWithId(NBIdAt(ids, n));
        if (last == nullptr) {
            continue;
        }
        if (m_bMultiple) {
            // Walks from the last entry with the id back through the earlier ones, until a link of
            // -1 ends the chain.
            for (SEntry* entry = last; entry != nullptr;
                 entry = entry->m_nPreviousSameId < 0
                             ? nullptr
                             : &m_entries[static_cast<size_t>(entry->m_nPreviousSameId)]) {
                entry->m_bChecked = checked;
            }
        }
        lastSet = last;
    }
    if (lastSet == nullptr) {
        return;
    }
    if (!m_bMultiple) {
        // Each check in single mode clears the others first: the last one counts.
        for (SEntry& entry : m_entries) {
            // Compares addresses, not ids, so one entry at most stays checked: with the entry ids
            // 5, 8, 5 and the list 8, 5, row 2 is checked and row 0 is not. Unchecking a known id
            // clears every entry.
            entry.m_bChecked = checked && &entry == lastSet;
        }
    }
    SummaryChanged();
}

void CNBMultiSelectDropdownDataMenu::SetMultiSelect(bool multiple) {
    if (multiple == m_bMultiple) {
        return;
    }
    // One checked item already fits single mode and is kept; with two or more there is no single
    // choice to keep, so the checks are dropped and the first item becomes current.
    if (!multiple && CountChecked() > 1) {
        for (SEntry& entry : m_entries) {
            entry.m_bChecked = false;
        }
        setCurrentIndex(count() > 0 ? 0 : -1);
        SummaryChanged();
    }
    m_bMultiple = multiple;
    // The delegate draws the check box in multiple mode only, so the visible items need repainting
    // even when no check changed.
    view()->viewport()->update();
}

void CNBMultiSelectDropdownDataMenu::SetShowNotSet(bool show) {
    m_bShowNotSet = show;
    SummaryChanged();
}

const CNBString& CNBMultiSelectDropdownDataMenu::GetWindowText() const {
    if (!m_bSummaryValid) {
        const CNBString separator = NBSummarySeparator();
        CNBString summary;
        // Tracks whether an entry was checked, which an empty summary would not tell: a checked
        // entry with an empty text still gets its separator and keeps "<not set>" away. "Red", ""
        // and "Blue" joined with "; " give "Red; ; Blue".
        bool any = false;
        for (const SEntry& entry : m_entries) {
            if (!entry.m_bChecked) {
                continue;
            }
            if (any) {
                summary += separator;
            }
            summary.AppendText(TextOf(entry), entry.m_nTextLength);
            any = true;
        }
        if (!any && m_bShowNotSet) {
            summary = "<not set>";
        }
        m_strSummary = summary;
        m_bSummaryValid = true;
    }
    // The reference is to the cached member, so a caller that keeps it sees the text change at the
    // next rebuild; copy it to hold on to a value.
    return m_strSummary;
}

int CNBMultiSelectDropdownDataMenu::ItemHeight() const {
    const QFontMetrics metrics = fontMetrics();
    return metrics.height() + metrics.leading() + 2;
}

CNBMultiSelectDropdownDataMenu* CNBMultiSelectDropdownDataMenu::GetOpenControl() {
    return g_pOpenMultiSelect;
}

void CNBMultiSelectDropdownDataMenu::showPopup() {
    g_pOpenMultiSelect = this;
    // Cleared before the list appears, so that the release of the click that opened it is not
    // taken for the end of a press in the list.
    m_bPressInList = false;
    QComboBox::showPopup();
}

void CNBMultiSelectDropdownDataMenu::hidePopup() {
    QComboBox::hidePopup();
    // Another control may have registered itself meanwhile; its entry is left alone.
    if (g_pOpenMultiSelect == this) {
        g_pOpenMultiSelect = nullptr;
    }
}

void CNBMultiSelectDropdownDataMenu::SummaryChanged() {
    // The cache is marked stale before any signal goes out, so a listener that asks for the window
    // text gets the new one.
    m_bSummaryValid = false;
    m_pModel->ChecksChanged();
    update();
}

void CNBMultiSelectDropdownDataMenu::ToggleFromList(int index) {
    // A click below the last item gives row -1, which has no entry: nothing changes and no signal
    // is sent.
    if (!EntryAt(index)) {
        return;
    }
    SetCheck(index, !IsChecked(index));
    // Emitted after the check is stored, so a handler reads the new state.
    emit selectionChanged();
}

bool CNBMultiSelectDropdownDataMenu::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_bPressInList = true;
                // The item toggles on the press, and the event then still goes on to the list,
                // which can make the item current.
                ToggleFromList(list->indexAt(mouse->position().toPoint()).row());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release without a press in the list (the one that opened
            // it) is the combo's own business.
            if (mouse->button() == Qt::LeftButton && m_bPressInList) {
                m_bPressInList = false;
                if (!m_bMultiple) {
                    // Closed without taking the item as the current one: the
                    // field shows the summary, never a list selection.
                    hidePopup();
                }
                // Consuming the release keeps the combo from selecting the item and closing the
                // list, which is what leaves the list open in multiple mode.
                return true;
            }
        }
    } else if (watched == list && event->type() == QEvent::KeyPress) {
        // Keys arrive at the view and mouse events at its viewport, which is why both are watched.
        // Consuming the space key keeps the combo's own filters and the list from acting on it as
        // well.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            ToggleFromList(list->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CNBMultiSelectDropdownDataMenu::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // initStyleOption filled in the icon and text of the current item; both are replaced, since
    // the field shows the summary, cut to the width of the edit field.
    option.currentIcon = QIcon();
    option.currentText = fontMetrics().elidedText(QLatin1Char(' ') + NBToQString(GetWindowText()),
                                                  Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CNBMultiSelectDropdownDataMenu::wheelEvent(QWheelEvent* event) {
    if (!m_bMouseWheelEnabled) {
        // Accepting the event stops it here; an ignored one would go on to the parent, which might
        // scroll.
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}
