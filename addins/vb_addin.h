#pragma once
// CVBAddIn: the object the Visual Basic environment loads. It follows the
// .NET add-in with the environment's own command bars, a toolbar the user
// cannot customise, seven buttons (no Options), no solution events, and the
// toolbar's place in the profile section "VBAddIn". It may be aggregated.

#include <cstdint>

#include "addins/addin_toolbar.h"
#include "addins/com/nb_com.h"
#include "addins/com/nb_com_module.h"
#include "addins/hostapi/vbe.h"

// The library's own dual interface of the object; no methods of its own.
class IVBAddIn : public IDispatch {
protected:
    ~IVBAddIn() = default;
};

inline constexpr char kVBProfileSection[] = "VBAddIn";
inline constexpr int32_t kVBButtonCount = 7;
extern const NBAddInButton kVBButtons[kVBButtonCount];

class CVBAddIn : public IVBAddIn, public IDTExtensibility, public CNBModuleComObject {
public:
    // outer: the aggregating object, or null.
    explicit CVBAddIn(IUnknown* outer);
    ~CVBAddIn() override;

    NB_COM_IUNKNOWN
    int32_t GetIDsOfNames(const char* name, int32_t* dispid) override;
    int32_t Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) override;

    int32_t OnConnection(IUnknown* application, int32_t connectMode,
                         IUnknown* addInInstance) override;
    int32_t OnDisconnection(int32_t disconnectMode) override;
    int32_t OnAddInsUpdate() override;
    int32_t OnStartupComplete() override;

    class CBaseSink : public CNBDispEventSink {
    public:
        explicit CBaseSink(CVBAddIn& addIn) : m_addIn(addIn) {}

    protected:
        int32_t HandledDispid() const override { return 1; }
        CVBAddIn& m_addIn;
    };
    class CButtonSink;
    class CConnectSink;
    class CDisconnectSink;
    class CDefectListSink;
    class CAddDefectSink;
    class CTaskListSink;
    class CAddTaskSink;
    class CAboutSink;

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
    void Cleanup();
    void UnadviseSinks();
    void ReleaseHost();
    void OnButtonClick(int32_t button);

    VBE* m_pEnvironment = nullptr;
    IUnknown* m_pAddInInstance = nullptr;
    CNBAddInToolbar m_toolbar;
    CBaseSink* m_pButtonSinks[kVBButtonCount] = {};
};
