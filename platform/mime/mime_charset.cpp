#include "platform/mime/mime_charset.h"

#include <iconv.h>

#include <cerrno>

#include "common/codepage.h"
#include "platform/mime/mime_text.h"

namespace {

enum class NBCharsetKind { Cp1252, Utf8, Other };

NBCharsetKind ClassifyCharset(const std::string& name) {
    // iso-8859-1 is read as windows-1252, as mail readers do: its C1 controls
    // are never meant, and labelled windows-1252 text is often sent under it.
    static constexpr std::string_view kSingleByte[] = {
        "",        "us-ascii", "ascii",        "iso-8859-1", "iso8859-1", "iso_8859-1",    "latin1",
        "latin-1", "l1",       "windows-1252", "cp1252",     "x-cp1252",  "ansi_x3.4-1968"};
    for (const std::string_view known : kSingleByte) {
        if (name == known) {
            return NBCharsetKind::Cp1252;
        }
    }
    if (name == "utf-8" || name == "utf8") {
        return NBCharsetKind::Utf8;
    }
    return NBCharsetKind::Other;
}

// Owns one conversion descriptor.
class CNBIconv {
public:
    explicit CNBIconv(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~CNBIconv() {
        if (Valid()) {
            iconv_close(m_cd);
        }
    }
    CNBIconv(const CNBIconv&) = delete;
    CNBIconv& operator=(const CNBIconv&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// The text in UTF-8; a sequence iconv cannot read becomes "?" and the
// conversion goes on after its first byte.
std::string IconvToUtf8(CNBIconv& conv, std::string_view text) {
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (true) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        // A null input flushes a stateful encoding's shift state at the end.
        const size_t r = inLeft > 0 ? iconv(conv.Get(), &in, &inLeft, &o, &oLeft)
                                    : iconv(conv.Get(), nullptr, nullptr, &o, &oLeft);
        const int error = errno;
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        if (error == E2BIG) {
            continue;
        }
        if (inLeft == 0) {
            break;
        }
        // EILSEQ, or EINVAL for a sequence cut off by the data's end.
        out += '?';
        ++in;
        --inLeft;
        iconv(conv.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

NBCharsetResult NBCharsetToCp1252(std::string_view charset, std::string_view text) {
    std::string name = nbmime::AsciiLowerCopy(nbmime::Trim(charset));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    NBCharsetResult result;
    switch (ClassifyCharset(name)) {
        case NBCharsetKind::Cp1252:
            result.m_text.assign(text);
            return result;
        case NBCharsetKind::Utf8:
            result.m_text = Utf8ToCp1252(text);
            return result;
        case NBCharsetKind::Other:
            break;
    }
    CNBIconv conv(name);
    if (!conv.Valid()) {
        result.m_bUnknownCharset = true;
        result.m_text.assign(text);
        for (char& c : result.m_text) {
            if (static_cast<unsigned char>(c) > 127) {
                c = '?';
            }
        }
        return result;
    }
    result.m_text = Utf8ToCp1252(IconvToUtf8(conv, text));
    return result;
}
