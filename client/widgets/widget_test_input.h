#pragma once
// Test support: mouse and key input delivered straight to a widget, in the
// order the platform delivers it (a key press is offered to the shortcuts
// first), for tests on the offscreen platform.
//
//     nb_widget_input::DoubleClick(header->viewport(), QPoint(58, 8));
//     nb_widget_input::KeyClick(dialog.focusWidget(), Qt::Key_Down);
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace nb_widget_input {

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}

inline void MoveHeld(QWidget* widget, QPoint at) {
    Mouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

inline void Release(QWidget* widget, QPoint at) {
    Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

inline void Click(QWidget* widget, QPoint at) {
    Press(widget, at);
    Release(widget, at);
}

inline void DoubleClick(QWidget* widget, QPoint at) {
    Click(widget, at);
    Mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Release(widget, at);
}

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

// Shows a top-level widget and lets the platform expose it.
inline void ShowNow(QWidget* widget) {
    widget->show();
    widget->activateWindow();
    QApplication::processEvents();
}

}  // namespace nb_widget_input
