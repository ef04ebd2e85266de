#pragma once
// Controls carry the numeric ids the system gives them, so code and tests
// find a dialog's control the way the system names it.
//
//     NBSetControlId(edit, 1018);
//     auto* password = qobject_cast<QLineEdit*>(NBFindControl(dialog, 1018));

#include <cstdint>

class QWidget;

// Sets the id as a dynamic property and names the object "control<id>".
void NBSetControlId(QWidget* control, int32_t id);
// 0 for a widget without an id.
int32_t NBGetControlId(const QWidget* control);
// The first descendant with the id; null when there is none.
QWidget* NBFindControl(const QWidget* parent, int32_t id);
