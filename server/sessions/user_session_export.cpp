// The export of a client (122): the interchange file of the chosen kinds of
// record, written under the session's read lock into a file of its own in
// the temporary folder and handed to the response, which deletes it once
// sent.

#include <string>

#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "model/items/tracked_item.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/xml/xml_output_file.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;
using namespace nb_import_export_texts;

namespace {

constexpr int32_t kExportRight = 107;

// The export file, written in large pieces: the writer hands it one element
// at a time. A piece that does not go whole fails the write that sent it,
// and Flush answers whether everything reached the file.
class CExportFile : public CNBFile {
public:
    explicit CExportFile(const char* path) : CNBFile(path) { m_pending.reserve(kPieceBytes); }
    ~CExportFile() override = default;

    int32_t Write(const void* memory, int32_t n) override {
        if (n <= 0) {
            return n;
        }
        m_pending.append(static_cast<const char*>(memory), static_cast<size_t>(n));
        return m_pending.size() >= kPieceBytes && !Flush() ? -1 : n;
    }
    bool Flush() {
        const auto n = static_cast<int32_t>(m_pending.size());
        const bool whole = n == 0 || CNBFile::Write(m_pending.data(), n) == n;
        m_pending.clear();
        m_bFailed = m_bFailed || !whole;
        return !m_bFailed;
    }

private:
    static constexpr size_t kPieceBytes = size_t{1} << 20;
    std::string m_pending;
    bool m_bFailed = false;
};

// The temporary file of an export, deleted unless the response took it.
class CExportFileGuard {
public:
    explicit CExportFileGuard(CNBFile& file) : m_file(file) {}
    ~CExportFileGuard() {
        if (!m_bHandedOn) {
            m_file.Delete();
        }
    }
    void HandOn() { m_bHandedOn = true; }

private:
    CNBFile& m_file;
    bool m_bHandedOn = false;
};

// The view right of an exported kind; 0 for a kind the export does not write.
int32_t ExportViewRight(int32_t kind) {
    switch (kind) {
        case kItemKindDefect:
            return 2;
        case kItemKindUser:
            return 6;
        case kItemKindCustomer:
            return 57;
        case kItemKindSystem:
            return 15;
        default:
            return 0;
    }
}

// The export request's own refusal, or null.
const char* CheckExportRequest(const CNBRequestExportRecords& request) {
    const CAdvDynamicArray* tables = request.GetTables();
    const bool noTables = tables == nullptr || tables->GetCount() == 0;
    if (!request.GetSelectedOnly()) {
        return noTables ? kNoTables : nullptr;
    }
    if (noTables) {
        return kNoSelectedTable;
    }
    if (tables->GetCount() > 1) {
        return kSeveralSelectedTables;
    }
    if (request.GetIds() == nullptr || request.GetIds()->GetCount() == 0) {
        return kNoSelectedRecords;
    }
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------ 122

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleExportRecordsRequest(
    CNBRequest& request) {
    auto& exportRequest = static_cast<CNBRequestExportRecords&>(request);
    auto response = StartResponse<CNBRequestExportRecordsResp>(request);
    try {
        if (!HasSecurityRight(kExportRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (const char* refusal = CheckExportRequest(exportRequest)) {
            Refuse(*response, 16, refusal);
            return response;
        }
        const CAdvDynamicArray& kinds = *exportRequest.GetTables();
        for (ArrayIndexT i = 1; i <= kinds.GetCount(); ++i) {
            const int32_t right = ExportViewRight(static_cast<int32_t>(kinds.GetValue(i)));
            if (right == 0 || !HasSecurityRight(right)) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        CNBString path;
        if (MakeTempFileName(path) == 0) {
            Refuse(*response, 16, kNoTempName);
            return response;
        }
        CExportFile file(path.GetText());
        CExportFileGuard guard(file);
        if (!file.Open(0)) {
            Refuse(*response, 16, kTempNotOpened);
            return response;
        }
        const CAdvDynamicArray* selected =
            exportRequest.GetSelectedOnly() ? exportRequest.GetIds() : nullptr;
        CXMLOutputFile writer(&file, *cache, selected, exportRequest.GetExportOption() != 0,
                              &GetFieldSecurity(), nullptr, &GetSecurity(), nullptr, false, nullptr,
                              false);
        auto wanted = [&kinds](int32_t kind) { return kinds.FindValue(kind) != 0; };
        int32_t written = 0;
        bool failed = !writer.WriteFileHeader();
        auto add = [&](int32_t count) {
            failed = failed || count < 0;
            written += count > 0 ? count : 0;
        };
        if (wanted(kItemKindSystem)) {
            add(writer.WriteTestConfigs());
        }
        if (wanted(kItemKindUser)) {
            add(writer.WriteUsers());
        }
        if (wanted(kItemKindCustomer)) {
            add(writer.WriteCustomers());
        }
        if (wanted(kItemKindDefect)) {
            add(writer.WriteDefectsWithSecurity(IsGroupOwnIssuesOnly(), GetUserRecordID(),
                                                GetGroupFilterId()));
        }
        failed = !writer.WriteFileFooter() || failed || writer.HasFailed();
        failed = !file.Flush() || failed;
        file.Close();
        UnlockDbCache();
        if (failed) {
            Refuse(*response, 16, kExportFailed);
            return response;
        }
        if (written == 0) {
            Refuse(*response, 16, kNothingExported);
            return response;
        }
        response->SendTemporaryCopy(path.GetText());
        guard.HandOn();
    } catch (...) {
        LogHandlerException("HandleExportRecordsRequest");
        Refuse(*response, 16, kExportFailed);
    }
    return response;
}
