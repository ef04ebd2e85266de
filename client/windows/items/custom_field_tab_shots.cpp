// The custom-fields page in bulk mode with the five control kinds, and a
// long page scrolled part of the way down.

#include <memory>

#include <QScrollBar>

#include "client/gallery/shot_registry.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/time/date_time.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_custom_field_tab_shots {

// Builds two gallery pictures of the page from live widgets. A panel turns a list of field specs
// into definitions, hands them to its own lookup, stores two sample values and then creates the
// page's controls from a setup that points at the panel's members. One picture uses bulk mode with
// eight differing fields, the other an ordinary record with thirty rows, scrolled once the widget
// is on screen.
struct ShotField {
    const char* name;
    int16_t control;
    int32_t options;
};

// The page with the lookup and the values it shows, which live as long as it.
class CCustomFieldShotPanel : public QWidget {
public:
    CCustomFieldShotPanel(const std::vector<ShotField>& fields, bool bulk, QSize size) {
        setPalette(QPalette(palette().color(QPalette::Window)));
        resize(size);
        m_lookup.SetList(NBKindCode("vrsn"),
                         nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"1.10", "1.9", "v2"}),
                         true);
        auto* definitions = new CNBFieldDefinitionList;
        int16_t id = 301;
        // Field numbers run from 301 in the order of the specs, so `id - 300` gives positions 1,
        // 2, 3 and the rows stand in that same order.
        for (const ShotField& field : fields) {
            CNBFieldDefinition* definition =
                nb_lookup_test::AddTestField(*definitions, 9000 + id, 0, id, "SHOT", field.name,
                                             field.name, field.control, field.options, id - 300);
            if (field.control == kFieldControlPopup) {
                definition->CreateItemList();
                definition->AddPopupItem(new CFieldItemName("Linux", 1, 1));
                definition->AddPopupItem(new CFieldItemName("Windows", 2, 2));
            }
            ++id;
        }
        m_lookup.SetFieldDefinitions(definitions, true);
        m_pTab = new CCustomFieldEditViewTab(this);
        m_pTab->setGeometry(10, 10, size.width() - 20, size.height() - 20);
        CCustomFieldSetup setup;
        setup.nMode = bulk ? 0 : 1;
        setup.pDefinitions = definitions;
        setup.pSecurity = &m_security;
        setup.pValues = &m_values;
        setup.pLookup = &m_lookup;
        setup.bBulk = bulk;
        // Numbers 303 and 305 are the third and fifth specs, a text edit and a date in both
        // pictures. The values go in before CreateFieldControls, which loads the controls from the
        // list.
        m_values.SetValue(MakeFieldKey(0, 303), "Reproduced on the build box");
        CNBString due;
        CHVDate(2026, 12, 18).GetStorageText(due);
        m_values.SetValue(MakeFieldKey(0, 305), due.GetText());
        m_pTab->CreateFieldControls(setup);
    }

    CCustomFieldEditViewTab* Tab() const { return m_pTab; }

private:
    CNBLookup m_lookup;
    CFieldSecurityList m_security;
    CCustomValueList m_values;
    CCustomFieldEditViewTab* m_pTab = nullptr;
};

const NBShotRegistrar kBulk("items", "CCustomFieldEditViewTab", "bulk", [] {
    const std::vector<ShotField> fields = {
        {"Platform", kFieldControlPopup, kFieldValueInteger},
        {"Found In", kFieldControlVersionPopup, kFieldValueText},
        {"Notes", kFieldControlEdit, kFieldValueText},
        {"Regression", kFieldControlCheckBox, kFieldValueText},
        {"Due Date", kFieldControlDate, kFieldValueText},
        {"Seen At", kFieldControlDate, kFieldValueDateTime},
        {"Build Number", kFieldControlEdit, kFieldValueInteger},
        {"Wiki Page", kFieldControlEdit, kFieldValueHyperlink},
    };
    return NBShotWidget(std::make_unique<CCustomFieldShotPanel>(fields, true, QSize(460, 240)));
});

const NBShotRegistrar kScrolled("items", "CCustomFieldEditViewTab", "scrolled", [] {
    std::vector<ShotField> fields;
    static const char* const kNames[] = {"Platform", "Found In", "Notes", "Regression", "Due Date"};
    static const int16_t kKinds[] = {kFieldControlPopup, kFieldControlVersionPopup,
                                     kFieldControlEdit, kFieldControlCheckBox, kFieldControlDate};
    for (int i = 0; i < 30; ++i) {
        // Name and kind share the index `i % 5`, so a label stays with its kind of control through
        // all six rounds.
        fields.push_back({kNames[i % 5], kKinds[i % 5], 0});
    }
    auto panel = std::make_unique<CCustomFieldShotPanel>(fields, false, QSize(460, 240));
    // The pointer is fetched before the panel is moved into the shot. The move hands over
    // ownership without moving the widget, so the lambda may keep the pointer.
    CCustomFieldEditViewTab* tab = panel->Tab();
    NBShotWidget shot(std::move(panel));
    // Thirty rows of 25 px make 750 px in a page 220 px high, which leaves 530 px to scroll. Half
    // of that is about 265 px, so the view starts inside the eleventh row.
    shot.afterShow = [tab](QWidget&) { tab->GetScrollBar()->setValue(tab->GetScrollMax() / 2); };
    return shot;
});

}  // namespace nb_custom_field_tab_shots
