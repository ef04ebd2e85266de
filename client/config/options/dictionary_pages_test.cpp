// The dictionary and spell-check pages and the one-word dialog offscreen,
// over a user and project options built here, without a server: the words
// added, edited and deleted in the list and in the record, the user's
// changed-settings flag, the rights, and the check options' bits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/options/dictionary_pages.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_dictionary_pages_test {

using Page = CDictionaryUserOptionsPage;
using Word = CDictionaryAddWordDialog;
using Spell = CSpellCheckUserOptionsPage;

// Returns the words in the record's own order, which is the order of adding; Shown gives the
// sorted order of the widget.
std::vector<std::string> Words(const CLexiconWordList& list) {
    std::vector<std::string> words;
    for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
        words.push_back(list.GetAt(i)->GetWord());
    }
    return words;
}

// The step that types the word into the one-word dialog and presses OK.
CNBScriptedModalRunner::Step TypeWord(const char* word, std::string* title = nullptr,
                                      std::string* prompt = nullptr) {
    // The lambda copies the pointers, not the strings, so the word and the two result strings must
    // still exist when the runner takes the step.
    return [=](QDialog& dialog) {
        if (title != nullptr) {
            *title = dialog.windowTitle().toStdString();
        }
        if (prompt != nullptr) {
            *prompt = qobject_cast<QLabel*>(NBFindControl(&dialog, Word::kIdPrompt))
                          ->text()
                          .toStdString();
        }
        // The title and prompt are read above, before the click, since OK may close the dialog. If
        // the word is refused, the click returns with the dialog still open and the caller must
        // close it.
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, Word::kIdWord));
        edit->setText(QString::fromLatin1(word));
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdOk))->click();
    };
}

// The members' order counts: the application is built from the folder's root, so the folder comes
// first. The user lives for the whole test, so its words and flag carry over from one page to the
// next.
class DictionaryPagesTest : public ::testing::Test {
protected:
    // The words go straight into the record and not through a page, so the changed flag is not
    // raised by this setup.
    DictionaryPagesTest() {
        for (const char* word : {"kernel", "Nimbra", "daemon"}) {
            m_user.GetLexiconInfo().GetWords().AddWord(word);
        }
    }

    // Each call replaces m_document, so a page from an earlier call must not be used with its
    // document afterwards. SetUser comes before EnsureCreated because creating the page reads the
    // user, the mode and the rights.
    std::unique_ptr<Page> UserPage(const std::set<int32_t>& denied = {},
                                   int32_t mode = kConfigModeEdit) {
        m_document = nb_mail_options_test::MailProject(denied);
        auto page = std::make_unique<Page>();
        page->SetUser(m_document.get(), &m_user, mode);
        page->EnsureCreated();
        return page;
    }
    static QListWidget* List(Page& page) {
        return qobject_cast<QListWidget*>(NBFindControl(&page, Page::kIdWords));
    }
    static std::vector<std::string> Shown(Page& page) {
        std::vector<std::string> shown;
        for (int row = 0; row < List(page)->count(); ++row) {
            shown.push_back(List(page)->item(row)->text().toStdString());
        }
        return shown;
    }
    static void Select(Page& page, std::initializer_list<const char*> words) {
        // The page makes row 0 current when it is created, which also selects it. Without the
        // clearing, the first word would be edited or deleted along with the named ones.
        List(page)->clearSelection();
        for (const char* word : words) {
            // The word must be in the list in exactly this letter case, as at(0) needs a match.
            List(page)->findItems(word, Qt::MatchExactly).at(0)->setSelected(true);
        }
    }
    std::vector<std::string> UserWords() const { return Words(m_user.GetLexiconInfo().GetWords()); }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document;
    CUser m_user;
};

// Covers both ways of pointing a page at a record; the project page has no user at all, so its
// added word can land only in the options.
TEST_F(DictionaryPagesTest, TheFrameAndHelpFollowTheMode) {
    auto user = UserPage();
    EXPECT_EQ(qobject_cast<QGroupBox*>(NBFindControl(user.get(), Page::kIdWordsFrame))->title(),
              "User Dictionary Words");
    EXPECT_STREQ(user->GetHelpTopic(), Page::kUserHelpTopic);
    // The list sorts by character code, so the capital N comes before the small d and k, although
    // "kernel" was added first.
    EXPECT_EQ(Shown(*user), (std::vector<std::string>{"Nimbra", "daemon", "kernel"}));
    EXPECT_EQ(List(*user)->currentRow(), 0);

    CNBDbOptions options;
    options.GetLexiconInfo().GetWords().AddWord("widget");
    Page project;
    project.SetProjectOptions(m_document.get(), &options, kConfigModeEdit);
    project.EnsureCreated();
    EXPECT_TRUE(project.IsProjectMode());
    EXPECT_EQ(qobject_cast<QGroupBox*>(NBFindControl(&project, Page::kIdWordsFrame))->title(),
              "Custom Dictionary Words");
    EXPECT_STREQ(project.GetHelpTopic(), Page::kProjectHelpTopic);
    m_runner.Queue(TypeWord("gadget"));
    project.OnAdd();
    EXPECT_EQ(Words(options.GetLexiconInfo().GetWords()),
              (std::vector<std::string>{"widget", "gadget"}));
}

TEST_F(DictionaryPagesTest, AddTakesANewWordOnceInAnyLetterCase) {
    auto page = UserPage();
    std::string title;
    std::string prompt;
    // "KERNEL" differs from the stored "kernel" only in case, so AddWord refuses it: three words
    // stay and the flag stays down.
    m_runner.Queue(TypeWord("KERNEL", &title, &prompt));
    page->OnAdd();
    EXPECT_EQ(title, "Add Word");
    EXPECT_EQ(prompt, "Add the following word to the dictionary:");
    EXPECT_FALSE(m_user.IsLexiconChanged());
    EXPECT_EQ(Shown(*page).size(), 3u);

    // An empty word gets through the dialog's OK but is dropped by OnAdd. The tab word after it is
    // taken, because the dialog looks for the space character alone. Only that second word brings
    // the count to four.
    m_runner.Queue(TypeWord(""));
    page->OnAdd();
    m_runner.Queue(TypeWord("tab\tword"));
    page->OnAdd();
    EXPECT_TRUE(m_user.IsLexiconChanged());
    EXPECT_EQ(UserWords(), (std::vector<std::string>{"kernel", "Nimbra", "daemon", "tab\tword"}));
    EXPECT_EQ(Shown(*page).size(), 4u);
}

TEST_F(DictionaryPagesTest, AWordWithASpaceIsRefusedByTheDialog) {
    auto page = UserPage();
    bool stayed = false;
    // The refusal keeps the modal dialog open, so this step has to press Cancel itself or OnAdd
    // would not return.
    m_runner.Queue([&](QDialog& dialog) {
        TypeWord("two words")(dialog);
        stayed = dialog.isVisible();
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&dialog, Word::kIdWord));
        // The refused text stays in the field, fully selected, so that typing replaces it.
        EXPECT_EQ(edit->selectedText(), "two words");
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdCancel))->click();
    });
    page->OnAdd();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Word::kSpaceText});
    EXPECT_EQ(UserWords().size(), 3u);
    EXPECT_FALSE(m_user.IsLexiconChanged());
}

TEST_F(DictionaryPagesTest, EditReplacesAChangedSpellingInTheListAndTheRecord) {
    auto page = UserPage();
    Select(*page, {"kernel"});
    std::string title;
    std::string prompt;
    // OK with the same spelling must leave the record and the flag alone.
    m_runner.Queue(TypeWord("kernel", &title, &prompt));
    page->OnEdit();
    EXPECT_EQ(title, "Edit Word");
    EXPECT_EQ(prompt, "Enter new spelling for: kernel");
    EXPECT_FALSE(m_user.IsLexiconChanged());

    Select(*page, {"kernel", "daemon"});
    // The answers are queued in row order, not in the order given to Select. The rows are Nimbra,
    // daemon, kernel, so "demon" answers for daemon and "Kernel" for kernel.
    m_runner.Queue(TypeWord("demon"));
    m_runner.Queue(TypeWord("Kernel"));
    page->OnEdit();
    EXPECT_TRUE(m_user.IsLexiconChanged());
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"Kernel", "Nimbra", "demon"}));
    // The record starts as kernel, Nimbra, daemon. An edit removes the old word and appends the
    // new one, which gives kernel, Nimbra, demon after the first and Nimbra, demon, Kernel after
    // the second.
    EXPECT_EQ(UserWords(), (std::vector<std::string>{"Nimbra", "demon", "Kernel"}));

    // A spelling another entry already has in another case is listed once.
    Select(*page, {"demon"});
    // "demon" is removed first, then "NIMBRA" is refused because "Nimbra" is held already. Two
    // words remain, and the older spelling is the one kept.
    m_runner.Queue(TypeWord("NIMBRA"));
    page->OnEdit();
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"Kernel", "Nimbra"}));
    EXPECT_EQ(UserWords(), (std::vector<std::string>{"Nimbra", "Kernel"}));
}

TEST_F(DictionaryPagesTest, DeleteAsksThenRemovesTheSelectedWords) {
    auto page = UserPage();
    List(*page)->clearSelection();
    // With nothing selected, Yes still raises the flag, as it is set before the rows are looked
    // at, but all three words stay.
    m_boxes.QueueAnswer(kIdYes);
    page->OnDelete();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Page::kDeleteQuestion});
    EXPECT_TRUE(m_user.IsLexiconChanged());
    EXPECT_EQ(UserWords().size(), 3u);

    // The flag is lowered by hand so that the next check shows that answering No leaves it down.
    m_user.SetLexiconChanged(false);
    Select(*page, {"kernel", "daemon"});
    m_boxes.QueueAnswer(kIdNo);
    page->OnDelete();
    EXPECT_FALSE(m_user.IsLexiconChanged());
    EXPECT_EQ(UserWords().size(), 3u);

    // Removing the last words must also turn Edit and Delete off, which only an emptied list does
    // here.
    Select(*page, {"kernel", "daemon", "Nimbra"});
    m_boxes.QueueAnswer(kIdYes);
    page->OnDelete();
    EXPECT_TRUE(UserWords().empty());
    EXPECT_EQ(List(*page)->count(), 0);
    EXPECT_FALSE(NBFindControl(page.get(), Page::kIdEdit)->isEnabled());
    EXPECT_FALSE(NBFindControl(page.get(), Page::kIdDelete)->isEnabled());
}

TEST_F(DictionaryPagesTest, RightsAndViewModeDecideWhatMayChange) {
    // One row holds the denied rights, the mode, and whether the main dictionary and the word
    // controls should then be enabled.
    struct Case {
        std::set<int32_t> denied;
        int32_t mode;
        bool dictionary;
        bool words;
    };
    // Denying the words right leaves the main dictionary usable, while denying the check right
    // locks both. View mode locks both even with every right.
    const Case cases[] = {
        {{}, kConfigModeEdit, true, true},
        {{kSpellPagesWordsRight}, kConfigModeEdit, true, false},
        {{kSpellPagesCheckRight}, kConfigModeEdit, false, false},
        {{}, kConfigModeView, false, false},
    };
    for (const Case& c : cases) {
        auto page = UserPage(c.denied, c.mode);
        EXPECT_EQ(NBFindControl(page.get(), Page::kIdMainDictionary)->isEnabled(), c.dictionary);
        for (int32_t id : {Page::kIdWords, Page::kIdAdd, Page::kIdEdit, Page::kIdDelete}) {
            EXPECT_EQ(NBFindControl(page.get(), id)->isEnabled(), c.words) << id;
        }
        // The handlers do nothing where the buttons are off.
        if (c.words) {
            m_runner.Queue(TypeWord("extra"));
            m_boxes.QueueAnswer(kIdYes);
        }
        const size_t boxes = m_boxes.Texts().size();
        page->OnAdd();
        Select(*page, {"kernel"});
        page->OnDelete();
        EXPECT_TRUE(m_runner.AllStepsTaken());
        EXPECT_EQ(m_user.IsLexiconChanged(), c.words) << c.mode;
        if (c.words) {
            // Adding "extra" and deleting "kernel" turns kernel, Nimbra, daemon into Nimbra,
            // daemon, extra.
            EXPECT_EQ(UserWords(), (std::vector<std::string>{"Nimbra", "daemon", "extra"}));
            // Puts the three words back for the following cases, which share m_user. "kernel" is
            // now last, which does no harm because those cases check only the count.
            m_user.GetLexiconInfo().GetWords().RemoveWord("extra");
            m_user.GetLexiconInfo().GetWords().AddWord("kernel");
        } else {
            EXPECT_EQ(UserWords().size(), 3u);
            EXPECT_EQ(m_boxes.Texts().size(), boxes);
        }
        m_user.SetLexiconChanged(false);
    }
}

TEST_F(DictionaryPagesTest, SpellCheckPageSetsOnlyItsBitsAndFlagsAChange) {
    m_document = nb_mail_options_test::MailProject({});
    CUserLexiconInfo& info = m_user.GetLexiconInfo();
    // 0x1 and 0x4000 on, a bit the page does not show (0x20) too.
    info.SetOptionBits(0x1 | 0x4000 | 0x20);
    info.SetLexiconSearch(2);
    Spell page;
    page.SetUser(m_document.get(), &m_user, kConfigModeEdit);
    page.EnsureCreated();
    // The index is the place in the page's option table, not a bit number: box 7 stands for 0x4000
    // and box 4 for 0x40000.
    auto box = [&](int32_t i) {
        return qobject_cast<QCheckBox*>(NBFindControl(&page, Spell::kIdFirstOption + i));
    };
    auto radio = [&](int32_t i) {
        return qobject_cast<QRadioButton*>(NBFindControl(&page, Spell::kIdFirstSuggestion + i));
    };
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_FALSE(box(1)->isChecked());
    EXPECT_TRUE(box(7)->isChecked());
    EXPECT_TRUE(radio(2)->isChecked());

    // A save without edits must give back the same bits, the hidden 0x20 among them, and leave the
    // flag down.
    page.DoDataExchange(true);
    EXPECT_FALSE(m_user.IsLexiconChanged());
    EXPECT_EQ(info.GetOptionBits(), 0x1 | 0x4000 | 0x20);

    box(0)->setChecked(false);
    box(4)->setChecked(true);  // domain names
    box(6)->setChecked(true);  // doubled words
    // Checking radio 0 releases radio 2, since the three exclude one another; the save then finds
    // 0 as the chosen mode.
    radio(0)->setChecked(true);
    page.DoDataExchange(true);
    EXPECT_TRUE(m_user.IsLexiconChanged());
    // From 0x4021, clearing 0x1 and setting 0x40000 and 0x100 leaves 0x44120, with 0x4000 and 0x20
    // untouched.
    EXPECT_EQ(info.GetOptionBits(), 0x40000 | 0x100 | 0x4000 | 0x20);
    EXPECT_EQ(info.GetLexiconSearch(), 0);

    // The page is locked in two separate ways: in edit mode without the check right, and in view
    // mode with nothing denied.
    for (const std::set<int32_t>& denied :
         {std::set<int32_t>{kSpellPagesCheckRight}, std::set<int32_t>{}}) {
        auto document = nb_mail_options_test::MailProject(denied);
        Spell locked;
        locked.SetUser(document.get(), &m_user, denied.empty() ? kConfigModeView : kConfigModeEdit);
        locked.EnsureCreated();
        for (int32_t i = 0; i < Spell::kOptionCount; ++i) {
            EXPECT_FALSE(NBFindControl(&locked, Spell::kIdFirstOption + i)->isEnabled());
        }
        EXPECT_FALSE(NBFindControl(&locked, Spell::kIdFirstSuggestion)->isEnabled());
    }
}

}  // namespace nb_dictionary_pages_test
