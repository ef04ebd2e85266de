/*
 * Answers from an installed query if there is one, otherwise from Qt.
 */
#include "client/widgets/keyboard_modifiers.h"

#include <utility>

#include <QGuiApplication>

namespace {

// A function-local static is built on first use, so callers running during static initialisation
// find it ready.
CNBKeyboardModifiersQuery& InstalledKeyboardQuery() {
    static CNBKeyboardModifiersQuery query;
    return query;
}

}  // namespace

Qt::KeyboardModifiers NBQueryKeyboardModifiers() {
    if (const CNBKeyboardModifiersQuery& query = InstalledKeyboardQuery()) {
        return query();
    }
    return QGuiApplication::queryKeyboardModifiers();
}

CNBKeyboardModifiersQuery NBSetKeyboardModifiersQuery(CNBKeyboardModifiersQuery query) {
    return std::exchange(InstalledKeyboardQuery(), std::move(query));
}
