#pragma once
// Whether a shown window fits its contents: every visible label, button,
// tab, header section and status-bar pane holds its whole text (measured
// with the control's own font), and no control reaches past its parent.
//
//     for (const NBLayoutFault& fault : NBCheckLayout(*window)) {
//         std::puts(NBDescribeLayoutFault(fault).toUtf8().constData());
//     }
//
// Controls inside a scrolled area are left to their scrolling, and a control
// whose text was shortened on purpose (with "...") holds what it shows.

#include <cstdint>
#include <vector>

#include <QString>

class QWidget;

// A control that scrolls its children itself carries this property (true):
// what lies past its edges is scrolled away, not cut.
constexpr char kNBScrollsItsChildren[] = "nbScrollsItsChildren";

struct NBLayoutFault {
    int32_t controlId = 0;  // 0: the control has none
    QString className;
    QString text;     // the text that does not fit, or the control's own
    QString problem;  // e.g. "needs 52 pixels across, has 40"
};

std::vector<NBLayoutFault> NBCheckLayout(const QWidget& window);

// "control 1036 (QTabBar) "Workflow": needs 80 pixels across, has 64"
QString NBDescribeLayoutFault(const NBLayoutFault& fault);
