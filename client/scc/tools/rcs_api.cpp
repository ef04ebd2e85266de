/*
 * Answers the provider queries for ComponentSoftware RCS over a connection that stays down here,
 * so the file list, revision and lock queries leave through their guards with a failure value.
 * Behind the guards, a listing is prepared, filled and completed, its entries are fetched one by
 * one, and each entry of a file kind becomes a path in the caller's list. The path and revision
 * readers share two helpers, one that finds tab positions and one that cuts the text between them,
 * and work on a record without any connection.
 */
#include "client/scc/tools/rcs_api.h"

#include "client/scc/scc_paths.h"
#include "client/scc/scc_source_file_list.h"
#include "common/log_hook.h"
#include "common/string_list.h"

namespace nb_rcs_api {

// The positions of the record's tabs, at most `wanted` of them.
int32_t FindTabs(const CNBString& record, int32_t* tabs, int32_t wanted) {
    // The caller's array must have room for `wanted` positions. Only the first `found` entries are
    // written, so callers check the count before they use an index.
    int32_t found = 0;
    for (int32_t i = 0; i < record.GetLength() && found < wanted; ++i) {
        if (record.GetAt(i) == '\t') {
            tabs[found++] = i;
        }
    }
    return found;
}

CNBString Field(const CNBString& record, int32_t begin, int32_t end) {
    CNBString field;
    // Two tabs side by side give begin == end, which is a field that is present but empty.
    if (begin < end) {
        record.CopyMid(field, begin, end - begin, false);
    }
    return field;
}

}  // namespace nb_rcs_api

// ---- the automation connection ----------------------------------------------

CNBRcsComApiWrapper::CNBRcsComApiWrapper(const CNBString& userName) : m_strUserName(userName) {
    // Connecting here means each new wrapper writes its log line once, and IsConnected() is
    // settled before the first query.
    Connect();
}

CNBRcsComApiWrapper::~CNBRcsComApiWrapper() = default;

bool CNBRcsComApiWrapper::Connect() {
    // The server is a Windows automation object; nothing on this platform
    // can create it, so the connection stays down and every call answers
    // its failure value.
    LogServerMessageWithoutMail(kLogInformation,
                                "Unable to connect to the ComponentSoftware RCS automation server "
                                "because automation servers are not available on this platform.");
    m_bConnected = false;
    return false;
}

int32_t CNBRcsComApiWrapper::GetLockStatus(const CNBString&) {
    return 0;
}

bool CNBRcsComApiWrapper::FindFileRecord(const CNBString&, CNBString* record) {
    // Emptied even though the call fails, so a caller that reuses its record does not read an
    // older one.
    if (record != nullptr) {
        record->Empty();
    }
    return false;
}

bool CNBRcsComApiWrapper::PrepareList() {
    return false;
}

bool CNBRcsComApiWrapper::ListFolder(const CNBString&) {
    return false;
}

bool CNBRcsComApiWrapper::CompleteList() {
    return false;
}

int32_t CNBRcsComApiWrapper::GetListCount() {
    return 0;
}

bool CNBRcsComApiWrapper::GetNextListEntry(int16_t* kind, CNBString* record) {
    if (kind != nullptr) {
        *kind = 0;
    }
    if (record != nullptr) {
        record->Empty();
    }
    return false;
}

// ---- the wrapper ------------------------------------------------------------

CNBRCSApi::CNBRCSApi(const CNBString& userName) : m_connection(userName) {}

CNBRCSApi::~CNBRCSApi() = default;

// This query and GetSubProjects fail without touching the list or the result record.
bool CNBRCSApi::GetProjectTree(const CNBString*, CNBStringList*, CSCCIResult*) {
    return false;
}

bool CNBRCSApi::GetSubProjects(const CNBString*, CNBStringList*, CSCCIResult*) {
    return false;
}

bool CNBRCSApi::GetFileList(const CNBString* projectPath, CSCCSourceFileList* files, CSCCIResult*) {
    // Leaves before the list is touched, so entries the caller already has survive a failed query.
    if (!m_connection.IsConnected()) {
        return false;
    }
    // The three steps come before the count is asked for, and the count alone decides what
    // follows.
    m_connection.PrepareList();
    m_connection.ListFolder(projectPath != nullptr ? *projectPath : CNBString());
    m_connection.CompleteList();
    const int32_t count = m_connection.GetListCount();
    for (int32_t i = 0; i < count; ++i) {
        int16_t kind = 0;
        CNBString record;
        m_connection.GetNextListEntry(&kind, &record);
        if (IsFileEntryKind(kind)) {
            AddFileFromRecord(record, files);
        }
    }
    // Counts entries of every kind: a listing with entries but no files among them still answers
    // true.
    return count > 0;
}

bool CNBRCSApi::GetFileRevision(const CNBString* file, CNBString* revision) {
    // Cleared before the checks, so each early return leaves an empty revision rather than the
    // caller's old text.
    if (revision != nullptr) {
        revision->Empty();
    }
    CNBString record;
    // The null check has to come first, because the last condition dereferences the file.
    if (file == nullptr || !m_connection.IsConnected() ||
        !m_connection.FindFileRecord(*file, &record)) {
        return false;
    }
    const CNBString found = GetRevisionFromRecord(record);
    if (revision != nullptr) {
        *revision = found;
    }
    // A record that was found but holds no revision also counts as failure.
    return !found.IsEmpty();
}

int32_t CNBRCSApi::GetLockStatus(const CNBString* file) {
    return file != nullptr && m_connection.IsConnected() ? m_connection.GetLockStatus(*file) : 0;
}

bool CNBRCSApi::AddFileFromRecord(const CNBString& record, CSCCSourceFileList* files) {
    int32_t tabs[3] = {};
    // Without the folder field the record names no path.
    const int32_t found = nb_rcs_api::FindTabs(record, tabs, 3);
    if (record.IsEmpty() || files == nullptr || found < 2) {
        return false;
    }
    CNBString name = nb_rcs_api::Field(record, 0, tabs[0]);
    const CNBString extension = nb_rcs_api::Field(record, tabs[0] + 1, tabs[1]);
    // With just two tabs the folder is the last field and runs to the end of the record.
    const int32_t folderEnd = found >= 3 ? tabs[2] : record.GetLength();
    const CNBString folder = nb_rcs_api::Field(record, tabs[1] + 1, folderEnd);
    // The dot belongs to the extension: "Makefile" with an empty second field stays "Makefile",
    // and "a" with "b.c" becomes "a.b.c".
    if (!extension.IsEmpty()) {
        name += '.';
        name += extension;
    }
    const CNBString path = NBJoinLocalPath(folder, name);
    return files->AddFile(path.GetText(), "");
}

CNBString CNBRCSApi::GetRevisionFromRecord(const CNBString& record) {
    int32_t tabs[6] = {};
    const int32_t found = nb_rcs_api::FindTabs(record, tabs, 6);
    // The revision begins after the fifth tab, tabs[4]. "main\tc\t/p\tx\ty" has four, so it yields
    // a path above but no revision here.
    if (found < 5) {
        return CNBString();
    }
    return nb_rcs_api::Field(record, tabs[4] + 1, found == 6 ? tabs[5] : record.GetLength());
}
