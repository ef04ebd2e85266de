#pragma once
// What the mail import takes from a mail's hostile text besides its MIME
// structure (platform/mime): the sender of a "From:" value, attachment
// names that cannot leave a folder, and where a plain mail's body begins.
//
//     std::string name, address;
//     NBSplitMailSender(from, name, address);
//     attachment.SetFileName(NBSafeAttachmentName(info.m_strName).c_str());

#include <cstddef>
#include <string>
#include <string_view>

// A "From:" value taken apart into the sender's name and address: text in
// double quotation marks is kept as it is, ( ) < > and backslash are
// dropped, the last word with an at sign is the address and the other
// words the name; an empty name becomes the address.
void NBSplitMailSender(std::string_view from, std::string& name, std::string& address);

// An attachment's name as a plain file name: its last component after "/"
// and "\", without control bytes, never "." or ".."; "Unknown" when
// nothing is left.
std::string NBSafeAttachmentName(std::string_view name);

// NUL bytes of text become "?".
void NBReplaceNulBytes(std::string& text);

// Where a plain mail's body begins: after the first CR LF CR LF, else CR CR,
// else at 0 (the whole text).
size_t NBPlainMailBodyOffset(std::string_view mail);
