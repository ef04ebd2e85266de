// The Brasswick provider's own eight entry points in the scripted test
// provider: working folders and check-out users come from the script, the
// login and project texts follow the provider's layout (written here apart
// from the client's own parser, so each checks the other).

#include <cstring>
#include <map>
#include <string>

#include "tests/support/test_scc_provider/test_scc_provider_state.h"

// C linkage keeps each name unmangled, so that dlsym finds it, and default visibility exports it
// even from a library built with hidden symbols.
#define NB_TEST_HV_EXPORT extern "C" __attribute__((visibility("default")))

namespace test_brasswick_entry_points {
namespace {

// Sizes with the terminating NUL included. The entry points are not told how large the caller's
// buffers are, so a caller must supply at least this much.
constexpr size_t kTextBuffer = 1024;
constexpr size_t kUserBuffer = 128;

// Kept apart from NBTestSccState: NBTestScc_Reset does not touch it, and NBTestScc_ResetBrasswick
// does not touch the scripted codes or the call log.
struct State {
    std::map<std::string, std::string> users;
    std::map<std::string, std::string> workingDirs;
    std::string server = "scm.test:7300";
};

State& GetState() {
    static State state;
    return state;
}

// Unscripted, these entry points succeed (their success is non-zero).
int32_t Answer(const char* entry, const std::string& details) {
    // NBTestSccCall returns 0 both for an entry without a script and for a scripted 0, so the
    // script is looked up here as well. Without one the answer is 1; after SetAnswer(entry, 0) it
    // is 0, which the callers treat as failure.
    NBTestSccState& state = NBTestSccGetState();
    const bool scripted = state.answers.count(entry) != 0;
    const int32_t code = NBTestSccCall(entry, details);
    return scripted ? code : 1;
}

// False when the text would not fit: a provider never writes past a buffer.
bool Out(char* buffer, size_t size, const std::string& text) {
    // Equal sizes are refused because the NUL needs a byte too: with a size of 128, 127 characters
    // are copied and 128 are not. A refused text leaves the buffer as it was.
    if (buffer == nullptr || text.size() >= size) {
        return false;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// A std::string must not be built from a null pointer, so null becomes a marker that can go into
// the log and the map lookups.
std::string Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace
}  // namespace test_brasswick_entry_points

namespace hvtest = test_brasswick_entry_points;

// The file is matched as exact text with what the client passes; a second call for the same file
// replaces the user.
NB_TEST_HV_EXPORT void NBTestScc_SetCheckoutUser(const char* file, const char* user) {
    hvtest::GetState().users[file] = user;
}

// key: a repository path, or "first::second" for the two-part form.
NB_TEST_HV_EXPORT void NBTestScc_SetWorkingDir(const char* key, const char* folder) {
    hvtest::GetState().workingDirs[key] = folder;
}

NB_TEST_HV_EXPORT void NBTestScc_SetServer(const char* server) {
    hvtest::GetState().server = server;
}

// Brings back the default server as well as emptying both maps.
NB_TEST_HV_EXPORT void NBTestScc_ResetBrasswick() {
    hvtest::GetState() = hvtest::State();
}

NB_TEST_HV_EXPORT int32_t GetFileCheckoutUsername(void* context, const char* file, char* user) {
    const int32_t code = hvtest::Answer(
        "GetFileCheckoutUsername",
        std::string("context=") + (context ? "set" : "null") + " file=" + hvtest::Text(file));
    if (code == 0) {
        return 0;
    }
    // A file without a scripted user is no failure: the buffer gets an empty string and the code
    // is returned. The result is 0 only for a scripted 0, a null buffer or a user that does not
    // fit.
    const auto found = hvtest::GetState().users.find(hvtest::Text(file));
    return hvtest::Out(user, hvtest::kUserBuffer,
                       found == hvtest::GetState().users.end() ? "" : found->second)
               ? code
               : 0;
}

NB_TEST_HV_EXPORT int32_t GetFileCheckoutUsernameInBunch(void* context, const char** files,
                                                         int32_t count, char** users) {
    const int32_t code = hvtest::Answer("GetFileCheckoutUsernameInBunch",
                                        std::string("context=") + (context ? "set" : "null") +
                                            " files=" + NBTestSccJoin(count, files));
    // The call is already recorded at this point, so it is counted even when users is null.
    if (code == 0 || users == nullptr) {
        return 0;
    }
    // users[i] belongs to files[i], and each of these buffers needs kUserBuffer bytes of its own.
    for (int32_t i = 0; i < count; ++i) {
        const auto found = hvtest::GetState().users.find(hvtest::Text(files[i]));
        hvtest::Out(users[i], hvtest::kUserBuffer,
                    found == hvtest::GetState().users.end() ? "" : found->second);
    }
    return code;
}

namespace test_brasswick_entry_points {
namespace {

// Both working folder calls end here. Unlike the check-out user, a folder has to be scripted: for
// an unknown key the result is 0 although Answer gave 1.
int32_t WorkingDir(const char* entry, const std::string& key, char* folder) {
    const int32_t code = Answer(entry, "key=" + key);
    const auto found = GetState().workingDirs.find(key);
    if (code == 0 || found == GetState().workingDirs.end()) {
        return 0;
    }
    return Out(folder, kTextBuffer, found->second) ? code : 0;
}

}  // namespace
}  // namespace test_brasswick_entry_points

NB_TEST_HV_EXPORT int32_t GetWorkingDir1(void*, const char* repositoryPath, char* folder) {
    return hvtest::WorkingDir("GetWorkingDir1", hvtest::Text(repositoryPath), folder);
}

NB_TEST_HV_EXPORT int32_t GetWorkingDir2(void*, const char* first, const char* second,
                                         char* folder) {
    // The parts "a" and "b" look up "a::b", which is the key the script has to set.
    return hvtest::WorkingDir("GetWorkingDir2", hvtest::Text(first) + "::" + hvtest::Text(second),
                              folder);
}

// Login: the user's length, ":", the user, the encoded password as given.
NB_TEST_HV_EXPORT int32_t ConstructUsernamePasswordFormattedString(const char* user,
                                                                   const char* encodedPassword,
                                                                   char* login) {
    const std::string name = hvtest::Text(user);
    const int32_t code = hvtest::Answer("ConstructUsernamePasswordFormattedString", "user=" + name);
    // name already holds "(null)" for a null user, so the test has to look at the pointer itself.
    if (code == 0 || user == nullptr || encodedPassword == nullptr) {
        return 0;
    }
    // User "anna" with password "XYZ" gives "4:annaXYZ". The length in front lets a user name
    // contain a colon and still be split correctly.
    return hvtest::Out(login, hvtest::kTextBuffer,
                       std::to_string(name.size()) + ":" + name + encodedPassword)
               ? code
               : 0;
}

NB_TEST_HV_EXPORT int32_t DestructUsernamePasswordFormattedString(char* user, char* encodedPassword,
                                                                  const char* login) {
    const std::string text = hvtest::Text(login);
    // Only a fixed word is recorded, which keeps the encoded password out of the call log.
    const int32_t code = hvtest::Answer("DestructUsernamePasswordFormattedString", "login");
    const size_t colon = text.find(':');
    // All characters before the colon must be digits, from one to nine of them, so std::stoul
    // below can neither throw nor overflow. "4:annaXYZ" passes; ":anna", "+4:anna" and "4a:anna"
    // do not.
    if (code == 0 || login == nullptr || colon == std::string::npos || colon == 0 || colon > 9 ||
        text.find_first_not_of("0123456789") != colon) {
        return 0;
    }
    const size_t length = std::stoul(text.substr(0, colon));
    // The colon lies inside the text, so the subtraction cannot wrap. "4:annaXYZ" has 7 characters
    // after the colon: a length of 7 would pass with an empty password, 8 is refused.
    if (length > text.size() - colon - 1) {
        return 0;
    }
    // The user is written first, so a password that does not fit gives 0 with the user buffer
    // already filled.
    return hvtest::Out(user, hvtest::kTextBuffer, text.substr(colon + 1, length)) &&
                   hvtest::Out(encodedPassword, hvtest::kTextBuffer,
                               text.substr(colon + 1 + length))
               ? code
               : 0;
}

// Project: server, "::", branch, "::", repository.
NB_TEST_HV_EXPORT int32_t ConstructBranchRepositoryFormattedString(const char* branch,
                                                                   const char* repository,
                                                                   char* project) {
    const int32_t code = hvtest::Answer(
        "ConstructBranchRepositoryFormattedString",
        "branch=" + hvtest::Text(branch) + " repository=" + hvtest::Text(repository));
    if (code == 0 || branch == nullptr || repository == nullptr) {
        return 0;
    }
    // With the default server, branch "main" and repository "/src" give
    // "scm.test:7300::main::/src".
    return hvtest::Out(project, hvtest::kTextBuffer,
                       hvtest::GetState().server + "::" + branch + "::" + repository)
               ? code
               : 0;
}

NB_TEST_HV_EXPORT int32_t DestructBranchRepositoryFormattedString(char* branch, char* repository,
                                                                  const char* project) {
    const std::string text = hvtest::Text(project);
    const int32_t code =
        hvtest::Answer("DestructBranchRepositoryFormattedString", "project=" + text);
    const size_t first = text.find("::");
    // std::string::npos + 2 would wrap to 1 and start a search there, so a missing first separator
    // is passed on as npos and refused below.
    const size_t second = first == std::string::npos ? first : text.find("::", first + 2);
    if (code == 0 || project == nullptr || second == std::string::npos) {
        return 0;
    }
    // The server part is dropped, and further separators stay in the repository. In
    // "s::main::/a::b" the separators are at 1 and 7, so the branch has 7 - 1 - 2 = 4 characters,
    // "main", and the repository is "/a::b".
    return hvtest::Out(branch, hvtest::kTextBuffer, text.substr(first + 2, second - first - 2)) &&
                   hvtest::Out(repository, hvtest::kTextBuffer, text.substr(second + 2))
               ? code
               : 0;
}
