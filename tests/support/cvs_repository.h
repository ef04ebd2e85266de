#pragma once
// A real cvs repository for a test: made by `cvs init` and an import of the
// module "proj" (a.c, sub/b.c, and gone.c committed as removed) once per
// process and copied into a folder of the test's own, working copies of it, and a pserver on
// 127.0.0.1 (a forked accept loop running `cvs -f --allow-root=<repo>
// pserver` on each socket, CVSROOT/passwd mapping to the test's own user,
// or to "nobody" over a repository everyone may write when run as root).
// Header-only.
//
//     NBCvsRepository repo;
//     ASSERT_TRUE(repo.Ok()) << repo.Error();
//     const std::string wc = repo.CheckOut("wc1");          // <folder>/wc1/proj
//     ASSERT_TRUE(repo.StartPserver("alice", "s3cret"));
//     repo.PserverRoot("alice")   // ":pserver:alice@127.0.0.1:<port><repo>"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/child_process.h"
#include "tests/support/temp_folder.h"

struct NBCvsRun {
    bool m_bRan = false;
    int m_nExitCode = -1;
    std::string m_strOutput;
    std::string m_strError;
    bool Ok() const { return m_bRan && m_nExitCode == 0; }
};

class NBCvsRepository {
public:
    NBCvsRepository() {
        if (!m_folder.Ok()) {
            m_strError = "no temporary folder";
            return;
        }
        m_strRepository = m_folder.Path("repo");
        m_strHome = m_folder.Path("home");
        m_strServerTemp = m_folder.Path("srvtmp");
        std::filesystem::create_directories(m_strHome);
        std::filesystem::create_directories(m_strServerTemp);
        // The pserver may run as another user: it must reach the repository
        // and its own temporary folder.
        ::chmod(m_folder.Root().c_str(), 0711);
        ::chmod(m_strServerTemp.c_str(), 01777);
        const Template& made = Made();
        if (!made.m_strError.empty()) {
            m_strError = made.m_strError;
            return;
        }
        if (!CopyTree(made.m_strRepository, m_strRepository)) {
            return;
        }
        OpenRepository();
        m_bOk = true;
    }
    ~NBCvsRepository() { StopPserver(); }
    NBCvsRepository(const NBCvsRepository&) = delete;
    NBCvsRepository& operator=(const NBCvsRepository&) = delete;

    bool Ok() const { return m_bOk; }
    const std::string& Error() const { return m_strError; }
    // The local root: the repository's absolute path.
    const std::string& Root() const { return m_strRepository; }
    const std::string& Folder() const { return m_folder.Root(); }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }

    // A working copy of "proj" below <folder>/<name>; its path, or empty
    // (Error() says why).
    std::string CheckOut(const std::string& name) {
        const std::string parent = m_folder.Path(name);
        std::filesystem::create_directories(parent);
        const std::string copy = parent + "/proj";
        if (!CopyTree(Made().m_strWorkingCopy, copy)) {
            return {};
        }
        // The copy names this repository.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(copy, ignored)) {
            if (entry.path().filename() == "Root" &&
                entry.path().parent_path().filename() == "CVS") {
                WriteWholeFile(entry.path().string(), m_strRepository + "\n");
            }
        }
        return copy;
    }

    // cvs with a local root's environment (its own HOME and pass file).
    NBCvsRun Cvs(std::vector<std::string> arguments, const std::string& folder,
                 const std::string* input = nullptr) const {
        CNBChildProcess::Options options;
        options.m_arguments.push_back(CvsProgram());
        options.m_arguments.push_back("-f");
        options.m_arguments.push_back("-q");
        for (std::string& argument : arguments) {
            options.m_arguments.push_back(std::move(argument));
        }
        options.m_environment = Environment();
        options.m_strDirectory = folder;
        options.m_nTimeoutMs = 120000;
        options.m_nCpuSeconds = CNBChildProcess::kNoCpuLimit;
        options.m_nMemoryBytes = 0;
        options.m_nMaxFileBytes = CNBChildProcess::kNoFileLimit;
        options.m_nMaxOutputBytes = 16 * 1024 * 1024;
        options.m_nMaxErrorBytes = 1024 * 1024;
        if (input) {
            options.m_input = *input;
        }
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        NBCvsRun run;
        run.m_bRan = result.m_outcome == CNBChildProcess::Outcome::Exited;
        run.m_nExitCode = result.m_nExitCode;
        run.m_strOutput = result.m_strOutput;
        run.m_strError = result.m_strError;
        return run;
    }

    // Writes the file of a working copy and commits it; false with Error().
    bool CommitFile(const std::string& workingCopy, const std::string& relativeName,
                    const std::string& content, const std::string& message) {
        WriteWholeFile(workingCopy + "/" + relativeName, content);
        return Step(
            Cvs({"-d", m_strRepository, "commit", "-m", message, relativeName}, workingCopy),
            "commit");
    }

    // Adds and commits a new file of a working copy.
    bool AddFile(const std::string& workingCopy, const std::string& relativeName,
                 const std::string& content) {
        WriteWholeFile(workingCopy + "/" + relativeName, content);
        return Step(Cvs({"-d", m_strRepository, "add", relativeName}, workingCopy), "add") &&
               Step(
                   Cvs({"-d", m_strRepository, "commit", "-m", "added", relativeName}, workingCopy),
                   "commit");
    }

    // The head revision cvs reports for a file of a working copy ("" when unknown).
    std::string HeadRevision(const std::string& workingCopy,
                             const std::string& relativeName) const {
        const NBCvsRun run = Cvs({"-d", m_strRepository, "log", "-h", relativeName}, workingCopy);
        const size_t at = run.m_strOutput.find("head: ");
        if (!run.Ok() || at == std::string::npos) {
            return {};
        }
        const size_t end = run.m_strOutput.find('\n', at);
        return run.m_strOutput.substr(at + 6, end - at - 6);
    }

    // The system user the pserver acts as: the test's own, or "nobody" when
    // the tests run as root (cvs refuses to act as root).
    static std::string SystemUser() {
        if (::geteuid() == 0) {
            return "nobody";
        }
        const passwd* entry = ::getpwuid(::geteuid());
        return entry ? entry->pw_name : std::string();
    }

    // Listens on 127.0.0.1 (a port of the kernel's choice) and answers every
    // connection with a pserver of its own; CVSROOT/passwd gives the user
    // the password. Users added later (AddPserverUser) work at once.
    bool StartPserver(const std::string& user, const std::string& password) {
        if (!m_bOk || m_nPserverPid > 0) {
            return m_nPserverPid > 0;
        }
        if (!AddPserverUser(user, password)) {
            return false;
        }
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) {
            m_strError = "no socket";
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            m_strError = std::string("listen: ") + std::strerror(errno);
            ::close(listener);
            return false;
        }
        m_nPserverPort = ntohs(address.sin_port);
        // Everything the loop's child needs is made before the fork: it
        // calls only async-signal-safe functions.
        std::vector<std::string> arguments = {CvsProgram(), "-f", "--allow-root=" + m_strRepository,
                                              "pserver"};
        std::vector<std::string> environment = Environment();
        environment.push_back("TMPDIR=" + m_strServerTemp);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            m_strError = "fork";
            ::close(listener);
            return false;
        }
        if (pid == 0) {
            ::setpgid(0, 0);
            const int devNull = ::open("/dev/null", O_RDWR);
            for (;;) {
                int status = 0;
                while (::waitpid(-1, &status, WNOHANG) > 0) {
                }
                const int connection = ::accept4(listener, nullptr, nullptr, 0);
                if (connection < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) {
                        continue;
                    }
                    ::_exit(1);
                }
                if (::fork() == 0) {
                    ::dup2(connection, 0);
                    ::dup2(connection, 1);
                    ::dup2(devNull, 2);
                    ::execve(argv[0], argv.data(), envp.data());
                    ::_exit(127);
                }
                ::close(connection);
            }
        }
        ::close(listener);
        m_nPserverPid = pid;
        return true;
    }

    // Stops the accept loop and the pservers still at work (its process group).
    void StopPserver() {
        if (m_nPserverPid > 0) {
            ::kill(-m_nPserverPid, SIGKILL);
            ::kill(m_nPserverPid, SIGKILL);
            int status = 0;
            ::waitpid(m_nPserverPid, &status, 0);
            m_nPserverPid = -1;
        }
    }

    // Appends "user:hash:systemuser" to CVSROOT/passwd.
    bool AddPserverUser(const std::string& user, const std::string& password) {
        const std::string hash = HashPassword(password);
        if (hash.empty()) {
            m_strError = "openssl passwd failed";
            return false;
        }
        const std::string path = m_strRepository + "/CVSROOT/passwd";
        const std::string old = PathExists(path) ? ReadWholeFile(path) : std::string();
        WriteWholeFile(path, old + user + ":" + hash + ":" + SystemUser() + "\n");
        OpenRepository();
        return true;
    }

    int PserverPort() const { return m_nPserverPort; }
    // The root a client names the pserver by, without a password.
    std::string PserverRoot(const std::string& user) const {
        return ":pserver:" + user + "@127.0.0.1:" + std::to_string(m_nPserverPort) +
               m_strRepository;
    }

    // The cvs program the fixture runs (the first on the system's path).
    static std::string CvsProgram() {
        for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            const std::string path = std::string(folder) + "/cvs";
            if (::access(path.c_str(), X_OK) == 0) {
                return path;
            }
        }
        return "/usr/bin/cvs";
    }

    std::vector<std::string> Environment() const {
        return {"PATH=/usr/bin:/bin", "HOME=" + m_strHome,
                "LC_ALL=C",           "CVS_PASSFILE=" + m_strHome + "/.cvspass",
                "CVSUMASK=000",       "TZ=UTC"};
    }

private:
    // The repository and a working copy made once per process (cvs waits a
    // second after each command that writes files); every fixture copies them.
    struct Template {
        NBTempFolder m_folder;
        std::string m_strRepository;
        std::string m_strWorkingCopy;
        std::string m_strError;
    };

    static const Template& Made() {
        static Template made;
        static const bool built = [] {
            NBCvsRepository maker(made.m_folder.Path("repo"), made.m_folder.Path("home"));
            made.m_strRepository = made.m_folder.Path("repo");
            made.m_strError = maker.Build(made.m_folder.Path("import"), made.m_folder.Path("wc"));
            made.m_strWorkingCopy = made.m_folder.Path("wc") + "/proj";
            return true;
        }();
        (void)built;
        return made;
    }

    // Only for the template: a repository at a given place.
    NBCvsRepository(std::string repository, std::string home)
        : m_strRepository(std::move(repository)), m_strHome(std::move(home)) {
        std::filesystem::create_directories(m_strHome);
    }

    // cvs init, the import, a check-out with gone.c removed; the error text.
    std::string Build(const std::string& import, const std::string& wcParent) {
        if (!Step(Cvs({"-d", m_strRepository, "init"}, "/"), "init")) {
            return m_strError;
        }
        std::filesystem::create_directories(import + "/sub");
        WriteWholeFile(import + "/a.c", "int a;\n");
        WriteWholeFile(import + "/sub/b.c", "int b;\n");
        WriteWholeFile(import + "/gone.c", "int gone;\n");
        if (!Step(Cvs({"-d", m_strRepository, "import", "-m", "start", "proj", "vendor", "start"},
                      import),
                  "import")) {
            return m_strError;
        }
        std::filesystem::create_directories(wcParent);
        if (!Step(Cvs({"-d", m_strRepository, "checkout", "proj"}, wcParent), "checkout")) {
            return m_strError;
        }
        const std::string wc = wcParent + "/proj";
        std::filesystem::remove(wc + "/gone.c");
        if (!Step(Cvs({"-d", m_strRepository, "remove", "gone.c"}, wc), "remove") ||
            !Step(Cvs({"-d", m_strRepository, "commit", "-m", "gone", "gone.c"}, wc), "commit")) {
            return m_strError;
        }
        return {};
    }

    // cp -a keeps the times cvs compares with its entries.
    bool CopyTree(const std::string& from, const std::string& to) {
        CNBChildProcess::Options options;
        options.m_arguments = {"/bin/cp", "-a", from, to};
        options.m_environment = {"PATH=/usr/bin:/bin"};
        options.m_nMemoryBytes = 0;
        options.m_nMaxErrorBytes = 4096;
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        if (result.m_outcome != CNBChildProcess::Outcome::Exited || result.m_nExitCode != 0) {
            m_strError = "cp -a " + from + " failed: " + result.m_strError;
            return false;
        }
        return true;
    }

    bool Step(const NBCvsRun& run, const char* what) {
        if (run.Ok()) {
            return true;
        }
        m_strError = std::string("cvs ") + what + " failed (" + std::to_string(run.m_nExitCode) +
                     "): " + run.m_strError + run.m_strOutput;
        return false;
    }

    // Lets a pserver acting as another user write the repository (locks,
    // history, new revisions).
    void OpenRepository() {
        if (::geteuid() != 0) {
            return;
        }
        std::error_code ignored;
        namespace fs = std::filesystem;
        fs::permissions(m_strRepository, fs::perms::all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(m_strRepository, ignored)) {
            const fs::perms add = entry.is_directory(ignored)
                                      ? fs::perms::all
                                      : fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read | fs::perms::group_write |
                                            fs::perms::others_write;
            fs::permissions(entry.path(), add, fs::perm_options::add, ignored);
        }
    }

    // An MD5 crypt hash, which the C library's crypt() that cvs calls reads.
    std::string HashPassword(const std::string& password) const {
        CNBChildProcess::Options options;
        options.m_arguments = {"/usr/bin/openssl", "passwd", "-1", "-salt", "nbcvs", "-stdin"};
        options.m_environment = {"PATH=/usr/bin:/bin", "HOME=" + m_strHome};
        options.m_nMaxOutputBytes = 4096;
        options.m_nMemoryBytes = 0;
        options.m_input = password + "\n";
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        std::string hash = result.m_strOutput;
        while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) {
            hash.pop_back();
        }
        if (result.m_outcome != CNBChildProcess::Outcome::Exited || result.m_nExitCode != 0 ||
            hash.rfind("$1$", 0) != 0) {
            return {};
        }
        return hash;
    }

    NBTempFolder m_folder;
    std::string m_strRepository;
    std::string m_strHome;
    std::string m_strServerTemp;
    std::string m_strError;
    bool m_bOk = false;
    pid_t m_nPserverPid = -1;
    int m_nPserverPort = -1;
};
