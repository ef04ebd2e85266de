#pragma once
// Small, valid samples of the common carriers that messages hold, for the
// populator of the whole-catalogue tests (CNBArchivePopulator finds these
// overloads by argument lookup). Each appends to the object it is given.

#include "common/adv_dynamic_array.h"
#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"

inline void NBSampleFill(CAdvDynamicArray& ids, CNBArchivePopulator&) {
    ids.ParseCommaList("3,1,2");
}

inline void NBSampleFill(CNBDropdownData& data, CNBArchivePopulator&) {
    data.InsertItem(-1, 1, "Detail");
    data.InsertItem(-1, 2, "");
    data.SetSelection(2);
}

inline void NBSampleFill(CNBListboxData& data, CNBArchivePopulator&) {
    data.InsertItem(-1, 1, 1, "Ada");
    data.InsertItem(-1, 2, 0, "");
}

inline void NBSampleFill(CFieldDisplayNameLookupList& names, CNBArchivePopulator&) {
    names.Add("%DFUS_L%", "Issue", 1);
    names.Add("%dfus_l%", "issue", 0);
}

inline void NBSampleFill(CFieldSecurityList& security, CNBArchivePopulator&) {
    security.SetAccessLevel(2, kFieldSecurityAdd, 1);
    security.SetAccessLevel(6, kFieldSecurityEdit, 2);
}

inline void NBSampleFill(CColumnAttributeList& columns, CNBArchivePopulator&) {
    columns.AddColumn(1, 80);
    columns.AddColumn(7, 0);
}
