/*
 * Applies a style sheet to a report in a separate helper process that runs under time, CPU, memory
 * and output limits. Transform finds the helper, creates a private working directory, builds the
 * argument list and hands both to Run, which starts the child and translates its outcome into a
 * Status. Only after a successful run is the result file checked and moved to the place the caller
 * asked for. The child's error text stays in m_strError next to the returned status.
 */
#include "platform/plotwright/xslt_sandbox.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/process/child_process.h"
#include "platform/process/private_directory.h"

#ifndef NIMBRA_XSLT_BUILD_PATH
// Used when the build does not define a path. Such a bare name is checked relative to the current
// directory, since stat and access do not search PATH.
#define NIMBRA_XSLT_BUILD_PATH "nimbra-xslt"
#endif

namespace {

// Succeeds only if all bytes were written and the target closed without an error. After a failure
// the target is removed, so no partial copy stays behind.
bool CopyFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    // O_NOFOLLOW makes the open fail if the target itself is a symbolic link. The mode 0600
    // applies only when the file is newly created.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char chunk[65536];
    while (ok) {
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the normal end of the file, and a negative count is a read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may accept fewer bytes than asked: if it takes 40000 of 65536, the next pass
        // continues with the remaining 25536.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(out, chunk + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            // A count of 0 is treated as a failure, as the loop would otherwise make no progress.
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    close(in);
    // Some file systems report a delayed write error only on close, so its result counts too.
    if (out >= 0 && close(out) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(to.c_str());
    }
    return ok;
}

bool IsExecutable(const std::string& path) {
    struct stat info {};
    // The file type is checked as well because directories usually have the execute permission
    // too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

const char* CNBXsltSandbox::GetStatusText(Status status) {
    // There is no default branch, so a compiler that checks enum switches can report an enumerator
    // without a text. The return at the end covers values outside the enumeration.
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::NoHelper:
            return "the style sheet processor nimbra-xslt is missing";
        case Status::NoDirectory:
            return "no private directory for the transformation could be made";
        case Status::SpawnFailed:
            return "the style sheet processor could not be started";
        case Status::TimedOut:
            return "the style sheet did not finish in time";
        case Status::Crashed:
            return "the style sheet processor ended abnormally (a memory limit or a crash)";
        case Status::BadInput:
            return "the report XML could not be read";
        case Status::SheetFailed:
            return "the style sheet is invalid or failed";
        case Status::Forbidden:
            return "the style sheet tried an access that is not allowed";
        case Status::OutputTooLarge:
            return "the transformed report is too large";
        case Status::NoOutput:
            return "the transformed report could not be stored";
    }
    return "unknown";
}

std::string CNBXsltSandbox::DefaultHelperPath() {
    char self[PATH_MAX];
    // readlink does not add a terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            // Looks next to the running program: "/opt/app/server" leads to
            // "/opt/app/nimbra-xslt".
            path = path.substr(0, slash + 1) + "nimbra-xslt";
            if (IsExecutable(path)) {
                return path;
            }
        }
    }
    // This path is returned unchecked. Transform tests whichever path it ends up with.
    return NIMBRA_XSLT_BUILD_PATH;
}

CNBXsltSandbox::Status CNBXsltSandbox::Run(const std::string& directory,
                                           const std::vector<std::string>& arguments) {
    CNBChildProcess::Options options;
    options.m_arguments = arguments;
    options.m_environment = {"PATH=/usr/bin:/bin"};
#if defined(NIMBRA_ADDRESS_SANITIZER)
    // A sanitized helper cannot run under an address-space limit; its
    // allocator's RSS limit takes that place, and leak reports would turn a
    // good run into a failure.
    options.m_environment.push_back("ASAN_OPTIONS=detect_leaks=0:hard_rss_limit_mb=" +
                                    std::to_string(m_settings.m_nMemoryBytes >> 20));
    // The shift above converts bytes to whole mebibytes, for example 268435456 to 256.
    options.m_nMemoryBytes = 0;
#else
    options.m_nMemoryBytes = m_settings.m_nMemoryBytes;
#endif
    options.m_strDirectory = directory;
    options.m_nTimeoutMs = m_settings.m_nTimeoutMs;
    options.m_nCpuSeconds = m_settings.m_nCpuSeconds;
    // The output limit doubles as the child's file size limit, and exceeding that shows up below
    // as SIGXFSZ.
    options.m_nMaxFileBytes = m_settings.m_nMaxOutputBytes;
    options.m_nMaxErrorBytes = m_settings.m_nMaxErrorBytes;
    CNBChildProcess::Result result = CNBChildProcess::Run(options);
    // Stored before the outcome is examined, so the text is available for failures too.
    m_strError = std::move(result.m_strError);
    switch (result.m_outcome) {
        case CNBChildProcess::Outcome::SpawnFailed:
            return Status::SpawnFailed;
        case CNBChildProcess::Outcome::TimedOut:
            return Status::TimedOut;
        case CNBChildProcess::Outcome::Lost:
            return Status::Crashed;
        case CNBChildProcess::Outcome::Signaled:
            if (result.m_nSignal == SIGXFSZ) {
                return Status::OutputTooLarge;
            }
            // SIGXCPU means the CPU limit was reached, which callers see as the same status as
            // running out of elapsed time. Any other signal counts as a crash.
            return result.m_nSignal == SIGXCPU ? Status::TimedOut : Status::Crashed;
        case CNBChildProcess::Outcome::Exited:
            break;
    }
    // These numbers are an agreement with the helper program and have to change on both sides
    // together. 127 is the customary code for a command that could not be executed. Codes not
    // listed, 1 among them, count as a crash.
    switch (result.m_nExitCode) {
        case 0:
            return Status::Ok;
        case 2:
            return Status::BadInput;
        case 3:
            return Status::SheetFailed;
        case 4:
            return Status::Forbidden;
        case 5:
            return Status::OutputTooLarge;
        case 127:
            return Status::SpawnFailed;
        default:
            return Status::Crashed;
    }
}

CNBXsltSandbox::Status CNBXsltSandbox::Transform(
    const std::string& sheetPath, const std::string& xmlPath,
    const std::vector<std::string>& readFolders, const std::string& sheetsFolder,
    const std::vector<std::pair<std::string, std::string>>& params, const std::string& outputPath) {
    // Cleared first, so a return before Run does not leave the text of an earlier transformation.
    m_strError.clear();
    const std::string helper =
        m_settings.m_strHelperPath.empty() ? DefaultHelperPath() : m_settings.m_strHelperPath;
    // Checked before anything is created, which lets a missing helper be told apart from one that
    // fails to start.
    if (!IsExecutable(helper)) {
        return Status::NoHelper;
    }
    CNBPrivateDirectory directory;
    if (!directory.Create(m_settings.m_strTempBase, "nimbra-xslt")) {
        return Status::NoDirectory;
    }
    const std::string resultPath = directory.GetPath() + "/result.html";

    std::vector<std::string> arguments = {helper,
                                          "--sheet",
                                          sheetPath,
                                          "--xml",
                                          xmlPath,
                                          "--out",
                                          resultPath,
                                          "--max-output",
                                          std::to_string(m_settings.m_nMaxOutputBytes),
                                          "--max-depth",
                                          std::to_string(m_settings.m_nMaxTemplateDepth),
                                          "--max-vars",
                                          std::to_string(m_settings.m_nMaxVariables)};
    // The option is repeated for each folder, and an empty list adds nothing.
    for (const std::string& folder : readFolders) {
        arguments.insert(arguments.end(), {"--read", folder});
    }
    if (!sheetsFolder.empty()) {
        arguments.insert(arguments.end(), {"--sheets", sheetsFolder});
    }
    for (const auto& [name, value] : params) {
        // Name and value are separate list elements, so neither is quoted or joined here.
        arguments.insert(arguments.end(), {"--param", name, value});
    }
    Status status = Run(directory.GetPath(), arguments);
    if (status == Status::Ok) {
        struct stat info {};
        // lstat does not follow links, so a symbolic link in place of the result is rejected along
        // with a missing file.
        if (lstat(resultPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            status = Status::NoOutput;
        } else if (static_cast<uint64_t>(info.st_size) > m_settings.m_nMaxOutputBytes) {
            // The size is checked again even though the helper reported success. A file of exactly
            // the limit is still accepted.
            status = Status::OutputTooLarge;
        } else if (rename(resultPath.c_str(), outputPath.c_str()) != 0 &&
                   !CopyFile(resultPath, outputPath)) {
            // rename cannot move a file to another file system, in which case CopyFile is tried.
            // This point is reached only when both have failed.
            status = Status::NoOutput;
        }
    }
    return status;
}
