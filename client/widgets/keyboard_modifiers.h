#pragma once
// The keyboard modifiers held at this moment. The offscreen platform reports
// none, so tests install their own answer.
//
//     if (NBQueryKeyboardModifiers() & Qt::ShiftModifier) { ... }

#include <functional>

#include <Qt>

using CNBKeyboardModifiersQuery = std::function<Qt::KeyboardModifiers()>;

// QGuiApplication::queryKeyboardModifiers() unless a query is installed.
Qt::KeyboardModifiers NBQueryKeyboardModifiers();
// An empty query restores the default; returns the one installed before.
CNBKeyboardModifiersQuery NBSetKeyboardModifiersQuery(CNBKeyboardModifiersQuery query);
