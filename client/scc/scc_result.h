#pragma once
// CSCCIResult: the outcome of one source-control operation. The code is
// the program's own (the table below); the provider code is what the tool
// or library answered; module names the operation ("SCCIController::GetFile")
// and file its subject. Set builds the message of the code; a code without
// a message of its own keeps the one a controller set before.

#include <cstdint>

#include "common/nb_string.h"

class CSCCIConfiguration;
class QWidget;

enum : int32_t {
    kSCCResultOk = 0,
    kSCCResultWarning = 1,
    kSCCResultUnknownFailure = 2,
    kSCCResultNotImplemented = 3,
    kSCCResultNotSupported = 4,
    kSCCResultLockFailed = 5,
    kSCCResultInvalidObject = 6,
    kSCCResultInvalidParameter = 7,
    kSCCResultUnhandledError = 8,
    kSCCResultUnknownError = 9,
    kSCCResultClassNotRegistered = 10,
    kSCCResultDiskFull = 11,
    kSCCResultOutOfMemory = 12,
    kSCCResultInvalidDateTime = 14,
    kSCCResultHistoryInProgress = 15,
    kSCCResultCollision = 16,
    kSCCResultCheckedOutExclusively = 30,
    kSCCResultNotCheckedOut = 31,
    kSCCResultFileNotInProvider = 32,
    kSCCResultFileNotFoundLocally = 33,
    kSCCResultFileNotModified = 34,
    kSCCResultInvalidFilePath = 35,
    kSCCResultFileCheckedOut = 36,
    kSCCResultAlreadyCheckedOutByYou = 37,
    kSCCResultCheckedOutMultipleTimes = 38,
    kSCCResultBinaryCheckedOut = 39,
    kSCCResultLockTimeout = 40,
    kSCCResultFileCorrupt = 41,
    kSCCResultReadFailed = 42,
    kSCCResultWriteFailed = 43,
    kSCCResultAccessDenied = 44,
    kSCCResultInvalidHandle = 45,
    kSCCResultInvalidAccessParameter = 46,
    kSCCResultPropertiesOfCheckedOutFile = 52,
    kSCCResultQuiet55 = 55,
    kSCCResultTooManyHandles = 58,
    kSCCResultQuiet60 = 60,
    kSCCResultDollarInName = 61,
    kSCCResultSharingViolation = 62,
    kSCCResultMergeUnresolved = 63,
    kSCCResultFileModified = 64,
    kSCCResultOutOfDate = 65,
    kSCCResultCheckinPermission = 66,
    // 85 to 92: the provider's initialisation file.
    kSCCResultIniVariableNotFound = 85,
    kSCCResultIniTooManyEnvironmentStrings = 86,
    kSCCResultIniNotYesOrNo = 87,
    kSCCResultIniInvalidPath = 88,
    kSCCResultIniInvalidNumber = 89,
    kSCCResultIniInvalidValue = 90,
    kSCCResultIniInvalidSyntax = 91,
    kSCCResultIniOutOfRange = 92,
    kSCCResultNotInitialized = 100,
    kSCCResultProviderNotSupported = 101,
    kSCCResultVersionNotSupported = 102,
    kSCCResultProjectNotOpen = 103,
    kSCCResultConnectionSucceeded = 104,
    kSCCResultInvalidDatabase = 105,
    kSCCResultInvalidUserName = 106,
    kSCCResultInvalidPassword = 107,
    kSCCResultPermissionDenied = 108,
    kSCCResultUnsupportedVersion = 109,
    kSCCResultLoginFailed = 110,
    kSCCResultInsufficientRights = 111,
    kSCCResultProjectLocked = 112,
    kSCCResultServerNotFound = 113,
    kSCCResultDllNotLoaded = 114,
    kSCCResultEntryPointMissing = 115,
    kSCCResultNoProjectPaths = 116,
    kSCCResultSosWorkingFolder = 117,
    kSCCResultSosError = 118,
    kSCCResultPvcsError = 119,
    kSCCResultPerforceError = 120,
    kSCCResultRepositoryRootNotFound = 121,
    kSCCResultCvsError = 122,
    kSCCResultCvsAbsolutePaths = 123,
    kSCCResultCannotRetrieveFiles = 124,
    kSCCResultDepotNotFound = 125,
    kSCCResultSnapshotViewOnly = 126,
    kSCCResultNoFilesInProject = 127,
};

// Automation results that carry their own texts.
inline constexpr int32_t kSCCResultNoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kSCCResultFilePinned = static_cast<int32_t>(0x8004D757u);

class CSCCIResult {
public:
    CSCCIResult() = default;
    CSCCIResult(const CSCCIResult& other) = default;
    CSCCIResult& operator=(const CSCCIResult& other) = default;

    // Stores the four and builds the message of the code.
    void Set(int32_t code, int32_t providerCode, const char* module, const char* file);
    void SetCode(int32_t code) { m_nCode = code; }
    void SetProviderCode(int32_t providerCode) { m_nProviderCode = providerCode; }
    void SetModule(const char* module) { m_strModule.Assign(module); }
    void SetFile(const char* file) { m_strFile.Assign(file); }
    void SetMessage(const char* message) { m_strMessage.Assign(message); }
    // Back to code 0 and empty texts.
    void Reset();

    int32_t GetCode() const { return m_nCode; }
    int32_t GetProviderCode() const { return m_nProviderCode; }
    const CNBString& GetModule() const { return m_strModule; }
    const CNBString& GetFile() const { return m_strFile; }
    CNBString GetMessage() const { return m_strMessage; }
    CNBString GetProviderCodeText() const;
    // The text a person is shown; empty when nothing is to be shown. The
    // configuration, when given, names the provider and the project.
    CNBString GetDisplayText(const CSCCIConfiguration* configuration) const;

    // A message box with the display text; none when it is empty.
    static void Show(const CSCCIResult& result, const CSCCIConfiguration* configuration,
                     QWidget* parent = nullptr);

private:
    void BuildMessage();

    int32_t m_nCode = 0;
    int32_t m_nProviderCode = 0;
    CNBString m_strModule;
    CNBString m_strFile;
    CNBString m_strMessage;
};
