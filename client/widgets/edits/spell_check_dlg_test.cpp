/*
 * Drives the dialog with the en_US dictionary, mostly without a modal loop: Start puts the first
 * question, and the tests answer by keys or by calling the answer methods directly. Controls are
 * found by id and read between the answers. The dictionary is opened once for the suite, while the
 * user lexicon and the session are new for each test, so words planted in one test do not reach
 * the next.
 */
#include "client/widgets/edits/spell_check_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"

namespace {

using nb_widget_input::KeyClick;

class SpellCheckDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nbspell::CNBSpellLexicon::OpenDictionary("en_US", 'a' * 256 + 'm', s_dictionary);
    }
    static void TearDownTestSuite() { s_dictionary.reset(); }

    void SetUp() override {
        // A dictionary that did not open fails each test here, before its body runs.
        ASSERT_NE(s_dictionary, nullptr);
        nbspell::CNBSpellLexicon::CreateTemporary(4, nbspell::kLanguageAny, m_pUser);
        // The session reads the user lexicon too, so an automatic change planted in m_pUser works
        // even when the dialog is given no user lexicon.
        const nbspell::CNBSpellLexicon* lexicons[] = {m_pUser.get(), s_dictionary.get()};
        m_session.SetLexicons(lexicons, 2);
    }

    static std::string Text(const CNBSpellCheckDlg& dialog) {
        const CNBString text = dialog.GetText();
        return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
    }
    template <class T>
    static T* Control(QWidget* dialog, int32_t id) {
        return qobject_cast<T*>(NBFindControl(dialog, id));
    }

    static std::unique_ptr<nbspell::CNBSpellLexicon> s_dictionary;
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pUser;
    // Declared after m_pUser and therefore destroyed before it; the session was handed raw
    // pointers to the lexicons.
    nbspell::CNBSpellSession m_session;
};

std::unique_ptr<nbspell::CNBSpellLexicon> SpellCheckDlgTest::s_dictionary;

TEST_F(SpellCheckDlgTest, EnterChangesEscapeCancelsTabWalksTheControls) {
    QWidget owner;
    CNBSpellCheckDlg dialog(&owner, m_session, m_pUser.get(), "Teh cat sat on teh mat.");
    ASSERT_TRUE(dialog.Start());
    dialog.show();
    // focusWidget reports the focus within the active window, so the dialog has to be active
    // before focus is examined.
    QApplication::setActiveWindow(&dialog);
    auto* changeTo = Control<QLineEdit>(&dialog, CNBSpellCheckDlg::kIdChangeTo);
    EXPECT_EQ(QApplication::focusWidget(), changeTo);
    EXPECT_TRUE(Control<QPushButton>(&dialog, CNBSpellCheckDlg::kIdChange)->isDefault());

    std::vector<int32_t> order;
    // Eight steps go once round: the seven other controls and back to the edit field. The context
    // view is absent because it takes no focus.
    for (int i = 0; i < 8; ++i) {
        KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(NBGetControlId(QApplication::focusWidget()));
    }
    EXPECT_EQ(order,
              (std::vector<int32_t>{CNBSpellCheckDlg::kIdSuggestions, CNBSpellCheckDlg::kIdIgnore,
                                    CNBSpellCheckDlg::kIdIgnoreAll, CNBSpellCheckDlg::kIdChange,
                                    CNBSpellCheckDlg::kIdChangeAll, CNBSpellCheckDlg::kIdAdd,
                                    CNBSpellCheckDlg::kIdCancel, CNBSpellCheckDlg::kIdChangeTo}));

    changeTo->setText("The");
    // Return in the edit field reaches the default button, Change. Only the first word is
    // corrected, and the dialog stays open on "teh".
    KeyClick(changeTo, Qt::Key_Return);
    EXPECT_EQ(Text(dialog), "The cat sat on teh mat.");
    EXPECT_EQ(dialog.GetWord(), "teh");
    EXPECT_TRUE(dialog.isVisible());

    KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), CNBSpellCheckDlg::kCanceled);
}

TEST_F(SpellCheckDlgTest, CheckRemembersItsAnswersAndKeepsOffsetsAfterChanges) {
    // A lexicon's own change comes first, without asking.
    m_pUser->AddWord("recieve", nbspell::kActionAutoChange, "receive");
    CNBSpellCheckDlg dialog(nullptr, m_session, nullptr,
                            "We recieve Zorbl. Zorbl met Zorbl. It is is done. Mavv saw Mavv.");
    auto* problem = Control<QLabel>(&dialog, CNBSpellCheckDlg::kIdProblem);
    auto* context = Control<QTextEdit>(&dialog, CNBSpellCheckDlg::kIdContext);
    auto* changeTo = Control<QLineEdit>(&dialog, CNBSpellCheckDlg::kIdChangeTo);

    ASSERT_TRUE(dialog.Start());
    EXPECT_EQ(dialog.GetWord(), "Zorbl");
    EXPECT_EQ(problem->text().toStdString(), "Not in dictionary:");
    // The context comes from the corrected copy, so it already reads "receive".
    EXPECT_EQ(context->toPlainText().toStdString(), "We receive Zorbl.");
    // No user lexicon: nothing to add to.
    EXPECT_FALSE(Control<QPushButton>(&dialog, CNBSpellCheckDlg::kIdAdd)->isEnabled());
    // The two later copies of "Zorbl" are passed over, and the next stop is the second "is".
    dialog.IgnoreAll();

    EXPECT_EQ(dialog.GetWord(), "is");
    EXPECT_EQ(problem->text().toStdString(), "Doubled word:");
    EXPECT_EQ(changeTo->text().toStdString(), "");
    // The empty field removes "is" and the blank before it. The text gets three bytes shorter, so
    // finding "Mavv" next shows that the offsets were taken anew.
    dialog.Change();

    EXPECT_EQ(dialog.GetWord(), "Mavv");
    EXPECT_EQ(context->toPlainText().toStdString(), "Mavv saw Mavv.");
    changeTo->setText("Mark");
    // The first "Mavv" is changed directly, the second by the stored rule on the way to the end of
    // the text. The dialog was never shown, yet its result is set.
    dialog.ChangeAll();
    EXPECT_EQ(dialog.result(), CNBSpellCheckDlg::kFinished);
    EXPECT_EQ(dialog.GetWord(), "");
    EXPECT_EQ(Text(dialog), "We receive Zorbl. Zorbl met Zorbl. It is done. Mark saw Mark.");
}

TEST_F(SpellCheckDlgTest, NothingToAskOpensNoDialog) {
    m_pUser->AddWord("teh", nbspell::kActionAutoChange, "the");
    CNBSpellCheckDlg dialog(nullptr, m_session, m_pUser.get(), "teh end");
    // Had the dialog opened, Check would wait in exec for input and this test would not return.
    EXPECT_EQ(dialog.Check(), CNBSpellCheckDlg::kFinished);
    EXPECT_EQ(Text(dialog), "the end");
}

}  // namespace
