// The attachment archive files of an old project, copied into the new one.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "server/legacy/pro_db_reader.h"
#include "server/legacy/project_upgrade_walk.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/storage_paths.h"

namespace nb_project_upgrade_attachments {

// Copies a regular file to a new file, never over one that exists; 0 or the
// errno of the step that failed (a partial copy is removed again).
int CopyArchiveFile(const std::string& source, const std::string& destination) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno != 0 ? errno : EINVAL;
        ::close(in);
        return error;
    }
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error != 0) {
            break;
        }
    }
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    if (error != 0) {
        ::unlink(destination.c_str());
    }
    return error;
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace nb_project_upgrade_attachments

namespace {
using namespace nb_project_upgrade_attachments;
using nb_project_upgrade_walk::NBAfterFailure;
using nb_project_upgrade_walk::WalkOldTable;
}  // namespace

bool CVerIndependentNimbraProDB::ConvertAllFileAttachmentArchives(CNimbraDatabase* target) {
    try {
        CNBString sourceFolder;
        CNBString destinationFolder;
        BuildAttachmentDirectoryPath(sourceFolder, m_strDirectory.GetText());
        BuildAttachmentDirectoryPath(destinationFolder, target->GetDatabaseDirectory().GetText());
        if (m_pTblAttachments != nullptr && !FolderExists(destinationFolder.GetText())) {
            MakeFolderLogged(destinationFolder.GetText(), kLogWarning, true);
        }
        bool failed = false;
        // The archive names of the rows before the current one.
        std::set<std::string> namesMet;
        const bool walked = WalkOldTable(
            *this, m_pTblAttachments, "Upgrading defect file attachments %ld of %ld",
            "Upgrading defect file attachments failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CNBString name;
                if (IsAttachmentToBeSkipped() || !GetAttachmentArchiveFileName(name) ||
                    name.IsEmpty()) {
                    return true;
                }
                if (!CHalvornDatabase::IsSafeArchiveName(name.GetText())) {
                    LogUpgradeMessageParts(kLogWarning,
                                           "An attachment archive name that is not a plain file "
                                           "name was not copied:\r\n\t",
                                           name.GetText());
                    return true;
                }
                const std::string file(name.GetText());
                const std::string source = std::string(sourceFolder.GetText()) + file;
                const std::string destination = std::string(destinationFolder.GetText()) + file;
                const int error = CopyArchiveFile(source, destination);
                bool done = error == 0;
                if (error == ENOENT && FolderExists(sourceFolder.GetText())) {
                    LogUpgradeMessageParts(kLogWarning,
                                           "A defect file attachment was not found in the source "
                                           "database.\r\n\t",
                                           source.c_str());
                    done = true;
                } else if (error == ENOENT || error == ENOTDIR) {
                    LogUpgradeMessageParts(kLogWarning,
                                           "Unable to copy a defect file attachment because the "
                                           "path was now found.\r\n\t",
                                           source.c_str());
                    failed = true;
                } else if (error == EACCES || error == EPERM) {
                    LogUpgradeMessageParts(kLogError,
                                           "Unable to copy a defect file attachment due to denied "
                                           "access.\r\n\t",
                                           source.c_str());
                    failed = true;
                } else if (error == ENOSPC || error == EDQUOT) {
                    LogUpgradeMessageParts(kLogError,
                                           "Not enough disk space to copy a defect file attachment "
                                           "to the new location.\r\n\t",
                                           destination.c_str());
                    failed = true;
                } else if (error != 0) {
                    // A name an earlier row named: its copy is already there.
                    if (error == EEXIST && namesMet.count(file) != 0) {
                        done = true;
                    } else {
                        LogUpgradeMessageParts(kLogError,
                                               "Unable to copy a defect file attachment to the "
                                               "new location.\r\n\t",
                                               source.c_str());
                        failed = true;
                    }
                }
                namesMet.insert(file);
                if (done && !failed &&
                    !target->ConvertFileAttachmentOnUpgrade(m_pTblAttachments->GetRecordID(),
                                                            nullptr, 0)) {
                    failed = true;
                }
                return !failed;
            });
        return walked && !failed;
    } catch (...) {
        LogUnexpectedError(kLogError,
                           "CVerIndependentNimbraProDB::ConvertAllFileAttachmentArchives", 0,
                           m_strDirectory.GetText());
        return false;
    }
}
