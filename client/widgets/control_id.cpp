/*
 * Stores a numeric id on a widget as a dynamic property and finds widgets by reading it back.
 * Single lookups walk the descendants each time, while the index walks them once and answers from
 * a map. Both search nested children too, not just direct ones.
 */
#include "client/widgets/control_id.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kIdProperty[] = "nbControlId";

}  // namespace

void NBSetControlId(QWidget* control, int32_t id) {
    if (control == nullptr) {
        return;
    }
    control->setProperty(kIdProperty, id);
    control->setObjectName(QStringLiteral("control%1").arg(id));
}

int32_t NBGetControlId(const QWidget* control) {
    if (control == nullptr) {
        return 0;
    }
    // A widget without the property yields an invalid QVariant; toInt then clears ok and the
    // result is 0.
    bool ok = false;
    const int32_t id = control->property(kIdProperty).toInt(&ok);
    return ok ? id : 0;
}

QWidget* NBFindControl(const QWidget* parent, int32_t id) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (NBGetControlId(child) == id) {
            return child;
        }
    }
    return nullptr;
}

CNBControlIndex::CNBControlIndex(const QWidget* parent) {
    if (parent == nullptr) {
        return;
    }
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        // Widgets without an id read as 0 and are left out. try_emplace keeps the earlier entry
        // when an id repeats, so the first descendant wins, as in NBFindControl.
        if (const int32_t id = NBGetControlId(child); id != 0) {
            m_controls.try_emplace(id, child);
        }
    }
}

QWidget* CNBControlIndex::Find(int32_t id) const {
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : nullptr;
}
