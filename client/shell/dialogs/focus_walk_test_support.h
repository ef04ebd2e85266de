#pragma once
// The keyboard focus of a dialog under test, by control id.
//
//     EXPECT_EQ(nb_focus_walk::FocusId(), kIdList);
//     EXPECT_EQ(nb_focus_walk::TabWalk(3), (std::vector<int32_t>{kIdList, kIdAdd, kIdList}));

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QApplication>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"

namespace nb_focus_walk {

// The focused control's id; -1 without a focused widget.
inline int32_t FocusId() {
    return QApplication::focusWidget() != nullptr ? NBGetControlId(QApplication::focusWidget())
                                                  : -1;
}

// The ids Tab visits from the focused control, one a step.
inline std::vector<int32_t> TabWalk(size_t steps) {
    std::vector<int32_t> visited;
    for (size_t i = 0; i < steps; ++i) {
        visited.push_back(FocusId());
        nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return visited;
}

}  // namespace nb_focus_walk
