/*
 * Turns SCC result codes into the English texts a user sees. Set stores a code with its provider
 * code, module and file, and BuildMessage at once derives m_strMessage from them through the file
 * forms, the initialisation-file table and the fixed texts. A controller may later put its own
 * text in m_strMessage, and BuildMessage leaves that text alone for codes it has no wording for.
 * GetDisplayText decides afterwards, with the configuration at hand, whether to return that
 * message, a text naming the provider, server or project, or nothing. Show opens a message box
 * only when that answer is not empty.
 */
#include "client/scc/scc_result.h"

#include <cstring>

#include "client/scc/scc_configuration.h"
#include "client/widgets/message_box.h"

namespace {

// Enough room for any module, file or location text a message carries.
int32_t RoomFor(const CNBString& a, const CNBString& b, const char* format) {
    // The format's own length is counted with its placeholders, so the result fits even before the
    // 64 spare. For "Unable to lock SCC file: \n%s" and the file "a.c" this gives 3 + 0 + 28 + 64
    // = 95 for a text of 29 characters.
    return a.GetLength() + b.GetLength() + static_cast<int32_t>(strlen(format)) + 64;
}

// The format must hold exactly one %s, as one argument is passed. The value goes in as that
// argument and not as part of the format, so a percent sign in a file name is copied as it stands.
CNBString FormatOne(const char* format, const CNBString& value) {
    CNBString text;
    text.Format(RoomFor(value, CNBString(), format), format, value.GetText());
    return text;
}

// The format needs exactly two %s, filled in the order of the arguments. Swapping first and second
// still compiles and only shows up as a wrong sentence.
CNBString FormatTwo(const char* format, const CNBString& first, const CNBString& second) {
    CNBString text;
    text.Format(RoomFor(first, second, format), format, first.GetText(), second.GetText());
    return text;
}

// One message in two wordings. plain is used as it is and never passes through Format; withFile is
// a format and must keep its single %s for the file.
struct FileForm {
    const char* plain;
    const char* withFile;
};

// The codes whose message names the file when there is one.
const FileForm* FindFileForm(int32_t code) {
    // The forms are static because the function returns their addresses, which callers read after
    // it has returned. Nobody owns or frees them.
    static const FileForm kNotSupported = {
        "This operation is not support by the current provider.",
        "This operation is not support by the current provider: \n%s"};
    static const FileForm kLock = {"Unable to lock SCC file.", "Unable to lock SCC file: \n%s"};
    static const FileForm kInvalidObject = {"Unable to use invalid SCC object.",
                                            "Unable to use invalid SCC object: \n%s"};
    static const FileForm kInvalidParameter = {"Parameter in SCC method call is invalid",
                                               "Parameter in SCC method call is invalid: \n%s"};
    static const FileForm kNotCheckedOut = {"File is not checked out",
                                            "File is not checked out: \n%s"};
    static const FileForm kSharing = {"File sharing violation has occurred!",
                                      "File sharing violation has occurred: \n%s"};
    static const FileForm kPermission = {
        "Unable to check in file because you do not have the required permissions to do the "
        "check in.",
        "Unable to check in file because you do not have the required permissions: \n%s"};
    static const FileForm kNotOpen = {"SCC project has not been successfully opened",
                                      "SCC project has not been successfully opened: \n%s"};
    static const FileForm kLogin = {"Unable to log into SCC provider",
                                    "Unable to log into SCC provider: \n%s"};
    static const FileForm kDll = {"Provider API Dll has not been successfully loaded",
                                  "Provider API Dll has not been successfully loaded: %s"};
    static const FileForm kRetrieve = {
        "Unable to retrieve files from the SCC provider. Make sure that the provider is working "
        "properly, and that you have configured it properly in Nimbra.",
        "Unable to retrieve files from the SCC provider: \n%s"};
    // BuildMessage asks here before it tries FixedMessage, so a code listed in this switch never
    // reaches a text given for it there.
    switch (code) {
        case kSCCResultNotSupported:
            return &kNotSupported;
        case kSCCResultLockFailed:
            return &kLock;
        case kSCCResultInvalidObject:
            return &kInvalidObject;
        case kSCCResultInvalidParameter:
            return &kInvalidParameter;
        case kSCCResultNotCheckedOut:
            return &kNotCheckedOut;
        case kSCCResultSharingViolation:
            return &kSharing;
        case kSCCResultCheckinPermission:
            return &kPermission;
        case kSCCResultProjectNotOpen:
        case kSCCResultPermissionDenied:
            return &kNotOpen;
        // Failed logins share one short message here, whatever the cause. GetDisplayText tells
        // database, user name, password and server apart.
        case kSCCResultInvalidDatabase:
        case kSCCResultInvalidUserName:
        case kSCCResultInvalidPassword:
        case kSCCResultLoginFailed:
        case kSCCResultServerNotFound:
            return &kLogin;
        case kSCCResultDllNotLoaded:
            return &kDll;
        case kSCCResultCannotRetrieveFiles:
            return &kRetrieve;
        default:
            return nullptr;
    }
}

// These named texts are used both by FixedMessage and by GetDisplayText, so that the stored
// message and the displayed one stay word for word the same.
const char kUnsupportedVersionText[] =
    "You are attempting to connect to an unsupported SCC provider version. Connection has failed.";
const char kPinnedText[] = "Cannot Check Out file because it is pinned in Visual SourceSafe";
const char kVersionNotSupportedText[] =
    "The SCC provider version you have currently configured is not supported.";
const char kSnapshotText[] =
    "The Update operation is available only in snapshot views.  You are using a dynamic view.  "
    "Therefore, the Update command is not applicable.\n";
const char kNoFilesText[] =
    "No files found in the project you have configured. Make sure that the project is setup "
    "correctly, and that there are files in the project.";

// The fixed texts of the codes without a file form; null for the others.
const char* FixedMessage(int32_t code) {
    // Null and a returned text mean different things to BuildMessage: a returned pointer replaces
    // the stored message, while null leaves in place what is already there. Adding a code here
    // therefore overwrites a text that was stored for it before Set.
    switch (code) {
        case kSCCResultWarning:
            return "The SCC call completed with warning";
        case kSCCResultUnknownFailure:
            return "Unknown failure while using the source code provider.";
        case kSCCResultNotImplemented:
            return "SCC functionality is not yet implemented";
        case kSCCResultClassNotRegistered:
            return "\"Class not registered\" error has been returned from the SCC provider. You "
                   "will most likely need to reinstall the provider to fix this error.";
        case kSCCResultDiskFull:
            return "Unable to complete the operation because the disk is full.";
        case kSCCResultOutOfMemory:
            return "An out of memory error occurred while trying to access the scc provider.";
        case kSCCResultInvalidDateTime:
            return "An error has occurred because of an invalid Date/Time string being sent to "
                   "the SCC provider.";
        case kSCCResultHistoryInProgress:
            return "Cannot complete scc action because a History operation is still in "
                   "progress.";
        case kSCCResultCollision:
            return "A collision occurred while trying to access the scc provider database. "
                   "Please try again.";
        case kSCCResultCheckedOutExclusively:
            return "Error occurred; file is checked out exclusively";
        case kSCCResultFileNotInProvider:
            return "File does not exist in the SCC provider";
        case kSCCResultFileNotFoundLocally:
            return "The SCC file cannot be found locally";
        case kSCCResultFileNotModified:
            return "File has not been modified";
        // This wording and that of kSCCResultOutOfDate are written out a second time in
        // GetDisplayText, so a change has to be made in both places.
        case kSCCResultInvalidFilePath:
            return "The file path was invalid.";
        case kSCCResultFileCheckedOut:
            return "Error occurred; file is checked out";
        case kSCCResultAlreadyCheckedOutByYou:
            return "File is already checked out by you.";
        case kSCCResultCheckedOutMultipleTimes:
            return "Unable to uncheckout file(s) because it has been checked out to the same "
                   "local path multiple times by the same user. You must resolve this from "
                   "within the SCC provider.";
        case kSCCResultBinaryCheckedOut:
            return "File cannot be checked out. It is binary and already checked out.";
        case kSCCResultLockTimeout:
            return "Timeout occurred while trying to lock the file.";
        case kSCCResultFileCorrupt:
            return "File may be corrupt.";
        case kSCCResultReadFailed:
            return "Unable to read from file.";
        case kSCCResultWriteFailed:
            return "Unable to write to file.";
        case kSCCResultAccessDenied:
            return "Access has been denied to the file.";
        case kSCCResultInvalidHandle:
            return "SCC provider error occurred; invalid handle.";
        case kSCCResultInvalidAccessParameter:
            return "Scc provider error occurred; invalid access parameter.";
        case kSCCResultPropertiesOfCheckedOutFile:
            return "The file is checked out. You cannot modify the properties of a file that is "
                   "checked out.";
        case kSCCResultQuiet55:
        case kSCCResultQuiet60:
        // This code and the three after it have branches of their own in GetDisplayText, where the
        // configuration can supply the provider, root or depot name that is not known here.
        case kSCCResultProviderNotSupported:
        case kSCCResultNoProjectPaths:
        case kSCCResultRepositoryRootNotFound:
        case kSCCResultDepotNotFound:
            return "";
        case kSCCResultTooManyHandles:
            return "Too many scc file handles are open. Close some of these, and try again.";
        case kSCCResultDollarInName:
            return "File name is invalid. You cannot have a '$' in scc filenames.";
        case kSCCResultFileModified:
            return "File has been modified.";
        case kSCCResultOutOfDate:
            return "Cannot check in file, it is out of date.";
        case kSCCResultNotInitialized:
            return "SCC provider has not been successfully initialized";
        case kSCCResultVersionNotSupported:
            return kVersionNotSupportedText;
        case kSCCResultConnectionSucceeded:
            return "Connection succeeded!";
        case kSCCResultUnsupportedVersion:
        case kSCCResultNoInterface:
            return kUnsupportedVersionText;
        case kSCCResultInsufficientRights:
            return "You do not have sufficient SCC security rights to perform this operation";
        case kSCCResultProjectLocked:
            return "Project has been locked by the administrator. You cannot access it at this "
                   "time.";
        case kSCCResultEntryPointMissing:
            return "Provider method cannot be located in the API Dll";
        case kSCCResultCvsAbsolutePaths:
            return "The Cvs server you are connecting to does not support the use of absolute "
                   "paths in some commands. If you are connecting through a pserver, try "
                   "changing the connection parameters to connect directly to the repository.";
        case kSCCResultSnapshotViewOnly:
            return kSnapshotText;
        case kSCCResultNoFilesInProject:
            return kNoFilesText;
        case kSCCResultFilePinned:
            return kPinnedText;
        default:
            return nullptr;
    }
}

// The provider's initialisation-file errors, 85 to 92 in turn.
const char* const kIniErrors[] = {
    "Initialization variable cannot be found.",
    "Too many environment strings.",
    "Initialization variable must be set to \"Yes\" or \"No\".",
    "Initialization variable is set to an invalid path.",
    "Initialization variable is set to an invalid number.",
    "Initialization variable is set to an invalid value.",
    "Invalid syntax encountered.",
    "Initialization variable is outside the valid range of numbers.",
};

// Picks the codes for which GetDisplayText returns m_strMessage unchanged, including a text set by
// a controller. The ranges have deliberate gaps to watch when numbers are added: 12 and 14 answer
// true, while 13 answers false and goes on to the later branches of GetDisplayText.
bool IsShownAsMessage(int32_t code) {
    if ((code >= 8 && code <= 12) || (code >= 14 && code <= 16) || (code >= 30 && code <= 34) ||
        (code >= 36 && code <= 46) || (code >= 85 && code <= 92) || (code >= 117 && code <= 120)) {
        return true;
    }
    // Single codes outside the ranges above. They are plain numbers, so renumbering the result
    // constants would silently change which messages are shown.
    switch (code) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 52:
        case 55:
        case 58:
        case 60:
        case 61:
        case 62:
        case 64:
        case 104:
        case 111:
        case 112:
        case 122:
        case 123:
            return true;
        default:
            return false;
    }
}

// At most n characters: the texts of the own SCM's server stay within a box.
CNBString Cut(CNBString text, int32_t n) {
    // text is a by-value parameter, so only this copy is shortened and the caller's string keeps
    // its length.
    text.Truncate(n);
    return text;
}

}  // namespace

// Replaces code, provider code, module and file together. It does not clear m_strMessage first, so
// for a code without wording the earlier text survives the call; Reset is what drops it regardless
// of the code.
void CSCCIResult::Set(int32_t code, int32_t providerCode, const char* module, const char* file) {
    m_nCode = code;
    m_nProviderCode = providerCode;
    m_strModule.Assign(module);
    m_strFile.Assign(file);
    // Has to come last, since the message is derived from the members assigned above.
    BuildMessage();
}

// Empties the message directly and does not go through BuildMessage, which would keep the old text
// for a code it does not know.
void CSCCIResult::Reset() {
    m_nCode = 0;
    m_nProviderCode = 0;
    m_strModule.Empty();
    m_strFile.Empty();
    m_strMessage.Empty();
}

// Gives the number as a string because FormatTwo fills its placeholders with strings only.
CNBString CSCCIResult::GetProviderCodeText() const {
    CNBString text;
    text.SetInt(m_nProviderCode);
    return text;
}

// Tries the sources of wording in a fixed order and stops at the first that knows the code. It
// reads only the members and no configuration, so provider names and server locations can appear
// only in GetDisplayText.
void CSCCIResult::BuildMessage() {
    if (m_nCode == kSCCResultOk) {
        // Success clears the text explicitly; falling through to the end would leave the message
        // of an earlier failure standing.
        m_strMessage.Empty();
        return;
    }
    if (const FileForm* form = FindFileForm(m_nCode)) {
        // For a code with the kNotCheckedOut form and the file "a.c" this yields "File is not
        // checked out: \na.c"; without a file it is the plain "File is not checked out".
        m_strMessage =
            m_strFile.IsEmpty() ? CNBString(form->plain) : FormatOne(form->withFile, m_strFile);
        return;
    }
    // This error and the next name the module and the provider's own code, the details Set was
    // given besides the file.
    if (m_nCode == kSCCResultUnhandledError) {
        m_strMessage = FormatTwo("An unhandled error has occurred in %s, with a result code of %s.",
                                 m_strModule, GetProviderCodeText());
        return;
    }
    if (m_nCode == kSCCResultUnknownError) {
        m_strMessage = FormatTwo("An unknown error has occurred in %s, with a result code of %s. ",
                                 m_strModule, GetProviderCodeText());
        return;
    }
    // The two bounds also guard the table index: the codes between them must stay consecutive and
    // match kIniErrors in number and order. Code 87, for example, gives index 87 - 85 = 2, the
    // text about "Yes" or "No".
    if (m_nCode >= kSCCResultIniVariableNotFound && m_nCode <= kSCCResultIniOutOfRange) {
        m_strMessage = FormatOne("The following error was encountered in the ss.ini file. %s",
                                 kIniErrors[m_nCode - kSCCResultIniVariableNotFound]);
        return;
    }
    if (const char* fixed = FixedMessage(m_nCode)) {
        m_strMessage.Assign(fixed);
    }
    // Any other code keeps the message a controller set.
}

// Returns the text for the user, or an empty string when nothing is to be shown. The order of the
// tests matters: silent codes first, then codes that show the stored message, then those worded
// here. The configuration may be null, and each use of it below checks for that.
CNBString CSCCIResult::GetDisplayText(const CSCCIConfiguration* configuration) const {
    const int32_t code = m_nCode;
    // Without a configuration the kind is -1 and the names are default strings, so the sentences
    // further down can still be formatted, only without a name in them.
    const int32_t kind = configuration != nullptr ? configuration->GetProviderKind() : -1;
    const CNBString providerName =
        configuration != nullptr ? configuration->GetProviderName() : CNBString();
    const CNBString dllPath =
        configuration != nullptr ? configuration->GetProviderDLLPath() : CNBString();
    // These codes stay silent towards the user although BuildMessage does store a text for the
    // last three, which callers can still read from the result.
    if (code == kSCCResultOk || code == kSCCResultNotImplemented ||
        code == kSCCResultInvalidObject || code == kSCCResultInvalidParameter) {
        return CNBString();
    }
    if (IsShownAsMessage(code)) {
        return m_strMessage;
    }
    // The constant texts in this switch are returned directly, so a different text that a
    // controller stored in m_strMessage does not appear for these codes.
    switch (code) {
        case kSCCResultInvalidFilePath:
            return CNBString("The file path was invalid.");
        case kSCCResultOutOfDate:
            return CNBString("Cannot check in file, it is out of date.");
        case kSCCResultVersionNotSupported:
            return CNBString(kVersionNotSupportedText);
        case kSCCResultUnsupportedVersion:
        case kSCCResultNoInterface:
            return CNBString(kUnsupportedVersionText);
        case kSCCResultFilePinned:
            return CNBString(kPinnedText);
        case kSCCResultSnapshotViewOnly:
            return CNBString(kSnapshotText);
        case kSCCResultNoFilesInProject:
            return CNBString(kNoFilesText);
        case kSCCResultCheckinPermission:
        case kSCCResultCannotRetrieveFiles: {
            // As the message is built, whatever a controller set since.
            CSCCIResult built(*this);
            // Works on a copy because this method is const and the stored message must survive.
            // The copy carries the file along, so the rebuilt text still names it when there is
            // one.
            built.BuildMessage();
            return built.m_strMessage;
        }
        case kSCCResultNotInitialized:
            return FormatOne(
                "Unable to properly initialize %s provider. Please check that it is installed "
                "and configured properly.",
                providerName);
        case kSCCResultProviderNotSupported:
            return FormatOne("The %s provider is not currently supported.", providerName);
        default:
            break;
    }
    // Codes about opening or connecting to a project, worded by provider kind. The middle test
    // relies on the numeric order of the constants, so a new code placed between
    // kSCCResultInvalidDatabase and kSCCResultPermissionDenied would enter this block too.
    if (code == kSCCResultProjectNotOpen ||
        (code >= kSCCResultInvalidDatabase && code <= kSCCResultPermissionDenied) ||
        code == kSCCResultLoginFailed || code == kSCCResultServerNotFound) {
        const CNBString location =
            configuration != nullptr ? configuration->GetLocationText() : CNBString();
        // project starts as the bare location and may gain the project name below. location itself
        // stays unchanged, because the Brasswick texts name the server alone.
        CNBString project = location;
        // PVCS gets the project name for all codes of this block, Perforce only for those in the
        // range. The null test comes first and also covers the GetProjectName call below. A
        // location "srv" and a project "App" give "srv\App".
        const bool withProjectName =
            configuration != nullptr &&
            (kind == kSCCProviderPVCS ||
             (kind == kSCCProviderPerforce && code >= kSCCResultInvalidDatabase &&
              code <= kSCCResultPermissionDenied));
        if (withProjectName) {
            project.AppendChar('\\');
            project.AppendString(configuration->GetProjectName());
        }
        // The Brasswick texts speak of a server at a location instead of a project in a provider,
        // and are cut to 1024 characters after formatting, so a very long location can cost the
        // end of the sentence.
        const bool own = kind == kSCCProviderBrasswick;
        switch (code) {
            case kSCCResultInvalidDatabase:
                return own ? Cut(FormatOne("Could not connect to the Brasswick SCM server at %s "
                                           "because of an unknown/invalid database.",
                                           location),
                                 1024)
                           : FormatTwo(
                                 "Could not open the %s project in the %s provider because "
                                 "of an unknown/invalid database.",
                                 project, providerName);
            case kSCCResultInvalidUserName:
                return own ? Cut(FormatOne("Could not connect to the Brasswick SCM server at %s "
                                           "because of an unknown/invalid username.",
                                           location),
                                 1024)
                           : FormatTwo(
                                 "Could not open the %s project in the %s provider because "
                                 "of an unknown/invalid username.",
                                 project, providerName);
            case kSCCResultInvalidPassword:
                return own ? Cut(FormatOne("Could not connect to the Brasswick SCM server at %s "
                                           "because of an invalid password.",
                                           location),
                                 1024)
                           : FormatTwo(
                                 "Could not open the %s project in the %s provider because "
                                 "of an invalid password.",
                                 project, providerName);
            // Unlike the three cases above, the wording for other providers names only the
            // provider and leaves the project out.
            case kSCCResultPermissionDenied:
                return own ? Cut(FormatOne("Unable to connect to the Brasswick SCM server at %s. "
                                           "Permission to connect was denied.",
                                           location),
                                 1024)
                           : FormatOne(
                                 "Unable to connect to the %s provider. Permission to "
                                 "connect was denied by the SCC provider.",
                                 providerName);
            // The remaining codes of this block leave the switch and are told apart below by
            // provider kind, no longer by code.
            default:
                break;
        }
        // 103, 110, 113.
        if (kind == kSCCProviderPerforce) {
            CNBString text(
                "Unable to use the Perforce integration because of the following Perforce "
                "error:\n\n");
            // Adds whatever m_strMessage holds at this moment, be it the text from BuildMessage or
            // the one a controller put there since. It is appended and not used as a format, so
            // percent signs in it do no harm.
            text.AppendString(m_strMessage);
            return text;
        }
        if (own) {
            return Cut(FormatOne("The Brasswick SCM server at %s could not be found.", location),
                       1024);
        }
        return FormatTwo("The %s project in the %s provider could not be opened.", project,
                         providerName);
    }
    // Reached by codes that are neither silent, nor shown as stored, nor about opening a project.
    switch (code) {
        case kSCCResultDllNotLoaded:
            // The path comes from the configuration, while the file passed to Set, when there is
            // one, follows on a line of its own.
            return m_strFile.IsEmpty()
                       ? FormatOne("The provider Dll, %s could not be loaded.", dllPath)
                       : FormatTwo("The provider Dll, %s could not be loaded: \n%s.", dllPath,
                                   m_strFile);
        case kSCCResultEntryPointMissing:
            return FormatOne("There was an error accessing the provider dll, %s.", dllPath);
        case kSCCResultNoProjectPaths:
            return CNBString(
                kind == kSCCProviderPVCS
                    ? "Files cannot be attached because the project path list cannot be read or "
                      "the provider database does not contain any projects.\nPlease check the "
                      "SCC Integration options."
                    : "You have not configured any project paths. Go to the Project Paths tab in "
                      "the Configure SCC Integration dialog to do this.");
        // Here and for the depot below, the name put into the sentence is the configuration's
        // provider project name.
        case kSCCResultRepositoryRootNotFound:
            return FormatOne(
                "Unable to find the repository root, %s. Please make sure you have setup a "
                "repository root in the SCCI Configuration dialog.",
                configuration != nullptr ? configuration->GetProviderProjectName() : CNBString());
        case kSCCResultDepotNotFound:
            return FormatOne(
                "Unable to find the depot, %s. Please make sure you have setup the Perforce "
                "integration correctly.",
                configuration != nullptr ? configuration->GetProviderProjectName() : CNBString());
        default:
            // Last resort for codes no branch above has taken. It names the module only, so a
            // message a controller stored for such a code is not displayed.
            return FormatOne("An unknown error has occurred in module %s.", m_strModule);
    }
}

// Works on any result without changing it, and passes the configuration on unchecked since
// GetDisplayText accepts null.
void CSCCIResult::Show(const CSCCIResult& result, const CSCCIConfiguration* configuration,
                       QWidget* parent) {
    // The message-box seam places the box itself.
    (void)parent;
    const CNBString text = result.GetDisplayText(configuration);
    // An empty text is how GetDisplayText says that there is nothing to tell, so success and the
    // silent codes open no box, and callers can pass every result here without testing it first.
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk);
    }
}
