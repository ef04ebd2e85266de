/*
 * Splits a mail into Windows-1252 plain text and a list of attachments that stay transfer-encoded
 * until someone asks for them. CNBMimeDecoder::Load walks the multipart tree with CNBMimeWalker,
 * while CNBUUDecoder::Load scans a plain body for "begin" to "end" blocks; both fill the same base
 * class members. DecodeAttachment later picks the transfer decoding from the encoding name stored
 * with the part. A Load must succeed before the accessors have anything to give, and a refused
 * mail leaves the decoder empty.
 */
#include "platform/mime/mail_decoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/mime/mime_charset.h"
#include "platform/mime/mime_header.h"
#include "platform/mime/mime_text.h"

namespace {

// "begin", a blank, three or four octal digits, a blank and the file's name.
bool ParseUUBegin(std::string_view line, std::string& name) {
    if (!nbmime::AsciiStartsNoCase(line, "begin ")) {
        return false;
    }
    size_t i = 6;
    while (i < line.size() && line[i] >= '0' && line[i] <= '7') {
        ++i;
    }
    // The prefix takes 6 characters, so an index of 9 or 10 means three or four digits: "begin 644
    // a.txt" stops at 9, "begin 0644 a.txt" at 10. The size test must come before line[i] is read.
    if (i < 9 || i > 10 || i >= line.size() || line[i] != ' ') {
        return false;
    }
    name = nbmime::Trim(line.substr(i + 1));
    return true;
}

// The lines between "begin" and "end" of a uuencoded block, decoded.
int32_t DecodeUULines(std::string_view block, CNBMimeSink& sink) {
    std::string bytes;
    nbmime::CLineReader lines(block);
    std::string_view line;
    std::string name;
    // Skips up to and including the "begin" line, so the block passed in must still contain it.
    // Without one the loop uses up the lines and nothing is decoded.
    while (lines.Next(line) && !ParseUUBegin(line, name)) {
    }
    while (lines.Next(line) && line != "end") {
        // A line that is not uuencoded data (a blank one a mailer added)
        // carries nothing.
        NBUUDecodeLine(line, bytes);
        // Decoded lines gather in one buffer that is handed on from 64 KiB upwards, which bounds
        // memory and avoids a write per line.
        if (bytes.size() >= 65536) {
            if (!sink.Write(bytes.data(), bytes.size())) {
                return kMimeDataSourceWriteError;
            }
            bytes.clear();
        }
    }
    return sink.Write(bytes.data(), bytes.size()) ? kMimeSuccess : kMimeDataSourceWriteError;
}

// Compares exactly, so the name must already be in lower case; both callers of the header value
// see to that. An empty name stands for an absent field.
bool IsIdentityEncoding(const std::string& encoding) {
    return encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
}

bool IsUUEncoding(const std::string& encoding) {
    return encoding == "x-uuencode" || encoding == "x-uue" || encoding == "uuencode" ||
           encoding == "uue";
}

// An encoding it does not know writes nothing and gives kMimeUnknownEncoding, which lets
// DecodeText refuse the part.
int32_t DecodeTransfer(std::string_view data, const std::string& encoding, CNBMimeSink& sink) {
    if (IsIdentityEncoding(encoding)) {
        return sink.Write(data.data(), data.size()) ? kMimeSuccess : kMimeDataSourceWriteError;
    }
    if (encoding == "base64") {
        return NBMimeBase64Decode(data, sink);
    }
    if (encoding == "quoted-printable") {
        return NBMimeQuotedPrintableDecode(data, sink);
    }
    if (IsUUEncoding(encoding)) {
        return DecodeUULines(data, sink);
    }
    return kMimeUnknownEncoding;
}

// Text of a part in Windows-1252 with its NUL bytes as "?"; false when its
// transfer encoding is unknown.
bool DecodeText(std::string_view data, const std::string& encoding, const std::string& charset,
                std::string& text, std::string& unknownCharset) {
    std::string raw;
    CNBMimeStringSink sink(raw);
    // Returning before the output is touched lets AddLeaf keep such a part as an attachment
    // instead.
    if (DecodeTransfer(data, encoding, sink) != kMimeSuccess) {
        return false;
    }
    NBCharsetResult converted = NBCharsetToCp1252(charset, raw);
    // The first unknown charset of the mail is kept; later ones do not replace it. The converted
    // text is used either way.
    if (converted.m_bUnknownCharset && unknownCharset.empty()) {
        unknownCharset = charset;
    }
    text = std::move(converted.m_text);
    nbmime::NulsToQuestionMarks(text);
    return true;
}

// What a part's header says about it.
struct NBMimeEntity {
    std::string m_strType;  // "text/plain", lower case
    std::string m_strContentType;
    std::string m_strEncoding;  // lower case
    std::string m_strCharset;
    std::string m_strName;  // Windows-1252
    // Set by an "attachment" disposition or by any file name.
    bool m_bAttachment = false;
    // A view into the mail text, still transfer-encoded, so it is valid no longer than that text.
    std::string_view m_body;
};

NBMimeEntity ReadEntity(std::string_view text, std::string* unknownCharset) {
    NBMimeEntity entity;
    const NBMimeHeaderSplit split = NBMimeSplitHeader(text);
    entity.m_body = text.substr(split.m_nBodyOffset);
    std::string disposition;
    bool hasType = false, hasEncoding = false, hasDisposition = false;
    // One pass over the fields; the first of each name counts.
    NBMimeVisitHeaderFields(split.m_block, [&](std::string_view name, std::string& value) {
        // The flags, not the strings, record that a field was seen, so a first field with an empty
        // value still shuts out a later one.
        if (!hasType && nbmime::AsciiEqualNoCase(name, "Content-Type")) {
            hasType = true;
            entity.m_strContentType = std::move(value);
        } else if (!hasEncoding && nbmime::AsciiEqualNoCase(name, "Content-Transfer-Encoding")) {
            hasEncoding = true;
            entity.m_strEncoding = nbmime::AsciiLowerCopy(value);
        } else if (!hasDisposition && nbmime::AsciiEqualNoCase(name, "Content-Disposition")) {
            hasDisposition = true;
            disposition = std::move(value);
        }
        return !(hasType && hasEncoding && hasDisposition);
    });
    if (hasType) {
        const std::string_view value = entity.m_strContentType;
        // Without a ";" find gives npos and substr takes the whole value; "Text/HTML;
        // charset=utf-8" becomes "text/html".
        entity.m_strType = nbmime::AsciiLowerCopy(nbmime::Trim(value.substr(0, value.find(';'))));
        NBMimeHeaderParameter(value, "charset", entity.m_strCharset);
    }
    // A missing type, or one without a slash such as "text", counts as plain text; a charset read
    // above is kept.
    if (entity.m_strType.empty() || entity.m_strType.find('/') == std::string::npos) {
        entity.m_strType = "text/plain";
    }
    std::string name;
    if (hasDisposition) {
        entity.m_bAttachment = nbmime::AsciiStartsNoCase(nbmime::Trim(disposition), "attachment");
        NBMimeHeaderParameter(disposition, "filename", name);
    }
    // The disposition's "filename" wins over the "name" of the content type.
    if (name.empty() && hasType) {
        NBMimeHeaderParameter(entity.m_strContentType, "name", name);
    }
    if (!name.empty()) {
        entity.m_strName = NBMimeDecodeHeaderWords(name, unknownCharset);
        // A named part is an attachment even when its disposition is "inline", which keeps a named
        // text file from being taken as the message text.
        entity.m_bAttachment = true;
    }
    return entity;
}

// Where the delimiter line "--boundary" next starts at a line start in
// text[from, ...), and whether it closes ("--boundary--"); npos when none.
size_t FindDelimiter(std::string_view text, const std::string& delimiter, size_t from,
                     bool* closing, size_t* after) {
    // The closing flag is also written for lines that are then rejected, so it has a meaning only
    // together with a returned position.
    size_t at = from;
    while ((at = text.find(delimiter, at)) != std::string_view::npos) {
        const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        if (lineStart) {
            size_t next = 0;
            const size_t end = nbmime::LineEnd(text, at, &next);
            const std::string_view rest =
                text.substr(at + delimiter.size(), end - at - delimiter.size());
            *closing = rest.substr(0, 2) == "--";
            // Only blanks (or the closing "--" and blanks) may follow the boundary.
            const std::string_view tail = *closing ? rest.substr(2) : rest;
            // For the delimiter "--b" the lines "--b" and "--b--" match, while "--bc" leaves the
            // tail "c" and is passed over. This keeps a nested boundary that begins with the outer
            // one from ending the outer part.
            if (nbmime::Trim(tail).empty()) {
                *after = next;
                return at;
            }
        }
        at += 1;
    }
    return std::string_view::npos;
}

// The line end before a delimiter belongs to the delimiter.
size_t StripDelimiterBreak(std::string_view text, size_t start, size_t at) {
    // Removes at most one CR LF, LF or CR: "x\r\n\r\n" before a delimiter leaves "x\r\n". The
    // comparison with start keeps an empty part from ending before it begins.
    if (at > start && text[at - 1] == '\n') {
        --at;
    }
    if (at > start && text[at - 1] == '\r') {
        --at;
    }
    return at;
}

// Bounds the recursion: a multipart at depth 16 is no longer opened and becomes a leaf.
constexpr int kMimeMaxDepth = 16;

// Walks the parts depth first, in mail order. The first unnamed text/plain part that can be
// decoded becomes the message text, and the others are collected as leaves. Text and charset go
// straight into the caller's variables, so a caller must clear them when Walk fails.
class CNBMimeWalker {
public:
    CNBMimeWalker(bool& hasPlain, std::string& plain, std::string& unknownCharset)
        : m_hasPlain(hasPlain), m_plain(plain), m_unknownCharset(unknownCharset) {}

    std::vector<NBMimeEntity> m_leaves;

    // false when a multipart's structure cannot be read at all.
    bool Walk(std::string_view text, int depth) {
        NBMimeEntity entity = ReadEntity(text, &m_unknownCharset);
        std::string boundary;
        if (depth < kMimeMaxDepth && nbmime::AsciiStartsNoCase(entity.m_strType, "multipart/") &&
            NBMimeHeaderParameter(entity.m_strContentType, "boundary", boundary) &&
            !boundary.empty() && boundary.size() <= 200) {
            return WalkMultipart(entity.m_body, "--" + boundary, depth);
        }
        // Only the top level fails here; a nested multipart without a usable boundary is added
        // below as one undivided leaf.
        if (depth == 0 && nbmime::AsciiStartsNoCase(entity.m_strType, "multipart/")) {
            return false;  // no usable boundary: not MIME we can take apart
        }
        AddLeaf(std::move(entity));
        return true;
    }

private:
    bool WalkMultipart(std::string_view body, const std::string& delimiter, int depth) {
        bool closing = false;
        size_t after = 0;
        size_t at = FindDelimiter(body, delimiter, 0, &closing, &after);
        // What stands before the first delimiter is skipped. With no delimiter at all the top
        // level fails, whereas a nested multipart adds no leaf and the walk goes on.
        if (at == std::string_view::npos) {
            return depth > 0;
        }
        while (at != std::string_view::npos && !closing && m_leaves.size() < kMailDecoderMaxParts) {
            // The start must be saved first, because the next search overwrites "after". That
            // search also sets the closing flag for the delimiter that ends this part, so the last
            // part is still walked before the loop stops.
            const size_t start = after;
            at = FindDelimiter(body, delimiter, start, &closing, &after);
            // A part without its closing boundary runs to the data's end.
            const size_t end =
                at == std::string_view::npos ? body.size() : StripDelimiterBreak(body, start, at);
            // The result can be ignored: below the top level Walk returns true on every path.
            Walk(body.substr(start, end - start), depth + 1);
        }
        return true;
    }

    void AddLeaf(NBMimeEntity entity) {
        // DecodeText stands last in the condition, so it runs, and writes the text, only for a
        // part that qualifies. If it fails, the part falls through to the leaves.
        if (!m_hasPlain && !entity.m_bAttachment && entity.m_strType == "text/plain" &&
            DecodeText(entity.m_body, entity.m_strEncoding, entity.m_strCharset, m_plain,
                       m_unknownCharset)) {
            m_hasPlain = true;
            return;
        }
        if (m_leaves.size() < kMailDecoderMaxParts) {
            m_leaves.push_back(std::move(entity));
        }
    }

    bool& m_hasPlain;
    std::string& m_plain;
    std::string& m_unknownCharset;
};

}  // namespace

// Both Load methods call this first and again when they give up midway, so no part or text of an
// earlier or half-read mail remains.
void CNBMailDecoder::Reset() {
    m_bHasPlainText = false;
    m_strPlainText.clear();
    m_parts.clear();
    m_strUnknownCharset.clear();
}

int32_t CNBMailDecoder::GetAttachmentInfo(int32_t index, NBMailAttachmentInfo& info) const {
    if (index < 0 || index >= GetAttachmentCount()) {
        return kMimeIndexOutOfRange;
    }
    info = m_parts[static_cast<size_t>(index)].m_info;
    return kMimeSuccess;
}

// Decodes from the stored data on each call and keeps no result. An unknown transfer encoding
// shows up here, since Load accepts such a part.
int32_t CNBMailDecoder::DecodeAttachment(int32_t index, CNBMimeSink& sink) const {
    if (index < 0 || index >= GetAttachmentCount()) {
        return kMimeIndexOutOfRange;
    }
    const Part& part = m_parts[static_cast<size_t>(index)];
    return DecodeTransfer(part.m_data, part.m_strEncoding, sink);
}

int32_t CNBMailDecoder::DecodeAttachmentToFile(int32_t index, const std::string& path) const {
    if (index < 0 || index >= GetAttachmentCount()) {
        return kMimeIndexOutOfRange;
    }
    // Without O_CREAT the file must already exist; its old content is cut off at once. O_NOFOLLOW
    // makes the open fail when the last path component is a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return kMimeDataSourceOpenFailed;
    }
    CNBMimeFdSink sink(fd);
    int32_t result = DecodeAttachment(index, sink);
    // A delayed write error may first appear at close, so it turns a success into a failure; an
    // earlier decoding error keeps its own code. The file may hold partial data after a failure.
    if (::close(fd) != 0 && result == kMimeSuccess) {
        result = kMimeDataSourceWriteError;
    }
    return result;
}

int32_t CNBMimeDecoder::Load(std::string_view message) {
    Reset();
    bool hasVersion = false, hasType = false, multipart = false;
    NBMimeVisitHeaderFields(
        NBMimeHeaderBlock(message), [&](std::string_view name, std::string& value) {
            if (nbmime::AsciiEqualNoCase(name, "MIME-Version")) {
                hasVersion = true;
            } else if (!hasType && nbmime::AsciiEqualNoCase(name, "Content-Type")) {
                hasType = true;
                multipart = nbmime::AsciiStartsNoCase(value, "multipart/");
            }
            return !(hasVersion && hasType);
        });
    // Either sign is enough: a multipart type is accepted without MIME-Version, but "Content-Type:
    // text/html" alone is refused.
    if (!hasVersion && !multipart) {
        return kMimeFileFormatError;
    }
    // The walker is bound to this object's members and fills in the text and charset while it
    // walks; the leaves are moved over afterwards.
    CNBMimeWalker walker(m_bHasPlainText, m_strPlainText, m_strUnknownCharset);
    if (!walker.Walk(message, 0)) {
        Reset();
        return kMimeFileFormatError;
    }
    for (NBMimeEntity& entity : walker.m_leaves) {
        Part part;
        part.m_info.m_strName = std::move(entity.m_strName);
        part.m_info.m_strType = std::move(entity.m_strType);
        part.m_data = entity.m_body;
        part.m_strEncoding = std::move(entity.m_strEncoding);
        m_parts.push_back(std::move(part));
    }
    return kMimeSuccess;
}

int32_t CNBUUDecoder::Load(std::string_view message) {
    Reset();
    const NBMimeHeaderSplit split = NBMimeSplitHeader(message);
    const std::string_view block = split.m_block;
    std::string contentType;
    std::string encoding;
    NBMimeHeaderValue(block, "Content-Type", contentType);
    NBMimeHeaderValue(block, "Content-Transfer-Encoding", encoding);
    // A multipart or transfer-encoded body is the MIME decoder's.
    if (nbmime::AsciiStartsNoCase(nbmime::Trim(contentType), "multipart/") ||
        !IsIdentityEncoding(nbmime::AsciiLowerCopy(encoding))) {
        return kMimeFileFormatError;
    }
    const std::string_view body = message.substr(split.m_nBodyOffset);
    std::string text;
    std::string scratch;
    // Start of the body text not yet copied. For "Hi", a block and "Bye" the text first gets "Hi",
    // then this moves past the "end" line, and "Bye" is added after the loop.
    size_t textFrom = 0;
    nbmime::CLineReader lines(body);
    std::string_view line;
    while (m_parts.size() < kMailDecoderMaxParts && lines.Next(line)) {
        std::string name;
        if (!ParseUUBegin(line, name)) {
            continue;
        }
        const size_t blockStart = lines.LineStart();
        // The data lines, up to "end"; anything else is not uuencode.
        bool ended = false;
        while (!ended && lines.Next(line)) {
            ended = line == "end";
            // The bytes decoded here serve just to check the line; the attachment is decoded again
            // on request.
            scratch.clear();
            if (!ended && !line.empty() && !NBUUDecodeLine(line, scratch)) {
                break;
            }
        }
        // One bad line or a missing "end" refuses the whole mail, even if earlier blocks were
        // complete.
        if (!ended) {
            Reset();
            return kMimeFileFormatError;
        }
        text.append(body.substr(textFrom, blockStart - textFrom));
        Part part;
        part.m_info.m_strName = std::move(name);
        part.m_info.m_strType = "application/octet-stream";
        // The data keeps its "begin" and "end" lines, because DecodeUULines looks for "begin"
        // itself.
        part.m_data = body.substr(blockStart, lines.Position() - blockStart);
        part.m_strEncoding = "x-uuencode";
        m_parts.push_back(std::move(part));
        textFrom = lines.Position();
    }
    if (m_parts.empty()) {
        return kMimeFileFormatError;
    }
    // Adds the rest after the last block. Once the part limit has stopped the loop, further blocks
    // stay in the text as they are.
    text.append(body.substr(textFrom));
    std::string charset;
    NBMimeHeaderParameter(contentType, "charset", charset);
    NBCharsetResult converted = NBCharsetToCp1252(charset, text);
    if (converted.m_bUnknownCharset) {
        m_strUnknownCharset = charset;
    }
    m_strPlainText = std::move(converted.m_text);
    nbmime::NulsToQuestionMarks(m_strPlainText);
    // Text of blanks alone, as in a mail that holds nothing but a block, does not count as plain
    // text.
    m_bHasPlainText = !nbmime::Trim(m_strPlainText).empty();
    return kMimeSuccess;
}
