#pragma once
// The C entry points a source-control provider library exports, as the
// controllers call them. Every 32-bit number of the interface is int32_t,
// windows are opaque pointers (the providers get none here), texts are
// 8-bit and NUL-terminated in the buffers the caller hands over.

#include <cstdint>

extern "C" {

// Text the provider shows while a call runs; the answer is ignored.
using SccTextOutFn = int32_t (*)(const char* text, int32_t messageType);

// One name the provider lists; return 1 to go on.
using SccPopulateListFn = int32_t (*)(void* callerData, int32_t addKeep, int32_t status,
                                      const char* fileName);

using SccInitializeFn = int32_t (*)(void** context, void* window, const char* callerName,
                                    char* providerName, int32_t* capabilities, char* auxPathLabel,
                                    int32_t* checkoutCommentLength, int32_t* commentLength);
using SccUninitializeFn = int32_t (*)(void* context);
using SccOpenProjectFn = int32_t (*)(void* context, void* window, char* user, char* projectName,
                                     const char* localPath, char* auxPath, const char* comment,
                                     SccTextOutFn textOut, int32_t flags);
using SccCloseProjectFn = int32_t (*)(void* context);
using SccGetProjPathFn = int32_t (*)(void* context, void* window, char* user, char* projectName,
                                     char* localPath, char* auxPath, int32_t allowChangePath,
                                     int32_t* newProject);
using SccGetFn = int32_t (*)(void* context, void* window, int32_t count, const char** files,
                             int32_t flags, void* options);
using SccCheckoutFn = int32_t (*)(void* context, void* window, int32_t count, const char** files,
                                  const char* comment, int32_t flags, void* options);
using SccUncheckoutFn = int32_t (*)(void* context, void* window, int32_t count, const char** files,
                                    int32_t flags, void* options);
using SccCheckinFn = int32_t (*)(void* context, void* window, int32_t count, const char** files,
                                 const char* comment, int32_t flags, void* options);
using SccDiffFn = int32_t (*)(void* context, void* window, const char* file, int32_t flags,
                              void* options);
using SccHistoryFn = int32_t (*)(void* context, void* window, int32_t count, const char** files,
                                 int32_t flags, void* options);
using SccQueryInfoFn = int32_t (*)(void* context, int32_t count, const char** files,
                                   int32_t* statuses);
using SccPopulateListProviderFn = int32_t (*)(void* context, int32_t command, int32_t count,
                                              const char** names, SccPopulateListFn callback,
                                              void* callerData, int32_t* statuses, int32_t flags);
using SccGetCommandOptionsFn = int32_t (*)(void* context, void* window, int32_t command,
                                           void** options);

// The Brasswick provider's own entry points; each answers non-zero on success.
using HVGetFileCheckoutUsernameFn = int32_t (*)(void* context, const char* file, char* user128);
using HVGetFileCheckoutUsernameInBunchFn = int32_t (*)(void* context, const char** files,
                                                       int32_t count, char** users128);
using HVGetWorkingDir1Fn = int32_t (*)(void* context, const char* repositoryPath, char* folder1024);
using HVGetWorkingDir2Fn = int32_t (*)(void* context, const char* firstPart, const char* secondPart,
                                       char* folder1024);
using HVConstructUsernamePasswordFn = int32_t (*)(const char* user, const char* encodedPassword,
                                                  char* login1024);
using HVDestructUsernamePasswordFn = int32_t (*)(char* user1024, char* encodedPassword1024,
                                                 const char* login);
using HVConstructBranchRepositoryFn = int32_t (*)(const char* branch, const char* repository,
                                                  char* project1024);
using HVDestructBranchRepositoryFn = int32_t (*)(char* branch1024, char* repository1024,
                                                 const char* project);

}  // extern "C"

// Exported names, looked up at every call.
inline constexpr const char kSccInitializeName[] = "SccInitialize";
inline constexpr const char kSccUninitializeName[] = "SccUninitialize";
inline constexpr const char kSccOpenProjectName[] = "SccOpenProject";
inline constexpr const char kSccCloseProjectName[] = "SccCloseProject";
inline constexpr const char kSccGetProjPathName[] = "SccGetProjPath";
inline constexpr const char kSccGetName[] = "SccGet";
inline constexpr const char kSccCheckoutName[] = "SccCheckout";
inline constexpr const char kSccUncheckoutName[] = "SccUncheckout";
inline constexpr const char kSccCheckinName[] = "SccCheckin";
inline constexpr const char kSccDiffName[] = "SccDiff";
inline constexpr const char kSccHistoryName[] = "SccHistory";
inline constexpr const char kSccQueryInfoName[] = "SccQueryInfo";
inline constexpr const char kSccPopulateListName[] = "SccPopulateList";
inline constexpr const char kSccGetCommandOptionsName[] = "SccGetCommandOptions";
inline constexpr const char kHVGetFileCheckoutUsernameName[] = "GetFileCheckoutUsername";
inline constexpr const char kHVGetFileCheckoutUsernameInBunchName[] =
    "GetFileCheckoutUsernameInBunch";
inline constexpr const char kHVGetWorkingDir1Name[] = "GetWorkingDir1";
inline constexpr const char kHVGetWorkingDir2Name[] = "GetWorkingDir2";
inline constexpr const char kHVConstructUsernamePasswordName[] =
    "ConstructUsernamePasswordFormattedString";
inline constexpr const char kHVDestructUsernamePasswordName[] =
    "DestructUsernamePasswordFormattedString";
inline constexpr const char kHVConstructBranchRepositoryName[] =
    "ConstructBranchRepositoryFormattedString";
inline constexpr const char kHVDestructBranchRepositoryName[] =
    "DestructBranchRepositoryFormattedString";

// Capability bits the controllers test.
inline constexpr int32_t kSccCapDiff = 0x4;
inline constexpr int32_t kSccCapHistory = 0x8;
inline constexpr int32_t kSccCapQueryInfo = 0x80;
inline constexpr int32_t kSccCapPopulateList = 0x2000000;
inline constexpr int32_t kSccCapPerforceOwnResult = 0x10000000;

// Flags and commands handed to the entry points.
inline constexpr int32_t kSccOpenFlagsSilent = 2;
inline constexpr int32_t kSccCheckinKeepCheckedOut = 0x1000;
inline constexpr int32_t kSccDiffQuick = 0x10;

// Provider answers the controllers read.
inline constexpr int32_t kSccOk = 0;
inline constexpr int32_t kSccHistoryChangedFiles = 5;
inline constexpr int32_t kSccDiffDifferent = 6;
