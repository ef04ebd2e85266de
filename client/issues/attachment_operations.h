#pragma once
// The steps the issue window's attachments page and the event dialog's
// attachments tab share: which files the client can show, the checks on a
// chosen file, and viewing, extracting and opening a stored attachment
// through the document. The pages pass their own wording for a missing file
// and the viewer kind that suits them.
//
//     if (NBCheckAttachmentPath(this, path) && !path.isEmpty()) {
//         record.AddFileAttachment(NBNewAttachment(NBFromQString(path).GetText()).release());
//     }
//     NBViewAttachment(doc, *attachment, ENBAttachmentViewer::kWindow,
//                      "File was not found on the server.", this);

#include <memory>
#include <string>

#include <QByteArray>
#include <QList>
#include <QString>

class CFileAttachment;
class CHVDoc;
class QWidget;

constexpr char kAttachmentExtractTitle[] = "Save extracted file as:";
constexpr char kAttachmentOpenTitle[] = "Save and open extracted file as:";
constexpr char kAttachmentTextSaveTitle[] = "Save attachment as:";
constexpr char kAttachmentSaving[] = "Saving file...";
constexpr char kAttachmentWriteFailed[] =
    "Unable to extract the attachment because the file could not be written.";
constexpr char kAttachmentNoProgram[] =
    "Unable to open this attachment.  There is no program available that can handle this type "
    "of file.";
constexpr char kAttachmentOpenFailed[] = "Unable to open this type of attachment.";
constexpr char kAttachmentNameNotStorable[] =
    "The file %s cannot be attached because its name holds characters that cannot be stored.";
// The longest extension a download keeps, so a viewer can tell its kind.
constexpr int kAttachmentMaxExtension = 8;

// ".bmp" ".txt" ".htm" ".html" always; the picture types when QImageReader
// lists them; never ".doc" ".xls" ".ppt" (no office program is embedded).
// Case is ignored.
bool NBCanViewAttachmentFile(const std::string& fileName);
// The same against the given picture formats (QImageReader's names).
bool NBCanViewAttachmentFile(const std::string& fileName, const QList<QByteArray>& imageFormats);
// The chosen path's name part (after the last "/", "\" or ":") may take
// at most kMaxAttachmentFileNameLength Windows-1252 bytes, and the whole path
// must be writable in Windows-1252, or the upload would find no file; each
// refusal shows its message. An empty path (a cancelled dialog) passes.
bool NBCheckAttachmentPath(QWidget* owner, const QString& path);
// A new attachment for the path (Windows-1252): local path, its name part,
// now as modified date, the file's size (0 when unreadable).
std::unique_ptr<CFileAttachment> NBNewAttachment(const std::string& path);

enum class ENBAttachmentViewer {
    kWindow,  // MDI windows (the issue window)
    kDialog,  // modal dialogs (the event dialog's tab)
};
// Shows the attachment by its type: the bitmap viewer, the text preview or
// the HTML viewer; any other type nothing. A new attachment shows its own
// file, kept; a stored one is downloaded into the private folder under a
// generated name ending in its extension, which the viewer deletes on close.
void NBViewAttachment(CHVDoc& doc, CFileAttachment& attachment, ENBAttachmentViewer viewer,
                      const QString& notFoundText, QWidget* owner);
// Downloads a stored attachment and writes it where the person chooses
// (title empty: kAttachmentExtractTitle). True when written; the path goes
// into written when given. Nothing for a new attachment. The download is
// deleted on every way out.
bool NBExtractAttachment(CHVDoc& doc, CFileAttachment& attachment, const QString& title,
                         std::string* written, const QString& notFoundText, QWidget* owner);
// Extracts under kAttachmentOpenTitle, then opens the saved file with the
// desktop's program; a failure says why.
void NBOpenAttachment(CHVDoc& doc, CFileAttachment& attachment, const QString& notFoundText,
                      QWidget* owner);
// The name a download gets in the folder: unique, created empty (0600),
// ending in the attachment's extension when that is 1 to 8 letters or
// digits. Empty when it could not be created.
QString NBAttachmentDownloadName(const QString& folder, const std::string& fileName);
