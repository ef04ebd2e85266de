#include "accountserver/admin/kh_list_items.h"

#include <initializer_list>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QListWidget>
#include <QTreeWidget>

namespace kh_list_items {

// The texts up to the last one given.
QStringList GivenTexts(std::initializer_list<const QString*> texts) {
    QStringList given;
    for (const QString* text : texts) {
        given.append(*text);
    }
    while (given.size() > 1 && given.back().isNull()) {
        given.removeLast();
    }
    return given;
}

}  // namespace kh_list_items

CHVListViewItem::CHVListViewItem(QTreeWidget* parent) : QTreeWidgetItem(parent) {
    InitMembers();
}

CHVListViewItem::CHVListViewItem(QTreeWidget* parent, const QString& text0, const QString& text1,
                                 const QString& text2, const QString& text3, const QString& text4,
                                 const QString& text5, const QString& text6, const QString& text7)
    // The texts go in before the row joins the tree: one insertion, no
    // change per column.
    : QTreeWidgetItem(parent, kh_list_items::GivenTexts({&text0, &text1, &text2, &text3, &text4,
                                                         &text5, &text6, &text7})) {
    InitMembers();
}

void CHVListViewItem::SetData(void* data) {
    m_pData = data;
}

void* CHVListViewItem::GetData() const {
    return m_pData;
}

void CHVListViewItem::SetGrayed(bool grayed) {
    if (m_bGrayed == grayed) {
        return;
    }
    m_bGrayed = grayed;
    // Tells the view, which paints the row again.
    emitDataChanged();
}

bool CHVListViewItem::IsGrayed() const {
    return m_bGrayed;
}

int CHVListViewItem::CountDescendants() const {
    int count = 0;
    for (int i = 0; i < childCount(); ++i) {
        const QTreeWidgetItem* item = child(i);
        const auto* row = dynamic_cast<const CHVListViewItem*>(item);
        if (row != nullptr) {
            count += 1 + row->CountDescendants();
            continue;
        }
        // A plain item below: count its subtree by hand.
        std::vector<const QTreeWidgetItem*> pending{item};
        while (!pending.empty()) {
            const QTreeWidgetItem* next = pending.back();
            pending.pop_back();
            ++count;
            for (int j = 0; j < next->childCount(); ++j) {
                pending.push_back(next->child(j));
            }
        }
    }
    return count;
}

void CHVListViewItem::UpdateCellText(int column) {
    (void)column;
}

void CHVListViewItem::InitMembers() {
    m_pData = nullptr;
    m_bGrayed = false;
}

QVariant CHVListViewItem::data(int column, int role) const {
    if (role == Qt::DisplayRole && !m_bUpdatingCell) {
        // Texts are built when shown; setText inside comes back here.
        auto* self = const_cast<CHVListViewItem*>(this);
        self->m_bUpdatingCell = true;
        self->UpdateCellText(column);
        self->m_bUpdatingCell = false;
    }
    if (role == Qt::ForegroundRole && m_bGrayed) {
        return QBrush(QColor(Qt::gray));
    }
    return QTreeWidgetItem::data(column, role);
}

CHVListBoxItem::CHVListBoxItem(QListWidget* list, const QString& text)
    : QListWidgetItem(text, list) {}

QVariant CHVListBoxItem::data(int role) const {
    if (role == Qt::ForegroundRole && m_bGrayed) {
        return QBrush(QColor(Qt::gray));
    }
    return QListWidgetItem::data(role);
}
