#pragma once
// CDotNetAddIn: the object the .NET environment loads. It puts the floating
// "Nimbra Pro" toolbar with eight picture buttons into the environment,
// runs the application object's commands when a button is clicked, logs on
// to a solution's project when one is opened, and keeps the toolbar's place
// in the profile section "DotNetAddIn". It cannot be aggregated. The
// toolbar's life and the clicks are the toolbar hosts' shared base.

#include <cstdint>
#include <memory>
#include <string>

#include "addins/hostapi/dte.h"
#include "addins/toolbar_host_addin.h"

// The library's own dual interface of the object; no methods of its own.
class IDotNetAddIn : public IDispatch {
protected:
    ~IDotNetAddIn() = default;
};

inline constexpr char kDotNetProfileSection[] = "DotNetAddIn";

class CDotNetAddIn : public TNBToolbarHostAddIn<IDotNetAddIn, IDTExtensibility2> {
public:
    // outer: always null, the class is not aggregated.
    explicit CDotNetAddIn(IUnknown* outer);
    ~CDotNetAddIn() override;

    int32_t OnBeginShutdown() override { return Accept("OnBeginShutdown"); }

    class CSolutionEventsSink;

protected:
    CommandBarHost* QueryHost(IUnknown* application) override;
    IUnknown* HoldAddInInstance(IUnknown* instance) override;
    CommandBar* AddToolbar() override;
    bool AdviseSinks() override;
    void UnadviseHostSinks() override;
    void RemoveToolbarFromHost(CommandBar* bar) override;
    // With the solution's path and workspace type 2.
    void EditOptions() override;

private:
    _DTE* GetEnvironment() const { return static_cast<_DTE*>(GetHost()); }
    // The solution's full name; false without a solution or its name.
    bool GetSolutionPath(std::string& path);
    void OnSolutionOpened();

    std::unique_ptr<CSolutionEventsSink> m_pSolutionSink;
};
