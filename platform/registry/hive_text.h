#pragma once
// The text form of a hive file, close to a registry export:
//
//     Nimbra Registry 1
//
//     [Software\Halvorn Software\Nimbra Pro\Nimbra Server]
//     "ServerPort"=dword:00000063
//     "DatabaseDir"="/srv/nimbra"
//     "UseMail"=hex:01
//     "Paths"=hex(7):61,00,00
//     @="the key's unnamed value"
//
//     [Software\Halvorn Software\Nimbra Pro\Nimbra Server\nbcgi\3]
//     "V"="text"
//
// The first line is the signature. Then one section per key: "[" key path
// "]" (the root key, which has no path, is "[]"), and one line per value,
// the name quoted or "@" for the empty name, "=", and the data: a quoted
// text (REG_SZ), "dword:" and up to eight hex digits (REG_DWORD), "hex:"
// and bytes as two hex digits separated by commas (REG_BINARY), or
// "hex(" type in hex "):" and bytes for any other type. In a quoted text "\\"
// is a backslash, "\"" a quote and "\x" two hex digits one byte; the writer
// uses "\x" for the control bytes, so every value takes one line. Other bytes
// stand as they are (Windows-1252). Blank lines and lines that begin with
// ";" are ignored, blanks around a line and a CR before its LF too.
//
// Reading is strict: anything else makes the whole file unreadable, so that
// a damaged file is reported and never half-read and written back. A section
// may repeat (its values add up) and a value may repeat (the last one
// counts); a section's missing parent keys are made.
//
// The writer gives every key a section, empty keys included, depth first with
// subkeys in name order, and values in their order; each section is followed
// by a blank line. The root gets a section only when it has values.

#include <string>
#include <string_view>

#include "platform/registry/hive.h"

inline constexpr std::string_view kNBRegHiveSignature = "Nimbra Registry 1";

// Reads the text into the (empty) hive. An empty text is an empty hive. On
// failure the reason names the line ("line 4: ...") and the hive is left
// partly filled.
bool NBRegParseHive(std::string_view text, CNBHive& hive, std::string& reason);
std::string NBRegFormatHive(const CNBHive& hive);
