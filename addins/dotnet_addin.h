#pragma once
// CDotNetAddIn: the object the .NET environment loads. It puts the floating
// "Nimbra Pro" toolbar with eight picture buttons into the environment,
// runs the application object's commands when a button is clicked, logs on
// to a solution's project when one is opened, and keeps the toolbar's place
// in the profile section "DotNetAddIn". It cannot be aggregated.

#include <cstdint>
#include <string>

#include "addins/addin_toolbar.h"
#include "addins/com/nb_com.h"
#include "addins/com/nb_com_module.h"
#include "addins/hostapi/dte.h"

// The library's own dual interface of the object; no methods of its own.
class IDotNetAddIn : public IDispatch {
protected:
    ~IDotNetAddIn() = default;
};

inline constexpr char kDotNetProfileSection[] = "DotNetAddIn";
inline constexpr int32_t kDotNetButtonCount = 8;
extern const NBAddInButton kDotNetButtons[kDotNetButtonCount];

class CDotNetAddIn : public IDotNetAddIn, public IDTExtensibility2, public CNBModuleComObject {
public:
    // outer: always null, the class is not aggregated.
    explicit CDotNetAddIn(IUnknown* outer);
    ~CDotNetAddIn() override;

    NB_COM_IUNKNOWN
    int32_t GetIDsOfNames(const char* name, int32_t* dispid) override;
    int32_t Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) override;

    int32_t OnConnection(IUnknown* application, int32_t connectMode,
                         IUnknown* addInInstance) override;
    int32_t OnDisconnection(int32_t disconnectMode) override;
    int32_t OnAddInsUpdate() override;
    int32_t OnStartupComplete() override;
    int32_t OnBeginShutdown() override;

    // The button sinks and the solution sink.
    class CBaseSink : public CNBDispEventSink {
    public:
        explicit CBaseSink(CDotNetAddIn& addIn) : m_addIn(addIn) {}

    protected:
        int32_t HandledDispid() const override { return 1; }
        CDotNetAddIn& m_addIn;
    };
    class CButtonSink;
    class CConnectSink;
    class CDisconnectSink;
    class CDefectListSink;
    class CAddDefectSink;
    class CTaskListSink;
    class CAddTaskSink;
    class COptionsSink;
    class CAboutSink;
    class CSolutionEventsSink;

protected:
    void* GetInterface(const NBGUID& iid) override;

private:
    bool CreateToolbar();
    void RestoreToolbarPosition();
    bool CreateButtons();
    void UpdateButtonCaptions();
    bool AdviseSinks();
    void DisableButtons();
    void EnableButtons();
    void SaveToolbarState();
    bool GetSolutionPath(std::string& path);
    void Cleanup();
    void UnadviseSinks();
    void RemoveToolbar();
    void ReleaseHost();
    // A click on button k (0-based): the operation between disabling and
    // enabling the buttons.
    void OnButtonClick(int32_t button);
    void OnSolutionOpened();

    _DTE* m_pEnvironment = nullptr;
    AddIn* m_pAddInInstance = nullptr;
    CNBAddInToolbar m_toolbar;
    CBaseSink* m_pButtonSinks[kDotNetButtonCount] = {};
    CBaseSink* m_pSolutionSink = nullptr;
};
