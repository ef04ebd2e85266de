#pragma once
// The scripted test provider's state, shared by its entry-point files: what
// each entry point answers, what it passes out while it runs, and a record
// of every call. Tests reach it through the exported NBTestScc_ setters after
// loading the library.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/scc/provider/msscci_abi.h"

struct NBTestSccState {
    std::map<std::string, int32_t> answers;
    // Text handed to the text-output callback during the entry point's call.
    std::map<std::string, std::string> textOut;
    // Bytes the entry point writes to each local file it is given.
    std::map<std::string, std::string> fileContent;
    std::map<std::string, int32_t> callCounts;
    std::map<std::string, std::string> lastCalls;
    std::string callLog;
    int32_t capabilities = 0;
    int32_t checkoutCommentLength = 0;
    int32_t commentLength = 0;
    std::string providerName = "Test Provider";
    // A provider name of this many bytes without a NUL (0: the name above).
    int32_t providerNameFill = 0;
    std::map<std::string, int32_t> statuses;
    std::vector<std::pair<std::string, int32_t>> listNames;
    std::string browseUser;
    std::string browseProject;
    std::string browseLocal;
    std::string browseAux;
    SccTextOutFn textOutCallback = nullptr;
    int32_t openContext = 0;
};

NBTestSccState& NBTestSccGetState();

// Records one call ("entry: details") and answers its scripted code (0 by default).
int32_t NBTestSccCall(const char* entry, const std::string& details);
// The scripted text for the entry through the callback SccOpenProject was given.
void NBTestSccTextOut(const char* entry);
// Writes the entry's scripted bytes to each absolute path of the list.
void NBTestSccWriteFiles(const char* entry, int32_t count, const char** files);
std::string NBTestSccJoin(int32_t count, const char** files);
std::string NBTestSccText(const char* text);
