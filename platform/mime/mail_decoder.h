#pragma once
// The decoders the import by mail uses: each takes a whole message, accepts
// or refuses it, and then offers its plain-text body, its attachments' names
// and types, and each attachment decoded. The message must outlive the
// decoder (attachments are decoded from it on demand).
//
//     CNBMimeDecoder decoder;
//     if (decoder.Load(message) == kMimeSuccess) {
//         body = decoder.GetPlainText();
//         for (int32_t i = 0; i < decoder.GetAttachmentCount(); ++i) ...
//     }

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mime/mime_result.h"
#include "platform/mime/mime_transfer.h"

// A mail's parts past this many are not read: each costs far more memory
// than the few bytes a hostile mail needs to write one.
constexpr size_t kMailDecoderMaxParts = 10000;

struct NBMailAttachmentInfo {
    std::string m_strName;  // as the mail gives it (Windows-1252, not yet made safe)
    std::string m_strType;  // media type in lower case, "text/html"; without parameters
};

class CNBMailDecoder {
public:
    virtual ~CNBMailDecoder() = default;

    // kMimeSuccess when the message is of this decoder's form and its
    // structure could be read; any other result refuses it.
    virtual int32_t Load(std::string_view message) = 0;

    // The plain-text body in Windows-1252, NUL bytes turned into "?".
    bool HasPlainText() const { return m_bHasPlainText; }
    const std::string& GetPlainText() const { return m_strPlainText; }

    int32_t GetAttachmentCount() const { return static_cast<int32_t>(m_parts.size()); }
    // kMimeSuccess or kMimeIndexOutOfRange.
    int32_t GetAttachmentInfo(int32_t index, NBMailAttachmentInfo& info) const;
    // The attachment's bytes, transfer encoding undone, as they are otherwise.
    int32_t DecodeAttachment(int32_t index, CNBMimeSink& sink) const;
    // Opens an existing file (no link followed), truncates it and decodes into it.
    int32_t DecodeAttachmentToFile(int32_t index, const std::string& path) const;

    // A text part named a charset iconv does not know; the caller logs it
    // once per mail, naming GetUnknownCharset().
    bool HasUnknownCharset() const { return !m_strUnknownCharset.empty(); }
    const std::string& GetUnknownCharset() const { return m_strUnknownCharset; }

protected:
    struct Part {
        NBMailAttachmentInfo m_info;
        std::string_view m_data;    // the encoded bytes inside the message
        std::string m_strEncoding;  // transfer encoding in lower case; empty: none
    };
    void Reset();

    bool m_bHasPlainText = false;
    std::string m_strPlainText;
    std::vector<Part> m_parts;
    std::string m_strUnknownCharset;
};

// MIME: a message with "MIME-Version" or a multipart Content-Type. The first
// text/plain leaf that is not an attachment is the body; every other leaf is
// an attachment (an HTML body comes as "text/html" without a name). Nesting
// is followed to a bounded depth, and a part without its closing boundary
// runs to the data's end.
class CNBMimeDecoder : public CNBMailDecoder {
public:
    int32_t Load(std::string_view message) override;
};

// uuencode: a message whose body holds at least one "begin <mode> <name>" ...
// "end" block. Each block is an attachment of type "application/octet-stream";
// the body text around the blocks is the plain text.
class CNBUUDecoder : public CNBMailDecoder {
public:
    int32_t Load(std::string_view message) override;
};
