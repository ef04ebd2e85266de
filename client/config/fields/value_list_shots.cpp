// Screenshots of the list values editor and its replacement dialog over a
// hand-built version list: the editor with the parent note, and the
// replacement dialog offering "<Leave as is>". They need no server.

#include <QComboBox>

#include <memory>

#include "client/config/fields/reassign_item_dialog.h"
#include "client/config/fields/setup_item_list_dialog.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"

namespace nb_value_list_shots {

// Version (12) is the parent of Severity (33).
CDBDoc* ValueListShotDocument() {
    static CDBDoc* document = [] {
        CDBDoc* made = nb_defect_links_test::LinkProject({}).release();
        auto relations = std::make_unique<CRelationalFieldRecordList>();
        relations->Append(std::make_unique<CRelationalFieldRecord>(12, 33));
        made->GetLookup()->SetRelationalFieldRecords(relations.release(), true);
        return made;
    }();
    return document;
}

std::unique_ptr<CFieldItemNameEditObjList> ShotVersions() {
    auto list = std::make_unique<CFieldItemNameEditObjList>(NBKindCode("vrsn"), 0);
    int32_t order = 0;
    for (const char* name : {"1.0", "1.1", "1.2 beta", "2.0", "2.1", "3.0 (planned)"}) {
        auto* value = new CFieldItemNameEditObj;
        value->SetName(name);
        value->SetOrder(++order);
        value->SetRecordID(order);
        list->AddSorted(value);
    }
    return list;
}

class CShotListEditor : public CSetupItemListDialog {
public:
    explicit CShotListEditor(std::unique_ptr<CFieldItemNameEditObjList> list) {
        SetDocument(ValueListShotDocument(), NBKindCode("vrsn"));
        StartOnList(std::move(list), true);
    }
};

class CShotReassign : public CReassignItemDialog {
public:
    CShotReassign(const CFieldItemNameEditObjList& list) {
        m_strDeletedName = "1.2 beta";
        m_pList = &list;
        m_pLookup = ValueListShotDocument()->GetLookup();
        m_bOfferLeaveAsIs = true;
        OnInitDialog();
    }
};

// The version list as a parent field: its note alone, the dialog shorter.
const NBShotRegistrar kVersionParent("config", "CSetupItemListDialog", "version-parent", [] {
    NBShotWidget shot(std::make_unique<CShotListEditor>(ShotVersions()));
    shot.afterShow = [](QWidget& shown) {
        static_cast<CFieldValueListBox*>(NBFindControl(&shown, CSetupValuesTemplate::kIdList))
            ->SelectRow(2);
    };
    return shot;
});

const NBShotRegistrar kLeaveAsIs("config", "CReassignItemDialog", "leave-as-is", [] {
    static std::unique_ptr<CFieldItemNameEditObjList> list = ShotVersions();
    NBShotWidget shot(std::make_unique<CShotReassign>(*list));
    shot.afterShow = [](QWidget& shown) {
        qobject_cast<QComboBox*>(NBFindControl(&shown, CReassignItemDialog::kIdNewItem))
            ->setCurrentIndex(CReassignItemDialog::kEntryLeaveAsIs);
    };
    return shot;
});

}  // namespace nb_value_list_shots
