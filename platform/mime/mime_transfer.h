#pragma once
// Transfer decoders for mail bodies (base64, quoted-printable, uuencode) and
// the sink they write to. Each stops at its data's end, skips what it cannot
// read instead of trusting it, and writes only through the sink.

#include <cstddef>
#include <string>
#include <string_view>

// Where decoded bytes go. Write returns false when the bytes could not be
// kept; the decoder then stops with kMimeDataSourceWriteError.
class CNBMimeSink {
public:
    virtual ~CNBMimeSink() = default;
    virtual bool Write(const char* data, size_t n) = 0;
};

// Appends to a string.
class CNBMimeStringSink : public CNBMimeSink {
public:
    explicit CNBMimeStringSink(std::string& out) : m_out(out) {}
    bool Write(const char* data, size_t n) override;

private:
    std::string& m_out;
};

// Writes to an open descriptor (not owned), retrying short writes.
class CNBMimeFdSink : public CNBMimeSink {
public:
    explicit CNBMimeFdSink(int fd) : m_fd(fd) {}
    bool Write(const char* data, size_t n) override;

private:
    int m_fd;
};

// Base64 of a body: characters outside the alphabet (line ends, blanks) are
// skipped, decoding ends at the padding, and a last group of two or three
// characters gives its one or two bytes. Returns an NBMimeResult.
int32_t NBMimeBase64Decode(std::string_view text, CNBMimeSink& sink);

// Quoted-printable: "=XX" becomes its byte, "=" at a line end is a soft break,
// blanks before a line end are dropped, and an "=" not followed by two hex
// digits stays as it is. Lines end at LF (CR LF or LF, kept as they came); a
// lone CR is data. Returns an NBMimeResult.
int32_t NBMimeQuotedPrintableDecode(std::string_view text, CNBMimeSink& sink);

// One uuencoded line (without its line end): the count character is believed
// only as far as the line's characters reach. Appends the bytes to out;
// false when the line is not uuencoded data.
bool NBUUDecodeLine(std::string_view line, std::string& out);
