// Reports run into files (195), their data handed to a client (71), and the
// web gateway's pages of a stored report (42) or of chosen records (108),
// which run 71 and 195 directly. A run gathers the data under the cache's
// read lock, writes its XML, then lets the renderer's confined helper apply
// the style sheet on the session's report worker without the lock. The
// pages and charts stay on the session's list until it ends; the XML and a
// sheet sent as text live only for the run.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "messages/files/file_names.h"
#include "messages/files/report_file_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "messages/reports/report_messages.h"
#include "model/fields/field_display_name.h"
#include "model/options/db_options.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_worker.h"
#include "model/reports/style_sheet.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "platform/plotwright/plotwright.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/database/server_db_host.h"

using namespace nb_user_session;
using namespace nb_report_run_texts;

// The session's renderer and the worker that runs it: the renderer lives as
// long as the worker, so a run the handler stopped waiting for never
// outlives what it uses.
struct CNBSessionReportWorker {
    // Members are destroyed in reverse order of declaration, so the worker goes first and the
    // module it was started with goes after it. Swapping the two lines would free the module while
    // the worker still exists.
    std::unique_ptr<CPlotwright> m_pModule;
    CNBReportWorkerThread m_worker;
};

namespace nb_session_report_run {

// Holding either of these rights opens the report handlers. MayRunReport then hands both to
// MayTouchSharedRecord, together with the report's owner and access value, to decide about that
// one report.
constexpr int32_t kRunOwnReportsRight = 91;
constexpr int32_t kRunSharedReportsRight = 26;
// "MaxReportSize" is in megabytes.
constexpr int64_t kDefaultMaxReportMegabytes = 23;
// A progress text every this many ticks of the wait.
constexpr int32_t kTicksPerProgressText = 5;
// Upper bound of one sleep in the wait loop, so a finished run is noticed within about 10 ms even
// when the session's tick is much longer.
constexpr int32_t kFinishPollMs = 10;
// Issue field Version, and a custom field of that kind; their texts sort in
// natural order (list column kind 33) when the project asks for it.
constexpr int32_t kVersionField = 12;
// Compared with the low 16 bits of a custom field's key, never with a whole key: 0x30007 matches,
// while a plain key 7 does not.
constexpr int32_t kVersionField7 = 7;
constexpr int32_t kFirstCustomFieldKey = 0x10000;
constexpr int32_t kNaturalTextKind = 33;
// The sandbox's own output cap lies just above the page limit, so that an
// oversized page reaches the size check.
constexpr uint64_t kSandboxOutputSlack = 64 * 1024;

// Gives the page limit in bytes. A missing setting, an empty text, one that does not start with a
// number, zero or a negative value leaves the default in force: 23 megabytes shifted left by 20
// bits is 24117248 bytes.
int64_t ReadMaxReportBytes() {
    CNBRegistry settings(NBProgram::kIssueServer);
    CNBString text;
    int64_t megabytes = kDefaultMaxReportMegabytes;
    if (settings.Load() != 0 && settings.GetValue("MaxReportSize", text, 0) && !text.IsEmpty()) {
        const long long value = std::atoll(text.GetText());
        if (value > 0) {
            megabytes = value;
        }
    }
    return megabytes << 20;
}

// A file that cannot be examined gives -1. That never exceeds the page limit, so a missing page
// does not count as too large.
int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Bytes a URL's query value keeps as they are; every other byte as %XX.
bool IsUnreservedUrlByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// Appends to the target without clearing it. A space (0x20) becomes %20, an ampersand %26, and a
// byte such as 0xE9 becomes %E9; text beyond ASCII is therefore encoded byte by byte.
void AppendUrlEncoded(CNBString& target, const CNBString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        // The cast to unsigned matters for bytes from 0x80 up: as a signed char they could be
        // negative, and the shift below would then index before the start of the digit table.
        const auto c = static_cast<unsigned char>(text.GetAt(i));
        if (IsUnreservedUrlByte(c)) {
            target.AppendChar(static_cast<char>(c));
        } else {
            target.AppendChar('%');
            target.AppendChar(kHex[c >> 4]);
            target.AppendChar(kHex[c & 0xF]);
        }
    }
}

// The report contents kind of a record type code ('dfct' 0 ... 'cust' 4);
// -1 for a code that names none.
int16_t ContentsOfRecordType(int32_t recordType) {
    // Searches the contents kinds in order through the mapping that turns a kind into its type
    // code, so this lookup has no second table to keep in step with it.
    for (int16_t contents = kReportShowDefects; contents <= kReportShowCustomers; ++contents) {
        if (NBItemKindOfReportContents(contents) == recordType) {
            return contents;
        }
    }
    return -1;
}

// The text is emptied first, so an empty path returns false with no leftovers from the caller's
// earlier use of the string.
bool ReadFileText(const CNBString& path, CNBString& text) {
    text.Empty();
    return !path.IsEmpty() && text.LoadFromPath(path.GetText());
}

}  // namespace nb_session_report_run

using namespace nb_session_report_run;

// The worker is made on first use and kept in the session, so later runs meet the same one. That
// is how TransformReport can tell that an earlier run is still going.
CNBReportWorkerThread& CNBUserSession::GetReportWorker() {
    if (m_pReportWorker == nullptr) {
        m_pReportWorker = std::make_shared<CNBSessionReportWorker>();
    }
    return m_pReportWorker->m_worker;
}

// ------------------------------------------------------------ 195

bool CNBUserSession::SendReportProgress(const char* text, CNBRequestResponse& response,
                                        bool& clientGone) {
    // The flag belongs to the caller and lasts for the whole run: after one failed send, later
    // calls return here without trying the connection again.
    if (clientGone) {
        return false;
    }
    if (!SendProgressText(text)) {
        // The run goes on; its end decides the answer, which no one may read.
        clientGone = true;
        // A provisional answer. RunReportFiles sets its own status when the run ends, and the
        // session flag set next is what remembers the lost client.
        Refuse(response, 18);
        SetFlag(kFlagEndsWithConnection, true);
        return false;
    }
    return true;
}

// Decides by owner and access value. A report with no positive record id, such as one built for a
// single run, is judged by the values it carries itself.
bool CNBUserSession::MayRunReport(CNimbraDbCache& cache, const CReport& report) {
    int32_t owner = report.GetOwnerId();
    int16_t access = report.GetAccessStat();
    // A stored report's owner and sharing are the project's, not the client's copy's.
    if (report.GetRecordID() > 0) {
        // The cast gives null when the record is not found or is not a report; the values read
        // above then stay in use.
        if (const auto* stored = dynamic_cast<const CReport*>(
                cache.GetReportList().FindItemByRecordID(report.GetRecordID()))) {
            owner = stored->GetOwnerId();
            access = stored->GetAccessStat();
        }
    }
    return MayTouchSharedRecord(owner, access, kRunOwnReportsRight, kRunSharedReportsRight);
}

// Returns 0 when the data may be shown and 5 when not. It reads the session's lookup, so callers
// must have had SetUpLookup succeed first. Without a current user the group is null, and
// CheckViewRight has to decide on that.
uint8_t CNBUserSession::CheckReportDataRights(CNimbraDbCache& cache, CNBReportData& data) {
    const CUser* user = GetCurrentUser();
    const auto* group = user != nullptr
                            ? dynamic_cast<const CUserGroup*>(
                                  cache.GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                            : nullptr;
    // The field check runs only after the view right has passed, and both must hold for a 0.
    return data.CheckViewRight(group) && data.CheckFieldSecurity(&m_fieldSecurity, &m_lookup) ? 0
                                                                                              : 5;
}

// Finds or creates the sheet file and returns a status: 0 for success, 100 when the text could not
// be written, 101 when no file was found under the name, 102 for a scope not handled here. The
// text sheet's path is filled only in the first case, which is how the handler knows whether there
// is a sheet to delete.
uint8_t CNBUserSession::PrepareReportStyleSheet(const CNBReportData& data, CNimbraDbCache& cache,
                                                CNBString& sheetPath, CNBString& textSheetPath) {
    const CStyleSheet& sheet = data.GetReport()->GetStyleSheet();
    CNBString base;
    switch (sheet.GetScope()) {
        case kStyleScopeWithData: {
            if (!CreateTemporaryReportFile(textSheetPath)) {
                return 100;
            }
            CNBFile file(textSheetPath.GetText());
            // The path is already in the caller's variable at this point, so a failed open or
            // write can return at once and the handler still removes the file.
            if (!file.Open(kNBOpenEmpty) || !file.Write(data.GetStyleSheetText().GetText(),
                                                        data.GetStyleSheetText().GetLength())) {
                return 100;
            }
            file.Close();
            sheetPath = textSheetPath;
            return 0;
        }
        // The two stored scopes differ only in their base folder; the search below is shared and
        // also uses the report kind and the sheet's name.
        case kStyleScopeServer:
            // Where the project's lookup found the server's sheets.
            base = cache.GetProgramFolderPath(".");
            break;
        case kStyleScopeProject:
            base = cache.GetDatabaseDirectory();
            break;
        default:
            return 102;
    }
    // Only a plain name inside its kind's folder.
    return NBFindStyleSheetFile(base.GetText(), sheet.GetReportKind(),
                                sheet.GetStyleName().GetText(), sheetPath)
               ? 0
               : 101;
}

// Starts the worker and waits for it, sending progress meanwhile. It returns 0 when the page is
// made, 16 when the worker is busy, does not start or does not finish in time, and 103 when the
// renderer reports an error, whose text is then in the response.
uint8_t CNBUserSession::TransformReport(const CNBString& xmlPath, const CNBString& sheetPath,
                                        const CNBString& stylesFolder, const CNBString& linkPrefix,
                                        bool hasCharts, int64_t maxReportBytes,
                                        CNBRequestResponse& response, bool& clientGone) {
    GetReportWorker();
    CNBSessionReportWorker& state = *m_pReportWorker;
    if (!state.m_worker.IsFinished()) {
        // An earlier run that was given up on still holds the renderer.
        return 16;
    }
    // Settings are built afresh for each run because the size limit and the link prefix can differ
    // from one run to the next.
    CPlotwright::Settings settings;
    CNBString folder;
    GetTempFolder(folder);
    settings.m_sandbox.m_strTempBase = folder.GetText();
    settings.m_sandbox.m_nMaxOutputBytes =
        static_cast<uint64_t>(maxReportBytes) + kSandboxOutputSlack;
    settings.m_strStyleSheetsFolder = stylesFolder.GetText();
    GetImagesFolder(folder);
    // GetImagesFolder ends its path with a slash and this setting is given without one, hence the
    // length less one: a path ending in "images/" is passed as one ending in "images".
    settings.m_strServerImagesFolder.assign(folder.GetText(), folder.GetLength() - 1);
    settings.m_strImageLinkPrefix = linkPrefix.GetText();
    // The assignment destroys the previous run's module. The finished check above must therefore
    // come first, or a worker still running would lose the module it uses.
    state.m_pModule = std::make_unique<CPlotwright>(std::move(settings));

    // The output name is the XML's path: the page goes beside it, reserved.
    if (!state.m_worker.Start(state.m_pModule.get(), xmlPath, sheetPath, xmlPath, hasCharts)) {
        return 16;
    }
    const auto tick = std::chrono::milliseconds(m_nReportTickMs);
    // The steady clock does not follow changes of the system time, so setting the clock during a
    // run neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(CNBReportWorkerThread::kDefaultFinishWaitMs);
    auto nextProgress = std::chrono::steady_clock::now() + kTicksPerProgressText * tick;
    bool dots = true;
    while (!state.m_worker.IsFinished() && std::chrono::steady_clock::now() < deadline) {
        // Sleeps for the shorter of the tick and the poll interval. With a tick of 200 ms the loop
        // sleeps 10 ms at a time and sends a progress text every 1000 ms; with a tick of 2 ms it
        // sleeps 2 ms and sends one every 10 ms.
        std::this_thread::sleep_for(std::min(tick, std::chrono::milliseconds(kFinishPollMs)));
        if (std::chrono::steady_clock::now() >= nextProgress) {
            // The caller has just sent the plain text, so the dotted one comes first and the two
            // alternate. The result is ignored on purpose: a client that has gone does not stop
            // the run.
            SendReportProgress(dots ? kTransformingXmlDots : kTransformingXml, response,
                               clientGone);
            dots = !dots;
            // Counted from the planned time and not from now, so the delay of each sleep and send
            // does not add up over a long run.
            nextProgress += kTicksPerProgressText * tick;
        }
    }
    // The loop above also ends at the deadline, so finishing is asked for once more here. On
    // failure the module stays in the session's state, where a run that is still going can use it.
    if (!state.m_worker.WaitForFinish()) {
        return 16;
    }
    if (state.m_worker.GetResult() != 0) {
        // The text travels in the response because only a status is returned; RunReportFiles reads
        // it back when it refuses the request.
        response.SetMessageText(state.m_pModule->GetErrorText());
        return 103;
    }
    return 0;
}

// Does the work of a run in a fixed order: rights, gathering, XML, style sheet, transformation,
// result lists. The two path parameters are filled as soon as their files exist, so the handler
// can delete them after an early return or an exception as well.
void CNBUserSession::RunReportFiles(CNBRequestRunReportHTMLFiles& run,
                                    CNBRequestRunReportHTMLFilesResp& response, CNBString& xmlPath,
                                    CNBString& textSheetPath) {
    // A first gate that needs neither the data nor the cache. Passing it is not enough, since
    // MayRunReport below looks at the particular report.
    if (!HasSecurityRight(kRunOwnReportsRight) && !HasSecurityRight(kRunSharedReportsRight)) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    // The request keeps ownership of the data, so this pointer is good for as long as the request
    // lives.
    CNBReportData* data = run.m_data.GetOwned();
    if (data == nullptr || data->GetReport() == nullptr) {
        Refuse(response, 16, kProcessingErrorText);
        return;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        Refuse(response, 106);
        return;
    }
    if (!MayRunReport(*cache, *data->GetReport())) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    if (!SetUpLookup()) {
        Refuse(response, 106);
        return;
    }
    // Comes after SetUpLookup, whose lookup it reads, and before PrepareReportData, so nothing is
    // gathered for a user who may not see it.
    if (CheckReportDataRights(*cache, *data) != 0) {
        Refuse(response, 5, kInsufficientRightsText);
        return;
    }
    // Shared by the progress calls of this run, including those inside TransformReport, so a
    // client lost in one step is not written to in the next.
    bool clientGone = false;
    SendReportProgress(kPreparingReportData, response, clientGone);
    if (!data->PrepareReportData(GetUserRecordID(), cache, &m_lookup, &m_fieldSecurity,
                                 &m_displaySettings)) {
        LogServerMessage(kLogError, kReportDataFailed);
        Refuse(response, 16, kReportDataFailed);
        return;
    }
    if (!CreateTemporaryReportFile(xmlPath)) {
        Refuse(response, 100);
        return;
    }
    SendReportProgress(kGeneratingXml, response, clientGone);
    {
        // Built in memory and written at once: the writer's many small pieces
        // would each be a write to the disk.
        CNBMemFile document;
        document.Open(kNBOpenRead | kNBOpenEmpty);
        CNBString schemas = cache->GetProgramFolderPath("schemas");
        schemas.AppendChar('/');
        data->WriteXML(&document, GetCurrentUser(), schemas.GetText(), &m_lookup, &m_fieldSecurity,
                       cache, 0);
        CNBFile file(xmlPath.GetText());
        if (!file.WriteFromMemFile(document)) {
            Refuse(response, 100);
            return;
        }
    }
    CNBString sheetPath;
    const uint8_t sheetStatus = PrepareReportStyleSheet(*data, *cache, sheetPath, textSheetPath);
    if (sheetStatus != 0) {
        Refuse(response, sheetStatus);
        return;
    }
    CNBString htmlPath;
    // Reserves the page's name before the renderer starts: an XML path ending in "r1" gives a page
    // path ending in "r1.html". The file is created exclusively, so a name already taken ends the
    // run with 100.
    if (!CreateTemporaryFileBeside(xmlPath, ".html", htmlPath)) {
        Refuse(response, 100);
        return;
    }
    // Read here, while the cache is still locked, and carried over to the transformation as a
    // plain value.
    const bool hasCharts = data->HasCharts();
    // The helper runs for seconds: writers are not held up meanwhile.
    m_lookup.ReleaseBorrowedLists();
    UnlockDbCache();
    SendReportProgress(kTransformingXml, response, clientGone);
    const int64_t maxBytes = ReadMaxReportBytes();
    const CNBString stylesFolder = cache->GetProgramFolderPath("StyleSheets");
    const uint8_t status = TransformReport(xmlPath, sheetPath, stylesFolder, run.m_strChartPrefix,
                                           hasCharts, maxBytes, response, clientGone);
    // The reserved page is of no use after a failure, so it is deleted now and not left until the
    // session ends.
    if (status != 0) {
        DeleteTemporaryReportFile(htmlPath.GetText());
        // Passes on whatever message the response holds, which for 103 is the renderer's own error
        // text.
        Refuse(response, status, response.GetMessageText().GetText());
        return;
    }
    const CPlotwright& module = *m_pReportWorker->m_pModule;
    bool tooLarge = false;
    for (const std::string& page : module.GetHTMLFilenames()) {
        // The page reserved above is already on the session's list, so the check keeps it from
        // being added twice.
        if (!IsTemporaryReportFile(page.c_str())) {
            m_temporaryReportFiles.AddText(page.c_str());
        }
        response.m_htmlFiles.AddText(page.c_str());
        // One page over the limit is enough, and the flag then stays set. Exactly the limit still
        // passes: by default 24117248 bytes is accepted and 24117249 is not.
        tooLarge = tooLarge || FileSize(page) > maxBytes;
    }
    for (const std::string& chart : module.GetGraphFilenames()) {
        // Charts go on both lists: the response tells the client their paths, and the session's
        // list is what later allows their download and sees to their deletion.
        m_temporaryReportFiles.AddText(chart.c_str());
        response.m_imageFiles.AddText(chart.c_str());
    }
    // The server's own images are not the session's to delete.
    for (const std::string& image : module.GetServerImageFilenames()) {
        response.m_imageFiles.AddText(image.c_str());
    }
    // Refuse also sets success, with status 0. For 104 the file lists stay filled in the response.
    Refuse(response, tooLarge ? 104 : 0, "");
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRunReportHTMLFilesRequest(
    CNBRequest& request) {
    auto& run = static_cast<CNBRequestRunReportHTMLFiles&>(request);
    auto response = StartResponse<CNBRequestRunReportHTMLFilesResp>(request);
    CNBString xmlPath;
    CNBString textSheetPath;
    try {
        RunReportFiles(run, *response, xmlPath, textSheetPath);
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleRunReportHTMLFilesRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    // Placed after the try block, so the deletion follows success, refusal and exception alike. An
    // empty path means the run ended before that file was made.
    if (!xmlPath.IsEmpty()) {
        DeleteTemporaryReportFile(xmlPath.GetText());
    }
    if (!textSheetPath.IsEmpty()) {
        DeleteTemporaryReportFile(textSheetPath.GetText());
    }
    return response;
}

// ------------------------------------------------------------ 71

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetReportDataRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetReportData&>(request);
    auto response = StartResponse<CNBRequestGetReportDataResp>(request);
    try {
        if (!HasSecurityRight(kRunOwnReportsRight) && !HasSecurityRight(kRunSharedReportsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        // The cast gives null for a missing record as well as for one that is not a report, and
        // both are answered like a deleted report, with 6.
        const auto* stored =
            dynamic_cast<const CReport*>(FindCacheRecord(kItemKindReport, get.GetReportId()));
        if (stored == nullptr || stored->IsDeleted()) {
            Refuse(*response, 6);
            return response;
        }
        // The same owner and sharing rule as its run: another's private
        // report, or one the run right does not cover, stays on the server.
        if (!MayRunReport(*cache, *stored)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        std::unique_ptr<CNBReportData> data = MakeReportDataOfKind(stored->GetReportKind());
        if (data == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // A clone, because the sheet chosen below is written into the report; doing that to the
        // stored one would change the cache's record for everyone.
        std::unique_ptr<CReport> copy = stored->CloneReport();
        // Id 0 keeps the report's own sheet. An id for which no sheet of the report's kind is
        // found keeps it too, without an error.
        if (get.GetStyleSheetId() != 0) {
            if (const CStyleSheet* sheet =
                    FindStyleSheetForReportKind(copy->GetReportKind(), get.GetStyleSheetId())) {
                copy->GetStyleSheet().CopyFrom(*sheet);
            }
        }
        data->SetReport(std::move(copy));
        // The definition leaves the server: the same checks as its run.
        if (CheckReportDataRights(*cache, *data) != 0) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Ownership moves into the response. HandleRunReportHTMLRequest takes it out again with
        // Release when it calls this handler directly.
        response->GetReportData().Own(std::move(data));
        UnlockDbCache();
    } catch (...) {
        LogHandlerException("HandleGetReportDataRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 42 and 108

void CNBUserSession::GetReportImageLinkPrefix(const CNBString& gateway, const CNBString& cookie,
                                              CNBString& prefix) {
    // Outside a web session the images are named by their place in the temporary folder. A web
    // page gets a gateway link instead, open at its end after "&FILE=" for the image's name.
    if (!IsWebSession()) {
        GetTempFolder(prefix);
        return;
    }
    prefix = gateway;
    prefix.Append("?command=GetGraphicFile&Cookie=");
    // The cookie is encoded so that its bytes cannot end the value early: "a&b" is written as
    // "a%26b" and stays one parameter.
    AppendUrlEncoded(prefix, cookie);
    prefix.Append("&FILE=");
}

// Calls the handler as an ordinary function. The request is local and owns the data, so the data
// is destroyed when this returns and callers must not use it afterwards.
std::unique_ptr<CNBRequestRunReportHTMLFilesResp> CNBUserSession::RunReportDirectly(
    const CNBRequest& outer, std::unique_ptr<CNBReportData> data, const CNBString& prefix) {
    CNBRequestRunReportHTMLFiles run;
    run.SetSessionId(outer.GetSessionId());
    run.SetSequence(outer.GetSequence());
    run.m_data.Own(std::move(data));
    run.m_strChartPrefix = prefix;
    std::unique_ptr<CNBRequestResponse> answer = HandleRunReportHTMLFilesRequest(run);
    // The raw pointer only looks at the answer. Ownership is released after the cast has
    // succeeded, so an answer of another type is still freed by its own pointer.
    auto* files = dynamic_cast<CNBRequestRunReportHTMLFilesResp*>(answer.get());
    if (files == nullptr) {
        return nullptr;
    }
    answer.release();
    return std::unique_ptr<CNBRequestRunReportHTMLFilesResp>(files);
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRunReportHTMLRequest(
    CNBRequest& request) {
    auto& page = static_cast<CNBRequestRunReportHTML&>(request);
    auto response = StartResponse<CNBRequestRunReportHTMLResp>(request);
    try {
        CNBRequestGetReportData get;
        get.SetSessionId(request.GetSessionId());
        get.SetSequence(request.GetSequence());
        // List positions start at 1. Only the first id is used, and an empty list asks for report
        // 0.
        get.SetReportId(page.m_reportIds.GetCount() >= 1
                            ? static_cast<int32_t>(page.m_reportIds.GetValue(1))
                            : 0);
        get.SetStyleSheetId(page.m_nStyleSheetId);
        std::unique_ptr<CNBRequestResponse> inner = HandleGetReportDataRequest(get);
        auto* loaded = dynamic_cast<CNBRequestGetReportDataResp*>(inner.get());
        if (loaded == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        if (loaded->GetStatus() != 0) {
            Refuse(*response, loaded->GetStatus(), loaded->GetMessageText().GetText());
            return response;
        }
        std::unique_ptr<CNBReportData> data = loaded->GetReportData().Release();
        if (data == nullptr || data->GetReport() == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // Labels are filled before the branch below, so the answer that offers style sheets has
        // them as well as the one with a page. If the lookup cannot be set up, they are left out
        // and the request goes on.
        if (SetUpLookup()) {
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_displayNames);
        }
        // Refers into the data, which is handed over further down, so it may be read only up to
        // that call.
        const CReport& report = *data->GetReport();
        // A report without a named sheet cannot be transformed. The answer then offers the sheets
        // for its kind, and no run is started.
        if (report.GetStyleSheet().GetStyleName().IsEmpty()) {
            bool done = false;
            GetStyleSheetDropdown(response->m_styleSheets, done, report.GetReportKind(),
                                  report.GetStyleSheet().GetRecordID());
            return response;
        }
        CNBString prefix;
        GetReportImageLinkPrefix(page.m_strCommandPage, page.m_strCookie, prefix);
        std::unique_ptr<CNBRequestRunReportHTMLFilesResp> files =
            RunReportDirectly(request, std::move(data), prefix);
        if (files == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        if (files->GetStatus() != 0) {
            Refuse(*response, files->GetStatus(), files->GetMessageText().GetText());
            return response;
        }
        // Only the first page's text is returned. With no page listed, the HTML is left as it was
        // and the request is not refused.
        const CNBString* first = files->m_htmlFiles.GetAt(1);
        if (first != nullptr) {
            ReadFileText(*first, response->m_strHtml);
        }
    } catch (...) {
        LogHandlerException("HandleRunReportHTMLRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Builds an unsaved report in one of two shapes. The show list means something different in each:
// record ids for a detail report, column keys for a list report. The caller must have checked the
// report kind, since everything but detail is treated as a list.
std::unique_ptr<CNBReportData> CNBUserSession::BuildChosenRecordsReport(
    CNBRequestDynamicReportHTML& page, int16_t contents) {
    CAdvDynamicArray ids(4);
    ids.CopyFrom(page.GetIds());
    // No ids in the request means the records of the session's current list for that kind.
    if (ids.GetCount() == 0) {
        CurrentListIds(page.GetKind(), ids);
    }
    if (page.GetReportKind() == kDynamicReportDetail) {
        auto report = std::make_unique<CDetailReport>();
        report->SetName(kDetailReportName);
        report->SetTypeToShow(contents);
        report->SetPrintAll(false);
        report->ApplyDefaultStyleSheet();
        auto shown = std::make_unique<CAdvDynamicArray>(4);
        shown->CopyFrom(ids);
        report->SetShowList(std::move(shown));
        return std::make_unique<CNBItemDetailReportData>(std::move(report));
    }
    // A list of the session's columns for the kind, a row per record found.
    auto report = std::make_unique<CListReport>();
    report->SetName(kListReportName);
    report->SetTypeToShow(contents);
    report->ApplyDefaultStyleSheet();
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(page.GetKind());
    auto columns = std::make_unique<CAdvDynamicArray>(4);
    const CNBDbOptions* options = GetProjectOptions();
    const bool naturalVersions = options != nullptr && options->GetFlag(kOptVersionSortAdvanced);
    if (const CColumnAttributeList* shown =
            m_displaySettings.GetColumnAttributeList(page.GetKind())) {
        int32_t key = 0;
        int16_t width = 0;
        // Positions start at 1, and the loop ends when GetColumnAt finds no further column.
        for (ArrayIndexT i = 1; shown->GetColumnAt(i, key, width); ++i) {
            // Key 0 is not a usable column. Hidden fields are dropped here for defects only; for
            // the other kinds the field check on the finished data applies.
            if (key == 0 || (contents == kReportShowDefects && IsFieldHidden(key))) {
                continue;
            }
            // Key 12 is the built-in field. A custom key such as 0x10007 has 7 in its low 16 bits
            // and counts too, while 0x10008 does not.
            const bool versionField = key == kVersionField || (key >= kFirstCustomFieldKey &&
                                                               (key & 0xFFFF) == kVersionField7);
            // Each key goes into the record list and the show list in the same pass, so both hold
            // the same columns in the same order.
            list->AppendColumn(
                key, naturalVersions && versionField ? kNaturalTextKind : kRecordListKindText);
            columns->AppendItem(static_cast<uint32_t>(key));
        }
    }
    report->SetShowList(std::move(columns));
    CNBFieldValue scratch;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        // An id whose record is not found adds no row, so the list can be shorter than the ids and
        // even empty; HasReportPages catches the empty case.
        if (const CItemToZaziz* record =
                FindRecordOfKind(page.GetKind(), static_cast<int32_t>(ids.GetValue(i)))) {
            CNBItemListReportData::AppendRecordRow(*list, *record, &m_lookup, scratch);
        }
    }
    auto data = std::make_unique<CNBItemListReportData>(std::move(report));
    // The raw pointer is given up here and the report data becomes the list's owner.
    data->SetRecordList(list.release(), true);
    return data;
}

// A list report already has its rows, so they are simply counted. A detail report must first be
// prepared, because its item list is read only after that succeeds; the later run prepares the
// data again.
bool CNBUserSession::HasReportPages(CNBReportData& data) {
    if (auto* list = dynamic_cast<CNBItemListReportData*>(&data)) {
        return list->GetRecordList() != nullptr && list->GetRecordList()->GetRowCount() > 0;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr &&
           data.PrepareReportData(GetUserRecordID(), cache, &m_lookup, &m_fieldSecurity, nullptr) &&
           data.GetItemList() != nullptr && data.GetItemList()->GetCount() > 0;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDynamicReportHTMLRequest(
    CNBRequest& request) {
    auto& page = static_cast<CNBRequestDynamicReportHTML&>(request);
    auto response = StartResponse<CNBRequestDynamicReportHTMLResp>(request);
    try {
        response->SetFeatureFlags(GetWebNavigationFlags());
        if (!SetUpLookup()) {
            // Caught below, where it is logged as a busy server and answered with this status,
            // unlike the refusals that return directly.
            throw NBRaisedStatus{106};
        }
        if (!HasSecurityRight(kRunOwnReportsRight) && !HasSecurityRight(kRunSharedReportsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const int16_t contents = ContentsOfRecordType(page.GetKind());
        // Checked before anything is built, because BuildChosenRecordsReport relies on a valid
        // contents kind and on one of these two report kinds.
        if (contents < 0 || (page.GetReportKind() != kDynamicReportDetail &&
                             page.GetReportKind() != kDynamicReportList)) {
            Refuse(*response, 16, kInvalidReportType);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            throw NBRaisedStatus{106};
        }
        std::unique_ptr<CNBReportData> data = BuildChosenRecordsReport(page, contents);
        // Comes before HasReportPages, which may gather records, so a user without the right
        // learns nothing about whether there are any.
        if (CheckReportDataRights(*cache, *data) != 0) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (!HasReportPages(*data)) {
            Refuse(*response, 16, kNoPagesToPrint);
            return response;
        }
        CNBString prefix;
        GetReportImageLinkPrefix(page.GetGatewayAddress(), page.GetCookie(), prefix);
        // The inner run makes its own checks of rights and data again, so this handler's checks do
        // not replace them.
        std::unique_ptr<CNBRequestRunReportHTMLFilesResp> files =
            RunReportDirectly(request, std::move(data), prefix);
        if (files == nullptr) {
            Refuse(*response, 16, kReportNotImplemented);
            return response;
        }
        // The inner status is not passed on: no page is an empty page.
        if (const CNBString* first = files->m_htmlFiles.GetAt(1)) {
            ReadFileText(*first, response->GetPage());
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to run a report because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleDynamicReportHTMLRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 196 and 198

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDownloadReportResultFileRequest(
    CNBRequest& request) {
    auto& fetch = static_cast<CNBRequestReportResultFile&>(request);
    auto response = StartResponse<CNBRequestReportResultFileResp>(request);
    try {
        CNBFileTransferData& transfer = response->GetTransfer();
        transfer.GetCaption() = ReportResultDisplayName(fetch.GetNamePrefix(), fetch.GetPath());
        // Only what this session's runs made; any other path names no file of its own.
        CNBFile probe(fetch.GetPath().GetText());
        // The list is asked first, and a path that is not on it is refused without an attempt to
        // open it. An unreadable file gets the same answer as an unlisted one.
        if (!IsTemporaryReportFile(fetch.GetPath().GetText()) || !probe.OpenRead()) {
            Refuse(*response, 16, kResultFileMissing);
            return response;
        }
        // The file was opened only to see that it can be read; the transfer is given its path.
        probe.Close();
        transfer.SetPath(fetch.GetPath().GetText());
        transfer.SetOffset(0);
        transfer.SetByteCount(0);
    } catch (...) {
        LogHandlerException("HandleDownloadReportResultFileRequest");
        // Clears what was already filled in, so the refused answer does not carry a path.
        response->GetTransfer().Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetGraphicFileRequest(
    CNBRequest& request) {
    auto& fetch = static_cast<CNBRequestGetGraphicFile&>(request);
    auto response = StartResponse<CNBRequestGetGraphicFileResp>(request);
    try {
        const CNBString& name = fetch.GetName();
        CNBFileTransferData& transfer = response->GetTransfer();
        transfer.GetCaption() = name;
        // Checked before the name is joined to a folder. A name that fails gets an ordinary answer
        // without a path, not a refusal.
        if (!IsPlainImageName(name)) {
            return response;
        }
        CNBString path;
        GetTempFolder(path);
        path.AppendString(name);
        // A chart of this session comes first. If the joined path is not on the session's list, it
        // is built anew in the server's images folder, so a file of another session in the
        // temporary folder is not found by its name.
        if (!IsTemporaryReportFile(path.GetText())) {
            GetImagesFolder(path);
            path.AppendString(name);
        }
        CNBFile probe(path.GetText());
        // A file that cannot be opened leaves the transfer without a path and the request
        // unrefused, where the download of a result file would answer 16.
        if (probe.OpenRead()) {
            probe.Close();
            transfer.SetPath(path.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleGetGraphicFileRequest");
        response->GetTransfer().Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
