/*
 * Drives a CNBSpellEdit the way a person would, through menu commands, simulated keys and text
 * loads, and compares the resulting bytes, message boxes and sent word lists. The fixture installs
 * a control context with a real spelling session, a table of rights, and recorders for message
 * boxes and the desktop, so a test sees those effects without a screen prompt. CheckSpelling
 * blocks while its modal dialog is open, so a test that expects the dialog has to queue its step
 * with OnDialog first. The last test compares a one-line load with a full setPlainText, down to
 * the pixels.
 */
#include "client/widgets/edits/spell_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_context.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/spell_check_dlg.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/spelling/lexicon.h"
#include "platform/spell/spell_engine.h"

namespace {

using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// Goes by the stored length instead of the first zero byte, so texts with high bytes or a zero
// inside compare in full.
std::string Bytes(const CNBString& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// The open project as a spell edit sees it: a session over a user lexicon
// and the American dictionary, and a record of the word lists sent.
class RecordingContext : public CNBControlContext {
public:
    // The session works on the same lexicon object that m_pUser owns. That lets a test put words
    // into m_pUser directly and find them in the list that is sent later.
    RecordingContext() {
        nbspell::CNBSpellLexicon::CreateTemporary(8, nbspell::kLanguageAny, m_pUser);
        const nbspell::CNBSpellLexicon* lexicons[] = {m_pUser.get(), Dictionary()};
        m_session.SetLexicons(lexicons, 2);
    }

    const CNBLookup* GetLookup() const override { return nullptr; }
    nbspell::CNBSpellSession* GetSpellSession() override { return &m_session; }
    nbspell::CNBSpellLexicon* GetUserLexicon() override { return m_pUser.get(); }
    bool SendLexiconWords(const CLexiconWordList& words) override {
        std::vector<std::string> sent;
        // Entries of the word list count from 1, so the loop runs through GetEntryCount() itself.
        for (int32_t i = 1; i <= words.GetEntryCount(); ++i) {
            sent.push_back(words.GetAt(i)->GetWord());
        }
        // One inner list per call, so a test can check how often words were sent as well as which
        // ones. The constant true reports a successful send.
        m_sent.push_back(sent);
        return true;
    }

    // Opened on the first call and shared by the tests after that, so the dictionary is loaded
    // once per run. A failed open leaves the pointer null, which SetUp turns into a failure.
    static const nbspell::CNBSpellLexicon* Dictionary() {
        static std::unique_ptr<nbspell::CNBSpellLexicon> dictionary = [] {
            std::unique_ptr<nbspell::CNBSpellLexicon> d;
            // The second argument works out to 97 * 256 + 109 = 24941, the letters a and m in one
            // number.
            nbspell::CNBSpellLexicon::OpenDictionary("en_US", 'a' * 256 + 'm', d);
            return d;
        }();
        return dictionary.get();
    }

    nbspell::CNBSpellSession m_session;
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pUser;
    std::vector<std::vector<std::string>> m_sent;
};

class SpellEditTest : public ::testing::Test {
protected:
    // m_window is declared before m_pEdit and so already exists when it is passed as the parent.
    // It also owns the edit, which is why nothing here deletes m_pEdit.
    SpellEditTest() : m_pEdit(new CNBSpellEdit(&m_window)) {
        NBSetControlContext(&m_context);
        m_rights.RegisterAsCurrent();
    }
    // Runs before the members are destroyed, so the global context pointer does not outlive
    // m_context.
    ~SpellEditTest() override { NBSetControlContext(nullptr); }

    // A fatal assertion in SetUp keeps the test body from running, so a missing dictionary shows
    // up as one clear failure and not as a string of misleading ones.
    void SetUp() override { ASSERT_NE(RecordingContext::Dictionary(), nullptr); }

    // Runs the step on the spell-check dialog once it is open; a dialog the
    // step leaves open is cancelled so that no test hangs.
    void OnDialog(std::function<void(CNBSpellCheckDlg&)> step) {
        // A zero timer fires when an event loop next runs, which here is the loop of the modal
        // dialog that CheckSpelling opens. The step is captured by value because OnDialog has
        // returned by then.
        QTimer::singleShot(0, [this, step] {
            auto* dialog = qobject_cast<CNBSpellCheckDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                ADD_FAILURE() << "no spell-check dialog";
                return;
            }
            // Counted after the cast has succeeded, so a test that expects 1 also proves that its
            // step ran.
            m_nDialogs++;
            step(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
    }
    // A failed ASSERT leaves Click alone, not the step that called it. The failure is recorded and
    // the rest of the step still runs.
    static void Click(QWidget* dialog, int32_t id) {
        auto* button = qobject_cast<QPushButton*>(NBFindControl(dialog, id));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    static QString ChangeTo(QWidget* dialog) {
        return qobject_cast<QLineEdit*>(NBFindControl(dialog, CNBSpellCheckDlg::kIdChangeTo))
            ->text();
    }

    // The action belongs to the menu, so the pointer is good for as long as the caller keeps that
    // menu.
    QAction* MenuItem(QMenu& menu, int32_t command) {
        for (QAction* action : menu.actions()) {
            if (action->data().toInt() == command && !action->isSeparator()) {
                return action;
            }
        }
        return nullptr;
    }
    // Builds a new menu per call, since the items get their enabled state when the menu is
    // created. A command that the menu lacks counts as disabled.
    bool Enabled(int32_t command) {
        std::unique_ptr<QMenu> menu(m_pEdit->CreateContextMenu());
        QAction* item = MenuItem(*menu, command);
        return item != nullptr && item->isEnabled();
    }

    RecordingContext m_context;
    CSecurity m_rights;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    QWidget m_window;
    CNBSpellEdit* m_pEdit;
    int m_nDialogs = 0;
};

TEST_F(SpellEditTest, CleanTextSaysSoAndOpensNoDialog) {
    m_pEdit->SetText("The issue is fixed.");
    // A dialog opened by mistake is counted and closed.
    QTimer::singleShot(0, [this] {
        // Casts to plain QDialog, so a dialog of another class would be caught as well.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++m_nDialogs;
            dialog->reject();
        }
    });
    EXPECT_TRUE(m_pEdit->CheckSpelling());
    // With no dialog there was no event loop to fire the timer. Running it here keeps it from
    // going off in a later test, after this fixture is gone.
    QApplication::processEvents();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"All words are spelled correctly."});
    EXPECT_EQ(m_nDialogs, 0);
    EXPECT_TRUE(m_context.m_sent.empty());
}

TEST_F(SpellEditTest, AddedWordReachesTheServerAndChangesReplaceTheText) {
    // Both unknown words occur twice, so one Add and one Change All have to settle four places.
    m_pEdit->SetText("Nimbra tracks teh issues.\r\nFix teh bugs in Nimbra.");
    OnDialog([](CNBSpellCheckDlg& dialog) {
        EXPECT_EQ(dialog.GetWord(), "Nimbra");
        Click(&dialog, CNBSpellCheckDlg::kIdAdd);
        // The second Nimbra passes now; teh is offered "the".
        EXPECT_EQ(dialog.GetWord(), "teh");
        auto* suggestions =
            qobject_cast<QListWidget*>(NBFindControl(&dialog, CNBSpellCheckDlg::kIdSuggestions));
        EXPECT_FALSE(suggestions->findItems("the", Qt::MatchExactly).isEmpty());
        // Typed in by hand so that the outcome does not hang on which suggestion is listed first.
        qobject_cast<QLineEdit*>(NBFindControl(&dialog, CNBSpellCheckDlg::kIdChangeTo))
            ->setText("the");
        Click(&dialog, CNBSpellCheckDlg::kIdChangeAll);
        // Change All also covers the teh in the second line. No unknown word is left, and the
        // dialog closes by itself with kFinished.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), CNBSpellCheckDlg::kFinished);
    });
    EXPECT_TRUE(m_pEdit->CheckSpelling());
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "Nimbra tracks the issues.\r\nFix the bugs in Nimbra.");
    EXPECT_EQ(m_context.m_sent, std::vector<std::vector<std::string>>{{"Nimbra"}});
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The correction is one step to undo.
    m_pEdit->undo();
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "Nimbra tracks teh issues.\r\nFix teh bugs in Nimbra.");
}

TEST_F(SpellEditTest, CancelKeepsTheTextButStillSendsAddedWords) {
    // In the lexicon before the check starts, so the list sent at the end must hold a word that
    // was not added in the dialog.
    m_context.m_pUser->AddWord("Keyholm", nbspell::kActionIgnore, "");
    m_pEdit->SetText("Zorblat and teh Keyholm.");
    OnDialog([](CNBSpellCheckDlg& dialog) {
        Click(&dialog, CNBSpellCheckDlg::kIdAdd);
        EXPECT_EQ(dialog.GetWord(), "teh");
        // This correction is made inside the dialog and then dropped by Cancel. The added word is
        // not dropped: it is in the lexicon already.
        Click(&dialog, CNBSpellCheckDlg::kIdChange);
        Click(&dialog, CNBSpellCheckDlg::kIdCancel);
        EXPECT_EQ(dialog.result(), CNBSpellCheckDlg::kCanceled);
    });
    EXPECT_TRUE(m_pEdit->CheckSpelling());
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "Zorblat and teh Keyholm.");
    // The whole lexicon goes, in its order.
    EXPECT_EQ(m_context.m_sent, (std::vector<std::vector<std::string>>{{"Keyholm", "Zorblat"}}));
}

// Each case takes away one condition, expects the menu item to be disabled, and restores the
// condition before the next case, so a failure points to a single cause.
TEST_F(SpellEditTest, SpellCheckNeedsProjectRightWritableEditAndText) {
    m_pEdit->SetText("teh");
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdSpellCheck));

    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        bool checks;  // CheckSpelling itself still runs
    };
    CAdvDynamicArray denied(4);
    denied.AddUnique(CNBSpellEdit::kSpellCheckRight);
    // An empty list of denied commands gives the right back; the cases use it to undo the denial.
    CAdvDynamicArray none(4);
    const Case cases[] = {
        {"right 134 denied", [&] { m_rights.SetDeniedCommands(&denied); },
         [&] { m_rights.SetDeniedCommands(&none); }, false},
        {"read-only", [&] { m_pEdit->setReadOnly(true); }, [&] { m_pEdit->setReadOnly(false); },
         false},
        {"no project", [] { NBSetControlContext(nullptr); },
         [&] { NBSetControlContext(&m_context); }, false},
        {"empty text", [&] { m_pEdit->SetText(""); }, [&] { m_pEdit->SetText("teh"); }, true},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_FALSE(Enabled(CNBSpellEdit::kCmdSpellCheck)) << c.name;
        // Empty text disables the menu item but is no ground for CheckSpelling to refuse, so that
        // case skips the direct call.
        if (!c.checks) {
            EXPECT_FALSE(m_pEdit->CheckSpelling()) << c.name;
        }
        c.undo();
    }
    // A refused check is silent: neither a box nor a dialog tells the person.
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_nDialogs, 0);

    // Without a table of rights nothing is granted; without a parent
    // nothing runs.
    {
        // Registering takes the place of m_rights as the current table, and the end of the block
        // destroys the new one, so no table is current afterwards.
        CSecurity other;
        other.RegisterAsCurrent();
    }
    EXPECT_FALSE(Enabled(CNBSpellEdit::kCmdSpellCheck));
    // With the rights back in place, the missing parent is the one reason left for the orphan to
    // refuse.
    m_rights.RegisterAsCurrent();
    CNBSpellEdit orphan;
    orphan.SetText("teh");
    EXPECT_FALSE(orphan.CheckSpelling());
}

TEST_F(SpellEditTest, ContextMenuItemsFollowTheEditState) {
    std::unique_ptr<QMenu> menu(m_pEdit->CreateContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // One joined string checks the order, labels, shortcuts and separators together. A tab stands
    // between a label and its shortcut.
    EXPECT_EQ(texts.join('|').toStdString(),
              "&Undo\tCtrl+Z|-|Cu&t\tCtrl+X|&Copy\tCtrl+C|&Paste\tCtrl+V|Cl&ear\tDel|-|"
              "Select Al&l\tCtrl+A|-|Spell Check ...\tShift+Ctrl+C");
    // Empty: nothing to select, cut or check.
    for (int32_t command : {CNBSpellEdit::kCmdUndo, CNBSpellEdit::kCmdCut, CNBSpellEdit::kCmdCopy,
                            CNBSpellEdit::kCmdClear, CNBSpellEdit::kCmdSelectAll,
                            CNBSpellEdit::kCmdSpellCheck, CNBSpellEdit::kCmdPaste}) {
        // Paste is in the list because the recorder's clipboard starts out empty.
        EXPECT_FALSE(Enabled(command)) << command;
    }

    m_pEdit->SetText("one two");
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdSelectAll));
    m_pEdit->OnCommand(CNBSpellEdit::kCmdSelectAll);
    // Once everything is selected, Select All has nothing more to do and goes grey.
    EXPECT_FALSE(Enabled(CNBSpellEdit::kCmdSelectAll));
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdCut));
    m_pEdit->OnCommand(CNBSpellEdit::kCmdCopy);
    EXPECT_EQ(m_desktop.m_strClipboard.toStdString(), "one two");
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdPaste));
    // Read-only blocks the commands that change the text, while Copy stays available.
    m_pEdit->setReadOnly(true);
    EXPECT_FALSE(Enabled(CNBSpellEdit::kCmdCut));
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdCopy));
    EXPECT_FALSE(Enabled(CNBSpellEdit::kCmdPaste));
    m_pEdit->setReadOnly(false);

    // The selection made by Select All is still there, so Clear empties the whole edit.
    m_pEdit->OnCommand(CNBSpellEdit::kCmdClear);
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "");
    EXPECT_TRUE(Enabled(CNBSpellEdit::kCmdUndo));
    m_pEdit->OnCommand(CNBSpellEdit::kCmdUndo);
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "one two");
    EXPECT_FALSE(m_pEdit->OnCommand(4711));
}

TEST_F(SpellEditTest, ShiftCtrlCRunsTheCheck) {
    // A shortcut fires in the active window, so the window has to be shown and activated and the
    // edit focused before the keys are sent.
    m_window.show();
    QApplication::setActiveWindow(&m_window);
    m_pEdit->setFocus();
    // Correctly spelled text, so the check ends in a recorded box and needs no step for a dialog.
    m_pEdit->SetText("All good here.");
    KeyClick(m_pEdit, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"All words are spelled correctly."});
    // Ctrl+C alone copies, through the clipboard seam.
    m_pEdit->selectAll();
    KeyClick(m_pEdit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_desktop.m_strClipboard.toStdString(), "All good here.");
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

TEST_F(SpellEditTest, UntouchedTextKeepsItsBytesEditedTextHasCrLf) {
    // The count of 9 takes in the literal's closing zero byte after its eight characters.
    // Untouched text must hand that byte back too; the edited text no longer has it.
    const std::string given("a\nb\r\nc\xA0\x81", 9);
    m_pEdit->SetText(CNBString(given.data(), static_cast<int32_t>(given.size())));
    EXPECT_EQ(Bytes(m_pEdit->GetText()), given);
    m_pEdit->moveCursor(QTextCursor::End);
    m_pEdit->insertPlainText("!");
    // Lines end in CR LF; the no-break space stays one.
    EXPECT_EQ(Bytes(m_pEdit->GetText()), std::string("a\r\nb\r\nc\xA0\x81!"));
}

// Worked through with a limit of 6: "ab" takes 2 bytes, Return 2 more as CR LF, "cd" the last 2,
// and the e is refused.
TEST_F(SpellEditTest, TheLimitStopsTypingAndCutsAPasteCountingLineEndsTwice) {
    m_pEdit->SetLimitText(6);
    KeyClicks(m_pEdit, QStringLiteral("ab"));
    KeyClick(m_pEdit, Qt::Key_Return, Qt::NoModifier, "\r");
    KeyClicks(m_pEdit, QStringLiteral("cde"));
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "ab\r\ncd");
    KeyClick(m_pEdit, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "ab\r\nc");
    // A paste over a selection has the selection's room too.
    m_pEdit->selectAll();
    // The selection's 5 bytes are freed, so the full 6 are open: x, CR, LF, y, z and the euro
    // sign, which is a single byte in Windows-1252. The w no longer fits.
    m_desktop.m_strClipboard = QStringLiteral("x\r\nyz\u20ACw");
    m_pEdit->OnCommand(CNBSpellEdit::kCmdPaste);
    EXPECT_EQ(Bytes(m_pEdit->GetText()), "x\r\nyz\x80");
}

TEST_F(SpellEditTest, OneLineFormPastesBlanksAndLeavesReturnToTheDialog) {
    QDialog dialog;
    auto* line = new CNBSpellEdit(&dialog, true);
    auto* ok = new QPushButton("OK", &dialog);
    // Return reaches this button only if the edit passes the key on to the dialog, so the click
    // count shows who took it.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&clicks] { ++clicks; });
    dialog.show();
    EXPECT_TRUE(line->IsSingleLine());
    EXPECT_EQ(line->lineWrapMode(), QPlainTextEdit::NoWrap);

    // The explicit length of 19 carries the zero character and "four" into the clipboard. The
    // paste stops at the zero, and CR LF turns into one blank, not two.
    m_desktop.m_strClipboard = QString::fromUtf8("one\r\ntwo\nthree\0four", 19);
    line->OnCommand(CNBSpellEdit::kCmdPaste);
    EXPECT_EQ(Bytes(line->GetText()), "one two three");
    KeyClick(line, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Bytes(line->GetText()), "one two three");

    // A multi-line edit keeps the breaks and takes Return itself.
    auto* lines = new CNBSpellEdit(&dialog);
    // The clipboard still holds the same text. It is cut at the zero here too, and the final CR LF
    // comes from the Return that follows.
    lines->OnCommand(CNBSpellEdit::kCmdPaste);
    KeyClick(lines, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Bytes(lines->GetText()), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(clicks, 1);
}

// A one-line load must leave the edit as setPlainText would, whatever the
// person did before: same picture, caret at the start, nothing to undo.
TEST_F(SpellEditTest, OneLineLoadLeavesTheStateOfAFreshText) {
    const QString longText = QStringLiteral("A long line that is far wider than the edit can show");
    // A case shows one text, lets touch disturb the edit, and then loads given. shown is what must
    // be visible afterwards, with blanks where given has line breaks.
    struct Case {
        const char* name;
        QString before;
        std::function<void(CNBSpellEdit&)> touch;
        std::string given;
        QString shown;
    };
    const auto none = [](CNBSpellEdit&) {};
    const Case cases[] = {
        {"empty before", QString(), none, "Alpha", QStringLiteral("Alpha")},
        {"another text", QStringLiteral("Alpha"), none, "Beta gamma", QStringLiteral("Beta gamma")},
        {"emptied", QStringLiteral("Alpha"), none, "", QString()},
        {"same text", QStringLiteral("Alpha"), none, "Alpha", QStringLiteral("Alpha")},
        {"caret at the end", QStringLiteral("Alpha"),
         [](CNBSpellEdit& e) { e.moveCursor(QTextCursor::End); }, "Beta", QStringLiteral("Beta")},
        {"all selected", QStringLiteral("Alpha"), [](CNBSpellEdit& e) { e.selectAll(); }, "Alpha",
         QStringLiteral("Alpha")},
        {"edited, caret back at 0", QStringLiteral("Alpha"),
         [](CNBSpellEdit& e) {
             // Goes in front of Alpha, so the edit already shows the text about to be loaded. Only
             // the undo history and the modified flag still tell it from a fresh one.
             e.insertPlainText(QStringLiteral("x"));
             e.moveCursor(QTextCursor::Start);
         },
         "xAlpha", QStringLiteral("xAlpha")},
        {"scrolled", longText,
         [](CNBSpellEdit& e) {
             e.moveCursor(QTextCursor::End);
             e.moveCursor(QTextCursor::Start, QTextCursor::MoveAnchor);
             // The caret is back at 0 while the view stays scrolled to the right, a state that the
             // caret position alone does not reveal.
             e.horizontalScrollBar()->setValue(e.horizontalScrollBar()->maximum());
         },
         "Short", QStringLiteral("Short")},
        {"scrolled by the caret", QStringLiteral("Alpha"),
         [&longText](CNBSpellEdit& e) {
             e.setPlainText(longText);
             e.moveCursor(QTextCursor::End);
         },
         "Beta", QStringLiteral("Beta")},
        {"line breaks", QStringLiteral("Alpha"), none, "one\r\ntwo\nthree",
         QStringLiteral("one two three")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 40);
        auto* edit = new CNBSpellEdit(&window, true);
        auto* fresh = new CNBSpellEdit(&window, true);
        // Both edits get the same size, since their pictures are compared pixel by pixel.
        edit->setGeometry(0, 0, 120, edit->height());
        fresh->setGeometry(150, 0, 120, fresh->height());
        // Shown before the load, so that scrolling and painting work with real sizes.
        window.show();
        edit->setPlainText(c.before);
        c.touch(*edit);
        const CNBString given(c.given.data(), static_cast<int32_t>(c.given.size()));
        edit->SetText(given);
        fresh->SetText(given);
        // The reference takes the full setPlainText route after its own SetText, so it shows what
        // the quicker one-line load has to match.
        fresh->QPlainTextEdit::setPlainText(c.shown);

        EXPECT_EQ(edit->toPlainText(), c.shown);
        // For the case with line breaks, the screen shows blanks but the given CR LF and LF come
        // back unchanged.
        EXPECT_EQ(Bytes(edit->GetText()), c.given);
        EXPECT_EQ(edit->textCursor().position(), 0);
        EXPECT_FALSE(edit->textCursor().hasSelection());
        EXPECT_EQ(edit->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(edit->document()->isUndoAvailable());
        EXPECT_FALSE(edit->document()->isRedoAvailable());
        EXPECT_FALSE(edit->document()->isModified());
        // Catches leftovers that the checks above could miss, such as a shifted view or a
        // selection still painted.
        EXPECT_EQ(edit->grab().toImage(), fresh->grab().toImage());
        // Typing goes in front, and Undo takes back only the typing.
        KeyClicks(edit, QStringLiteral("Z"));
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Z") + c.shown);
        edit->undo();
        EXPECT_EQ(edit->toPlainText(), c.shown);
        // Once Undo has brought back the loaded text, GetText hands out the given bytes again, not
        // a converted copy.
        EXPECT_EQ(Bytes(edit->GetText()), c.given);
    }
}

}  // namespace
