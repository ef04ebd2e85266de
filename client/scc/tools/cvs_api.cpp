/*
 * Runs the cvs command line tool and turns its text output into results, file lists, revisions and
 * histories. A file operation logs in, goes through Run, which puts the root option before the
 * arguments, lets CheckCommandOutput judge the captured output and error texts, parses what it
 * needs and logs out. For a root without "pserver:" login and logout succeed without running
 * anything. The login flag is shared by the whole process and switches CheckCommandOutput to other
 * rules, so it must be up just while the login command runs and is judged. Several operations give
 * a fixed answer and run no command.
 */
#include "client/scc/tools/cvs_api.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/source_tree_controller_base.h"
#include "common/string_list.h"

namespace nb_cvs_api {

// Shared by every wrapper: only one cvs operation runs at a time.
bool s_bLoginInProgress = false;

constexpr char kCvsMissingMessage[] =
    "Cannot locate a copy of cvs. Please make sure the executable is on your computer, and can be "
    "found in the path settings.";
constexpr char kPasswordPrompt[] = "CVS password: ";
constexpr std::string_view kSeparator = "----------------------------";

// One row of the table that maps cvs error text to a result code. A null message leaves the result
// with whatever Set gave it.
struct ErrorPhrase {
    const char* phrase;
    // Both must occur (the absolute-path refusal).
    const char* alsoPhrase;
    int32_t code;
    const char* message;
};

// Order matters, as MatchErrorPhrase stops at the first row that fits. "commit: nothing known
// about" must stay above ": nothing known about", and "CVSROOT: No such file or directory" above
// ": No such file or directory"; otherwise the general row would win with its other code. Put a
// new specific phrase before any shorter one it contains.
constexpr ErrorPhrase kErrorPhrases[] = {
    {"checkout: cannot find module", nullptr, kSCCResultFileNotInProvider, nullptr},
    {"commit: nothing known about", nullptr, kSCCResultFileNotInProvider, nullptr},
    {": unknown method in CVSroot", nullptr, kSCCResultCvsError,
     "Connection failed because of unknown authentication method."},
    {"CVSROOT: No such file or directory", nullptr, kSCCResultInvalidDatabase, nullptr},
    {"non-existent repository", nullptr, kSCCResultInvalidDatabase, nullptr},
    {"Unknown Host", nullptr, kSCCResultInvalidDatabase, nullptr},
    {": no such repository", nullptr, kSCCResultInvalidDatabase, nullptr},
    {": bad CVSroot", nullptr, kSCCResultInvalidDatabase, nullptr},
    {"authorization failed:", nullptr, kSCCResultInvalidPassword, nullptr},
    {": no such user", nullptr, kSCCResultInvalidUserName, nullptr},
    {"absolute pathname", "illegal for server", kSCCResultCvsAbsolutePaths, nullptr},
    {"rcsmerge: warning: conflicts during merge", nullptr, kSCCResultMergeUnresolved, nullptr},
    {"could not chdir to", nullptr, kSCCResultCvsError,
     "The repository root path you have given is not valid. This path should point to the local "
     "path that corresponds to the CVS repository root."},
    {"there is no version here; run 'cvs checkout' first", nullptr, kSCCResultCvsError,
     "There are no CVS versions at the given path. You must run 'cvs checkout' on the repository "
     "before using any of the integration features."},
    {"*PANIC* administration files missing", nullptr, kSCCResultCvsError,
     "Administration files are missing! Make sure that you have done a 'cvs checkout' on the "
     "repository files, and that CVS is setup correctly."},
    {"Up-to-date check failed", nullptr, kSCCResultOutOfDate, nullptr},
    {"had a conflict and has not been modified", nullptr, kSCCResultMergeUnresolved, nullptr},
    {"'-d' is not recognized as an internal or external command, operable program or batch file.",
     nullptr, kSCCResultCvsError, kCvsMissingMessage},
    {"is not recognized as an internal or external command", nullptr, kSCCResultCvsError,
     kCvsMissingMessage},
    {"Connection refused", nullptr, kSCCResultLoginFailed, nullptr},
    {"Administrator: Impersonation failed - configuration error.  Contact your System "
     "Administrator.",
     nullptr, kSCCResultLoginFailed, nullptr},
    {"Cannot check out files into the repository itself", nullptr, kSCCResultCvsError,
     "Unable to checkout files to the repository itself. Make sure that your CVS server is setup "
     "correctly and that you have correctly configured the CVS integration."},
    {": \"commit\" requires write access to the repository", nullptr, kSCCResultCheckinPermission,
     nullptr},
    {"cvs [checkout aborted]: must specify at least one module or directory", nullptr,
     kSCCResultInvalidFilePath, nullptr},
    {": nothing known about", nullptr, kSCCResultInvalidFilePath, nullptr},
    {": No such file or directory", nullptr, kSCCResultInvalidFilePath, nullptr},
    {"Unknown command:", nullptr, kSCCResultCvsError,
     "The CVS command was unable to be executed because of improper command syntax."},
};

std::string_view CvsTextView(const CNBString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

// Compares at each position where the whole phrase still fits, so no read goes past the view,
// which need not end in a null byte.
bool CvsContainsNoCase(std::string_view text, std::string_view phrase) {
    if (phrase.size() > text.size()) {
        return false;
    }
    for (size_t at = 0; at + phrase.size() <= text.size(); ++at) {
        if (strncasecmp(text.data() + at, phrase.data(), phrase.size()) == 0) {
            return true;
        }
    }
    return false;
}

// Returns a part of the same memory without copying, so the text behind it must outlive the
// result. A text of blanks alone gives an empty view.
std::string_view CvsTrimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

CNBString CvsToText(std::string_view text) {
    return CNBString(text.data(), static_cast<int32_t>(text.size()));
}

// Operations collect their outcome in a result of their own, because they need the code even when
// the caller passes null; this hands it on if someone wants it.
void CopyCvsResult(const CSCCIResult& own, CSCCIResult* result) {
    if (result) {
        *result = own;
    }
}

// A name cvs must not read as an option.
CNBString CvsFileArgument(const CNBString& name) {
    // "-r.txt" becomes "./-r.txt", which names the same file but no longer starts like an option.
    if (name.GetLength() > 0 && name.GetAt(0) == '-') {
        CNBString safe("./");
        safe.AppendString(name);
        return safe;
    }
    return name;
}

// No absolute name or ".." part: a listed file stays below its folder.
bool CvsStaysBelowFolder(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    // Without two dots in a row no part can be "..", so most names skip the walk below.
    if (name.find("..") == std::string_view::npos) {
        return true;
    }
    size_t start = 0;
    // Whole parts are compared: "a/../b" is refused at its second part, while "a..b" passes. The
    // last part has no "/" after it and ends at the size of the name, which then moves start past
    // the end and stops the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// ":method:user:password@host:path" into the root without ":password" and
// the password; false for a root that holds none.
bool SplitCvsRootPassword(const std::string& root, std::string* bare, std::string* password) {
    if (root.empty() || root[0] != ':') {
        return false;
    }
    // In ":pserver:user:pw@host:/cvs" the method ends at 8, the next colon is at 13 and "@" at 16.
    // That gives the bare root ":pserver:user@host:/cvs" and the password "pw".
    const size_t methodEnd = root.find(':', 1);
    if (methodEnd == std::string::npos) {
        return false;
    }
    const size_t at = root.find('@', methodEnd + 1);
    const size_t colon = root.find(':', methodEnd + 1);
    // A first colon after the "@" is the one between host and path, so ":pserver:user@host:/cvs"
    // holds no password.
    if (at == std::string::npos || colon == std::string::npos || colon > at) {
        return false;
    }
    *bare = root.substr(0, colon) + root.substr(at);
    *password = root.substr(colon + 1, at - colon - 1);
    return true;
}

// The whole of a regular file; false when it cannot be read.
bool ReadCvsAdminFile(const std::string& path, std::string* text) {
    // Close-on-exec keeps the descriptor out of tool processes started while the file is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Asks the open descriptor rather than the path, so the check and the reads are about the same
    // file. Folders and pipes are refused.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt a read before any data arrives; that is no failure, so the read
        // is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and means success, a negative count an error. After an error
        // text may still hold the part read so far.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

// A checked-in revision ("1.2", "1.1.1.1"): not added ("0"), removed
// ("-1.2") or anything else.
bool IsPlainCvsRevision(std::string_view revision) {
    // These are the shapes the character loop would let through: an empty text, the "0" of an
    // added file, a dot at either end and two dots in a row. The minus sign of a removed file
    // fails in the loop.
    if (revision.empty() || revision == "0" || revision.front() == '.' || revision.back() == '.' ||
        revision.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : revision) {
        if ((c < '0' || c > '9') && c != '.') {
            return false;
        }
    }
    return true;
}

// A modification time as cvs writes it into CVS/Entries: asctime of UTC,
// whose English names no locale changes (strftime would).
std::string CvsEntriesTime(time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm parts {};
    // The ranges guard the two name tables; a time that cannot be converted gives an empty text,
    // which the caller must not take for a stamp.
    if (::gmtime_r(&when, &parts) == nullptr || parts.tm_wday < 0 || parts.tm_wday > 6 ||
        parts.tm_mon < 0 || parts.tm_mon > 11) {
        return {};
    }
    char text[96];
    // The day is padded with a blank, not a zero, as asctime does: 1000000000 gives "Sun Sep  9
    // 01:46:40 2001". A different width would make the text comparison with CVS/Entries fail.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[parts.tm_wday],
                  kMonths[parts.tm_mon], parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  parts.tm_year + 1900);
    return text;
}

// cvs's own up-to-date rule: a regular file whose modification time is the
// time stamp of its CVS/Entries line, with a checked-in revision, has not
// been changed since cvs wrote it. Anything else (no line, a merge or
// conflict mark, a dummy stamp, an added or removed file, a pending
// Entries.Log, an unreadable Entries) is left to the diff.
bool CvsEntriesSayUnchanged(const std::string& path) {
    // Both a folder and a name are needed, since the CVS folder is looked for beside the file.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return false;
    }
    const std::string name = path.substr(slash + 1);
    const std::string admin = path.substr(0, slash) + "/CVS/";
    struct stat info {};
    // lstat does not follow links, so a symbolic link is not a regular file here and goes to the
    // diff.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    struct stat log {};
    // Only ENOENT proves that there is no Entries.Log. Any other error leaves the question open,
    // so the answer is false.
    if (::lstat((admin + "Entries.Log").c_str(), &log) == 0 || errno != ENOENT) {
        return false;
    }
    std::string entries;
    if (!ReadCvsAdminFile(admin + "Entries", &entries)) {
        return false;
    }
    // The slash on each side makes the name match whole: "/a.c/" does not fit the row
    // "/a.cpp/...". Rows for folders start with "D" and do not fit either.
    const std::string key = "/" + name + "/";
    std::string_view line;
    bool found = false;
    size_t start = 0;
    while (start < entries.size()) {
        size_t end = entries.find('\n', start);
        if (end == std::string::npos) {
            end = entries.size();
        }
        // The row, and later line, revision and stamp, point into entries, which must therefore
        // stay unchanged until the end of the function.
        const std::string_view row(entries.data() + start, end - start);
        if (row.substr(0, key.size()) == key) {
            // Two rows for one name contradict each other or at least cannot be told apart, so
            // neither is believed.
            if (found) {
                return false;
            }
            found = true;
            line = row;
        }
        start = end + 1;
    }
    if (!found) {
        return false;
    }
    // "/name/revision/time stamp/options/tag or date"
    line.remove_prefix(key.size());
    // What is left reads like "1.2/Sun Sep  9 01:46:40 2001//": the revision ends at the first
    // slash, the stamp at the second.
    const size_t revisionEnd = line.find('/');
    if (revisionEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view revision = line.substr(0, revisionEnd);
    const size_t stampEnd = line.find('/', revisionEnd + 1);
    // The third slash, after the options, must be there too, so a row that breaks off early is not
    // accepted.
    if (stampEnd == std::string_view::npos ||
        line.find('/', stampEnd + 1) == std::string_view::npos) {
        return false;
    }
    const std::string_view stamp = line.substr(revisionEnd + 1, stampEnd - revisionEnd - 1);
    const std::string now = CvsEntriesTime(info.st_mtime);
    // The stamp is compared as text, to the second. The check for an empty now keeps a failed
    // conversion from matching an empty stamp.
    return IsPlainCvsRevision(revision) && !now.empty() && stamp == now;
}

}  // namespace nb_cvs_api

using namespace nb_cvs_api;

// "-q" makes cvs less talkative; it is a global option, which cvs accepts before the command name
// and not after it.
CSCCCvsDataParser::CSCCCvsDataParser(const CNBString& program, CNBCvsApi* owner, int32_t timeoutMs)
    : CSCCProviderDataParser(program, {CNBString("-q")}, owner, timeoutMs) {}

// Stays silent when the program is missing or not executable, because Run tests the same condition
// and sets a message of its own. Both tests must stay alike, or a failure would be reported twice
// or not at all.
void CSCCCvsDataParser::ReportStartFailure(const CNBString& shownCommand, int32_t error) {
    const CNBString& program = GetProgram();
    if (program.IsEmpty() || ::access(program.GetText(), X_OK) != 0) {
        return;
    }
    CSCCProviderDataParser::ReportStartFailure(shownCommand, error);
}

// An empty program path is accepted here; the lack of cvs shows when Run finds that a command did
// not start. The parser created here belongs to this object and is deleted with it.
CNBCvsApi::CNBCvsApi(const CNBString& repositoryRoot, const CNBString& userName,
                     const CNBString& password, int32_t timeoutMs)
    : m_pParser(new CSCCCvsDataParser(NBFindSCCToolOnPath("cvs"), this, timeoutMs)),
      m_strRepositoryRoot(repositoryRoot),
      m_strUserName(userName),
      m_strPassword(password) {}

CNBCvsApi::~CNBCvsApi() {
    delete m_pParser;
}

bool CNBCvsApi::IsLoginInProgress() {
    return s_bLoginInProgress;
}

void CNBCvsApi::ResetLoginInProgress() {
    s_bLoginInProgress = false;
}

// Searches the whole root, so the text counts wherever it stands. The answer decides whether Login
// and Logout run a command at all.
bool CNBCvsApi::IsPserverRoot() const {
    int32_t at = 0;
    return m_strRepositoryRoot.Find("pserver:", at, false);
}

// Takes a password out of the root, so that it does not appear among the command's arguments;
// Login sends it as input instead. A root without one is passed on unchanged.
CNBString CNBCvsApi::BuildRootOption() const {
    std::string bare;
    std::string password;
    if (!SplitCvsRootPassword(m_strRepositoryRoot.GetText(), &bare, &password)) {
        return m_strRepositoryRoot;
    }
    return CNBString(bare.c_str());
}

// The password given to the constructor wins over one inside the root. With neither the result is
// empty, and Login then sends just a line feed.
CNBString CNBCvsApi::GetLoginPassword() const {
    if (!m_strPassword.IsEmpty()) {
        return m_strPassword;
    }
    std::string bare;
    std::string password;
    if (!SplitCvsRootPassword(m_strRepositoryRoot.GetText(), &bare, &password)) {
        return CNBString();
    }
    return CNBString(password.c_str());
}

CNBString CNBCvsApi::BuildRelativeName(const CNBString& file, const CNBString& folder) {
    std::string name = file.GetText();
    const std::string base = folder.GetText();
    bool below = false;
    // The folder must be followed by a separator to count: "/w/src" turns "/w/src/a.c" into "a.c"
    // but leaves "/w/srcx/a.c" whole. The name must be longer than the folder, which also makes
    // the access to the character after it valid.
    if (!base.empty() && name.size() > base.size() && name.compare(0, base.size(), base) == 0) {
        const char last = base.back();
        const char next = name[base.size()];
        if (last == '/' || last == '\\') {
            name.erase(0, base.size());
            below = true;
        } else if (next == '/' || next == '\\') {
            name.erase(0, base.size() + 1);
            below = true;
        }
    }
    // Takes off one more separator, as in "/w/src//a.c", since the name would otherwise look
    // absolute.
    if (below && !name.empty() && (name[0] == '/' || name[0] == '\\')) {
        name.erase(0, 1);
    }
    // Only a name that was cut gets its "\" turned into "/"; any other name keeps its separators.
    if (below) {
        for (char& c : name) {
            if (c == '\\') {
                c = '/';
            }
        }
    }
    return CvsFileArgument(CNBString(name.c_str()));
}

// Puts the comment on one line by exchanging characters one for one, so a carriage return with
// line feed leaves two blanks.
CNBString CNBCvsApi::PrepareComment(const CNBString& comment) {
    CNBString text(comment);
    text.ReplaceChar('\r', ' ');
    text.ReplaceChar('\n', ' ');
    return text;
}

// Takes the first row whose phrase, and second phrase if it has one, occurs anywhere in the text.
// With a null result it still tells whether a row fits.
bool CNBCvsApi::MatchErrorPhrase(const CNBString& text, CSCCIResult* result) {
    const std::string_view view = CvsTextView(text);
    for (const ErrorPhrase& row : kErrorPhrases) {
        if (!CvsContainsNoCase(view, row.phrase)) {
            continue;
        }
        if (row.alsoPhrase && !CvsContainsNoCase(view, row.alsoPhrase)) {
            continue;
        }
        if (result) {
            result->Set(row.code, row.code, "", nullptr);
            if (row.message) {
                result->SetMessage(row.message);
            }
        }
        return true;
    }
    return false;
}

// From "head: 1.4" followed by a "branch:" line it takes "1.4". Without "branch:" the value ends
// at the line end, and without that at the end of the text. An empty value is still written to
// revision, but the function returns false.
bool CNBCvsApi::ParseHeadRevision(const CNBString& text, CNBString* revision) {
    const std::string_view view = CvsTextView(text);
    if (view.empty()) {
        return false;
    }
    const size_t head = view.find("head:");
    if (head == std::string_view::npos) {
        return false;
    }
    const size_t start = head + 5;
    size_t end = view.find("branch:", start);
    if (end == std::string_view::npos) {
        end = view.find('\n', start);
    }
    const std::string_view value =
        CvsTrimmed(view.substr(start, end == std::string_view::npos ? end : end - start));
    if (revision) {
        *revision = CvsToText(value);
    }
    return !value.empty();
}

// Adds to files the path of each "Working file:" entry that is not dead, without clearing what the
// list already holds. With the folder "/w" and the name "src/a.c" it adds "/w/src/a.c".
void CNBCvsApi::ParseFileList(const CNBString& text, const CNBString& folder,
                              CSCCSourceFileList* files) {
    if (files == nullptr) {
        return;
    }
    constexpr std::string_view kWorkingFile = "Working file:";
    const std::string_view view = CvsTextView(text);
    // One buffer for every joined path.
    std::string path(CvsTextView(folder));
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    const size_t folderLength = path.size();
    size_t found = view.find(kWorkingFile);
    while (found != std::string_view::npos) {
        const size_t nameStart = found + kWorkingFile.size();
        // The name is what stands between "Working file:" and "head:". An entry with no "head:"
        // after it has no known end of name, so parsing stops there.
        const size_t head = view.find("head:", nameStart);
        if (head == std::string_view::npos) {
            break;
        }
        const std::string_view name = CvsTrimmed(view.substr(nameStart, head - nameStart));
        // The next entry starts where this one ends.
        const size_t next = view.find(kWorkingFile, head);
        const size_t entryEnd = next == std::string_view::npos ? view.size() : next;
        const std::string_view entry = view.substr(nameStart, entryEnd - nameStart);
        bool dead = false;
        // cvs writes the state after the author ("author: ann;  state: Exp;"):
        // ';' is rare where 's' is everywhere.
        size_t state = entry.find(";  state:");
        // Adding 3 steps over ";  " so that state points at "state:" in both searches; the 6 below
        // then skips that word.
        state = state != std::string_view::npos ? state + 3 : entry.find("state:");
        if (state != std::string_view::npos) {
            const size_t valueStart = state + 6;
            const size_t semicolon = entry.find(';', valueStart);
            std::string_view value = entry.substr(valueStart, semicolon == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : semicolon - valueStart);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            // The first state in an entry is that of the revision listed first. A dead one means
            // the file was removed there, so it is not listed.
            dead = value == "dead";
        }
        if (!dead && CvsStaysBelowFolder(name)) {
            // Cuts the buffer back to the folder and its separator, so the previous name does not
            // stay in front of this one.
            path.resize(folderLength);
            path.append(name);
            files->AddFile(std::string_view(path), "");
        }
        found = next;
    }
}

// Cuts a cvs log at its dashed separators and adds one value per entry to each list passed. A
// missing field adds an empty text instead of nothing, which keeps the lists in step: the same
// index means the same revision in all of them. Lists that are null are skipped.
void CNBCvsApi::ParseHistory(const CNBString& text, CNBStringList* versions, CNBStringList* users,
                             CNBStringList* dates, CNBStringList* comments) {
    const std::string_view view = CvsTextView(text);
    constexpr size_t npos = std::string_view::npos;
    size_t entry = view.find(kSeparator);
    while (entry != npos) {
        // A later match can start inside this separator only when a dash
        // follows it; otherwise the search starts past its own dashes, which
        // would each be a false start.
        const size_t after = entry + kSeparator.size();
        size_t entryEnd =
            after < view.size() && view[after] == '-' ? entry + 1 : view.find(kSeparator, after);
        bool last = false;
        if (entryEnd == npos) {
            // The last entry has no separator after it. It ends before the line of equal signs
            // that closes a file's log, or at the end of the text.
            entryEnd = view.find("\n=====", entry);
            if (entryEnd == npos) {
                entryEnd = view.size();
            }
            last = true;
        }
        // Every delimiter is looked for inside the entry alone: a field it
        // lacks is empty, and no search runs on through the rest of the log.
        const std::string_view body = view.substr(entry, entryEnd - entry);
        // Passes npos through, so once a field is missing the searches that build on it fail as
        // well and their values come out empty.
        const auto find = [&body](std::string_view what, size_t from) {
            return from == npos ? npos : body.find(what, from);
        };
        // A new text for the list, empty unless both ends lie in the entry.
        const auto value = [&body](size_t start, size_t end) {
            if (start == npos || end == npos || start == 0 || start > end) {
                return new CNBString;
            }
            const std::string_view part = CvsTrimmed(body.substr(start, end - start));
            return new CNBString(part.data(), static_cast<int32_t>(part.size()));
        };
        // In "revision 1.2", a new line and "date: 2001/09/09 01:46:40;  author: user;" the steps
        // 8, 5 and 7 skip the words themselves. The version runs up to "date:", the other two up
        // to their semicolons, and trimming removes the blanks and the line feed.
        const size_t revision = find("revision", 0);
        const size_t revisionStart = revision == npos ? npos : revision + 8;
        const size_t date = find("date:", revisionStart);
        const size_t dateStart = date == npos ? npos : date + 5;
        const size_t dateEnd = find(";", dateStart);
        const size_t author = find("author:", dateEnd);
        const size_t authorStart = author == npos ? npos : author + 7;
        const size_t authorEnd = find(";", authorStart);
        size_t commentSearch = authorEnd;
        // cvs puts a "branches:" line between the author line and the comment when branches start
        // at the revision. Searching on from there keeps that line out of the comment.
        if (const size_t branches = find("branches:", authorEnd); branches != npos) {
            commentSearch = branches;
        }
        // The comment starts on the line after the author or branches line and runs to the end of
        // the entry, over several lines if need be.
        const size_t lineFeed = find("\n", commentSearch);
        const size_t commentStart = lineFeed == npos ? npos : lineFeed + 1;
        if (versions) {
            versions->Add(value(revisionStart, date));
        }
        if (dates) {
            dates->Add(value(dateStart, dateEnd));
        }
        if (users) {
            users->Add(value(authorStart, authorEnd));
        }
        if (comments) {
            comments->Add(value(commentStart, body.size()));
        }
        entry = last ? npos : entryEnd;
    }
}

void CNBCvsApi::Run(const CNBString* folder, const CSCCToolArgs& args, CNBString* outputPath,
                    CNBString* errorPath, CSCCIResult* result, const CNBString* input) {
    // "-d" and the root are global options and must stand before the command: {"log", "-N"}
    // becomes "-d", the root, "log", "-N".
    CSCCToolArgs all;
    all.reserve(args.size() + 2);
    all.emplace_back("-d");
    all.push_back(BuildRootOption());
    all.insert(all.end(), args.begin(), args.end());
    // Login passes the password this way, as input to the process and not as an argument.
    if (input) {
        m_pParser->RunToolCommandWithInput(folder, all, *input, outputPath, errorPath);
    } else {
        m_pParser->RunToolCommandWithPrefix(folder, all, outputPath, errorPath);
    }
    const CNBString& program = m_pParser->GetProgram();
    // Covers just the case of a cvs that is missing or not executable. Other start failures are
    // left to the parser's ReportStartFailure, so their reason is not overwritten here.
    if (!m_pParser->LastRunStarted() &&
        (program.IsEmpty() || ::access(program.GetText(), X_OK) != 0) && result) {
        result->Set(kSCCResultCvsError, kSCCResultCvsError, "", nullptr);
        result->SetMessage(kCvsMissingMessage);
    }
}

bool CNBCvsApi::ReadText(const CNBString& path, CNBString* text) {
    return !path.IsEmpty() && m_pParser->ReadOutputFile(&path, text);
}

// Returns true without running cvs for a root that needs no login, which lets each operation call
// it first whatever the root is.
bool CNBCvsApi::Login(CSCCIResult* result) {
    if (m_pParser == nullptr) {
        return false;
    }
    if (!IsPserverRoot()) {
        return true;
    }
    // Must be set before the command is judged: CheckCommandOutput would otherwise use the rules
    // for ordinary commands and take the password prompt on stderr for an error.
    s_bLoginInProgress = true;
    CNBString input = GetLoginPassword();
    // The line feed ends the line cvs reads as the password; it is sent even when the password is
    // empty.
    input.AppendChar('\n');
    CNBString output;
    CNBString error;
    Run(nullptr, {CNBString("login")}, &output, &error, result, &input);
    const bool ok = CheckCommandOutput(output, error, result);
    s_bLoginInProgress = false;
    return ok;
}

bool CNBCvsApi::Logout() {
    if (m_pParser == nullptr) {
        return false;
    }
    if (!IsPserverRoot()) {
        return true;
    }
    // A result of its own keeps a failed logout from replacing the outcome of the operation before
    // it.
    CSCCIResult own;
    CNBString output;
    CNBString error;
    Run(nullptr, {CNBString("logout")}, &output, &error, &own);
    return CheckCommandOutput(output, error, &own);
}

// Judges a command by its captured texts, not by an exit status. During a login stderr alone
// decides; otherwise any output, or a readable and empty stderr, means success. What is left is an
// error: a known phrase sets its code, other text is passed on whole.
bool CNBCvsApi::CheckCommandOutput(const CNBString& outputPath, const CNBString& errorPath,
                                   CSCCIResult* result) {
    if (outputPath.IsEmpty() || m_pParser == nullptr) {
        return false;
    }
    CNBString text;
    if (s_bLoginInProgress) {
        if (ReadText(errorPath, &text)) {
            // cvs asks for the password on stderr when it has no terminal.
            while (text.StartsWith(kPasswordPrompt, false)) {
                CNBString rest;
                // sizeof counts the closing null byte, hence the 1 taken off: the prompt is 14
                // characters long. The loop removes repeated prompts until real text or nothing is
                // left.
                text.CopyMid(rest, static_cast<int32_t>(sizeof kPasswordPrompt - 1), 0, true);
                text = rest;
            }
            int32_t at = 0;
            // Nothing besides the prompt means the login worked, and a text with a warning in it
            // is accepted as well.
            if (text.IsEmpty() || text.Find("warning:", at, false)) {
                return true;
            }
        }
    } else {
        CNBString output;
        // Output wins over stderr, so a command that delivered something counts as successful even
        // if it also complained.
        if (ReadText(outputPath, &output) && !output.IsEmpty()) {
            return true;
        }
        if (ReadText(errorPath, &text) && text.IsEmpty()) {
            return true;
        }
    }
    // Reached with no text when stderr could not be read: the command counts as failed, but the
    // result gets no reason.
    if (text.IsEmpty()) {
        return false;
    }
    if (MatchErrorPhrase(text, result)) {
        return false;
    }
    if (result) {
        result->Set(kSCCResultCvsError, kSCCResultCvsError, "", nullptr);
        CNBString message("CVS error encountered: ");
        message.AppendString(text);
        result->SetMessage(message.GetText());
    }
    return false;
}

// This function and the next three, down to UndoCheckOut, return false and leave the result
// untouched, so a caller finds no reason there.
bool CNBCvsApi::GetProjectTree(const CNBString*, CNBStringList*, CSCCIResult*) {
    return false;
}

bool CNBCvsApi::GetSubProjects(const CNBString*, CNBStringList*, CSCCIResult*) {
    return false;
}

bool CNBCvsApi::CheckOutFile(const CNBString*, const CNBString*, CSCCIResult*) {
    return false;
}

bool CNBCvsApi::UndoCheckOut(const CNBString*, CSCCIResult*) {
    return false;
}

// Succeeds with an empty user, so callers must read the empty text as no known user and not as an
// error.
bool CNBCvsApi::GetCheckOutUser(const CNBString*, CNBString* user, CSCCIResult*) {
    if (user) {
        user->Empty();
    }
    return true;
}

bool CNBCvsApi::GetDatabases(const CNBString*, CNBString* databases, CSCCIResult*) {
    if (databases) {
        databases->Empty();
    }
    return true;
}

bool CNBCvsApi::GetFileList(const CNBString* projectPath, CSCCSourceFileList* files,
                            CSCCIResult* result) {
    CSCCIResult own;
    // The order matters: login is tried only once there is a path and a parser. When it fails
    // there is nothing to log out from, so the function returns at once.
    if (CNBString::IsEmpty(projectPath) || m_pParser == nullptr || !Login(&own)) {
        CopyCvsResult(own, result);
        return false;
    }
    CNBString output;
    CNBString error;
    // "-N" leaves the tags out, and "-r" without a number limits the log to the latest revision on
    // the default branch. Each file thus has one state, the one ParseFileList looks at.
    Run(projectPath, {CNBString("log"), CNBString("-N"), CNBString("-r")}, &output, &error, &own);
    const bool ok = CheckCommandOutput(output, error, &own);
    CopyCvsResult(own, result);
    if (ok) {
        CNBString text;
        // Read before Logout, which runs another command through the same parser. Output that
        // cannot be read adds no files but does not change the return value.
        if (ReadText(output, &text)) {
            ParseFileList(text, *projectPath, files);
        }
    }
    Logout();
    return ok;
}

bool CNBCvsApi::GetFileRevision(const CNBString* file, CNBString* revision) {
    CSCCIResult own;
    if (CNBString::IsEmpty(file) || m_pParser == nullptr || !Login(&own)) {
        return false;
    }
    CNBString folder;
    CNBString name;
    // cvs runs in the file's own folder and gets the bare name: "/w/src/a.c" gives the folder
    // "/w/src" and the argument "a.c".
    CSourceTreeControllerBase::SplitFilename3(file, &folder, &name);
    CNBString output;
    CNBString error;
    Run(&folder, {CNBString("log"), CvsFileArgument(name)}, &output, &error, &own);
    CheckCommandOutput(output, error, &own);
    bool ok = false;
    // The code in own decides here, not the return value above. The caller gets no reason for a
    // failure, as own stays inside the function.
    if (own.GetCode() == kSCCResultOk) {
        CNBString text;
        ok = ReadText(output, &text) && ParseHeadRevision(text, revision);
    }
    Logout();
    return ok;
}

bool CNBCvsApi::GetFileHistory(const CNBString* file, CNBStringList* versions, CNBStringList* users,
                               CNBStringList* dates, CNBStringList*, CNBStringList* comments,
                               CSCCIResult* result) {
    CSCCIResult own;
    if (CNBString::IsEmpty(file) || m_pParser == nullptr || !Login(&own)) {
        CopyCvsResult(own, result);
        return false;
    }
    CNBString folder;
    CNBString name;
    CSourceTreeControllerBase::SplitFilename3(file, &folder, &name);
    CNBString output;
    CNBString error;
    Run(&folder, {CNBString("log"), CvsFileArgument(name)}, &output, &error, &own);
    CNBString text;
    // All three must hold before parsing: the command succeeded, no code was set and the output
    // can be read. The caller's result is written on failure only; on success it stays as it was.
    if (!CheckCommandOutput(output, error, &own) || own.GetCode() != kSCCResultOk ||
        !ReadText(output, &text)) {
        CopyCvsResult(own, result);
        Logout();
        return false;
    }
    ParseHistory(text, versions, users, dates, comments);
    Logout();
    return true;
}

// The common course of get, check-in and diff: log in, add the file as last argument, run in the
// local folder, judge, log out. ownResult must not be null, as it is used without a check. With
// copyResult false the caller's result is still written if the command cannot begin, for example
// after a failed login.
bool CNBCvsApi::RunFileCommand(const CNBString* file, const CNBString* localFolder,
                               const CSCCToolArgs& command, CNBString* outputPath,
                               CSCCIResult* ownResult, CSCCIResult* result, bool copyResult) {
    if (CNBString::IsEmpty(file) || m_pParser == nullptr || !Login(ownResult)) {
        CopyCvsResult(*ownResult, result);
        return false;
    }
    // Without a local folder the folder is empty, and BuildRelativeName then leaves the file name
    // uncut.
    const CNBString folder = localFolder ? *localFolder : CNBString();
    CSCCToolArgs args = command;
    args.push_back(BuildRelativeName(*file, folder));
    CNBString error;
    Run(&folder, args, outputPath, &error, ownResult);
    const bool ok = CheckCommandOutput(*outputPath, error, ownResult);
    if (copyResult) {
        CopyCvsResult(*ownResult, result);
    }
    Logout();
    return ok;
}

bool CNBCvsApi::GetFile(const CNBString* file, const CNBString* localFolder, CSCCIResult* result) {
    CSCCIResult own;
    CNBString output;
    // "update -C" replaces a locally changed file with a clean copy from the repository, so edits
    // in the working file do not stay in place.
    return RunFileCommand(file, localFolder, {CNBString("update"), CNBString("-C")}, &output, &own,
                          result, true);
}

bool CNBCvsApi::CheckInFile(const CNBString* file, const CNBString* localFolder,
                            const CNBString* comment, CNBString*, CSCCIResult* result) {
    CSCCIResult own;
    CNBString output;
    const CNBString text = PrepareComment(comment ? *comment : CNBString());
    // "-m" is passed even when the text is empty, because cvs would otherwise open an editor and
    // wait for a comment.
    return RunFileCommand(file, localFolder, {CNBString("commit"), CNBString("-m"), text}, &output,
                          &own, result, true);
}

// Answers from CVS/Entries when it can, which saves the login and the diff, and asks cvs
// otherwise. A failed diff also returns false, so a caller that must tell it from an unchanged
// file has to pass failed.
bool CNBCvsApi::IsFileModified(const CNBString* file, const CNBString* localFolder,
                               CSCCIResult* result, bool* failed) {
    // The working file as the diff would name it, below its folder.
    if (!CNBString::IsEmpty(file) && !CNBString::IsEmpty(localFolder)) {
        const std::string name = BuildRelativeName(*file, *localFolder).GetText();
        // An absolute name is one that was not cut, so it already is the full path; any other is
        // joined to the folder.
        const std::string path =
            !name.empty() && name.front() == '/' ? name : localFolder->GetText() + ("/" + name);
        // A name that still holds "\" goes to the diff, since the look into CVS/Entries splits at
        // "/" alone.
        if (name.find('\\') == std::string::npos && CvsEntriesSayUnchanged(path)) {
            if (failed) {
                *failed = false;
            }
            return false;
        }
    }
    CSCCIResult own;
    CNBString output;
    bool modified = false;
    const bool ran =
        RunFileCommand(file, localFolder, {CNBString("diff")}, &output, &own, result, false);
    if (ran) {
        CNBString text;
        int32_t at = 0;
        // cvs diff prints an "RCS file:" line for a file that differs. Output that lacks it, or
        // cannot be read, counts as unmodified.
        modified = ReadText(output, &text) && text.Find("RCS file:", at, false);
    }
    // Who asks whether it failed gets the reason too.
    if (failed) {
        *failed = !ran;
        if (!ran) {
            CopyCvsResult(own, result);
        }
    }
    return modified;
}

bool CNBCvsApi::TestConnection(CSCCIResult* result) {
    if (m_strRepositoryRoot.IsEmpty() || m_pParser == nullptr) {
        return false;
    }
    // With pserver the login itself is the test, and a logout follows only if it worked.
    if (IsPserverRoot()) {
        const bool ok = Login(result);
        if (ok) {
            Logout();
        }
        return ok;
    }
    CNBString output;
    CNBString error;
    // No login exists for other roots, so a command that has to read the repository shows whether
    // it can be reached.
    Run(nullptr, {CNBString("history")}, &output, &error, result);
    return CheckCommandOutput(output, error, result);
}
