// The files a session's reports and pictures write. They all lie in the
// server's temporary folder and are put on the session's list, which is the
// only set of server paths a client may later fetch; the list's files are
// deleted when the session ends.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "server/sessions/user_session.h"
#include "serverbase/database/server_db_host.h"

namespace {

void AppendSeparator(CNBString& folder) {
    if (folder.IsEmpty() || folder.GetText()[folder.GetLength() - 1] != '/') {
        folder.AppendChar('/');
    }
}

}  // namespace

void CNBUserSession::GetTempFolder(CNBString& folder) {
    GetServerDbHost().GetTempFolder(folder);
    if (folder.IsEmpty()) {
        folder = ".";
    }
    AppendSeparator(folder);
}

void CNBUserSession::GetImagesFolder(CNBString& folder) {
    GetServerDbHost().GetAppDirectory(folder);
    AppendSeparator(folder);
    folder.Append("images/");
}

bool CNBUserSession::CreateTemporaryReportFile(CNBString& path) {
    CNBString folder;
    GetTempFolder(folder);
    if (MakeTempFileName(path, folder.GetText()) == 0) {
        path.Empty();
        return false;
    }
    if (!m_temporaryReportFiles.AddText(path.GetText())) {
        ::unlink(path.GetText());
        path.Empty();
        return false;
    }
    return true;
}

bool CNBUserSession::CreateTemporaryFileBeside(const CNBString& path, const char* suffix,
                                               CNBString& beside) {
    beside = path;
    beside.Append(suffix);
    // Exclusive: a name someone placed there first is never written through.
    const int fd = ::open(beside.GetText(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd == -1) {
        beside.Empty();
        return false;
    }
    ::close(fd);
    if (!m_temporaryReportFiles.AddText(beside.GetText())) {
        ::unlink(beside.GetText());
        beside.Empty();
        return false;
    }
    return true;
}

void CNBUserSession::DeleteTemporaryReportFile(const char* path) {
    try {
        if (path == nullptr) {
            return;
        }
        const CNBString copy(path);  // path may be the listed string itself
        ::unlink(copy.GetText());
        m_temporaryReportFiles.RemoveText(copy.GetText());
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "DeleteTemporaryReportFile",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
    }
}

bool CNBUserSession::IsTemporaryReportFile(const char* path) const {
    ArrayIndexT index = 0;
    return path != nullptr && *path != '\0' && m_temporaryReportFiles.Find(path, false, index);
}

void CNBUserSession::DeleteTemporaryReportFiles() {
    try {
        for (ArrayIndexT i = m_temporaryReportFiles.GetCount(); i >= 1; --i) {
            if (const CNBString* path = m_temporaryReportFiles.GetAt(i)) {
                ::unlink(path->GetText());
            }
        }
        m_temporaryReportFiles.DeleteAll();
    } catch (...) {
        CNBString text;
        text.Format(300, "Exception encountered in %s for client %s.", "DeleteTemporaryReportFiles",
                    GetClientAddress().GetText());
        LogServerMessage(kLogError, text.GetText());
    }
}
