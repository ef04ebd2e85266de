#pragma once
// Small valid samples of what the item-list, value-list and session messages
// carry and that has no member list of its own, for the populator
// (common/archive_test_support.h): the item lists of every kind, editable
// value lists, change notifications, and the number arrays, pop-up data and
// field security those messages hold.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "messages/common_samples_test_support.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/tracked_item.h"
#include "model/reports/report.h"

inline void NBSampleFill(CChangeNotificationList& list, CNBArchivePopulator& fill) {
    int32_t id = 0;
    int32_t kind = 0;
    int16_t change = 0;
    for (int i = 0; i < 2; ++i) {
        fill.Long(id);
        fill.Long(kind);
        list.AddNotification(id, kind, fill.Short(change));
    }
}

// Values with their whole member forms (an edit list's items are edit objects).
inline void NBSampleFill(CFieldItemNameList& list, CNBArchivePopulator& fill) {
    int32_t owner = 0;
    list.SetOwnerValue(fill.Long(owner));
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<CFieldItemName*>(list.CreateItem());
        if (auto* edit = dynamic_cast<CFieldItemNameEditObj*>(item)) {
            edit->Members(fill);
        } else {
            item->Members(fill);
        }
        list.AddItem(item);
    }
}

inline void NBSampleFill(CFieldItemNameEditObjList& list, CNBArchivePopulator& fill) {
    uint8_t option = 0;
    list.SetOption(fill.Byte(option));
    NBSampleFill(static_cast<CFieldItemNameList&>(list), fill);
}

// Any kind of item list: two new records of its class with their record
// part filled (reports of two kinds); value lists as above.
inline void NBSampleFill(CItemToZazizList& list, CNBArchivePopulator& fill) {
    if (auto* edit = dynamic_cast<CFieldItemNameEditObjList*>(&list)) {
        NBSampleFill(*edit, fill);
        return;
    }
    if (auto* values = dynamic_cast<CFieldItemNameList*>(&list)) {
        NBSampleFill(*values, fill);
        return;
    }
    int32_t owner = 0;
    list.SetOwnerValue(fill.Long(owner));
    for (int16_t i = 0; i < 2; ++i) {
        std::unique_ptr<CItemToZaziz> item(list.CreateItem());
        if (!item && dynamic_cast<CReportList*>(&list)) {
            item = CReportList::CreateReport(static_cast<int16_t>(1 + (fill.Variant() + i) % 4));
        }
        if (!item) {
            return;
        }
        item->CItemToZaziz::Members(fill);
        list.AddItem(item.release());
    }
}
