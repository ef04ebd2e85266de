#pragma once
// A test-configuration ('scfg') record window for the tests, shots and
// benchmarks, MDI (CTestSystemWindow) and modal (CTestSystemDialog): the
// common buttons under tab 1036 with three pages: a plain page with a name
// edit (1000) and a multi-line spell edit for the location (1001), the
// custom-fields page (the project's custom issue fields, the values the
// test gives the view) and the display-settings page. It
// counts what the base asks of it.
//
//     nb_item_window_test::NBRegisterTestItemWindows();
//     auto* window = new nb_item_window_test::CTestSystemWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, ids, 1, false, record);

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QRect>

#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/custom_field_tab.h"
#include "client/windows/items/display_settings_tab.h"
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/items/item_dlg_dialog.h"
#include "client/windows/items/item_dlg_view.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/system.h"

namespace nb_item_window_test {

enum : int32_t {
    kTestSystemItemTemplate = 9450,
    kTestSystemPlainPage = 9455,
    kTestSystemCustomPage = 9456,
    kIdTestSystemName = 1000,
    kIdTestSystemLocation = 1001,
};

constexpr char kTestSystemNameMissing[] = "A test configuration needs a name.";

// The pages sit on tab 1036; the buttons below it.
inline void BuildTestSystemItem(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&view);
        made->setText(QString::fromLatin1(text));
        NBSetControlId(made, id);
        made->setGeometry(units.ToPixels(rect));
        return made;
    };
    auto* tabs = new CNBTabCtrl(&view);
    NBSetControlId(tabs, kIdItemTabs);
    tabs->setGeometry(units.ToPixels(QRect(4, 4, 340, 150)));
    button(kIdItemPrevious, "", QRect(7, 160, 14, 14));
    button(kIdItemNext, "", QRect(23, 160, 14, 14));
    button(kIdItemLockedBy, "", QRect(234, 160, 14, 14));
    button(kIdItemSave, "OK", QRect(250, 160, 45, 14))->setDefault(true);
    button(kIdItemCancel, "Cancel", QRect(299, 160, 45, 14));
}

inline void BuildTestSystemPlainPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    for (const auto& [text, top] : {std::pair{"Name:", 9}, std::pair{"Location:", 26}}) {
        auto* label = new QLabel(QString::fromLatin1(text), &page);
        label->setGeometry(units.ToPixels(QRect(7, top, 40, 8)));
    }
    auto* name = new QLineEdit(&page);
    NBSetControlId(name, kIdTestSystemName);
    name->setGeometry(units.ToPixels(QRect(50, 7, 150, 12)));
    auto* location = new CNBSpellEdit(&page);
    NBSetControlId(location, kIdTestSystemLocation);
    location->setGeometry(units.ToPixels(QRect(50, 24, 150, 40)));
}

// The dialog view is the core itself, so one view serves both frames.
class CTestSystemView : public CItemDlgDialogView {
public:
    void InitializeView() override {
        CItemDlgDialogView::InitializeView();
        auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl());
        CNBTabCtrl::AddPage(tabs, kTestSystemPlainPage, "General");
        // Found once: every display and collect uses them.
        m_pName = qobject_cast<QLineEdit*>(NBFindControl(this, kIdTestSystemName));
        m_pLocation = qobject_cast<CNBSpellEdit*>(NBFindControl(this, kIdTestSystemLocation));
        CNBTabCtrl::AddPage(tabs, kTestSystemCustomPage, "Custom Fields", &m_customPage);
        m_displayPage.SetOwnerView(this);
        CNBTabCtrl::AddPage(tabs, kDisplaySettingsTemplate, "Display Settings", &m_displayPage);
    }
    void AttachControlAnchors() override {}
    QWidget* GetFirstFocusControl() override { return Name(); }
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override {
        SetRecordKind(kItemKindSystem);
        CreateCustomFields(document, mode);
        if (record == nullptr && (mode == kItemModeAdd || mode == kItemModeAddOnce)) {
            CreateNewRecord();
        }
        CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, record);
    }
    void DisplayRecord() override {
        ++m_nDisplays;
        if (auto* system = dynamic_cast<CSystem*>(GetRecord())) {
            Name()->setText(NBToQString(system->GetName()));
            Location()->setPlainText(NBToQString(system->GetLocation()));
        }
        m_customPage.LoadFieldValues(&m_customValues, 0, false);
        TakeSnapshot();
        m_customSnapshot = CustomValueBytes();
        UpdateControlStates();
    }
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override {
        if (auto* system = dynamic_cast<CSystem*>(record)) {
            system->SetName(NBFromQString(Name()->text()).GetText());
            system->SetLocation(NBFromQString(Location()->toPlainText()).GetText());
        }
        m_customPage.CollectFieldValues();
        return record;
    }
    void ResetControls() override { ClearControls(); }
    void ClearControls() override {
        Name()->clear();
        Location()->clear();
    }
    bool ValidateRecord() override {
        const auto* system = dynamic_cast<const CSystem*>(GetRecord());
        if (system == nullptr || system->GetName().IsEmpty()) {
            NBMessageBox(kTestSystemNameMissing, kMbOk | kMbIconExclamation);
            return false;
        }
        return true;
    }
    bool IsRecordChanged() override {
        if (DiffersFromSnapshot()) {
            return true;
        }
        m_customCompare.Reset();
        m_customValues.WriteToReqBuffer(m_customCompare);
        return static_cast<size_t>(m_customCompare.GetLength()) != m_customSnapshot.size() ||
               std::memcmp(m_customCompare.GetData(), m_customSnapshot.data(),
                           m_customSnapshot.size()) != 0;
    }
    void OnRecordAdded() override {
        ++m_nAdded;
        CreateNewRecord();
    }
    void OnLeaveRecord() override { ++m_nLeaves; }
    void FillDropdowns() override {}
    void UpdateControlStates() override {
        Name()->setReadOnly(IsReadOnly());
        Location()->setReadOnly(IsReadOnly());
        m_customPage.ApplyFieldSecurity(IsReadOnly());
    }
    void OnLookupsChanged(int32_t flags) override { m_customPage.OnLookupsChanged(flags); }
    void OnPageNotify(int32_t code, int32_t* result) override {
        m_pageCodes.push_back(result != nullptr && *result == 0 ? code : -1);
    }
    void CreateNewRecord() override { SetRecord(std::make_unique<CSystem>()); }
    void PrintRecord() override {}
    void PrintPreviewRecord() override {}

    QLineEdit* Name() const { return m_pName; }
    CNBSpellEdit* Location() const { return m_pLocation; }
    CNBButton* Button(int32_t id) const {
        return qobject_cast<CNBButton*>(NBFindControl(this, id));
    }
    // The value control of the custom field, or null.
    QWidget* CustomControl(int16_t fieldId) const {
        for (int32_t i = 0; i < m_customPage.GetControlCount(); ++i) {
            const CCustomFieldEditViewTab::CCustomFieldCtrl& ctrl = m_customPage.GetFieldCtrl(i);
            if (ctrl.pDefinition != nullptr && ctrl.pDefinition->GetFieldID() == fieldId) {
                return ctrl.pControl;
            }
        }
        return nullptr;
    }
    std::vector<char> CustomValueBytes() const {
        CNBReqBuffer buffer;
        m_customValues.WriteToReqBuffer(buffer);
        const auto* data = reinterpret_cast<const char*>(buffer.GetData());
        return std::vector<char>(data, data + buffer.GetLength());
    }

    int32_t m_nDisplays = 0;
    int32_t m_nAdded = 0;
    int32_t m_nLeaves = 0;
    // Configurations carry no custom values of their own: the test gives
    // the shown record's here before Setup.
    CCustomValueList m_customValues;
    CCustomFieldEditViewTab m_customPage;
    CDisplaySettingsTab m_displayPage;
    // The codes OnPageNotify got (-1: the result was not 0 beforehand).
    std::vector<int32_t> m_pageCodes;

private:
    // One control per custom issue field of the project: the fields whose
    // pop-ups the lookup fills (configurations have none of their own).
    void CreateCustomFields(CHVDoc* document, int16_t mode) {
        m_customDefinitions.RemoveAll();
        const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
        if (lookup != nullptr && lookup->GetFieldDefinitions() != nullptr) {
            lookup->GetFieldDefinitions()->GetCustomFieldsOfOwner(m_customDefinitions,
                                                                  kRecordKindDefect, 0);
        }
        CCustomFieldSetup setup;
        setup.nMode = mode;
        setup.pDefinitions = &m_customDefinitions;
        setup.pValues = &m_customValues;
        setup.pLookup = lookup;
        m_customPage.CreateFieldControls(setup);
    }

    QLineEdit* m_pName = nullptr;
    CNBSpellEdit* m_pLocation = nullptr;
    CNBFieldDefinitionList m_customDefinitions;
    std::vector<char> m_customSnapshot;
    CNBReqBuffer m_customCompare;
};

class CTestSystemWindow : public CItemDlgBase {
public:
    explicit CTestSystemWindow(CHVDoc& document) : CItemDlgBase(document) {
        SetViewTemplateId(kTestSystemItemTemplate);
        SetPositionValueName("TestSystemItemPos");
    }
    TView* GetView() override { return &m_view; }
    CTestSystemView& View() { return m_view; }

private:
    CTestSystemView m_view;
};

// The same view edited modally.
class CTestSystemDialog : public CItemDlgDialogBase {
public:
    explicit CTestSystemDialog(CHVDoc& document, QWidget* parent = nullptr)
        : CItemDlgDialogBase(document, parent) {
        SetViewTemplateId(kTestSystemItemTemplate);
        SetPositionValueName("TestSystemDialogPos");
    }
    TView* GetView() override { return &m_view; }
    CTestSystemView& View() { return m_view; }

private:
    CTestSystemView m_view;
};

// Custom issue fields, one of each kind: a pop-up (1 "One", 2 "Two"), a
// check box, a date, a text and a number. The project's definitions gain
// them, as a project with such fields would send them.
enum : int16_t {
    kTestSystemPopupField = 321,
    kTestSystemCheckField = 322,
    kTestSystemDateField = 323,
    kTestSystemTextField = 324,
    kTestSystemNumberField = 325,
};

inline void NBAddTestSystemCustomFields(CNBLookup& lookup) {
    auto* definitions = const_cast<CNBFieldDefinitionList*>(lookup.GetFieldDefinitions());
    if (definitions == nullptr) {
        definitions = new CNBFieldDefinitionList;
        lookup.SetFieldDefinitions(definitions, true);
    }
    const struct {
        int16_t id;
        const char* name;
        int16_t control;
        int32_t value;
    } fields[] = {
        {kTestSystemPopupField, "Rack", kFieldControlPopup, kFieldValueInteger},
        {kTestSystemCheckField, "Backed Up", kFieldControlCheckBox, kFieldValueText},
        {kTestSystemDateField, "Bought", kFieldControlDate, kFieldValueText},
        {kTestSystemTextField, "Owner", kFieldControlEdit, kFieldValueText},
        {kTestSystemNumberField, "Cores", kFieldControlEdit, kFieldValueInteger},
    };
    int32_t position = 1;
    for (const auto& field : fields) {
        auto* definition = new CNBFieldDefinition;
        definition->Set(kRecordKindDefect, 0, field.id, "SCFG", 0, field.name, field.name, "",
                        field.control, field.value, false, false, false, 0, 0, position++, true);
        definition->SetRecordID(9700 + field.id);
        if (field.control == kFieldControlPopup) {
            definition->CreateItemList();
            definition->AddPopupItem(new CFieldItemName("One", 1, 1));
            definition->AddPopupItem(new CFieldItemName("Two", 2, 2));
        }
        definitions->AddDefinition(definition);
    }
}

// A value for each of those fields, in their stored forms.
inline void NBFillTestSystemCustomValues(CCustomValueList& values) {
    values.SetValue(kTestSystemPopupField, "2");
    values.SetValue(kTestSystemCheckField, "Y");
    values.SetValue(kTestSystemDateField, "2024030500:00:00");
    values.SetValue(kTestSystemTextField, "Lab team");
    values.SetValue(kTestSystemNumberField, "42");
}

// The templates and the window manager's creator of 'scfg' item windows.
inline void NBRegisterTestItemWindows() {
    NBRegisterTemplate(kTestSystemItemTemplate,
                       {"Test Configuration", QSize(348, 178), BuildTestSystemItem});
    NBRegisterTemplate(kTestSystemPlainPage, {"", QSize(300, 80), BuildTestSystemPlainPage});
    NBRegisterTemplate(kTestSystemCustomPage, {"", QSize(320, 110), [](QWidget&) {}});
    NBRegisterDisplaySettingsTemplate();
    NBGetWindowFactory().SetItemCreator(
        kItemKindSystem, [](CHVDoc& document, int32_t) { return new CTestSystemWindow(document); });
}

}  // namespace nb_item_window_test
