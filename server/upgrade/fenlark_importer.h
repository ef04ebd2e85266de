#pragma once
// The import of one bug file into a project: the file is read
// (LoadBugInfo), then an issue with one reported-by record is built and
// saved, and a sender not yet known becomes a customer (ImportBugReport).
// A file arrives from a client's session, the incoming folder or a mail;
// the mode says which, for the messages.
//
//     CNBString message;
//     if (!ImportFenlarkFileForSession(projectId, path, userId, message, name, signature,
//                                      maxAttachmentBytes)) {
//         response.SetMessageText(message.GetText());
//     }

#include <cstdint>

#include "common/nb_string.h"
#include "server/upgrade/fenlark_file.h"

class CElectronicSignature;
class CFileAttachment;
class CNimbraDbCache;

class CFenlarkImporter {
public:
    static constexpr int16_t kModeSession = 1;
    static constexpr int16_t kModeFolder = 3;
    static constexpr int16_t kModeMail = 4;
    // The longest summary an issue keeps.
    static constexpr int32_t kSummaryMaxChars = 255;

    CFenlarkImporter() = default;

    // The entered-by user (-1 for none), where the file came from and its
    // name for messages.
    void SetSource(int32_t userId, int16_t mode, const char* fileName);
    // The largest attachment read into memory; a longer one is refused
    // before it is allocated.
    void SetMaxAttachmentBytes(int64_t limit) { m_nMaxAttachmentBytes = limit; }

    // Reads the file at path; true when it was a bug file read to its end
    // tag (a damaged block is logged and reading goes on).
    bool LoadBugInfo(const char* path, SFenlarkBugFile& file);
    // The same over an open file.
    bool LoadBugInfoFromFile(CNBFile& file, SFenlarkBugFile& out);
    // Builds and saves the issue; true when it was saved. mailBody and
    // extraAttachment may be null (the record takes a copy of the latter).
    bool ImportBugReport(int32_t projectId, const char* path, const char* mailBody,
                         const CFileAttachment* extraAttachment,
                         const CElectronicSignature* signature);

    const CNBString& GetMessage() const { return m_strMessage; }
    bool WasErrorReported() const { return m_bErrorReported; }

private:
    // In session mode the message, otherwise a log line with the mode's prefix.
    void ReportError(const char* text, int32_t errorNumber, bool warning);
    bool ImportIntoCache(CNimbraDbCache& cache, const char* path, const char* mailBody,
                         const CFileAttachment* extraAttachment,
                         const CElectronicSignature* signature);

    int32_t m_nUserId = -1;
    int16_t m_nMode = kModeSession;
    CNBString m_strMessage;
    CNBString m_strFileName;
    CNBString m_strDbDirectory;
    int64_t m_nMaxAttachmentBytes = int64_t{256} << 20;
    bool m_bErrorReported = false;
};

// A client's bug file (mode 1): false with the importer's message when
// nothing was imported.
bool ImportFenlarkFileForSession(int32_t projectId, const char* path, int32_t userId,
                                 CNBString& message, const char* fileName,
                                 const CElectronicSignature* signature, int64_t maxAttachmentBytes);
