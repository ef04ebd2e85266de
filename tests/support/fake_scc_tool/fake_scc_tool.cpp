// The fake source-control tool the tests install as soscmd, pcli or p4: it
// logs how it was called and answers from the script beside its executable
// (tests/support/fake_scc_tool.h writes both).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path, bool* found = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (found) {
        *found = static_cast<bool>(in);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void LogCall(const std::string& folder, int argc, char** argv) {
    // A counter, so a long run of calls (the benchmark's) stays one read.
    const int index = std::atoi(ReadAll(folder + "/call-count").c_str());
    {
        std::ofstream count(folder + "/call-count", std::ios::trunc);
        count << index + 1;
    }
    std::ostringstream log;
    log << "[argv]\n";
    for (int i = 0; i < argc; ++i) {
        log << Escape(argv[i]) << "\n";
    }
    char cwd[4096];
    log << "[cwd]\n" << Escape(getcwd(cwd, sizeof cwd) ? cwd : "") << "\n";
    log << "[env]\n";
    for (char** entry = environ; *entry; ++entry) {
        log << Escape(*entry) << "\n";
    }
    const std::string input((std::istreambuf_iterator<char>(std::cin)),
                            std::istreambuf_iterator<char>());
    log << "[stdin]\n" << Escape(input) << "\n";
    // Written whole under a temporary name, so a reader never sees half.
    const std::string path = folder + "/call-" + std::to_string(index);
    {
        std::ofstream out(path + ".tmp", std::ios::binary);
        out << log.str();
    }
    std::rename((path + ".tmp").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = SelfPath() + ".d";
    LogCall(folder, argc, argv);

    std::string joined;
    for (int i = 1; i < argc; ++i) {
        joined += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    const int replies = std::atoi(ReadAll(folder + "/replies").c_str());
    for (int i = 0; i < replies; ++i) {
        const std::string base = folder + "/reply-" + std::to_string(i);
        const std::string match = ReadAll(base + ".match");
        if (!match.empty() && joined.find(match) == std::string::npos) {
            continue;
        }
        std::istringstream files(ReadAll(base + ".files"));
        std::string file;
        for (int k = 0; std::getline(files, file); ++k) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << ReadAll(base + ".file-" + std::to_string(k));
        }
        const int sleepMs = std::atoi(ReadAll(base + ".sleep").c_str());
        if (sleepMs > 0) {
            usleep(static_cast<useconds_t>(sleepMs) * 1000);
        }
        const std::string output = ReadAll(base + ".out");
        const std::string error = ReadAll(base + ".err");
        std::fwrite(output.data(), 1, output.size(), stdout);
        std::fflush(stdout);
        std::fwrite(error.data(), 1, error.size(), stderr);
        std::fflush(stderr);
        bool hang = false;
        ReadAll(base + ".hang", &hang);
        if (hang) {
            const pid_t child = fork();
            if (child == 0) {
                for (;;) {
                    pause();
                }
            }
            // The parent tells the pid, so it is known before the tool waits.
            std::ofstream(folder + "/grandchild.pid.tmp") << child;
            std::rename((folder + "/grandchild.pid.tmp").c_str(),
                        (folder + "/grandchild.pid").c_str());
            for (;;) {
                pause();
            }
        }
        return std::atoi(ReadAll(base + ".code").c_str());
    }
    return 0;
}
