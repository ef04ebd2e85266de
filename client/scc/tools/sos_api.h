#pragma once
// The SourceOffSite wrapper: runs the "soscmd" client for every operation
// and judges its output. The tool is found through the machine hive's
// "Software\SourceOffSite\SourceOffSite" value "SCCServerPath", whose folder
// is the client's home; the home's server cache ("servers/<host>/index.sos"
// and the database's cache file) tells each project's working folder.
//
//     CNBSosApi sos("", "", "", "", "");
//     CNBStringList databases;
//     CSCCIResult result;
//     if (sos.GetDatabases(&server, &databases, &result)) ...

#include <cstdint>

#include "client/scc/tools/scc_provider_api.h"
#include "common/nb_string.h"

class CNBSosApi;
class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

class CSCCSosDataParser : public CSCCProviderDataParser {
public:
    CSCCSosDataParser(const CNBString& program, CNBSosApi* owner,
                      int32_t timeoutMs = kSCCToolTimeoutMs);

    // Runs the command; the output file's path, empty when the run failed.
    virtual CNBString RunCommand(const CSCCToolArgs& args);

    // Four lines per file, the first its name; "project/name" each.
    bool ParseFileList(const CNBString& text, const CNBString& project, CSCCSourceFileList* files);
    // The version ("Version:" to "Remote Date:") and the lock holder
    // ("Locked By:" to the line's end); false for an empty text.
    bool ParseFileInfo(const CNBString& text, CNBString* version, CNBString* lockedBy);
    // The cache text of a host's database under baseFolder.
    bool ReadServerCache(const CNBString& host, const CNBString& database,
                         const CNBString& baseFolder, CNBString* cacheText);
    // The working folder of a project in a cache text, ending in "\";
    // false when none is found.
    bool FindWorkingFolder(const CNBString& cacheText, const CNBString& projectPath,
                           CNBString* folder);
    // 10.1.20.3 → "010001020003"; any other host unchanged.
    static CNBString ServerFolderName(const CNBString& host);

protected:
    void ReportStartFailure(const CNBString& shownCommand, int32_t error) override;

private:
    bool FindWorkingFolderAt(const std::string& cache, const std::string& project, int32_t depth,
                             std::string* folder);
};

class CNBSosApi : public CNBSCCProviderApiWithFileOperations {
public:
    CNBSosApi(const CNBString& server, const CNBString& database, const CNBString& reserved,
              const CNBString& userName, const CNBString& password,
              int32_t timeoutMs = kSCCToolTimeoutMs);
    ~CNBSosApi() override;

    bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                     CSCCIResult* result) override;
    bool GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileRevision(const CNBString* file, CNBString* revision) override;
    bool GetFile(const CNBString* file, const CNBString* localFolder, CSCCIResult* result) override;
    bool CheckOutFile(const CNBString* file, const CNBString* localFolder,
                      CSCCIResult* result) override;
    bool CheckInFile(const CNBString* file, const CNBString* localFolder, const CNBString* comment,
                     CNBString* localPath, CSCCIResult* result) override;
    bool UndoCheckOut(const CNBString* file, CSCCIResult* result) override;
    bool GetCheckOutUser(const CNBString* file, CNBString* user, CSCCIResult* result) override;
    bool GetFileHistory(const CNBString* file, CNBStringList* versions, CNBStringList* users,
                        CNBStringList* dates, CNBStringList* actions, CNBStringList* comments,
                        CSCCIResult* result) override;

    // The folder the server cache gave the project; empty while the
    // working folders are unknown.
    virtual bool GetCachedWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                        CSCCIResult* result = nullptr);
    // The databases of the server ("host:port") given, not the member's.
    virtual bool GetDatabases(const CNBString* server, CNBStringList* databases,
                              CSCCIResult* result);

    // The controller changes the settings in place.
    void SetServer(const CNBString& server) { m_strServer = server; }
    void SetDatabase(const CNBString& database) { m_strDatabase = database; }
    void SetUserName(const CNBString& userName) { m_strUserName = userName; }
    void SetPassword(const CNBString& password);
    const CNBString& GetServer() const { return m_strServer; }
    const CNBString& GetDatabase() const { return m_strDatabase; }
    const CNBString& GetUserName() const { return m_strUserName; }
    const CNBString& GetSosHome() const { return m_strSosHome; }
    bool AreWorkingFoldersUnknown() const { return m_bFoldersUnknown; }
    CSCCSosDataParser* GetParser() const { return m_pParser; }

    // True when the output carries no error; with a result, the first rule
    // that applies fills it.
    bool CheckOutput(const CNBString& text, CSCCIResult* result);
    // A server status into the result (nothing without one).
    static void MapStatusCode(int32_t status, const CNBString& message, CSCCIResult* result);
    // The indented tree listing: one full project path per line, appended.
    static void ParseProjectTree(const CNBString& text, CNBStringList* projects);

private:
    void BuildToolCommand(CNBString* program);
    void AppendServerOption(const CNBString& server, CSCCToolArgs& args) const;
    void AppendCommonOptions(CSCCToolArgs& args) const;
    void AppendFileArguments(const CNBString& name, const CNBString* localFolder,
                             CSCCToolArgs& args) const;
    // Runs args and reads the output; false when there is none to read.
    bool RunAndRead(const CSCCToolArgs& args, CNBString* text);
    // "GetFileInfo" of one repository file.
    void RunFileInfo(const CNBString& file, CNBString* text);
    bool RunFileCommand(const char* command, const CNBString* file, const CNBString* localFolder,
                        const CNBString* comment, CSCCIResult* result);
    void LearnWorkingFolders(const CNBStringList& projects);
    // The tool is missing: the result says so as the tool's shell would.
    bool ReportMissingTool(CSCCIResult* result) const;

    CSCCSosDataParser* m_pParser = nullptr;
    CNBString m_strSosHome;
    CNBString m_strServer;
    CNBString m_strDatabase;
    CNBString m_strReserved;
    CNBString m_strUserName;
    CNBString m_strPassword;
    bool m_bFoldersUnknown = true;
};
