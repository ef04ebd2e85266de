/*
 * Turns carriers of ids and texts into a check tree and reads the ticked ids back out. LoadUsers
 * has the lookup fill one carrier for users and one for customers, and LoadTree adds each as a
 * group with its people one level below. The id travels as the node's data, which is where
 * GetCheckedIds finds it again. Ticks are set last, once the nodes exist.
 */
#include "client/widgets/dropdowns/multi_user_combo_box.h"

#include <QPainter>

#include "client/widgets/dropdowns/id_text_model.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"

CNBMultiSelectTreeDropdownDataMenu::CNBMultiSelectTreeDropdownDataMenu(QWidget* parent)
    : CCheckComboBox(parent) {}

void CNBMultiSelectTreeDropdownDataMenu::LoadTree(const CNBString& groupText,
                                                  const CNBDropdownData& data) {
    // The group goes in before its items, since the order of adding and the level place them under
    // it.
    AddItem(groupText, -1, 1);
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        // Carrier positions count from 1. An entry without a text still gets a node, with an empty
        // text, so its id is not lost.
        const CNBString* text = data.GetItemTextPtr(i);
        AddItem(text ? *text : CNBString(), data.GetItemId(i), 2);
    }
}

void CNBMultiSelectTreeDropdownDataMenu::RemoveAllItems() {
    GetNodes().RemoveAll();
}

CMultiUserComboBox::CMultiUserComboBox(QWidget* parent)
    : CNBMultiSelectTreeDropdownDataMenu(parent) {
    SetExpandFirst(true);
}

void CMultiUserComboBox::LoadUsers(const CNBLookup& lookup, const CAdvDynamicArray* listedIds,
                                   bool includeUsers, bool includeCustomers, bool checkListed) {
    SetEmptyText("<not set>");
    SetRootText("<Everyone>");
    SetImageList(MakeUserImages());
    CNBDropdownData users;
    CNBDropdownData customers;
    lookup.FillUserAndCustomerDropdowns(users, includeUsers, customers, includeCustomers, true,
                                        listedIds);
    // A group that was asked for appears even when empty. One that was not appears only when the
    // listed ids brought people into it: listed id 3 alone yields "<Customers>" with one entry.
    if (includeUsers || users.GetCount() > 0) {
        LoadTree("<Users>", users);
    }
    if (includeCustomers || customers.GetCount() > 0) {
        LoadTree("<Customers>", customers);
    }
    // The list may be null, which means nobody is listed and nothing is ticked.
    if (listedIds && checkListed) {
        SetItemChecks(*listedIds, true);
    }
}

void CMultiUserComboBox::GetCheckedIds(LList& ids) const {
    ids.RemoveAllItems();
    const CCheckTreeData& nodes = GetNodes();
    // Nodes count from 0, unlike carrier positions.
    for (int32_t i = 0; i < nodes.GetCount(); ++i) {
        if (nodes.IsChecked(i)) {
            NBAppendId(ids, nodes.GetAt(i).m_nData);
        }
    }
}

QList<QPixmap> CMultiUserComboBox::MakeUserImages() {
    QList<QPixmap> images;
    // The position in the list is the kind: 0 the open folder, 1 the closed one, 2 the person.
    for (int kind = 0; kind < 3; ++kind) {
        QPixmap image(18, 16);
        // A new pixmap's pixels are undefined until filled, so this must come before any drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(60, 60, 60));
        if (kind < 2) {
            // A folder, its lid up when open.
            painter.setBrush(QColor(232, 196, 96));
            painter.drawRect(2, 5, 13, 9);
            painter.drawRect(2, 3, 5, 2);
            if (kind == 0) {
                painter.setBrush(QColor(248, 222, 140));
                painter.drawPolygon(
                    QPolygon({QPoint(4, 8), QPoint(17, 8), QPoint(15, 14), QPoint(2, 14)}));
            }
        } else {
            // A person: head and shoulders.
            painter.setBrush(QColor(90, 130, 200));
            painter.drawEllipse(QRect(6, 1, 6, 6));
            painter.drawRoundedRect(QRect(3, 8, 12, 7), 3, 3);
        }
        images.append(image);
    }
    return images;
}
