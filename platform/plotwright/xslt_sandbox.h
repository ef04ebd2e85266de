#pragma once
// Runs one XSLT transformation in the nimbra-xslt helper process.
//
// Report style sheets may come from clients, so they run as code would: in a
// child process started with an argument vector and a minimal environment,
// in a private mode-0700 directory, under CPU, memory and file-size limits,
// killed (with its process group) at a wall-clock limit. Inside it libxslt
// forbids writes, folder creation and network access and reads only inside
// the folders given. The result reaches the output path only when the run
// succeeded, so a failed run leaves no file there.
//
//     CNBXsltSandbox sandbox;
//     if (sandbox.Transform(sheet, xml, {folder}, {{"Name", "value"}}, out) !=
//         CNBXsltSandbox::Status::Ok) {
//         log(sandbox.GetErrorText());
//     }

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CNBXsltSandbox {
public:
    enum class Status {
        Ok,
        NoHelper,        // the helper executable is missing
        NoDirectory,     // the private directory could not be made
        SpawnFailed,     // the helper could not be started
        TimedOut,        // killed at the wall-clock or CPU limit
        Crashed,         // ended by a signal (the memory limit included)
        BadInput,        // the XML document could not be read
        SheetFailed,     // the style sheet was refused or failed while running
        Forbidden,       // the style sheet tried a forbidden read, write or network access
        OutputTooLarge,  // the result is over the cap
        NoOutput,        // no result could be moved to the output path
    };

    struct Settings {
        // Empty: DefaultHelperPath().
        std::string m_strHelperPath;
        // Where the private directory is made; empty: the system's temporary
        // folder ($TMPDIR) at each run.
        std::string m_strTempBase;
        int32_t m_nTimeoutMs = 60000;
        uint32_t m_nCpuSeconds = 60;
        uint64_t m_nMemoryBytes = 1024ull * 1024 * 1024;
        // Just above the largest report the server sends (23 MB), so that the
        // caller's own size check still sees an oversized page.
        uint64_t m_nMaxOutputBytes = (23ull << 20) + 64 * 1024;
        int32_t m_nMaxTemplateDepth = 1000;
        int32_t m_nMaxVariables = 15000;
        size_t m_nMaxErrorBytes = 16 * 1024;
    };

    CNBXsltSandbox() = default;
    explicit CNBXsltSandbox(Settings settings) : m_settings(std::move(settings)) {}

    // Applies the sheet to the XML and writes the result to outputPath
    // (replacing a file there). The sheet may read only files inside
    // readFolders; params reach it as string parameters. An xsl:import or
    // xsl:include that cannot be read where it points takes the file of the
    // same plain name in sheetsFolder (may be empty), which must itself lie
    // in readFolders.
    Status Transform(const std::string& sheetPath, const std::string& xmlPath,
                     const std::vector<std::string>& readFolders, const std::string& sheetsFolder,
                     const std::vector<std::pair<std::string, std::string>>& params,
                     const std::string& outputPath);

    // The helper's own messages of the last run, capped.
    const std::string& GetErrorText() const { return m_strError; }
    static const char* GetStatusText(Status status);

    // nimbra-xslt next to the running executable when it is there, else the
    // one this build made.
    static std::string DefaultHelperPath();

private:
    Status Run(const std::string& directory, const std::vector<std::string>& arguments);

    Settings m_settings;
    std::string m_strError;
};
