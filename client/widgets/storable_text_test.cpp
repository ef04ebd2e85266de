/*
 * Checks the storable-text filter twice over one table of pastes: first through the plain
 * functions, then through live widgets guarded by the application-wide filter. In the second test
 * the tooltip is replaced by a recorder, and taking the recorded messages also empties the list,
 * so each check sees just the messages since the one before. The earlier report function is put
 * back at the end, because that setting outlives the test.
 */
#include "client/widgets/storable_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/widget_test_input.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The refusals told, in place of the tooltip.
std::vector<std::string>& Told() {
    // The report is a plain function pointer that can capture nothing, so the recorder and the
    // reader meet in this shared list.
    static std::vector<std::string> told;
    return told;
}

void Record(QWidget*, const QString& message) {
    Told().push_back(message.toStdString());
}

// What was told since the last call: one message or none.
std::string TakeTold() {
    std::string all;
    for (const std::string& message : Told()) {
        // Two messages would be joined by " | " and fail the comparison with the single expected
        // one, so a refusal told twice is caught too.
        all += (all.empty() ? "" : " | ") + message;
    }
    Told().clear();
    return all;
}

// One input with the text that should remain and the characters that should be named, each once;
// an empty refused field means no message is expected.
struct SPaste {
    const char* name;
    const char* pasted;  // UTF-8
    const char* kept;
    const char* refused;
};

// The two accent rows differ in composition: "e" with the acute has a single storable form, while
// "q" has none, so its accent is refused alone.
const SPaste kPastes[] = {
    {"only storable", "Größe – x", "Größe – x", ""},
    {"mixed", "Größe – 日本語", "Größe – ", "日本語"},
    {"only unstorable", "日本語日", "", "日本語"},
    {"the euro sign", "5 €", "5 €", ""},
    {"a combining accent, composed", "cafe\xcc\x81", "café", ""},
    {"an accent without a composed form", "q\xcc\x81", "q", "\xcc\x81"},
    {"an emoji", "a😀b", "ab", "😀"},
};

TEST(StorableTextTest, EachPasteKeepsWhatWindows1252Holds) {
    for (const SPaste& paste : kPastes) {
        SCOPED_TRACE(paste.name);
        const QString text = QString::fromUtf8(paste.pasted);
        EXPECT_EQ(Utf8(NBStorableText(text)), paste.kept);
        EXPECT_EQ(Utf8(NBUnstorableCharacters(text)), paste.refused);
    }
    EXPECT_EQ(Utf8(NBUnstorableMessage(QString::fromUtf8("日本語"))),
              "These characters cannot be stored in Nimbra and were not entered: 日本語");
}

// Typed and pasted into the edits records take text from, each guarded as
// the program guards every edit it shows.
TEST(StorableTextTest, TheEditsRefuseWhatCannotBeStoredAndSayWhich) {
    // Installed before the window is shown, because the edits are guarded when they are polished
    // for their first showing.
    NBInstallStorableTextGuard(*qApp);
    const NBStorableTextReport previous = NBSetStorableTextReport(Record);
    CNBDesktopServicesRecorder desktop;
    QWidget window;
    auto* edit = new CNBEdit(&window);
    auto* spell = new CNBSpellEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    nb_widget_input::ShowNow(&window);
    for (const SPaste& paste : kPastes) {
        SCOPED_TRACE(paste.name);
        const QString text = QString::fromUtf8(paste.pasted);
        const std::string message =
            *paste.refused != '\0' ? Utf8(NBUnstorableMessage(QString::fromUtf8(paste.refused)))
                                   : std::string();
        edit->clear();
        desktop.m_strClipboard = text;
        edit->PasteFromClipboard();
        EXPECT_EQ(Utf8(edit->text()), paste.kept);
        EXPECT_EQ(TakeTold(), message);

        spell->clear();
        desktop.m_strClipboard = text;
        // Pasting by key takes the text edit's path, where the guard listens to the document
        // instead of a textEdited signal.
        nb_widget_input::KeyClick(spell, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Utf8(spell->toPlainText()), paste.kept);
        EXPECT_EQ(TakeTold(), message);

        combo->lineEdit()->clear();
        // Inserting into a line edit emits textEdited as typing does, so the guard runs without a
        // key event. The combo box's inner line edit is a widget of its own and is guarded as
        // such.
        combo->lineEdit()->insert(text);
        EXPECT_EQ(Utf8(combo->lineEdit()->text()), paste.kept);
        EXPECT_EQ(TakeTold(), message);
    }
    // A storable edit around a refused one stays where it was typed.
    edit->setText("ab");
    edit->setCursorPosition(1);
    // The first key makes "a日b", which is cut back to "ab" with the cursor at 1. The "x" then goes
    // in at 1 and leaves the cursor at 2.
    nb_widget_input::KeyClicks(edit, QString::fromUtf8("日x"));
    EXPECT_EQ(Utf8(edit->text()), "axb");
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(TakeTold(), Utf8(NBUnstorableMessage(QString::fromUtf8("日"))));
    NBSetStorableTextReport(previous);
}

}  // namespace
