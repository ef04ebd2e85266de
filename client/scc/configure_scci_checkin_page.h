#pragma once
// Check In Options: whether check-in offers to enter the fix event, and
// which event that is.

#include <cstdint>

#include "client/scc/configure_scci_page_base.h"

class QCheckBox;
class QComboBox;

class CConfigureSCCICheckinOptionsPage : public CConfigureSCCIPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kIdGroup = 1001,
        kIdIncludeFixEvent,
        kIdEventLabel,
        kIdEvent,
    };
    static constexpr char kCaption[] = "Check In Options";
    static constexpr char kNoneText[] = "<none>";
    static constexpr char kEventGoneText[] =
        "The event defined as the fix event has been disabled or deleted.";

    CConfigureSCCICheckinOptionsPage();

    void OnSetActive() override;
    void SaveToConfiguration() override;

    QCheckBox* GetIncludeFixEvent() const { return m_pInclude; }
    QComboBox* GetEventList() const { return m_pEvent; }

protected:
    void CreateControls() override;

private:
    QCheckBox* m_pInclude = nullptr;
    QComboBox* m_pEvent = nullptr;
    // What the page saved in this run.
    bool m_bSaved = false;
    bool m_bSavedInclude = false;
    int32_t m_nSavedEvent = -1;
};
