// Screenshot of the custom pop-up menu items dialog over a hand-built list:
// a field that is the child of a relationship, so the child note and its
// radio buttons show. It needs no server.

#include <memory>

#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"

namespace nb_setup_custom_items_shots {

// Priority → Platform (field 301 of the test project).
constexpr int32_t kCustomItemsShotField = MakeFieldKey(0, 301);

CDBDoc* CustomItemsShotDocument() {
    static CDBDoc* document = [] {
        CDBDoc* made = nb_defect_links_test::LinkProject({}).release();
        auto* relations = new CRelationalFieldRecordList;
        relations->Append(
            std::make_unique<CRelationalFieldRecord>(MakeFieldKey(0, 5), kCustomItemsShotField));
        made->GetLookup()->SetRelationalFieldRecords(relations, true);
        return made;
    }();
    return document;
}

CFieldItemNameEditObjList* CustomItemsShotList() {
    static auto* list = [] {
        auto* made = new CFieldItemNameEditObjList(0, 0);
        int32_t order = 0;
        for (const char* name : {"Linux", "Windows", "macOS", "FreeBSD", "Android"}) {
            ++order;
            auto* item = new CFieldItemNameEditObj;
            item->SetName(name);
            item->SetOrder(order);
            item->SetRecordID(800 + order);
            made->AddSorted(item);
        }
        return made;
    }();
    return list;
}

const NBShotRegistrar kChild("config", "CSetupCustomDropDownItems", "child", [] {
    auto dialog = std::make_unique<CSetupCustomDropDownItems>();
    dialog->Init(kConfigModeEdit, NBKindCode("zddc"), "Platform");
    dialog->m_pList = CustomItemsShotList();
    dialog->m_bMayRestructure = true;
    dialog->m_pDocument = CustomItemsShotDocument();
    dialog->m_nFieldKey = kCustomItemsShotField;
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_setup_custom_items_shots
