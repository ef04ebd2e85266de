// The computer-configuration pages: their templates and the binding of
// their controls to a CSystem.

#include "client/windows/items/computer_config_pages.h"

#include <initializer_list>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/template_placer.h"
#include "client/windows/items/computer_info.h"
#include "model/users/system.h"

namespace {

// Limits in bytes, handed out by ComputerFieldLimit; Bind also uses the long one for the
// other-hardware edit.
constexpr int32_t kComputerLimitShort = 32;
constexpr int32_t kComputerLimitMedium = 63;
constexpr int32_t kComputerLimitLong = 255;

// The CPU page's edits and their configuration fields.
struct SComputerCpuRow {
    const char* label;
    int32_t id;
    // The number CSystem::GetFieldText takes, and the key GetFieldEdit searches by.
    int32_t field;
    // Top left of the row in dialog units; the label and the edit are both placed relative to it.
    int32_t x;
    int32_t y;
};
// The order here is the order of creation, and so Qt's default tab order: left to right, then
// down. It is not the order of the field numbers, so look a field up by its number and never by
// its position.
constexpr SComputerCpuRow kComputerCpuRows[] = {
    {"Model:", kIdComputerModel, 3, 10, 9},
    {"Brand:", kIdComputerBrand, 2, 182, 9},
    {"Operating System:", kIdComputerOsName, 6, 10, 27},
    {"OS Version:", kIdComputerOsVersion, 7, 182, 27},
    {"CPU Type:", kIdComputerCpuType, 4, 10, 45},
    {"Speed (MHz):", kIdComputerCpuSpeed, 5, 182, 45},
    {"RAM (MB):", kIdComputerRam, 8, 10, 63},
    {"ROM (MB):", kIdComputerRom, 9, 182, 63},
    {"Video Controller:", kIdComputerVideo, 12, 10, 81},
    {"Hard Disk Type:", kIdComputerDiskType, 10, 10, 99},
    {"Size (MB):", kIdComputerDiskSize, 11, 182, 99},
};

// The Peripherals page's rows by CSystem::Device.
struct SComputerDeviceRow {
    const char* label;
    int32_t check;
    int32_t model;
    int32_t y;
};
// Indexed by device, so the rows have to stay in the order of CSystem::Device. That is not the
// order on the page: Scanner is second here, but its y of 63 makes it the lowest row.
constexpr SComputerDeviceRow kComputerDeviceRows[CSystem::kDeviceCount] = {
    {"CD-ROM", kIdComputerCdRom, kIdComputerCdRomModel, 9},
    {"Scanner", kIdComputerScanner, kIdComputerScannerModel, 63},
    {"Modem", kIdComputerModem, kIdComputerModemModel, 27},
    {"Printer", kIdComputerPrinter, kIdComputerPrinterModel, 45},
};

// Model, brand and disk type take 255 bytes, the OS name, video and the
// device models 63, the rest 32.
int32_t ComputerFieldLimit(int32_t field) {
    // Fields from 14 up are the device models. For example, field 3 (model) gets 255, field 12
    // (video) 63 and field 8 (RAM) 32.
    if (field == 2 || field == 3 || field == 10) {
        return kComputerLimitLong;
    }
    if (field == 6 || field == 12 || field >= 14) {
        return kComputerLimitMedium;
    }
    return kComputerLimitShort;
}

// Finds a control by id and returns it as a T. The search ends at the first child with the id: if
// that one is not a T, the result is null, the same as for a missing page or an unknown id.
template <class T>
T* ComputerControlOn(const QWidget* page, int32_t id) {
    // Direct children only: a window's pages reuse the ids of its main area.
    if (page == nullptr) {
        return nullptr;
    }
    for (QObject* child : page->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && NBGetControlId(widget) == id) {
            return qobject_cast<T*>(widget);
        }
    }
    return nullptr;
}

}  // namespace

// Lays the rows out in two columns. Each label starts at x and its edit 64 units further right, so
// the right column's edits run from 246 to 346.
void NBBuildComputerCpuPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    for (const SComputerCpuRow& row : kComputerCpuRows) {
        // Two units lower than the edit, which centres the 8-unit label on the 12-unit box.
        t.Label(0, row.label, QRect(row.x, row.y + 2, 62, 8));
        t.NBEdit(row.id, QRect(row.x + 64, row.y, 100, 12));
    }
    // Fills the right half of the Video Controller row, which has no second edit.
    t.Check(kIdComputerMonitors, "Multiple Monitors", QRect(182, 83, 90, 10));
    t.Button(kIdComputerCaptureConfig, "Capture Config", QRect(10, 125, 70, 14));
}

void NBBuildComputerPeripheralPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    // Top to bottom, for the tab order.
    for (const int32_t device :
         {CSystem::kCdRom, CSystem::kModem, CSystem::kPrinter, CSystem::kScanner}) {
        // The loop picks the devices in page order, while the table is indexed by device.
        const SComputerDeviceRow& row = kComputerDeviceRows[device];
        t.Check(row.check, row.label, QRect(10, row.y + 1, 60, 10));
        t.Label(0, "Model:", QRect(75, row.y + 2, 30, 8));
        t.Edit(row.model, QRect(107, row.y, 230, 12));
    }
    t.Label(kIdComputerOtherHardwareLabel, kComputerOtherHardwareLabel, QRect(10, 83, 200, 8));
    t.MultiLine(kIdComputerOtherHardware, QRect(10, 93, 327, 60));
}

void NBRegisterComputerConfigTemplates() {
    NBRegisterTemplate(kComputerCpuTemplate, {"", QSize(348, 190), NBBuildComputerCpuPage});
    NBRegisterTemplate(kComputerPeripheralTemplate,
                       {"", QSize(348, 190), NBBuildComputerPeripheralPage});
}

// Looks up every control once and keeps plain pointers to it; the pages still own the controls. If
// the pages are destroyed or rebuilt, Bind has to run again before any other method is used.
void CComputerConfigControls::Bind(QWidget* cpuPage, QWidget* peripheralPage) {
    // Without this, a second Bind would leave the earlier page's edits in front, and GetFieldEdit
    // would return those.
    m_edits.clear();
    for (const SComputerCpuRow& row : kComputerCpuRows) {
        // A control that isn't found is still entered, with a null edit, which is why each loop
        // over m_edits tests the pointer.
        m_edits.push_back({row.field, ComputerControlOn<QLineEdit>(cpuPage, row.id)});
    }
    m_pMonitors = ComputerControlOn<QCheckBox>(cpuPage, kIdComputerMonitors);
    m_pCaptureConfig = ComputerControlOn<QAbstractButton>(cpuPage, kIdComputerCaptureConfig);
    for (int32_t d = 0; d < CSystem::kDeviceCount; ++d) {
        m_pDevice[d] = ComputerControlOn<QCheckBox>(peripheralPage, kComputerDeviceRows[d].check);
        // The device models sit among the configuration's texts: fields 14-17.
        m_edits.push_back(
            {14 + d, ComputerControlOn<QLineEdit>(peripheralPage, kComputerDeviceRows[d].model)});
    }
    m_pOtherHardware = ComputerControlOn<CNBSpellEdit>(peripheralPage, kIdComputerOtherHardware);
    // Runs after both pages' edits are in the list, so one pass limits the CPU fields and the
    // device models alike.
    for (const SConfigEdit& config : m_edits) {
        if (config.edit != nullptr) {
            NBLimitTextBytes(config.edit, ComputerFieldLimit(config.field));
        }
    }
    if (m_pOtherHardware != nullptr) {
        m_pOtherHardware->SetLimitText(kComputerLimitLong);
    }
}

// Null means either that no row has this field, as with 13, or that its control was not found by
// Bind.
QLineEdit* CComputerConfigControls::GetFieldEdit(int32_t field) const {
    for (const SConfigEdit& config : m_edits) {
        if (config.field == field) {
            return config.edit;
        }
    }
    return nullptr;
}

// The range check comes first because the number indexes a fixed array.
QCheckBox* CComputerConfigControls::GetDevice(int32_t device) const {
    return device >= 0 && device < CSystem::kDeviceCount ? m_pDevice[device] : nullptr;
}

// Copies the configuration into the controls. An edit whose field has no text in the system keeps
// what it showed before, so Show does not replace Clear.
void CComputerConfigControls::Show(const CSystem& system) {
    for (const SConfigEdit& config : m_edits) {
        const CNBString* text = system.GetFieldText(config.field);
        if (text != nullptr && config.edit != nullptr) {
            config.edit->setText(NBToQString(*text));
        }
    }
    if (m_pMonitors != nullptr) {
        m_pMonitors->setChecked(system.HasMultipleMonitors());
    }
    for (int32_t d = 0; d < CSystem::kDeviceCount; ++d) {
        if (m_pDevice[d] != nullptr) {
            m_pDevice[d]->setChecked(system.HasDevice(static_cast<CSystem::Device>(d)));
        }
    }
    if (m_pOtherHardware != nullptr) {
        m_pOtherHardware->SetText(system.GetOtherHardware());
    }
}

// The reverse of Show. A control that was not found leaves its value in the system as it was, so
// binding only one page does not wipe the other page's data.
void CComputerConfigControls::Collect(CSystem& system) const {
    for (const SConfigEdit& config : m_edits) {
        // The pointer leads to the system's own string, which is assigned in place below.
        CNBString* text = system.GetFieldText(config.field);
        if (text != nullptr && config.edit != nullptr) {
            *text = NBFromQString(config.edit->text());
        }
    }
    if (m_pMonitors != nullptr) {
        system.SetMultipleMonitors(m_pMonitors->isChecked());
    }
    for (int32_t d = 0; d < CSystem::kDeviceCount; ++d) {
        if (m_pDevice[d] != nullptr) {
            system.SetHasDevice(static_cast<CSystem::Device>(d), m_pDevice[d]->isChecked());
        }
    }
    if (m_pOtherHardware != nullptr) {
        system.SetOtherHardware(m_pOtherHardware->GetText().GetText());
    }
}

// Empties the edits and unticks the boxes, but leaves the enabled and read-only states alone.
void CComputerConfigControls::Clear() {
    for (const SConfigEdit& config : m_edits) {
        if (config.edit != nullptr) {
            config.edit->clear();
        }
    }
    // The four devices are written out one by one here and in SetReadOnly, so a new
    // CSystem::Device has to be added in both places.
    for (QCheckBox* check : {m_pMonitors, m_pDevice[0], m_pDevice[1], m_pDevice[2], m_pDevice[3]}) {
        if (check != nullptr) {
            check->setChecked(false);
        }
    }
    if (m_pOtherHardware != nullptr) {
        m_pOtherHardware->SetText(CNBString());
    }
}

// The mode in edits matters only for the line edits; the check boxes and the button are simply
// enabled or disabled.
void CComputerConfigControls::SetReadOnly(bool readOnly, EReadOnlyEdits edits) {
    for (const SConfigEdit& config : m_edits) {
        if (config.edit == nullptr) {
            continue;
        }
        if (edits == EReadOnlyEdits::kDisabled) {
            config.edit->setEnabled(!readOnly);
        } else {
            // An edit disabled by an earlier kDisabled call is enabled again, so that its text can
            // be selected and copied while read-only.
            config.edit->setEnabled(true);
            config.edit->setReadOnly(readOnly);
        }
    }
    // The list's type is spelled out because it mixes check boxes with a button, and a plain
    // braced list of different pointer types would not compile.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pMonitors, m_pDevice[0], m_pDevice[1], m_pDevice[2],
                                         m_pDevice[3], m_pCaptureConfig}) {
        if (control != nullptr) {
            control->setEnabled(!readOnly);
        }
    }
    if (m_pOtherHardware != nullptr) {
        m_pOtherHardware->setReadOnly(readOnly);
    }
}

// Lets CComputerInfo turn the raw facts into field texts, then writes them into the edits. Only
// the controls change; a CSystem gets the values when Collect is called.
void CComputerConfigControls::Capture(const CComputerFacts& facts) {
    CComputerInfo info;
    info.Capture(facts);
    // Does nothing for a field whose edit is missing, so Capture also works with just one page
    // bound.
    const auto put = [this](int32_t field, const CNBString& text) {
        if (QLineEdit* edit = GetFieldEdit(field)) {
            edit->setText(NBToQString(text));
            // A long name shows from its start.
            edit->setCursorPosition(0);
        }
    };
    // One string serves all the getters, each of which replaces its contents before put reads it.
    CNBString text;
    info.GetOSName(&text);
    put(6, text);
    info.GetOSVersionText(&text);
    put(7, text);
    info.GetProcessorName(&text);
    put(4, text);
    info.GetMemoryText(&text);
    put(8, text);
    if (m_pDevice[CSystem::kPrinter] != nullptr) {
        // Also unticks the box when the facts name no printer; the model edit is then emptied
        // below.
        m_pDevice[CSystem::kPrinter]->setChecked(info.m_bPrinterFound);
    }
    info.GetDeviceText(&text);
    // The same 14 + device numbering that Bind uses for the model edits.
    put(14 + CSystem::kPrinter, text);
}
