#pragma once
// Something a command id can be offered to: a view, a record window, the
// main frame, the application. The route offers the id to each in turn
// until one carries it out; the update pass asks the same targets for the
// command's rule, and a command no target claims is disabled.

#include <cstdint>
#include <string>

struct CNBCommandRule {
    bool bEnabled = true;
    bool bChecked = false;
    // Empty: the menu keeps its text.
    std::string strText;
    // The status-bar prompt while this target answers; empty: the command
    // table's.
    std::string strPrompt;
};

class CNBCommandTarget {
public:
    virtual ~CNBCommandTarget() = default;
    // True when the target carried the command out.
    virtual bool OnCommand(int32_t id) {
        (void)id;
        return false;
    }
    // True when the target handles the command; it has then set the rule.
    virtual bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
        (void)id, (void)rule;
        return false;
    }
};
