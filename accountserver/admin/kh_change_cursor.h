#pragma once
// A scoped guard over the application's override cursors: it stacks the
// cursors it sets and takes back exactly those, so an early return cannot
// leave the wait cursor on.
//
//     CHVChangeCursor wait(Qt::WaitCursor);
//     ...                                   // a request
//     wait.Push(Qt::ArrowCursor);           // a box during the work

#include <cstdint>

#include <Qt>

class CHVChangeCursor {
public:
    explicit CHVChangeCursor(Qt::CursorShape shape);
    ~CHVChangeCursor();
    CHVChangeCursor(const CHVChangeCursor&) = delete;
    CHVChangeCursor& operator=(const CHVChangeCursor&) = delete;

    // Stacks the shape on any override cursor already set.
    void Push(Qt::CursorShape shape);

private:
    int32_t m_iOverrideCursorCount = 0;
};
