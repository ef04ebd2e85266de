#pragma once
// The encoders outgoing mail uses. Texts are Windows-1252 bytes; the output
// is 7-bit and ready for the wire.

#include <string>
#include <string_view>

// Quoted-printable (RFC 2045 6.7) of a text body. CR LF, a lone CR and a lone
// LF are each a line break and come out as CR LF; no output line is longer
// than 76 characters (soft breaks "=" CR LF); "=", bytes above 126 and control
// bytes other than tab are "=XX"; a blank or tab before a break is encoded.
// A leading "." is left alone: the transport doubles it.
std::string NBQuotedPrintableEncode(std::string_view text);

// True when a header value must go as encoded words: a byte above 126, a
// control byte, or "=?" that a reader would take for an encoded word.
bool NBHeaderNeedsEncoding(std::string_view text);

// The value as RFC 2047 "Q" encoded words in windows-1252
// ("=?windows-1252?Q?...?="), each at most 75 characters, joined by CR LF
// and a blank (a folded header line). Only letters, digits and "!*+-/" stay
// as they are, so the result is valid in a display name as well as in a
// Subject (never put it in double quotes). A value NBHeaderNeedsEncoding
// does not flag comes back unchanged. Strip CR and LF from the value first.
std::string NBEncodeHeaderWords(std::string_view text);
// The same, also for a value that could go as it stands (one too long to
// fold at its blanks).
std::string NBEncodeHeaderWordsAlways(std::string_view text);
