/*
 * Runs the command-line tools of the source control providers and reads back what they print. A
 * parser joins program, fixed arguments and call arguments, runs them as a child process with a
 * reduced environment, and stores the captured output in private files of a per-process folder;
 * the parsing methods turn such a file into file names or lines. Runs reuse the same file names,
 * so output has to be read before the next run. Failures to start or to use a file go to a message
 * box, and the command is shown with its passwords masked. The wrapper base adds a map from
 * project paths to work folders.
 */
#include "client/scc/tools/scc_provider_api.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "client/scc/scc_source_file_list.h"
#include "client/widgets/message_box.h"
#include "common/files/fs_helpers.h"
#include "common/string_list.h"
#include "platform/process/child_process.h"
#include "platform/registry/key_store.h"

namespace nb_scc_runner {

// A function-local static exists from its first use on, so even code that runs during static
// initialization can lock it.
std::mutex& RecorderMutex() {
    static std::mutex mutex;
    return mutex;
}

CNBSCCRunnerArgvRecorder& Recorder() {
    static CNBSCCRunnerArgvRecorder recorder;
    return recorder;
}

void RecordArgv(const std::vector<std::string>& argv, const std::string& folder) {
    CNBSCCRunnerArgvRecorder recorder;
    {
        // The recorder is copied under the lock and called outside it. Called inside, a recorder
        // that sets another recorder would lock the same mutex twice and hang.
        std::lock_guard<std::mutex> lock(RecorderMutex());
        recorder = Recorder();
    }
    if (recorder) {
        recorder(argv, folder);
    }
}

std::string Masked(size_t n) {
    return std::string(n, '*');
}

// Writes the whole text to a fresh 0600 file that is not a symlink; the
// errno when it could not.
int WritePrivateFile(const std::string& path, const std::string& text) {
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a symlink, and
    // O_CLOEXEC keeps the descriptor out of programs started later. The mode applies only when the
    // file is created.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    // A file left by an older run with wider rights is narrowed.
    fchmod(fd, 0600);
    size_t done = 0;
    int error = 0;
    // write() may take only part of the text, so the loop goes on from `done`; an interrupted call
    // is simply repeated.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing can be the first to report a failed write. An error that came earlier is kept, since
    // it is the cause.
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// For display only; the child receives its arguments as a vector and needs no quoting. An empty
// argument shows as "" so that it stays visible, and quotes and backslashes are escaped inside a
// quoted argument.
std::string QuoteForShow(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"'") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// A folder of the user's own, closed to everyone else and not reached
// through a symlink: the output files hold what the tools print of the
// user's projects, and cvspass the user's login.
bool IsPrivateFolder(const std::string& folder) {
    struct stat info {};
    // lstat judges the link itself, so a symlink to a folder fails S_ISDIR. Mode 0700 passes; 0750
    // leaves 050 under the mask 077 and fails.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// The per-process folders this process made, removed when it ends.
struct ProcessFolders {
    std::mutex mutex;
    std::set<std::string> folders;

    ~ProcessFolders() {
        // A forked child knows its parent's folders too, and leaves them.
        const std::string own = "/" + std::to_string(getpid());
        for (const std::string& folder : folders) {
            // The slash is part of the comparison, so process 12 does not take a folder ending in
            // "/312" for its own.
            if (folder.size() > own.size() &&
                folder.compare(folder.size() - own.size(), own.size(), own) == 0 &&
                IsPrivateFolder(folder)) {
                // The overload with an error code reports failure without throwing a
                // filesystem_error, which must not leave a destructor.
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        }
    }
};

ProcessFolders& Folders() {
    // Its destructor runs at a normal exit. A process that is killed leaves its folder behind,
    // which NBSCCRunFolder handles when the id comes round again.
    static ProcessFolders folders;
    return folders;
}

bool IsExecutableFile(const std::string& path) {
    // stat follows symlinks, so a linked tool is accepted. The S_ISREG test is needed because
    // folders usually carry the execute bit too.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace nb_scc_runner

// ---- wrapper base

CNBSCCProviderApi::CNBSCCProviderApi() = default;

CNBSCCProviderApi::~CNBSCCProviderApi() {
    m_workingFolders.clear();
}

int32_t CNBSCCProviderApi::SetOptionValue(int32_t value) {
    m_nOptionValue = value;
    return value;
}

bool CNBSCCProviderApi::IsBinaryFile(const CNBString* /*file*/) {
    return false;
}

// Looks for the path as given, then for the path with its last separator added or removed, and at
// last answers the path itself. True therefore means that the folder was filled in, not that an
// entry exists.
bool CNBSCCProviderApi::GetWorkingFolder(const CNBString* projectPath, CNBString* folder,
                                         CSCCIResult* /*result*/) {
    if (folder == nullptr) {
        return false;
    }
    const std::string path = projectPath ? projectPath->GetText() : "";
    const auto lookUp = [this](const std::string& key) {
        const auto found = m_workingFolders.find(key);
        return found == m_workingFolders.end() ? std::string() : found->second;
    };
    std::string value = lookUp(path);
    // An entry with an empty folder is treated like a missing one.
    if (value.empty()) {
        char separator = '\0';
        // One backslash anywhere makes the backslash the separator to vary. A path with neither
        // separator is not varied: "Proj" does not find an entry "Proj/".
        if (path.find('\\') != std::string::npos) {
            separator = '\\';
        } else if (path.find('/') != std::string::npos) {
            separator = '/';
        }
        if (separator != '\0') {
            std::string varied = path;
            // The path is not empty here, since a separator was found in it, so back() is valid.
            // With "/Proj/Sub" in the map, "/Proj/Sub/" is found by dropping its slash.
            if (varied.back() == separator) {
                varied.pop_back();
            } else {
                varied += separator;
            }
            value = lookUp(varied);
        }
    }
    if (value.empty()) {
        value = path;
    }
    folder->Assign(value.c_str());
    return true;
}

bool CNBSCCProviderApi::GetFileRevision(const CNBString* /*file*/, CNBString* /*revision*/) {
    return false;
}

bool CNBSCCProviderApi::IsConfigurationValid(CSCCIResult* /*result*/) {
    return true;
}

void CNBSCCProviderApi::SetWorkingFolder(const CNBString& projectPath, const CNBString& folder) {
    // Replaces an earlier entry, so a caller that wants the first one kept has to check before.
    // The key is stored exactly as given.
    m_workingFolders[projectPath.GetText()] = folder.GetText();
}

// ---- parser and runner

CSCCProviderDataParser::CSCCProviderDataParser(const CNBString& program, CSCCToolArgs fixedArgs,
                                               CNBSCCProviderApi* owner, int32_t timeoutMs)
    : m_strProgram(program),
      m_fixedArgs(std::move(fixedArgs)),
      m_pOwner(owner),
      m_nTimeoutMs(timeoutMs) {}

CSCCProviderDataParser::~CSCCProviderDataParser() = default;

void CSCCProviderDataParser::AddSecret(const CNBString& secret) {
    // An empty secret must stay out: BuildShownCommand would find it at every position, move on by
    // zero characters and never finish.
    if (!secret.IsEmpty()) {
        m_secrets.emplace_back(secret.GetText());
    }
}

// The result is text for people, in messages and as the return value of a run; the command itself
// is never started from it.
CNBString CSCCProviderDataParser::BuildShownCommand(const CSCCToolArgs& args) const {
    std::vector<std::string> all;
    if (!m_strProgram.IsEmpty()) {
        all.emplace_back(m_strProgram.GetText());
    }
    for (const CNBString& arg : m_fixedArgs) {
        all.emplace_back(arg.GetText());
    }
    for (const CNBString& arg : args) {
        all.emplace_back(arg.GetText());
    }
    // Masking works on separate arguments, because an option and its value may be neighbours. It
    // also has to precede the quoting, whose backslashes could split a secret so that it no longer
    // matches.
    NBMaskSCCPasswords(all);
    std::string shown;
    for (std::string& arg : all) {
        for (const std::string& secret : m_secrets) {
            // The mask is as long as the secret, so the search can go on right behind it in the
            // changed text.
            for (size_t at = arg.find(secret); at != std::string::npos;
                 at = arg.find(secret, at + secret.size())) {
                arg.replace(at, secret.size(), nb_scc_runner::Masked(secret.size()));
            }
        }
        if (!shown.empty()) {
            shown += ' ';
        }
        shown += nb_scc_runner::QuoteForShow(arg);
    }
    return CNBString(shown.c_str());
}

// The common path of the tool runs. It returns the masked command line, not the output: the output
// is in the file whose path goes to outputPath, and the outcome is in the m_bLast and m_nLast
// fields.
CNBString CSCCProviderDataParser::RunProviderCommand(const CNBString* workingFolder,
                                                     const CSCCToolArgs& args,
                                                     const std::optional<std::string>& input,
                                                     CNBString* outputPath, CNBString* errorPath) {
    // Reset first, so the fields describe this call even when nothing is started. The exit code
    // stays -1 unless the tool ended by itself.
    m_bLastStarted = false;
    m_bLastTimedOut = false;
    m_nLastStartError = 0;
    m_nLastExitCode = -1;
    const CNBString shown = BuildShownCommand(args);
    CNBString output;
    CNBString error;
    // The owner decides whether error output gets a file of its own; without an owner it is merged
    // into the output.
    const bool apart = m_pOwner != nullptr && m_pOwner->KeepsErrorOutputApart();
    const std::string runFolder = NBSCCRunFolder().GetText();

    int failure = 0;
    // An empty program means that no tool was found, and it is reported like a missing file.
    // Without a private run folder the tool is not started at all.
    if (m_strProgram.IsEmpty()) {
        failure = ENOENT;
    } else if (runFolder.empty()) {
        failure = EACCES;
    }
    if (failure == 0) {
        CNBChildProcess::Options options;
        options.m_arguments.emplace_back(m_strProgram.GetText());
        for (const CNBString& arg : m_fixedArgs) {
            options.m_arguments.emplace_back(arg.GetText());
        }
        for (const CNBString& arg : args) {
            options.m_arguments.emplace_back(arg.GetText());
        }
        options.m_environment = NBSCCToolEnvironment();
        // Without a working folder the tool runs in the private run folder, not in whatever folder
        // the client happens to be in.
        options.m_strDirectory =
            CNBString::IsEmpty(workingFolder) ? runFolder : workingFolder->GetText();
        options.m_nTimeoutMs = m_nTimeoutMs;
        // An update writes large files and a big log takes its time: only the
        // wall clock bounds a tool.
        options.m_nCpuSeconds = CNBChildProcess::kNoCpuLimit;
        options.m_nMemoryBytes = 0;
        options.m_nMaxFileBytes = CNBChildProcess::kNoFileLimit;
        options.m_nMaxOutputBytes = m_nOutputCap;
        // When the streams are merged, error output counts against the output's cap and needs none
        // of its own.
        options.m_nMaxErrorBytes = apart ? m_nOutputCap : 0;
        options.m_bErrorToOutput = !apart;
        options.m_bNewSession = true;
        options.m_input = input;
        // Recorded before the start, so a recorder also sees commands that then fail to start,
        // though not those stopped above for want of a program or folder.
        nb_scc_runner::RecordArgv(options.m_arguments, options.m_strDirectory);

        const CNBChildProcess::Result run = CNBChildProcess::Run(options);
        if (run.m_outcome == CNBChildProcess::Outcome::SpawnFailed) {
            // A failed spawn without an error number becomes EAGAIN, since 0 would read as success
            // below and the user would not be told.
            failure = run.m_nStartError != 0 ? run.m_nStartError : EAGAIN;
        } else if (run.m_nStartError != 0) {
            failure = run.m_nStartError;
        } else {
            // From here on the tool counts as started. A non-zero exit code or a timeout is not a
            // failure of this method: what the tool printed is still stored, and the caller judges
            // by the fields.
            m_bLastStarted = true;
            m_bLastTimedOut = run.m_outcome == CNBChildProcess::Outcome::TimedOut;
            if (run.m_outcome == CNBChildProcess::Outcome::Exited) {
                m_nLastExitCode = run.m_nExitCode;
            }
            const std::string outputFile = runFolder + "/" + kSCCOutputFileName;
            const std::string errorFile = runFolder + "/" + kSCCErrorFileName;
            std::string failedFile = outputFile;
            int writeError = nb_scc_runner::WritePrivateFile(outputFile, run.m_strOutput);
            // The error file is written only after the output file succeeded, and failedFile
            // follows along so the message names the right one.
            if (writeError == 0 && apart) {
                writeError = nb_scc_runner::WritePrivateFile(errorFile, run.m_strError);
                failedFile = errorFile;
            }
            if (writeError != 0) {
                // A cut-off file, or an older run's, must not be read back as
                // this run's output: the call fails instead.
                unlink(outputFile.c_str());
                if (apart) {
                    unlink(errorFile.c_str());
                }
                // Not a start failure: m_nLastStartError stays 0 and m_bLastStarted stays true, so
                // the empty output path is what shows the caller that nothing can be read.
                ReportOutputFileError(CNBString(failedFile.c_str()), writeError);
            } else {
                output = outputFile.c_str();
                if (apart) {
                    error = errorFile.c_str();
                }
            }
        }
    }
    if (failure != 0) {
        m_nLastStartError = failure;
        ReportStartFailure(shown, failure);
    }
    if (outputPath) {
        // After a failure this empties the caller's path, so the path of an earlier run is not
        // parsed again.
        outputPath->AssignString(output);
    }
    // With merged streams a run that started leaves errorPath untouched; it is emptied when the
    // start failed and set when the streams are kept apart.
    if (errorPath && (failure != 0 || apart)) {
        errorPath->AssignString(error);
    }
    return shown;
}

void CSCCProviderDataParser::ReportStartFailure(const CNBString& shownCommand, int32_t error) {
    CNBString message;
    const CNBString reason = NBSCCStartFailureReason(error);
    // The size covers both variable parts plus 256 characters for the fixed wording around them.
    message.Format(shownCommand.GetLength() + reason.GetLength() + 256,
                   "Unable to execute the following command \"%s\" %s. Make sure that you have "
                   "permission to run command line utilities, and that they are configured "
                   "properly.",
                   shownCommand.GetText(), reason.GetText());
    NBMessageBox(message, kMbOk);
}

void CSCCProviderDataParser::RunToolCommand(const CSCCToolArgs& args, CNBString* outputPath,
                                            CNBString* errorPath) {
    RunProviderCommand(nullptr, args, std::nullopt, outputPath, errorPath);
}

// Answers the path of the output file, not its text; it is empty when the tool could not start or
// its output could not be stored. A separate error file's path is dropped.
CNBString CSCCProviderDataParser::RunToolCommandForOutput(const CSCCToolArgs& args) {
    CNBString output;
    CNBString error;
    RunToolCommand(args, &output, &error);
    return output;
}

void CSCCProviderDataParser::RunToolCommandWithPrefix(const CNBString* workingFolder,
                                                      const CSCCToolArgs& args,
                                                      CNBString* outputPath, CNBString* errorPath) {
    RunProviderCommand(workingFolder, args, std::nullopt, outputPath, errorPath);
}

void CSCCProviderDataParser::RunToolCommandWithInput(const CNBString* workingFolder,
                                                     const CSCCToolArgs& args,
                                                     const CNBString& input, CNBString* outputPath,
                                                     CNBString* errorPath) {
    // Empty input is still passed as input: the optional holds an empty string here, where the
    // other calls pass nullopt.
    RunProviderCommand(workingFolder, args, std::string(input.GetText()), outputPath, errorPath);
}

bool CSCCProviderDataParser::ReadOutputFile(const CNBString* path, CNBString* text,
                                            int32_t* byteCount) {
    // Both outputs are reset before anything can fail, so a false answer never leaves old text or
    // an old count.
    if (text) {
        text->Empty();
    }
    if (byteCount) {
        *byteCount = 0;
    }
    const std::string file = path ? path->GetText() : "";
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ReportOutputFileError(CNBString(file.c_str()), file.empty() ? ENOENT : errno);
        return false;
    }
    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved before close(), which may change errno.
            const int error = errno;
            close(fd);
            ReportOutputFileError(CNBString(file.c_str()), error);
            return false;
        }
        // The byte count and the string length are int32_t, so a larger file is refused with EFBIG
        // before the conversion could overflow.
        if (content.size() + static_cast<size_t>(n) > static_cast<size_t>(INT32_MAX - 1)) {
            close(fd);
            ReportOutputFileError(CNBString(file.c_str()), EFBIG);
            return false;
        }
        content.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    if (byteCount) {
        *byteCount = static_cast<int32_t>(content.size());
    }
    if (text) {
        // The text stops at the first NUL, while the byte count covers the whole file: for "ab", a
        // NUL and "cd" the text is "ab" and the count 5.
        const size_t end = content.find('\0');
        const size_t n = end == std::string::npos ? content.size() : end;
        text->AssignBytes(content.data(), static_cast<int32_t>(n));
    }
    return true;
}

// Also used for failed writes of the output files. Each wording holds one %s for the path, which
// the Format call below relies on.
void CSCCProviderDataParser::ReportOutputFileError(const CNBString& path, int32_t error) {
    const char* cause = nullptr;
    switch (error) {
        case 0:
            return;
        case ENOENT:
        case ENOTDIR:
            cause = " file %s could not be found.";
            break;
        case EMFILE:
        case ENFILE:
            cause = " file %s could not be opened because there are already too many open files.";
            break;
        case EACCES:
        case EPERM:
        // ELOOP is what opening with O_NOFOLLOW gives for a symlink, so a link in place of the
        // file is reported as denied access.
        case ELOOP:
            cause = " access has been denied to file %s.";
            break;
        case ETXTBSY:
        case EBUSY:
            cause = " file %s could not be opened because of a sharing violation.";
            break;
        case ESPIPE:
            cause = " unable to read from file %s.";
            break;
        case EIO:
            cause = " a hardware IO error is preventing us from reading from file %s.";
            break;
        default:
            cause = " a failure occurred while trying to read from file %s.";
            break;
    }
    CNBString message("An error occurred while trying to retrieve SCC provider data;");
    CNBString detail;
    detail.Format(path.GetLength() + 128, cause, path.GetText());
    message.AppendString(detail);
    NBMessageBox(message, kMbOk);
}

bool CSCCProviderDataParser::ParseOutputFile(const CNBString* path, CSCCSourceFileList* files) {
    // An empty path is what a failed run hands back. That failure has had its message, so this one
    // stays silent.
    if (CNBString::IsEmpty(path)) {
        return false;
    }
    CNBString text;
    if (!ReadOutputFile(path, &text)) {
        return false;
    }
    ParseOutputText(text, files);
    // True says that the file was read; it may have held no names at all.
    return true;
}

void CSCCProviderDataParser::ParseOutputText(const CNBString& text, CSCCSourceFileList* files) {
    if (files == nullptr) {
        return;
    }
    const char* data = text.GetText();
    const int32_t n = text.GetLength();
    int32_t start = 0;
    // The last piece counts even without a newline: "a\nb" gives two files. Text ending in a
    // newline leads to one more round with an empty piece, which is skipped.
    while (start <= n) {
        const void* feed = std::memchr(data + start, '\n', static_cast<size_t>(n - start));
        const int32_t end = feed ? static_cast<int32_t>(static_cast<const char*>(feed) - data) : n;
        CNBString piece(data + start, end - start);
        piece.Trim();
        if (!piece.IsEmpty()) {
            files->AddFile(piece.GetText(), "");
        }
        start = end + 1;
    }
}

bool CSCCProviderDataParser::ParseOutputFileToStrings(const CNBString* path,
                                                      CNBStringList* strings) {
    if (CNBString::IsEmpty(path)) {
        return false;
    }
    CNBString text;
    int32_t bytes = 0;
    // The count is passed on because it may differ from the length of the text, which ends at a
    // NUL.
    if (!ReadOutputFile(path, &text, &bytes)) {
        return false;
    }
    ParseOutputTextToStrings(text, strings, bytes);
    return true;
}

void CSCCProviderDataParser::ParseOutputTextToStrings(const CNBString& text, CNBStringList* strings,
                                                      int32_t byteCount) {
    if (strings == nullptr) {
        return;
    }
    const char* data = text.GetText();
    const int32_t n = text.GetLength();
    // The text ends at a NUL the byte count may lie beyond.
    const int32_t limit = byteCount > 0 ? std::min(byteCount, n) : n;
    int32_t start = 0;
    // The limit is compared with the start of a line, so a line that begins before it is taken
    // whole.
    while (start < limit) {
        const void* feed = std::memchr(data + start, '\n', static_cast<size_t>(n - start));
        // Only lines closed by a newline count, unlike in ParseOutputText: "a\nb" gives just "a".
        if (feed == nullptr) {
            break;
        }
        const int32_t end = static_cast<int32_t>(static_cast<const char*>(feed) - data);
        auto* line = new CNBString(data + start, end - start);
        line->Trim();
        // A line that Add accepts belongs to the list from then on. Blank and refused lines are
        // still owned here and are freed.
        if (line->IsEmpty() || !strings->Add(line)) {
            delete line;
        }
        start = end + 1;
    }
}

// ---- free functions

CNBString NBSCCRunFolder() {
    const std::string base = NBRunFolder();
    if (base.empty()) {
        return CNBString();
    }
    const std::string shared = base + "/scc";
    // An existing folder is fine at this point; whether it is private to this user is tested next.
    if (mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST) {
        return CNBString();
    }
    if (!nb_scc_runner::IsPrivateFolder(shared)) {
        return CNBString();
    }
    // Each process its own folder, so two clients of one user never read
    // each other's output or log each other out.
    const std::string folder = shared + "/" + std::to_string(getpid());
    nb_scc_runner::ProcessFolders& mine = nb_scc_runner::Folders();
    // Held to the end, so two threads cannot both find the folder missing, or one wipe what the
    // other has just made.
    std::lock_guard<std::mutex> lock(mine.mutex);
    struct stat info {};
    // Three cases: a missing folder is created, one this process did not make is wiped and made
    // anew, and one it made earlier is used as it stands.
    if (lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT || mkdir(folder.c_str(), 0700) != 0) {
            return CNBString();
        }
    } else if (mine.folders.count(folder) == 0) {
        // Left by a process of the same id that ended without its clean-up:
        // nothing of its output or login is taken over.
        if (!nb_scc_runner::IsPrivateFolder(folder)) {
            return CNBString();
        }
        std::error_code removed;
        std::filesystem::remove_all(folder, removed);
        if (removed || mkdir(folder.c_str(), 0700) != 0) {
            return CNBString();
        }
    }
    // Remembering the folder is what keeps later calls from wiping it. Without this, the next call
    // would delete the last run's output and the cvs login.
    mine.folders.insert(folder);
    // Checked on every call, so a folder whose rights were widened in the meantime is no longer
    // used.
    if (!nb_scc_runner::IsPrivateFolder(folder)) {
        return CNBString();
    }
    return CNBString(folder.c_str());
}

std::vector<std::string> NBSCCToolEnvironment() {
    // Built from nothing: a tool sees only the variables named here, not the rest of the client's
    // environment.
    std::vector<std::string> environment;
    const char* path = std::getenv("PATH");
    environment.push_back(std::string("PATH=") + (path && *path ? path : "/usr/bin:/bin"));
    for (const char* name : {"HOME", "USER", "LOGNAME"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    // The C locale keeps the tools' messages untranslated, so text the parsers look for does not
    // vary with the user's language.
    environment.emplace_back("LC_ALL=C");
    const CNBString runFolder = NBSCCRunFolder();
    if (!runFolder.IsEmpty()) {
        // cvs then keeps its login in the per-process folder instead of the user's own password
        // file, and the login goes when the folder is removed.
        environment.push_back(std::string("CVS_PASSFILE=") + runFolder.GetText() + "/cvspass");
    }
    // p4 finds its server, user and client only through these.
    for (const char* name :
         {"CVS_RSH", "SSH_AUTH_SOCK", "P4PORT", "P4USER", "P4CLIENT", "P4CONFIG", "P4TICKETS"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    return environment;
}

CNBString NBFindSCCToolOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    // A name with a slash is a path, not something to search for, and finds nothing.
    if (path == nullptr || name == nullptr || *name == '\0' || std::strchr(name, '/')) {
        return CNBString();
    }
    const std::string entries = path;
    size_t start = 0;
    // For "/usr/bin:/bin" the second round ends at the end of the text, and start then lies one
    // past it, which stops the loop. Empty entries fail the test for a leading slash.
    while (start <= entries.size()) {
        size_t end = entries.find(':', start);
        if (end == std::string::npos) {
            end = entries.size();
        }
        const std::string folder = entries.substr(start, end - start);
        // A relative entry would find a program in whatever folder the
        // client runs in.
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate =
                folder + (folder.back() == '/' ? "" : "/") + std::string(name);
            // The first match wins, which is the order a shell would use.
            if (nb_scc_runner::IsExecutableFile(candidate)) {
                return CNBString(candidate.c_str());
            }
        }
        start = end + 1;
    }
    return CNBString();
}

CNBString NBSCCToolInFolder(const CNBString& folder, const char* name) {
    // A relative folder would name a program below whatever folder the
    // client runs in.
    if (folder.IsEmpty() || folder.GetAt(0) != '/' || name == nullptr) {
        return CNBString();
    }
    std::string candidate = folder.GetText();
    if (candidate.back() != '/' && candidate.back() != '\\') {
        candidate += '/';
    }
    candidate += name;
    // A tool that is missing or not executable gives an empty path, which RunProviderCommand later
    // reports as a file not found.
    return nb_scc_runner::IsExecutableFile(candidate) ? CNBString(candidate.c_str()) : CNBString();
}

CNBString NBSCCStartFailureReason(int32_t error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return " because the file could not be found";
        case EMFILE:
        case ENFILE:
            return " because too many files are already open";
        case E2BIG:
            return " because the environment is invalid";
        case ENOMEM:
            return " because your system is out of memory";
        case ENOEXEC:
            return " because the command is not recognized";
        case EACCES:
        case EPERM:
            return " because access has been denied to this process";
        case ETXTBSY:
            return " because a sharing violation has occurred";
        default:
            // Other errors add no reason, and the message then consists of the command and the
            // advice alone.
            return CNBString();
    }
}

void NBMaskSCCPasswords(std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string& arg = args[i];
        // The form with the value in the next argument. An option at the very end has no value and
        // is left alone.
        if ((arg == "-password" || arg == "-id") && i + 1 < args.size()) {
            std::string& value = args[i + 1];
            // "-id user:password" keeps the user.
            const size_t colon = arg == "-id" ? value.find(':') : std::string::npos;
            // For "ann:pw" the colon is at 3, so masking starts at 4 and gives "ann:**". Without a
            // colon the whole value is masked.
            const size_t from = colon == std::string::npos ? 0 : colon + 1;
            value.replace(from, std::string::npos, nb_scc_runner::Masked(value.size() - from));
            // Steps over the value, so a password that looks like an option is not read as one.
            ++i;
            continue;
        }
        if (arg.rfind("-id", 0) == 0 && arg.size() > 3) {
            // The joined form, searched from behind "-id". The first colon counts, so a password
            // with colons of its own is masked whole: "-idann:pw:1" becomes "-idann:****".
            const size_t colon = arg.find(':', 3);
            const size_t from = colon == std::string::npos ? 3 : colon + 1;
            arg.replace(from, std::string::npos, nb_scc_runner::Masked(arg.size() - from));
            continue;
        }
        // A cvs root ":method:user:password@host:path": the text between the
        // last ":" before the first "@" and that "@", when a user is there.
        const size_t at = arg.find('@');
        if (!arg.empty() && arg[0] == ':' && at != std::string::npos) {
            const size_t colon = arg.rfind(':', at);
            size_t colons = 0;
            for (size_t k = 0; k < at; ++k) {
                colons += arg[k] == ':' ? 1 : 0;
            }
            // ":pserver:ann:pw@host:/cvs" has three colons before the "@", so "pw" is masked.
            // ":ext:ann@host:/cvs" has two, so its last part is the user and stays.
            if (colon != std::string::npos && colons >= 3) {
                arg.replace(colon + 1, at - colon - 1, nb_scc_runner::Masked(at - colon - 1));
            }
        }
    }
}

void NBSetSCCRunnerArgvRecorder(CNBSCCRunnerArgvRecorder recorder) {
    // The same mutex RecordArgv copies under, so a run sees either the old recorder or the new
    // one. Setting an empty recorder turns recording off.
    std::lock_guard<std::mutex> lock(nb_scc_runner::RecorderMutex());
    nb_scc_runner::Recorder() = std::move(recorder);
}

// The output must not be the second text, because it is overwritten with the first before the
// second is read. The answer is true even without an output.
bool JoinWithDoubleColon(const CNBString& first, const CNBString& second, CNBString* out) {
    if (out) {
        out->AssignString(first);
        out->Append("::");
        out->AppendString(second);
    }
    return true;
}

// Keeps what the output already holds and adds the joined pair behind it.
bool AppendJoinedWithDoubleColon(const CNBString& first, const CNBString& second, CNBString* out) {
    if (out) {
        out->AppendString(first);
        out->Append("::");
        out->AppendString(second);
    }
    return true;
}

bool SplitAtDoubleColon(const CNBString& text, CNBString* first, CNBString* second) {
    int32_t position = 0;
    // Without a "::" both outputs keep their old contents.
    if (!text.Find("::", position, false)) {
        return false;
    }
    // The outputs may be the text itself.
    const CNBString copy(text);
    if (first) {
        // For "main::/src/a.c" the position is 4: four bytes go to the first output, and the
        // second starts at 6, behind the two colons.
        first->AssignBytes(copy.GetText(), position);
    }
    if (second) {
        second->Assign(copy.GetText() + position + 2);
    }
    return true;
}

bool SplitBranchFolderAndName(const CNBString& text, CNBString* branch, CNBString* folder,
                              CNBString* name) {
    CNBString rest;
    // The part behind the "::" goes to a local, so the folder and the name are cut from it
    // whichever outputs the caller asked for.
    if (!SplitAtDoubleColon(text, branch, &rest)) {
        return false;
    }
    if (folder) {
        GetFolderPart(rest.GetText(), *folder, '/');
    }
    if (name) {
        GetFileNamePart(rest.GetText(), *name);
    }
    return true;
}
