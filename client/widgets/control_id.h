#pragma once
// Controls carry the numeric ids the system gives them, so code and tests
// find a dialog's control the way the system names it.
//
//     NBSetControlId(edit, 1018);
//     auto* password = qobject_cast<QLineEdit*>(NBFindControl(dialog, 1018));

#include <cstdint>
#include <unordered_map>

class QWidget;

// Sets the id as a dynamic property and names the object "control<id>".
void NBSetControlId(QWidget* control, int32_t id);
// 0 for a widget without an id.
int32_t NBGetControlId(const QWidget* control);
// The first descendant with the id; null when there is none.
QWidget* NBFindControl(const QWidget* parent, int32_t id);

// The descendants with ids, walked once: a page that looks up many
// controls does not walk all its children for each one. Built after the
// controls are; it does not follow later changes.
class CNBControlIndex {
public:
    explicit CNBControlIndex(const QWidget* parent);
    // As NBFindControl: the first descendant with the id, or null.
    QWidget* Find(int32_t id) const;

private:
    std::unordered_map<int32_t, QWidget*> m_controls;
};
