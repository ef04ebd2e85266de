// A scripted provider library for the provider controllers' tests: each
// entry point records its arguments, passes out the scripted text, writes
// the scripted bytes to the files it is given and answers the scripted code.

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_scc_provider/test_scc_provider_state.h"

// dlsym checks no types, so the signatures of the scripting functions must be kept equal by hand
// to the casts in CNBTestSccProvider.
#define NB_TEST_SCC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The size of the buffer is not known here: the text and its NUL must fit into what the caller
// supplied. A null buffer is passed over.
void CopyOut(char* buffer, const std::string& text) {
    if (buffer != nullptr) {
        memcpy(buffer, text.c_str(), text.size() + 1);
    }
}

std::string Number(int32_t value) {
    return std::to_string(value);
}

// Records whether a pointer was given, not its address, which can differ from run to run; tests
// can then compare the details with fixed text.
std::string Pointer(const void* p) {
    return p ? "set" : "null";
}

}  // namespace

// A reset assigns to this object and does not replace it, so references to it and the context
// pointer from SccInitialize stay valid.
NBTestSccState& NBTestSccGetState() {
    static NBTestSccState state;
    return state;
}

// The entry points call this before they fill their outputs, so the details show the arguments as
// they came in. A call adds a log line such as "SccCloseProject: context=set". Without a script
// the code is 0; the Brasswick entry points turn that into 1 themselves.
int32_t NBTestSccCall(const char* entry, const std::string& details) {
    NBTestSccState& state = NBTestSccGetState();
    ++state.callCounts[entry];
    state.lastCalls[entry] = details;
    state.callLog += std::string(entry) + ": " + details + "\n";
    const auto answer = state.answers.find(entry);
    return answer == state.answers.end() ? 0 : answer->second;
}

// Sends nothing unless a text is scripted for this entry and the last SccOpenProject since the
// reset passed a callback.
void NBTestSccTextOut(const char* entry) {
    NBTestSccState& state = NBTestSccGetState();
    const auto text = state.textOut.find(entry);
    if (text != state.textOut.end() && state.textOutCallback != nullptr) {
        state.textOutCallback(text->second.c_str(), 1);
    }
}

void NBTestSccWriteFiles(const char* entry, int32_t count, const char** files) {
    NBTestSccState& state = NBTestSccGetState();
    const auto content = state.fileContent.find(entry);
    // An empty scripted content is still an entry: it goes on and leaves the files empty.
    if (content == state.fileContent.end() || files == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Relative names are skipped, so nothing is written below the test program's current
        // folder.
        if (files[i] == nullptr || files[i][0] != '/') {
            continue;
        }
        // Opening with "wb" cuts an existing file to nothing first, so the scripted bytes become
        // its whole content. A file that cannot be opened is passed over and does not change the
        // entry point's answer.
        if (FILE* file = fopen(files[i], "wb")) {
            fwrite(content->second.data(), 1, content->second.size(), file);
            fclose(file);
        }
    }
}

// "/a" and a null name give "/a|(null)". A null array gives an empty text whatever the count is.
std::string NBTestSccJoin(int32_t count, const char** files) {
    std::string joined;
    for (int32_t i = 0; files != nullptr && i < count; ++i) {
        if (i > 0) {
            joined += "|";
        }
        joined += files[i] ? files[i] : "(null)";
    }
    return joined;
}

std::string NBTestSccText(const char* text) {
    return text ? text : "(null)";
}

// ---- the scripting interface

NB_TEST_SCC_EXPORT void NBTestScc_Reset() {
    // Drops the scripts, the records and the stored text callback together. Pointers returned
    // earlier by NBTestScc_LastCall and NBTestScc_CallLog must not be used afterwards.
    NBTestSccGetState() = NBTestSccState();
}

// entry must be the exact name that the entry point records; a misspelt one is stored without
// complaint and has no effect.
NB_TEST_SCC_EXPORT void NBTestScc_SetAnswer(const char* entry, int32_t code) {
    NBTestSccGetState().answers[entry] = code;
}

NB_TEST_SCC_EXPORT void NBTestScc_SetTextOut(const char* entry, const char* text) {
    NBTestSccGetState().textOut[entry] = text;
}

// Arrives as a C string, so the content ends at its first NUL byte.
NB_TEST_SCC_EXPORT void NBTestScc_SetFileContent(const char* entry, const char* content) {
    NBTestSccGetState().fileContent[entry] = content;
}

NB_TEST_SCC_EXPORT void NBTestScc_SetCapabilities(int32_t capabilities) {
    NBTestSccGetState().capabilities = capabilities;
}

NB_TEST_SCC_EXPORT void NBTestScc_SetCommentLengths(int32_t checkout, int32_t comment) {
    NBTestSccGetState().checkoutCommentLength = checkout;
    NBTestSccGetState().commentLength = comment;
}

NB_TEST_SCC_EXPORT void NBTestScc_SetProviderName(const char* name, int32_t fill) {
    NBTestSccGetState().providerName = name;
    NBTestSccGetState().providerNameFill = fill;
}

// The file must be spelt as the controller passes it to SccQueryInfo, since the lookup compares
// exact text.
NB_TEST_SCC_EXPORT void NBTestScc_SetStatus(const char* file, int32_t status) {
    NBTestSccGetState().statuses[file] = status;
}

// Names are passed on in the order they were added, and a name added twice is passed on twice.
NB_TEST_SCC_EXPORT void NBTestScc_AddListName(const char* name, int32_t addFlag) {
    NBTestSccGetState().listNames.emplace_back(name, addFlag);
}

NB_TEST_SCC_EXPORT void NBTestScc_SetBrowseAnswer(const char* user, const char* project,
                                                  const char* local, const char* aux) {
    NBTestSccState& state = NBTestSccGetState();
    state.browseUser = user;
    state.browseProject = project;
    state.browseLocal = local;
    state.browseAux = aux;
}

// A misspelt name also gives 0, so a test that expects no calls would pass with it.
NB_TEST_SCC_EXPORT int32_t NBTestScc_CallCount(const char* entry) {
    const auto& counts = NBTestSccGetState().callCounts;
    const auto found = counts.find(entry);
    return found == counts.end() ? 0 : found->second;
}

// Empty when the entry point was not called.
NB_TEST_SCC_EXPORT const char* NBTestScc_LastCall(const char* entry) {
    // Static, so that the returned pointer outlives this function. The pointer to a recorded call
    // lies in the state instead and holds only until the same entry is called again or the state
    // is reset.
    static const std::string none;
    const auto& calls = NBTestSccGetState().lastCalls;
    const auto found = calls.find(entry);
    return found == calls.end() ? none.c_str() : found->second.c_str();
}

// The next recorded call may move the text, so callers should copy it at once, as
// CNBTestSccProvider::CallLog does by returning a std::string.
NB_TEST_SCC_EXPORT const char* NBTestScc_CallLog() {
    return NBTestSccGetState().callLog.c_str();
}

// ---- the provider's entry points

#ifndef NB_TEST_SCC_WITHOUT_INITIALIZE
NB_TEST_SCC_EXPORT int32_t SccInitialize(void** context, void* window, const char* callerName,
                                         char* providerName, int32_t* capabilities,
                                         char* auxPathLabel, int32_t* checkoutCommentLength,
                                         int32_t* commentLength) {
    // The outputs are filled whatever code is scripted, a failure included. The context, the
    // capabilities and both lengths are written without a null test, so the caller must supply
    // them.
    NBTestSccState& state = NBTestSccGetState();
    const int32_t code = NBTestSccCall(
        "SccInitialize", "caller=" + NBTestSccText(callerName) + " window=" + Pointer(window));
    *context = &state.openContext;
    // No NUL is written after the fill: a fill of 40 sets 40 bytes and leaves the rest of the
    // buffer as it was, so the caller has to bound its own reading.
    if (state.providerNameFill > 0) {
        memset(providerName, 'x', static_cast<size_t>(state.providerNameFill));
    } else {
        CopyOut(providerName, state.providerName);
    }
    *capabilities = state.capabilities;
    CopyOut(auxPathLabel, "Aux label");
    *checkoutCommentLength = state.checkoutCommentLength;
    *commentLength = state.commentLength;
    return code;
}
#endif

// Only records the call. The script and the log stay, so a test can still read them after the
// controller has shut the provider down.
NB_TEST_SCC_EXPORT int32_t SccUninitialize(void* context) {
    return NBTestSccCall("SccUninitialize", "context=" + Pointer(context));
}

NB_TEST_SCC_EXPORT int32_t SccOpenProject(void* context, void* window, char* user,
                                          char* projectName, const char* localPath, char* auxPath,
                                          const char* comment, SccTextOutFn textOut,
                                          int32_t flags) {
    // Stored before the text is sent below, and kept after the return: the file commands,
    // SccQueryInfo and SccPopulateList take no text callback and send through this one. Opening
    // with a null callback silences them.
    NBTestSccGetState().textOutCallback = textOut;
    const int32_t code = NBTestSccCall(
        "SccOpenProject",
        "context=" + Pointer(context) + " window=" + Pointer(window) +
            " user=" + NBTestSccText(user) + " project=" + NBTestSccText(projectName) +
            " local=" + NBTestSccText(localPath) + " aux=" + NBTestSccText(auxPath) + " comment=" +
            NBTestSccText(comment) + " textout=" + Pointer(reinterpret_cast<const void*>(textOut)) +
            " flags=" + Number(flags));
    NBTestSccTextOut("SccOpenProject");
    return code;
}

NB_TEST_SCC_EXPORT int32_t SccCloseProject(void* context) {
    return NBTestSccCall("SccCloseProject", "context=" + Pointer(context));
}

NB_TEST_SCC_EXPORT int32_t SccGetProjPath(void* context, void* window, char* user,
                                          char* projectName, char* localPath, char* auxPath,
                                          int32_t allowChangePath, int32_t* newProject) {
    NBTestSccState& state = NBTestSccGetState();
    const int32_t code = NBTestSccCall(
        "SccGetProjPath", "context=" + Pointer(context) + " window=" + Pointer(window) + " user=" +
                              NBTestSccText(user) + " allowChange=" + Number(allowChangePath));
    // Written after the call was recorded, so the log holds the user that was passed in and not
    // the scripted one. A scripted failure does not hold these texts back.
    CopyOut(user, state.browseUser);
    CopyOut(projectName, state.browseProject);
    CopyOut(localPath, state.browseLocal);
    CopyOut(auxPath, state.browseAux);
    if (newProject != nullptr) {
        *newProject = 0;
    }
    return code;
}

namespace {

// The common path of the file commands: record, send the scripted text, write the scripted files,
// answer. hasComment separates a command without a comment parameter from one that was given null:
// SccGet records no comment field, SccCheckin with null records "comment=(null)".
int32_t FileCall(const char* entry, void* context, void* window, int32_t count, const char** files,
                 const char* comment, bool hasComment, int32_t flags, void* options) {
    std::string details = "context=" + Pointer(context) + " window=" + Pointer(window) +
                          " files=" + NBTestSccJoin(count, files);
    if (hasComment) {
        details += " comment=" + NBTestSccText(comment);
    }
    details += " flags=" + Number(flags) + " options=" + Pointer(options);
    const int32_t code = NBTestSccCall(entry, details);
    NBTestSccTextOut(entry);
    // Runs even when the scripted code is a failure, and after the text, so the callback still
    // sees the files as they were before.
    NBTestSccWriteFiles(entry, count, files);
    return code;
}

}  // namespace

NB_TEST_SCC_EXPORT int32_t SccGet(void* context, void* window, int32_t count, const char** files,
                                  int32_t flags, void* options) {
    return FileCall("SccGet", context, window, count, files, nullptr, false, flags, options);
}

NB_TEST_SCC_EXPORT int32_t SccCheckout(void* context, void* window, int32_t count,
                                       const char** files, const char* comment, int32_t flags,
                                       void* options) {
    return FileCall("SccCheckout", context, window, count, files, comment, true, flags, options);
}

NB_TEST_SCC_EXPORT int32_t SccUncheckout(void* context, void* window, int32_t count,
                                         const char** files, int32_t flags, void* options) {
    return FileCall("SccUncheckout", context, window, count, files, nullptr, false, flags, options);
}

NB_TEST_SCC_EXPORT int32_t SccCheckin(void* context, void* window, int32_t count,
                                      const char** files, const char* comment, int32_t flags,
                                      void* options) {
    return FileCall("SccCheckin", context, window, count, files, comment, true, flags, options);
}

NB_TEST_SCC_EXPORT int32_t SccDiff(void* context, void* window, const char* file, int32_t flags,
                                   void* options) {
    // The address of the single name serves as an array of one, so this file is recorded, and
    // overwritten by scripted content, like those of the other commands.
    return FileCall("SccDiff", context, window, 1, &file, nullptr, false, flags, options);
}

#ifndef NB_TEST_SCC_WITHOUT_HISTORY
// With NB_TEST_SCC_WITHOUT_HISTORY defined the library does not export this name, and a lookup
// with dlsym fails.
NB_TEST_SCC_EXPORT int32_t SccHistory(void* context, void* window, int32_t count,
                                      const char** files, int32_t flags, void* options) {
    return FileCall("SccHistory", context, window, count, files, nullptr, false, flags, options);
}
#endif

NB_TEST_SCC_EXPORT int32_t SccQueryInfo(void* context, int32_t count, const char** files,
                                        int32_t* statuses) {
    NBTestSccState& state = NBTestSccGetState();
    const int32_t code = NBTestSccCall(
        "SccQueryInfo", "context=" + Pointer(context) + " files=" + NBTestSccJoin(count, files));
    // A file without a scripted status gets 0, and a null name is looked up as an empty text. For
    // "/a" and "/b" with only "/b" scripted as 4, the statuses are 0 and 4.
    for (int32_t i = 0; i < count && statuses != nullptr; ++i) {
        const auto found = state.statuses.find(files[i] ? files[i] : "");
        statuses[i] = found == state.statuses.end() ? 0 : found->second;
    }
    NBTestSccTextOut("SccQueryInfo");
    return code;
}

NB_TEST_SCC_EXPORT int32_t SccPopulateList(void* context, int32_t command, int32_t count,
                                           const char** names, SccPopulateListFn callback,
                                           void* callerData, int32_t* statuses, int32_t flags) {
    NBTestSccState& state = NBTestSccGetState();
    const int32_t code = NBTestSccCall(
        "SccPopulateList", "context=" + Pointer(context) + " command=" + Number(command) +
                               " names=" + NBTestSccJoin(count, names) +
                               " callerData=" + Pointer(callerData) +
                               " statuses=" + Pointer(statuses) + " flags=" + Number(flags));
    // The names passed on come from the script; the names and statuses arguments are only
    // recorded. A callback that returns 0 ends the list: if it does so on the second of three
    // names, the third is not passed, and the scripted code is returned all the same.
    for (const auto& [name, addFlag] : state.listNames) {
        if (callback != nullptr && callback(callerData, addFlag, 0, name.c_str()) == 0) {
            break;
        }
    }
    NBTestSccTextOut("SccPopulateList");
    return code;
}

NB_TEST_SCC_EXPORT int32_t SccGetCommandOptions(void* context, void* window, int32_t command,
                                                void** options) {
    // Static, so the address handed out stays valid after the return; it is the same one on each
    // call.
    static int32_t optionsValue = 0;
    const int32_t code = NBTestSccCall(
        "SccGetCommandOptions", "context=" + Pointer(context) + " window=" + Pointer(window) +
                                    " command=" + Number(command) + " holder=" + Pointer(options));
    // After a scripted non-zero code the caller's pointer keeps the value it had.
    if (options != nullptr && code == 0) {
        *options = &optionsValue;
    }
    return code;
}
