/*
 * Render writes the graph text into a fresh private directory, has Run start dot on it, and copies
 * the picture file into the caller's string. HasJpegOutput also goes through Run, but without a
 * graph, and searches dot's error output instead. Run turns the settings into limits of the child
 * process and its outcome into a Status, and replaces the kept error text. A Render that stops
 * before Run thus leaves the error text of the run before.
 */
#include "platform/graphviz/dot_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/process/child_process.h"
#include "platform/process/private_directory.h"

namespace {

// write may take only part of the bytes, so each round goes on from what is done: of 10 bytes with
// 6 taken, the next call offers the 4 from offset 6. An empty text makes no call and succeeds.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

const char* CNBDotRunner::GetStatusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::TextTooLarge:
            return "the graph text is too large";
        case Status::NoDirectory:
            return "no private directory for the graph could be made";
        case Status::SpawnFailed:
            return "dot could not be started";
        case Status::TimedOut:
            return "dot did not finish in time";
        case Status::Failed:
            return "dot failed";
        case Status::OutputTooLarge:
            return "the picture is too large";
        case Status::NoOutput:
            return "dot wrote no picture";
    }
    return "unknown";
}

CNBDotRunner::Status CNBDotRunner::Run(const std::string& directory,
                                       std::vector<std::string> arguments) {
    CNBChildProcess::Options options;
    options.m_arguments = {m_settings.m_strDotPath};
    options.m_arguments.insert(options.m_arguments.end(), arguments.begin(), arguments.end());
    options.m_environment = {"PATH=/usr/bin:/bin", "SERVER_NAME=nimbra"};
    options.m_strDirectory = directory;
    options.m_nTimeoutMs = m_settings.m_nTimeoutMs;
    options.m_nCpuSeconds = m_settings.m_nCpuSeconds;
    options.m_nMemoryBytes = m_settings.m_nMemoryBytes;
    options.m_nMaxFileBytes = m_settings.m_nMaxOutputBytes;
    options.m_nMaxErrorBytes = m_settings.m_nMaxErrorBytes;
    CNBChildProcess::Result result = CNBChildProcess::Run(options);
    m_strError = std::move(result.m_strError);
    m_nExitCode = result.m_nExitCode;
    switch (result.m_outcome) {
        case CNBChildProcess::Outcome::SpawnFailed:
            return Status::SpawnFailed;
        case CNBChildProcess::Outcome::TimedOut:
            return Status::TimedOut;
        case CNBChildProcess::Outcome::Signaled:
        case CNBChildProcess::Outcome::Lost:
            return Status::Failed;
        case CNBChildProcess::Outcome::Exited:
            break;
    }
    // 127 is what a shell returns for a command it cannot find, so it counts as a failed start,
    // not as an error of dot.
    if (m_nExitCode == 127) {
        return Status::SpawnFailed;
    }
    return m_nExitCode == 0 ? Status::Ok : Status::Failed;
}

CNBDotRunner::Status CNBDotRunner::Render(std::string_view utf8Text, Format format,
                                          std::string& output) {
    // Cleared before the first check, so a failure does not hand back an earlier picture.
    output.clear();
    if (utf8Text.size() > m_settings.m_nMaxTextBytes) {
        return Status::TextTooLarge;
    }
    CNBPrivateDirectory directory;
    if (!directory.Create(m_settings.m_strTempBase, "nimbra-dot")) {
        return Status::NoDirectory;
    }
    const std::string textPath = directory.GetPath() + "/graph.dot";
    const bool isJpeg = format == Format::Jpeg;
    const std::string picturePath = textPath + (isJpeg ? ".jpg" : ".gv");
    // O_EXCL makes the open fail if the name exists already, a symbolic link included, and
    // O_CLOEXEC closes the descriptor when dot is executed.
    int fd = open(textPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && WriteAll(fd, std::string(utf8Text));
    // A write error can show up as late as close, so a failed close is turned into the same -1 as
    // a failed open.
    if (fd >= 0 && close(fd) != 0) {
        fd = -1;
    }
    if (!written || fd < 0) {
        return Status::NoDirectory;
    }
    Status status =
        Run(directory.GetPath(), {isJpeg ? "-Tjpg" : "-Tcanon", textPath, "-o", picturePath});
    if (status == Status::Ok) {
        struct stat info {};
        int picture = open(picturePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // The order matters: info holds nothing of the file until fstat has worked. Type and size
        // come from the open descriptor, so they belong to the very file read below.
        if (picture < 0 || fstat(picture, &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size == 0) {
            status = Status::NoOutput;
        } else if (static_cast<uint64_t>(info.st_size) > m_settings.m_nMaxOutputBytes) {
            status = Status::OutputTooLarge;
        } else {
            output.resize(static_cast<size_t>(info.st_size));
            size_t done = 0;
            while (done < output.size()) {
                ssize_t n = read(picture, output.data() + done, output.size() - done);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
            }
            if (done != output.size()) {
                output.clear();
                status = Status::NoOutput;
            }
        }
        if (picture >= 0) {
            close(picture);
        }
    }
    return status;
}

bool CNBDotRunner::HasJpegOutput() {
    CNBPrivateDirectory directory;
    if (!directory.Create(m_settings.m_strTempBase, "nimbra-dot")) {
        return false;
    }
    // dot has no format named "?" and answers with an error that lists the ones it knows. It then
    // ends with a failure status, which is why Failed is accepted here too.
    const Status status = Run(directory.GetPath(), {"-T?"});
    if (status != Status::Ok && status != Status::Failed) {
        return false;
    }
    // The added spaces let the name match at either end of the text: "jpeg jpg" becomes " jpeg jpg
    // " and matches, while "jpeg" alone does not.
    const std::string padded = " " + m_strError + " ";
    for (const char* form : {" jpg ", " jpg\n"}) {
        if (padded.find(form) != std::string::npos) {
            return true;
        }
    }
    return false;
}
