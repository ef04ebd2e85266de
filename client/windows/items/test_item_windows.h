#pragma once
// A test-configuration ('scfg') record window for the tests, shots and
// benchmarks: the common buttons, a name edit (1000) and a multi-line
// spell edit for the location (1001) on template 9450. It counts what the
// base asks of it.
//
//     nb_item_window_test::NBRegisterTestItemWindows();
//     auto* window = new nb_item_window_test::CTestSystemWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, ids, 1, false, record);

#include <cstdint>
#include <memory>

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
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/items/item_dlg_view.h"
#include "model/users/system.h"

namespace nb_item_window_test {

enum : int32_t {
    kTestSystemItemTemplate = 9450,
    kIdTestSystemName = 1000,
    kIdTestSystemLocation = 1001,
};

constexpr char kTestSystemNameMissing[] = "A test configuration needs a name.";

inline void BuildTestSystemItem(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&view);
        made->setText(QString::fromLatin1(text));
        NBSetControlId(made, id);
        made->setGeometry(units.ToPixels(rect));
        return made;
    };
    auto* name = new QLineEdit(&view);
    NBSetControlId(name, kIdTestSystemName);
    name->setGeometry(units.ToPixels(QRect(7, 7, 150, 12)));
    auto* location = new CNBSpellEdit(&view);
    NBSetControlId(location, kIdTestSystemLocation);
    location->setGeometry(units.ToPixels(QRect(7, 24, 150, 40)));
    button(kIdItemPrevious, "", QRect(7, 72, 14, 14));
    button(kIdItemNext, "", QRect(23, 72, 14, 14));
    button(kIdItemLockedBy, "", QRect(100, 72, 14, 14));
    button(kIdItemSave, "OK", QRect(116, 72, 50, 14))->setDefault(true);
    button(kIdItemCancel, "Cancel", QRect(170, 72, 50, 14));
}

class CTestSystemView : public CItemDlgView {
public:
    void AttachControlAnchors() override {}
    QWidget* GetFirstFocusControl() override { return Name(); }
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override {
        SetRecordKind(kItemKindSystem);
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
        TakeSnapshot();
        UpdateControlStates();
    }
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override {
        if (auto* system = dynamic_cast<CSystem*>(record)) {
            system->SetName(NBFromQString(Name()->text()).GetText());
            system->SetLocation(NBFromQString(Location()->toPlainText()).GetText());
        }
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
    bool IsRecordChanged() override { return DiffersFromSnapshot(); }
    void OnRecordAdded() override {
        ++m_nAdded;
        CreateNewRecord();
    }
    void OnLeaveRecord() override { ++m_nLeaves; }
    void FillDropdowns() override {}
    void UpdateControlStates() override {
        Name()->setReadOnly(IsReadOnly());
        Location()->setReadOnly(IsReadOnly());
    }
    void CreateNewRecord() override { SetRecord(std::make_unique<CSystem>()); }
    void PrintRecord() override {}
    void PrintPreviewRecord() override {}

    QLineEdit* Name() const {
        return qobject_cast<QLineEdit*>(NBFindControl(this, kIdTestSystemName));
    }
    CNBSpellEdit* Location() const {
        return qobject_cast<CNBSpellEdit*>(NBFindControl(this, kIdTestSystemLocation));
    }
    CNBButton* Button(int32_t id) const {
        return qobject_cast<CNBButton*>(NBFindControl(this, id));
    }

    int32_t m_nDisplays = 0;
    int32_t m_nAdded = 0;
    int32_t m_nLeaves = 0;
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

// The template and the window manager's creator of 'scfg' item windows.
inline void NBRegisterTestItemWindows() {
    NBRegisterTemplate(kTestSystemItemTemplate,
                       {"Test Configuration", QSize(227, 93), BuildTestSystemItem});
    NBGetWindowFactory().SetItemCreator(
        kItemKindSystem, [](CHVDoc& document, int32_t) { return new CTestSystemWindow(document); });
}

}  // namespace nb_item_window_test
