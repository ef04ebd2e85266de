// Developer Studio's add-in object: command registration, the command
// methods and the application events.

#include "addins/devstudio_addin.h"

#include <dlfcn.h>

#include "addins/addin_faces.h"
#include "addins/addin_operations.h"
#include "addins/com/nb_guids.h"
#include "addins/com/nb_registrar.h"

namespace nb_devstudio_addin {

// The library's load address stands for its instance handle.
void* LibraryInstance() {
    // The address looked up is that of this very function, so dladdr finds the library this code
    // was linked into and not the host program. dladdr returns 0 when it finds no library for the
    // address, and the caller then gets null.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryInstance), &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

// An event the add-in does not handle: accepted, through the entry guard as
// every other call.
int32_t Accepted(const char* place) {
    // place names the event for the guard. The guard still matters with an empty body: a call from
    // another thread gets RPC_E_WRONG_THREAD instead of S_OK.
    return NBComEntry(place, [] { return S_OK; });
}

}  // namespace nb_devstudio_addin

CDevStudioAddIn::CDevStudioAddIn(IUnknown* outer) : CNBModuleComObject(outer) {}

CDevStudioAddIn::~CDevStudioAddIn() {
    // Must come before the release: Unadvise needs the application pointer to drop the event
    // connection.
    Unadvise();
    if (m_pApplication != nullptr) {
        m_pApplication->Release();
    }
}

// Each base is a subobject with an address of its own, and the result leaves as void*, so the cast
// has to name the exact interface the caller will use. IDispatch is answered with the command
// object. An unknown id gives null.
void* CDevStudioAddIn::GetInterface(const NBGUID& iid) {
    if (iid == IID_IDispatch || iid == IID_IDevStudioAddIn) {
        return static_cast<IDevStudioAddIn*>(this);
    }
    if (iid == IID_IDSAddIn) {
        return static_cast<IDSAddIn*>(this);
    }
    if (iid == IID_IApplicationEvents) {
        return static_cast<IApplicationEvents*>(this);
    }
    return nullptr;
}

int32_t CDevStudioAddIn::GetIDsOfNames(const char* name, int32_t* dispid) {
    return NBComEntry("CDevStudioAddIn::GetIDsOfNames", [&] {
        // The number comes from the type library's description of IDevStudioAddIn, not from
        // kDevStudioCommands, so library, table and the switch in Invoke have to agree.
        return NBTypeLibGetIDsOfNames(NBAddInsTypeLib(), IID_IDevStudioAddIn, name, dispid);
    });
}

int32_t CDevStudioAddIn::Invoke(int32_t dispid, NBVariant* args, uint32_t count,
                                NBVariant* result) {
    return NBComEntry("CDevStudioAddIn::Invoke", [&] {
        (void)args, (void)count, (void)result;
        // The cases follow the dispid column of kDevStudioCommands, not its order: Add Task is
        // sixth in the table but has dispid 8. The commands take no arguments and give no result,
        // so only the number counts.
        switch (dispid) {
            case 1:
                return NBProConnectMethod();
            case 2:
                return NBProDisconnectMethod();
            case 3:
                return NBProDefectList();
            case 4:
                return NBProCreateDefect();
            case 5:
                return NBProTaskList();
            case 6:
                return NBProAddInOptions();
            case 7:
                return NBProAbout();
            case 8:
                return NBProCreateTask();
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    });
}

// Shared path of the eight commands and of WorkspaceOpen. Without an application the operation
// still runs, only the two EnableModeless calls are left out.
template <typename Operation>
int32_t CDevStudioAddIn::RunModal(const char* place, Operation operation) {
    return NBComEntry(place, [&] {
        // The object and the application stay alive through a modal run
        // even if the host lets go of them.
        const CNBComPtr<IUnknown> self(GetControllingUnknown());
        // The local copy also makes sure that the application that was disabled is the one enabled
        // again, should OnConnection replace m_pApplication while the operation runs.
        const CNBComPtr<IApplication> application(m_pApplication);
        if (application) {
            application->EnableModeless(false);
        }
        // What the operation returns is dropped, so the host gets S_OK once it comes back.
        operation(NBAddInOperations());
        if (application) {
            application->EnableModeless(true);
        }
        return S_OK;
    });
}

int32_t CDevStudioAddIn::NBProConnectMethod() {
    return RunModal("CDevStudioAddIn::NBProConnectMethod",
                    [](CNBAddInOperations& operations) { operations.Connect(); });
}

int32_t CDevStudioAddIn::NBProDisconnectMethod() {
    return RunModal("CDevStudioAddIn::NBProDisconnectMethod",
                    [](CNBAddInOperations& operations) { operations.DisconnectFromServer(); });
}

int32_t CDevStudioAddIn::NBProDefectList() {
    return RunModal("CDevStudioAddIn::NBProDefectList",
                    [](CNBAddInOperations& operations) { operations.OpenDefectList(); });
}

int32_t CDevStudioAddIn::NBProCreateDefect() {
    return RunModal("CDevStudioAddIn::NBProCreateDefect",
                    [](CNBAddInOperations& operations) { operations.AddDefect(); });
}

int32_t CDevStudioAddIn::NBProTaskList() {
    return RunModal("CDevStudioAddIn::NBProTaskList",
                    [](CNBAddInOperations& operations) { operations.OpenTaskList(); });
}

int32_t CDevStudioAddIn::NBProCreateTask() {
    return RunModal("CDevStudioAddIn::NBProCreateTask",
                    [](CNBAddInOperations& operations) { operations.AddTask(); });
}

int32_t CDevStudioAddIn::NBProAddInOptions() {
    return RunModal("CDevStudioAddIn::NBProAddInOptions", [](CNBAddInOperations& operations) {
        // The path is looked up when the command runs, in the folder that is current then. It is
        // empty when that folder holds no workspace file, and the options are opened all the same.
        operations.EditAddInOptions(FindWorkspaceFile(), kWorkspaceTypeDevStudio);
    });
}

int32_t CDevStudioAddIn::NBProAbout() {
    return RunModal("CDevStudioAddIn::NBProAbout",
                    [](CNBAddInOperations& operations) { operations.ShowAbout(); });
}

int32_t CDevStudioAddIn::OnConnection(IApplication* application, bool firstTime, int32_t cookie,
                                      bool* connected) {
    return NBComEntry("CDevStudioAddIn::OnConnection", [&] {
        // Cleared first, so that each early return below reports "not connected" without further
        // work.
        if (connected != nullptr) {
            *connected = false;
        }
        // Has to run while m_pApplication and m_nEventsCookie still belong to the previous
        // connection; after the assignments below the old sink could no longer be removed.
        Unadvise();
        // The new reference is taken before the old one is given up. If the host passes the
        // application already held, releasing first could destroy it.
        if (application != nullptr) {
            application->AddRef();
        }
        if (m_pApplication != nullptr) {
            m_pApplication->Release();
        }
        m_pApplication = application;
        m_nCookie = cookie;
        // A null application is no error: the object ends up holding none, and *connected stays
        // false.
        if (m_pApplication == nullptr) {
            return S_OK;
        }
        // A failed advise does not stop the connection. The flag only records whether there is
        // something for Unadvise to undo.
        m_bAdvised =
            NBSucceeded(NBAdvise(m_pApplication, IID_IApplicationEvents,
                                 static_cast<IApplicationEvents*>(this), &m_nEventsCookie));
        // The object passed here is the one whose methods the host invokes by the names given to
        // AddCommand.
        m_pApplication->SetAddInInfo(nb_devstudio_addin::LibraryInstance(),
                                     static_cast<IDevStudioAddIn*>(this),
                                     NBAddInToolbarStrip(kDevStudioMediumBitmap),
                                     NBAddInToolbarStrip(kDevStudioLargeBitmap), cookie);
        // The image index is the table position and not the dispid: Add Task gets image 5 although
        // its dispid is 8.
        for (int32_t image = 0; image < kDevStudioCommandCount; ++image) {
            const NBDevStudioCommand& command = kDevStudioCommands[image];
            bool added = false;
            // added starts as false, so a call that leaves it untouched counts as refused.
            m_pApplication->AddCommand(NBDevStudioCommandText(command).c_str(), command.method,
                                       image, cookie, &added);
            // A refused command ends the registration; nothing is undone.
            if (!added) {
                return S_OK;
            }
        }
        // Reached only when all the commands were accepted, so no button can name a command the
        // host does not have.
        if (firstTime) {
            for (const NBDevStudioCommand& command : kDevStudioCommands) {
                m_pApplication->AddCommandBarButton(kDSGlyph, command.name, cookie);
            }
        }
        if (connected != nullptr) {
            *connected = true;
        }
        return S_OK;
    });
}

int32_t CDevStudioAddIn::OnDisconnection(bool lastTime) {
    return NBComEntry("CDevStudioAddIn::OnDisconnection", [&] {
        (void)lastTime;
        // Only the event connection ends here. The application stays referenced until the next
        // OnConnection or the destructor.
        Unadvise();
        return S_OK;
    });
}

void CDevStudioAddIn::Unadvise() {
    // Clearing the flag below makes a repeated call harmless, which OnConnection, OnDisconnection
    // and the destructor rely on, as they may follow one another.
    if (m_bAdvised && m_pApplication != nullptr) {
        NBUnadvise(m_pApplication, IID_IApplicationEvents, m_nEventsCookie);
    }
    m_bAdvised = false;
    m_nEventsCookie = 0;
}

int32_t CDevStudioAddIn::WorkspaceOpen() {
    return RunModal("CDevStudioAddIn::WorkspaceOpen", [](CNBAddInOperations& operations) {
        // The event carries no path, so the file is the current folder's first "*.dsw" by name,
        // whichever one the host opened. With Alpha.dsw and zeta.dsw there, Alpha.dsw is passed.
        operations.OnWorkspaceOpened(FindWorkspaceFile(), kWorkspaceTypeDevStudio);
    });
}

int32_t CDevStudioAddIn::BeforeBuildStart() {
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::BeforeBuildStart");
}
int32_t CDevStudioAddIn::BuildFinish(int32_t errors, int32_t warnings) {
    (void)errors, (void)warnings;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::BuildFinish");
}
int32_t CDevStudioAddIn::BeforeApplicationShutDown() {
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::BeforeApplicationShutDown");
}
int32_t CDevStudioAddIn::DocumentOpen(IUnknown* document) {
    (void)document;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::DocumentOpen");
}
int32_t CDevStudioAddIn::BeforeDocumentClose(IUnknown* document) {
    (void)document;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::BeforeDocumentClose");
}
int32_t CDevStudioAddIn::DocumentSave(IUnknown* document) {
    (void)document;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::DocumentSave");
}
int32_t CDevStudioAddIn::NewDocument(IUnknown* document) {
    (void)document;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::NewDocument");
}
int32_t CDevStudioAddIn::WindowActivate(IUnknown* window) {
    (void)window;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::WindowActivate");
}
int32_t CDevStudioAddIn::WindowDeactivate(IUnknown* window) {
    (void)window;
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::WindowDeactivate");
}
int32_t CDevStudioAddIn::WorkspaceClose() {
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::WorkspaceClose");
}
int32_t CDevStudioAddIn::NewWorkspace() {
    return nb_devstudio_addin::Accepted("CDevStudioAddIn::NewWorkspace");
}
