#pragma once
// Test support: keys and mouse clicks sent to a widget as the window system
// would deliver them (a key press is offered to the shortcuts first), for
// tests that do not link Qt Test.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace nb_widget_input {

inline void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Each character as a key of its own, as typed.
inline void KeyClicks(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key =
            c.isLetterOrNumber() && c.unicode() < 0x80 ? c.toUpper().unicode() : c.unicode();
        KeyClick(widget, key, Qt::NoModifier, QString(c));
    }
}

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint pos,
                  Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
            ? Qt::MouseButtons(type == QEvent::MouseMove ? button : Qt::NoButton)
            : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void MouseClick(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(widget, QEvent::MouseButtonPress, pos, button);
    Mouse(widget, QEvent::MouseButtonRelease, pos, button);
}

}  // namespace nb_widget_input
