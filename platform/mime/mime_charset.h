#pragma once
// Turns text of a mail part's charset into Windows-1252, the system's code
// page. us-ascii, iso-8859-1 and windows-1252 are taken byte for byte, utf-8
// through common/codepage.h, other charsets through iconv(3) to UTF-8 first.
// A character with no Windows-1252 form becomes "?".

#include <string>
#include <string_view>

struct NBCharsetResult {
    std::string m_text;              // Windows-1252
    bool m_bUnknownCharset = false;  // iconv does not know it: bytes above 127 became "?"
};

// An empty charset is taken as Windows-1252. Names compare case-insensitively.
NBCharsetResult NBCharsetToCp1252(std::string_view charset, std::string_view text);
