/*
 * Implements a button drawn as a combo box whose drop-down is a tree of check boxes. The combo
 * owns the nodes; the model keeps only their parent and row structure, rebuilt when the shape
 * serial changes, and reads texts and ticks live. A tick made in the tree is written straight to
 * the nodes, then the combo rebuilds its caption and tip from their summary. At most one drop-down
 * is open in the program, tracked by a global pointer, and closing goes through CloseOpenDropDown,
 * which clears that pointer before it hides the tree.
 */
#include "client/widgets/dropdowns/check_combo_box.h"

#include <algorithm>
#include <unordered_set>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "client/widgets/control_text.h"

namespace {

// The drop-down open in the program.
CCheckComboBox* g_pOpenCheckCombo = nullptr;

// A text of up to 1000 goes into the tip whole; one of 1001 is cut to 997 plus three dots, which
// makes 1000 again.
constexpr int kCheckComboTipLimit = 1000;
constexpr int kCheckComboTipKeep = 997;

}  // namespace

// ---- model

CCheckTreeModel::CCheckTreeModel(CCheckComboBox* owner)
    : QAbstractItemModel(owner), m_pOwner(owner) {}

// Turns the flat list of nodes with levels into parent, row and child tables. Levels 0, 0, 1, 1, 0
// give the parents -1, 0, 1, 1, 0 and the rows 0, 0, 0, 1, 1: node 0 is the root, 1 and 4 hang
// under it, 2 and 3 under 1.
void CCheckTreeModel::Refresh() {
    const CCheckTreeData& nodes = m_pOwner->m_nodes;
    // With an unchanged shape there is no reset, so the view keeps its open branches and current
    // node from one opening to the next.
    if (nodes.GetShapeSerial() == m_nShapeSerial) {
        return;
    }
    beginResetModel();
    m_nShapeSerial = nodes.GetShapeSerial();
    const auto count = static_cast<size_t>(nodes.GetCount());
    m_parents.assign(count, -1);
    m_rowInParent.assign(count, 0);
    m_children.assign(count, {});
    // A model reset collapses the view's branches without a collapsed signal for each, so the
    // flags start again at false to match.
    m_expanded.assign(count, false);
    // The last node of each level so far; a node goes under the one above
    // its level, or under the root when there is none.
    std::vector<int32_t> lastOfLevel;
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        const int32_t level = std::max(0, nodes.GetAt(i).m_nLevel);
        if (i > 0) {
            int32_t parent = 0;
            // The size test covers a level not reached yet, the sign test one that was skipped. If
            // a level 2 node follows the root directly, the entry for level 1 is filled with -1,
            // and the next level 2 node goes under the root as well.
            if (level >= 1 && static_cast<size_t>(level - 1) < lastOfLevel.size() &&
                lastOfLevel[static_cast<size_t>(level - 1)] >= 0) {
                parent = lastOfLevel[static_cast<size_t>(level - 1)];
            }
            m_parents[static_cast<size_t>(i)] = parent;
            m_rowInParent[static_cast<size_t>(i)] =
                static_cast<int32_t>(m_children[static_cast<size_t>(parent)].size());
            m_children[static_cast<size_t>(parent)].push_back(i);
        }
        if (lastOfLevel.size() <= static_cast<size_t>(level)) {
            lastOfLevel.resize(static_cast<size_t>(level) + 1, -1);
        }
        lastOfLevel[static_cast<size_t>(level)] = i;
        // Deeper levels now hang below this node.
        lastOfLevel.resize(static_cast<size_t>(level) + 1);
    }
    endResetModel();
}

// An index carries its node number as internal id, which is how the other methods find their way
// back to the node. The root is the single top-level row; before the first Refresh, or with no
// nodes, there are no rows at all.
QModelIndex CCheckTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || m_parents.empty()) {
        return {};
    }
    if (!parent.isValid()) {
        return row == 0 ? createIndex(0, 0, quintptr{0}) : QModelIndex();
    }
    const auto& children = m_children[parent.internalId()];
    if (static_cast<size_t>(row) >= children.size()) {
        return {};
    }
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex CCheckTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    // The root is the one node with parent -1, and so the one valid index whose parent is invalid.
    const int32_t parent = m_parents[child.internalId()];
    return parent < 0 ? QModelIndex() : IndexOfNode(parent);
}

int CCheckTreeModel::rowCount(const QModelIndex& parent) const {
    if (m_parents.empty()) {
        return 0;
    }
    return parent.isValid() ? static_cast<int>(m_children[parent.internalId()].size()) : 1;
}

int CCheckTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

// The bounds are those of the last Refresh, so a node added since then yields an invalid index
// until the next one.
QModelIndex CCheckTreeModel::IndexOfNode(int32_t node) const {
    if (node < 0 || static_cast<size_t>(node) >= m_parents.size()) {
        return {};
    }
    return createIndex(m_rowInParent[static_cast<size_t>(node)], 0, static_cast<quintptr>(node));
}

int32_t CCheckTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int32_t>(index.internalId()) : -1;
}

QVariant CCheckTreeModel::data(const QModelIndex& index, int role) const {
    const int32_t node = NodeOf(index);
    const CCheckTreeData& nodes = m_pOwner->m_nodes;
    // The combo's list can change after the last Refresh, so the number is checked against the
    // live count and not against the model's tables.
    if (node < 0 || node >= nodes.GetCount()) {
        return {};
    }
    const CCheckTreeNode& item = nodes.GetAt(node);
    switch (role) {
        case Qt::DisplayRole:
            // The root's own text is empty (see AddItem); what it shows comes from SetRootText.
            return NBToQString(node == 0 ? m_pOwner->m_strRootText : item.m_strText);
        case Qt::CheckStateRole:
            return item.m_nChecked ? Qt::Checked : Qt::Unchecked;
        case Qt::DecorationRole: {
            const QList<QPixmap>* images = m_pOwner->GetImageList();
            if (!images) {
                return {};
            }
            // Image 2 is for checkable nodes. The root and nodes that cannot be checked get 0
            // while expanded and 1 while collapsed. A list too short for the image gives no icon.
            qsizetype image = 2;
            if (node == 0 || !item.m_nCheckable) {
                image = m_expanded[static_cast<size_t>(node)] ? 0 : 1;
            }
            return image < images->size() ? QVariant(images->at(image)) : QVariant();
        }
        default:
            return {};
    }
}

bool CCheckTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int32_t node = NodeOf(index);
    CCheckTreeData& nodes = m_pOwner->m_nodes;
    if (role != Qt::CheckStateRole || node < 0 || node >= nodes.GetCount()) {
        return false;
    }
    // Only Qt::Checked ticks the node; any other value, a partial state included, clears it.
    nodes.GetAt(node).m_nChecked = value.toInt() == Qt::Checked ? 1 : 0;
    nodes.SetNodeChanged(node);
    // The ticks of all nodes are announced, not just this one. The nodes must be up to date before
    // checksTaken, because UpdateText, connected to it, builds the caption from them.
    ChecksChanged();
    emit checksTaken();
    return true;
}

// Each valid index offers a check box, whatever its node's m_nCheckable; in this model that field
// only selects the image.
Qt::ItemFlags CCheckTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                           : Qt::NoItemFlags;
}

// Copies the view's expansion state into the model, which needs it to pick the icon in data; hence
// only the decoration is announced as changed.
void CCheckTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    const int32_t node = NodeOf(index);
    if (node < 0 || static_cast<size_t>(node) >= m_expanded.size() ||
        m_expanded[static_cast<size_t>(node)] == expanded) {
        return;
    }
    m_expanded[static_cast<size_t>(node)] = expanded;
    emit dataChanged(index, index, {Qt::DecorationRole});
}

// dataChanged takes a range of siblings under one parent, so the root gets its own signal and each
// set of children another. For a root with children 1 and 4, where 1 has children 2 and 3, that is
// three signals: 0, 1 to 4, and 2 to 3.
void CCheckTreeModel::ChecksChanged() {
    if (m_parents.empty()) {
        return;
    }
    const QList<int> roles{Qt::CheckStateRole};
    emit dataChanged(IndexOfNode(0), IndexOfNode(0), roles);
    for (const auto& children : m_children) {
        if (!children.empty()) {
            emit dataChanged(IndexOfNode(children.front()), IndexOfNode(children.back()), roles);
        }
    }
}

// ---- drop-down tree

CCheckTreeCtrl::CCheckTreeCtrl(CCheckComboBox* owner)
    : QTreeView(owner), m_pOwner(owner), m_pModel(new CCheckTreeModel(owner)) {
    // As a popup the tree is a window of its own despite its parent, is placed in screen
    // coordinates and also receives the mouse presses made outside it, which event relies on.
    setWindowFlags(Qt::Popup);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setModel(m_pModel);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { m_pModel->SetExpanded(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_pModel->SetExpanded(index, false); });
    connect(m_pModel, &CCheckTreeModel::checksTaken, owner, &CCheckComboBox::UpdateText);
}

bool CCheckTreeCtrl::event(QEvent* event) {
    // The second press of a quick pair arrives as a double click, so both types count as a press
    // outside.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!rect().contains(mouse->position().toPoint())) {
            // A click on the combo's own button closes the list and must not
            // reach the button again, which would open it anew.
            const QPoint onOwner = m_pOwner->mapFromGlobal(mouse->globalPosition().toPoint());
            setAttribute(Qt::WA_NoMouseReplay, m_pOwner->rect().contains(onOwner));
            CCheckComboBox::CloseOpenDropDown();
            return true;
        }
    }
    return QTreeView::event(event);
}

// These keys only close the list. Ticks were stored as they were made, so Escape does not take
// them back.
void CCheckTreeCtrl::keyPressEvent(QKeyEvent* event) {
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4 ||
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))) {
        CCheckComboBox::CloseOpenDropDown();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CCheckTreeCtrl::hideEvent(QHideEvent* event) {
    QTreeView::hideEvent(event);
    // Closed by Qt itself (a click elsewhere): forget it as the open one.
    if (g_pOpenCheckCombo == m_pOwner) {
        CCheckComboBox::CloseOpenDropDown();
    }
}

// ---- combo

CCheckComboBox::CCheckComboBox(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// The tree is a child and is destroyed later, by the base class. Clearing the global pointer now
// keeps the tree's hideEvent from calling into a combo that is already half gone.
CCheckComboBox::~CCheckComboBox() {
    if (g_pOpenCheckCombo == this) {
        CloseOpenDropDown();
    }
    if (m_pWatchedWindow) {
        m_pWatchedWindow->removeEventFilter(this);
    }
}

void CCheckComboBox::AddItem(const CNBString& text, int32_t data, int32_t level) {
    // The first item brings the root with it as node 0, with data -1, so callers' items start at
    // node 1. An open tree does not show new items until OpenDropDown refreshes the model.
    if (m_nodes.GetCount() == 0) {
        m_nodes.Add(CNBString(), -1, 0);
    }
    m_nodes.Add(text, data, level);
}

// The result -1 means a node out of range, but it is also the root's data.
int32_t CCheckComboBox::GetItemData(int32_t node) const {
    return node >= 0 && node < m_nodes.GetCount() ? m_nodes.GetAt(node).m_nData : -1;
}

// The item is found by its data value, not by its node number. The tree is told even while hidden,
// since it lives on between openings.
void CCheckComboBox::SetItemCheck(int32_t data, bool checked) {
    m_nodes.SetCheckedByData(data, checked);
    if (m_pDropDown) {
        m_pDropDown->GetTreeModel()->ChecksChanged();
    }
    UpdateText();
}

void CCheckComboBox::SetItemChecks(const LList& data, bool checked) {
    m_nodes.SetCheckedByDataList(data, checked);
    if (m_pDropDown) {
        m_pDropDown->GetTreeModel()->ChecksChanged();
    }
    // The caption is rebuilt once for the whole list, not once for each entry.
    UpdateText();
}

void CCheckComboBox::SetRootText(const CNBString& text) {
    m_strRootText = text;
    // Before the first opening there is no tree to tell; it will read m_strRootText when it first
    // paints.
    if (m_pDropDown) {
        CCheckTreeModel* model = m_pDropDown->GetTreeModel();
        const QModelIndex root = model->IndexOfNode(0);
        emit model->dataChanged(root, root, {Qt::DisplayRole});
    }
    UpdateText();
}

void CCheckComboBox::SetEmptyText(const CNBString& text) {
    m_strEmptyText = text;
    UpdateText();
}

void CCheckComboBox::SetImageList(const QList<QPixmap>& images) {
    m_images = images;
    m_bHasImages = true;
}

// A switch apart from Qt's own enabled state: the list opens only when both are on, and the combo
// paints as disabled when either is off. With this one off, Qt still lets the combo take the focus
// and show its tip.
void CCheckComboBox::EnableControl(bool enabled) {
    m_bEnabled = enabled;
    if (m_pDropDown) {
        m_pDropDown->setEnabled(enabled);
    }
    update();
}

bool CCheckComboBox::IsDropDownVisible() const {
    return m_pDropDown && m_pDropDown->isVisible();
}

CCheckComboBox* CCheckComboBox::GetOpenCombo() {
    return g_pOpenCheckCombo;
}

void CCheckComboBox::UpdateText() {
    CNBString text = m_nodes.GetSummary();
    if (text.GetLength() == 0) {
        text = m_strEmptyText;
    }
    m_strText = text;
    setText(NBToQString(text));
    if (text.GetLength() > kCheckComboTipLimit) {
        CNBString cut(text.GetText(), kCheckComboTipKeep);
        cut += "...";
        m_strTip = cut;
    } else {
        m_strTip = text;
    }
    // The tip label may be on screen at this moment, so its text follows at once.
    if (m_pTip) {
        m_pTip->setText(NBToQString(m_strTip));
    }
    // OpenDropDown turns the tip off; CloseDropDown relies on this line to turn it on again.
    m_bTipActive = true;
    update();
}

void CCheckComboBox::ToggleDropDown() {
    if (!m_bEnabled || !isEnabled()) {
        return;
    }
    if (IsDropDownVisible()) {
        CloseOpenDropDown();
    } else {
        OpenDropDown();
    }
}

void CCheckComboBox::OpenDropDown() {
    // Closes the list of any other combo first, as the global pointer can hold just one.
    CloseOpenDropDown();
    if (!m_pDropDown) {
        m_pDropDown = new CCheckTreeCtrl(this);
        m_pDropDown->setEnabled(m_bEnabled);
    }
    // A negative width means none is set yet. The first opening fixes it from the combo's width,
    // so 150 becomes 250, and later openings reuse that value.
    if (m_nDropWidth < 0) {
        m_nDropWidth = width() + 100;
    }
    CCheckTreeCtrl* tree = m_pDropDown;
    CCheckTreeModel* model = tree->GetTreeModel();
    // Must come before the index lookups below, which know only the refreshed nodes. ChecksChanged
    // follows because Refresh does nothing when the shape is the same, even if ticks differ.
    model->Refresh();
    model->ChecksChanged();
    tree->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(m_nDropWidth, kDropHeight)));

    // The parents of ticked nodes open, so every tick shows; else the first
    // node when asked; the root always.
    bool expandedAny = false;
    int32_t firstTicked = -1;
    std::unordered_set<int32_t> opened;
    for (int32_t i = 1; i < m_nodes.GetCount(); ++i) {
        if (!m_nodes.IsChecked(i)) {
            continue;
        }
        if (firstTicked < 0) {
            firstTicked = i;
        }
        // Climbs from the ticked node and stops below the root, or at an ancestor opened earlier,
        // whose own ancestors are open by then. With 2 and 3 ticked under 1, node 2 opens 1 and
        // node 3 stops at once.
        for (int32_t parent = model->ParentOf(i); parent > 0 && opened.insert(parent).second;
             parent = model->ParentOf(parent)) {
            tree->expand(model->IndexOfNode(parent));
            expandedAny = true;
        }
    }
    // A ticked node directly under the root opens no parent, so it does not count as expanded here
    // and the first node may still open.
    if (!expandedAny && m_bExpandFirst && m_nodes.GetCount() > 1) {
        tree->expand(model->IndexOfNode(1));
    }
    tree->expand(model->IndexOfNode(0));
    // The first ticked node becomes current; without ticks the current node of the last opening
    // stays, and the root is the fallback.
    if (firstTicked >= 0) {
        tree->setCurrentIndex(model->IndexOfNode(firstTicked));
    } else if (!tree->currentIndex().isValid()) {
        tree->setCurrentIndex(model->IndexOfNode(0));
    }

    // Undoes what the tree's event method may have set when a click on the combo closed it last
    // time.
    tree->setAttribute(Qt::WA_NoMouseReplay, false);
    tree->show();
    tree->raise();
    // focusOutEvent lets this reason pass; with another one the combo would treat the loss of
    // focus as a cause to close.
    tree->setFocus(Qt::PopupFocusReason);
    g_pOpenCheckCombo = this;
    m_bTipActive = false;
    if (m_pTip) {
        m_pTip->hide();
    }
    // The tree is a separate window and does not follow the combo's window, so a move has to close
    // it; eventFilter compares against the position stored here.
    m_pWatchedWindow = window();
    m_openWindowPos = m_pWatchedWindow->pos();
    m_pWatchedWindow->installEventFilter(this);
    update();
}

void CCheckComboBox::CloseDropDown() {
    if (m_pWatchedWindow) {
        m_pWatchedWindow->removeEventFilter(this);
        m_pWatchedWindow = nullptr;
    }
    // Already hidden when Qt closed the popup itself and hideEvent led here.
    if (m_pDropDown && m_pDropDown->isVisible()) {
        m_pDropDown->hide();
    }
    UpdateText();
}

// Does nothing when no list is open, so callers need not check first.
void CCheckComboBox::CloseOpenDropDown() {
    CCheckComboBox* open = g_pOpenCheckCombo;
    if (!open) {
        return;
    }
    // Forgotten first: hiding the tree comes back here.
    g_pOpenCheckCombo = nullptr;
    open->CloseDropDown();
}

// Measured from a fixed sample text and not from the caption, so the layout does not shift as
// ticks change.
QSize CCheckComboBox::sizeHint() const {
    QStyleOptionComboBox option;
    option.initFrom(this);
    const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("XXXXXXXXXXXX")),
                     fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

void CCheckComboBox::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = false;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    // Either switch being off greys the combo, which is why the option's state is corrected by
    // hand: initFrom knows only Qt's own.
    if (!isEnabled() || !m_bEnabled) {
        // The style takes the colours from the palette's group, not the state.
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    if (hasFocus()) {
        option.state |= QStyle::State_HasFocus;
    }
    if (IsDropDownVisible()) {
        option.state |= QStyle::State_Sunken | QStyle::State_On;
        option.activeSubControls = QStyle::SC_ComboBoxArrow;
    }
    // The field: window colour while enabled, button face while disabled.
    painter.fillRect(rect().adjusted(2, 2, -2, -2),
                     option.state & QStyle::State_Enabled ? palette().base() : palette().button());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A caption wider than the field ends in an ellipsis; the tip shows more of it.
    option.currentText = fontMetrics().elidedText(text(), Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CCheckComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The base class handler is skipped for the left button, so focus is taken here, and
        // before the toggle, because OpenDropDown then passes it on to the tree.
        setFocus(Qt::MouseFocusReason);
        ToggleDropDown();
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// Qt delivers the second press of a quick pair as a double click, so it has to toggle just like a
// single press.
void CCheckComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        ToggleDropDown();
        if (m_pDropDown && m_pDropDown->isVisible()) {
            m_pDropDown->raise();
        }
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CCheckComboBox::mouseReleaseEvent(QMouseEvent* event) {
    // The press did the work; a button click would only follow it.
    event->accept();
}

void CCheckComboBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_F4 || (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        ToggleDropDown();
        return;
    }
    // Swallowed, because QAbstractButton would treat Space as a click and use the arrows to move
    // the focus to neighbouring buttons.
    if (key == Qt::Key_Space || key == Qt::Key_Up || key == Qt::Key_Down) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CCheckComboBox::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // The open tree takes the focus itself; any other loss closes it.
    if (event->reason() != Qt::PopupFocusReason) {
        CloseOpenDropDown();
    }
}

bool CCheckComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_bTipActive && m_strTip.GetLength() > 0) {
            if (!m_pTip) {
                // Plain text: the summary is made of user and record names.
                m_pTip = new QLabel(this, Qt::ToolTip);
                m_pTip->setTextFormat(Qt::PlainText);
                m_pTip->setWordWrap(true);
                m_pTip->setMaximumWidth(kTipMaxWidth);
                m_pTip->setForegroundRole(QPalette::ToolTipText);
                m_pTip->setBackgroundRole(QPalette::ToolTipBase);
                m_pTip->setAutoFillBackground(true);
                m_pTip->setMargin(2);
            }
            m_pTip->setText(NBToQString(m_strTip));
            m_pTip->adjustSize();
            m_pTip->move(help->globalPos() + QPoint(2, 16));
            m_pTip->show();
        }
        // Handled even when there is nothing to show, so Qt does not look for a tip of its own.
        return true;
    }
    // The label has no timer here; it goes when the pointer leaves or the list opens. The event
    // still reaches the base class, which needs it for the hover state.
    if (event->type() == QEvent::Leave && m_pTip) {
        m_pTip->hide();
    }
    return QAbstractButton::event(event);
}

bool CCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
    // A move event that leaves the window where it stood at opening is ignored. The event is not
    // consumed, so the window still handles its own move.
    if (watched == m_pWatchedWindow && event->type() == QEvent::Move &&
        m_pWatchedWindow->pos() != m_openWindowPos) {
        CloseOpenDropDown();
    }
    return QAbstractButton::eventFilter(watched, event);
}
