// The limited text edit: typed keys, composed text, pastes and drops are
// counted against the limit, a line break twice where the text is stored
// with CR LF; what is refused beeps and changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextCursor>

#include "accountserver/admin/kh_text_edit.h"
#include "client/widgets/widget_test_input.h"

namespace kh_text_edit_test {

using nb_widget_input::KeyClick;

class KHTextEditTest : public ::testing::Test {
protected:
    // An edit of the address field's kind holding the text, the cursor at
    // its end.
    CHVTextEdit& Edit(const QString& text, int limit = 255) {
        m_edit.SetMaxLength(limit);
        m_edit.m_bCountLineBreaksTwice = true;
        m_edit.setPlainText(text);
        m_edit.moveCursor(QTextCursor::End);
        nb_widget_input::ShowNow(&m_edit);
        m_edit.setFocus();
        return m_edit;
    }
    void SelectLast(int count) {
        QTextCursor cursor = m_edit.textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, count);
        m_edit.setTextCursor(cursor);
    }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        m_edit.paste();
    }

    CHVTextEdit m_edit{nullptr, "m_editAddress"};
};

TEST_F(KHTextEditTest, AtTheLimitAKeyThatCountsTwoIsRefusedAndOneThatCountsOneIsTaken) {
    CHVTextEdit& edit = Edit(QString(254, QLatin1Char('a')));
    KeyClick(&edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(edit.toPlainText().length(), 254);
    EXPECT_EQ(edit.GetBeepCount(), 1);
    KeyClick(&edit, Qt::Key_Return);  // a Return without text is a line break too
    EXPECT_EQ(edit.toPlainText().length(), 254);
    EXPECT_EQ(edit.GetBeepCount(), 2);

    KeyClick(&edit, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(edit.toPlainText().length(), 255);
    // Full: a character of 128 and up counts as well.
    KeyClick(&edit, 0xE9, Qt::NoModifier, QStringLiteral("\u00e9"));
    EXPECT_EQ(edit.toPlainText().length(), 255);
    EXPECT_EQ(edit.GetBeepCount(), 3);
    // Ctrl+Alt types where AltGr is reported so; Ctrl alone is a command.
    KeyClick(&edit, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("@"));
    EXPECT_EQ(edit.GetBeepCount(), 4);
    KeyClick(&edit, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("G"));
    EXPECT_EQ(edit.GetBeepCount(), 4);

    // Editing and movement keys work at the limit.
    KeyClick(&edit, Qt::Key_Left);
    KeyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText().length(), 254);
    KeyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.toPlainText().length(), 253);
    KeyClick(&edit, 0xE9, Qt::NoModifier, QStringLiteral("\u00e9"));
    EXPECT_TRUE(edit.toPlainText().contains(QChar(0xE9)));
    EXPECT_EQ(edit.GetBeepCount(), 4);
}

TEST_F(KHTextEditTest, APasteReplacingASelectionCountsWhatItReplaces) {
    CHVTextEdit& edit = Edit(QString(255, QLatin1Char('a')));
    SelectLast(10);
    Paste(QString(12, QLatin1Char('b')));
    EXPECT_EQ(edit.toPlainText(), QString(255, QLatin1Char('a')));
    EXPECT_EQ(edit.GetBeepCount(), 1);
    Paste(QString(10, QLatin1Char('b')));
    EXPECT_EQ(edit.toPlainText(), QString(245, QLatin1Char('a')) + QString(10, QLatin1Char('b')));

    // A large paste into an empty edit is refused whole.
    CHVTextEdit& empty = Edit(QString(), 4000);
    Paste(QString(10 * 1024 * 1024, QLatin1Char('x')));
    EXPECT_TRUE(empty.toPlainText().isEmpty());
    EXPECT_EQ(empty.GetBeepCount(), 2);
}

TEST_F(KHTextEditTest, LineBreaksAndComposedOrDroppedTextCount) {
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        lines << QStringLiteral("x");
    }
    CHVTextEdit& edit = Edit(lines.join(QLatin1Char('\n')), 298);
    EXPECT_EQ(edit.CountedLength(edit.toPlainText()), 100 + 2 * 99);
    edit.m_bCountLineBreaksTwice = false;
    EXPECT_EQ(edit.CountedLength(edit.toPlainText()), 199);
    EXPECT_EQ(edit.CountedLength(QStringLiteral("caf\u00e9")), 4);
    edit.m_bCountLineBreaksTwice = true;

    // A selection across lines counts its breaks as well: replacing "x\nx"
    // (4) with 5 characters is one too many at 298.
    SelectLast(3);
    EXPECT_FALSE(edit.CanInsert(QStringLiteral("abcde")));
    EXPECT_TRUE(edit.CanInsert(QStringLiteral("abcd")));

    CHVTextEdit& full = Edit(QString(10, QLatin1Char('a')), 10);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00fc"));
    QApplication::sendEvent(&full, &commit);
    EXPECT_EQ(full.toPlainText(), QString(10, QLatin1Char('a')));
    EXPECT_EQ(full.GetBeepCount(), 1);

    QMimeData dropped;
    dropped.setText(QStringLiteral("more"));
    const auto drop = [&full, &dropped] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(full.viewport(), &enter);
        QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(full.viewport(), &move);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(full.viewport(), &event);
    };
    drop();
    EXPECT_EQ(full.toPlainText(), QString(10, QLatin1Char('a')));
    full.SetMaxLength(15);
    QApplication::sendEvent(&full, &commit);
    drop();
    EXPECT_EQ(full.toPlainText().length(), 15);
    EXPECT_TRUE(full.toPlainText().contains(QStringLiteral("more")));
}

TEST_F(KHTextEditTest, WithoutALimitEverythingGoesInAndTabMovesTheFocus) {
    CHVTextEdit& edit = Edit(QString(5000, QLatin1Char('a')), -1);
    KeyClick(&edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Paste(QString(20000, QLatin1Char('b')));
    EXPECT_EQ(edit.toPlainText().length(), 5000 + 1 + 20000);
    EXPECT_EQ(edit.GetBeepCount(), 0);
    EXPECT_TRUE(edit.tabChangesFocus());
    EXPECT_EQ(edit.objectName(), QStringLiteral("m_editAddress"));
}

}  // namespace kh_text_edit_test
