#pragma once
// The Perforce command-line client ("p4") for what the provider library does
// not offer: depot folders and files, a file's head revision, type, client
// path and changelist, a forced sync and the configuration test. The runner
// keeps p4's error output in a file of its own, which the output check reads.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/scc/tools/scc_provider_api.h"
#include "common/nb_string.h"

class CNBStringList;
class CSCCIResult;
class CSCCSourceFileList;

// fstat, info and depots.
class CSCCPerforceDataParser : public CSCCProviderDataParser {
public:
    CSCCPerforceDataParser(const CNBString& toolCommand, CNBSCCProviderApi* owner);
    ~CSCCPerforceDataParser() override;

    // Each out-text may be null; true when the output was read and not empty.
    virtual bool GetFileStatus(const CNBString& path, CNBString* depotFile, CNBString* clientFile,
                               CNBString* headAction, CNBString* headType, CNBString* headTime);
    // Eleven optional out-texts; true when the output was read.
    virtual bool GetInfo(CNBString* userName, CNBString* clientName, CNBString* clientHost,
                         CNBString* clientRoot, CNBString* currentDirectory,
                         CNBString* clientAddress, CNBString* serverAddress, CNBString* serverRoot,
                         CNBString* serverDate, CNBString* serverVersion, CNBString* serverLicense);
    bool GetDepots(CNBStringList* depots);
    // 0 when unknown.
    int32_t GetHeadRevision(const CNBString& path);
    // 0 for the default changelist, -1 when unknown.
    int32_t GetFileChangelist(const CNBString& path);

    // The parsing of the outputs above, for texts already read.
    static void ParseFileStatus(const CNBString& text, CNBString* depotFile, CNBString* clientFile,
                                CNBString* headAction, CNBString* headType, CNBString* headTime);
    static void ParseInfo(const CNBString& text, CNBString* const values[11]);
    static void ParseDepots(const CNBString& text, CNBStringList* depots);
    static int32_t ParseHeadRevision(const CNBString& text);
    static int32_t ParseChangelist(const CNBString& text);

private:
    bool ReadFileStatus(const CNBString& path, CNBString* text);
};

// dirs: the sub-folders of one depot folder.
class CSCCIPerforceDirectoryListParser : public CSCCProviderDataParser {
public:
    CSCCIPerforceDirectoryListParser(const CNBString& toolCommand, CNBSCCProviderApi* owner);
    bool RunListCommand(const CNBString& folderPath, CNBStringList* folders, CSCCIResult* result);
    // "//*" for an empty path, "<path>*" after "/", "<path>/*" otherwise.
    static CNBString FolderPattern(const CNBString& folderPath);
};

// files: every file below the roots, deleted ones left out.
class CSCCIPerforceFileListParser : public CSCCProviderDataParser {
public:
    CSCCIPerforceFileListParser(const CNBString& toolCommand, CNBSCCProviderApi* owner);
    bool ListFiles(const CNBStringList& roots, int32_t optionValue, CSCCSourceFileList* files);
    // "<root>..." for option 0, "<root>/*.*" for 1, the root alone otherwise.
    static CNBString FilePattern(const CNBString& root, int32_t optionValue);
    static void ParseFilesOutput(const CNBString& text, CSCCSourceFileList* files);
    // The action word three characters after " - ", up to the next blank.
    static CNBString GetActionAt(const CNBString& line, int32_t hashPosition);
};

class CNBPerforceApi : public CNBSCCProviderApi {
public:
    struct DepotEntry {
        CNBString m_strName;
        CNBString m_strDescription;
        int32_t m_nFlags = 0;
    };

    CNBPerforceApi();
    ~CNBPerforceApi() override;
    CNBPerforceApi(const CNBPerforceApi&) = delete;
    CNBPerforceApi& operator=(const CNBPerforceApi&) = delete;

    bool IsBinaryFile(const CNBString* file) override;
    bool GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                        CSCCIResult* result) override;
    bool GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                     CSCCIResult* result) override;
    bool GetSubProjects(const CNBString* folderPath, CNBStringList* folders,
                        CSCCIResult* result) override;
    bool GetFileRevision(const CNBString* file, CNBString* revision) override;
    bool IsConfigurationValid(CSCCIResult* result) override;
    virtual bool GetClientFile(const CNBString* depotPath, CNBString* clientPath,
                               CSCCIResult* unused);
    // p4's error output goes to a file of its own, which CheckOutput reads.
    bool KeepsErrorOutputApart() const override { return true; }

    bool ForceSync(const CNBString* file);
    int32_t GetChangelistNumber(const CNBString* file);

    // True when the run left no error; otherwise the error text classified
    // into the result.
    bool CheckOutput(const CNBString& outputPath, const CNBString& errorPath, CSCCIResult* result);
    // The verdict on what the two files held.
    static bool JudgeOutput(bool outputHasBytes, const CNBString& errorText, CSCCIResult* result);

    // "p4" in the folder "P4INSTROOT" of "Software\Perforce\environment"
    // names in the machine hive; empty when it is missing or not absolute.
    static CNBString BuildToolCommand();

    const CNBString& GetUserName() const { return m_strUserName; }
    const CNBString& GetClientName() const { return m_strClientName; }
    const CNBString& GetClientRoot() const { return m_strClientRoot; }
    const std::vector<DepotEntry>& GetDepotTable() const { return m_depots; }
    CSCCPerforceDataParser* GetParser() const { return m_pParser.get(); }

private:
    CNBString m_strToolCommand;
    std::unique_ptr<CSCCPerforceDataParser> m_pParser;
    std::vector<DepotEntry> m_depots;
    CNBString m_strUserName;
    CNBString m_strClientName;
    CNBString m_strClientRoot;
};
