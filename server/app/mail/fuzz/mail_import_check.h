#pragma once
// One input through the mail import as a mailbox would hand it over: the
// bytes as a RETR answer assembled line by line (cut into reads of several
// sizes, which must all give the same message), then ProcessMessage with an
// importer that records the issue it would save instead of writing a
// project. The fuzz target and the test suite's seeded run share it; memory
// faults are the sanitizers' to catch, the rest comes back as a text
// (empty: nothing wrong).

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/items/file_attachment.h"
#include "server/app/mail/importing_email.h"
#include "server/app/mail/pop_message_reader.h"

namespace nbmailfuzz {

// What the import would have saved.
struct SRecordedIssue {
    std::string subject;
    std::string senderName;
    std::string senderAddress;
    std::string body;
    std::vector<std::string> attachmentNames;
    std::vector<std::string> attachmentBytes;
};

// The import without a project: attachments are read back from their
// temporary files when the issue would be saved.
class CRecordingImporter : public CNBImportingEmail {
public:
    CRecordingImporter() : CNBImportingEmail(nullptr, -1, 4) {}

    bool AddEMailDefectToSystem(const std::string& subject, const std::string& senderName,
                                const std::string& senderAddress, const std::string& body,
                                CFileAttachmentList* attachments) override {
        SRecordedIssue issue{subject, senderName, senderAddress, body, {}, {}};
        for (int32_t i = 1; attachments != nullptr && i <= attachments->GetEntryCount(); ++i) {
            const CFileAttachment* attachment = attachments->GetAt(i);
            issue.attachmentNames.emplace_back(attachment->GetFileName().GetText());
            issue.attachmentBytes.push_back(ReadBack(*attachment));
        }
        m_issues.push_back(std::move(issue));
        return true;
    }
    const std::vector<SRecordedIssue>& Issues() const { return m_issues; }

protected:
    CNimbraDbCache* GetDbCache() override { return nullptr; }
    bool StoreAttachmentFile(CFileAttachment& attachment) override {
        const std::string bytes = ReadBack(attachment);
        m_stored[attachment.GetFileName().GetText()] = bytes;
        attachment.SetArchiveFile("00000001.dat");
        const CNBString name(attachment.GetFileName());
        attachment.SetLocalPath("");
        attachment.SetFileName(name.GetText());
        return true;
    }

private:
    std::string ReadBack(const CFileAttachment& attachment) {
        if (attachment.GetLocalPathString().IsEmpty()) {
            const auto found = m_stored.find(attachment.GetFileName().GetText());
            return found != m_stored.end() ? found->second : std::string();
        }
        std::string bytes;
        if (FILE* file = std::fopen(attachment.GetLocalPathString().GetText(), "rb")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                bytes.append(buffer, n);
            }
            std::fclose(file);
        }
        return bytes;
    }

    std::vector<SRecordedIssue> m_issues;
    std::map<std::string, std::string> m_stored;
};

// The message the reader assembles from the wire bytes in reads of piece bytes.
inline std::string AssembleMail(std::string_view wire, size_t piece, bool& done) {
    CNBPopMessageReader reader(static_cast<int64_t>(wire.size()), 1 << 20);
    size_t used = 0;
    while (used < wire.size() && !reader.IsDone()) {
        const size_t n = std::min(piece, wire.size() - used);
        used += reader.Feed(wire.data() + used, n);
    }
    done = reader.IsDone();
    return reader.GetLongLineLength() == 0 && !reader.IsOverLimit() ? reader.GetMessage()
                                                                    : std::string("(dropped)");
}

inline std::string CheckMailImportBytes(const uint8_t* data, size_t size) {
    const std::string_view wire(reinterpret_cast<const char*>(data), size);
    bool done = false;
    const std::string whole = AssembleMail(wire, wire.size() + 1, done);
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{512}}) {
        bool pieceDone = false;
        if (AssembleMail(wire, piece, pieceDone) != whole || pieceDone != done) {
            return "the message depends on how the reads cut it (" + std::to_string(piece) + ")";
        }
    }
    if (whole.size() > wire.size()) {
        return "the assembled message is larger than what arrived";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nbmailfuzz_" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string fault;
    {
        CRecordingImporter importer;
        importer.SetTempFolder(folder.string().c_str());
        if (!importer.ProcessMessage(whole.data(), whole.size())) {
            fault = "a message stopped the import";
        } else if (importer.Issues().size() > 1) {
            fault = "one message made more than one issue";
        }
        for (const SRecordedIssue& issue : importer.Issues()) {
            for (const std::string& name : issue.attachmentNames) {
                if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
                    name == "..") {
                    fault = "an attachment name that is not a plain file name: " + name;
                }
            }
            if (issue.subject.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
                fault = "a line break or NUL in the subject";
            }
        }
    }
    // Every temporary file is gone once the message is done.
    if (!std::filesystem::is_empty(folder, error)) {
        fault = "a temporary file was left behind";
    }
    std::filesystem::remove_all(folder, error);
    return fault;
}

}  // namespace nbmailfuzz
