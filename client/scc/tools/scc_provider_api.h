#pragma once
// The base of the source-control tool wrappers and of their output parsers.
//
// A wrapper (cvs, SourceOffSite, PVCS, Perforce, RCS) builds one argument
// vector per operation and hands it to its parser, which runs the tool as a
// child process: no shell, only the environment of NBSCCToolEnvironment, in a
// session of its own with stdin on /dev/null (or fed a text), killed with its
// process group at the time-out. The tool's output lands in "nbproscc.txt"
// (and for the cvs and Perforce wrappers its error output in "nbsccerr.txt")
// in the user's private run folder, which the wrapper then reads back:
//
//     CSCCProviderDataParser parser(NBFindSCCToolOnPath("cvs"), {"-q"}, this);
//     CNBString output;
//     CNBString error;
//     parser.RunToolCommandWithPrefix(&workingCopy, {"-d", root, "history"}, &output, &error);
//     CNBString text;
//     if (!output.IsEmpty() && parser.ReadOutputFile(&output, &text)) ...
//
// A failed start shows "Unable to execute the following command ..." with the
// reason, passwords masked; the output path then comes back empty.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

// One argument of a tool's command line each, the program not included.
using CSCCToolArgs = std::vector<CNBString>;

// The longest a tool may run before it is killed with its process group.
inline constexpr int32_t kSCCToolTimeoutMs = 240000;
// The most of a tool's standard output that is kept.
inline constexpr size_t kSCCToolOutputCap = 256u * 1024 * 1024;
inline constexpr char kSCCOutputFileName[] = "nbproscc.txt";
inline constexpr char kSCCErrorFileName[] = "nbsccerr.txt";

class CNBSCCProviderApi {
public:
    CNBSCCProviderApi();
    virtual ~CNBSCCProviderApi();
    CNBSCCProviderApi(const CNBSCCProviderApi&) = delete;
    CNBSCCProviderApi& operator=(const CNBSCCProviderApi&) = delete;

    virtual int32_t GetPlatformId() const { return m_nPlatformId; }
    virtual int32_t SetOptionValue(int32_t value);
    virtual int32_t GetOptionValue() const { return m_nOptionValue; }
    virtual bool IsBinaryFile(const CNBString* file);
    // The local folder recorded for a provider project, tried with and
    // without a trailing separator; the path itself when none is recorded.
    // The result is not used.
    virtual bool GetWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                  CSCCIResult* result = nullptr);
    virtual bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                                CSCCIResult* result) = 0;
    virtual bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                             CSCCIResult* result) = 0;
    virtual bool GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                                CSCCIResult* result) = 0;
    virtual bool GetFileRevision(const CNBString* file, CNBString* revision);
    virtual bool IsConfigurationValid(CSCCIResult* result);

    // True for the wrappers whose tool's error output is kept apart in
    // "nbsccerr.txt" (cvs and Perforce); the others get it merged into the
    // output file.
    virtual bool KeepsErrorOutputApart() const { return false; }

    // Records the local folder of a provider project (the PVCS and
    // SourceOffSite listings learn them).
    void SetWorkingFolder(const CNBString& projectPath, const CNBString& folder);
    const std::map<std::string, std::string>& GetWorkingFolders() const { return m_workingFolders; }

protected:
    int32_t m_nOptionValue = 0;
    // Compared byte for byte.
    std::map<std::string, std::string> m_workingFolders;
    int32_t m_nPlatformId = 2;
};

class CNBSCCProviderApiWithFileOperations : public CNBSCCProviderApi {
public:
    virtual bool GetFile(const CNBString* file, const CNBString* localFolder,
                         CSCCIResult* result) = 0;
    virtual bool CheckOutFile(const CNBString* file, const CNBString* localFolder,
                              CSCCIResult* result) = 0;
    virtual bool CheckInFile(const CNBString* file, const CNBString* localFolder,
                             const CNBString* comment, CNBString* localPath,
                             CSCCIResult* result) = 0;
    virtual bool UndoCheckOut(const CNBString* file, CSCCIResult* result) = 0;
    virtual bool GetCheckOutUser(const CNBString* file, CNBString* user, CSCCIResult* result) = 0;
    virtual bool GetFileHistory(const CNBString* file, CNBStringList* versions,
                                CNBStringList* users, CNBStringList* dates, CNBStringList* actions,
                                CNBStringList* comments, CSCCIResult* result) = 0;
};

class CSCCProviderDataParser {
public:
    // program: the tool's absolute path (empty when it was not found);
    // fixedArgs: the options every command of the tool starts with.
    CSCCProviderDataParser(const CNBString& program, CSCCToolArgs fixedArgs,
                           CNBSCCProviderApi* owner, int32_t timeoutMs = kSCCToolTimeoutMs);
    virtual ~CSCCProviderDataParser();
    CSCCProviderDataParser(const CSCCProviderDataParser&) = delete;
    CSCCProviderDataParser& operator=(const CSCCProviderDataParser&) = delete;

    // The whole file up to its first NUL byte; false (with the message of
    // the cause) when it cannot be opened or read.
    virtual bool ReadOutputFile(const CNBString* path, CNBString* text,
                                int32_t* byteCount = nullptr);
    // Runs the tool with its fixed options and args; the paths come back
    // empty when it could not be started.
    virtual void RunToolCommand(const CSCCToolArgs& args, CNBString* outputPath,
                                CNBString* errorPath);
    // The output path, empty when the run failed.
    virtual CNBString RunToolCommandForOutput(const CSCCToolArgs& args);
    // As RunToolCommand, with the child's working folder (empty: the run
    // folder).
    virtual void RunToolCommandWithPrefix(const CNBString* workingFolder, const CSCCToolArgs& args,
                                          CNBString* outputPath, CNBString* errorPath);
    virtual bool ParseOutputFile(const CNBString* path, CSCCSourceFileList* files);
    // Each trimmed non-empty line becomes a file with an empty key.
    virtual void ParseOutputText(const CNBString& text, CSCCSourceFileList* files);
    virtual bool ParseOutputFileToStrings(const CNBString* path, CNBStringList* strings);
    // Each trimmed non-empty line that ends with a line feed and starts
    // before byteCount (the whole text for 0).
    virtual void ParseOutputTextToStrings(const CNBString& text, CNBStringList* strings,
                                          int32_t byteCount);

    // Runs program, fixed options and args in workingFolder with input on
    // stdin (nullopt: /dev/null). Answers the shown command.
    CNBString RunProviderCommand(const CNBString* workingFolder, const CSCCToolArgs& args,
                                 const std::optional<std::string>& input, CNBString* outputPath,
                                 CNBString* errorPath);
    // As RunToolCommandWithPrefix with the text on the tool's stdin (a
    // password goes this way, never in argv).
    void RunToolCommandWithInput(const CNBString* workingFolder, const CSCCToolArgs& args,
                                 const CNBString& input, CNBString* outputPath,
                                 CNBString* errorPath);

    // A secret masked wherever it appears in a shown command (the
    // password a tool takes on its command line).
    void AddSecret(const CNBString& secret);
    void ClearSecrets() { m_secrets.clear(); }
    // The command as the user may see it: program, options and args
    // joined by blanks (quoted where needed), every password masked.
    CNBString BuildShownCommand(const CSCCToolArgs& args) const;

    const CNBString& GetProgram() const { return m_strProgram; }
    void SetProgram(const CNBString& program) { m_strProgram = program; }
    const CSCCToolArgs& GetFixedArgs() const { return m_fixedArgs; }
    CNBSCCProviderApi* GetOwner() const { return m_pOwner; }
    void SetTimeout(int32_t milliseconds) { m_nTimeoutMs = milliseconds; }
    // Bytes of standard output kept (kSCCToolOutputCap unless set).
    void SetOutputCap(size_t bytes) { m_nOutputCap = bytes; }

    // Of the last run: whether the tool started, the errno when it did not,
    // and its exit status when it exited (-1 otherwise).
    bool LastRunStarted() const { return m_bLastStarted; }
    int32_t GetLastStartError() const { return m_nLastStartError; }
    int32_t GetLastExitCode() const { return m_nLastExitCode; }
    bool LastRunTimedOut() const { return m_bLastTimedOut; }

protected:
    // Shows "Unable to execute the following command ..." with the reason of
    // error (an errno). A wrapper that reports a missing tool its own way
    // replaces it.
    virtual void ReportStartFailure(const CNBString& shownCommand, int32_t error);
    void ReportOutputFileError(const CNBString& path, int32_t error);

private:
    CNBString m_strProgram;
    CSCCToolArgs m_fixedArgs;
    CNBSCCProviderApi* m_pOwner = nullptr;
    int32_t m_nTimeoutMs = kSCCToolTimeoutMs;
    size_t m_nOutputCap = kSCCToolOutputCap;
    std::vector<std::string> m_secrets;
    bool m_bLastStarted = false;
    bool m_bLastTimedOut = false;
    int32_t m_nLastStartError = 0;
    int32_t m_nLastExitCode = -1;
};

// This process's private folder for the tools' output files and cvspass:
// $NIMBRA_HOME/run/scc/<process id>, both levels made 0700 when missing; one
// left by an ended process of the same id is emptied first, and the folder is
// removed when the process ends. Empty when a level cannot be made, or is a
// symlink, not a folder, another user's, or open to group or others.
CNBString NBSCCRunFolder();
// The environment a tool gets: PATH, HOME, USER, LOGNAME, LC_ALL=C,
// CVS_PASSFILE=<run folder>/cvspass, and CVS_RSH, SSH_AUTH_SOCK, P4PORT,
// P4USER, P4CLIENT, P4CONFIG and P4TICKETS when set.
std::vector<std::string> NBSCCToolEnvironment();
// The first absolute folder of PATH holding an executable name; empty when
// none does.
CNBString NBFindSCCToolOnPath(const char* name);
// An absolute folder joined with name when that is an executable file;
// empty otherwise.
CNBString NBSCCToolInFolder(const CNBString& folder, const char* name);
// The reason an errno gives in "Unable to execute ..." (" because the file
// could not be found", ...); empty for 0 and the errors without one.
CNBString NBSCCStartFailureReason(int32_t error);
// Masks, one "*" per character, the value after "-password", the password
// of "-id user:password" (attached or following; the user stays), and the
// password of a cvs root (":method:user:password@host:path").
void NBMaskSCCPasswords(std::vector<std::string>& args);

// Test hook: called with every tool's argv (program first) and working
// folder before it starts; an empty function removes it.
using CNBSCCRunnerArgvRecorder =
    std::function<void(const std::vector<std::string>& argv, const std::string& folder)>;
void NBSetSCCRunnerArgvRecorder(CNBSCCRunnerArgvRecorder recorder);

// Texts of two parts joined by "::".
bool JoinWithDoubleColon(const CNBString& first, const CNBString& second, CNBString* out);
bool AppendJoinedWithDoubleColon(const CNBString& first, const CNBString& second, CNBString* out);
// At the first "::"; false, outputs unchanged, without one.
bool SplitAtDoubleColon(const CNBString& text, CNBString* first, CNBString* second);
// "branch::folder/name" into its three parts; the answer of the split.
bool SplitBranchFolderAndName(const CNBString& text, CNBString* branch, CNBString* folder,
                              CNBString* name);
