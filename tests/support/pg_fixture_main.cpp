// Starts and stops the PostgreSQL cluster that the database tests share.
//
//     nimbra_pg_fixture start <folder>           # a fresh cluster in <folder>
//     nimbra_pg_fixture start-durable <folder>   # the same, syncing its commits
//     nimbra_pg_fixture stop <folder>
//
// The cluster listens on 127.0.0.1 at a free port and keeps its socket in
// the folder; its superuser logs in with a generated password (SCRAM). What
// the tests need goes to <folder>/fixture.env, the ODBC driver to
// <folder>/odbcinst.ini. Under root the server runs as "postgres", and the
// cluster itself lives in a folder of its own under the temporary folder
// (named in <folder>/cluster), which that account can reach. The tests'
// cluster skips syncing, which they never observe; a durable one keeps the
// server's defaults so that benchmarks pay what a real commit costs.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/free_port.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kSuperUser = "nimbra_admin";
const char* const kServerAccount = "postgres";

// The newest installed server version's programs.
std::string FindBinFolder() {
    std::string best;
    int bestVersion = -1;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const std::string name = entry.path().filename().string();
        const int version = std::atoi(name.c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "pg_ctl")) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// Runs the program (through runuser under root) and waits for it.
int Run(std::vector<std::string> arguments) {
    if (RunningAsRoot()) {
        arguments.insert(arguments.begin(), {"/usr/sbin/runuser", "-u", kServerAccount, "--"});
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "Unable to start %s because posix_spawn failed: %s\n", argv[0],
                     std::strerror(errno));
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string NewPassword() {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string password;
    for (int i = 0; i < 24; ++i) {
        password += kAlphabet[pick(device)];
    }
    return password;
}

bool WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// Hands the folder and everything in it to the server's account.
bool HandOver(const std::string& folder) {
    if (!RunningAsRoot()) {
        return true;
    }
    const passwd* account = ::getpwnam(kServerAccount);
    if (account == nullptr) {
        std::fprintf(stderr, "Unable to start the cluster because the account %s is missing.\n",
                     kServerAccount);
        return false;
    }
    std::error_code ignored;
    bool ok = ::chown(folder.c_str(), account->pw_uid, account->pw_gid) == 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        ok = ::lchown(entry.path().c_str(), account->pw_uid, account->pw_gid) == 0 && ok;
    }
    return ok;
}

// Where the cluster of a fixture folder lives: under root a folder of its
// own in the temporary folder, since the server's account may not reach the
// build folder (a checkout under /root); otherwise the fixture folder itself.
std::string ClusterFolder(const std::string& folder) {
    std::ifstream in(folder + "/cluster");
    std::string cluster;
    if (in && std::getline(in, cluster) && !cluster.empty()) {
        return cluster;
    }
    return folder;
}

bool IsOwnTemporaryFolder(const std::string& path) {
    const std::string prefix = (fs::temp_directory_path() / "nimbra_pg_").string();
    return path.compare(0, prefix.size(), prefix) == 0 && path.find("..") == std::string::npos;
}

int Stop(const std::string& folder) {
    const std::string bin = FindBinFolder();
    const std::string cluster = ClusterFolder(folder);
    const std::string data = cluster + "/data";
    int result = 0;
    if (!bin.empty() && fs::exists(data + "/postmaster.pid")) {
        result =
            Run({bin + "/pg_ctl", "-D", data, "-m", "fast", "-w", "-t", "60", "stop"}) == 0 ? 0 : 1;
    }
    if (result == 0 && cluster != folder && IsOwnTemporaryFolder(cluster)) {
        std::error_code ignored;
        fs::remove_all(cluster, ignored);
        fs::remove(folder + "/cluster", ignored);
    }
    return result;
}

int Start(const std::string& folder, bool durable) {
    const std::string bin = FindBinFolder();
    if (bin.empty()) {
        std::fprintf(stderr,
                     "Unable to start the cluster because no PostgreSQL server is installed.\n");
        return 1;
    }
    Stop(folder);  // a cluster left by an interrupted run
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    std::string cluster = folder;
    if (!error && RunningAsRoot()) {
        std::string pattern = (fs::temp_directory_path() / "nimbra_pg_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr ||
            !WriteFile(folder + "/cluster", pattern + "\n", 0644)) {
            std::fprintf(stderr,
                         "Unable to start the cluster because no folder can be made for it.\n");
            return 1;
        }
        cluster = pattern;
    }
    fs::create_directories(cluster + "/sock", error);
    if (error) {
        std::fprintf(stderr, "Unable to start the cluster because %s cannot be made.\n",
                     cluster.c_str());
        return 1;
    }
    ::chmod(cluster.c_str(), 0700);
    const std::string password = NewPassword();
    const std::string passwordFile = cluster + "/superuser.pw";
    if (!WriteFile(passwordFile, password, 0600) || !HandOver(cluster)) {
        std::fprintf(stderr, "Unable to start the cluster because %s cannot be prepared.\n",
                     cluster.c_str());
        return 1;
    }
    const std::string data = cluster + "/data";
    if (Run({bin + "/initdb", "-D", data, "-U", kSuperUser, "--pwfile=" + passwordFile, "-A",
             "scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"}) != 0) {
        std::fprintf(stderr, "Unable to start the cluster because initdb failed.\n");
        return 1;
    }
    int port = -1;
    for (int attempt = 0; attempt < 5 && port < 0; ++attempt) {
        const int candidate = NBFreeLoopbackPort();
        const std::string settings =
            "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(candidate) +
            " -c unix_socket_directories=" + cluster + "/sock -c max_connections=300" +
            (durable ? "" : " -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
        if (candidate > 0 && Run({bin + "/pg_ctl", "-D", data, "-l", cluster + "/server.log", "-o",
                                  settings, "-w", "-t", "60", "start"}) == 0) {
            port = candidate;
        }
    }
    if (port < 0) {
        std::fprintf(stderr,
                     "Unable to start the cluster because pg_ctl failed; see %s/server.log.\n",
                     cluster.c_str());
        return 1;
    }
    const std::string driver = fs::exists("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so")
                                   ? std::string("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so")
                                   : std::string("psqlodbcw.so");
    const std::string env = "port=" + std::to_string(port) + "\nhost=127.0.0.1\nsocket=" + cluster +
                            "/sock\nuser=" + kSuperUser + "\npassword_file=" + passwordFile +
                            "\nbin=" + bin + "\ndata=" + data + "\n";
    if (!WriteFile(folder + "/odbcinst.ini",
                   "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=" +
                       driver + "\nThreading=2\n",
                   0644) ||
        !WriteFile(folder + "/odbc.ini", "", 0644) ||
        !WriteFile(folder + "/fixture.env", env, 0644)) {
        std::fprintf(stderr,
                     "Unable to start the cluster because its settings cannot be written.\n");
        Stop(folder);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc == 3 ? argv[1] : "";
    if (verb != "start" && verb != "start-durable" && verb != "stop") {
        std::fprintf(stderr, "usage: %s start|start-durable|stop <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = fs::absolute(argv[2]).lexically_normal().string();
    return verb == "stop" ? Stop(folder) : Start(folder, verb == "start-durable");
}
