#pragma once
// What the two toolbar hosts' add-ins share: the dispatch-event sink a
// button or the solution is advised with, and the "Nimbra Pro" toolbar with
// its buttons: its place kept in a profile section, the faces, the captions
// that follow the project's issue label, and enabling around a click.
//
//     CNBAddInToolbar toolbar("DotNetAddIn", kButtons, 8);
//     toolbar.SetBar(bar);                   // the host's new command bar
//     toolbar.RestorePosition(mainWindow);   // centred on first use
//     toolbar.CreateButtons();
//     ...
//     toolbar.SaveState();                   // at disconnection

#include <cstdint>
#include <string>
#include <vector>

#include "addins/com/nb_com.h"
#include "addins/hostapi/command_bars.h"

// The toolbar's name in every host.
inline constexpr char kNBToolbarName[] = "Nimbra Pro";
// "ToolbarPosition" before the first save.
inline constexpr int32_t kNBToolbarPositionUnset = 0x7FFFFFFF;

// The dispatch-event half of a sink: advised on an event source (a
// connection-point container) for one dispatch interface, it hands the
// events it handles to OnEvent. Its lifetime is its owner's: the owner
// withdraws the advice before it goes, so references are not counted.
class CNBDispEventSink : public IDispatch {
public:
    CNBDispEventSink() = default;
    virtual ~CNBDispEventSink();
    CNBDispEventSink(const CNBDispEventSink&) = delete;
    CNBDispEventSink& operator=(const CNBDispEventSink&) = delete;

    int32_t QueryInterface(const NBGUID& iid, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    int32_t GetIDsOfNames(const char* name, int32_t* dispid) override;
    int32_t Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) override;

    // Finds the source's connection point for `events` and advises on it;
    // false when any step fails.
    bool Advise(IUnknown* source, const NBGUID& events);
    // Withdraws a held advice and marks the cookie invalid.
    void Unadvise();
    bool IsAdvised() const { return m_pPoint != nullptr; }

protected:
    // Only the one event the sink handles reaches it.
    virtual void OnEvent(NBVariant* args, uint32_t count) = 0;
    virtual int32_t HandledDispid() const = 0;

private:
    NBGUID m_events{};
    IConnectionPoint* m_pPoint = nullptr;
    uint32_t m_nCookie = 0;
};

// What a click on a button runs.
enum class NBButtonOperation {
    kConnect,
    kDisconnect,
    kDefectList,
    kAddDefect,
    kTaskList,
    kAddTask,
    kOptions,
    kAbout
};

// One button: its caption (label macros expanded), its face and its click.
struct NBAddInButton {
    const char* caption;
    int32_t faceBitmap;
    NBButtonOperation operation;
};

class CNBAddInToolbar {
public:
    // buttons: the table, in button order; it outlives the toolbar.
    CNBAddInToolbar(const char* section, const NBAddInButton* buttons, int32_t count);
    ~CNBAddInToolbar();
    CNBAddInToolbar(const CNBAddInToolbar&) = delete;
    CNBAddInToolbar& operator=(const CNBAddInToolbar&) = delete;

    // Takes the host's reference.
    void SetBar(CommandBar* bar);
    CommandBar* GetBar() const { return m_pBar; }
    bool HasBar() const { return m_pBar != nullptr; }
    const std::vector<CommandBarButton*>& GetButtons() const { return m_buttons; }
    int32_t GetButtonCount() const { return m_nCount; }

    // Floating and centred on the main window on first use (only floating
    // without a main window); else the stored position, top, left and row.
    void RestorePosition(HostWindow* mainWindow);
    // The buttons before positions 1..n, then their captions and faces;
    // false (no face set) when the bar has no controls or a button is
    // missing.
    bool CreateButtons();
    void UpdateButtonCaptions();
    void EnableButtons(bool enabled);
    // "ToolbarVisible" of the section, -1 (visible) by default.
    void ShowAsStored();
    // Position, top, left, row index and visibility, in that order.
    void SaveState();
    void DeleteButtons();
    // Deletes the bar and drops the reference.
    void DeleteBar();

private:
    std::string m_strSection;
    const NBAddInButton* m_pButtons;
    int32_t m_nCount;
    CommandBar* m_pBar = nullptr;
    std::vector<CommandBarButton*> m_buttons;
};
