#pragma once
// Check combos filled from carriers in groups, and the one that offers the
// project's users and customers under "<Everyone>".
//
//     CMultiUserComboBox notify(dialog);
//     notify.LoadUsers(lookup, &listedIds, true, true, true);
//     LList checked;
//     notify.GetCheckedIds(checked);

#include <cstdint>

#include "client/widgets/dropdowns/check_combo_box.h"
#include "client/widgets/layout/nb_location.h"
#include "common/dropdown_data.h"

class CAdvDynamicArray;
class CNBLookup;

class CNBMultiSelectTreeDropdownDataMenu : public CCheckComboBox, public CNBLocation {
    Q_OBJECT
public:
    explicit CNBMultiSelectTreeDropdownDataMenu(QWidget* parent = nullptr);

    // A group node (data -1, level 1) and under it one node per carrier item.
    void LoadTree(const CNBString& groupText, const CNBDropdownData& data);
    void RemoveAllItems();
};

class CMultiUserComboBox : public CNBMultiSelectTreeDropdownDataMenu {
    Q_OBJECT
public:
    explicit CMultiUserComboBox(QWidget* parent = nullptr);

    // "<Users>" and "<Customers>" groups under "<Everyone>", the listed ids
    // always offered and, with checkListed, ticked.
    void LoadUsers(const CNBLookup& lookup, const CAdvDynamicArray* listedIds, bool includeUsers,
                   bool includeCustomers, bool checkListed);
    // Empties the list, then the data of every checked node in node order.
    void GetCheckedIds(LList& ids) const;

    // The three 18 x 16 images of the tree: open group, closed group, person.
    static QList<QPixmap> MakeUserImages();
};
