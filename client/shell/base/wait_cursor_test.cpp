#include "client/shell/base/wait_cursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

TEST(WaitCursorTest, ScopesNestAndTheArrowReturnsOnEveryPathOut) {
    EXPECT_EQ(CNBWaitCursor::Depth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        CNBWaitCursor outer;
        {
            CNBWaitCursor inner;
            EXPECT_EQ(CNBWaitCursor::Depth(), 2);
        }
        EXPECT_EQ(CNBWaitCursor::Depth(), 1);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("request failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CNBWaitCursor::Depth(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
