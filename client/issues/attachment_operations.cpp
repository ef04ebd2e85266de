/*
 * Views, extracts and opens an issue's attachments, and checks and makes new ones. A stored
 * attachment is first fetched by Retrieve as a temporary file; viewing renames that file and hands
 * it to a viewer, while extracting copies it to the chosen place and deletes it. Opening is an
 * extraction followed by a call to the desktop. The ending of the file name decides the viewer.
 * Retrieve and ExtractTo report failure as an empty path, which their callers test before going
 * on.
 */
#include "client/issues/attachment_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QTemporaryFile>

#include "client/reports/bitmap_preview.h"
#include "client/reports/html_preview.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/program_folders.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/files/nb_file.h"
#include "common/time/date_time.h"
#include "model/items/file_attachment.h"

namespace {

constexpr char kAllFilesFilter[] = "All Files (*)";
constexpr qint64 kCopyBlockBytes = 1024 * 1024;
constexpr size_t kKernelCopyBytes = size_t{1} << 30;

// kHtml also stands for the pictures other than .bmp, which the HTML viewer shows.
enum class EViewKind { kNone, kBitmap, kText, kHtml };

bool EndsWithNoCase(const QString& name, const char* suffix) {
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// After the last "/", "\" or ":": the server's name is never a path here.
QString NamePart(const QString& path) {
    // -1 stands for no separator, and mid(0) then returns the whole text. For "C:\docs\a.txt" the
    // last "\" is at 7 and ":" at 1, so the larger wins and the part from 8 on is "a.txt".
    qsizetype at = -1;
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')}) {
        at = std::max(at, path.lastIndexOf(separator));
    }
    return path.mid(at + 1);
}

QString DisplayName(const CFileAttachment& attachment) {
    // "." and ".." name folders, not files; they become empty, which ViewKindOf answers with kNone
    // and the save dialog gets as its suggested name.
    const QString name = NamePart(NBToQString(attachment.GetFileName()));
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

EViewKind ViewKindOf(const QString& name) {
    // .bmp and .txt must be tested first: NBCanViewAttachmentFile accepts them too, and they would
    // end up in the HTML viewer.
    if (EndsWithNoCase(name, ".bmp")) {
        return EViewKind::kBitmap;
    }
    if (EndsWithNoCase(name, ".txt")) {
        return EViewKind::kText;
    }
    return NBCanViewAttachmentFile(NBFromQString(name).GetText()) ? EViewKind::kHtml
                                                                  : EViewKind::kNone;
}

void Warn(const QString& text) {
    NBMessageBox(NBFromQString(text), kMbOk | kMbIconExclamation);
}

// The download's path, empty when none came; the attachment forgets it, as
// the caller now answers for the file.
QString Retrieve(CHVDoc& doc, CFileAttachment& attachment) {
    doc.RetrieveArchivedFile(attachment);
    const QString path = NBToQString(attachment.GetRetrievedPath());
    attachment.SetRetrievedPath("");
    return path;
}

QString PrivateFolder(CHVDoc& doc) {
    auto* document = dynamic_cast<CDBDoc*>(&doc);
    return NBToQString(
        (document != nullptr ? document->GetTempFolder() : NBGetPrivateTempFolder()).c_str());
}

// The download under a name that tells its kind; the download itself when
// it cannot be moved (it still lies in the private folder).
QString MoveDownload(CHVDoc& doc, const QString& download, const QString& name) {
    const QString folder = PrivateFolder(doc);
    // NBAttachmentDownloadName creates the file to reserve the name, so a target that is not empty
    // already exists on disk.
    const QString target = folder.isEmpty()
                               ? QString()
                               : NBAttachmentDownloadName(folder, NBFromQString(name).GetText());
    if (target.isEmpty()) {
        return download;
    }
    CNBFile file(NBFromQString(download).GetText());
    if (!file.MoveTo(NBFromQString(target).GetText(), false)) {
        // The placeholder made above would otherwise stay behind in the private folder after a
        // failed move.
        QFile::remove(target);
        return download;
    }
    return target;
}

// The kernel copies between the two files where it can; false when it
// cannot here (another file system kind, say) and nothing was copied.
// failed: a copy that broke off.
bool KernelCopy(int from, int to, bool& failed) {
    bool copied = false;
    for (;;) {
        // Null offsets make the kernel use and advance both files' own positions, so each call
        // carries on where the last one stopped. A 2.5 GiB file takes at least three calls that
        // copy and a last one that returns 0.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kKernelCopyBytes, 0);
        if (n > 0) {
            copied = true;
            continue;
        }
        if (n == 0) {
            // Some kernels answer 0 across file systems for a file that is
            // not empty: the blocks then copy it.
            struct stat status {};
            return copied || (::fstat(from, &status) == 0 && status.st_size == 0);
        }
        if (errno == EINTR) {
            continue;
        }
        const bool unsupported =
            errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
        // Falling back to blocks is right only while nothing was copied. EXDEV on the first call
        // leaves failed false, so CopyDownload tries BlockCopy; ENOSPC, or EXDEV after some data,
        // sets it and the save ends.
        failed = copied || !unsupported;
        return false;
    }
}

bool BlockCopy(QFile& source, QSaveFile& target) {
    std::vector<char> block(kCopyBlockBytes);
    for (;;) {
        const qint64 n = source.read(block.data(), kCopyBlockBytes);
        if (n <= 0) {
            return n == 0;
        }
        if (target.write(block.data(), n) != n) {
            return false;
        }
    }
}

// Whole or nothing: QSaveFile leaves no half file behind.
bool CopyDownload(const QString& from, const QString& to) {
    QFile source(from);
    QSaveFile target(to);
    // Unbuffered, since KernelCopy works on the bare handles: data held in a Qt buffer would be
    // out of step with the file positions.
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    bool failed = false;
    if (!KernelCopy(source.handle(), target.handle(), failed) &&
        (failed || !BlockCopy(source, target))) {
        // After cancelWriting the commit below returns false and discards the temporary file, so a
        // file already at the target stays as it was.
        target.cancelWriting();
    }
    if (!target.commit()) {
        return false;
    }
    // Replacing a file keeps its mode: a saved attachment never runs.
    const QFileDevice::Permissions mode = QFile::permissions(to);
    constexpr QFileDevice::Permissions kRun = QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Done after the commit, when the final file is in place: mode 0755 becomes 0644, and 0600 is
    // left untouched.
    if ((mode & kRun) != 0) {
        QFile::setPermissions(to, mode & ~kRun);
    }
    return true;
}

// The saved path, empty when nothing was written (the reason shown).
QString ExtractTo(CHVDoc& doc, const CFileAttachment& attachment, const QString& title,
                  const QString& notFoundText, QWidget* owner) {
    // No archive file means the attachment is new and not stored yet, so there is nothing to fetch
    // and no message.
    if (attachment.GetArchiveFile().IsEmpty()) {
        return {};
    }
    // The window, and the attachment with it, can close while the dialog
    // runs: from here on only the copy is used.
    CFileAttachment copy(attachment);
    const QString path = NBDesktop().GetSaveFileName(
        owner, title.isEmpty() ? QString::fromLatin1(kAttachmentExtractTitle) : title,
        DisplayName(copy), QString::fromLatin1(kAllFilesFilter));
    if (path.isEmpty()) {
        return {};
    }
    std::unique_ptr<CNBProgressDialog> progress = CreateProgressDialog(kAttachmentSaving);
    const QString download = Retrieve(doc, copy);
    if (download.isEmpty()) {
        // The progress dialog goes before the message box comes, so the two are not up together.
        progress.reset();
        Warn(notFoundText);
        return {};
    }
    const bool copied = CopyDownload(download, path);
    QFile::remove(download);
    progress.reset();
    if (!copied) {
        Warn(QString::fromLatin1(kAttachmentWriteFailed));
        return {};
    }
    return path;
}

}  // namespace

bool NBCanViewAttachmentFile(const std::string& fileName) {
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return NBCanViewAttachmentFile(fileName, formats);
}

bool NBCanViewAttachmentFile(const std::string& fileName, const QList<QByteArray>& imageFormats) {
    const QString name = NBToQString(fileName.c_str());
    for (const char* always : {".bmp", ".txt", ".htm", ".html"}) {
        if (EndsWithNoCase(name, always)) {
            return true;
        }
    }
    // The first matching ending decides. With the formats "jpeg" and "png", "Scan.JPG" is looked
    // up as "jpeg" and passes, while "plan.tif" is looked up as "tiff" and fails.
    const struct {
        const char* suffix;
        const char* format;
    } pictures[] = {{".jpg", "jpeg"}, {".jpeg", "jpeg"}, {".gif", "gif"},
                    {".png", "png"},  {".tif", "tiff"},  {".tiff", "tiff"}};
    for (const auto& picture : pictures) {
        if (EndsWithNoCase(name, picture.suffix)) {
            return imageFormats.contains(QByteArray(picture.format));
        }
    }
    return false;
}

bool NBCheckAttachmentPath(QWidget* owner, const QString& path) {
    (void)owner;
    if (NBCp1252Length(NamePart(path)) > kMaxAttachmentFileNameLength) {
        CNBString text;
        NBMessageBox(GetAttachmentNameTooLongMessage(&text), kMbOk | kMbIconExclamation);
        return false;
    }
    // The path goes to Windows-1252 and back; a character the code page lacks does not come back
    // the same, so the texts differ.
    if (NBToQString(NBFromQString(path)) != path) {
        Warn(QString::fromLatin1(kAttachmentNameNotStorable)
                 .replace(QLatin1String("%s"), NamePart(path)));
        return false;
    }
    return true;
}

std::unique_ptr<CFileAttachment> NBNewAttachment(const std::string& path) {
    auto attachment = std::make_unique<CFileAttachment>(path.c_str());
    attachment->SetLocalPath(path.c_str());
    attachment->SetDateModified(CHVDateTime(CHVBaseDateTime::kKindNow));
    return attachment;
}

QString NBAttachmentDownloadName(const QString& folder, const std::string& fileName) {
    const QString name = NBToQString(fileName.c_str());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    // The extension becomes part of a file name on this machine, so only short ASCII ones are
    // taken over. "Report.Final.PDF" gives "pdf"; "c++", nine letters or a name without a dot
    // leave the download without an ending.
    const bool plain = !extension.isEmpty() && extension.size() <= kAttachmentMaxExtension &&
                       std::all_of(extension.cbegin(), extension.cend(), [](QChar c) {
                           return c.unicode() < 0x80 && c.isLetterOrNumber();
                       });
    QTemporaryFile file(folder + QStringLiteral("/NBaXXXXXX") +
                        (plain ? QLatin1Char('.') + extension : QString()));
    // Without this the file would be deleted when the object goes out of scope, and the name would
    // no longer be reserved for MoveDownload.
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    return file.fileName();
}

void NBViewAttachment(CHVDoc& doc, CFileAttachment& attachment, ENBAttachmentViewer viewer,
                      const QString& notFoundText, QWidget* owner) {
    const QString name = DisplayName(attachment);
    // The kind is settled from the name before the download, so a type that cannot be shown costs
    // no transfer.
    const EViewKind kind = ViewKindOf(name);
    if (kind == EViewKind::kNone) {
        return;
    }
    // A new attachment's file is the person's own: shown where it lies, kept.
    const bool downloaded = !attachment.GetArchiveFile().IsEmpty();
    QString path = NBToQString(attachment.GetLocalPathString());
    if (downloaded) {
        const QString download = Retrieve(doc, attachment);
        if (download.isEmpty()) {
            Warn(notFoundText);
            return;
        }
        path = MoveDownload(doc, download, name);
    }
    const CNBString title = NBFromQString(name);
    const CNBString file = NBFromQString(path);
    const bool window = viewer == ENBAttachmentViewer::kWindow;
    // The downloaded flag tells the viewer whose file it shows: true for a download, which goes
    // when the viewer closes, false for the person's own file, which must stay.
    switch (kind) {
        case EViewKind::kBitmap:
            if (window) {
                OpenBitmapPreviewWindow(title.GetText(), file.GetText(), downloaded);
            } else {
                ShowBitmapPreview(title.GetText(), file.GetText(), downloaded);
            }
            break;
        case EViewKind::kText: {
            CNBString error;
            const bool shown =
                window ? OpenTextPreview(kAttachmentTextSaveTitle, title.GetText(), file.GetText(),
                                         downloaded, &error)
                       : ShowTextPreviewDialog(kAttachmentTextSaveTitle, title.GetText(),
                                               file.GetText(), downloaded, &error, owner);
            if (!shown) {
                NBMessageBox(error, kMbOk | kMbIconExclamation);
            }
            break;
        }
        case EViewKind::kHtml:
            if (window) {
                OpenHtmlPreviewWindow(title.GetText(), file.GetText(), downloaded, true);
            } else {
                ShowHtmlPreview(title.GetText(), file.GetText(), downloaded, true, false);
            }
            break;
        case EViewKind::kNone:
            break;
    }
}

bool NBExtractAttachment(CHVDoc& doc, CFileAttachment& attachment, const QString& title,
                         std::string* written, const QString& notFoundText, QWidget* owner) {
    // Cleared first, so a cancelled or failed extraction never leaves an old path in the caller's
    // string.
    if (written != nullptr) {
        written->clear();
    }
    const QString path = ExtractTo(doc, attachment, title, notFoundText, owner);
    if (path.isEmpty()) {
        return false;
    }
    if (written != nullptr) {
        *written = NBFromQString(path).GetText();
    }
    return true;
}

void NBOpenAttachment(CHVDoc& doc, CFileAttachment& attachment, const QString& notFoundText,
                      QWidget* owner) {
    const QString path =
        ExtractTo(doc, attachment, QString::fromLatin1(kAttachmentOpenTitle), notFoundText, owner);
    // ExtractTo has already shown any reason there was; a cancelled dialog or a new attachment
    // ends here silently.
    if (path.isEmpty()) {
        return;
    }
    // The saved file stays where the person put it, even when no program opens it.
    switch (NBDesktop().OpenFileWithResult(path)) {
        case ENBOpenFileResult::kOpened:
            break;
        case ENBOpenFileResult::kNoProgram:
            Warn(QString::fromLatin1(kAttachmentNoProgram));
            break;
        case ENBOpenFileResult::kFailed:
            Warn(QString::fromLatin1(kAttachmentOpenFailed));
            break;
    }
}
