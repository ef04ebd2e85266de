// The .NET environment's add-in: its commands' toolbar and the solution sink.

#include "addins/dotnet_addin.h"

#include "addins/addin_operations.h"
#include "addins/com/nb_guids.h"

namespace nb_dotnet_addin {

// Holds the addresses of the interface ids, not copies, so it does not matter which file's globals
// are initialised first.
const NBToolbarHostKind kKind = {"CDotNetAddIn", &IID_IDotNetAddIn, &IID_IDTExtensibility2,
                                 kDotNetProfileSection, true};

}  // namespace nb_dotnet_addin

// Nested in the add-in so that it may call the private OnSolutionOpened.
class CDotNetAddIn::CSolutionEventsSink : public CDotNetAddIn::CBaseSink {
public:
    explicit CSolutionEventsSink(CDotNetAddIn& addIn) : CBaseSink(addIn) {}

protected:
    void OnEvent(NBVariant* args, uint32_t count) override {
        (void)args, (void)count;
        // The base sink knows the add-in only by its base type. The cast holds because the
        // constructor accepts nothing but a CDotNetAddIn.
        static_cast<CDotNetAddIn&>(m_addIn).OnSolutionOpened();
    }
};

CDotNetAddIn::CDotNetAddIn(IUnknown* outer)
    : TNBToolbarHostAddIn(outer, nb_dotnet_addin::kKind),
      m_pSolutionSink(std::make_unique<CSolutionEventsSink>(*this)) {}

// Defined here, where CSolutionEventsSink is complete, as unique_ptr needs the whole type to
// delete it.
CDotNetAddIn::~CDotNetAddIn() = default;

CommandBarHost* CDotNetAddIn::QueryHost(IUnknown* application) {
    return NBQueryAs<_DTE>(application, IID__DTE);
}

IUnknown* CDotNetAddIn::HoldAddInInstance(IUnknown* instance) {
    return NBQueryAs<AddIn>(instance, IID_AddIn);
}

CommandBar* CDotNetAddIn::AddToolbar() {
    Commands* commands = nullptr;
    // Both the result code and the pointer are checked, so a call that succeeds without giving an
    // object counts as failed.
    if (NBFailed(GetEnvironment()->get_Commands(&commands)) || commands == nullptr) {
        return nullptr;
    }
    CommandBar* bar = nullptr;
    const int32_t added = commands->AddCommandBar(kNBToolbarName, kCommandBarTypeToolbar, nullptr,
                                                  kBarFloating, &bar);
    commands->Release();
    return NBSucceeded(added) ? bar : nullptr;
}

bool CDotNetAddIn::AdviseSinks() {
    Events* events = nullptr;
    if (NBFailed(GetEnvironment()->get_Events(&events)) || events == nullptr) {
        return false;
    }
    // The result of this method speaks for the solution events alone, not for the button sinks.
    AdviseButtonSinks(*events);
    IUnknown* solutionEvents = nullptr;
    bool advised = false;
    if (NBSucceeded(events->get_SolutionEvents(&solutionEvents)) && solutionEvents != nullptr) {
        advised = m_pSolutionSink->Advise(solutionEvents, DIID__dispSolutionEvents);
        solutionEvents->Release();
    }
    events->Release();
    return advised;
}

void CDotNetAddIn::UnadviseHostSinks() {
    m_pSolutionSink->Unadvise();
}

void CDotNetAddIn::RemoveToolbarFromHost(CommandBar* bar) {
    Commands* commands = nullptr;
    // The environment may be absent here; the bar is then left as it is.
    if (GetEnvironment() != nullptr && NBSucceeded(GetEnvironment()->get_Commands(&commands)) &&
        commands != nullptr) {
        commands->RemoveCommandBar(bar);
        commands->Release();
    }
}

void CDotNetAddIn::EditOptions() {
    // An unreadable solution gives an empty path, which is used all the same.
    std::string path;
    GetSolutionPath(path);
    NBAddInOperations().EditAddInOptions(path, kWorkspaceTypeDotNet);
}

bool CDotNetAddIn::GetSolutionPath(std::string& path) {
    path.clear();
    if (GetEnvironment() == nullptr) {
        return false;
    }
    Solution* solution = nullptr;
    if (NBFailed(GetEnvironment()->get_Solution(&solution)) || solution == nullptr) {
        return false;
    }
    const bool read = NBSucceeded(solution->get_FullName(&path));
    solution->Release();
    // Clears whatever a failed call may have left. A successful but empty name still returns true,
    // so OnSolutionOpened runs with an empty path.
    if (!read) {
        path.clear();
    }
    return read;
}

void CDotNetAddIn::OnSolutionOpened() {
    // Keeps the object alive if the host lets go of it during the operation.
    const CNBComPtr<IUnknown> self(GetControllingUnknown());
    std::string path;
    if (GetSolutionPath(path)) {
        // Lives only to the end of this block, so the buttons are enabled again before the
        // captions are refreshed, and also when the operation throws.
        const CDisabledButtons disabled(*this);
        NBAddInOperations().OnWorkspaceOpened(path, kWorkspaceTypeDotNet);
    }
    UpdateButtonCaptions();
}
