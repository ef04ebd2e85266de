#pragma once
// The "Display Settings" page of the customer and user windows: which list
// windows, filters and columns the user sees. The page only carries the
// controls of template 382; every user action on them goes to the owning
// item view, which binds the controls by id and does the work:
//
//     m_displayPage.SetOwnerView(this);
//     CNBTabCtrl::AddPage(tabs, kDisplaySettingsTemplate, "Display Settings", &m_displayPage);
//     auto* columns = qobject_cast<CNBDropdownDataListBox*>(
//         NBFindControl(&m_displayPage, kIdDisplayColumns));
//
// The programs register template 382 once (NBRegisterDisplaySettingsTemplate).

#include <cstdint>

#include <QPointer>

#include "client/widgets/tabs/custom_tab_ctrl.h"

#include "client/windows/items/item_dlg_view.h"

constexpr int32_t kDisplaySettingsTemplate = 382;

// Controls of template 382.
enum : int32_t {
    kIdDisplayListWindow = 2352,   // drop-down list
    kIdDisplayFilter = 2353,       // drop-down list
    kIdDisplayFilterLabel = 2354,  // "Filter:"
    kIdDisplayColumns = 2356,      // list box: the columns shown
    kIdDisplayAvailable = 2403,    // list box: the columns that could be
    kIdDisplayAdd = 2404,
    kIdDisplayRemove = 2405,
    kIdDisplayUp = 2406,
    kIdDisplayDown = 2407,
    kIdDisplayListWindowLabel = 2408,
    kIdDisplayAvailableLabel = 2409,
    kIdDisplayColumnsLabel = 2410,
    kIdDisplayTitle = 2411,
};

// The codes the page hands the owner's OnPageNotify.
enum : int32_t {
    kDisplayNotifyListWindow = 0,
    kDisplayNotifyFilter = 1,
    kDisplayNotifyAdd = 2,
    kDisplayNotifyRemove = 3,
    kDisplayNotifyUp = 4,
    kDisplayNotifyDown = 5,
    kDisplayNotifyAvailable = 6,
    kDisplayNotifyColumns = 7,
};

void NBRegisterDisplaySettingsTemplate();

class CDisplaySettingsTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    // The argument is not used; owners pass none.
    explicit CDisplaySettingsTab(QWidget* unused = nullptr);
    ~CDisplaySettingsTab() override;

    void SetOwnerView(CItemDlgView* view) { m_pOwner = view; }
    CItemDlgView* GetOwnerView() const { return m_pOwner; }

    // Builds the template's controls when they are not there yet (AddPage
    // does it too) and connects their events; false when template 382 is
    // not registered.
    bool Create();
    // AddPage built the controls: their events are connected here.
    void LoadControls() override { Connect(); }

private:
    void Connect();
    void Notify(int32_t code);

    QPointer<CItemDlgView> m_pOwner;
    bool m_bConnected = false;
};
