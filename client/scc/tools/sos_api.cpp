/*
 * Carries out source control operations by running the soscmd tool and reading the text it prints.
 * CNBSosApi builds the argument list, CSCCSosDataParser runs it into an output file, and
 * CheckOutput turns known error texts into a result before the parsing functions take the data
 * out. The constructor finds the tool through the registry; an empty program path then stands for
 * a missing tool, and the operations test for it before running anything. Listing projects also
 * reads the tool's own cache files to learn local folders, and later file commands depend on
 * whether that worked.
 */
#include "client/scc/tools/sos_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "platform/registry/key_store.h"

namespace nb_sos_api {

// BuildToolCommand reads the value SCCServerPath under this key in the machine hive to find the
// folder of the tool.
constexpr char kSosKey[] = "Software\\SourceOffSite\\SourceOffSite";
constexpr char kSosProgram[] = "soscmd";
// MapStatusCode shows this when a failing status comes without a message of its own.
constexpr char kUnknownError[] =
    "An unknown error occurred while trying to perform the requested operation.";
// Used both when no program was found and when the output says that the command is not recognized.
constexpr char kMissingTool[] =
    "Cannot locate a copy of soscmd. Please make sure the executable is on your computer, and "
    "can be found in the path settings.";

using std::string;

// The search is exact in case and spacing, so the markers must be spelled just as the tool prints
// them.
bool Contains(const string& text, const char* marker) {
    return text.find(marker) != string::npos;
}

// Also removes the carriage return that stays on a line cut at its line feed. Text of nothing but
// white space gives an empty string.
string Trimmed(const string& text) {
    const size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start == string::npos) {
        return string();
    }
    // This search cannot fail, because a character that is not white space was found above. For "
    // a b " the start is 1 and the end 3, so three characters are kept.
    const size_t end = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(start, end - start + 1);
}

// The text from `from` to the next `end` marker; empty when either is missing.
string PieceTo(const string& text, size_t from, const char* end) {
    // Lets callers pass a position without checking it first; substr would throw for one past the
    // end.
    if (from == string::npos || from > text.size()) {
        return string();
    }
    // The marker itself is left out. In "Version: 7 Remote Date:" the piece from 8 to "Remote
    // Date:" is " 7 ", which the caller still has to trim.
    const size_t stop = text.find(end, from);
    return stop == string::npos ? string() : text.substr(from, stop - from);
}

// Leading white space, an optional sign, then decimal digits; 0 without any.
int32_t LeadingInteger(const string& piece) {
    size_t i = 0;
    // The cast is needed because isspace and isdigit are undefined for negative char values, which
    // bytes above 127 can be.
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) {
        negative = piece[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i])); ++i) {
        // Capping at each digit keeps the multiplication from overflowing on input of any length.
        // The cap is one above INT32_MAX so that INT32_MIN can still be reached: "-99999999999"
        // gives INT32_MIN and "99999999999" gives INT32_MAX.
        value = std::min<int64_t>(value * 10 + (piece[i] - '0'), int64_t{INT32_MAX} + 1);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Accepts a null result, so callers that were given none need no test of their own.
void SetKind(CSCCIResult* result, int32_t kind) {
    if (result) {
        result->Set(kind, kind, "", nullptr);
    }
}

// The project (before the last "/" or "\", "$" made "$/") and the name.
void SplitRepositoryPath(const string& path, string* project, string* name) {
    // "$/Proj/a.c" gives "$/Proj" and "a.c". A path without a separator, or with its only one at
    // the very start, is taken as a project and has an empty name.
    const size_t cut = path.find_last_of("/\\");
    if (cut == string::npos || cut == 0) {
        *project = path;
        while (project->size() > 1 && (project->back() == '/' || project->back() == '\\')) {
            project->pop_back();
        }
        name->clear();
    } else {
        *project = path.substr(0, cut);
        *name = path.substr(cut + 1);
    }
    // For "$/a.c" the cut leaves a bare "$", which is turned back into the root's full spelling.
    if (*project == "$") {
        *project = "$/";
    }
}

// One line of a listing: [start, feed) when a line feed ends it.
bool NextLine(const string& text, size_t& position, string* line) {
    // The position moves only when a whole line was found. For "a\nb" the first call gives "a" and
    // moves to 2; the second returns false and stays there, so the unfinished "b" is not
    // delivered. A carriage return stays on the line.
    if (position >= text.size()) {
        return false;
    }
    const size_t feed = text.find('\n', position);
    if (feed == string::npos) {
        return false;
    }
    *line = text.substr(position, feed - position);
    position = feed + 1;
    return true;
}

// A cache file named by the index must be a plain name in the server's folder.
bool IsPlainFileName(const string& name) {
    // The name comes out of a file and is appended to a folder path. Refusing separators and the
    // two dot names keeps the path inside that folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == string::npos;
}

// The whole file, without a message when it cannot be read.
bool ReadQuietly(const string& path, string* text) {
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link; links among the
    // parent folders are still followed. O_CLOEXEC keeps the descriptor out of the tools this
    // process starts.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves the caller's text as it was. A
    // read error further on can leave part of the file in it.
    text->clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            // A signal that interrupts the read is no error; the same read is tried again.
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            return false;
        }
        text->append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    // The text ends at the first NUL, as it would anyway once it is handed on as a C string.
    const size_t nul = text->find('\0');
    if (nul != string::npos) {
        text->resize(nul);
    }
    return true;
}

// A POSIX working folder keeps "/" as its separator; the client's own cache
// of a Windows machine writes "\".
char FolderSeparator(const string& folder) {
    // Only the first character decides: "/home/x" gives "/", while "C:\x" and an empty folder give
    // "\".
    return !folder.empty() && folder[0] == '/' ? '/' : '\\';
}

string WithTrailingSeparator(string folder) {
    // A folder that already ends in either separator is kept, and an empty one stays empty instead
    // of turning into a root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += FolderSeparator(folder);
    }
    return folder;
}

string CommentArgument(const CNBString* comment) {
    // A null comment becomes an empty one.
    string text = comment ? comment->GetText() : "";
    // One argument of one line; every other character reaches the tool as typed.
    for (char& c : text) {
        // Each character is replaced one for one, so a CR LF pair turns into two blanks.
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace nb_sos_api

// ---- parser

CSCCSosDataParser::CSCCSosDataParser(const CNBString& program, CNBSosApi* owner, int32_t timeoutMs)
    : CSCCProviderDataParser(program, {"-command"}, owner, timeoutMs) {}

// Returns the path of the output file, not its text. Callers take an empty path as a failed run.
CNBString CSCCSosDataParser::RunCommand(const CSCCToolArgs& args) {
    return RunToolCommandForOutput(args);
}

void CSCCSosDataParser::ReportStartFailure(const CNBString& shownCommand, int32_t error) {
    // A missing soscmd is the wrapper's result of kind 118, not a box.
    if (!GetProgram().IsEmpty()) {
        CSCCProviderDataParser::ReportStartFailure(shownCommand, error);
    }
}

bool CSCCSosDataParser::ParseFileList(const CNBString& text, const CNBString& project,
                                      CSCCSourceFileList* files) {
    // Names are joined to the project by one slash: "$/Proj" and "$/Proj/" both give "$/Proj/a.c".
    std::string prefix = project.GetText();
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    const std::string output = text.GetText();
    size_t position = 0;
    std::string line;
    for (int64_t index = 0; nb_sos_api::NextLine(output, position, &line); ++index) {
        if (index % 4 != 0) {
            continue;
        }
        const std::string name = nb_sos_api::Trimmed(line);
        if (!name.empty() && files) {
            files->AddFile((prefix + name).c_str(), "");
        }
    }
    return true;
}

// Only empty text makes this fail. Either output may be null, and the two differ when their label
// is absent: the version keeps its old value, while the holder is emptied.
bool CSCCSosDataParser::ParseFileInfo(const CNBString& text, CNBString* version,
                                      CNBString* lockedBy) {
    if (text.IsEmpty()) {
        return false;
    }
    const std::string output = text.GetText();
    if (version) {
        const size_t start = output.find("Version:");
        if (start != std::string::npos) {
            // The version is what lies between "Version:" and "Remote Date:". Without the second
            // label it becomes empty.
            version->Assign(
                nb_sos_api::Trimmed(
                    nb_sos_api::PieceTo(output, start + std::strlen("Version:"), "Remote Date:"))
                    .c_str());
        }
    }
    if (lockedBy) {
        const size_t start = output.find("Locked By:");
        if (start == std::string::npos) {
            lockedBy->Empty();
        } else {
            // The holder's name runs to the end of its line, so the line must end in a line feed
            // for a name to be found.
            lockedBy->Assign(
                nb_sos_api::Trimmed(
                    nb_sos_api::PieceTo(output, start + std::strlen("Locked By:"), "\n"))
                    .c_str());
        }
    }
    return true;
}

CNBString CSCCSosDataParser::ServerFolderName(const CNBString& host) {
    const std::string text = host.GetText();
    const size_t firstDot = text.find('.');
    // An address part has one to three digits, so a first dot anywhere else means a host name.
    if (firstDot == std::string::npos || firstDot == 0 || firstDot > 3) {
        return host;
    }
    for (size_t i = 0; i < firstDot; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return host;
        }
    }
    std::string parts[4];
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth part takes the rest of the text, so no dot is looked for after it. A missing
        // dot before that, as in "10.1", sends the host back as it was.
        const size_t dot = part < 3 ? text.find('.', start) : std::string::npos;
        if (part < 3 && dot == std::string::npos) {
            return host;
        }
        parts[part] =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        start = dot == std::string::npos ? text.size() : dot + 1;
    }
    std::string name;
    for (const std::string& part : parts) {
        name += (part.size() == 1 ? "00" : part.size() == 2 ? "0" : "") + part;
    }
    return CNBString(name.c_str());
}

// Finds the cache file in two steps: the server's index names it on the line after the database,
// and then the file itself is read. Failures are silent, because the caller can go on without a
// cache.
bool CSCCSosDataParser::ReadServerCache(const CNBString& host, const CNBString& database,
                                        const CNBString& baseFolder, CNBString* cacheText) {
    if (host.IsEmpty() || database.IsEmpty()) {
        return false;
    }
    // The base folder must already end in a separator, since none is added in front of the
    // server's name.
    const std::string folder =
        std::string(baseFolder.GetText()) + ServerFolderName(host).GetText() + "/";
    std::string index;
    if (!nb_sos_api::ReadQuietly(folder + "index.sos", &index) || index.empty()) {
        return false;
    }
    // The first place where the database name stands decides, wherever on its line that is.
    const size_t occurrence = index.find(database.GetText());
    if (occurrence == std::string::npos) {
        return false;
    }
    const size_t feed = index.find('\n', occurrence);
    if (feed == std::string::npos) {
        return false;
    }
    // The file name may be the last line of the index without a line feed; it then runs to the end
    // of the text.
    const size_t next = index.find('\n', feed + 1);
    const std::string name = nb_sos_api::Trimmed(
        index.substr(feed + 1, next == std::string::npos ? std::string::npos : next - feed - 1));
    if (!nb_sos_api::IsPlainFileName(name)) {
        return false;
    }
    std::string cache;
    if (!nb_sos_api::ReadQuietly(folder + name, &cache)) {
        return false;
    }
    // Callers may pass null to learn only whether the cache can be read. An empty cache file still
    // counts as read.
    if (cacheText) {
        cacheText->Assign(cache.c_str());
    }
    return true;
}

bool CSCCSosDataParser::FindWorkingFolder(const CNBString& cacheText, const CNBString& projectPath,
                                          CNBString* folder) {
    std::string found;
    const std::string project = projectPath.GetText();
    // Each fallback drops one component, so the depth bounds the recursion.
    const int32_t depth = static_cast<int32_t>(std::count(project.begin(), project.end(), '/'));
    // "$/A/B" holds two slashes and starts with depth 3, enough for the steps "$/A/B", "$/A/" and
    // "$/". The folder is written only on success.
    if (!FindWorkingFolderAt(cacheText.GetText(), project, depth + 1, &found)) {
        return false;
    }
    if (folder) {
        folder->Assign(found.c_str());
    }
    return true;
}

// Walks down the cache one component at a time, each search starting on the line after the
// previous hit. The folder is the line that follows the last component. Without such a line, the
// parent project is looked up by recursion and the last component is appended to its folder.
bool CSCCSosDataParser::FindWorkingFolderAt(const std::string& cache, const std::string& project,
                                            int32_t depth, std::string* folder) {
    if (cache.empty() || project.empty() || depth < 0) {
        return false;
    }
    // Reports a miss as -1 and answers -1 for a negative start, so that searches can be chained
    // without a test after each one.
    const auto find = [&cache](const std::string& what, int64_t from) -> int64_t {
        if (from < 0 || static_cast<size_t>(from) > cache.size()) {
            return -1;
        }
        const size_t at = cache.find(what, static_cast<size_t>(from));
        return at == std::string::npos ? -1 : static_cast<int64_t>(at);
    };
    const auto lineEnd = [&](int64_t hit) { return hit < 0 ? -1 : find("\n", hit); };

    std::string rest = project;
    int64_t end = 0;
    int64_t hit = 0;
    while (!rest.empty() && rest != "/") {
        const size_t slash = rest.find('/');
        const std::string component = rest.substr(0, slash);
        if (component == "$") {
            // For the root, the second "$/" from position 1 on is wanted. Only when there is no
            // first one there does the search go back to the start of the text.
            const int64_t first = find("$/", end + 1);
            hit = find("$/", first < 0 ? 0 : first + 1);
        } else {
            hit = find(component, end + 1);
        }
        end = lineEnd(hit);
        if (slash != std::string::npos) {
            // A component with more behind it is accepted at its first hit, even inside a longer
            // line. Only the last one is held to a whole line.
            rest = rest.substr(slash + 1);
            if (end < 0) {
                break;
            }
            continue;
        }
        // The last component: the line that holds it alone (and its CR).
        while (end >= 0 && end - hit != static_cast<int64_t>(component.size()) + 1) {
            // Goes on until the text from the hit to the line feed is just the component and one
            // more character. For "Proj" that distance is 5, so "Project" with its carriage
            // return, at 8, is passed over. The loop also ends when nothing more is found.
            hit = find(component, end + 1);
            end = lineEnd(hit);
        }
        rest.clear();
    }

    std::string trimmedProject = project;
    // Without this a project such as "$/A/" would have an empty last component.
    if (trimmedProject.size() > 1 && trimmedProject.back() == '/') {
        trimmedProject.pop_back();
    }
    const size_t lastSlash = trimmedProject.rfind('/');
    const std::string lastComponent =
        lastSlash == std::string::npos ? trimmedProject : trimmedProject.substr(lastSlash + 1);
    if (hit >= 0) {
        const size_t start =
            static_cast<size_t>(hit) + (project == "$/" ? 2 : lastComponent.size());
        if (start <= cache.size()) {
            // The text at `start` begins with the CR LF of the project's own line, so the search
            // skips two characters to find the end of the next one. From "Proj\r\n/work/proj\r\n"
            // the piece is "\r\n/work/proj\r", which trims to "/work/proj".
            const size_t stop =
                start + 2 <= cache.size() ? cache.find('\n', start + 2) : std::string::npos;
            const std::string text = nb_sos_api::Trimmed(
                cache.substr(start, stop == std::string::npos ? std::string::npos : stop - start));
            // A blank line where the folder should be counts as no entry, and the parent is tried
            // next.
            if (!text.empty()) {
                *folder = nb_sos_api::WithTrailingSeparator(text);
                return true;
            }
        }
    }
    // The parent's folder and this project's name below it.
    const size_t parentEnd = trimmedProject.rfind('/');
    // Ends the recursion at the root: "$/" was shortened to "$" above and has no slash left, so
    // there is no parent to ask.
    if (parentEnd == std::string::npos || trimmedProject == "$/") {
        return false;
    }
    const std::string parent = trimmedProject.substr(0, parentEnd + 1);
    std::string parentFolder;
    // A parent's folder always comes back with a trailing separator, which is why the name can be
    // joined directly. If "$/A/" lies in "/work/a/", then "$/A/B" lies in "/work/a/B/".
    if (!FindWorkingFolderAt(cache, parent, depth - 1, &parentFolder)) {
        return false;
    }
    *folder = parentFolder + lastComponent + nb_sos_api::FolderSeparator(parentFolder);
    return true;
}

// ---- wrapper

CNBSosApi::CNBSosApi(const CNBString& server, const CNBString& database, const CNBString& reserved,
                     const CNBString& userName, const CNBString& password, int32_t timeoutMs)
    : m_strServer(server),
      m_strDatabase(database),
      m_strReserved(reserved),
      m_strUserName(userName),
      m_strPassword(password) {
    // The program must be known before the parser is made, since the parser gets it in its
    // constructor. The same call also sets the tool's home folder.
    CNBString program;
    BuildToolCommand(&program);
    m_pParser = new CSCCSosDataParser(program, this, timeoutMs);
    // Registers the password so that it is masked in commands shown to the user.
    m_pParser->AddSecret(m_strPassword);
    // Stays true until LearnWorkingFolders has read a cache.
    m_bFoldersUnknown = true;
}

CNBSosApi::~CNBSosApi() {
    delete m_pParser;
}

// The old secret is dropped and the new one registered, so that masking follows the password that
// later commands really send.
void CNBSosApi::SetPassword(const CNBString& password) {
    m_strPassword = password;
    m_pParser->ClearSecrets();
    m_pParser->AddSecret(m_strPassword);
}

// The registry names a file, and its folder is where the tool is looked for: "/opt/sos/provider"
// gives the home "/opt/sos". Both values are emptied first, so a missing registry entry leaves no
// old path behind.
void CNBSosApi::BuildToolCommand(CNBString* program) {
    m_strSosHome.Empty();
    program->Empty();
    CNBKeyStore machine(NBRegHive::kMachine);
    std::string providerPath;
    if (!machine.GetText(nb_sos_api::kSosKey, "SCCServerPath", providerPath) ||
        providerPath.empty()) {
        return;
    }
    std::string home;
    std::string name;
    nb_sos_api::SplitRepositoryPath(providerPath, &home, &name);
    m_strSosHome = home.c_str();
    // This may leave the program empty although the home is set. The other methods read the empty
    // program as a missing tool.
    program->AssignString(NBSCCToolInFolder(m_strSosHome, nb_sos_api::kSosProgram));
}

// Option and value are separate arguments, so a value with blanks needs no quotes.
void CNBSosApi::AppendServerOption(const CNBString& server, CSCCToolArgs& args) const {
    args.emplace_back("-server");
    args.push_back(server);
}

void CNBSosApi::AppendCommonOptions(CSCCToolArgs& args) const {
    AppendServerOption(m_strServer, args);
    args.emplace_back("-name");
    args.push_back(m_strUserName);
    // The tool takes its password no other way; shown commands mask it.
    args.emplace_back("-password");
    args.push_back(m_strPassword);
    args.emplace_back("-database");
    args.push_back(m_strDatabase);
}

// The local folder is not sent to the tool; only its being empty matters. Then, or while no
// folders have been learned, the tool is told its home folder instead.
void CNBSosApi::AppendFileArguments(const CNBString& name, const CNBString* localFolder,
                                    CSCCToolArgs& args) const {
    args.emplace_back("-file");
    args.push_back(name);
    if (m_bFoldersUnknown || CNBString::IsEmpty(localFolder)) {
        args.emplace_back("-soshome");
        args.push_back(m_strSosHome);
    }
}

// True means that the tool is missing and the caller must stop. The result, if there is one, has
// then been filled in.
bool CNBSosApi::ReportMissingTool(CSCCIResult* result) const {
    if (!m_pParser->GetProgram().IsEmpty()) {
        return false;
    }
    nb_sos_api::SetKind(result, kSCCResultSosError);
    if (result) {
        result->SetMessage(nb_sos_api::kMissingTool);
    }
    return true;
}

// False means that the run gave no output file or that the file could not be read. A tool that
// printed nothing still gives true with empty text, so callers that need text must test for it.
bool CNBSosApi::RunAndRead(const CSCCToolArgs& args, CNBString* text) {
    const CNBString output = m_pParser->RunCommand(args);
    if (output.IsEmpty()) {
        return false;
    }
    return m_pParser->ReadOutputFile(&output, text);
}

// Returns true when the text holds no error. The markers only decide whether there is one; the
// chain of tests below finds out which. Its order matters, because a text can match several: the
// general "Error:" is also part of the longer server response marker.
bool CNBSosApi::CheckOutput(const CNBString& text, CSCCIResult* given) {
    const std::string output = text.GetText();
    if (output.empty()) {
        return true;
    }
    static const char* const kErrorMarkers[] = {
        "Error:  Server response = ",
        "Unexpected server message",
        "Login Failed.",
        "Error:",
        "command requires a valid",
        "The GetDatabases command requires a valid -server parameter.",
        "File Not Checked In:  You do not have this file checked out.",
        "command requires valid",
        "Could not change to working directory",
        "Error Num=",
        "is not recognized as an internal or external command",
        "Unable to decrypt",
    };
    bool error = false;
    for (const char* marker : kErrorMarkers) {
        error = error || nb_sos_api::Contains(output, marker);
    }
    if (!error) {
        return true;
    }
    // The answer needs the status even when the caller wants no result.
    CSCCIResult own;
    CSCCIResult* result = given ? given : &own;
    constexpr char kServerResponse[] = "Error:  Server response = ";
    if (nb_sos_api::Contains(output, kServerResponse) &&
        !nb_sos_api::Contains(output, "Could not change to working directory")) {
        // From "Error:  Server response = 410 In use" and a line feed, the status is 410 and the
        // message "In use". Without a blank after the number, the status is 0 and the message
        // empty.
        const size_t start = output.find(kServerResponse) + std::strlen(kServerResponse);
        const size_t blank = output.find(' ', start);
        const int32_t status = nb_sos_api::LeadingInteger(nb_sos_api::PieceTo(output, start, " "));
        const std::string message =
            blank == std::string::npos
                ? std::string()
                : nb_sos_api::Trimmed(nb_sos_api::PieceTo(output, blank + 1, "\n"));
        MapStatusCode(status, message.c_str(), result);
    } else if (nb_sos_api::Contains(output, "Unexpected server message")) {
        // The tool reports a wrong user name in this form without a status to go by, so the kind
        // is set directly.
        if (nb_sos_api::Contains(output, "User \"")) {
            nb_sos_api::SetKind(result, kSCCResultInvalidUserName);
        } else {
            const size_t gotA = output.find("but got a");
            const int32_t status =
                gotA == std::string::npos
                    ? 0
                    : nb_sos_api::LeadingInteger(nb_sos_api::PieceTo(output, gotA + 9, "("));
            // The message ends at its first full stop, so only the first sentence of the server's
            // text is kept.
            constexpr char kBody[] = "Server Message Body = ";
            const size_t body = output.find(kBody);
            const std::string message =
                body == std::string::npos
                    ? std::string()
                    : nb_sos_api::PieceTo(output, body + std::strlen(kBody), ".");
            MapStatusCode(status, message.c_str(), result);
        }
    } else if (nb_sos_api::Contains(output, "Login Failed.")) {
        // This text carries no number; 411 leads to the kind for an invalid password.
        MapStatusCode(411, "", result);
    } else if (nb_sos_api::Contains(output, "Error:")) {
        const size_t start = output.find("Error:") + 6;
        const size_t blank =
            start + 1 <= output.size() ? output.find(' ', start + 1) : std::string::npos;
        // The search for the blank starts one character late, to step over the one right after the
        // colon. In "Error: 401 gone Exiting..." the blank is at 10, the piece " 401" gives the
        // status and "gone" the message.
        const int32_t status =
            blank == std::string::npos
                ? 0
                : nb_sos_api::LeadingInteger(output.substr(start, blank - start));
        const std::string message =
            blank == std::string::npos
                ? std::string()
                : nb_sos_api::Trimmed(nb_sos_api::PieceTo(output, blank + 1, "Exiting..."));
        MapStatusCode(status, message.c_str(), result);
    } else if (nb_sos_api::Contains(
                   output, "The GetDatabases command requires a valid -server parameter.")) {
        // This test has to come before the shorter "command requires a valid", which the same text
        // also contains. The number matches no status below, so the message given here is what the
        // user sees.
        MapStatusCode(10000,
                      "Unable to connect to given SourceOffSite server. Please make sure the "
                      "server is running.",
                      result);
    } else if (nb_sos_api::Contains(output, "command requires a valid") ||
               nb_sos_api::Contains(output, "command requires valid")) {
        MapStatusCode(407,
                      "Unable to execute the command on the SourceOffSite server, because the "
                      "format is not valid.",
                      result);
    } else if (nb_sos_api::Contains(
                   output, "File Not Checked In:  You do not have this file checked out.")) {
        nb_sos_api::SetKind(result, kSCCResultNotCheckedOut);
    } else if (nb_sos_api::Contains(output, "Could not change to working directory")) {
        nb_sos_api::SetKind(result, kSCCResultSosWorkingFolder);
        // Keeps the part before ".  Error" as the message. UndoCheckOut relies on this kind to
        // start its recovery.
        result->SetMessage(nb_sos_api::PieceTo(output, 0, ".  Error").c_str());
    } else if (nb_sos_api::Contains(output, "Error Num=")) {
        nb_sos_api::SetKind(result, kSCCResultSosError);
        result->SetMessage(nb_sos_api::PieceTo(output, 0, "Error Num=").c_str());
    } else if (nb_sos_api::Contains(output,
                                    "is not recognized as an internal or external command")) {
        nb_sos_api::SetKind(result, kSCCResultSosError);
        result->SetMessage(nb_sos_api::kMissingTool);
    } else {
        nb_sos_api::SetKind(result, kSCCResultSosError);
        // Only "Unable to decrypt" is left at this point. The message is cut after the name of the
        // key file, with the 4 keeping ".key" itself; without such a name the whole output is
        // shown.
        const size_t key = output.find(".key", 1);
        result->SetMessage((key == std::string::npos ? output : output.substr(0, key + 4)).c_str());
    }
    // A server status that means success is no error, whatever the line
    // around it says.
    return result->GetCode() == kSCCResultOk;
}

// Translates a server status into a result kind. 201 to 205 and 300 to 304 mean success, which
// lets CheckOutput return true for text that looked like an error.
void CNBSosApi::MapStatusCode(int32_t status, const CNBString& message, CSCCIResult* result) {
    if (result == nullptr) {
        return;
    }
    if ((status >= 201 && status <= 205) || (status >= 300 && status <= 304)) {
        nb_sos_api::SetKind(result, kSCCResultOk);
    } else if (status == 401) {
        nb_sos_api::SetKind(result, kSCCResultFileNotInProvider);
    } else if (status == 402) {
        nb_sos_api::SetKind(result, kSCCResultNotCheckedOut);
    } else if (status == 403 || status == 411) {
        nb_sos_api::SetKind(result, kSCCResultInvalidPassword);
    } else if (status == 410) {
        nb_sos_api::SetKind(result, kSCCResultCheckedOutExclusively);
    } else if (status == 420) {
        nb_sos_api::SetKind(result, kSCCResultLoginFailed);
    } else {
        nb_sos_api::SetKind(result, kSCCResultSosError);
        // Unlisted numbers end here, and so does the 0 that stands for a status that could not be
        // read.
        result->SetMessage(message.IsEmpty() ? nb_sos_api::kUnknownError : message.GetText());
    }
}

// Rebuilds full paths from a tree in which each level is indented by four blanks. Below the root,
// "    A", "        B" and "    C" give "$/A", "$/A/B" and "$/C". The level and parent of the line
// before are all that is carried along.
void CNBSosApi::ParseProjectTree(const CNBString& text, CNBStringList* projects) {
    if (projects == nullptr) {
        return;
    }
    const std::string output = text.GetText();
    size_t position = 0;
    int32_t previousLevel = 0;
    std::string previousParent;
    while (position < output.size()) {
        const size_t feed = output.find('\n', position + 1);
        if (feed == std::string::npos) {
            break;
        }
        const std::string line = output.substr(position, feed - position);
        int32_t level = 0;
        // Only every fourth character is looked at, so "    A" tests positions 0 and 4 and gets
        // level 1.
        for (size_t at = 0; at < line.size() && line[at] == ' '; at += 4) {
            ++level;
        }
        const std::string name = nb_sos_api::Trimmed(line);
        std::string parent;
        if (level == previousLevel) {
            parent = previousParent;
        } else if (level < previousLevel) {
            parent = previousParent;
            // Each step up removes the trailing slash and then the last component: "$/A/" becomes
            // "$/". Stepping up from "$/" leaves an empty parent.
            for (int32_t step = level; step < previousLevel && !parent.empty(); ++step) {
                parent.pop_back();
                const size_t slash = parent.rfind('/');
                parent.resize(slash == std::string::npos ? 0 : slash + 1);
            }
        } else if (previousParent.empty()) {
            parent = "$/";
        } else {
            // A deeper line belongs to the project added just before it, which is the last entry
            // of a list that counts from 1. Entries must therefore be added in the order of the
            // lines.
            const uint32_t count = projects->GetCount();
            const CNBString* last = count > 0 ? projects->GetAt(count) : nullptr;
            parent = std::string(last ? last->GetText() : "") + "/";
        }
        projects->AddText((parent + name).c_str());
        previousLevel = level;
        previousParent = parent;
        position = feed + 1;
    }
}

// Fills the working folder table from the tool's cache for the given projects. The server must
// have the form host:port, because the part before the colon names the cache folder. Without a
// colon, nothing changes.
void CNBSosApi::LearnWorkingFolders(const CNBStringList& projects) {
    int32_t colon = 0;
    if (!m_strServer.Find(":", colon, false) || colon <= 0) {
        return;
    }
    const CNBString host(m_strServer.GetText(), colon);
    CNBString base(m_strSosHome);
    if (!base.IsEmpty() && !base.EndsWith("/", false) && !base.EndsWith("\\", false)) {
        base.AppendChar('/');
    }
    base.Append("servers/");
    CNBString cache;
    const bool found = m_pParser->ReadServerCache(host, m_strDatabase, base, &cache);
    // Set on each attempt, so a cache that can no longer be read also turns the flag back on.
    // Folders learned earlier stay in the table.
    m_bFoldersUnknown = !found;
    if (!found) {
        return;
    }
    for (uint32_t i = 1; i <= projects.GetCount(); ++i) {
        const CNBString* project = projects.GetAt(i);
        CNBString folder;
        // A project without a folder in the cache is left out, and the others are still learned.
        if (project && m_pParser->FindWorkingFolder(cache, *project, &folder)) {
            CNBString key(*project);
            // The table's keys use backslashes, so "$/A/B" is stored as "$\A\B".
            key.ReplaceChar('/', '\\');
            SetWorkingFolder(key, folder);
        }
    }
}

bool CNBSosApi::GetDatabases(const CNBString* server, CNBStringList* databases,
                             CSCCIResult* result) {
    if (ReportMissingTool(result)) {
        return false;
    }
    CSCCToolArgs args{"GetDatabases"};
    // Only the server is sent, without user, password or database, so this also works before a
    // database has been chosen.
    AppendServerOption(server ? *server : CNBString(), args);
    const CNBString output = m_pParser->RunCommand(args);
    CNBString text;
    // The output is read twice: here as one text to look for errors, and below line by line into
    // the list.
    if (output.IsEmpty() || !m_pParser->ReadOutputFile(&output, &text) ||
        !CheckOutput(text, result)) {
        return false;
    }
    return m_pParser->ParseOutputFileToStrings(&output, databases);
}

bool CNBSosApi::GetProjectTree(const CNBString* /*rootPath*/, CNBStringList* projects,
                               CSCCIResult* result) {
    // The given root is ignored; the tree always starts at the top.
    const CNBString root("$/");
    return GetSubProjects(&root, projects, result);
}

bool CNBSosApi::GetSubProjects(const CNBString* projectPath, CNBStringList* projects,
                               CSCCIResult* result) {
    // These early exits leave the result untouched, so the caller has only the false answer to go
    // by.
    if (m_strServer.IsEmpty() || m_strDatabase.IsEmpty() || projects == nullptr) {
        return false;
    }
    bool answer = false;
    if (!ReportMissingTool(result)) {
        CSCCToolArgs args{"GetProjectTree"};
        AppendCommonOptions(args);
        args.emplace_back("-project");
        args.push_back(projectPath ? *projectPath : CNBString());
        CNBString text;
        // Empty text is a failure here, although CheckOutput alone would accept it.
        if (RunAndRead(args, &text) && !text.IsEmpty() && CheckOutput(text, result)) {
            ParseProjectTree(text, projects);
            answer = true;
        }
    }
    // Depends on the list and not on the answer: projects the caller already had in it are looked
    // up in the cache even when the command failed.
    if (projects->GetCount() > 0) {
        LearnWorkingFolders(*projects);
    }
    return answer;
}

bool CNBSosApi::GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                            CSCCIResult* result) {
    if (CNBString::IsEmpty(projectPath) || ReportMissingTool(result)) {
        return false;
    }
    CSCCToolArgs args{"GetFileList"};
    AppendCommonOptions(args);
    args.emplace_back("-project");
    args.push_back(*projectPath);
    CNBString text;
    // Empty text passes here, unlike in the project listing, so a project without files gives a
    // true answer and adds nothing.
    if (!RunAndRead(args, &text) || !CheckOutput(text, result)) {
        return false;
    }
    return m_pParser->ParseFileList(text, *projectPath, files);
}

// The common path of the commands that act on one file. The repository path is split because the
// tool wants project and name as separate options.
bool CNBSosApi::RunFileCommand(const char* command, const CNBString* file,
                               const CNBString* localFolder, const CNBString* comment,
                               CSCCIResult* result) {
    if (CNBString::IsEmpty(file) || ReportMissingTool(result)) {
        return false;
    }
    std::string project;
    std::string name;
    nb_sos_api::SplitRepositoryPath(file->GetText(), &project, &name);
    CSCCToolArgs args{command};
    AppendCommonOptions(args);
    args.emplace_back("-project");
    args.emplace_back(project.c_str());
    // A null comment leaves the option out, while an empty one still sends "-log" with an empty
    // argument.
    if (comment) {
        args.emplace_back("-log");
        args.emplace_back(nb_sos_api::CommentArgument(comment).c_str());
    }
    AppendFileArguments(CNBString(name.c_str()), localFolder, args);
    CNBString text;
    if (!RunAndRead(args, &text)) {
        return false;
    }
    return CheckOutput(text, result);
}

bool CNBSosApi::GetFile(const CNBString* file, const CNBString* localFolder, CSCCIResult* result) {
    return RunFileCommand("GetFile", file, localFolder, nullptr, result);
}

bool CNBSosApi::CheckOutFile(const CNBString* file, const CNBString* localFolder,
                             CSCCIResult* result) {
    return RunFileCommand("CheckoutFile", file, localFolder, nullptr, result);
}

bool CNBSosApi::CheckInFile(const CNBString* file, const CNBString* localFolder,
                            const CNBString* comment, CNBString* /*localPath*/,
                            CSCCIResult* result) {
    // Stands in for a null comment so that "-log" is sent with every check-in.
    const CNBString none;
    return RunFileCommand("CheckinFile", file, localFolder, comment ? comment : &none, result);
}

// If the tool fails because it cannot enter its working folder, the file is fetched instead and
// that outcome becomes the answer. Any other failure is returned as it is.
bool CNBSosApi::UndoCheckOut(const CNBString* file, CSCCIResult* result) {
    // The recovery needs the check's kind even when the caller wants none.
    CSCCIResult own;
    CSCCIResult* judged = result ? result : &own;
    // An empty folder makes the tool be told its home folder.
    const CNBString noFolder;
    if (RunFileCommand("UndoCheckout", file, &noFolder, nullptr, judged)) {
        return true;
    }
    if (judged->GetCode() != kSCCResultSosWorkingFolder) {
        return false;
    }
    // The first failure must not linger in the result that the fetch is about to fill.
    judged->Reset();
    std::string project;
    std::string name;
    nb_sos_api::SplitRepositoryPath(file->GetText(), &project, &name);
    const CNBString asked((project + "\\").c_str());
    CNBString folder;
    // Leaves the folder empty while none have been learned; the fetch then sends the home folder
    // instead.
    GetCachedWorkingFolder(&asked, &folder);
    return GetFile(file, &folder, judged);
}

void CNBSosApi::RunFileInfo(const CNBString& file, CNBString* text) {
    std::string project;
    std::string name;
    nb_sos_api::SplitRepositoryPath(file.GetText(), &project, &name);
    CSCCToolArgs args{"GetFileInfo"};
    AppendCommonOptions(args);
    args.emplace_back("-project");
    args.emplace_back(project.c_str());
    args.emplace_back("-file");
    args.emplace_back(name.c_str());
    // The answer is dropped on purpose of the callers' own test: after a failed run the text stays
    // empty, and ParseFileInfo returns false for that.
    RunAndRead(args, text);
}

bool CNBSosApi::GetFileRevision(const CNBString* file, CNBString* revision) {
    if (CNBString::IsEmpty(file)) {
        return false;
    }
    // The caller has no result to fill, so the checks work on a local one and only their answer
    // counts.
    CSCCIResult own;
    if (ReportMissingTool(&own)) {
        return false;
    }
    CNBString text;
    RunFileInfo(*file, &text);
    if (!CheckOutput(text, &own)) {
        return false;
    }
    CNBString version;
    const bool answer = m_pParser->ParseFileInfo(text, &version, nullptr);
    // Assigned even when the answer is false, so a revision from an earlier call does not survive
    // an empty output.
    if (revision) {
        revision->AssignString(version);
    }
    return answer;
}

bool CNBSosApi::GetCheckOutUser(const CNBString* file, CNBString* user, CSCCIResult* /*result*/) {
    if (CNBString::IsEmpty(file) || m_pParser->GetProgram().IsEmpty()) {
        return false;
    }
    CNBString text;
    RunFileInfo(*file, &text);
    CNBString holder;
    // A true answer with an empty user means that the text held no "Locked By:" entry. On false,
    // the caller's value is left alone.
    const bool answer = m_pParser->ParseFileInfo(text, nullptr, &holder);
    if (answer && user) {
        user->AssignString(holder);
    }
    return answer;
}

// Reads records of five lines: version, user, date, comment and one that is skipped. Each list
// that is not null gets one entry per record, so equal positions in the lists belong together. The
// actions and the result are not filled.
bool CNBSosApi::GetFileHistory(const CNBString* file, CNBStringList* versions, CNBStringList* users,
                               CNBStringList* dates, CNBStringList* /*actions*/,
                               CNBStringList* comments, CSCCIResult* /*result*/) {
    if (CNBString::IsEmpty(file) || m_pParser->GetProgram().IsEmpty()) {
        return false;
    }
    std::string project;
    std::string name;
    nb_sos_api::SplitRepositoryPath(file->GetText(), &project, &name);
    CSCCToolArgs args{"GetFileHistory"};
    AppendCommonOptions(args);
    args.emplace_back("-project");
    args.emplace_back(project.c_str());
    args.emplace_back("-file");
    args.emplace_back(name.c_str());
    CNBString text;
    if (!RunAndRead(args, &text)) {
        return false;
    }
    CSCCIResult own;
    if (!CheckOutput(text, &own)) {
        return false;
    }
    const std::string output = text.GetText();
    size_t position = 0;
    for (;;) {
        std::string lines[4];
        bool complete = true;
        for (std::string& line : lines) {
            // Once a line is missing, no further one is read, and the incomplete record is dropped
            // below.
            complete = complete && nb_sos_api::NextLine(output, position, &line);
        }
        const std::string version = nb_sos_api::Trimmed(lines[0]);
        // A blank version line ends the history too, even if more text follows.
        if (!complete || version.empty()) {
            break;
        }
        if (versions) {
            versions->AddText(version.c_str());
        }
        if (users) {
            users->AddText(nb_sos_api::Trimmed(lines[1]).c_str());
        }
        if (comments) {
            comments->AddText(nb_sos_api::Trimmed(lines[3]).c_str());
        }
        if (dates) {
            // month/day/year hour:minute
            const std::string date = nb_sos_api::Trimmed(lines[2]);
            // Cuts by fixed columns, so the parts must have leading zeros. "03/15/2004 14:05" has
            // the month at 0, the day at 3, the year at 6, the hour at 11 and the minute at 14. A
            // part beyond the end of the text counts as 0.
            const auto part = [&date](size_t from, size_t n) {
                return from < date.size() ? nb_sos_api::LeadingInteger(date.substr(from, n)) : 0;
            };
            CHVDateTime when;
            when.SetDateTime(static_cast<int16_t>(part(6, 4)), static_cast<int16_t>(part(0, 2)),
                             static_cast<int16_t>(part(3, 2)), static_cast<int16_t>(part(11, 2)),
                             static_cast<int16_t>(part(14, 2)), 0);
            CNBString shown;
            when.FormatDateTime(shown, false, false);
            dates->AddText(shown.GetText());
        }
        std::string skipped;
        // The last record may lack its fifth line; it has already been stored by then.
        if (!nb_sos_api::NextLine(output, position, &skipped)) {
            break;
        }
    }
    // A history without any record is also a success and leaves the lists as they were.
    return true;
}

bool CNBSosApi::GetCachedWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                       CSCCIResult* result) {
    // While no cache has been read, the answer is false with an empty folder, so that the caller
    // does not take an unverified path for a local one.
    if (m_bFoldersUnknown) {
        if (folder) {
            folder->Empty();
        }
        return false;
    }
    return GetWorkingFolder(projectPath, folder, result);
}
