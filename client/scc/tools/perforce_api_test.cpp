/*
 * Checks the p4 wrapper in two layers. The first tests hand canned p4 output straight to the
 * static parsers, pattern builders and error judge, so no tool runs. The later ones install a fake
 * p4 that answers by the start of its command line and records its arguments, then compare both
 * the results and the recorded calls. Building a CNBPerforceApi already runs info and depots, so
 * replies for those two must be registered before an api is constructed, and tests that count
 * calls clear the record afterwards.
 */
#include "client/scc/tools/perforce_api.h"

#include <gtest/gtest.h>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/tool_wrapper_test_fixture.h"
#include "common/string_list.h"

namespace nb_perforce_api_test {

using nb_tool_wrapper_test::Argv;

// Copies the list into a vector, so that one EXPECT_EQ compares both content and order. List
// positions start at 1, hence the loop runs up to and including GetCount.
std::vector<std::string> Texts(const CNBStringList& list) {
    std::vector<std::string> texts;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        texts.emplace_back(list.GetAt(i)->GetText());
    }
    return texts;
}

// What "p4 fstat" prints, with a label of p4's own between two of ours.
constexpr char kFstat[] =
    "... depotFile //depot/main/a.c\n"
    "... clientFile /home/ann/ws/main/a.c\n"
    "... isMapped \n"
    "... headAction edit\n"
    "... headType xbinary+l\n"
    "... headTime 1700000000\n"
    "... headRev 12\n"
    "... headChange 40\n"
    "... change 40\n";

// Lines end in "\r\n" here, and the address, date and server values contain colons themselves. A
// parser that split at the last colon, or kept the "\r", would fail the comparison below.
constexpr char kInfo[] =
    "User name: ann\r\n"
    "Client name: ann-ws\r\n"
    "Client host: box\r\n"
    "Client root: NULL\r\n"
    "Current directory: /home/ann\r\n"
    "Client address: 127.0.0.1:50612\r\n"
    "Server address: p4:1666\r\n"
    "Server root: /p4root\r\n"
    "Server date: 2027/01/01 11:00:00 +0000 UTC\r\n"
    "Server version: P4D/LINUX/2027.1/1 (2027/01/01)\r\n"
    "Server license: none\r\n";

// The name is the second word of a line. The type and the quoted description must not reach the
// list.
constexpr char kDepots[] =
    "Depot depot 2007/01/01 local depot/... 'Default depot'\n"
    "Depot spec 2007/01/01 spec spec/... 'Specs'\n";

// Covers what the files parser has to pass over or survive: a deleted file, a warning without a
// "#" revision mark, and a last line without a line break.
constexpr char kFiles[] =
    "//depot/main/a.c#3 - edit change 12 (text)\n"
    "//depot/main/gone.c#2 - delete change 13 (text)\n"
    "//depot/main/new.c#1 - add change 14 (binary)\n"
    "warning: no permission on //depot/secret\n"
    "//depot/main/sub/b.h#5 - integrate change 15 (text)";

TEST(CSCCPerforceDataParserText, FileStatusInfoDepotsAndFiles) {
    CNBString depot, client, action, type, time;
    CSCCPerforceDataParser::ParseFileStatus(kFstat, &depot, &client, &action, &type, &time);
    EXPECT_STREQ(depot.GetText(), "//depot/main/a.c");
    EXPECT_STREQ(client.GetText(), "/home/ann/ws/main/a.c");
    EXPECT_STREQ(action.GetText(), "edit");
    EXPECT_STREQ(type.GetText(), "xbinary+l");
    EXPECT_STREQ(time.GetText(), "1700000000");
    EXPECT_EQ(CSCCPerforceDataParser::ParseHeadRevision(kFstat), 12);
    // Output without a headRev label gives 0, the value for an unknown revision.
    EXPECT_EQ(CSCCPerforceDataParser::ParseHeadRevision("... depotFile //x\n"), 0);
    EXPECT_EQ(CSCCPerforceDataParser::ParseChangelist(kFstat), 40);
    EXPECT_EQ(CSCCPerforceDataParser::ParseChangelist("... change default\n"), 0);
    // The text kFstat carries 40 under both headChange and change, so only this case shows that
    // headChange is not taken for the file's own changelist. Unknown is -1 because 0 already means
    // the default changelist.
    EXPECT_EQ(CSCCPerforceDataParser::ParseChangelist("... headChange 40\n"), -1);

    CNBString values[11];
    CNBString* const outs[11] = {&values[0], &values[1], &values[2], &values[3],
                                 &values[4], &values[5], &values[6], &values[7],
                                 &values[8], &values[9], &values[10]};
    CSCCPerforceDataParser::ParseInfo(kInfo, outs);
    // The order follows the parameters of GetInfo. The fourth entry is empty because a client root
    // printed as NULL counts as no root.
    const char* const expected[11] = {"ann",
                                      "ann-ws",
                                      "box",
                                      "",
                                      "/home/ann",
                                      "127.0.0.1:50612",
                                      "p4:1666",
                                      "/p4root",
                                      "2027/01/01 11:00:00 +0000 UTC",
                                      "P4D/LINUX/2027.1/1 (2027/01/01)",
                                      "none"};
    for (int i = 0; i < 11; ++i) {
        EXPECT_STREQ(values[i].GetText(), expected[i]) << i;
    }

    CNBStringList depots;
    CSCCPerforceDataParser::ParseDepots(kDepots, &depots);
    EXPECT_EQ(Texts(depots), (std::vector<std::string>{"depot", "spec"}));

    // Five lines go in and three files come out: gone.c is dropped for its delete action and the
    // warning is no file line.
    CSCCSourceFileList files;
    CSCCIPerforceFileListParser::ParseFilesOutput(kFiles, &files);
    CNBStringList names;
    const CNBString main("//depot/main");
    files.GetFileNamesInFolder(main.GetText(), names);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"a.c", "new.c"}));
    const CNBString sub("//depot/main/sub");
    files.GetFileNamesInFolder(sub.GetText(), names);
    // The list still held a.c and new.c from the query before, so finding b.h alone also shows
    // that the query replaces the list's content.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"b.h"}));
    CNBStringList folders;
    files.GetFolders(folders);
    // The two folders are //depot/main and //depot/main/sub. The folder named in the warning must
    // not appear.
    EXPECT_EQ(folders.GetCount(), 2u);
}

TEST(CSCCPerforceDataParserText, PatternsOfTheListings) {
    struct Case {
        const char* path;
        const char* pattern;
    };
    // An empty path and "//" both mean the top of the depots. The other two rows differ only in
    // the final slash, which must not be doubled.
    const Case folders[] = {
        {"", "//*"}, {"//", "//*"}, {"//depot/", "//depot/*"}, {"//depot/main", "//depot/main/*"}};
    for (const Case& c : folders) {
        EXPECT_STREQ(CSCCIPerforceDirectoryListParser::FolderPattern(c.path).GetText(), c.pattern);
    }
    // The dots follow the root directly, so "//" becomes "//..." with no further slash.
    EXPECT_STREQ(CSCCIPerforceFileListParser::FilePattern("//", 0).GetText(), "//...");
    EXPECT_STREQ(CSCCIPerforceFileListParser::FilePattern("//depot", 1).GetText(), "//depot/*.*");
    EXPECT_STREQ(CSCCIPerforceFileListParser::FilePattern("//depot", 2).GetText(), "//depot");
}

TEST(CNBPerforceApiJudge, ErrorTextsGiveTheirKinds) {
    struct Case {
        bool outputHasBytes;
        const char* error;
        bool passes;
        int32_t code;
        const char* message;  // null: the one the record composed
    };
    // The first row shows that output bytes outweigh an error text, the second that silence on
    // both sides passes. Letter case must not matter, as the row in capitals shows. The two rows
    // about the client's root differ in the word "is": with it the file is not in the provider,
    // without it the path is invalid. For a connection failure the message is the line holding "p4
    // error", not the whole text; an error with no known phrase is kept whole behind a prefix.
    const Case cases[] = {
        {true, "P4 Error: anything", true, 0, nullptr},
        {false, "", true, 0, nullptr},
        {false, "//depot/x - no such file(s).\n", false, kSCCResultFileNotInProvider, nullptr},
        {false, "Path '/tmp/x' IS NOT UNDER CLIENT'S ROOT '/ws'.\n", false,
         kSCCResultFileNotInProvider, nullptr},
        {false, "a.c - file(s) not on client.\n", false, kSCCResultFileNotInProvider, nullptr},
        {false, "Connect failed.\np4 error: TCP connect to p4:1666 failed.\nmore\n", false,
         kSCCResultPerforceError, "p4 error: TCP connect to p4:1666 failed."},
        {false, "/tmp/x not under client's root\n", false, kSCCResultInvalidFilePath, nullptr},
        {false, "Perforce password (P4PASSWD) invalid or unset.", false, kSCCResultPerforceError,
         "Perforce error encountered: Perforce password (P4PASSWD) invalid or unset."},
    };
    for (const Case& c : cases) {
        // A new result for each row, so that code 0 on a passing row cannot be hidden by the error
        // of the row before.
        CSCCIResult result;
        EXPECT_EQ(CNBPerforceApi::JudgeOutput(c.outputHasBytes, c.error, &result), c.passes)
            << c.error;
        EXPECT_EQ(result.GetCode(), c.code) << c.error;
        EXPECT_EQ(result.GetProviderCode(), c.code) << c.error;
        // Setting the same code with an empty text yields the standard message, so the table need
        // not repeat the wording.
        CSCCIResult composed;
        composed.Set(c.code, c.code, "", nullptr);
        EXPECT_STREQ(result.GetMessage().GetText(),
                     c.message != nullptr ? c.message : composed.GetMessage().GetText())
            << c.error;
    }
    // The result is optional: with null the verdict must still come back.
    EXPECT_FALSE(CNBPerforceApi::JudgeOutput(false, "x", nullptr));
}

class PerforceWithFakeTool : public nb_tool_wrapper_test::ToolWrapperFixture {
protected:
    // Both replies have to be in place before a test body constructs its api, because the
    // constructor asks for them.
    void SetUp() override {
        InstallTool("p4", CNBFakeSccTool::RegisterPerforce);
        Reply("info", kInfo);
        Reply("depots", kDepots);
    }
};

TEST_F(PerforceWithFakeTool, ConstructionKeepsTheClientAndDepots) {
    CNBPerforceApi api;
    EXPECT_STREQ(api.GetUserName().GetText(), "ann");
    EXPECT_STREQ(api.GetClientName().GetText(), "ann-ws");
    EXPECT_TRUE(api.GetClientRoot().IsEmpty());
    ASSERT_EQ(api.GetDepotTable().size(), 2u);
    EXPECT_STREQ(api.GetDepotTable()[1].m_strName.GetText(), "spec");
    // Compares the whole record, so an extra run in the constructor, or depots before info, would
    // fail here.
    EXPECT_EQ(Calls(), (std::vector<Argv>{{"info"}, {"depots"}}));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PerforceWithFakeTool, FileQueriesRunFstatAndSync) {
    // The full command line gets its own reply, while the shorter key answers fstat for other
    // paths with empty output, which stands for a file p4 does not know.
    Reply("fstat //depot/main/a.c", kFstat);
    Reply("fstat", "");
    Reply("sync", "//depot/main/a.c#12 - refreshing /home/ann/ws/main/a.c\n");
    CNBPerforceApi api;
    // Drops the info and depots runs of the constructor, so that index 0 below is the first fstat.
    m_tool.ClearCalls();
    const CNBString file("//depot/main/a.c");
    const CNBString other("//depot/main/none.c");
    const CNBString empty;
    // The head type is "xbinary+l", so the binary type has to be recognised with a prefix and a
    // modifier around it.
    EXPECT_TRUE(api.IsBinaryFile(&file));
    EXPECT_FALSE(api.IsBinaryFile(&other));
    EXPECT_FALSE(api.IsBinaryFile(&empty));
    CNBString revision;
    EXPECT_TRUE(api.GetFileRevision(&file, &revision));
    EXPECT_STREQ(revision.GetText(), "12");
    EXPECT_FALSE(api.GetFileRevision(&other, &revision));
    // Starts with a leftover text to show that success overwrites it. The failing query further
    // down must empty it, not leave the path of the previous file.
    CNBString client("stale");
    EXPECT_TRUE(api.GetClientFile(&file, &client, nullptr));
    EXPECT_STREQ(client.GetText(), "/home/ann/ws/main/a.c");
    EXPECT_FALSE(api.GetClientFile(&other, &client, nullptr));
    EXPECT_TRUE(client.IsEmpty());
    EXPECT_EQ(api.GetChangelistNumber(&file), 40);
    EXPECT_EQ(api.GetChangelistNumber(&other), -1);
    EXPECT_EQ(api.GetChangelistNumber(&empty), -1);
    EXPECT_TRUE(api.ForceSync(&file));
    EXPECT_FALSE(api.ForceSync(&empty));

    const std::vector<Argv> calls = Calls();
    // Four queries for each of the two named files would make eight, and they do: binary,
    // revision, client path and changelist. The sync is the ninth. The three calls with an empty
    // path therefore started no tool.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0], (Argv{"fstat", "//depot/main/a.c"}));
    EXPECT_EQ(calls[1], (Argv{"fstat", "//depot/main/none.c"}));
    EXPECT_EQ(calls[8], (Argv{"sync", "-f", "//depot/main/a.c"}));
}

TEST_F(PerforceWithFakeTool, ListingsOfFoldersAndFiles) {
    Reply("dirs //nope", "", "//nope/* - no such file(s).\n", 1);
    Reply("dirs", "//depot/main\n//depot/rel\n");
    Reply("files", kFiles);
    CNBPerforceApi api;
    m_tool.ClearCalls();

    CNBStringList folders;
    const CNBString depot("//depot/");
    CSCCIResult result;
    ASSERT_TRUE(api.GetSubProjects(&depot, &folders, &result));
    EXPECT_EQ(Texts(folders), (std::vector<std::string>{"//depot/main", "//depot/rel"}));
    EXPECT_EQ(result.GetCode(), 0);
    const CNBString nope("//nope");
    CNBStringList none;
    // Takes the result that held 0 after the first listing, so the code seen next comes from this
    // run.
    EXPECT_FALSE(api.GetSubProjects(&nope, &none, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultFileNotInProvider);
    EXPECT_EQ(none.GetCount(), 0u);

    CSCCSourceFileList files;
    // A null project path with the default option lists from the top, which the record below shows
    // as "files //...".
    ASSERT_TRUE(api.GetFileList(nullptr, &files, nullptr));
    CNBStringList names;
    const CNBString main("//depot/main");
    files.GetFileNamesInFolder(main.GetText(), names);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"a.c", "new.c"}));
    // Listing by folder has no roots to list.
    api.SetOptionValue(1);
    CSCCSourceFileList byFolder;
    EXPECT_FALSE(api.GetFileList(nullptr, &byFolder, nullptr));
    CNBStringList byFolderFolders;
    byFolder.GetFolders(byFolderFolders);
    EXPECT_EQ(byFolderFolders.GetCount(), 0u);
    EXPECT_FALSE(api.GetProjectTree(nullptr, &folders, nullptr));

    // Three runs in total: neither the listing by folder nor GetProjectTree reached the tool.
    EXPECT_EQ(Calls(),
              (std::vector<Argv>{{"dirs", "//depot/*"}, {"dirs", "//nope/*"}, {"files", "//..."}}));
}

TEST_F(PerforceWithFakeTool, ConfigurationTestJudgesTheErrorOutput) {
    // Two error lines, of which the second carries "P4 Error"; that one must become the message.
    Reply("clients", "", "Connect to server failed; check $P4PORT.\nP4 Error: TCP connect failed\n",
          1);
    CNBPerforceApi api;
    CSCCIResult result;
    EXPECT_FALSE(api.IsConfigurationValid(&result));
    EXPECT_EQ(result.GetCode(), kSCCResultPerforceError);
    EXPECT_STREQ(result.GetMessage().GetText(), "P4 Error: TCP connect failed");
    // Only the last call is compared, since the constructor's info and depots runs come before it.
    EXPECT_EQ(Calls().back(), (Argv{"clients"}));

    // Removes the failing reply so that the same api object meets a working server on its second
    // test.
    m_tool.ClearReplies();
    Reply("clients", "Client ann-ws 2027/01/01 root /home/ann/ws 'Created by ann.'\n",
          "warning: slow\n");
    // The earlier result still carries the error. Here p4 prints a client line along with a
    // warning, and the output makes the test pass.
    CSCCIResult fresh;
    EXPECT_TRUE(api.IsConfigurationValid(&fresh));
    EXPECT_EQ(fresh.GetCode(), 0);
}

}  // namespace nb_perforce_api_test
