#pragma once
// Texts are 8-bit Windows-1252 inside the system, in stored files and on the
// wire. This codec is the one place where they meet UTF-8 (Qt, XML, LDAP, SQL
// drivers, file names, mail). The case tables are Windows-1252's too, so case
// rules do not depend on the process locale.

#include <cstddef>
#include <string>
#include <string_view>

// The Unicode character of a byte; the five bytes Windows-1252 leaves
// undefined give the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char c);

// Each byte becomes its Unicode character in UTF-8.
std::string Cp1252ToUtf8(std::string_view text);

// A character with no Windows-1252 form, and a malformed UTF-8 sequence, become "?".
std::string Utf8ToCp1252(std::string_view text);

unsigned char Cp1252ToUpper(unsigned char c);
// Cp1252ToUpper of every byte, indexed by it: for loops over many bytes.
const unsigned char* Cp1252UpperTable();
unsigned char Cp1252ToLower(unsigned char c);
// Cp1252ToUpper of n bytes into out, which has room for them.
void Cp1252ToUpperBytes(const char* text, size_t n, char* out);
// ASCII letters and the Windows-1252 letters above 127.
bool IsCp1252Letter(unsigned char c);

// Makes numbers print and parse with "." whatever locale a library has set.
void KeepNumericLocaleC();
