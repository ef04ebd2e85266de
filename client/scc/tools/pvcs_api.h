#pragma once
// The PVCS command-line client ("pcli") as the source of a project
// database's tree, its projects' work paths and a project's files. Every
// pcli command carries the identity option ("-id" user ":" password, one
// argument) and the project-database option ("-pr" database); pcli merges its
// error output into the output file, where "[Error]" marks a failure.

#include <cstdint>
#include <memory>

#include "client/scc/tools/scc_provider_api.h"
#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

class CSCCPVCSDataParser : public CSCCProviderDataParser {
public:
    CSCCPVCSDataParser(const CNBString& toolCommand, const CNBString& identityOption,
                       const CNBString& projectDatabaseOption);
    ~CSCCPVCSDataParser() override;

    void SetIdentityOption(const CNBString& option) { m_strIdentityOption = option; }
    void SetProjectDatabaseOption(const CNBString& option) { m_strProjectDatabaseOption = option; }
    const CNBString& GetIdentityOption() const { return m_strIdentityOption; }
    const CNBString& GetProjectDatabaseOption() const { return m_strProjectDatabaseOption; }

    // Runs "<command> <identity> <database> <rest...>" and judges the output
    // into the result; answers the output file's path in any case.
    virtual CNBString RunCheckedCommand(const char* command, const CSCCToolArgs& rest,
                                        CSCCIResult* result);
    // The projects below the root with their work paths (added to the map).
    virtual bool ListProjectTree(const CNBString& rootPath, CNBSCCProviderApi* workingFolders,
                                 CNBStringList* projects, CSCCIResult* result);
    virtual bool ListProjectFiles(const CNBString& projectPath, CSCCSourceFileList* files,
                                  CSCCIResult* result);
    // The work location pcli reports for a project; empty on any failure.
    virtual CNBString GetWorkLocation(const CNBString& projectPath, CSCCIResult* result);

    // The arguments every command of this parser starts with.
    CSCCToolArgs BuildArguments(const char* command, const CSCCToolArgs& rest) const;

    // "[Error]" in an output: kind 119 with pcli's second line as its message.
    bool JudgeOutput(const CNBString& text, CSCCIResult* result);
    // The tree listing's pairs of project line and attribute line: each
    // project is appended to the list and its work path added to the map,
    // where an earlier entry for the same project is kept.
    static void ParseProjectTree(const CNBStringList& lines, CNBSCCProviderApi* workingFolders,
                                 CNBStringList* projects);

private:
    CNBString m_strIdentityOption;
    CNBString m_strProjectDatabaseOption;
};

class CNBPVCSApi : public CNBSCCProviderApi {
public:
    CNBPVCSApi(const CNBString& projectDatabase, const CNBString& projectName,
               const CNBString& userName, const CNBString& password);
    ~CNBPVCSApi() override;
    CNBPVCSApi(const CNBPVCSApi&) = delete;
    CNBPVCSApi& operator=(const CNBPVCSApi&) = delete;

    bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                     CSCCIResult* result) override;
    bool GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    virtual bool GetProjectWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                         CSCCIResult* result);

    void SetProjectDatabase(const CNBString& configured);
    void SetUserName(const CNBString& userName);
    void SetPassword(const CNBString& password);

    const CNBString& GetProjectDatabase() const { return m_strProjectDatabase; }
    const CNBString& GetProjectName() const { return m_strProjectName; }
    CSCCPVCSDataParser* GetParser() const { return m_pParser.get(); }

    // The pcli of the first PVCS installation the machine hive names
    // ("PathString" of the first subkey of "Software\PVCS\PVCS Version
    // Manager"); empty when there is none or its folder is not absolute.
    static CNBString FindToolPath();
    // "-id" user ":" password (the colon always); "-pr" database.
    static CNBString BuildIdentityOption(const CNBString& userName, const CNBString& password);
    static CNBString BuildProjectDatabaseOption(const CNBString& projectDatabase);
    // The database part of a configured text: unchanged without "?"; the part
    // before the "?" for one or two; between the second and third for more.
    static CNBString ExtractProjectDatabase(const CNBString& configured);
    // A leading "/" added and one trailing "/" removed ("/" itself stays).
    static CNBString NormalizeProjectPath(const CNBString& path);
    // The one-level pattern: "/*" below the root, "<path>/*" otherwise.
    static CNBString SubProjectPattern(const CNBString& path);

private:
    void EnsureParser();

    std::unique_ptr<CSCCPVCSDataParser> m_pParser;
    CNBString m_strProjectDatabase;
    CNBString m_strProjectName;
    CNBString m_strUserName;
    CNBString m_strPassword;
};
