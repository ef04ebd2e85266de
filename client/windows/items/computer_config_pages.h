#pragma once
// The CPU and Peripherals pages (templates 203 and 204) that the user,
// customer and test-configuration windows share: their controls, and a
// binding that shows a configuration in them, reads it back, enables them
// and fills them from this computer.
//
//     NBRegisterComputerConfigTemplates();       // once, with the window's templates
//     m_config.Bind(cpuPage, peripheralPage);     // after the pages exist
//     m_config.Show(*system);                     // ...Collect(*system) on save

#include <cstdint>
#include <vector>

class CSystem;
class CNBSpellEdit;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;
struct CComputerFacts;

enum : int32_t {
    kComputerCpuTemplate = 203,
    kComputerPeripheralTemplate = 204,
};

// Controls of the two pages.
enum : int32_t {
    // CPU (203)
    kIdComputerModel = 1154,
    kIdComputerBrand = 1155,
    kIdComputerOsName = 1156,
    kIdComputerOsVersion = 1157,
    kIdComputerCpuType = 1146,
    kIdComputerCpuSpeed = 1147,
    kIdComputerRam = 1148,
    kIdComputerRom = 1149,
    kIdComputerVideo = 1150,
    kIdComputerDiskType = 1151,
    kIdComputerDiskSize = 1152,
    kIdComputerMonitors = 1158,
    kIdComputerCaptureConfig = 1153,
    // Peripherals (204)
    kIdComputerCdRom = 1144,
    kIdComputerCdRomModel = 1137,
    kIdComputerModem = 1145,
    kIdComputerModemModel = 1138,
    kIdComputerPrinter = 1139,
    kIdComputerPrinterModel = 1141,
    kIdComputerScanner = 1140,
    kIdComputerScannerModel = 1142,
    kIdComputerOtherHardware = 1143,
    kIdComputerOtherHardwareLabel = 2226,
};

// The label of 2226, before its macros are expanded.
constexpr char kComputerOtherHardwareLabel[] = "%HWSW_L%:";

void NBBuildComputerCpuPage(QWidget& page);
void NBBuildComputerPeripheralPage(QWidget& page);
// Templates 203 and 204.
void NBRegisterComputerConfigTemplates();

class CComputerConfigControls {
public:
    // How the text edits look while the pages are read-only.
    enum class EReadOnlyEdits : int8_t { kDisabled, kReadOnly };

    // Finds the pages' controls (a missing page leaves its controls null)
    // and gives each edit its limit in bytes.
    void Bind(QWidget* cpuPage, QWidget* peripheralPage);

    void Show(const CSystem& system);
    void Collect(CSystem& system) const;
    void Clear();
    // Read-only disables the check boxes and Capture Config; the edits are
    // disabled or made read-only as asked, the other-hardware edit always
    // read-only.
    void SetReadOnly(bool readOnly, EReadOnlyEdits edits);
    // Operating system, version, CPU type, RAM, "Printer" and the printer's
    // model from the facts; nothing else changes.
    void Capture(const CComputerFacts& facts);

    // The edit of a configuration field (2-12, 14-17), null for others.
    QLineEdit* GetFieldEdit(int32_t field) const;
    QCheckBox* GetMonitors() const { return m_pMonitors; }
    // By CSystem::Device.
    QCheckBox* GetDevice(int32_t device) const;
    QAbstractButton* GetCaptureButton() const { return m_pCaptureConfig; }
    CNBSpellEdit* GetOtherHardware() const { return m_pOtherHardware; }

private:
    struct SConfigEdit {
        int32_t field;
        QLineEdit* edit;
    };
    std::vector<SConfigEdit> m_edits;
    QCheckBox* m_pMonitors = nullptr;
    QCheckBox* m_pDevice[4] = {};
    QAbstractButton* m_pCaptureConfig = nullptr;
    CNBSpellEdit* m_pOtherHardware = nullptr;
};
