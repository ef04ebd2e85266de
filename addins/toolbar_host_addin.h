#pragma once
// What the .NET and the Visual Basic add-ins share: the "Nimbra Pro" toolbar
// from a connection to the disconnection (created, restored, its buttons
// advised; on failure cleaned up with nothing saved), the button sinks and
// the clicks between disabling and enabling the buttons. Each host adds how
// it reaches its environment, adds its bar and advises its events.
//
//     class CVBAddIn : public TNBToolbarHostAddIn<IVBAddIn, IDTExtensibility> {
//         CommandBarHost* QueryHost(IUnknown* application) override;
//         CommandBar* AddToolbar() override;
//         bool AdviseSinks() override;
//     };

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addins/addin_toolbar.h"
#include "addins/com/nb_com.h"
#include "addins/com/nb_com_module.h"
#include "addins/hostapi/command_bars.h"

// What sets one toolbar host's add-in apart, besides its virtuals.
struct NBToolbarHostKind {
    // The class's name in the entry guard's log lines.
    const char* className;
    // The object's own dual interface (its names) and the host's add-in
    // interface.
    const NBGUID* ownInterface;
    const NBGUID* extensibility;
    // The profile section of the toolbar's place.
    const char* section;
    // With the Options button before About.
    bool optionsButton;
};

// The interface iid of from, as T (a new reference), or null.
template <class T>
T* NBQueryAs(IUnknown* from, const NBGUID& iid) {
    T* found = nullptr;
    return NBSucceeded(from->QueryInterface(iid, reinterpret_cast<void**>(&found))) ? found
                                                                                    : nullptr;
}

class CNBToolbarHostAddIn : public CNBModuleComObject {
public:
    // A dispatch sink of the add-in; it handles DISPID 1 only.
    class CBaseSink : public CNBDispEventSink {
    public:
        explicit CBaseSink(CNBToolbarHostAddIn& addIn) : m_addIn(addIn) {}

    protected:
        int32_t HandledDispid() const override { return 1; }
        CNBToolbarHostAddIn& m_addIn;
    };
    // Button k's sink (0-based): hands the click to the add-in.
    class CButtonSink;

protected:
    // kind: static, it outlives the object.
    CNBToolbarHostAddIn(IUnknown* outer, const NBToolbarHostKind& kind);
    ~CNBToolbarHostAddIn() override;

    // The add-in interface's methods and GetIDsOfNames, behind the entry guard.
    int32_t Connect(IUnknown* application, int32_t connectMode, IUnknown* addInInstance);
    int32_t Disconnect();
    int32_t StartupComplete();
    int32_t GetOwnIDsOfNames(const char* name, int32_t* dispid);
    const NBToolbarHostKind& GetKind() const { return m_kind; }

    // The environment QueryHost gave; null while not connected.
    CommandBarHost* GetHost() const { return m_pHost; }
    // Advises each button's sink on its source from the events object; a
    // single advice that fails leaves that button without clicks.
    void AdviseButtonSinks(CommandBarEventSources& events);
    void UpdateButtonCaptions() { m_toolbar.UpdateButtonCaptions(); }
    void DisableButtons() { m_toolbar.EnableButtons(false); }
    void EnableButtons() { m_toolbar.EnableButtons(true); }
    // The buttons disabled for its life and enabled again however the step
    // ends, also by an exception on its way to the entry guard.
    class CDisabledButtons {
    public:
        explicit CDisabledButtons(CNBToolbarHostAddIn& addIn) : m_addIn(addIn) {
            m_addIn.DisableButtons();
        }
        ~CDisabledButtons() { m_addIn.EnableButtons(); }
        CDisabledButtons(const CDisabledButtons&) = delete;
        CDisabledButtons& operator=(const CDisabledButtons&) = delete;

    private:
        CNBToolbarHostAddIn& m_addIn;
    };
    // A method with nothing to do: S_OK behind the entry guard.
    int32_t Accept(const char* method);
    // Invoke: the own interface has no members.
    int32_t NoMember();

    // A counted reference to the environment, or null.
    virtual CommandBarHost* QueryHost(IUnknown* application) = 0;
    // The add-in instance, counted: as given unless the host's type is asked.
    virtual IUnknown* HoldAddInInstance(IUnknown* instance);
    // The host's new floating "Nimbra Pro" bar (its reference), or null.
    virtual CommandBar* AddToolbar() = 0;
    // The buttons' sinks and the host's own; false ends the connection.
    virtual bool AdviseSinks() = 0;
    // After the buttons' advices: the host's own sinks withdrawn.
    virtual void UnadviseHostSinks() {}
    // Before the bar is deleted: the host's own removal of it.
    virtual void RemoveToolbarFromHost(CommandBar* bar) { (void)bar; }
    // The Options button; only a host with one overrides it.
    virtual void EditOptions() {}

private:
    std::string Place(const char* method) const;
    bool CreateToolbar();
    void RestoreToolbarPosition();
    void SaveToolbarState() { m_toolbar.SaveState(); }
    // Withdraws every advice held, deletes the buttons and the bar, lets
    // the host go; no state is saved.
    void Cleanup();
    void UnadviseSinks();
    void ReleaseHost();
    void OnButtonClick(int32_t button);

    const NBToolbarHostKind& m_kind;
    // The host's buttons, in button order.
    std::vector<NBAddInButton> m_buttons;
    CommandBarHost* m_pHost = nullptr;
    IUnknown* m_pAddInInstance = nullptr;
    CNBAddInToolbar m_toolbar;
    std::vector<std::unique_ptr<CButtonSink>> m_buttonSinks;
};

// The interfaces of a toolbar host's add-in: TOwnInterface its own dual
// interface (no methods), answering for IDispatch too, and TExtensibility
// the host's add-in interface.
template <class TOwnInterface, class TExtensibility>
class TNBToolbarHostAddIn : public TOwnInterface,
                            public TExtensibility,
                            public CNBToolbarHostAddIn {
public:
    NB_COM_IUNKNOWN
    int32_t GetIDsOfNames(const char* name, int32_t* dispid) override {
        return GetOwnIDsOfNames(name, dispid);
    }
    int32_t Invoke(int32_t, NBVariant*, uint32_t, NBVariant*) override { return NoMember(); }
    int32_t OnConnection(IUnknown* application, int32_t connectMode,
                         IUnknown* addInInstance) override {
        return Connect(application, connectMode, addInInstance);
    }
    // Every disconnect mode alike.
    int32_t OnDisconnection(int32_t) override { return Disconnect(); }
    int32_t OnAddInsUpdate() override { return Accept("OnAddInsUpdate"); }
    int32_t OnStartupComplete() override { return StartupComplete(); }

protected:
    using CNBToolbarHostAddIn::CNBToolbarHostAddIn;

    void* GetInterface(const NBGUID& iid) override {
        if (iid == IID_IDispatch || iid == *GetKind().ownInterface) {
            return static_cast<TOwnInterface*>(this);
        }
        if (iid == *GetKind().extensibility) {
            return static_cast<TExtensibility*>(this);
        }
        return nullptr;
    }
};
