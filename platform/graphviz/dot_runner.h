#pragma once
// Runs Graphviz's dot on a graph text and hands back the JPEG picture.
//
// dot is started with an argument vector (no shell) in a private mode-0700
// directory, with a minimal environment that sets SERVER_NAME and leaves
// GV_FILE_PATH unset, so dot refuses every image or shape file a graph names
// (clients may send whole graph texts). CPU, memory and output-size limits
// apply, and a wall-clock time-out kills dot's whole process group.
//
//     CNBDotRunner runner;
//     std::string jpeg;
//     if (runner.RenderJpeg(dotText, jpeg) != CNBDotRunner::Status::Ok) ...

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CNBDotRunner {
public:
    enum class Status {
        Ok,
        TextTooLarge,    // the graph text is over the cap
        NoDirectory,     // the private directory or the text file could not be made
        SpawnFailed,     // dot could not be started
        TimedOut,        // killed at the wall-clock limit
        Failed,          // dot ended with an error or a signal (a limit included)
        OutputTooLarge,  // the picture is over the cap
        NoOutput,        // dot wrote no picture
    };

    struct Settings {
        std::string m_strDotPath = "/usr/bin/dot";
        // Where the private directory is made; empty: the system's temporary
        // folder ($TMPDIR) at each run.
        std::string m_strTempBase;
        int32_t m_nTimeoutMs = 30000;
        uint32_t m_nCpuSeconds = 20;
        uint64_t m_nMemoryBytes = 1024ull * 1024 * 1024;
        size_t m_nMaxTextBytes = 4 * 1024 * 1024;
        size_t m_nMaxOutputBytes = 32 * 1024 * 1024;
        // dot's error output kept (the rest is read and dropped).
        size_t m_nMaxErrorBytes = 16 * 1024;
    };

    CNBDotRunner() = default;
    explicit CNBDotRunner(Settings settings) : m_settings(std::move(settings)) {}

    // Canon is dot's own text form of the laid-out graph, for checking what
    // dot understood.
    enum class Format { Jpeg, Canon };

    // The text is UTF-8 (records convert theirs with Cp1252ToUtf8). The output is
    // written next to the text, at its path + ".jpg" (".gv" for Canon).
    Status Render(std::string_view utf8Text, Format format, std::string& output);
    Status RenderJpeg(std::string_view utf8Text, std::string& jpeg) {
        return Render(utf8Text, Format::Jpeg, jpeg);
    }
    // Whether dot lists "jpg" among its output formats.
    bool HasJpegOutput();

    // dot's error output of the last run, capped.
    const std::string& GetErrorText() const { return m_strError; }
    static const char* GetStatusText(Status status);

private:
    // Runs dot with the arguments (after dot's own path) in `directory`;
    // exit status 0 is Ok.
    Status Run(const std::string& directory, std::vector<std::string> arguments);

    Settings m_settings;
    std::string m_strError;
    int m_nExitCode = -1;
};
