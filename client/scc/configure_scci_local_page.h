/*
 * Offers the list of providers, a read-only field for the current one, and two buttons that act at
 * once. The base class creates and fills the page through the overridden methods, and later visits
 * go through OnSetActive().
 */
#pragma once
// Local Options: the providers installed on this computer, the one made
// current, and switching the integration off.

#include <cstdint>

#include "client/scc/configure_scci_page_base.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class CConfigureSCCILocalPage : public CConfigureSCCIPageBase {
    Q_OBJECT

public:
    // The ids run on without gaps from 1001, so kIdCurrent is 1006. Inserting one in the middle
    // renumbers those after it.
    enum : int32_t {
        kIdProvidersLabel = 1001,
        kIdProviders,
        kIdMakeCurrent,
        kIdDisable,
        kIdCurrentLabel,
        kIdCurrent,
    };
    static constexpr char kCaption[] = "Local Options";
    static constexpr char kCannotChangeText[] =
        "Unable to change provider type. Ensure that the new provider is installed and "
        "configured properly.";
    static constexpr char kDisableText[] =
        "If you disable SCC integration, there will not be a \"current\" SCC provider.\r\n"
        "Nimbra Pro will not be able to interact with any SCC application on this computer.\r\n"
        "\r\nAre you sure you want to disable SCC integration?";

    CConfigureSCCILocalPage();

    // Needs the controls, so it has to run after CreateControls().
    void LoadFromConfiguration() override;
    void OnSetActive() override;
    // Local Options is read, never written back, when it is left.
    bool OnKillActive() override { return true; }

    void OnMakeCurrent();
    void OnDisable();

    QListWidget* GetProviderList() const { return m_pProviders; }
    QLineEdit* GetCurrentEdit() const { return m_pCurrent; }
    QPushButton* GetDisableButton() const { return m_pDisable; }

protected:
    void CreateControls() override;

private:
    void UpdateDisableButton();

    // The controls are null until CreateControls() has run, and the getters return null until
    // then.
    QListWidget* m_pProviders = nullptr;
    QPushButton* m_pMakeCurrent = nullptr;
    QPushButton* m_pDisable = nullptr;
    QLineEdit* m_pCurrent = nullptr;
};
