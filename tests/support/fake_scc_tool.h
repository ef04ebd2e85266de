#pragma once
// Test support: the fake source-control command-line tool. Install() copies
// the fake program into a folder under a tool's name ("soscmd", "pcli",
// "p4"); the Register... helpers write the machine-hive values through which
// the wrappers find that folder. Each run of the program logs its argv, its
// working folder, its stdin and its environment, and answers with the first
// scripted reply whose match text occurs in its arguments joined by blanks
// (a reply without match text answers any call):
//
//     CNBFakeSccTool tool;
//     ASSERT_TRUE(tool.Install(folder, "soscmd"));
//     CNBFakeSccTool::Reply reply;
//     reply.m_strMatch = "GetDatabases";
//     reply.m_strOutput = "Main\nTest\n";
//     tool.AddReply(reply);
//     ... run the wrapper ...
//     const std::vector<CNBFakeSccTool::Call> calls = tool.ReadCalls();
//
// CNBFakeSccToolHome gives a test its own NIMBRA_HOME (so its own run folder)
// and machine hive for as long as it lives.
//
// The program finds its script in "<program>.d/" beside its own executable
// (/proc/self/exe), so the environment the runner passes does not matter.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

class CNBFakeSccTool {
public:
    struct Reply {
        // Substring of the blank-joined arguments; empty matches any call.
        std::string m_strMatch;
        std::string m_strOutput;
        std::string m_strError;
        int m_nExitCode = 0;
        // Files the tool writes before it answers: path (relative to its
        // working folder, or absolute) and content.
        std::vector<std::pair<std::string, std::string>> m_files;
        // Sleeps this long before it answers.
        int m_nSleepMs = 0;
        // Starts a child, writes its pid to "<program>.d/grandchild.pid", and
        // then both wait until they are killed.
        bool m_bHangWithChild = false;
    };

    struct Call {
        std::vector<std::string> m_argv;  // program first
        std::string m_strDirectory;
        std::string m_strInput;
        std::vector<std::string> m_environment;
    };

    // Copies the fake program into folder/name (0755).
    bool Install(const std::string& folder, const std::string& name) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directories(folder, error);
        m_strProgram = folder + "/" + name;
        if (!fs::copy_file(NB_FAKE_SCC_TOOL_PROGRAM, m_strProgram,
                           fs::copy_options::overwrite_existing, error)) {
            return false;
        }
        chmod(m_strProgram.c_str(), 0755);
        fs::create_directories(ScriptFolder(), error);
        ClearReplies();
        ClearCalls();
        return !error;
    }

    const std::string& GetProgramPath() const { return m_strProgram; }
    std::string GetFolder() const {
        return std::filesystem::path(m_strProgram).parent_path().string();
    }
    std::string ScriptFolder() const { return m_strProgram + ".d"; }

    void AddReply(const Reply& reply) {
        const std::string base = ScriptFolder() + "/reply-" + std::to_string(m_nReplies++);
        Write(base + ".match", reply.m_strMatch);
        Write(base + ".out", reply.m_strOutput);
        Write(base + ".err", reply.m_strError);
        Write(base + ".code", std::to_string(reply.m_nExitCode));
        Write(base + ".sleep", std::to_string(reply.m_nSleepMs));
        if (reply.m_bHangWithChild) {
            Write(base + ".hang", "1");
        }
        std::string list;
        for (size_t i = 0; i < reply.m_files.size(); ++i) {
            list += reply.m_files[i].first + "\n";
            Write(base + ".file-" + std::to_string(i), reply.m_files[i].second);
        }
        Write(base + ".files", list);
        Write(ScriptFolder() + "/replies", std::to_string(m_nReplies));
    }

    void ClearReplies() {
        m_nReplies = 0;
        RemoveMatching("reply-");
        Write(ScriptFolder() + "/replies", "0");
    }

    // The calls in the order they were made.
    std::vector<Call> ReadCalls() const {
        std::vector<Call> calls;
        for (int i = 0;; ++i) {
            std::ifstream in(ScriptFolder() + "/call-" + std::to_string(i), std::ios::binary);
            if (!in) {
                break;
            }
            Call call;
            std::string section;
            std::string line;
            while (std::getline(in, line)) {
                if (line == "[argv]" || line == "[cwd]" || line == "[env]" || line == "[stdin]") {
                    section = line;
                    continue;
                }
                const std::string value = Unescape(line);
                if (section == "[argv]") {
                    call.m_argv.push_back(value);
                } else if (section == "[cwd]") {
                    call.m_strDirectory = value;
                } else if (section == "[env]") {
                    call.m_environment.push_back(value);
                } else if (section == "[stdin]") {
                    call.m_strInput = value;
                }
            }
            calls.push_back(std::move(call));
        }
        return calls;
    }

    void ClearCalls() {
        RemoveMatching("call-");
        std::error_code error;
        std::filesystem::remove(ScriptFolder() + "/grandchild.pid", error);
    }

    // The pid the hanging reply's child wrote; 0 while there is none.
    pid_t ReadGrandchildPid() const {
        std::ifstream in(ScriptFolder() + "/grandchild.pid");
        long pid = 0;
        in >> pid;
        return static_cast<pid_t>(pid);
    }

    // "Software\SourceOffSite\SourceOffSite" "SCCServerPath": a file in the
    // folder, whose folder part is the client's home.
    static bool RegisterSos(CNBKeyStore& machine, const std::string& folder) {
        return machine.SetText("Software\\SourceOffSite\\SourceOffSite", "SCCServerPath",
                               folder + "/scc_provider.so");
    }
    // The first subkey of "Software\PVCS\PVCS Version Manager", "PathString".
    static bool RegisterPvcs(CNBKeyStore& machine, const std::string& folder) {
        return machine.SetText("Software\\PVCS\\PVCS Version Manager\\Version 1", "PathString",
                               folder);
    }
    // "Software\Perforce\environment" "P4INSTROOT".
    static bool RegisterPerforce(CNBKeyStore& machine, const std::string& folder) {
        return machine.SetText("Software\\Perforce\\environment", "P4INSTROOT", folder);
    }

    // The call log's escaping: "\n" and "\\" in a value.
    static std::string Unescape(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
                out += text[i] == 'n' ? '\n' : text[i];
            } else {
                out += text[i];
            }
        }
        return out;
    }

private:
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    void RemoveMatching(const std::string& prefix) const {
        std::error_code error;
        if (!std::filesystem::is_directory(ScriptFolder(), error)) {
            return;
        }
        std::vector<std::filesystem::path> doomed;
        for (const auto& entry : std::filesystem::directory_iterator(ScriptFolder(), error)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                doomed.push_back(entry.path());
            }
        }
        for (const auto& path : doomed) {
            std::filesystem::remove(path, error);
        }
    }

    std::string m_strProgram;
    int m_nReplies = 0;
};

// A temporary NIMBRA_HOME and machine hive folder while it lives; the tool
// folder "tools" below it.
class CNBFakeSccToolHome {
public:
    CNBFakeSccToolHome()
        : m_home("NIMBRA_HOME", m_folder.Path("home")),
          m_machine(kNBRegistryMachineEnv, m_folder.Path("machine")) {
        std::error_code error;
        std::filesystem::create_directories(m_folder.Path("home"), error);
        std::filesystem::create_directories(m_folder.Path("machine"), error);
    }

    bool Ok() const { return m_folder.Ok(); }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }
    std::string ToolFolder() const { return m_folder.Path("tools"); }
    // Where the runner writes this process's tool output.
    std::string RunFolder() const {
        return m_folder.Path("home") + "/run/scc/" + std::to_string(getpid());
    }
    CNBKeyStore Machine() const {
        return CNBKeyStore(NBRegHive::kMachine, m_folder.Path("machine"));
    }

private:
    NBTempFolder m_folder;
    NBScopedEnv m_home;
    NBScopedEnv m_machine;
};
