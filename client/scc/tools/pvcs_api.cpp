/*
 * Runs the PVCS command-line tool "pcli" and turns its output into project trees, file lists and
 * work locations. The parser class puts the identity and project database options into each
 * command line, writes the output to a file and judges it by the mark "[Error]". The api class
 * holds user name, password and database, and hands the parser a rebuilt option whenever one of
 * them changes. Listing a project tree also records the projects' work paths as working folders of
 * the api.
 */
#include "client/scc/tools/pvcs_api.h"

#include <string>
#include <vector>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "common/string_list.h"
#include "platform/registry/key_store.h"

namespace nb_pvcs_api {

// Looked up in the machine hive; its subkeys are the installations.
constexpr char kPvcsKey[] = "Software\\PVCS\\PVCS Version Manager";
// The installations looked at, as many as the tool's own installer writes.
constexpr size_t kMaxInstallations = 10;

}  // namespace nb_pvcs_api

// The base gets no owning api, so ListProjectTree is handed the one whose working folders it
// fills.
CSCCPVCSDataParser::CSCCPVCSDataParser(const CNBString& toolCommand,
                                       const CNBString& identityOption,
                                       const CNBString& projectDatabaseOption)
    : CSCCProviderDataParser(toolCommand, {}, nullptr),
      m_strIdentityOption(identityOption),
      m_strProjectDatabaseOption(projectDatabaseOption) {}

CSCCPVCSDataParser::~CSCCPVCSDataParser() = default;

// The command word comes first, then identity and database, then the command's own arguments:
// "list" for user ann with password x starts as "list", "-idann:x", "-pr...". The options are read
// at each call, so a setter takes effect from the next command on.
CSCCToolArgs CSCCPVCSDataParser::BuildArguments(const char* command,
                                                const CSCCToolArgs& rest) const {
    CSCCToolArgs arguments{CNBString(command), m_strIdentityOption, m_strProjectDatabaseOption};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

// Returns true and leaves the result untouched when the text has no "[Error]". A null result is
// allowed and still yields the verdict.
bool CSCCPVCSDataParser::JudgeOutput(const CNBString& text, CSCCIResult* result) {
    int32_t position = 0;
    if (!text.Find("[Error]", position, false)) {
        return true;
    }
    if (result != nullptr) {
        // Set has to come before SetMessage: it stores the code and a standard message, which
        // stays if the output has fewer than two lines.
        result->Set(kSCCResultPvcsError, 0, "", nullptr);
        CNBStringList lines;
        ParseOutputTextToStrings(text, &lines, 0);
        if (lines.GetCount() >= 2) {
            // List positions start at 1, so this is the second line, which replaces the standard
            // message.
            result->SetMessage(lines.GetAt(2)->GetText());
        }
    }
    return false;
}

// Returns the output path even when the tool reported an error; the verdict travels only in the
// result. Callers therefore check the code as well as the path, and pass a result of their own if
// they were given none.
CNBString CSCCPVCSDataParser::RunCheckedCommand(const char* command, const CSCCToolArgs& rest,
                                                CSCCIResult* result) {
    const CNBString outputPath = RunToolCommandForOutput(BuildArguments(command, rest));
    if (!outputPath.IsEmpty()) {
        CNBString text;
        if (ReadOutputFile(&outputPath, &text)) {
            JudgeOutput(text, result);
        }
    }
    return outputPath;
}

// The lines come in pairs, a project and then its attributes. Both targets are optional, so a
// caller can collect just the names or just the working folders.
void CSCCPVCSDataParser::ParseProjectTree(const CNBStringList& lines,
                                          CNBSCCProviderApi* workingFolders,
                                          CNBStringList* projects) {
    static const CNBString kWorkPathLabel("WorkPath=");
    for (ArrayIndexT i = 1; i + 1 <= lines.GetCount(); i += 2) {
        const CNBString& project = *lines.GetAt(i);
        const CNBString& attributes = *lines.GetAt(i + 1);
        if (projects != nullptr) {
            // The list gets a copy because the lines belong to the caller, and ListProjectTree
            // drops them when it returns.
            projects->Add(new CNBString(project));
        }
        // Starts as the whole attribute line, which is what remains if the label is absent.
        // "WorkPath=/home/ann/ws" becomes "/home/ann/ws".
        CNBString workPath(attributes);
        if (attributes.StartsWith(kWorkPathLabel, false)) {
            attributes.CopyMid(workPath, kWorkPathLabel.GetLength(), 0, true);
        }
        // The first listing of a project wins.
        if (workingFolders != nullptr &&
            workingFolders->GetWorkingFolders().count(project.GetText()) == 0) {
            workingFolders->SetWorkingFolder(project, workPath);
        }
    }
}

bool CSCCPVCSDataParser::ListProjectTree(const CNBString& rootPath,
                                         CNBSCCProviderApi* workingFolders, CNBStringList* projects,
                                         CSCCIResult* result) {
    const CSCCToolArgs rest{"-tProject", "-caProject:WorkPath", "-l", "-z",
                            CNBPVCSApi::NormalizeProjectPath(rootPath)};
    CSCCIResult own;
    // Stands in for a missing result, since the run reports an error in no other way. A result
    // passed in must hold code 0: a good run does not reset it, and an old error would make the
    // check below fail.
    CSCCIResult* judged = result != nullptr ? result : &own;
    const CNBString outputPath = RunCheckedCommand("list", rest, judged);
    if (judged->GetCode() != 0 || outputPath.IsEmpty()) {
        return false;
    }
    CNBStringList lines;
    if (!ParseOutputFileToStrings(&outputPath, &lines)) {
        return false;
    }
    ParseProjectTree(lines, workingFolders, projects);
    return true;
}

bool CSCCPVCSDataParser::ListProjectFiles(const CNBString& projectPath, CSCCSourceFileList* files,
                                          CSCCIResult* result) {
    // An empty project path becomes "/", so the listing then starts at the root project.
    const CSCCToolArgs rest{"-l", "-z", CNBPVCSApi::NormalizeProjectPath(projectPath)};
    CSCCIResult own;
    CSCCIResult* judged = result != nullptr ? result : &own;
    const CNBString outputPath = RunCheckedCommand("lvf", rest, judged);
    if (judged->GetCode() != 0 || outputPath.IsEmpty()) {
        return false;
    }
    return ParseOutputFile(&outputPath, files);
}

// The answer is the first line of the output, trimmed. Each failure gives an empty text, so
// callers need the result to learn the reason.
CNBString CSCCPVCSDataParser::GetWorkLocation(const CNBString& projectPath, CSCCIResult* result) {
    const CSCCToolArgs rest{CNBPVCSApi::NormalizeProjectPath(projectPath)};
    CSCCIResult own;
    CSCCIResult* judged = result != nullptr ? result : &own;
    const CNBString outputPath = RunCheckedCommand("getworklocation", rest, judged);
    CNBString location;
    if (outputPath.IsEmpty() || judged->GetCode() != 0) {
        return location;
    }
    CNBString text;
    int32_t position = 0;
    // Looks for the error mark in the text itself once more, as the first line of an error report
    // would otherwise be returned as a folder.
    if (!ReadOutputFile(&outputPath, &text) || text.Find("[Error]", position, false)) {
        return location;
    }
    if (text.Find("\n", position, false)) {
        // The position of the line break equals the number of characters before it: for
        // "/home/ann/ws" followed by a break it is 12, and the break itself stays out.
        text.CopyMid(location, 0, position, false);
    } else {
        location = text;
    }
    location.Trim();
    return location;
}

CNBPVCSApi::CNBPVCSApi(const CNBString& projectDatabase, const CNBString& projectName,
                       const CNBString& userName, const CNBString& password)
    : m_strProjectName(projectName), m_strUserName(userName), m_strPassword(password) {
    // The parser starts with empty options. The next two calls fill them in, so no command can run
    // before both are set.
    m_pParser = std::make_unique<CSCCPVCSDataParser>(FindToolPath(), CNBString(), CNBString());
    m_pParser->SetIdentityOption(BuildIdentityOption(m_strUserName, m_strPassword));
    SetProjectDatabase(projectDatabase);
}

CNBPVCSApi::~CNBPVCSApi() = default;

// The setters store their new value before calling this, so a parser created here already carries
// it. An existing parser is left alone and gets the new option from the setter.
void CNBPVCSApi::EnsureParser() {
    if (!m_pParser) {
        m_pParser = std::make_unique<CSCCPVCSDataParser>(
            FindToolPath(), BuildIdentityOption(m_strUserName, m_strPassword),
            BuildProjectDatabaseOption(m_strProjectDatabase));
    }
}

void CNBPVCSApi::SetProjectDatabase(const CNBString& configured) {
    // Keeps only the database part of the configured text, so the member can differ from what was
    // passed in.
    m_strProjectDatabase = ExtractProjectDatabase(configured);
    EnsureParser();
    m_pParser->SetProjectDatabaseOption(BuildProjectDatabaseOption(m_strProjectDatabase));
}

void CNBPVCSApi::SetUserName(const CNBString& userName) {
    m_strUserName = userName;
    EnsureParser();
    // User name and password share one option, so a change of either rebuilds the whole of it.
    m_pParser->SetIdentityOption(BuildIdentityOption(m_strUserName, m_strPassword));
}

void CNBPVCSApi::SetPassword(const CNBString& password) {
    m_strPassword = password;
    EnsureParser();
    m_pParser->SetIdentityOption(BuildIdentityOption(m_strUserName, m_strPassword));
}

bool CNBPVCSApi::GetProjectTree(const CNBString* rootPath, CNBStringList* projects,
                                CSCCIResult* result) {
    // The listing works on a fresh result, so an error left in the caller's object cannot spoil
    // it. The copy afterwards is made on success too and then clears that old error.
    CSCCIResult own;
    // A null root is treated as an empty path and so as "/". Passing this api lets the listing
    // record working folders even when the caller wants no project names.
    const bool listed = m_pParser->ListProjectTree(rootPath != nullptr ? *rootPath : CNBString(),
                                                   this, projects, &own);
    if (result != nullptr) {
        *result = own;
    }
    return listed;
}

bool CNBPVCSApi::GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                             CSCCIResult* result) {
    CSCCIResult own;
    const bool listed = m_pParser->ListProjectFiles(
        projectPath != nullptr ? *projectPath : CNBString(), files, &own);
    if (result != nullptr) {
        *result = own;
    }
    return listed;
}

// Unlike the two listings above, this one writes to the caller's result only when the run reports
// an error or gives no output file; after a success the result stays as it was passed in.
bool CNBPVCSApi::GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                                CSCCIResult* result) {
    const CSCCToolArgs rest{"-tProject",
                            SubProjectPattern(projectPath != nullptr ? *projectPath : CNBString())};
    CSCCIResult own;
    const CNBString outputPath = m_pParser->RunCheckedCommand("list", rest, &own);
    if (own.GetCode() == 0 && !outputPath.IsEmpty()) {
        CNBStringList lines;
        if (!m_pParser->ParseOutputFileToStrings(&outputPath, &lines)) {
            return false;
        }
        if (projects != nullptr) {
            projects->AddAll(lines);
        }
        return true;
    }
    if (result != nullptr) {
        *result = own;
    }
    return false;
}

bool CNBPVCSApi::GetProjectWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                         CSCCIResult* result) {
    // "Lib", "/Lib" and "/Lib/" all ask for the folder of "/Lib".
    const CNBString normalized =
        NormalizeProjectPath(projectPath != nullptr ? *projectPath : CNBString());
    return GetWorkingFolder(&normalized, folder, result);
}

// Uses the first installation in the order the store returns them. The tool path is empty when
// there is no installation or its "PathString" is missing, empty or not absolute.
CNBString CNBPVCSApi::FindToolPath() {
    CNBKeyStore store(NBRegHive::kMachine);
    std::vector<std::string> installations;
    if (!store.GetSubkeyNames(nb_pvcs_api::kPvcsKey, installations) || installations.empty()) {
        return CNBString();
    }
    if (installations.size() > nb_pvcs_api::kMaxInstallations) {
        installations.resize(nb_pvcs_api::kMaxInstallations);
    }
    std::string folder;
    // Appended in place: gcc 12 at -O2 takes a temporary's "+" for an overflow.
    std::string key = nb_pvcs_api::kPvcsKey;
    key += '\\';
    key += installations.front();
    // A relative folder would name a program below whatever folder the run
    // starts in.
    if (!store.GetText(key, "PathString", folder) || folder.empty() || folder[0] != '/') {
        return CNBString();
    }
    return NBSCCToolInFolder(CNBString(folder.c_str()), "pcli");
}

// The parts follow "-id" without a space, as in "-idann:x". The colon is written even for an empty
// password.
CNBString CNBPVCSApi::BuildIdentityOption(const CNBString& userName, const CNBString& password) {
    CNBString option("-id");
    option += userName;
    option += ':';
    option += password;
    return option;
}

CNBString CNBPVCSApi::BuildProjectDatabaseOption(const CNBString& projectDatabase) {
    CNBString option("-pr");
    option += projectDatabase;
    return option;
}

// Picks the database out of a text divided by question marks. Without a mark it is the whole text;
// with one or two it is the part before the first, so "/db?x" gives "/db"; with three or more it
// is the part between the second and third.
CNBString CNBPVCSApi::ExtractProjectDatabase(const CNBString& configured) {
    std::vector<int32_t> marks;
    for (int32_t i = 0; i < configured.GetLength(); ++i) {
        if (configured.GetAt(i) == '?') {
            marks.push_back(i);
        }
    }
    CNBString database;
    if (marks.empty()) {
        database = configured;
    } else if (marks.size() < 3) {
        configured.CopyMid(database, 0, marks[0], false);
    } else {
        // For "a?b?c?d" the marks are at 1, 3 and 5: the copy starts at 4 and takes 5 - 3 - 1 = 1
        // character, "c". Marks after the third play no part.
        configured.CopyMid(database, marks[1] + 1, marks[2] - marks[1] - 1, false);
    }
    return database;
}

// Gives paths one form, with a leading slash and without a final one: "Lib/" becomes "/Lib" and an
// empty path "/". Only one final slash is removed.
CNBString CNBPVCSApi::NormalizeProjectPath(const CNBString& path) {
    CNBString normalized(path);
    if (normalized.IsEmpty() || normalized.GetAt(0) != '/') {
        normalized.Insert("/", 0);
    }
    // The length test keeps the root "/" from being cut down to an empty path.
    if (normalized.GetLength() > 1 && normalized.GetAt(normalized.GetLength() - 1) == '/') {
        normalized.Truncate(normalized.GetLength() - 1);
    }
    return normalized;
}

CNBString CNBPVCSApi::SubProjectPattern(const CNBString& path) {
    CNBString pattern(path);
    if (pattern.IsEmpty() || pattern.GetAt(0) != '/') {
        pattern.Insert("/", 0);
    }
    pattern += pattern.GetAt(pattern.GetLength() - 1) == '/' ? "*" : "/*";
    return pattern;
}
