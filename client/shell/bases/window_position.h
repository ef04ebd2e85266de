#pragma once
// The arithmetic of where a record window goes: its stored position (22
// bytes, little-endian), the size it takes when none is stored, and where
// the cascade puts it. Kept apart from the windows so that each rule is one
// function.
//
//     CNBWindowPosition position;
//     if (CNBWindowPosition::Decode(bytes, position)) { window->setGeometry(position.rect); }

#include <cstdint>
#include <string>
#include <string_view>

#include <QPoint>
#include <QRect>
#include <QSize>

struct CNBWindowPosition {
    static constexpr size_t kBytes = 22;
    // The state field.
    static constexpr int16_t kMaximised = 1;
    static constexpr int16_t kMinimised = -1;

    int32_t nVisible = 0;
    int16_t nState = 0;
    // The normal (restored) rectangle.
    QRect rect;

    // Visible, state, then left, top, right and bottom (right and bottom
    // exclusive); a negative left or top is written as 0.
    std::string Encode() const;
    // False, with the position untouched, for any size but 22 bytes.
    static bool Decode(std::string_view bytes, CNBWindowPosition& position);
};

// The middle of the three values.
int32_t NBMiddleValue(int32_t a, int32_t b, int32_t c);

// The size of a window with no stored position: per dimension the middle of
// the default, the MDI client's and the window's own.
QSize NBDefaultWindowSize(QSize defaultSize, QSize client, QSize current);

// Where the n-th cascaded window goes (count: the windows cascaded before
// it): its top-left moved by 24 pixels a step, wrapped by the client's size.
// The first (count 0), and any window while the client has no size, stays
// where it is.
QPoint NBCascadePosition(const QRect& window, QSize client, uint16_t count);
