#pragma once
// The cvs tool wrapper: builds one argument vector per operation, runs cvs
// through its parser (global -q, in the file's working folder), logs in and
// out around each operation for a pserver root, and judges the output
// against cvs's error phrases into the result.
//
// The password never reaches an argv: the root on every command line is the
// configured one without a password, `login` reads the password on stdin
// (the runner starts every tool in a session of its own, so cvs cannot ask
// the terminal) and the other commands find the entry `login` wrote in the
// run folder's pass file.
//
//     CNBCvsApi cvs(":pserver:alice@host:/repo", "alice", password);
//     CSCCIResult result;
//     if (!cvs.TestConnection(&result)) CSCCIResult::Show(result, nullptr);

#include <cstdint>

#include "client/scc/tools/scc_provider_api.h"
#include "common/nb_string.h"

class CNBCvsApi;
class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

class CSCCCvsDataParser : public CSCCProviderDataParser {
public:
    CSCCCvsDataParser(const CNBString& program, CNBCvsApi* owner,
                      int32_t timeoutMs = kSCCToolTimeoutMs);

protected:
    // A cvs that cannot be found is reported by the wrapper (its own
    // message); other start failures show the runner's.
    void ReportStartFailure(const CNBString& shownCommand, int32_t error) override;
};

class CNBCvsApi : public CNBSCCProviderApiWithFileOperations {
public:
    // cvs is looked for on PATH now; timeoutMs bounds each run (tests).
    CNBCvsApi(const CNBString& repositoryRoot, const CNBString& userName, const CNBString& password,
              int32_t timeoutMs = kSCCToolTimeoutMs);
    ~CNBCvsApi() override;

    bool KeepsErrorOutputApart() const override { return true; }

    bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    // "log -N -r" in the folder: every file whose head is not dead, as the
    // folder joined with its working name.
    bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                     CSCCIResult* result) override;
    bool GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    // The head revision from "log" of the file.
    bool GetFileRevision(const CNBString* file, CNBString* revision) override;

    // "update -C": the repository's version replaces the local copy.
    bool GetFile(const CNBString* file, const CNBString* localFolder, CSCCIResult* result) override;
    bool CheckOutFile(const CNBString* file, const CNBString* localFolder,
                      CSCCIResult* result) override;
    // "commit -m <comment>"; line breaks of the comment become blanks.
    bool CheckInFile(const CNBString* file, const CNBString* localFolder, const CNBString* comment,
                     CNBString* localPath, CSCCIResult* result) override;
    bool UndoCheckOut(const CNBString* file, CSCCIResult* result) override;
    // cvs keeps no check-outs: always true with an empty user.
    bool GetCheckOutUser(const CNBString* file, CNBString* user, CSCCIResult* result) override;
    // One entry per revision in each of the four lists (actions stay empty).
    bool GetFileHistory(const CNBString* file, CNBStringList* versions, CNBStringList* users,
                        CNBStringList* dates, CNBStringList* actions, CNBStringList* comments,
                        CSCCIResult* result) override;

    // A pserver root: login (and logout); any other: "history".
    virtual bool TestConnection(CSCCIResult* result);
    // Nothing to list for cvs: the text is emptied.
    virtual bool GetDatabases(const CNBString* server, CNBString* databases, CSCCIResult* result);
    // "diff" of the file: whether the working copy differs. A file whose
    // modification time is still its CVS/Entries time stamp (a checked-in
    // revision) is unchanged by cvs's own rule: no diff runs. A failed diff
    // answers false and leaves the result alone, unless failed is given:
    // then it tells a failure from an unchanged file, with the reason.
    virtual bool IsFileModified(const CNBString* file, const CNBString* localFolder,
                                CSCCIResult* result, bool* failed = nullptr);

    const CNBString& GetRepositoryRoot() const { return m_strRepositoryRoot; }
    void SetRepositoryRoot(const CNBString& root) { m_strRepositoryRoot = root; }
    const CNBString& GetUserName() const { return m_strUserName; }
    void SetUserName(const CNBString& userName) { m_strUserName = userName; }
    void SetPassword(const CNBString& password) { m_strPassword = password; }
    CSCCCvsDataParser* GetParser() const { return m_pParser; }

    // The root as it goes on a command line: a password inside it removed.
    CNBString BuildRootOption() const;
    // The password login sends: the configured one, else one written in
    // the root.
    CNBString GetLoginPassword() const;
    // The file's name below the folder ("/" separators; a leading "-"
    // becomes "./-"); the path itself when it does not lie below it.
    static CNBString BuildRelativeName(const CNBString& file, const CNBString& folder);
    // A comment as one argument: line breaks become blanks, all else kept.
    static CNBString PrepareComment(const CNBString& comment);
    // The first row of cvs's error phrases that the text holds fills the
    // result (code and provider code alike); false when none does.
    static bool MatchErrorPhrase(const CNBString& text, CSCCIResult* result);
    // The revision between the first "head:" and the next "branch:".
    static bool ParseHeadRevision(const CNBString& text, CNBString* revision);
    // Appends each "Working file:" entry whose state is not "dead".
    static void ParseFileList(const CNBString& text, const CNBString& folder,
                              CSCCSourceFileList* files);
    // Appends one element to each list per revision entry.
    static void ParseHistory(const CNBString& text, CNBStringList* versions, CNBStringList* users,
                             CNBStringList* dates, CNBStringList* comments);

    // login is running (process-wide; tests reset it).
    static bool IsLoginInProgress();
    static void ResetLoginInProgress();

    bool Login(CSCCIResult* result);
    bool Logout();
    // Judges one run by its output and error files.
    bool CheckCommandOutput(const CNBString& outputPath, const CNBString& errorPath,
                            CSCCIResult* result);

private:
    bool IsPserverRoot() const;
    // Runs cvs -d <root> args in folder (the run folder when empty), input
    // on its stdin; a cvs that is not on PATH is reported as code 122.
    void Run(const CNBString* folder, const CSCCToolArgs& args, CNBString* outputPath,
             CNBString* errorPath, CSCCIResult* result, const CNBString* input = nullptr);
    bool ReadText(const CNBString& path, CNBString* text);
    // update -C, commit or diff of one file relative to its folder, logged
    // in and out around it.
    bool RunFileCommand(const CNBString* file, const CNBString* localFolder,
                        const CSCCToolArgs& command, CNBString* outputPath, CSCCIResult* ownResult,
                        CSCCIResult* result, bool copyResult);

    CSCCCvsDataParser* m_pParser = nullptr;
    CNBString m_strRepositoryRoot;
    CNBString m_strUserName;
    CNBString m_strPassword;
};
