// Screenshots of the custom fields dialog over ten hand-built fields, and of
// the field properties of a pop-up field and of a new edit box. They need
// no server.

#include <memory>
#include <utility>

#include <QLineEdit>
#include <string>

#include "client/config/fields/add_edit_custom_field.h"
#include "client/config/fields/custom_fields_dialog.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "model/fields/field_definition.h"
#include "model/fields/fixed_issue_fields.h"

namespace nb_custom_fields_shots {

CDBDoc* CustomFieldsShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// A fresh list per shot: the dialogs change it in place.
CNBFieldDefinitionListEditObj* CustomFieldsShotList() {
    struct Field {
        const char* name;
        const char* code;
        int16_t kind;
        int32_t opts;
        bool active;
    };
    static constexpr Field kFields[] = {
        {"Platform", "PLATFORM", kFieldControlPopup, 0, true},
        {"Customer Ticket", "TICKET", kFieldControlEdit, kFieldValueText, true},
        {"Build Number", "BUILD", kFieldControlEdit, kFieldValueInteger, true},
        {"Regression", "REGRESSION", kFieldControlCheckBox, 0, true},
        {"Reproduced On", "REPRO_ON", kFieldControlDate, kFieldValueDateTime, true},
        {"Release Date", "RELEASE", kFieldControlDate, 0, true},
        {"Estimate (hours)", "ESTIMATE", kFieldControlEdit, kFieldValueDecimal, true},
        {"Wiki Page", "WIKI", kFieldControlEdit, kFieldValueHyperlink, true},
        {"Old Category", "OLD_CAT", kFieldControlPopup, 0, false},
        {"Found In Build", "FOUND_IN", kFieldControlVersionPopup, 0, true},
    };
    auto* list = new CNBFieldDefinitionListEditObj;
    AddFixedIssueFieldDefinitions(*list);
    int16_t id = kFirstCustomFieldId;
    for (const Field& field : kFields) {
        const std::string code = std::string("Z_") + field.code;
        CNBFieldDefinition* made = list->CreateDefinition(
            kRecordKindDefect, 0, id, code.c_str(), 15, field.name, field.name, "", field.kind,
            field.opts, true, false, true, -1, field.kind == kFieldControlEdit ? 60 : 0,
            id - kFirstCustomFieldId + 1, field.active);
        made->SetRecordID(id - 300);
        if (field.kind == kFieldControlPopup) {
            made->CreateItemList();
        }
        ++id;
    }
    return list;
}

NBShotWidget PropertiesShot(int32_t mode, int32_t position) {
    static CNBFieldDefinitionListEditObj* list = CustomFieldsShotList();
    auto dialog = std::make_unique<CAddEditCustomField>();
    auto* field = static_cast<CNBFieldDefinitionEditObj*>(
        position > 0 ? list->FindActiveByPosition(kRecordKindDefect, 0, position) : nullptr);
    dialog->Init(kRecordKindDefect, 0, mode, field, nullptr, 0);
    dialog->m_pList = list;
    dialog->m_bMayRestructure = true;
    dialog->m_pDocument = CustomFieldsShotDocument();
    return NBShotWidget(std::move(dialog));
}

// The second row selected; "Old Category" grey.
const NBShotRegistrar kTenFields("config", "CCustomFieldsDialog", "ten-fields", [] {
    auto dialog = std::make_unique<CCustomFieldsDialog>();
    dialog->Init(kRecordKindDefect, 0, CustomFieldsShotDocument(), CustomFieldsShotList(),
                 kConfigModeEdit, true, false, 100, CCustomFieldsDialog::kDisplayFirst);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& fields = static_cast<CCustomFieldsDialog&>(shown);
        fields.FillList(1);
    };
    return shot;
});

// A stored pop-up field: its type fixed, its items one button away.
const NBShotRegistrar kPopup("config", "CAddEditCustomField", "popup",
                             [] { return PropertiesShot(kConfigModeEdit, 1); });

// A new field being named: an edit box of strings up to 255 characters.
const NBShotRegistrar kEditBox("config", "CAddEditCustomField", "edit-box", [] {
    NBShotWidget shot = PropertiesShot(kConfigModeAdd, 0);
    shot.afterShow = [](QWidget& shown) {
        const std::pair<int32_t, const char*> typed[] = {
            {CAddEditCustomField::kIdName, "Support Case"},
            {CAddEditCustomField::kIdLongLabel, "Support Case Number"},
            {CAddEditCustomField::kIdCode, "SUPPORT_CASE"},
        };
        for (const auto& [id, text] : typed) {
            qobject_cast<QLineEdit*>(NBFindControl(&shown, id))->setText(QString::fromLatin1(text));
        }
    };
    return shot;
});

}  // namespace nb_custom_fields_shots
