// Pictures drawn by the graph program: the issue workflow (260) and the
// links of one item (352's manager drawn by 347). The graph text goes into a
// listed temporary file and the JPEG beside it at that path + ".jpg", which
// stays listed until the session ends so that 198 can hand it out; dot runs
// with the runner's limits and never under the cache's read lock.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "common/codepage.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "messages/message_texts.h"
#include "messages/reports/report_messages.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/web_workflow_edit.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_diagram.h"
#include "platform/graphviz/dot_runner.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// Into a file made exclusively for this write: never through a link.
bool WriteMadeFile(const CNBString& path, std::string_view bytes) {
    const int fd = ::open(path.GetText(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = wrote > 0;
        done += ok ? static_cast<size_t>(wrote) : 0;
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace

uint8_t CNBUserSession::DrawGraphPicture(const CNBString& graph, CNBString& picture) {
    picture.Empty();
    UnlockDbCache();
    const std::string text = Cp1252ToUtf8(std::string_view(graph.GetText(), graph.GetLength()));
    CNBString description;
    if (!CreateTemporaryReportFile(description)) {
        return 100;
    }
    CNBString drawn;
    uint8_t status = 100;
    if (WriteMadeFile(description, text) && CreateTemporaryFileBeside(description, ".jpg", drawn)) {
        CNBString folder;
        GetTempFolder(folder);
        CNBDotRunner::Settings settings;
        settings.m_strDotPath = m_strDrawingProgram;
        settings.m_strTempBase = folder.GetText();
        settings.m_nTimeoutMs = m_nDrawingTimeoutMs;
        CNBDotRunner runner(settings);
        std::string jpeg;
        const CNBDotRunner::Status result = runner.RenderJpeg(text, jpeg);
        if (result == CNBDotRunner::Status::Ok && WriteMadeFile(drawn, jpeg)) {
            status = 0;
        } else {
            status = 16;
            CNBString line(nb_diagram_texts::kDrawingFailedLog);
            line.Append(CNBDotRunner::GetStatusText(result));
            line.Append(": ");
            line.Append(runner.GetErrorText().c_str());
            LogServerMessage(kLogError, line.GetText());
            DeleteTemporaryReportFile(drawn.GetText());
        }
    }
    DeleteTemporaryReportFile(description.GetText());
    if (status != 0) {
        return status;
    }
    if (IsWebSession()) {
        GetFileNamePart(drawn.GetText(), picture);
    } else {
        picture = drawn;
    }
    return 0;
}

// ------------------------------------------------------------ 260

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRunWorkflowGraphRequest(
    CNBRequest& request) {
    auto& run = static_cast<CNBRequestRunWorkflowGraph&>(request);
    auto response = StartResponse<CNBRequestRunWorkflowGraphResp>(request);
    try {
        if (!HasSecurityRight(125)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNBString graph(run.GetGraph());
        if (graph.IsEmpty()) {
            if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
                Refuse(*response, 106);
                return response;
            }
            const CWorkflow* workflow = nullptr;
            if (IsWebSession()) {
                workflow = GetWorkflowEditObj();
                if (workflow == nullptr) {
                    Refuse(*response, 16, kProcessingErrorText);
                    return response;
                }
            } else {
                workflow = m_lookup.GetWorkflow();
            }
            if (workflow != nullptr) {
                BuildDotGraph(*workflow, graph);
            }
            m_lookup.ReleaseBorrowedLists();
        }
        const uint8_t status = DrawGraphPicture(graph, response->GetImageFile());
        if (status != 0) {
            Refuse(*response, status, status == 16 ? nb_diagram_texts::kWorkflowGraphFailed : "");
        }
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleRunWorkflowGraphRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 347

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGenerateLinkDiagram(CNBRequest& request) {
    auto& generate = static_cast<CNBRequestGenerateLinkDiagram&>(request);
    auto response = StartResponse<CNBRequestGenerateLinkDiagramResp>(request);
    try {
        if (!HasSecurityRight(139)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        std::unique_ptr<CLinkManager> links =
            BuildItemLinkManager(generate.m_nRecordKind, generate.m_nRecordId);
        if (!SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        CNBString graph;
        if (links != nullptr) {
            links->WriteLinkDiagram(&cache->GetLinkDefinitions(), generate.m_nStyle,
                                    generate.m_nRecordKind, generate.m_nRecordId, graph);
        }
        links.reset();
        m_lookup.ReleaseBorrowedLists();
        const uint8_t status = DrawGraphPicture(graph, response->GetImageFile());
        if (status != 0) {
            Refuse(*response, status, status == 16 ? nb_diagram_texts::kLinkDiagramFailed : "");
        }
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleGenerateLinkDiagram");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
