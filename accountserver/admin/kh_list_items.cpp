#include "accountserver/admin/kh_list_items.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>
#include <QTreeWidget>

CHVListViewItem::CHVListViewItem(QTreeWidget* parent) : QTreeWidgetItem(parent) {
    InitMembers();
}

CHVListViewItem::CHVListViewItem(QTreeWidget* parent, const QString& text0, const QString& text1,
                                 const QString& text2, const QString& text3, const QString& text4,
                                 const QString& text5, const QString& text6, const QString& text7)
    : QTreeWidgetItem(parent) {
    InitMembers();
    const QString* texts[] = {&text0, &text1, &text2, &text3, &text4, &text5, &text6, &text7};
    int count = 8;
    while (count > 1 && texts[count - 1]->isNull()) {
        --count;
    }
    for (int column = 0; column < count; ++column) {
        setText(column, *texts[column]);
    }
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
