#pragma once
// The one road of a command: the frame offers a command id to the current
// MDI child (its focused view and the views around it first, then the
// window), then to itself, then to the application (its command handler
// first). The first target that handles the id takes it. The update pass
// asks the same road for a rule; an id no target has a rule for is
// disabled.
//
//     bool MyView::OnUpdateCommand(int32_t id, CNBCommandState& state) {
//         if (id != kCmdRefresh) return false;
//         state.m_bEnabled = !m_bBusy;
//         return true;
//     }

#include <cstdint>
#include <optional>

#include "common/nb_string.h"

struct CNBCommandState {
    bool m_bEnabled = true;
    bool m_bChecked = false;
    // A new menu text (labels already expanded); unchanged when empty.
    std::optional<CNBString> m_text;
};

class CNBCommandTarget {
public:
    virtual ~CNBCommandTarget() = default;
    // True when the target handled the command.
    virtual bool OnCommand(int32_t id) = 0;
    // True when the target has a rule for the id; the rule fills the state.
    // Never sends a request.
    virtual bool OnUpdateCommand(int32_t id, CNBCommandState& state) = 0;
};
