/*
 * Drives a source-control provider library through entry points that are looked up by name in the
 * loaded module. InitializeProvider starts the session and OpenProject opens the project; get,
 * check-out, check-in and undo need both, and m_bProjectOpen guards them. Such a call hands paths
 * to the provider, reports its code into the caller's result and, for Perforce, lets
 * PerforceCheckResult decide the final code. A tool wrapper chosen by provider kind answers side
 * questions such as revisions and working folders, and is shared with the browser as a plain
 * pointer. Undo moves local copies aside before the provider runs and settles them afterwards.
 */
#include "client/scc/provider/scc_api_controller.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "client/scc/provider/scc_api_browse.h"
#include "client/scc/provider/scc_perforce_history.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/scc/tools/perforce_api.h"
#include "client/scc/tools/pvcs_api.h"
#include "client/scc/tools/rcs_api.h"
#include "client/scc/tools/scc_provider_api.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"

namespace {

constexpr const char kApiOpenContext[] = "SCCIController::OpenProject";
constexpr const char kApiCloseContext[] = "SCCIController::CloseProject";
constexpr const char kApiBrowseContext[] = "SCCIController::PromptUserForProjectData";
constexpr const char kApiGetContext[] = "SCCIController::GetFile";
constexpr const char kApiCheckoutContext[] = "SCCIController::CheckoutFile";
constexpr const char kApiCheckinContext[] = "SCCIController::CheckinFile";
constexpr const char kApiCheckinListContext[] = "SCCIController::CheckinFiles";
constexpr const char kApiUncheckoutContext[] = "SCCIController::UnCheckoutFile";
constexpr const char kApiUncheckoutListContext[] = "SCCIController::UnCheckoutFiles";
constexpr const char kApiHistoryContext[] = "SCCIController::DisplaySingleFileHistory";
constexpr const char kApiControlledContext[] = "SCCIController::IsFileControlled";
constexpr const char kApiCheckedOutContext[] = "SCCIController::IsFileCheckedOut";
constexpr const char kApiCheckedOutByMeContext[] = "SCCIController::IsFileCheckedOutByMe";
constexpr const char kApiExclusiveContext[] = "SCCIController::IsFileCheckedOutExclusively";
constexpr const char kApiDifferentContext[] = "SCCIController::IsFileDifferent";
constexpr const char kApiQueryContext[] = "SCCIControllerSCC::QueryFileStatus";
constexpr const char kApiInitializeContext[] = "SCCIController::InitializeProvider";

constexpr const char kApiCurrentUserText[] = "current user";
constexpr const char kApiAnotherUserText[] = "another user";
constexpr const char kApiHistoryNotLocalText[] =
    "The file cannot be found locally. Cannot retrieve the file's history, until it exists "
    "locally";
constexpr const char kApiHistoryErrorText[] =
    "Error encountered while trying to retrieve file history.";

// The bit of the status word that IsFileDifferent reads when it does not use the provider's own
// compare.
constexpr uint32_t kApiStatusModified = 0x0800;
constexpr int32_t kApiRcsLockCheckedIn = 0x8;

bool ApiContains(const CNBString& text, const char* what) {
    int32_t position = 0;
    return text.Find(what, position, false);
}

// A null result is accepted, so callers that want just the yes or no answer can pass none.
void ApiSetKind(CSCCIResult* result, int32_t kind, int32_t code, const char* context,
                const char* file = "") {
    if (result != nullptr) {
        result->Set(kind, code, context, file);
    }
}

void ApiClearResult(CSCCIResult* result) {
    ApiSetKind(result, 0, 0, "");
}

bool ApiIsEmptyText(const CNBString* text) {
    return CNBString::IsEmpty(text);
}

// Copies the texts out of a list that counts from 1. Null entries are left out, so the vector can
// be shorter than the list. The undo code relies on getting the same order and length each time it
// calls this for one list, because it matches backups to files by position.
std::vector<CNBString> ApiListTexts(const CNBStringList* files) {
    std::vector<CNBString> texts;
    if (files == nullptr) {
        return texts;
    }
    for (ArrayIndexT i = 1; i <= files->GetCount(); ++i) {
        if (const CNBString* file = files->GetAt(i)) {
            texts.push_back(*file);
        }
    }
    return texts;
}

// The pointers lead into the texts themselves. They hold only while the vector lives and its
// strings are unchanged, so callers keep it alive across the provider call and finish any edits
// first.
std::vector<const char*> ApiPointers(const std::vector<CNBString>& texts) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const CNBString& text : texts) {
        pointers.push_back(text.GetText());
    }
    return pointers;
}

// The text between the marker and the next ";", trimmed; empty without the marker.
CNBString ApiTextAfterMarker(const CNBString& text, const char* marker) {
    int32_t start = 0;
    if (!text.Find(marker, start, false)) {
        return {};
    }
    start += static_cast<int32_t>(strlen(marker));
    int32_t end = 0;
    // With the marker "Checked in new revision" and the text "Checked in new revision 1.4; done",
    // the search for ";" starts after the marker's 23 characters, four characters are copied and
    // trimming leaves "1.4". Without a ";" the part runs to the end of the text.
    if (!text.FindFrom(";", start, end, false)) {
        end = text.GetLength();
    }
    CNBString part;
    text.CopyMid(part, start, end - start, false);
    part.Trim();
    return part;
}

// The read-only state is cleared before the delete. A file that is already gone counts as removed,
// so callers need not test for it first.
bool ApiRemoveFile(const CNBString& path) {
    NBSetLocalFileReadOnly(path, false);
    return unlink(path.GetText()) == 0 || errno == ENOENT;
}

}  // namespace

CSCCIMasterController_SCCAPI::CSCCIMasterController_SCCAPI()
    : m_pFileList(std::make_unique<CSCCSourceFileList>()) {}

// The order matters: the project is closed while the session still exists, then the session ends.
// A browser that is still there loses its plain pointer to the tool wrapper before the wrapper is
// destroyed, so it cannot be left pointing at freed memory.
CSCCIMasterController_SCCAPI::~CSCCIMasterController_SCCAPI() {
    CloseProject(nullptr);
    UninitializeProvider(nullptr);
    if (auto* browser = dynamic_cast<CSourceTreeController_SCCAPI*>(m_pTreeController)) {
        browser->SetToolWrapper(nullptr);
    }
    m_pToolWrapper.reset();
}

// Without a configuration the answer is kSCCProviderNone, so the choices by kind fall through to
// their defaults.
int32_t CSCCIMasterController_SCCAPI::GetProviderKind() const {
    return m_pConfiguration ? m_pConfiguration->GetProviderKind() : kSCCProviderNone;
}

// ---- supported commands and options (read by the dialogs as comment lengths)

int32_t CSCCIMasterController_SCCAPI::GetCheckoutCommentLength() {
    switch (GetProviderKind()) {
        case kSCCProviderRCS:
        case kSCCProviderStarTeam:
            return 63;
        default:
            return 0;
    }
}

int32_t CSCCIMasterController_SCCAPI::GetCheckinCommentLength() {
    switch (GetProviderKind()) {
        case kSCCProviderPVCS:
            return 65535;
        case kSCCProviderRCS:
            return 4095;
        case kSCCProviderStarTeam:
            return 253;
        default:
            return 1024;
    }
}

// ---- tool wrapper and browser

void CSCCIMasterController_SCCAPI::CreateToolWrapper() {
    // From here until the last line of the method the browser may still hold the address of the
    // destroyed wrapper, so nothing in between may use the browser. Kinds other than Perforce,
    // PVCS and RCS end with no wrapper, and code that uses it has to allow for null.
    m_pToolWrapper.reset();
    const int32_t kind = GetProviderKind();
    if (kind == kSCCProviderPerforce) {
        m_pToolWrapper = std::make_unique<CNBPerforceApi>();
    } else if (kind == kSCCProviderPVCS) {
        m_pToolWrapper = std::make_unique<CNBPVCSApi>(
            m_pConfiguration->GetDatabasePath(), m_pConfiguration->GetProviderProjectName(),
            m_pConfiguration->GetUserName(), m_pConfiguration->GetPassword());
    } else if (kind == kSCCProviderRCS) {
        m_pToolWrapper = std::make_unique<CNBRCSApi>(m_pConfiguration->GetUserName());
    }
    // This creates the browser if there is none yet, and otherwise replaces its old pointer, with
    // null for a kind that has no wrapper. The master controller keeps ownership.
    GetBrowser()->SetToolWrapper(m_pToolWrapper.get());
}

// Creates the browser on first use with the provider kind and wrapper of that moment. A later
// change of wrapper reaches it through SetToolWrapper, as CreateToolWrapper does.
CSourceTreeControllerBase* CSCCIMasterController_SCCAPI::GetTreeController() {
    if (m_pTreeController == nullptr) {
        m_pTreeController =
            new CSourceTreeController_SCCAPI(GetProviderKind(), this, m_pToolWrapper.get());
    }
    return m_pTreeController;
}

// The unchecked cast relies on m_pTreeController holding the type that GetTreeController creates
// here. Putting another kind of tree controller into that member would break it.
CSourceTreeController_SCCAPI* CSCCIMasterController_SCCAPI::GetBrowser() {
    return static_cast<CSourceTreeController_SCCAPI*>(GetTreeController());
}

// ---- session and project

bool CSCCIMasterController_SCCAPI::InitializeProvider(CSCCIResult* result) {
    // The configuration is read again and the wrapper rebuilt even when a session is already
    // running, so the wrapper follows changed settings while the loaded library stays as it is.
    const bool ready = ReloadConfiguration();
    if (m_pConfiguration != nullptr) {
        CreateToolWrapper();
    }
    if (m_bInitialized) {
        // A started session is no failure: nothing contradicts the answer.
        return true;
    }
    if (!ready) {
        ReportSccResult(result, kSccCodeNotInitialized, kApiInitializeContext, nullptr);
        return false;
    }
    // The library comes from the machine hive, never from the user's own copy.
    const CNBString library = NBProviderLibraryPath(GetProviderKind());
    int32_t code = NBSccLoadAndInitialize(m_module, m_providerApi, library, "", result);
    // These two codes must leave before the Perforce check. PerforceCheckResult can turn a
    // non-zero code into 0 when no Perforce error text was captured, and a library that never
    // loaded would then count as initialized.
    if (code == kSccCodeLibraryNotLoaded || code == kSccCodeEntryPointMissing) {
        return false;
    }
    if (GetProviderKind() == kSCCProviderPerforce) {
        code = PerforceCheckResult(result, code);
    }
    if (code != 0) {
        // The context belongs to the library's session, so it is dropped before the module that
        // made it is unloaded.
        m_providerApi.ForgetContext();
        m_module.Unload();
        return false;
    }
    m_bInitialized = true;
    return true;
}

bool CSCCIMasterController_SCCAPI::UninitializeProvider(CSCCIResult* result) {
    // The project has to be closed before the session ends, because closing passes the session's
    // context to the provider. Both calls report into the same result.
    if (m_bInitialized) {
        CloseProject(result);
        NBSccUninitialize(m_module, m_providerApi, result);
        m_bInitialized = false;
    }
    m_bProjectOpen = false;
    // The browser goes with the session, and the project tree it owns goes with it.
    // GetTreeController builds a new one when it is next needed.
    DeleteTreeController();
    // The flag is false by now on either path, so the answer is true even when the provider
    // reported an error. A failure can be seen only in the result.
    return !m_bInitialized;
}

bool CSCCIMasterController_SCCAPI::OpenProject(QWidget* /*parent*/, CSCCIResult* result) {
    // The session is started on demand. If that fails, the block below is skipped and the last
    // check reports the missing session.
    if (!m_bInitialized) {
        InitializeProvider(result);
    }
    // With a project already open the provider is not called again and the method simply answers
    // true.
    if (m_bInitialized && !m_bProjectOpen) {
        const int32_t kind = GetProviderKind();
        GetBrowser()->SetRootPath(m_pConfiguration->GetProjectName());
        const CNBString user = m_pConfiguration->GetUserName();
        const CNBString database = m_pConfiguration->GetDatabasePath();
        CNBString local;
        CNBString aux = database;
        // The database path travels in different buffers by kind. ClearCase gets it as both the
        // local and the auxiliary path, Perforce as the local path alone, and the remaining kinds
        // as the auxiliary path alone with an empty local path.
        if (kind == kSCCProviderClearCase) {
            local = database;
        } else if (kind == kSCCProviderPerforce) {
            local = database;
            aux.Empty();
        }
        // Texts that do not fit the provider's buffers are refused, not cut.
        if (!m_providerApi.SetUserText(user) ||
            !m_providerApi.SetProjectNameText(m_pConfiguration->GetProviderProjectName()) ||
            !m_providerApi.SetLocalPathText(local) || !m_providerApi.SetAuxPathText(aux)) {
            // The texts are set before the provider is called, so a refusal here leaves the
            // project closed with nothing to undo.
            ApiSetKind(result, kSCCResultInvalidParameter, 0, kApiOpenContext);
            return false;
        }
        // This start value is the answer for RCS with an empty auxiliary path: the provider is
        // then not called at all and the project counts as not open.
        int32_t code = kSccCodeProjectNotOpen;
        if (kind != kSCCProviderRCS || !aux.IsEmpty()) {
            auto open = m_module.Find<SccOpenProjectFn>(kSccOpenProjectName);
            if (open == nullptr) {
                code = kSccCodeEntryPointMissing;
            } else {
                // The provider gets the controller's own fixed buffers, not temporary texts, since
                // it may write into them.
                code = open(m_providerApi.GetContext(), nullptr, m_providerApi.GetUserBuffer(),
                            m_providerApi.GetProjectNameBuffer(),
                            m_providerApi.GetLocalPathBuffer(), m_providerApi.GetAuxPathBuffer(),
                            nullptr, ProviderTextOut, kSccOpenFlagsSilent);
                // Done straight after the call, before anything reads the buffers as text again.
                m_providerApi.TerminateBuffers();
            }
        }
        // The provider's own open code decides first; only Perforce is then
        // asked whether the project really answers.
        if (code == 0 && kind == kSCCProviderPerforce) {
            // A provider with the capability is checked through the tool wrapper, whose verdict
            // comes back in the result. With no result or no wrapper the open code stands. A
            // provider without the capability is probed with a history request instead.
            if (HasPerforceCapability()) {
                if (result != nullptr && m_pToolWrapper) {
                    m_pToolWrapper->IsConfigurationValid(result);
                    code = result->GetCode();
                }
            } else {
                code = ProbeProject(result);
            }
        }
        if (code == 0 && kind == kSCCProviderPVCS) {
            // The wrapper may have been built with older settings, so it gets the database, user
            // and password again before the listing below uses it.
            if (auto* pvcs = dynamic_cast<CNBPVCSApi*>(m_pToolWrapper.get())) {
                pvcs->SetProjectDatabase(database);
                pvcs->SetUserName(user);
                pvcs->SetPassword(m_pConfiguration->GetPassword());
            }
            GetBrowser()->SetToolWrapper(m_pToolWrapper.get());
            // For PVCS an open code of 0 is not enough: the file list is read afresh, and the
            // project counts as open only if that works.
            if (!GetBrowser()->PopulateSourceFileList(true, result)) {
                ReportSccResult(result, kSccCodeProjectNotOpen, kApiOpenContext, nullptr);
                return false;
            }
        }
        if (code == 0) {
            // Success also writes a result, replacing whatever the steps before left there.
            // Callers see kSCCResultConnectionSucceeded as the kind together with code 0.
            ApiSetKind(result, kSCCResultConnectionSucceeded, 0, kApiOpenContext);
        } else if (result == nullptr || result->GetCode() == 0) {
            // A result that already carries a code keeps it, because the earlier step knew more
            // about the failure than the plain open code does.
            ReportSccResult(result, code, kApiOpenContext, nullptr);
        }
        m_bProjectOpen = code == 0;
    }
    if (!m_bInitialized) {
        ReportSccResult(result, kSccCodeNotInitialized, kApiOpenContext, nullptr);
    }
    return m_bProjectOpen;
}

// Finds out whether a Perforce project really answers by asking for the history of a made-up file
// named "blank". A complaint about that file shows that the server was reached and knows the
// client, so it counts as success.
int32_t CSCCIMasterController_SCCAPI::ProbeProject(CSCCIResult* result) {
    auto history = m_module.Find<SccHistoryFn>(kSccHistoryName);
    if (!m_bInitialized || history == nullptr) {
        return kSccCodePerforceError;
    }
    const char* files[] = {"blank"};
    int32_t code = history(m_providerApi.GetContext(), nullptr, 1, files, 0, nullptr);
    code = PerforceCheckResult(result, code);
    // The returned code is not used from here on; the kind in the result decides. With "file(s)
    // not on client" in the message the result is cleared and 0 comes back, while any other
    // Perforce error gives kSccCodeProjectNotOpen and stays in the result for the caller.
    if (result != nullptr && result->GetCode() == kSCCResultPerforceError) {
        const CNBString message = result->GetMessage();
        if (ApiContains(message, "file(s) not on client") ||
            ApiContains(message, "not under client's root")) {
            ApiClearResult(result);
            return 0;
        }
        return kSccCodeProjectNotOpen;
    }
    // Nothing of the probe may remain in the result, or the caller would take the code of this
    // trial request for a failure of the open.
    ApiClearResult(result);
    return 0;
}

bool CSCCIMasterController_SCCAPI::CloseProject(CSCCIResult* result) {
    if (m_bProjectOpen) {
        auto close = m_module.Find<SccCloseProjectFn>(kSccCloseProjectName);
        // A missing entry point is treated like a provider error: it is reported, and the closing
        // goes on.
        const int32_t code = close ? close(m_providerApi.GetContext()) : kSccCodeEntryPointMissing;
        ReportSccResult(result, code, kApiCloseContext, nullptr);
        // The flag is cleared whatever the provider answered, so the method returns true and a
        // second call does nothing. The destructor depends on this, as it reaches this method
        // twice when a session is running.
        m_bProjectOpen = false;
        if (GetProviderKind() == kSCCProviderClearCase) {
            m_bFileListPopulated = false;
            // The member is read directly, because GetTreeController would create a browser just
            // to empty it. For the other kinds the browser's cached data survives the close.
            if (m_pTreeController != nullptr) {
                m_pTreeController->ReleaseCachedData();
            }
        }
    }
    return !m_bProjectOpen;
}

// Gives the final code of a Perforce call. Callers must check the kind first: for another kind, or
// with no result to write to, this returns 0 and a failure would be lost.
int32_t CSCCIMasterController_SCCAPI::PerforceCheckResult(CSCCIResult* result, int32_t code) {
    const CNBString taken = LastPerforceError();
    // The captured text is taken and emptied before any return, so an error from this call cannot
    // be charged to the next one.
    LastPerforceError().Empty();
    const bool perforce = GetProviderKind() == kSCCProviderPerforce;
    // A provider with this capability is believed when it reports a failure. When it reports 0,
    // the captured text is still examined below.
    if (perforce && m_providerApi.HasCapabilities(kSccCapPerforceOwnResult) && code != 0) {
        return code;
    }
    if (result == nullptr || !perforce) {
        return 0;
    }
    // Here the text outweighs the code. Without the capability, a non-zero code and a text without
    // "P4 Error:" give 0, while a code of 0 and a text with "P4 Error:" give kSccCodePerforceError
    // and put the text into the result's message.
    if (ApiContains(taken, "P4 Error:")) {
        result->Set(kSCCResultPerforceError, 0, "", "");
        result->SetMessage(taken.GetText());
        return kSccCodePerforceError;
    }
    return 0;
}

bool CSCCIMasterController_SCCAPI::HasPerforceCapability() {
    return GetProviderKind() == kSCCProviderPerforce &&
           m_providerApi.HasCapabilities(kSccCapPerforceOwnResult);
}

bool CSCCIMasterController_SCCAPI::PromptUserForProjectData(
    QWidget* /*parent*/, CNBString* userName, CNBString* password, CNBString* projectName,
    CNBString* localPath, CNBString* auxiliaryPath, CSCCIResult* result) {
    // Browsing for a project needs a running session but no open project, since its purpose is to
    // find one.
    if (!m_bInitialized) {
        ReportSccResult(result, kSccCodeNotInitialized, kApiBrowseContext, nullptr);
        return false;
    }
    // The three path buffers are blanked so that values from an earlier open or browse do not come
    // back as if the user had just chosen them. The configured user name is offered as the
    // starting value.
    if (!m_providerApi.SetUserText(m_pConfiguration->GetUserName()) ||
        !m_providerApi.SetProjectNameText("") || !m_providerApi.SetLocalPathText("") ||
        !m_providerApi.SetAuxPathText("")) {
        ApiSetKind(result, kSCCResultInvalidParameter, 0, kApiBrowseContext);
        return false;
    }
    auto browse = m_module.Find<SccGetProjPathFn>(kSccGetProjPathName);
    if (browse == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kApiBrowseContext, nullptr);
        return false;
    }
    const int32_t kind = GetProviderKind();
    // Perforce and ClearCase are the kinds that take the database path as a local path when
    // opening, and for them the provider may let the user change it here.
    const int32_t mayChangePath =
        (kind == kSCCProviderPerforce || kind == kSCCProviderClearCase) ? 1 : 0;
    int32_t code = browse(m_providerApi.GetContext(), nullptr, m_providerApi.GetUserBuffer(),
                          m_providerApi.GetProjectNameBuffer(), m_providerApi.GetLocalPathBuffer(),
                          m_providerApi.GetAuxPathBuffer(), mayChangePath,
                          m_providerApi.GetNewProjectFlagAddress());
    m_providerApi.TerminateBuffers();
    ReportSccResult(result, code, kApiBrowseContext, nullptr);
    if (kind == kSCCProviderPerforce) {
        code = PerforceCheckResult(result, code);
    }
    // The outputs are filled even when the browse failed, so callers must check the return value
    // before using them. Each output may be null.
    if (userName != nullptr) {
        *userName = m_providerApi.GetUserBuffer();
    }
    // The provider call has no password buffer, so the caller's text is emptied instead of keeping
    // an older value.
    if (password != nullptr) {
        password->Empty();
    }
    if (projectName != nullptr) {
        *projectName = m_providerApi.GetProjectNameBuffer();
    }
    if (localPath != nullptr) {
        *localPath = m_providerApi.GetLocalPathBuffer();
    }
    if (auxiliaryPath != nullptr) {
        *auxiliaryPath = m_providerApi.GetAuxPathBuffer();
    }
    // The flag follows the last browse: a failed one clears a choice made before.
    m_bProjectChosen = code == 0;
    return code == 0;
}

bool CSCCIMasterController_SCCAPI::GetCommandOptions(QWidget* /*parent*/, int32_t command) {
    if (!m_bProjectOpen) {
        return false;
    }
    // A provider that does not export this entry point simply has no command options, so the
    // method answers false without a report.
    auto options = m_module.Find<SccGetCommandOptionsFn>(kSccGetCommandOptionsName);
    if (options == nullptr) {
        return false;
    }
    // The provider stores its choices in a holder kept by m_providerApi. Later get, check-out,
    // check-in and undo calls pass the stored value along.
    const int32_t code = options(m_providerApi.GetContext(), nullptr, command,
                                 m_providerApi.GetOrCreateOptionsHolder());
    return code == 0;
}

// ---- paths

void CSCCIMasterController_SCCAPI::GetLocalPathFromProviderPath(const CNBString* providerPath,
                                                                CNBString* localPath) {
    if (localPath == nullptr) {
        return;
    }
    // A copy is taken first, so a caller may pass the same string as input and output although the
    // output is emptied below.
    const CNBString path = providerPath ? *providerPath : CNBString();
    int32_t slash = 0;
    // Just a path with a "/" is mapped, and that needs an open project and a wrapper. Otherwise
    // the path is handed back unchanged, so text without a slash passes through as given.
    if (m_bProjectOpen && path.Find("/", slash, false) && m_pToolWrapper) {
        localPath->Empty();
        m_pToolWrapper->GetWorkingFolder(&path, localPath);
        return;
    }
    *localPath = path;
}

// Turns a provider path into a checked local file path. The folder part alone is mapped to its
// working folder, and NBJoinCheckedLocalPath then joins the file to it. A false answer means that
// the path was refused, and callers must not go on with the output.
bool CSCCIMasterController_SCCAPI::LocalPathOf(const CNBString& file, CNBString* localPath) {
    CNBString folder;
    CNBString name;
    CSourceTreeControllerBase::SplitFilename3(&file, &folder, &name);
    CNBString localFolder;
    GetLocalPathFromProviderPath(&folder, &localFolder);
    return NBJoinCheckedLocalPath(localFolder, file, localPath);
}

void CSCCIMasterController_SCCAPI::GetLocalCheckoutPath(const CNBString* providerPath,
                                                        CNBString* localFolder) {
    if (localFolder == nullptr) {
        return;
    }
    localFolder->Empty();
    // The folder stays empty unless the file is controlled and checked out by the current user.
    // These tests may each ask the provider, and no result is passed, so their errors are not
    // reported.
    if (ApiIsEmptyText(providerPath) || !IsFileControlled(providerPath, nullptr) ||
        !IsFileCheckedOutByMe(providerPath, nullptr)) {
        return;
    }
    CNBString folder;
    CNBString name;
    CSourceTreeControllerBase::SplitFilename3(providerPath, &folder, &name);
    GetLocalPathFromProviderPath(&folder, localFolder);
}

// ---- get and check out

bool CSCCIMasterController_SCCAPI::GetFile(QWidget* parent, const CNBString* path,
                                           const CNBString* localFolder, bool makeWritable,
                                           CSCCIResult* result) {
    (void)parent;
    // An empty path means nothing to do and counts as success, even with no project open.
    if (ApiIsEmptyText(path)) {
        return true;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiGetContext, nullptr);
        return false;
    }
    const int32_t kind = GetProviderKind();
    if (kind == kSCCProviderPerforce) {
        // Perforce does not use the library's get call at all: the wrapper syncs the file. If the
        // wrapper is missing or of another type, the method fails without writing to the result.
        auto* perforce = dynamic_cast<CNBPerforceApi*>(m_pToolWrapper.get());
        if (perforce == nullptr || !perforce->ForceSync(path)) {
            return false;
        }
        if (makeWritable) {
            MakeLocalFileReadOnly(path->GetText(), localFolder ? localFolder->GetText() : "",
                                  false);
        }
        return true;
    }
    CNBString local;
    if (!LocalPathOf(*path, &local)) {
        ApiSetKind(result, kSCCResultInvalidFilePath, 0, kApiGetContext, path->GetText());
        return false;
    }
    // The provider replaces only a read-only copy; a writable one is made
    // read-only for the call and given back its state when the get fails.
    bool changed = false;
    if (!NBIsLocalFileReadOnly(local)) {
        changed = NBSetLocalFileReadOnly(local, true);
    }
    int32_t code = kSccCodeEntryPointMissing;
    if (auto get = m_module.Find<SccGetFn>(kSccGetName)) {
        const char* files[] = {local.GetText()};
        code =
            get(m_providerApi.GetContext(), nullptr, 1, files, 0, m_providerApi.GetOptionsValue());
    }
    ReportSccResult(result, code, kApiGetContext, nullptr);
    // This refusal is recognised by its message text and replaces the general error just reported.
    // The message is then emptied, so a later call cannot match the old text again.
    if (kind == kSCCProviderClearCase &&
        ApiContains(LastProviderMessage(),
                    "The Get operation is available only in snapshot views")) {
        ApiSetKind(result, kSCCResultSnapshotViewOnly, kSCCResultSnapshotViewOnly, kApiGetContext);
        LastProviderMessage().Empty();
    }
    // The copy becomes writable after a successful get with makeWritable, or after a failed get if
    // it was writable before. After a successful get without makeWritable its state is left alone,
    // so a file made read-only for the call is not switched back.
    if ((code == 0 && makeWritable) || (code != 0 && changed)) {
        NBSetLocalFileReadOnly(local, false);
    }
    return code == 0;
}

bool CSCCIMasterController_SCCAPI::GetFiles(QWidget* parent, const CNBStringList* files,
                                            const CNBString* localFolder, bool makeWritable,
                                            CSCCIResult* result) {
    bool ok = true;
    for (const CNBString& file : ApiListTexts(files)) {
        // GetFile stands before "&& ok", so the remaining files are still fetched after one has
        // failed. With the operands swapped, the first failure would skip the rest.
        ok = GetFile(parent, &file, localFolder, makeWritable, result) && ok;
    }
    return ok;
}

bool CSCCIMasterController_SCCAPI::CheckoutFile(QWidget* parent, const CNBString* path,
                                                const CNBString* localFolder,
                                                const CNBString* comment, int32_t /*replaceOption*/,
                                                int32_t /*timeOption*/, CSCCIResult* result) {
    (void)parent;
    (void)localFolder;
    if (ApiIsEmptyText(path)) {
        return true;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiCheckoutContext, nullptr);
        return false;
    }
    CNBString local;
    if (!LocalPathOf(*path, &local)) {
        ApiSetKind(result, kSCCResultInvalidFilePath, 0, kApiCheckoutContext, path->GetText());
        return false;
    }
    // As in GetFile, a writable copy is made read-only for the call. The flag remembers that this
    // method did it, so a copy that was read-only beforehand is never made writable on failure.
    bool changed = false;
    if (!NBIsLocalFileReadOnly(local)) {
        changed = NBSetLocalFileReadOnly(local, true);
    }
    int32_t code = kSccCodeEntryPointMissing;
    if (auto checkout = m_module.Find<SccCheckoutFn>(kSccCheckoutName)) {
        const char* files[] = {local.GetText()};
        // A null comment is passed on as an empty text.
        code = checkout(m_providerApi.GetContext(), nullptr, 1, files,
                        comment ? comment->GetText() : "", 0, m_providerApi.GetOptionsValue());
    }
    ReportSccResult(result, code, kApiCheckoutContext, nullptr);
    if (GetProviderKind() == kSCCProviderPerforce) {
        // This message is dropped before the Perforce check reads the text. A file that has no
        // local copy yet would otherwise turn a working check-out into an error.
        if (ApiContains(LastPerforceError(), "The system cannot find the file specified")) {
            LastPerforceError().Empty();
        }
        code = PerforceCheckResult(result, code);
    }
    // Only the failed case is undone here. After a successful check-out the file keeps the state
    // in which the provider left it.
    if (code != 0 && changed) {
        NBSetLocalFileReadOnly(local, false);
    }
    return code == 0;
}

bool CSCCIMasterController_SCCAPI::CheckoutFiles(QWidget* parent, const CNBStringList* files,
                                                 const CNBString* localFolder,
                                                 const CNBString* comment, int32_t replaceOption,
                                                 int32_t timeOption, CSCCIResult* result) {
    bool ok = true;
    for (const CNBString& file : ApiListTexts(files)) {
        // As in GetFiles, the call comes first in the condition, so one failure does not stop the
        // rest of the list.
        ok = CheckoutFile(parent, &file, localFolder, comment, replaceOption, timeOption, result) &&
             ok;
    }
    return ok;
}

// ---- check in

bool CSCCIMasterController_SCCAPI::CheckinList(QWidget* /*parent*/,
                                               const std::vector<CNBString>& files,
                                               const CNBString* comment, bool keepCheckedOut,
                                               CSCCIResult* result, const char* context) {
    // The shared last step of CheckinFile and CheckinFiles. The whole list goes to the provider in
    // one call, and the context text tells the reports of the two callers apart.
    auto checkin = m_module.Find<SccCheckinFn>(kSccCheckinName);
    int32_t code = kSccCodeEntryPointMissing;
    if (checkin != nullptr) {
        std::vector<const char*> names = ApiPointers(files);
        // A null or empty comment is sent as a single space, so the provider never gets an empty
        // one.
        const char* text = ApiIsEmptyText(comment) ? " " : comment->GetText();
        code = checkin(m_providerApi.GetContext(), nullptr, static_cast<int32_t>(names.size()),
                       names.data(), text, keepCheckedOut ? kSccCheckinKeepCheckedOut : 0,
                       m_providerApi.GetOptionsValue());
    }
    ReportSccResult(result, code, context, nullptr);
    if (GetProviderKind() == kSCCProviderPerforce) {
        code = PerforceCheckResult(result, code);
    }
    return code == 0;
}

bool CSCCIMasterController_SCCAPI::CheckinFile(QWidget* parent, const CNBString* path,
                                               const CNBString* localFolder,
                                               const CNBString* comment, bool keepCheckedOut,
                                               bool removeLocalFile, CNBStringList* revisions,
                                               CHVDateTimeList* times, CSCCIResult* result) {
    if (ApiIsEmptyText(path)) {
        return true;
    }
    const int32_t kind = GetProviderKind();
    // Perforce and ClearCase count as modified without a compare. For the other kinds the compare
    // also writes to the result, which the check after the next one depends on.
    const bool modified = kind == kSCCProviderPerforce || kind == kSCCProviderClearCase ||
                          IsFileDifferent(path, path, result);
    if (!modified) {
        ApiSetKind(result, kSCCResultFileNotModified, 0, kApiCheckinContext);
        return false;
    }
    // Stops when the compare could not be made. IsFileDifferent answers true in several error
    // cases and leaves the reason in the result. A code that the caller left there beforehand
    // stops the check-in too.
    if (result != nullptr && result->GetCode() != 0) {
        return false;
    }
    // For the kinds that are compared, a closed project already shows up in the result above. This
    // check covers Perforce, ClearCase and callers that pass no result.
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiCheckinContext, nullptr);
        return false;
    }
    if (!CheckinList(parent, {*path}, comment, keepCheckedOut, result, kApiCheckinContext)) {
        return false;
    }
    // The local copy is deleted only once the provider has accepted the file, because until then
    // it may be the one place where the changes exist.
    if (removeLocalFile) {
        DeleteLocalFile(path, localFolder);
    }
    // The revision and time are appended to the caller's lists. CheckinFiles empties the lists
    // first, but this method does not.
    RecordCheckin(*path, revisions, times);
    return true;
}

bool CSCCIMasterController_SCCAPI::CheckinFiles(QWidget* parent, const CNBStringList* files,
                                                const CNBString* localFolder,
                                                const CNBString* comment, bool keepCheckedOut,
                                                bool removeLocalFile, CNBStringList* revisions,
                                                CHVDateTimeList* times, CSCCIResult* result) {
    const std::vector<CNBString> texts = ApiListTexts(files);
    if (texts.empty()) {
        return true;
    }
    if (result != nullptr && result->GetCode() != 0) {
        return false;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiCheckinListContext, nullptr);
        return false;
    }
    std::vector<CNBString> locals;
    // The local paths are all worked out before the provider is called. One bad path refuses the
    // whole list, so nothing is checked in by halves for that reason.
    for (const CNBString& file : texts) {
        CNBString local;
        if (!LocalPathOf(file, &local)) {
            ApiSetKind(result, kSCCResultInvalidFilePath, 0, kApiCheckinListContext,
                       file.GetText());
            return false;
        }
        locals.push_back(local);
    }
    if (!CheckinList(parent, locals, comment, keepCheckedOut, result, kApiCheckinListContext)) {
        return false;
    }
    if (removeLocalFile) {
        DeleteLocalFiles(files, localFolder);
    }
    // The lists are emptied only after the check-in has worked, so after a failure the caller
    // still has its old entries.
    if (revisions != nullptr) {
        revisions->DeleteAll();
    }
    if (times != nullptr) {
        times->DeleteAll();
    }
    // The entries follow the order of the files, but a file with an empty name adds none.
    for (const CNBString& file : texts) {
        RecordCheckin(file, revisions, times);
    }
    return true;
}

void CSCCIMasterController_SCCAPI::RecordCheckin(const CNBString& file, CNBStringList* revisions,
                                                 CHVDateTimeList* times) {
    if (file.IsEmpty()) {
        return;
    }
    CNBString revision;
    const int32_t kind = GetProviderKind();
    // Perforce and RCS are asked for the new revision through the wrapper. PVCS names it in its
    // message text, so that text must be read before another provider call replaces it.
    if ((kind == kSCCProviderPerforce || kind == kSCCProviderRCS) && m_pToolWrapper) {
        m_pToolWrapper->GetFileRevision(&file, &revision);
    } else if (kind == kSCCProviderPVCS) {
        revision = ApiTextAfterMarker(LastProviderMessage(), "Checked in new revision");
    }
    // An entry is added even when no revision was found, so the revision list and the time list
    // stay in step.
    if (revisions != nullptr) {
        revisions->Add(new CNBString(revision));
    }
    if (times != nullptr) {
        times->Add(new CHVDateTime(CHVBaseDateTime::kKindNow));
    }
}

// ---- undo check-out

bool CSCCIMasterController_SCCAPI::UncheckoutList(QWidget* /*parent*/,
                                                  const std::vector<CNBString>& files,
                                                  CSCCIResult* result, const char* context,
                                                  int32_t* code) {
    auto uncheckout = m_module.Find<SccUncheckoutFn>(kSccUncheckoutName);
    *code = kSccCodeEntryPointMissing;
    // The return value says only that the entry point was found. Whether the undo worked is in the
    // code, which keeps kSccCodeEntryPointMissing if there was nothing to call.
    if (uncheckout != nullptr) {
        std::vector<const char*> names = ApiPointers(files);
        *code = uncheckout(m_providerApi.GetContext(), nullptr, static_cast<int32_t>(names.size()),
                           names.data(), 0, m_providerApi.GetOptionsValue());
    }
    ReportSccResult(result, *code, context, nullptr);
    if (GetProviderKind() == kSCCProviderPerforce) {
        *code = PerforceCheckResult(result, *code);
    }
    return uncheckout != nullptr;
}

bool CSCCIMasterController_SCCAPI::UnCheckoutFile(QWidget* parent, const CNBString* path,
                                                  int32_t option, CSCCIResult* result) {
    if (ApiIsEmptyText(path)) {
        return true;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiUncheckoutContext, nullptr);
        return false;
    }
    CNBStringList files;
    files.AddText(path->GetText());
    // Local copies must be out of the way before the provider runs. If one cannot be moved, the
    // undo is not attempted.
    if (!HandlePreUnCheckoutOptions(parent, &files, option, result, kApiUncheckoutContext)) {
        return false;
    }
    int32_t code = 0;
    UncheckoutList(parent, {*path}, result, kApiUncheckoutContext, &code);
    bool success = code == 2;
    if (!success) {
        // The status in the cache dates from before the undo. It is removed so that the check-out
        // question below does not get the old answer.
        RemoveCachedFileStatus(*path);
        // A provider failure stays a failure, whatever the status query says.
        success = code == 0 && !IsFileCheckedOutByMe(path, nullptr);
    }
    // This runs after success and failure alike, because on failure it is what gives the user's
    // copy its name back.
    HandleUnCheckoutOptions(parent, &files, option, success);
    return success;
}

bool CSCCIMasterController_SCCAPI::UnCheckoutFiles(QWidget* parent, const CNBStringList* files,
                                                   int32_t option, CSCCIResult* result) {
    const std::vector<CNBString> texts = ApiListTexts(files);
    if (texts.empty()) {
        return true;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiUncheckoutListContext, nullptr);
        return false;
    }
    if (!HandlePreUnCheckoutOptions(parent, files, option, result, kApiUncheckoutListContext)) {
        return false;
    }
    int32_t code = 0;
    UncheckoutList(parent, texts, result, kApiUncheckoutListContext, &code);
    // For a list the codes 0 and -4 count as success, and the files are not asked about one by one
    // as UnCheckoutFile does. One answer covers the list, so the copies are all settled the same
    // way.
    const bool success = code == 0 || code == -4;
    HandleUnCheckoutOptions(parent, files, option, success);
    return success;
}

bool CSCCIMasterController_SCCAPI::HandlePreUnCheckoutOptions(QWidget* /*parent*/,
                                                              const CNBStringList* files,
                                                              int32_t option, CSCCIResult* result,
                                                              const char* context) {
    // Entries from an earlier run are dropped first. They would otherwise be matched by position
    // to the files of this list.
    m_backups.DeleteAll();
    // Options outside 0 to 2 set nothing aside. HandleUnCheckoutOptions makes the same test, and
    // the two must stay alike.
    if (option < 0 || option > 2) {
        return true;
    }
    int32_t position = 0;
    for (const CNBString& file : ApiListTexts(files)) {
        // The position counts from 1 and goes into the backup path, along with the file's local
        // path.
        ++position;
        CNBString local;
        int32_t code = kSCCResultOk;
        CNBString named(file);
        CNBString backup;
        if (!LocalPathOf(file, &local)) {
            code = kSCCResultInvalidFilePath;
        } else if (access(local.GetText(), F_OK) == 0) {
            // A copy that is not there has nothing to keep; any other is set
            // aside, or the provider is not called for the list.
            backup = NBUndoBackupPath(local, position, true);
            if (!NBMoveLocalFileAside(local, backup)) {
                code = kSCCResultWriteFailed;
                named = local;
            }
        }
        if (code != kSCCResultOk) {
            // Setting aside is all or nothing. If the third of three files cannot be moved, the
            // two entries already in m_backups are put back, the result names the third file and
            // the provider is not called.
            PutBackMovedCopies(files);
            if (result != nullptr) {
                result->Set(code, 0, context, named.GetText());
            }
            return false;
        }
        // A file with no local copy adds an empty text. That keeps entry i + 1 of m_backups paired
        // with file i of the list, which both clean-up methods rely on.
        m_backups.AddText(backup.GetText());
    }
    return true;
}

void CSCCIMasterController_SCCAPI::PutBackMovedCopies(const CNBStringList* files) {
    const std::vector<CNBString> texts = ApiListTexts(files);
    // The loop also ends with the shorter list, since m_backups holds just the files handled
    // before the failure. The list counts from 1 and the vector from 0, hence i + 1.
    for (size_t i = 0; i < texts.size() && i < static_cast<size_t>(m_backups.GetCount()); ++i) {
        const CNBString* backup = m_backups.GetAt(static_cast<ArrayIndexT>(i + 1));
        CNBString local;
        // The local path is worked out again from the provider path, so it has to map to the same
        // place as when the copy was moved. An empty entry marks a file that was never moved.
        if (backup != nullptr && !backup->IsEmpty() && LocalPathOf(texts[i], &local)) {
            NBMoveLocalFileAside(*backup, local);
        }
    }
    m_backups.DeleteAll();
}

void CSCCIMasterController_SCCAPI::HandleUnCheckoutOptions(QWidget* /*parent*/,
                                                           const CNBStringList* files,
                                                           int32_t option, bool succeeded) {
    if (option < 0 || option > 2) {
        return;
    }
    const std::vector<CNBString> texts = ApiListTexts(files);
    // Only positions this run set aside are touched; the rest were never
    // the user's copies to delete or put back.
    std::vector<CNBString> locals;
    std::vector<CNBString> backups;
    for (size_t i = 0; i < texts.size() && i < static_cast<size_t>(m_backups.GetCount()); ++i) {
        const CNBString* backup = m_backups.GetAt(static_cast<ArrayIndexT>(i + 1));
        CNBString local;
        if (backup != nullptr && !backup->IsEmpty() && LocalPathOf(texts[i], &local)) {
            locals.push_back(local);
            backups.push_back(*backup);
        }
    }
    // After a success, option 0 deletes the backups and keeps what the provider wrote, and option
    // 2 deletes both the backups and the local files. Option 1, or a failure with any of the
    // three, goes on to the renaming below.
    if (succeeded && option != 1) {
        for (const CNBString& backup : backups) {
            if (!ApiRemoveFile(backup)) {
                return;
            }
        }
        if (option == 2) {
            for (const CNBString& local : locals) {
                if (!ApiRemoveFile(local)) {
                    return;
                }
            }
        }
        return;
    }
    // Leave (or any failure): the copy moved aside takes its name back, over
    // whatever the provider wrote there.
    for (size_t i = 0; i < locals.size(); ++i) {
        // On this platform rename replaces an existing target in one step, so the provider's file
        // need not be deleted first.
        if (rename(backups[i].GetText(), locals[i].GetText()) != 0) {
            return;
        }
    }
}

// ---- history

bool CSCCIMasterController_SCCAPI::DisplaySingleFileHistory(QWidget* parent, const CNBString* path,
                                                            bool* changed, CSCCIResult* result) {
    // The capability comes before the path and the project, so a provider without history gives
    // the same answer whatever else is missing.
    if (!m_providerApi.HasCapabilities(kSccCapHistory)) {
        ReportSccResult(result, kSccCodeNotSupported, kApiHistoryContext, nullptr);
        return false;
    }
    if (ApiIsEmptyText(path)) {
        ApiSetKind(result, kSCCResultInvalidParameter, 0, kApiHistoryContext);
        return false;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiHistoryContext, nullptr);
        return false;
    }
    int32_t code = kSccCodeEntryPointMissing;
    if (auto history = m_module.Find<SccHistoryFn>(kSccHistoryName)) {
        const char* files[] = {path->GetText()};
        code = history(m_providerApi.GetContext(), nullptr, 1, files, 0, nullptr);
    }
    ReportSccResult(result, code, kApiHistoryContext, nullptr);
    // Perforce delivers the history as message text, which is shown here. If the entry point is
    // missing nothing was called, and the stored message would belong to an earlier operation.
    if (GetProviderKind() == kSCCProviderPerforce && code != kSccCodeEntryPointMissing) {
        ShowPerforceHistory(parent, LastProviderMessage());
    }
    if (changed != nullptr) {
        *changed = code == kSccHistoryChangedFiles;
    }
    // kSccHistoryChangedFiles is not an error: the history was shown and files were changed
    // meanwhile. The caller learns of it through the changed flag.
    return code == 0 || code == kSccHistoryChangedFiles;
}

void CSCCIMasterController_SCCAPI::ShowPerforceHistory(QWidget* parent, const CNBString& text) {
    if (text.IsEmpty()) {
        return;
    }
    // Error text is caught before parsing and shown as a message. A file the client does not have
    // gets its own explanation, and other errors get the general one.
    if (ApiContains(text, "P4 Error")) {
        NBMessageBox(ApiContains(text, "file(s) not on client") ? kApiHistoryNotLocalText
                                                                : kApiHistoryErrorText);
        return;
    }
    CNBString title;
    std::vector<CSCCPerforceHistoryRow> rows;
    NBParsePerforceHistory(text, &title, &rows);
    // Text without a recognised row opens no dialog, so the user is not shown an empty list.
    if (rows.empty()) {
        return;
    }
    // The provider's first line names the file as the provider knows it.
    CSCCIHistoryDialog dialog(title, this, parent);
    for (const CSCCPerforceHistoryRow& row : rows) {
        dialog.AddRow(row.revision, row.user, row.date, row.action, row.comment);
    }
    dialog.DoModal();
}

// ---- status

int32_t CSCCIMasterController_SCCAPI::QueryFileStatus(const std::vector<CNBString>& names,
                                                      int32_t* statuses, CSCCIResult* result) {
    if (!m_providerApi.HasCapabilities(kSccCapQueryInfo)) {
        ReportSccResult(result, kSccCodeNotSupported, kApiQueryContext, nullptr);
        return kSccCodeNotSupported;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiQueryContext, nullptr);
        return kSccCodeProjectNotOpen;
    }
    auto query = m_module.Find<SccQueryInfoFn>(kSccQueryInfoName);
    if (query == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kApiQueryContext, nullptr);
        return kSccCodeEntryPointMissing;
    }
    // The names are changed in a copy, so the caller's list stays as it was and
    // QueryAndCacheStatus can store the answers under the names it passed in.
    std::vector<CNBString> asked = names;
    if (GetProviderKind() == kSCCProviderPVCS) {
        for (CNBString& name : asked) {
            CNBString local;
            // PVCS is asked with local paths. A name that cannot be turned into one is sent as it
            // came, which keeps the number and order of the answers.
            if (LocalPathOf(name, &local)) {
                name = local;
            }
        }
    }
    // Taken after the names have been replaced, because assigning to a string can move its text
    // and leave an older pointer invalid.
    std::vector<const char*> pointers = ApiPointers(asked);
    int32_t code = query(m_providerApi.GetContext(), static_cast<int32_t>(pointers.size()),
                         pointers.data(), statuses);
    ReportSccResult(result, code, "", nullptr);
    if (GetProviderKind() == kSCCProviderPerforce) {
        code = PerforceCheckResult(result, code);
    }
    return code;
}

int32_t CSCCIMasterController_SCCAPI::GetFileStatus(const CNBString* file, uint32_t* status,
                                                    CSCCIResult* result) {
    uint32_t word = 0;
    // A cached status answers at once, without asking the provider or checking that a project is
    // open. Code that changes a file's state therefore has to remove its entry first, as
    // UnCheckoutFile does.
    if (file != nullptr && LookupCachedFileStatus(*file, nullptr, &word)) {
        if (status != nullptr) {
            *status = word;
        }
        return 0;
    }
    // Starts at zero, so a query that fails early hands back a word with no bits set.
    int32_t statuses[1] = {0};
    const int32_t code = QueryFileStatus({file ? *file : CNBString()}, statuses, result);
    if (status != nullptr) {
        *status = static_cast<uint32_t>(statuses[0]);
    }
    return code;
}

bool CSCCIMasterController_SCCAPI::QueryStatusBits(const CNBString* path, const char* context,
                                                   uint32_t* status, CSCCIResult* result) {
    *status = 0;
    // A closed project gives false with a zero word and no report, so the yes or no questions
    // built on this one quietly answer no.
    if (!m_bProjectOpen) {
        return false;
    }
    // No result is passed down, so the query does not report under its own context. The code is
    // reported once, on the next line, with the context of the question that was asked.
    const int32_t code = GetFileStatus(path, status, nullptr);
    ReportSccResult(result, code, context, nullptr);
    return code == 0;
}

bool CSCCIMasterController_SCCAPI::IsFileControlled(const CNBString* path, CSCCIResult* result) {
    uint32_t status = 0;
    if (!QueryStatusBits(path, kApiControlledContext, &status, result)) {
        return false;
    }
    // In Perforce a deleted file can still carry the controlled bit. Controlled and deleted gives
    // false here, while controlled, deleted and out of date goes on to the normal test and gives
    // true.
    if (GetProviderKind() == kSCCProviderPerforce && (status & kSCCStatusDeleted) != 0 &&
        (status & kSCCStatusOutOfDate) == 0) {
        return false;
    }
    return (status & kSCCStatusControlled) != 0;
}

bool CSCCIMasterController_SCCAPI::IsFileCheckedOut(const CNBString* path, CSCCIResult* result) {
    uint32_t status = 0;
    return QueryStatusBits(path, kApiCheckedOutContext, &status, result) &&
           IsCheckedOutStatus(status);
}

bool CSCCIMasterController_SCCAPI::IsFileCheckedOutByMe(const CNBString* path,
                                                        CSCCIResult* result) {
    uint32_t status = 0;
    if (!m_bProjectOpen) {
        return false;
    }
    // A failed query is not the end for RCS: it goes on to the lock question below, just like a
    // status that does not show the check-out.
    if (QueryStatusBits(path, kApiCheckedOutByMeContext, &status, result) &&
        IsCheckedOutByMeStatus(status)) {
        return true;
    }
    if (GetProviderKind() == kSCCProviderRCS && path != nullptr) {
        // RCS is asked through its wrapper whether the lock status has the bit set. Without that
        // wrapper the answer is false.
        if (auto* rcs = dynamic_cast<CNBRCSApi*>(m_pToolWrapper.get())) {
            return (rcs->GetLockStatus(path) & kApiRcsLockCheckedIn) != 0;
        }
    }
    return false;
}

bool CSCCIMasterController_SCCAPI::IsFileCheckedOutExclusively(const CNBString* path,
                                                               CSCCIResult* result) {
    uint32_t status = 0;
    return QueryStatusBits(path, kApiExclusiveContext, &status, result) &&
           (status & kSCCStatusOutExclusive) != 0;
}

bool CSCCIMasterController_SCCAPI::IsFileBinary(const CNBString* path, CSCCIResult* /*result*/) {
    // The wrapper alone answers this. A kind without one reports its files as not binary, and
    // neither a session nor an open project is checked.
    return m_pToolWrapper && path != nullptr && m_pToolWrapper->IsBinaryFile(path);
}

bool CSCCIMasterController_SCCAPI::IsFileDifferent(const CNBString* path,
                                                   const CNBString* /*localPath*/,
                                                   CSCCIResult* result) {
    if (!m_bProjectOpen) {
        // When the comparison cannot be made the answer is "different", with the reason in the
        // result. Callers that act on a true answer have to look at the result as well, as
        // CheckinFile does.
        ReportSccResult(result, kSccCodeProjectNotOpen, kApiDifferentContext, nullptr);
        return true;
    }
    const int32_t kind = GetProviderKind();
    if (kind == kSCCProviderClearCase) {
        return true;
    }
    // Perforce never uses the provider's compare, even if the library offers it. It is judged by
    // the modified bit of the status word at the end.
    if (m_providerApi.HasCapabilities(kSccCapDiff) && kind != kSCCProviderPerforce) {
        auto diff = m_module.Find<SccDiffFn>(kSccDiffName);
        if (diff == nullptr) {
            ReportSccResult(result, kSccCodeEntryPointMissing, kApiDifferentContext, nullptr);
            return true;
        }
        const int32_t code = diff(m_providerApi.GetContext(), nullptr, path ? path->GetText() : "",
                                  kSccDiffQuick, nullptr);
        if (code == kSccDiffDifferent) {
            // "Different" is a non-zero code but not an error, so 0 is reported in its place.
            // Otherwise CheckinFile would see a code in the result and refuse a file that really
            // has changes.
            ReportSccResult(result, 0, kApiDifferentContext, nullptr);
            return true;
        }
        if (code == 0) {
            // Equal files give false and also a kind in the result, so a caller can tell
            // "unchanged" from "could not compare".
            ApiSetKind(result, kSCCResultFileNotModified, 0, kApiDifferentContext);
            return false;
        }
        ReportSccResult(result, code, kApiDifferentContext, nullptr);
        return false;
    }
    uint32_t status = 0;
    if (GetFileStatus(path, &status, result) != 0) {
        return true;
    }
    return (status & kApiStatusModified) != 0;
}

bool CSCCIMasterController_SCCAPI::FileCheckedOutBy(const CNBString* path, CNBString* users,
                                                    CSCCIResult* /*result*/) {
    if (users == nullptr) {
        return false;
    }
    users->Empty();
    if (!m_bProjectOpen || path == nullptr) {
        return false;
    }
    // A cached entry supplies the user text as it was stored, so no provider call is made for that
    // file.
    if (LookupCachedFileStatus(*path, users, nullptr)) {
        return true;
    }
    // The user's own check-out is tested first, because the general question can also be true for
    // it and would then name another user. If neither holds, the text stays empty and the method
    // still returns true.
    if (IsFileCheckedOutByMe(path, nullptr)) {
        *users = kApiCurrentUserText;
    } else if (IsFileCheckedOut(path, nullptr)) {
        *users = kApiAnotherUserText;
    }
    return true;
}

bool CSCCIMasterController_SCCAPI::IsInDefaultChangelist(const CNBString* file) {
    if (GetProviderKind() != kSCCProviderPerforce || file == nullptr) {
        return false;
    }
    auto* perforce = dynamic_cast<CNBPerforceApi*>(m_pToolWrapper.get());
    // Number 0 is taken as the default changelist. Without the Perforce wrapper the answer is
    // false.
    return perforce != nullptr && perforce->GetChangelistNumber(file) == 0;
}

// ---- status cache

void CSCCIMasterController_SCCAPI::QueryAndCacheStatus(const std::vector<CNBString>& names,
                                                       bool withUserText) {
    if (names.empty()) {
        return;
    }
    std::vector<int32_t> statuses(names.size(), 0);
    // If the query fails nothing is stored, so zeros from the unfilled array cannot pass for real
    // statuses.
    if (QueryFileStatus(names, statuses.data(), nullptr) != 0) {
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const uint32_t status = static_cast<uint32_t>(statuses[i]);
        CNBString text;
        if (withUserText) {
            // When both the user and someone else have the file checked out, the current user is
            // named. The text stays empty if nobody has it, or if no user text was wanted.
            if (IsCheckedOutByMeStatus(status)) {
                text = kApiCurrentUserText;
            } else if ((status & kSCCStatusOutOther) != 0) {
                text = kApiAnotherUserText;
            }
        }
        // The entry is stored under the name that was asked about, so a later lookup must use that
        // same form of the path.
        CacheFileStatus(names[i], text, status);
    }
}

void CSCCIMasterController_SCCAPI::CacheStatusForEvents(const CNBStringList& files,
                                                        bool withUserText) {
    // Status is collected ahead of time for Perforce alone, and only while the cache is active.
    // Otherwise the provider is not called.
    if (!m_bStatusCacheActive || GetProviderKind() != kSCCProviderPerforce) {
        return;
    }
    std::vector<CNBString> names;
    for (const CNBString& file : ApiListTexts(&files)) {
        CNBString local;
        // The full file path is mapped here, so the query and the cache entry both use the local
        // form. A path that is not mapped goes in unchanged.
        GetLocalPathFromProviderPath(&file, &local);
        names.push_back(local);
    }
    QueryAndCacheStatus(names, withUserText);
}

void CSCCIMasterController_SCCAPI::CacheStatusForFiles(const SCCFileList& files,
                                                       bool withUserText) {
    // The same work as CacheStatusForEvents for a list of file records, under the same two
    // conditions. All names then go to the provider in a single query.
    if (!m_bStatusCacheActive || GetProviderKind() != kSCCProviderPerforce) {
        return;
    }
    std::vector<CNBString> names;
    for (ArrayIndexT i = 1; i <= files.GetCount(); ++i) {
        // A null record is skipped, so the number of names can be smaller than the number of
        // records. QueryAndCacheStatus counts by the names, which keeps names and statuses paired.
        if (const SCCFileRecord* record = files.GetAt(i)) {
            CNBString local;
            GetLocalPathFromProviderPath(&record->GetFileName(), &local);
            names.push_back(local);
        }
    }
    QueryAndCacheStatus(names, withUserText);
}
