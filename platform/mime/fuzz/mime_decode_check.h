/*
 * Passes one byte string through the header functions, both decoders, the charset conversion and
 * the encoders, and returns the first broken rule it meets. CheckMimeBytes is the entry point: it
 * checks the header itself, hands the mail to CheckDecoder once per decoder, and ends with
 * CheckEncoders on the start of the input. Nothing is kept between calls, and the input bytes
 * alone choose the path taken.
 */
#pragma once
// One input through every mail decoder and encoder, with the invariants that
// must hold whatever the bytes: the fuzz target and the test suite's seeded
// run share it. Memory faults are the sanitizers' to catch; the rest comes
// back as a text (empty: nothing wrong).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mime/mail_decoder.h"
#include "platform/mime/mime_charset.h"
#include "platform/mime/mime_encode.h"
#include "platform/mime/mime_header.h"
#include "platform/mime/mime_transfer.h"

namespace nbmimefuzz {

// Counts what a decoder writes.
class CCountingSink : public CNBMimeSink {
public:
    // Accepting all data keeps a decoder from stopping early, so the count covers its full output.
    bool Write(const char*, size_t n) override {
        m_count += n;
        return true;
    }
    size_t m_count = 0;
};

// A refusal by Load is a valid answer to arbitrary bytes; it is a fault only if attachments or
// plain text remain afterwards.
inline std::string CheckDecoder(CNBMailDecoder& decoder, std::string_view mail, const char* name) {
    if (decoder.Load(mail) != kMimeSuccess) {
        return decoder.GetAttachmentCount() == 0 && !decoder.HasPlainText()
                   ? ""
                   : std::string(name) + ": a refused mail left parts behind";
    }
    if (decoder.GetPlainText().find('\0') != std::string::npos) {
        return std::string(name) + ": NUL in the plain text";
    }
    for (int32_t i = 0; i < decoder.GetAttachmentCount(); ++i) {
        NBMailAttachmentInfo info;
        if (decoder.GetAttachmentInfo(i, info) != kMimeSuccess) {
            return std::string(name) + ": an attachment without its information";
        }
        CCountingSink sink;
        // The result is ignored because an unknown transfer encoding is a legitimate end; the size
        // rule holds for partial output too.
        decoder.DecodeAttachment(i, sink);
        // No transfer decoding makes more bytes than it read.
        if (sink.m_count > mail.size()) {
            return std::string(name) + ": an attachment larger than the mail";
        }
    }
    NBMailAttachmentInfo info;
    // The count itself is the first invalid index, which is 0 for a mail without attachments.
    if (decoder.GetAttachmentInfo(decoder.GetAttachmentCount(), info) != kMimeIndexOutOfRange) {
        return std::string(name) + ": an index past the end answered";
    }
    return "";
}

// Every line break as CR LF, which is how quoted-printable gives text back.
inline std::string BreaksAsCrLf(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // The condition adds 1 just for the LF of a CR LF pair, so "\r\n" gives one break
            // while "\n\r" gives two.
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::string CheckEncoders(std::string_view text) {
    const std::string qp = NBQuotedPrintableEncode(text);
    size_t column = 0;
    for (const char c : qp) {
        // The column counts the characters since the last break, so the 76 allowed include the "="
        // of a soft line break.
        column = (c == '\r' || c == '\n') ? 0 : column + 1;
        if (column > 76 || (c != '\t' && c != '\r' && c != '\n' && (c < 32 || c > 126))) {
            return "quoted-printable: a line too long or a raw byte";
        }
    }
    std::string back;
    CNBMimeStringSink sink(back);
    NBMimeQuotedPrintableDecode(qp, sink);
    if (back != BreaksAsCrLf(text)) {
        return "quoted-printable: the text does not come back";
    }
    // The expected value drops CR and LF and turns NUL into "?"; the same breaks are then erased
    // from the input before it is encoded.
    std::string value(text.substr(0, 300));
    std::string expected;
    for (const char c : value) {
        if (c != '\r' && c != '\n') {
            expected += c == '\0' ? '?' : c;
        }
    }
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    const std::string words = NBEncodeHeaderWords(value);
    for (size_t i = 0; i < words.size(); ++i) {
        // A fold is exactly CR LF and a blank. At the end of the string compare sees fewer than
        // three characters and reports a difference.
        if (words[i] == '\n' || (words[i] == '\r' && words.compare(i, 3, "\r\n ") != 0)) {
            return "header words: a line break that is not a fold";
        }
        // Steps onto the fold's blank, and the loop's own increment steps past it; otherwise the
        // fold's LF would be taken for a bare one.
        i += words[i] == '\r' ? 2 : 0;
    }
    if (NBHeaderNeedsEncoding(value) && NBMimeDecodeHeaderWords(words) != expected) {
        return "header words: the value does not come back";
    }
    return "";
}

inline std::string CheckMimeBytes(const uint8_t* data, size_t size) {
    const std::string_view mail(reinterpret_cast<const char*>(data), size);
    const std::string_view block = NBMimeHeaderBlock(mail);
    // A body offset equal to the size is allowed: the mail then has no body.
    if (block.size() > kMimeHeaderBlockLimit || NBMimeBodyOffset(mail) > size) {
        return "header block past its bounds";
    }
    std::string value;
    for (const char* field : {"Subject", "From", "Content-Type"}) {
        if (NBMimeHeaderValue(block, field, value)) {
            std::string unknown;
            const std::string decoded = NBMimeDecodeHeaderWords(value, &unknown);
            // The explicit length of 3 keeps the NUL in the search set; as a plain C string the
            // set would end before it.
            if (decoded.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                return std::string(field) + ": a line break or NUL in a decoded value";
            }
            std::string parameter;
            NBMimeHeaderParameter(value, "name", parameter);
            NBMimeHeaderParameter(value, "filename", parameter);
        }
    }
    CNBMimeDecoder mime;
    CNBUUDecoder uu;
    // Both checks run while this list is built, so a uuencode fault is reported ahead of a MIME
    // one.
    for (const std::string& fault :
         {CheckDecoder(uu, mail, "uuencode"), CheckDecoder(mime, mail, "MIME")}) {
        if (!fault.empty()) {
            return fault;
        }
    }
    static constexpr const char* kCharsets[] = {"utf-8", "iso-8859-2", "shift_jis", "utf-16",
                                                "x-unknown"};
    // The first byte picks the charset and is left out of the text: 7 % 5 = 2 selects "shift_jis".
    // An empty input has no such byte.
    if (size > 0) {
        NBCharsetToCp1252(kCharsets[data[0] % 5], mail.substr(1));
    }
    return CheckEncoders(mail.substr(0, 4096));
}

}  // namespace nbmimefuzz
