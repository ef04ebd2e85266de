/*
 * Tests the cvs wrapper on two levels. The first tests feed fixed text to the parsers and to the
 * output judge, so they start no cvs process and pin down the parsing rules alone. The
 * fixture-based ones run real cvs on a repository and working copy made for each test, while a
 * recorder collects the argument vector of each tool run; several tests judge the number of runs
 * as well as the answer. The last group repeats this against a pserver, where a login and a logout
 * surround the commands and the password must stay out of the recorded arguments.
 */
#include "client/scc/tools/cvs_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <list>
#include <regex>
#include <string>
#include <vector>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_folder.h"

namespace nb_cvs_api_test {

// Copies a list into a vector so that one EXPECT_EQ checks count, order and content and prints
// both sides on failure. CNBStringList counts from 1, hence the loop from 1 up to and including
// GetCount().
std::vector<std::string> Strings(const CNBStringList& list) {
    std::vector<std::string> out;
    for (ArrayIndexT index = 1; index <= list.GetCount(); ++index) {
        out.emplace_back(list.GetAt(index)->GetText());
    }
    return out;
}

// Goes through a CNBStringList because GetFileNamesInFolder fills one. The result holds bare names
// such as "b.c" for "/wc/sub", without the folder in front.
std::vector<std::string> NamesIn(const CSCCSourceFileList& files, const std::string& folder) {
    CNBStringList names;
    files.GetFileNamesInFolder(folder.c_str(), names);
    return Strings(names);
}

std::vector<std::string> FoldersOf(const CSCCSourceFileList& files) {
    CNBStringList folders;
    files.GetFolders(folders);
    return Strings(folders);
}

// What cvs wrote on stderr for these failures, and what the result says.
struct PhraseCase {
    // Written to the error file while the output file stays empty, so this text alone decides the
    // row.
    const char* text;
    int32_t code;
    const char* message;  // null: the result's own text of the code
};

// Two rows end with the same "correct above errors first!" line yet expect different codes, so the
// line before it has to decide. The upper-case row shows that matching ignores case. The last row
// holds no known phrase: it falls back to the general cvs error, whose message is "CVS error
// encountered: " followed by the whole error text, its line break included.
const PhraseCase kPhraseCases[] = {
    {"cvs checkout: cannot find module `nosuch' - ignored\n", kSCCResultFileNotInProvider,
     "File does not exist in the SCC provider"},
    {"cvs commit: nothing known about `x.c'\ncvs [commit aborted]: correct above errors first!\n",
     kSCCResultFileNotInProvider, nullptr},
    {"cvs [history aborted]: unknown method in CVSroot\n", kSCCResultCvsError,
     "Connection failed because of unknown authentication method."},
    {"cvs [history aborted]: /nowhere/CVSROOT: No such file or directory\n",
     kSCCResultInvalidDatabase, "Unable to log into SCC provider"},
    {"cvs [log aborted]: authorization failed: server 127.0.0.1 rejected access to /r for user "
     "bob\n",
     kSCCResultInvalidPassword, "Unable to log into SCC provider"},
    {"cvs server: warning: absolute pathname `/x/a.c' illegal for server\n",
     kSCCResultCvsAbsolutePaths, nullptr},
    // One phrase of the pair is not enough: a later row decides.
    {"cvs log: absolute pathname `/x/a.c': No such file or directory\n", kSCCResultInvalidFilePath,
     "The file path was invalid."},
    {"cvs commit: Up-to-date check failed for `a.c'\ncvs [commit aborted]: correct above errors "
     "first!\n",
     kSCCResultOutOfDate, "Cannot check in file, it is out of date."},
    {"CVS COMMIT: UP-TO-DATE CHECK FAILED FOR `A.C'\n", kSCCResultOutOfDate, nullptr},
    {"cvs [login aborted]: connect to 127.0.0.1(127.0.0.1):1 failed: Connection refused\n",
     kSCCResultLoginFailed, "Unable to log into SCC provider"},
    {"cvs commit: \"commit\" requires write access to the repository\n",
     kSCCResultCheckinPermission, nullptr},
    {"cvs: Unknown command: `frob'\n", kSCCResultCvsError,
     "The CVS command was unable to be executed because of improper command syntax."},
    {"cvs update: move away `a.c'; it is in the way\n", kSCCResultCvsError,
     "CVS error encountered: cvs update: move away `a.c'; it is in the way\n"},
};

TEST(CvsErrorPhrases, EachRecordedTextGivesItsCodeAndMessage) {
    for (const PhraseCase& row : kPhraseCases) {
        SCOPED_TRACE(row.text);
        NBTempFolder folder;
        const std::string out = folder.Path("out");
        const std::string err = folder.Path("err");
        // The output has to be empty here. With any line of normal output the same error text
        // would not be looked at, as the next test shows.
        WriteWholeFile(out, "");
        WriteWholeFile(err, row.text);
        CNBCvsApi cvs("/r", "", "");
        CSCCIResult result;
        EXPECT_FALSE(cvs.CheckCommandOutput(out.c_str(), err.c_str(), &result));
        EXPECT_EQ(result.GetCode(), row.code);
        // The provider code repeats the result code; a phrase fills both with the same value.
        EXPECT_EQ(result.GetProviderCode(), row.code);
        if (row.message) {
            EXPECT_EQ(std::string(result.GetMessage().GetText()), row.message);
        }
    }
}

// Rules for one finished run: any output means success even when cvs also complained, two empty
// files mean success too, and error text counts as a failure only when the output is empty. So "U
// a.c" beside a "move away" complaint passes, while the odd error text on its own fails.
TEST(CvsErrorPhrases, OutputDecidesBeforeErrorOutput) {
    struct Case {
        const char* out;
        const char* err;
        bool passes;
    };
    const Case cases[] = {
        {"U a.c\n", "cvs update: move away `b.c'; it is in the way\n", true},
        {"", "", true},
        {"", "cvs update: something odd\n", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.err);
        NBTempFolder folder;
        WriteWholeFile(folder.Path("out"), row.out);
        WriteWholeFile(folder.Path("err"), row.err);
        CNBCvsApi cvs("/r", "", "");
        CSCCIResult result;
        EXPECT_EQ(
            cvs.CheckCommandOutput(folder.Path("out").c_str(), folder.Path("err").c_str(), &result),
            row.passes);
        EXPECT_EQ(result.GetCode(), row.passes ? kSCCResultOk : kSCCResultCvsError);
    }
    // No output file: the run never started, and the result keeps what it had.
    CNBCvsApi cvs("/r", "", "");
    CSCCIResult result;
    // Preset to a code that neither a pass nor a cvs error would leave behind, so finding it again
    // afterwards proves that the call with empty paths did not touch the result.
    result.Set(kSCCResultInvalidParameter, 0, "", nullptr);
    EXPECT_FALSE(cvs.CheckCommandOutput(CNBString(), CNBString(), &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);
}

TEST(CvsCommandParts, RootsNamesAndComments) {
    // The password written in a root stays off the command line.
    struct RootCase {
        const char* root;
        const char* password;
        const char* onCommandLine;
        const char* loginPassword;
    };
    // The password given to the constructor wins over one written in the root: with "field" and
    // "secret" both present, login gets "field". Removing the written one must keep the port, as
    // in "host:2401/repo". A colon alone marks no password: in ":pserver:host:/repo" there is no
    // user part, and "ann@host:/repo" is no pserver root, so both pass through unchanged.
    const RootCase roots[] = {
        {":pserver:ann@host:/repo", "pw", ":pserver:ann@host:/repo", "pw"},
        {":pserver:ann:secret@host:2401/repo", "", ":pserver:ann@host:2401/repo", "secret"},
        {":pserver:ann:secret@host:/repo", "field", ":pserver:ann@host:/repo", "field"},
        {":pserver:host:/repo", "", ":pserver:host:/repo", ""},
        {"/var/lib/cvs", "", "/var/lib/cvs", ""},
        {"ann@host:/repo", "", "ann@host:/repo", ""},
    };
    for (const RootCase& row : roots) {
        SCOPED_TRACE(row.root);
        CNBCvsApi cvs(row.root, "ann", row.password);
        EXPECT_STREQ(cvs.BuildRootOption().GetText(), row.onCommandLine);
        EXPECT_STREQ(cvs.GetLoginPassword().GetText(), row.loginPassword);
    }

    struct NameCase {
        const char* file;
        const char* folder;
        const char* name;
    };
    // The folder matches with or without its closing separator, and a backslash in the rest
    // becomes "/". "/wc2/a.c" begins with the text "/wc" but goes on with "2" instead of a
    // separator, so the whole path is kept, as it is for an empty folder. "-x.c" gets "./" in
    // front because cvs would otherwise read it as an option.
    const NameCase names[] = {
        {"/wc/a.c", "/wc", "a.c"},
        {"/wc/sub/b.c", "/wc/", "sub/b.c"},
        {"/wc/sub\\b.c", "/wc", "sub/b.c"},
        // Only a leading folder ending at a separator counts.
        {"/wc2/a.c", "/wc", "/wc2/a.c"},
        {"/x/wc/a.c", "/wc", "/x/wc/a.c"},
        {"/wc/-x.c", "/wc", "./-x.c"},
        {"/wc/a.c", "", "/wc/a.c"},
    };
    for (const NameCase& row : names) {
        SCOPED_TRACE(row.file);
        EXPECT_STREQ(CNBCvsApi::BuildRelativeName(row.file, row.folder).GetText(), row.name);
    }

    // Quotes, percent signs and the closing backslash come through without escaping, since the
    // comment travels as one element of an argument vector.
    EXPECT_STREQ(CNBCvsApi::PrepareComment("he said \"50%\" & left\\").GetText(),
                 "he said \"50%\" & left\\");
    // Each line break character turns into one blank of its own, so "\r\n" leaves two blanks and
    // "\n" one.
    EXPECT_STREQ(CNBCvsApi::PrepareComment("one\r\ntwo\nthree").GetText(), "one  two three");
}

// A "log -N -r" of a working copy as cvs writes it, dead files among them.
constexpr char kFileListLog[] =
    "\nRCS file: /r/proj/a.c,v\nWorking file: a.c\nhead: 1.2\nbranch:\nlocks: strict\n"
    "access list:\nkeyword substitution: kv\ntotal revisions: 2;\tselected revisions: 1\n"
    "description:\n----------------------------\nrevision 1.2\n"
    "date: 2026-03-02 11:00:00 +0000;  author: bob;  state: Exp;  lines: +1 -0;\nsecond\n"
    "=============================================================================\n"
    "\nRCS file: /r/proj/Attic/gone.c,v\nWorking file: gone.c\nhead: 1.2\nbranch:\n"
    "description:\n----------------------------\nrevision 1.2\n"
    "date: 2026-03-02 11:00:00 +0000;  author: bob;  state: dead;  lines: +0 -0;\ngone\n"
    "=============================================================================\n"
    "\nRCS file: /r/proj/sub/b.c,v\nWorking file: sub/b.c\nhead: 1.1\nbranch: 1.1.1\n"
    "description:\n----------------------------\nrevision 1.1.1.1\n"
    "date: 2026-03-01 10:00:00 +0000;  author: ann;  state: Exp;  lines: +0 -0;\nstart\n"
    "=============================================================================\n"
    "\nRCS file: /r/proj/../evil.c,v\nWorking file: ../evil.c\nhead: 1.1\nbranch:\n"
    "description:\n----------------------------\nrevision 1.1\n"
    "date: 2026-03-01 10:00:00 +0000;  author: eve;  state: Exp;\nx\n"
    "=============================================================================\n"
    "\nRCS file: /r/proj/Attic/last.c,v\nWorking file: last.c\nhead: 1.3\nbranch:\n"
    "description:\n----------------------------\nrevision 1.3\n"
    "date: 2026-03-03 09:00:00 +0000;  author: bob;  state: dead;  lines: +0 -0;\nlast\n"
    "=============================================================================\n";

// Of the five entries two remain. gone.c and last.c are dead, and last.c also checks that the
// final entry of the log is judged like the others. "../evil.c" is live, but joining it with "/wc"
// would lead out of the folder, so it is dropped. sub/b.c is filed under "/wc/sub" and not under
// "/wc" with a longer name.
TEST(CvsLogParsing, FileListSkipsDeadFilesAndNamesOutsideTheFolder) {
    CSCCSourceFileList files;
    CNBCvsApi::ParseFileList(kFileListLog, "/wc", &files);
    EXPECT_EQ(FoldersOf(files), (std::vector<std::string>{"/wc", "/wc/sub"}));
    EXPECT_EQ(NamesIn(files, "/wc"), std::vector<std::string>{"a.c"});
    EXPECT_EQ(NamesIn(files, "/wc/sub"), std::vector<std::string>{"b.c"});

    CNBString revision;
    // A log of several files holds several "head:" lines. The first one, 1.2 of a.c, is the
    // answer, not the 1.3 of the last entry.
    EXPECT_TRUE(CNBCvsApi::ParseHeadRevision(kFileListLog, &revision));
    EXPECT_STREQ(revision.GetText(), "1.2");
    // Text without a "head:" line, empty or not, has to answer false, so that a caller can tell a
    // missing revision from a real one.
    EXPECT_FALSE(CNBCvsApi::ParseHeadRevision("", &revision));
    EXPECT_FALSE(CNBCvsApi::ParseHeadRevision("cvs log: nothing here\n", &revision));
}

// A file's "log": the newest entry lacks its author, the imported one has a
// branch line before its comment.
constexpr char kHistoryLog[] =
    "\nRCS file: /r/proj/a.c,v\nWorking file: a.c\nhead: 1.3\nbranch:\nlocks: strict\n"
    "description:\n----------------------------\nrevision 1.3\n"
    "date: 2026-03-03 12:00:00 +0000;  state: Exp;\nno author here\n"
    "----------------------------\nrevision 1.2\n"
    "date: 2026-03-02 11:00:00 +0000;  author: bob;  state: Exp;  lines: +1 -0;  commitid: X1;\n"
    "fix the \"loop\"\nsecond line\n"
    "----------------------------\nrevision 1.1\n"
    "date: 2026-03-01 10:00:00 +0000;  author: ann;  state: Exp;\nbranches:  1.1.1;\n"
    "Initial revision\n"
    "----------------------------\nrevision 1.1.1.1\n"
    "date: 2026-03-01 10:00:00 +0000;  author: ann;  state: Exp;  lines: +0 -0;\nstart\n"
    "=============================================================================\n";

// The four lists are read side by side, so each revision must add one element to each of them, or
// a later user or date would slip to the wrong version. Revision 1.3 has no author: its user and
// its comment come out empty, while its version and date are kept.
TEST(CvsLogParsing, HistoryGivesEqualListsWithEmptyMissingFields) {
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList comments;
    CNBCvsApi::ParseHistory(kHistoryLog, &versions, &users, &dates, &comments);
    EXPECT_EQ(Strings(versions), (std::vector<std::string>{"1.3", "1.2", "1.1", "1.1.1.1"}));
    EXPECT_EQ(Strings(users), (std::vector<std::string>{"", "bob", "ann", "ann"}));
    EXPECT_EQ(Strings(dates),
              (std::vector<std::string>{"2026-03-03 12:00:00 +0000", "2026-03-02 11:00:00 +0000",
                                        "2026-03-01 10:00:00 +0000", "2026-03-01 10:00:00 +0000"}));
    // A comment of several lines keeps its inner line break and loses the last one. The "branches:
    // 1.1.1;" line of revision 1.1 belongs to cvs and stays out of the comment.
    EXPECT_EQ(Strings(comments), (std::vector<std::string>{"", "fix the \"loop\"\nsecond line",
                                                           "Initial revision", "start"}));
}

// A separator line with a dash too many holds a second separator one place
// on: an empty entry comes first, as a plain search of the log finds it.
TEST(CvsLogParsing, ASeparatorOverlappingTheNextGivesAnEmptyEntry) {
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList comments;
    CNBCvsApi::ParseHistory(
        "-----------------------------\nrevision 1.1\ndate: d;  author: ann;  state: Exp;\nc\n",
        &versions, &users, &dates, &comments);
    // The empty entry adds a blank to all four lists, so the real revision sits at the second
    // place in each of them and the lists still match.
    EXPECT_EQ(Strings(versions), (std::vector<std::string>{"", "1.1"}));
    EXPECT_EQ(Strings(users), (std::vector<std::string>{"", "ann"}));
    EXPECT_EQ(Strings(dates), (std::vector<std::string>{"", "d"}));
    EXPECT_EQ(Strings(comments), (std::vector<std::string>{"", "c"}));
}

// Real cvs over a repository of the test's own, the runner's argv recorded.
class CvsLocalTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the set-up, and gtest then skips the test body. The login mark
    // belongs to the whole process, so it is cleared lest an earlier test influence this one. The
    // recorder sees the wrapper's runs but not those started through m_repo.Cvs, which is why
    // tests can prepare the repository and still expect an empty m_argvs.
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        m_wc = m_repo.CheckOut("wc1");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        CNBCvsApi::ResetLoginInProgress();
        NBSetSCCRunnerArgvRecorder([this](const std::vector<std::string>& argv,
                                          const std::string&) { m_argvs.push_back(argv); });
    }
    // The recorder holds a pointer to this fixture, so it has to be removed before the object goes
    // away; a later tool run would otherwise write into a destroyed vector.
    void TearDown() override { NBSetSCCRunnerArgvRecorder({}); }

    // The working copy, or a file of it, as the wrapper takes it.
    const CNBString* Wc(const std::string& name = {}) {
        // The text is kept in a std::list because its elements do not move when more are added.
        // Calls such as GetFile(Wc("a.c"), Wc(), ...) hold two of these pointers at once, and a
        // growing vector could leave the first one dangling.
        m_texts.emplace_back((name.empty() ? m_wc : m_wc + "/" + name).c_str());
        return &m_texts.back();
    }
    // Searches inside each argument instead of comparing whole ones, so a password is also found
    // when it is part of a root.
    bool AnyArgvHolds(const std::string& text) const {
        for (const auto& argv : m_argvs) {
            for (const std::string& arg : argv) {
                if (arg.find(text) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }

    CNBFakeSccToolHome m_home;
    NBCvsRepository m_repo;
    std::string m_wc;
    // One entry per recorded run, in the order of the runs, with the program first and the file
    // name, where there is one, last.
    std::vector<std::vector<std::string>> m_argvs;
    std::list<CNBString> m_texts;
    // Collects message boxes. The failure tests expect none, because the wrapper reports through
    // the result and leaves showing it to the caller.
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(CvsLocalTest, ConnectionTestRunsHistoryOnTheLocalRoot) {
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCIResult result;
    EXPECT_TRUE(cvs.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    // A single run shows that a root on the local disk needs no login or logout around its
    // command.
    ASSERT_EQ(m_argvs.size(), 1u);
    EXPECT_EQ(m_argvs[0], (std::vector<std::string>{NBCvsRepository::CvsProgram(), "-q", "-d",
                                                    m_repo.Root(), "history"}));

    // An empty root is refused, and the code set beforehand must still be there afterwards rather
    // than a success or a cvs error.
    CNBCvsApi empty("", "", "");
    result.Set(kSCCResultInvalidParameter, 0, "", nullptr);
    EXPECT_FALSE(empty.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidParameter);

    // The folder does not exist, so real cvs writes its own complaint here. This checks that the
    // phrase table fits the installed program and not just the recorded texts.
    CNBCvsApi missing(m_repo.Path("nowhere").c_str(), "", "");
    EXPECT_FALSE(missing.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidDatabase);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(CvsLocalTest, FileListHoldsTheLiveFilesOfTheWorkingCopy) {
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCSourceFileList files;
    CSCCIResult result;
    EXPECT_TRUE(cvs.GetFileList(Wc(), &files, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    EXPECT_EQ(FoldersOf(files), (std::vector<std::string>{m_wc, m_wc + "/sub"}));
    EXPECT_EQ(NamesIn(files, m_wc), std::vector<std::string>{"a.c"});
    EXPECT_EQ(NamesIn(files, m_wc + "/sub"), std::vector<std::string>{"b.c"});
    ASSERT_FALSE(m_argvs.empty());
    // No path appears among the arguments: cvs runs inside the working copy and names files
    // relative to it, and the wrapper joins those names with the folder again.
    EXPECT_EQ(m_argvs.back(), (std::vector<std::string>{NBCvsRepository::CvsProgram(), "-q", "-d",
                                                        m_repo.Root(), "log", "-N", "-r"}));
}

TEST_F(CvsLocalTest, CheckInKeepsTheCommentAndMovesTheRevision) {
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CNBString revision;
    ASSERT_TRUE(cvs.GetFileRevision(Wc("a.c"), &revision));
    EXPECT_STREQ(revision.GetText(), "1.1");

    WriteWholeFile(m_wc + "/a.c", "int a = 2;\n");
    const CNBString comment("he said \"50%\" & left\\");
    CSCCIResult result;
    EXPECT_TRUE(cvs.CheckInFile(Wc("a.c"), Wc(), &comment, nullptr, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    ASSERT_TRUE(cvs.GetFileRevision(Wc("a.c"), &revision));
    EXPECT_STREQ(revision.GetText(), "1.2");

    // Reads the comment back through the repository helper and not through the wrapper, so a
    // mistake made both when writing and when parsing could not hide. The line breaks on either
    // side of the searched text prove that the comment fills a whole line.
    const NBCvsRun log = m_repo.Cvs({"-d", m_repo.Root(), "log", "-r1.2", "a.c"}, m_wc);
    EXPECT_NE(log.m_strOutput.find("\nhe said \"50%\" & left\\\n"), std::string::npos)
        << log.m_strOutput;

    // Several lines arrive as one.
    WriteWholeFile(m_wc + "/a.c", "int a = 3;\n");
    // The two lines are joined by a blank before the commit, so the log of revision 1.3 has to
    // hold "first second" on one line.
    const CNBString lines("first\nsecond");
    EXPECT_TRUE(cvs.CheckInFile(Wc("a.c"), Wc(), &lines, nullptr, &result));
    const NBCvsRun log3 = m_repo.Cvs({"-d", m_repo.Root(), "log", "-r1.3", "a.c"}, m_wc);
    EXPECT_NE(log3.m_strOutput.find("\nfirst second\n"), std::string::npos) << log3.m_strOutput;
}

TEST_F(CvsLocalTest, ModifiedUntilTheRepositoryVersionIsFetched) {
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCIResult result;
    EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    WriteWholeFile(m_wc + "/a.c", "int a = 9;\n");
    EXPECT_TRUE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    // Fetching discards the local edit: "int a = 9;" is replaced by the repository's "int a;", and
    // the file counts as unmodified again.
    EXPECT_TRUE(cvs.GetFile(Wc("a.c"), Wc(), &result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    EXPECT_EQ(ReadWholeFile(m_wc + "/a.c"), "int a;\n");
    EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    // The caller passes a full path, but cvs gets the name below the folder, since it runs in that
    // folder.
    EXPECT_EQ(m_argvs.back().back(), "a.c");
}

// The checked-out file's modification time, and setting it back.
timespec MtimeOf(const std::string& path) {
    struct stat info {};
    // EXPECT instead of ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mtim;
}

void SetMtime(const std::string& path, timespec when) {
    // The first element is the access time and the second the modification time; both get the same
    // value. Nanoseconds are kept, so a time taken with MtimeOf can be put back exactly.
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(CvsLocalTest, AFileCvsWroteAndNeverTouchedSinceRunsNoDiff) {
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCIResult result;
    // Starts as true, so the later false proves that the call wrote it and did not merely leave it
    // alone.
    bool failed = true;
    EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result, &failed));
    EXPECT_FALSE(failed);
    // A file of a subfolder reads its own folder's entries.
    EXPECT_FALSE(cvs.IsFileModified(Wc("sub/b.c"), Wc(), &result));
    EXPECT_TRUE(m_argvs.empty());

    // The same size, other bytes, a new time: the diff decides.
    const timespec old = MtimeOf(m_wc + "/a.c");
    // "int b;" is as long as "int a;", so the size cannot give the change away.
    WriteWholeFile(m_wc + "/a.c", "int b;\n");
    timespec later = old;
    // The stamp in CVS/Entries counts whole seconds. Without the shift, a write within the same
    // second as the checkout could still match it, and the diff would be skipped.
    later.tv_sec += 5;
    SetMtime(m_wc + "/a.c", later);
    EXPECT_TRUE(cvs.IsFileModified(Wc("a.c"), Wc(), &result, &failed));
    EXPECT_FALSE(failed);
    ASSERT_EQ(m_argvs.size(), 1u);
    // The file name is the last argument, so the command itself is the one before it.
    EXPECT_EQ(m_argvs[0][m_argvs[0].size() - 2], "diff");

    // Touched back to the time cvs wrote: unchanged by cvs's own rule, and
    // cvs diff itself reports nothing for it either.
    SetMtime(m_wc + "/a.c", old);
    EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    EXPECT_EQ(m_argvs.size(), 1u);
    const NBCvsRun diff = m_repo.Cvs({"-d", m_repo.Root(), "diff", "a.c"}, m_wc);
    EXPECT_TRUE(diff.Ok()) << diff.m_strOutput;
    EXPECT_EQ(diff.m_strOutput, "");
}

TEST_F(CvsLocalTest, AFileUpdatedToANewerRevisionIsUnchangedWithoutADiff) {
    const std::string other = m_repo.CheckOut("wc2");
    // Creates revision 1.2 from a second working copy, so the update below has something newer to
    // fetch into the first.
    ASSERT_TRUE(m_repo.CommitFile(other, "a.c", "int a = 2;\n", "theirs")) << m_repo.Error();
    ASSERT_TRUE(m_repo.Cvs({"-d", m_repo.Root(), "update", "a.c"}, m_wc).Ok());
    ASSERT_EQ(ReadWholeFile(m_wc + "/a.c"), "int a = 2;\n");
    // Confirms the starting point: the update brought the new content and also moved the Entries
    // line to 1.2. Without that line the skipped diff below would prove nothing.
    ASSERT_NE(ReadWholeFile(m_wc + "/CVS/Entries").find("/a.c/1.2/"), std::string::npos);
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCIResult result;
    EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    EXPECT_TRUE(m_argvs.empty());
    WriteWholeFile(m_wc + "/a.c", "int a = 3;\n");
    timespec later = MtimeOf(m_wc + "/a.c");
    later.tv_sec += 5;
    // Moves the time clearly past the recorded second, so the edit is noticed however quickly the
    // test runs.
    SetMtime(m_wc + "/a.c", later);
    EXPECT_TRUE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
    EXPECT_EQ(m_argvs.size(), 1u);
}

// The time stamp cvs writes for a modification time, as written by hand.
TEST_F(CvsLocalTest, TheEntriesTimeStampIsReadAsCvsWritesIt) {
    struct Case {
        time_t when;
        const char* stamp;
        bool diffRuns;
    };
    // Stamps are in UTC, with a one-digit day padded by a blank. 1825459200 is exactly 21128 days
    // after the start of 1970, so one second earlier is 23:59:59 of the day before, and that row
    // needs no diff. A zero in place of the blank, a blank at the end or a time one second later
    // no longer matches the stamp, and then the diff runs.
    const Case cases[] = {
        {1773565507, "Sun Mar 15 09:05:07 2026", false},
        {1825459199, "Fri Nov  5 23:59:59 2027", false},
        {1825459199, "Fri Nov 05 23:59:59 2027", true},
        {1825459199, "Fri Nov  5 23:59:59 2027 ", true},
        {1825459200, "Fri Nov  5 23:59:59 2027", true},
    };
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.stamp);
        WriteWholeFile(m_wc + "/CVS/Entries",
                       std::string("/a.c/1.1.1.1/") + row.stamp + "//\nD/sub////\n");
        // The quarter second must not matter, because the stamp has no place for fractions; the
        // first two rows still have to match.
        SetMtime(m_wc + "/a.c", timespec{row.when, 250000000});
        m_argvs.clear();
        CSCCIResult result;
        // The answer is false in all rows, because the content was not changed. What differs is
        // whether a diff was needed to find out, and the number of runs tells that.
        EXPECT_FALSE(cvs.IsFileModified(Wc("a.c"), Wc(), &result));
        EXPECT_EQ(m_argvs.size(), row.diffRuns ? 1u : 0u);
    }
}

// CVS/Entries lines for the untouched a.c that do not vouch for it: each
// leaves the answer to the diff. "%s" stands for the time stamp cvs wrote.
TEST_F(CvsLocalTest, OnlyAPlainEntriesLineWithTheFileTimeSkipsTheDiff) {
    struct Case {
        const char* name;
        const char* line;  // replaces a.c's line; null: none
        bool diffRuns;
        const char* admin;  // also made below CVS/: "Entries.Log" or "Entries/"
    };
    // The diff is skipped when a.c has one complete line with a plain numeric revision and exactly
    // the stamp of the file's time; options and a tag after it do no harm. An added file has
    // revision 0 and a removed one a leading "-", so even a matching stamp does not count for
    // them. Two lines for one name, a line without its closing fields, or a pending Entries.Log
    // leave it open which state holds, so cvs is asked.
    const Case cases[] = {
        {"as cvs wrote it", "/a.c/1.1.1.1/%s//", false, nullptr},
        {"options and a tag", "/a.c/1.1.1.1/%s/-ko/Tstart", false, nullptr},
        {"no line", nullptr, true, nullptr},
        {"dummy time stamp", "/a.c/1.1.1.1/dummy timestamp//", true, nullptr},
        {"merged", "/a.c/1.1.1.1/Result of merge//", true, nullptr},
        {"merged with a conflict", "/a.c/1.1.1.1/Result of merge+%s//", true, nullptr},
        {"conflict mark", "/a.c/1.1.1.1/%s+=//", true, nullptr},
        {"added", "/a.c/0/dummy timestamp//", true, nullptr},
        {"added with a time", "/a.c/0/%s//", true, nullptr},
        {"removed", "/a.c/-1.1.1.1/%s//", true, nullptr},
        {"odd revision", "/a.c/1..1/%s//", true, nullptr},
        {"cut short", "/a.c/1.1.1.1/%s", true, nullptr},
        {"listed twice", "/a.c/1.1.1.1/%s//\n/a.c/1.1.1.1/%s//", true, nullptr},
        {"another name", "/a.cc/1.1.1.1/%s//", true, nullptr},
        {"a pending log", "/a.c/1.1.1.1/%s//", true, "Entries.Log"},
        {"unreadable entries", "/a.c/1.1.1.1/%s//", true, "Entries/"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The row's index in the array makes the folder name, "odd-0", "odd-1" and so on. Each row
        // starts from a fresh checkout, so damage done to CVS/ by one row cannot reach the next.
        const std::string wc = m_repo.CheckOut(std::string("odd-") + std::to_string(&row - cases));
        ASSERT_FALSE(wc.empty()) << m_repo.Error();
        const std::string entriesPath = wc + "/CVS/Entries";
        const std::string entries = ReadWholeFile(entriesPath);
        const size_t at = entries.find("/a.c/");
        ASSERT_NE(at, std::string::npos) << entries;
        const size_t end = entries.find('\n', at);
        const std::string original = entries.substr(at, end - at);
        const size_t stampAt = original.find('/', 5) + 1;
        const std::string stamp = original.substr(stampAt, original.find('/', stampAt) - stampAt);
        std::string line = row.line ? row.line : "";
        // Loops because the "listed twice" row has two marks. Searching again from the start ends,
        // since a time stamp contains no "%s" itself.
        for (size_t mark = line.find("%s"); mark != std::string::npos; mark = line.find("%s")) {
            line.replace(mark, 2, stamp);
        }
        std::string rewritten = entries.substr(0, at) + line + entries.substr(end);
        if (line.empty()) {
            // With no replacement line, the line break of the removed one is left at this place.
            // It is erased so that no blank line stays in the file.
            rewritten.erase(at, 1);
        }
        WriteWholeFile(entriesPath, rewritten);
        // A folder in place of the file makes a path that exists but cannot be read as text.
        if (row.admin && std::string(row.admin) == "Entries/") {
            std::filesystem::remove(entriesPath);
            std::filesystem::create_directory(entriesPath);
        } else if (row.admin) {
            // The Entries line of this row would be good enough on its own, so the log file beside
            // it must be what brings the diff.
            WriteWholeFile(wc + "/CVS/" + row.admin, "A " + original + "\n");
        }
        m_argvs.clear();
        CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
        CSCCIResult result;
        const CNBString file((wc + "/a.c").c_str());
        const CNBString folder(wc.c_str());
        // The answer is not checked, as it depends on what cvs makes of each altered line. The
        // root is local, so no login is recorded and a count of 1 is the diff itself.
        cvs.IsFileModified(&file, &folder, &result);
        EXPECT_EQ(m_argvs.size(), row.diffRuns ? 1u : 0u);
    }
}

TEST_F(CvsLocalTest, HistoryListsEveryRevisionWithItsDate) {
    ASSERT_TRUE(m_repo.CommitFile(m_wc, "a.c", "int a = 2;\n", "second")) << m_repo.Error();
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList actions;
    CNBStringList comments;
    CSCCIResult result;
    ASSERT_TRUE(
        cvs.GetFileHistory(Wc("a.c"), &versions, &users, &dates, &actions, &comments, &result));
    EXPECT_EQ(Strings(versions), (std::vector<std::string>{"1.2", "1.1", "1.1.1.1"}));
    EXPECT_EQ(users.GetCount(), 3u);
    EXPECT_EQ(comments.GetCount(), 3u);
    EXPECT_STREQ(comments.GetAt(1)->GetText(), "second");
    ASSERT_EQ(dates.GetCount(), 3u);
    // The date is passed on as cvs wrote it, with a four-digit year, seconds and the zone offset.
    // A cvs that writes dates in another form fails here.
    const std::regex form("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000");
    for (const std::string& date : Strings(dates)) {
        EXPECT_TRUE(std::regex_match(date, form)) << date;
    }
}

TEST_F(CvsLocalTest, CheckInOfAnOutOfDateCopyIsRefused) {
    // The second working copy commits first, so the repository is at 1.2 while the edit in the
    // first copy is still based on the older revision. cvs then refuses the commit, and its
    // "Up-to-date check failed" text becomes the out-of-date code.
    const std::string other = m_repo.CheckOut("wc2");
    ASSERT_TRUE(m_repo.CommitFile(other, "a.c", "int a = 2;\n", "theirs")) << m_repo.Error();
    WriteWholeFile(m_wc + "/a.c", "int a = 3;\n");
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    const CNBString comment("mine");
    CSCCIResult result;
    EXPECT_FALSE(cvs.CheckInFile(Wc("a.c"), Wc(), &comment, nullptr, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultOutOfDate);
    EXPECT_STREQ(result.GetMessage().GetText(), "Cannot check in file, it is out of date.");
}

TEST_F(CvsLocalTest, ANameStartingWithADashIsNoOption) {
    WriteWholeFile(m_wc + "/-x.c", "int x;\n");
    // cvs commits only files it has been told about, so the file is added first. This call needs
    // the "./" as well, for the same reason as the wrapper does.
    ASSERT_TRUE(m_repo.Cvs({"-d", m_repo.Root(), "add", "./-x.c"}, m_wc).Ok());
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    const CNBString comment("dash");
    CSCCIResult result;
    EXPECT_TRUE(cvs.CheckInFile(Wc("-x.c"), Wc(), &comment, nullptr, &result));
    // The caller's path holds plain "-x.c"; the "./" in front was added by the wrapper.
    EXPECT_EQ(m_argvs.back().back(), "./-x.c");
    CNBString revision;
    EXPECT_TRUE(cvs.GetFileRevision(Wc("-x.c"), &revision));
    EXPECT_STREQ(revision.GetText(), "1.1");
}

TEST_F(CvsLocalTest, AMissingCvsIsReportedWithoutABox) {
    NBTempFolder empty;
    // Must come before the wrapper is created, because the constructor looks for cvs on PATH. The
    // repository was set up earlier with the normal PATH and is not affected.
    NBScopedEnv path("PATH", empty.Root());
    CNBCvsApi cvs(m_repo.Root().c_str(), "", "");
    CSCCIResult result;
    EXPECT_FALSE(cvs.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultCvsError);
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "Cannot locate a copy of cvs. Please make sure the executable is on your "
                 "computer, and can be found in the path settings.");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The same over a pserver on loopback.
class CvsPserverTest : public CvsLocalTest {
protected:
    // The base set-up has to run first, since it checks the repository that the server will offer
    // and installs the recorder.
    void SetUp() override {
        CvsLocalTest::SetUp();
        ASSERT_TRUE(m_repo.StartPserver("alice", "s3cret")) << m_repo.Error();
    }
    // A pass file that does not exist reads as empty, so a logout may remove the file or just its
    // entry and the tests treat both alike.
    std::string PassFile() const {
        const std::string path = m_home.RunFolder() + "/cvspass";
        return PathExists(path) ? ReadWholeFile(path) : std::string();
    }
};

TEST_F(CvsPserverTest, LoginPassesWithoutThePasswordInAnyArgvAndLogsOut) {
    const std::string root = m_repo.PserverRoot("alice");
    CNBCvsApi cvs(root.c_str(), "alice", "s3cret");
    CSCCIResult result;
    EXPECT_TRUE(cvs.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    CNBString revision;
    EXPECT_TRUE(cvs.GetFileRevision(Wc("a.c"), &revision));
    EXPECT_STREQ(revision.GetText(), "1.1");

    // Stops the test before the vectors are indexed. The connection test gives the first two runs,
    // login and logout, and reading the revision adds its own login and command.
    ASSERT_GE(m_argvs.size(), 4u);
    EXPECT_EQ(m_argvs[0],
              (std::vector<std::string>{NBCvsRepository::CvsProgram(), "-q", "-d", root, "login"}));
    EXPECT_EQ(m_argvs[1].back(), "logout");
    EXPECT_FALSE(AnyArgvHolds("s3cret"));
    // The logout has to remove the entry that login wrote for this root; otherwise the password
    // would stay in the run folder after the operation.
    EXPECT_EQ(PassFile().find(root), std::string::npos) << PassFile();
    EXPECT_FALSE(CNBCvsApi::IsLoginInProgress());
}

TEST_F(CvsPserverTest, APasswordWrittenInTheRootGoesToLoginOnly) {
    std::string root = m_repo.PserverRoot("alice");
    // Puts the password between the user name and the "@". The constructor gets an empty password
    // below, so login can succeed only with the one taken out of the root.
    root.insert(root.find('@'), ":s3cret");
    CNBCvsApi cvs(root.c_str(), "alice", "");
    CSCCIResult result;
    EXPECT_TRUE(cvs.TestConnection(&result));
    EXPECT_FALSE(AnyArgvHolds("s3cret"));
}

TEST_F(CvsPserverTest, AWrongPasswordOrAClosedPortCannotLogIn) {
    CNBCvsApi wrong(m_repo.PserverRoot("alice").c_str(), "alice", "guess");
    CSCCIResult result;
    EXPECT_FALSE(wrong.TestConnection(&result));
    // The server answers and rejects the user, which is a different code from the one for a server
    // that cannot be reached further down.
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidPassword);
    EXPECT_STREQ(result.GetMessage().GetText(), "Unable to log into SCC provider");
    // The operation stops before its command.
    m_argvs.clear();
    CNBString revision;
    EXPECT_FALSE(wrong.GetFileRevision(Wc("a.c"), &revision));
    // The one run is the failed login: neither the log command nor a logout follows it.
    EXPECT_EQ(m_argvs.size(), 1u);

    // Nothing should be listening on this port, so cvs reports a refused connection. The root is
    // put together by hand because it needs this port in place of the running server's.
    const int port = NBFreeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::string closed = ":pserver:alice@127.0.0.1:" + std::to_string(port) + m_repo.Root();
    CNBCvsApi refused(closed.c_str(), "alice", "s3cret");
    EXPECT_FALSE(refused.TestConnection(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultLoginFailed);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

}  // namespace nb_cvs_api_test
