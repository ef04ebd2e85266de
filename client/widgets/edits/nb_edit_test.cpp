/*
 * Exercises a line edit that can limit itself to numbers, first through its static shape check
 * alone, then through keystrokes, pastes and changes of the input kind. Typing and pasting are
 * judged by the whole text that would result, so the expected strings show which insertions were
 * dropped. For the clipboard, a recorder object stands in, and the paste test fills its string
 * before each paste. The last test follows Windows-1252 bytes through the widget's Unicode text
 * and back.
 */
#include "client/widgets/edits/nb_edit.h"

#include <gtest/gtest.h>

#include "client/widgets/widget_test_input.h"

#include <memory>
#include <string>

#include <QAction>
#include <QMenu>

#include "client/widgets/desktop_services_recorder.h"

namespace {

struct NumberCase {
    const char* text;
    int32_t kind;
    bool allowSign;
    bool valid;
};

TEST(NBEditTest, NumberShapes) {
    constexpr int32_t W = CNBEdit::kInputWhole;
    constexpr int32_t D = CNBEdit::kInputDecimal;
    // Half-typed numbers have to count as valid, because the check also runs while a person is
    // still typing: "", "+" and "1e-" pass. The sign flag governs the exponent too, so "1.5e-3"
    // passes with it and fails without it. Blanks at either end are accepted, blanks inside are
    // not.
    const NumberCase cases[] = {
        {"", W, false, true},        {"123", W, false, true},
        {"-12", W, true, true},      {"-12", W, false, false},
        {"1-2", W, true, false},     {"+", W, true, true},
        {"--1", W, true, false},     {"1.5", W, false, false},
        {"1e5", W, false, false},    {" 12 ", W, false, true},
        {"1 2", W, false, false},    {"12a", W, false, false},
        {"", D, false, true},        {"1.5e-3", D, true, true},
        {"-1.5E+3", D, true, true},  {"-1.5e-3", D, true, true},
        {"1.5e-3", D, false, false}, {"e5", D, true, false},
        {"1e5.0", D, true, false},   {"1.2.3", D, true, false},
        {"1e-", D, true, true},      {"\t12\r\n", D, false, true},
        {"1 2", D, false, false},    {"1e5e2", D, false, false},
        {".5", D, false, true},      {".e5", D, false, true},
        {"5-", D, true, false},      {"-1e--5", D, true, false},
        {"-1e-5-", D, true, false},  {"+-1", D, true, false},
        {"1,5", D, false, false},    {"anything", CNBEdit::kInputText, false, true},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(CNBEdit::IsNumberValid(c.text, c.kind, c.allowSign), c.valid)
            << '"' << c.text << "\" kind " << c.kind << " sign " << c.allowSign;
    }
}

TEST(NBEditTest, TypingPassesTheFilterAndDeletingIsNeverRefused) {
    CNBEdit edit;
    edit.SetInputFormat(CNBEdit::kInputWhole, false, false);
    edit.SetText("-5");
    // The program's own text stands; typing over the selected sign gives 35.
    edit.setSelection(0, 1);
    nb_widget_input::KeyClicks(&edit, "3");
    EXPECT_EQ(edit.text().toStdString(), "35");
    // With signs off, each of these would spoil "35" wherever the cursor stands, so all three are
    // dropped one by one.
    nb_widget_input::KeyClicks(&edit, "x.-");
    EXPECT_EQ(edit.text().toStdString(), "35");

    CNBEdit decimal;
    decimal.SetInputFormat(CNBEdit::kInputDecimal, true, false);
    // "1", "1e", "1e-" and "1e-5" pass in turn. After that "1e-5e", "1e-5." and "1e-5-" are no
    // numbers, so the last three keys change nothing.
    nb_widget_input::KeyClicks(&decimal, "1e-5e.-");
    EXPECT_EQ(decimal.text().toStdString(), "1e-5");
    // Removing the mantissa leaves a shape the filter would not take typed.
    decimal.setCursorPosition(1);
    nb_widget_input::KeyClick(&decimal, Qt::Key_Backspace);
    EXPECT_EQ(decimal.text().toStdString(), "e-5");
    // The cursor is now at the start. "ee-5" is refused, while the "2" below makes "2e-5", so the
    // text can be repaired by typing.
    nb_widget_input::KeyClicks(&decimal, "e");
    EXPECT_EQ(decimal.text().toStdString(), "e-5");
    nb_widget_input::KeyClicks(&decimal, "2");
    EXPECT_EQ(decimal.text().toStdString(), "2e-5");
}

TEST(NBEditTest, PasteGoesThroughTheFilterAndStopsAtNul) {
    CNBDesktopServicesRecorder desktop;
    CNBEdit edit;
    edit.SetInputFormat(CNBEdit::kInputWhole, false, false);
    edit.SetText("7");
    edit.end(false);
    // The result would be "712a". The paste is refused as a whole and not shortened to the digits
    // that fit.
    desktop.m_strClipboard = "12a";
    nb_widget_input::KeyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text().toStdString(), "7");
    // The length must be given, or the literal would end at its NUL. What stands before the NUL,
    // "12", goes behind the "7" and makes "712".
    desktop.m_strClipboard = QString::fromUtf8("12\0abc", 6);
    nb_widget_input::KeyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text().toStdString(), "712");
    // Pasting over a selection replaces it when the result fits.
    edit.setSelection(0, 1);
    desktop.m_strClipboard = "4";
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.text().toStdString(), "412");

    // The context menu's Paste takes the same road.
    desktop.m_strClipboard = QString::fromUtf8(
        "9\0"
        "9",
        3);
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith("&Paste")) {
            paste = action;
        }
    }
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
    EXPECT_EQ(edit.text().toStdString(), "4912");  // at the cursor, after the 4
    desktop.m_strClipboard.clear();
    // The first menu is deleted here, so the paste pointer taken from it must not be used from now
    // on. With an empty clipboard the new menu may still list Paste, but only greyed.
    menu.reset(edit.CreateContextMenu());
    for (QAction* action : menu->actions()) {
        EXPECT_FALSE(action->text().startsWith("&Paste") && action->isEnabled());
    }

    // Free text takes what the clipboard holds, still up to the NUL.
    CNBEdit free;
    desktop.m_strClipboard = QString::fromUtf8("ab\0cd", 5);
    free.PasteFromClipboard();
    EXPECT_EQ(free.text().toStdString(), "ab");
    // Characters without a Windows-1252 form come back as "?".
    desktop.m_strClipboard = QString::fromUtf8(" \xE2\x82\xAC\xE2\x98\x83");  // euro, snowman
    free.PasteFromClipboard();
    const CNBString bytes = free.GetText();
    // The euro sign is 0x80 in Windows-1252. The snowman has no byte there and becomes "?" in the
    // bytes only: the widget's own text, compared below, still holds the real character.
    EXPECT_EQ(std::string(bytes.GetText(), bytes.GetLength()), "ab \x80?");
    free.setReadOnly(true);
    // Read-only holds against a paste from code as well, so the text stays as the previous paste
    // left it.
    free.PasteFromClipboard();
    EXPECT_EQ(free.text().toStdString(), "ab \xE2\x82\xAC\xE2\x98\x83");
}

TEST(NBEditTest, NewKindEmptiesTextThatDoesNotFit) {
    CNBEdit edit;
    edit.SetText("1.5");
    edit.SetInputFormat(CNBEdit::kInputDecimal, false, false);
    EXPECT_EQ(edit.text().toStdString(), "1.5");
    // "1.5" fitted the decimal kind and stayed; as a whole number it is invalid, and the edit is
    // emptied rather than cut to "1".
    edit.SetInputFormat(CNBEdit::kInputWhole, false, false);
    EXPECT_EQ(edit.text().toStdString(), "");
    edit.SetText("15");
    // "15" is a valid whole number with or without a sign, so it is the last argument that empties
    // the edit here.
    edit.SetInputFormat(CNBEdit::kInputWhole, true, true);
    EXPECT_EQ(edit.text().toStdString(), "");
    EXPECT_TRUE(edit.GetAllowSign());
    // Back to free text: nothing is filtered any more.
    edit.SetInputFormat(CNBEdit::kInputText, false, false);
    nb_widget_input::KeyClicks(&edit, "a-b");
    EXPECT_EQ(edit.text().toStdString(), "a-b");
}

TEST(NBEditTest, UntouchedTextHandsBackItsBytes) {
    CNBEdit edit;
    // 0x81 has no Windows-1252 character; 0xE9 is e acute.
    const CNBString given("caf\xE9 \x81 x", 8);
    edit.SetText(given);
    // Only the part before 0x81 is compared, which leaves open what the widget shows for that
    // byte.
    EXPECT_TRUE(edit.text().startsWith(QString::fromUtf8("caf\xC3\xA9 ")));
    // Nothing was edited since SetText, so the given bytes come back, 0x81 included, although it
    // has no character to convert back from.
    CNBString back = edit.GetText();
    EXPECT_EQ(std::string(back.GetText(), back.GetLength()), std::string("caf\xE9 \x81 x", 8));

    edit.end(false);
    nb_widget_input::KeyClicks(&edit, "!");
    back = edit.GetText();
    // After an edit the bytes are made from the Unicode text. The test pins the first five bytes
    // and the last one, and leaves open what becomes of 0x81 between them.
    EXPECT_EQ(std::string(back.GetText(), 5), std::string("caf\xE9 "));
    EXPECT_EQ(back.GetText()[back.GetLength() - 1], '!');
}

}  // namespace
