// The opened project's spell checking and its small dialogs, against the
// account server and the issue server as make run starts them: the engine's
// files in the private folder and gone after logoff, the person's words in
// the user lexicon, a check through the document, a set-up that fails
// without closing the project; the lock holder and project information
// dialogs filled from the real project.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/project_info_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/spell_language.h"
#include "model/users/user.h"
#include "platform/spell/spell_engine.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_project_document_test {

// The language ID built from the two letters; the tests compare it with the settings file and with
// the document's spelling state.
constexpr int16_t kAmerican = SpellLanguageId('a', 'm');
constexpr char kFileNotFound[] = "The file specified in a parameter does not exist";

class ProjectDocumentTest : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // Checked before the client exists, so a machine without the dictionary gets a hint on
        // what to install instead of a row of spelling failures.
        ASSERT_TRUE(PathExists(std::string(CNBHeadlessClient::kDictionary) + ".dic"))
            << "scripts/install-deps installs hunspell-en-us";
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    }
    void TearDown() override {
        // The client goes first, while the servers it may still be logged on to have not yet been
        // torn down by the base class.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    bool LogOnAsAdministrator() {
        return m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword());
    }

    // A user of its own with personal words, made by the administrator; the
    // client is then logged on as that user.
    void LogOnWithWords(const std::vector<const char*>& words) {
        // Static, so the count goes on across the tests of one process, and the process ID keeps
        // runs apart. Process 4711 makes "words4711-1", then "words4711-2".
        static int32_t s_nUsers = 0;
        const std::string login =
            "words" + std::to_string(getpid()) + "-" + std::to_string(++s_nUsers);
        ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
        const auto* me = dynamic_cast<const CUser*>(
            Doc().GetItem(kItemKindUser, Doc().GetUserID(), kItemModeView, nullptr));
        ASSERT_NE(me, nullptr);
        // Starting from a copy of the administrator's own record supplies the fields that are not
        // set below. The looked-up record is const and is left alone.
        std::unique_ptr<CUser> user = me->CreateCopy();
        // Takes the place of the administrator's ID, so that the copy is saved as a user of its
        // own.
        user->SetRecordID(-1);
        user->SetLoginName(login.c_str());
        user->SetFirstName("Speller");
        user->SetLastName(login.c_str());
        user->SetPassword("words-pass");
        user->SetGlobal(true);
        user->SetActive(true);
        user->SetEnabled(true);
        CUserLexiconInfo& lexicon = user->GetLexiconInfo();
        // The copy may bring along the administrator's words, which would mix with those of the
        // test. Language 0 means that the person chose none, and the project's language applies.
        lexicon.GetWords().EmptyListAndDeleteContents();
        lexicon.SetLanguageId(0);
        for (const char* word : words) {
            lexicon.GetWords().AddWord(word);
        }
        user->SetLexiconChanged(true);
        // After release the pointer is empty, so the user must not be touched from here on.
        ASSERT_TRUE(Doc().SaveItem(kItemKindUser, user.release(), true, false, nullptr));
        ASSERT_TRUE(m_client->CloseProject());
        // Drops what the administrator's logon may have shown, so the tests can check that the new
        // user's own logon brought up no message.
        m_client->m_boxes.Clear();
        ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), login, "words-pass")) << m_client->Failure();
    }

    // The words a check through the document reports, in text order.
    std::vector<std::string> Reported(const char* text) {
        std::vector<std::string> words;
        nbspell::CNBSpellSession* session = Doc().GetSpellSession();
        // A missing session or a block that cannot be opened yields a marker word, because an
        // empty list would look like a text without mistakes.
        if (session == nullptr || session->OpenBlock(text) < 0) {
            return {"<no session>"};
        }
        nbspell::CNBSpellWordResult word;
        // A positive result means another word was reported; zero or a negative value ends the
        // loop.
        while (session->CheckNextWord(word) > 0) {
            words.push_back(word.m_strWord);
        }
        return words;
    }

    std::string SpellFile(const CNBString& name) {
        // Folder and name are joined as they are, so the folder has to end with its separator.
        return std::string(Doc().GetSpellCheckInfo().m_strFolder.GetText()) + name.GetText();
    }

    // Declared before the client, which is built on its path, so the folder is also removed after
    // the client is gone.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
};

TEST_F(ProjectDocumentTest, TheLogonSetsUpTheFilesAndAChecksKnowsThePersonsWordsUntilLogoff) {
    LogOnWithWords({"Zorblat", "Nimbrafy"});
    // The text after << is evaluated only when the check fails, and then the list has at least one
    // entry, so front() is valid.
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    const CClientSpellCheckInfo& info = Doc().GetSpellCheckInfo();
    EXPECT_EQ(info.m_strFolder.GetText(), m_client->GetTempFolder());
    // For user ID 2 this gives "_D1_U2_T". What follows the T in the file name is left open, so
    // the name is compared by its start alone.
    const std::string suffix =
        "_D1_U" + std::to_string(static_cast<uint32_t>(Doc().GetUserID())) + "_T";
    EXPECT_EQ(std::string(info.m_strUserLexicon.GetText()).rfind("user" + suffix, 0), 0u);
    // The settings file is stored with its full path, the lexicons by name. The paths are copied
    // here because they are needed again after CloseProject, when the document can no longer be
    // asked.
    const std::vector<std::string> files = {info.m_strSettingsFile.GetText(),
                                            SpellFile(info.m_strUserLexicon),
                                            SpellFile(info.m_strSystemLexicon)};
    for (const std::string& file : files) {
        EXPECT_TRUE(PathExists(file)) << file;
    }
    // The words were added the other way round, so this expects a sorted file, with CR LF after
    // each word.
    EXPECT_EQ(ReadWholeFile(files[1]), "Nimbrafy\r\nZorblat\r\n");
    // The person chose no language: the project's.
    const std::string settings = ReadWholeFile(files[0]);
    EXPECT_NE(settings.find("Language=" + std::to_string(kAmerican) + "\n"), std::string::npos)
        << settings;
    // The line end belongs to the search: without it, a depth of 500 would match as well.
    EXPECT_NE(settings.find("SuggestDepth=50\n"), std::string::npos) << settings;
    EXPECT_EQ(Doc().GetSpellingState().GetMainLexiconFiles(),
              std::vector<std::string>{m_client->GetModuleFolder() + "lexicons/" +
                                       CNBHeadlessClient::kAmericanLexicon});

    EXPECT_EQ(Reported("Zorblat wrote a wrod about Nimbrafy."), std::vector<std::string>{"wrod"});

    ASSERT_TRUE(m_client->CloseProject());
    for (const std::string& file : files) {
        EXPECT_FALSE(PathExists(file)) << file;
    }
}

TEST_F(ProjectDocumentTest, AFailingSetUpShowsTheEnginesTextAndTheProjectStaysOpen) {
    struct Case {
        const char* what;
        // Files of the program folder's lexicons/; none: no such folder.
        std::vector<std::pair<const char*, const char*>> lexicons;
        bool folder;
        const char* text;
    };
    // The first two cases expect the same text from different causes: no folder at all, and a
    // lexicon file naming a dictionary that does not exist. The third has a readable file whose
    // action code after the tab is not accepted.
    const Case cases[] = {
        {"no lexicons folder", {}, false, kFileNotFound},
        {"a dictionary that is not there",
         {{"ssceam2.clx", "/nonexistent/en_US\n"}},
         true,
         kFileNotFound},
        {"a text lexicon with a bad action",
         {{"ssceam.tlx", "word\tz\n"}},
         true,
         "The spell check action code is unrecognized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NBTempFolder program;
        if (c.folder) {
            std::filesystem::create_directory(program.Path("lexicons"));
        }
        for (const auto& [name, bytes] : c.lexicons) {
            WriteWholeFile(program.Path("lexicons/") + name, bytes);
        }
        // Set before the logon, because the spelling set-up runs during it. Root comes without the
        // closing slash that the module folder needs.
        m_client->SetModuleFolder(program.Root() + "/");
        m_client->m_boxes.Clear();
        ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
        ASSERT_EQ(m_client->m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_client->m_boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
        ASSERT_NE(m_client->GetDBDoc(), nullptr);
        EXPECT_EQ(m_client->m_panes[1].rfind("Logged in as: ", 0), 0u);
        // This is how a failed set-up shows itself to callers: the document is there and the user
        // is logged on, but there is no session, so each use of one needs a null check.
        EXPECT_EQ(Doc().GetSpellSession(), nullptr);
        // Logs off so that the next case begins with a fresh logon and its own set-up.
        EXPECT_TRUE(m_client->CloseProject());
    }
}

TEST_F(ProjectDocumentTest, NewSettingsReplaceTheWordsAndLanguageZeroTakesTheProjects) {
    LogOnWithWords({"Zorblat"});
    CUserLexiconInfo changed;
    changed.GetWords().AddWord("Frobnicate");
    changed.SetLanguageId(0);
    changed.SetLexiconSearch(2);
    // Capitals ignored, 0x800 asked for and 0x4000 not; American English
    // clears 0x800 and sets 0x80000 whatever the person asked.
    changed.SetOptionBits(0x4 | 0x800 | 0x100);
    ASSERT_TRUE(Doc().ApplyUserLexiconSettings(changed));
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();

    const CLexiconWordList& held = Doc().GetLexiconInfo().GetWords();
    // One entry, not two: the new settings replace the word from the logon instead of joining it.
    // The list counts from 1.
    ASSERT_EQ(held.GetEntryCount(), 1);
    EXPECT_STREQ(held.GetAt(1)->GetWord(), "Frobnicate");
    EXPECT_EQ(ReadWholeFile(SpellFile(Doc().GetSpellCheckInfo().m_strUserLexicon)),
              "Frobnicate\r\n");
    const CNBSpellingState& state = Doc().GetSpellingState();
    EXPECT_EQ(state.GetLanguageId(), kAmerican);
    EXPECT_EQ(state.GetSuggestDepth(), 70);
    const uint32_t options = state.GetOptions();
    // The mask limits the check to six bits. From the 0x904 asked for, 0x800 is dropped and
    // 0x80000 added, which leaves 0x80104; other bits may have any value.
    EXPECT_EQ(options & (0x1 | 0x4 | 0x100 | 0x4000 | 0x800 | 0x80000), 0x4u | 0x100 | 0x80000);
    const std::string settings = ReadWholeFile(state.GetSettingsFile());
    EXPECT_NE(settings.find("Options=" + std::to_string(options) + "\n"), std::string::npos)
        << settings;
    EXPECT_NE(settings.find("SuggestDepth=70\n"), std::string::npos) << settings;

    // Zorblat is unknown again now that its entry is gone, Frobnicate is known, and ZORBLAT is
    // passed over because words in capitals are ignored.
    EXPECT_EQ(Reported("Zorblat and Frobnicate, ZORBLAT"), std::vector<std::string>{"Zorblat"});
    EXPECT_TRUE(m_client->CloseProject());
}

TEST_F(ProjectDocumentTest, WordsForTheUserLexiconAreAddedByTheServer) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    CLexiconWordList words;
    words.AddWord("Zorblat");
    EXPECT_TRUE(Doc().AddWordsToUserLexicon(words));
    EXPECT_TRUE(m_client->m_boxes.Boxes().empty());
    ASSERT_NE(m_client->GetDBDoc(), nullptr) << "the project stays open";
    EXPECT_TRUE(m_client->CloseProject());
}

QString Text(QWidget* dialog, int32_t id) {
    QWidget* control = NBFindControl(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        return edit->toPlainText();
    }
    return QStringLiteral("<none>");
}

bool Shown(QWidget* dialog, int32_t id) {
    // Asks whether the control would show if the dialog did, so the answer does not depend on the
    // dialog's own state on the screen.
    return NBFindControl(dialog, id)->isVisibleTo(dialog);
}

TEST_F(ProjectDocumentTest, TheLockHolderDialogNamesTheTableAndTheHolderFromTheProject) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    const int32_t me = Doc().GetUserID();
    CNBString myName;
    ASSERT_TRUE(Doc().GetLookup()->GetUserName(myName, me));
    const int32_t other = me + 1000;  // no such user

    // Serves just as the source of one lock time. Each case copies it into its own lock, so the
    // formatted date and time hold for all of them, even if a minute passes in between.
    CRecordLock lock(-1, NBKindCode("ntfy"), me, 5);
    CNBString date;
    CNBString time;
    lock.GetLockTime().FormatLocalDate(date);
    lock.GetLockTime().FormatLocalTime(time, false, false);

    struct Case {
        const char* what;
        bool document;
        int32_t kind;
        int32_t holder;
        int32_t current;
        // Empty: the default text stays (hidden in the compact form).
        std::string message;
        bool own;
        std::string name;
        bool compact;
    };
    const std::string tableLocked =
        "A project lock could not be obtained for this action because the ";
    // The last column marks the compact form, expected for a locked record and when there is no
    // document. Without a document even a real user's ID gives "<unknown>", as there is no project
    // to look it up in. The own-session row has the same holder and current user, so it names
    // nobody.
    const Case cases[] = {
        {"notification rules", true, NBKindCode("ntfy"), me, other,
         tableLocked + "system notification rules table is already locked.", false,
         myName.GetText(), false},
        {"a label macro", true, NBKindCode("prio"), other, me,
         tableLocked + "priority name table is already locked.", false, "<unknown>", false},
        {"own session", true, NBKindCode("dbop"), me, me,
         tableLocked + "project option table is already locked.", true, "", false},
        {"record lock", true, NBKindCode("dfct"), me, other, "", false, myName.GetText(), true},
        {"no document", false, NBKindCode("ntfy"), me, other, "", false, "<unknown>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordLock held(7, c.kind, c.holder, 5);
        held.GetLockTime() = lock.GetLockTime();
        CLockedDlg dialog(c.document ? &Doc() : nullptr, &held, c.current);
        dialog.show();
        EXPECT_EQ(Shown(&dialog, CLockedDlg::kIdMessage), !c.compact);
        EXPECT_EQ(Shown(&dialog, CLockedDlg::kIdIcon), !c.compact);
        if (!c.compact) {
            EXPECT_EQ(NBFromQString(Text(&dialog, CLockedDlg::kIdMessage)).GetText(), c.message);
        }
        // The own-session note and the two holder controls exclude each other; exactly one of the
        // two sets may be visible.
        EXPECT_EQ(Shown(&dialog, CLockedDlg::kIdOwnSession), c.own);
        EXPECT_EQ(Shown(&dialog, CLockedDlg::kIdLockedBy), !c.own);
        EXPECT_EQ(Shown(&dialog, CLockedDlg::kIdLockedByLabel), !c.own);
        if (!c.own) {
            EXPECT_EQ(NBFromQString(Text(&dialog, CLockedDlg::kIdLockedBy)).GetText(), c.name);
        }
        EXPECT_EQ(NBFromQString(Text(&dialog, CLockedDlg::kIdDate)), date);
        EXPECT_EQ(NBFromQString(Text(&dialog, CLockedDlg::kIdTime)), time);
    }
    EXPECT_TRUE(m_client->CloseProject());
}

// Checks the dialog as DoModal runs it and closes it with OK.
class CInspectingRunner : public CNBModalRunner {
public:
    // Installs itself for its lifetime and remembers the runner it replaced, which the destructor
    // puts back. Nested runners therefore have to end in reverse order.
    CInspectingRunner() : m_pPrevious(NBSetModalRunner(this)) {}
    ~CInspectingRunner() override { NBSetModalRunner(m_pPrevious); }
    int32_t Run(QDialog& dialog) override {
        dialog.show();
        for (const int32_t id : {CProjectInfoDialog::kIdName, CProjectInfoDialog::kIdDescription,
                                 CProjectInfoDialog::kIdCreationDate}) {
            // The texts are copied while the dialog is open, so the test can compare them after
            // DoModal has returned. They are stored in the order of the IDs above: name,
            // description, creation date.
            m_texts.push_back(NBFromQString(Text(&dialog, id)).GetText());
        }
        dialog.accept();
        return kIdOk;
    }
    std::vector<std::string> m_texts;

private:
    CNBModalRunner* m_pPrevious;
};

TEST_F(ProjectDocumentTest, TheProjectInformationShowsTheProjectsOptions) {
    ASSERT_TRUE(LogOnAsAdministrator()) << m_client->Failure();
    // A reference into the open project, so it must not be used after CloseProject.
    const CNBDbOptions& options = *Doc().GetProjectOptions();
    CNBString created;
    options.GetDate(kOptCreationDate).FormatLocalLongDateTime(created, false, false);
    ASSERT_FALSE(created.IsEmpty()) << "the project was made when the server first started";

    CInspectingRunner runner;
    CProjectInfoDialog dialog;
    dialog.SetDocument(&Doc());
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    QString description = NBToQString(options.GetText(kOptProjectDescription));
    // Qt's plain text control returns lines separated by \n alone, so a stored "a\r\nb" has to be
    // compared as "a\nb".
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(runner.m_texts,
              (std::vector<std::string>{options.GetText(kOptProjectName).GetText(),
                                        NBFromQString(description).GetText(), created.GetText()}));
    EXPECT_TRUE(m_client->CloseProject());
}

}  // namespace nb_project_document_test
