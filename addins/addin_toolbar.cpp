// The toolbar hosts' shared toolbar, its profile values and the event sink.

#include "addins/addin_toolbar.h"

#include "addins/addin_faces.h"
#include "addins/addin_options.h"
#include "addins/com/nb_com_module.h"
#include "client/shell/base/app_base.h"
#include "common/nb_string.h"

namespace nb_addin_toolbar {

// The automation boolean the profile keeps for visibility.
int32_t VisibleValue(bool visible) {
    // True is -1, all bits set, in an automation boolean. ShowAsStored tests only for non-zero, so
    // a stored 1 shows the bar as well.
    return visible ? -1 : 0;
}

}  // namespace nb_addin_toolbar

CNBDispEventSink::~CNBDispEventSink() {
    Unadvise();
}

int32_t CNBDispEventSink::QueryInterface(const NBGUID& iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    if (!NBIsApartmentThread()) {
        *out = nullptr;
        return RPC_E_WRONG_THREAD;
    }
    // Besides the two general interfaces the sink answers to the event interface it was last
    // advised for, since a source may ask for exactly that one before it connects.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_events) {
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

int32_t CNBDispEventSink::GetIDsOfNames(const char* name, int32_t* dispid) {
    (void)name;
    // The output is set before the thread check, so the caller gets -1 on either failure. No name
    // is ever resolved; events arrive by their dispid.
    if (dispid != nullptr) {
        *dispid = -1;
    }
    return NBIsApartmentThread() ? DISP_E_UNKNOWNNAME : RPC_E_WRONG_THREAD;
}

int32_t CNBDispEventSink::Invoke(int32_t dispid, NBVariant* args, uint32_t count,
                                 NBVariant* result) {
    (void)result;
    return NBComEntry("CNBDispEventSink::Invoke", [&] {
        // Events the sink does not handle are accepted and ignored.
        if (dispid == HandledDispid()) {
            OnEvent(args, count);
        }
        return S_OK;
    });
}

bool CNBDispEventSink::Advise(IUnknown* source, const NBGUID& events) {
    // A sink holds one connection at a time, so an earlier one is ended first, even if the new one
    // then fails.
    Unadvise();
    CNBComPtr<IConnectionPoint> point;
    if (NBFailed(NBFindConnectionPoint(source, events, point)) || !point) {
        return false;
    }
    // Has to be set before the call to Advise, during which the source may query this sink for the
    // event interface.
    m_events = events;
    uint32_t cookie = 0;
    if (NBFailed(point->Advise(static_cast<IDispatch*>(this), &cookie))) {
        return false;
    }
    // Detach hands the reference over to m_pPoint, and Unadvise releases it later. It is kept only
    // once the connection stands, so a non-null m_pPoint means a valid cookie.
    m_pPoint = point.Detach();
    m_nCookie = cookie;
    return true;
}

void CNBDispEventSink::Unadvise() {
    if (m_pPoint == nullptr) {
        return;
    }
    m_pPoint->Unadvise(m_nCookie);
    m_pPoint->Release();
    m_pPoint = nullptr;
    m_nCookie = 0;
}

CNBAddInToolbar::CNBAddInToolbar(const char* section, const NBAddInButton* buttons, int32_t count)
    : m_strSection(section), m_pButtons(buttons), m_nCount(count) {}

// Gives up the references only; the bar and its buttons stay in the host unless DeleteButtons and
// DeleteBar were called before.
CNBAddInToolbar::~CNBAddInToolbar() {
    for (CommandBarButton* button : m_buttons) {
        button->Release();
    }
    if (m_pBar != nullptr) {
        m_pBar->Release();
    }
}

// Takes over the caller's reference without adding one. The bar held before is released, so
// passing the same bar again needs a further reference.
void CNBAddInToolbar::SetBar(CommandBar* bar) {
    if (m_pBar != nullptr) {
        m_pBar->Release();
    }
    m_pBar = bar;
}

void CNBAddInToolbar::RestorePosition(HostWindow* mainWindow) {
    if (m_pBar == nullptr) {
        return;
    }
    const char* section = m_strSection.c_str();
    const int32_t position =
        NBGetAddInProfileInt(section, "ToolbarPosition", kNBToolbarPositionUnset);
    // The position decides for all four values: if it was never stored, the others are not looked
    // at and the bar floats in the middle of the main window.
    if (position != kNBToolbarPositionUnset) {
        m_pBar->put_Position(position);
        m_pBar->put_Top(NBGetAddInProfileInt(section, "ToolbarTop", 0));
        m_pBar->put_Left(NBGetAddInProfileInt(section, "ToolbarLeft", 0));
        m_pBar->put_RowIndex(NBGetAddInProfileInt(section, "ToolbarRowIndex", 0));
        return;
    }
    m_pBar->put_Position(kBarFloating);
    if (mainWindow == nullptr) {
        return;
    }
    // With a window top of 100, a height of 800 and a bar height of 31, the bar's top becomes 100
    // + 400 - 15 = 485.
    int32_t top = 0, left = 0, width = 0, height = 0, barWidth = 0, barHeight = 0;
    mainWindow->get_Top(&top);
    mainWindow->get_Left(&left);
    mainWindow->get_Width(&width);
    mainWindow->get_Height(&height);
    m_pBar->get_Width(&barWidth);
    m_pBar->get_Height(&barHeight);
    // Integer division rounds each half towards zero.
    m_pBar->put_Top(top + height / 2 - barHeight / 2);
    m_pBar->put_Left(left + width / 2 - barWidth / 2);
}

// Expects m_buttons to be empty, because captions and faces pair the button at index k with entry
// k of the table.
bool CNBAddInToolbar::CreateButtons() {
    if (m_pBar == nullptr) {
        return false;
    }
    CommandBarControls* controls = nullptr;
    if (NBFailed(m_pBar->get_Controls(&controls)) || controls == nullptr) {
        return false;
    }
    bool complete = true;
    for (int32_t k = 0; k < m_nCount; ++k) {
        CommandBarControl* control = nullptr;
        CommandBarButton* button = nullptr;
        if (NBSucceeded(controls->Add(kControlButton, kCustomControlId, k + 1, false, &control)) &&
            control != nullptr) {
            control->QueryInterface(IID_CommandBarButton, reinterpret_cast<void**>(&button));
            control->Release();
        }
        // Stops at the first failure. Buttons made so far stay in m_buttons, where DeleteButtons
        // can still remove them.
        if (button == nullptr) {
            complete = false;
            break;
        }
        m_buttons.push_back(button);
    }
    controls->Release();
    if (!complete) {
        return false;
    }
    UpdateButtonCaptions();
    // A face that cannot be set leaves the caption; its result is not checked.
    for (int32_t k = 0; k < m_nCount; ++k) {
        m_buttons[static_cast<size_t>(k)]->SetFace(NBAddInFace(m_pButtons[k].faceBitmap));
    }
    return true;
}

void CNBAddInToolbar::UpdateButtonCaptions() {
    for (size_t k = 0; k < m_buttons.size(); ++k) {
        CNBString caption(m_pButtons[k].caption);
        ExpandFieldLabels(caption);
        m_buttons[k]->put_Caption(caption.GetText());
    }
}

void CNBAddInToolbar::EnableButtons(bool enabled) {
    for (CommandBarButton* button : m_buttons) {
        button->put_Enabled(enabled);
    }
}

void CNBAddInToolbar::ShowAsStored() {
    if (m_pBar != nullptr) {
        // With nothing stored the default of -1 counts as visible, so a new toolbar shows.
        m_pBar->put_Visible(NBGetAddInProfileInt(m_strSection.c_str(), "ToolbarVisible", -1) != 0);
    }
}

void CNBAddInToolbar::SaveState() {
    if (m_pBar == nullptr) {
        return;
    }
    // The starting values are what gets stored if a getter leaves its output untouched.
    int32_t position = 0, top = 0, left = 0, row = 0;
    bool visible = true;
    m_pBar->get_Position(&position);
    m_pBar->get_Top(&top);
    m_pBar->get_Left(&left);
    m_pBar->get_RowIndex(&row);
    m_pBar->get_Visible(&visible);
    const char* section = m_strSection.c_str();
    NBWriteAddInProfileInt(section, "ToolbarPosition", position);
    NBWriteAddInProfileInt(section, "ToolbarTop", top);
    NBWriteAddInProfileInt(section, "ToolbarLeft", left);
    NBWriteAddInProfileInt(section, "ToolbarRowIndex", row);
    NBWriteAddInProfileInt(section, "ToolbarVisible", nb_addin_toolbar::VisibleValue(visible));
}

void CNBAddInToolbar::DeleteButtons() {
    for (CommandBarButton* button : m_buttons) {
        // Removes the button from the host first, as the call needs the reference that Release
        // then gives up.
        button->Delete();
        button->Release();
    }
    m_buttons.clear();
}

void CNBAddInToolbar::DeleteBar() {
    if (m_pBar != nullptr) {
        m_pBar->Delete();
        m_pBar->Release();
        // Cleared so that the destructor does not release the bar again and later calls find no
        // bar and do nothing.
        m_pBar = nullptr;
    }
}
