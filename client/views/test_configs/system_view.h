#pragma once
// CSystemView: the view of the test configuration window (template 202):
// the name above two pages, CPU and Peripherals, which are the computer
// pages the user and customer windows show. It holds a private copy of the
// configuration; Capture Config on the CPU page fills the page from this
// computer, and the record takes it only at save.
//
//     auto* window = new CSystemViewWindow(document);
//     window->Open();
//     window->Setup(document, kItemModeEdit, &ids, 1, false, system);

#include <cstdint>

#include <QPointer>
#include <QSize>

#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/computer_config_pages.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/nb_string.h"

class CSystem;
class CSystemView;
class QLineEdit;
struct CComputerFacts;

enum : int32_t {
    kSystemViewTemplate = 202,
    kIdSystemName = 1159,
};

// The code of OnPageNotify from the CPU page's Capture Config.
constexpr int32_t kSystemNotifyCaptureConfig = 1;

constexpr char kSystemPositionName[] = "ConfigViewPos";
constexpr char kSystemHelpAdd[] = "Add_config.html";
constexpr char kSystemHelpEdit[] = "Edit_config.html";
constexpr char kSystemHelpView[] = "View_config.html";
constexpr char kSystemPrintTitle[] = "Test Configs";

// The CPU page; its Capture Config goes to the owner.
class CSystemCPUTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    CSystemCPUTab() : CCustomTabCtrlPage(kComputerCpuTemplate) {}
    // After the page's controls exist.
    void SetOwnerView(CSystemView* owner);

private:
    QPointer<CSystemView> m_pOwner;
};

// The Peripherals page; it stretches with the window.
class CSystemPeripheralTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    CSystemPeripheralTab() : CCustomTabCtrlPage(kComputerPeripheralTemplate) {}
    void SetOwnerView(CSystemView* owner) { m_pOwner = owner; }

private:
    QPointer<CSystemView> m_pOwner;
};

class CSystemView : public CItemDlgView {
    Q_OBJECT

public:
    CSystemView();
    ~CSystemView() override;

    void InitializeView() override;
    void AttachControlAnchors() override;
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    void GetModeText(int16_t mode, CNBString& text) const override;
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override { ClearControls(); }
    void ClearControls() override;
    bool ValidateRecord() override;
    bool IsRecordChanged() override { return DiffersFromSnapshot(); }
    void OnRecordAdded() override;
    void FillDropdowns() override {}
    void UpdateControlStates() override;
    void CreateNewRecord() override;
    void OnPageNotify(int32_t code, int32_t* result) override;
    void PrintRecord() override;
    void PrintPreviewRecord() override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    // Capture Config: this computer's facts, or facts read elsewhere.
    void CaptureConfig();
    void CaptureConfig(const CComputerFacts& facts);

    CSystem* GetSystem() const;
    QLineEdit* GetNameEdit() const { return m_pName; }
    const CComputerConfigControls& GetConfigControls() const { return m_config; }
    QWidget* GetCpuPage() const { return m_pCpuPage; }
    QWidget* GetPeripheralPage() const { return m_pPeripheralPage; }
    const CNBString& GetHelpTopic() const { return m_strHelpTopic; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreatePages();

    QLineEdit* m_pName = nullptr;
    // The tab control deletes the pages with the view.
    QPointer<CSystemCPUTab> m_pCpuPage;
    QPointer<CSystemPeripheralTab> m_pPeripheralPage;
    CComputerConfigControls m_config;
    CNBLocation m_otherHardwareAnchor;
    // The Peripherals page at its template size and the view's size then.
    QSize m_peripheralSize;
    int32_t m_nLaidOutWidth = 0;
    int32_t m_nLaidOutHeight = 0;
    CNBString m_strHelpTopic;
};

// Template 202 and the two pages' templates.
void NBRegisterSystemViewTemplates();
