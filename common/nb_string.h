#pragma once
// CNBString: the system's 8-bit (Windows-1252) string. Its block holds one byte
// with min(length, 255), the text and a terminating NUL; the full length is a
// field of its own, so length, compare-by-length and append need no scan.
// Positions inside a string are 0-based. A string without a block is empty and
// GetText() is never null.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "common/nb_buffer.h"

class CNBFile;

class CNBString : public CNBBuffer {
public:
    CNBString() = default;
    CNBString(const char* text);  // NOLINT: implicit from texts, as callers expect
    CNBString(const char* bytes, int32_t n);
    CNBString(const CNBString& other);
    CNBString& operator=(const CNBString& other);
    CNBString& operator=(const char* text);
    ~CNBString() override = default;

    virtual int32_t GetLength() const { return m_nLength; }
    void Reset() override;
    // A missing or empty text is ignored.
    virtual CNBString& Append(const char* text);
    virtual bool FindString(const CNBString& other, int32_t& position, bool ignoreCase) const;
    virtual bool Find(const char* text, int32_t& position, bool ignoreCase) const;
    virtual bool FindFrom(const char* text, int32_t start, int32_t& position,
                          bool ignoreCase) const;
    virtual bool FindStringFrom(const CNBString& other, int32_t start, int32_t& position,
                                bool ignoreCase) const;
    virtual bool ReverseFindChar(char c, int32_t& position) const;
    virtual bool StartsWith(const CNBString& other, bool ignoreCase) const;
    virtual bool EndsWith(const CNBString& other, bool ignoreCase) const;

    // Assign: a missing text gives length 0 and a zero-filled block.
    CNBString& Assign(const char* text);
    CNBString& AssignString(const CNBString& other);
    CNBString& AssignChar(char c);
    // A missing pointer changes nothing.
    CNBString& AssignBytes(const char* bytes, int32_t n);
    // Copies the other's whole block and length; a missing string empties.
    CNBString& CopyBuffer(const CNBString* other);
    // Takes the other's block and length, leaving it empty.
    CNBString& TakeString(CNBString& other);
    CNBString& SetInt(int32_t v);
    CNBString& SetUnsigned(uint32_t v);
    CNBString& SetShort(int16_t v);
    CNBString& SetUShort(uint16_t v);
    // "%lf" without trailing zeros: 2.5 gives "2.5", 3.0 gives "3".
    CNBString& SetDouble(double v);
    // printf-style into room for `room` characters; a longer result grows the block.
    CNBString& Format(int32_t room, const char* format, ...) __attribute__((format(printf, 3, 4)));
    CNBString& FormatV(int32_t room, const char* format, va_list args);

    // Length 0, block freed.
    void Empty();
    // Length 0 and a zero-filled block of at least n + 1 bytes.
    void Clear(int32_t n);
    bool IsEmpty() const { return m_nLength == 0; }
    static bool IsEmpty(const CNBString* s) { return s == nullptr || s->m_nLength == 0; }

    CNBString& AppendString(const CNBString& other);
    CNBString& AppendText(const char* text, int32_t n);
    CNBString& AppendChar(char c);
    CNBString& AppendChars(char c, int32_t n);
    CNBString& operator+=(char c) { return AppendChar(c); }
    CNBString& operator+=(const char* text) { return Append(text); }
    CNBString& operator+=(const CNBString& other) { return AppendString(other); }
    CNBString& AppendUnsigned(uint32_t v);
    CNBString& AppendShort(int16_t v);
    CNBString& AppendUShort(uint16_t v);
    CNBString& AppendInt(int32_t v);
    CNBString& AppendDouble(double v);

    CNBString& Insert(const char* text, int32_t position);
    CNBString& InsertChar(char c, int32_t position);
    CNBString& ReplaceRange(int32_t position, int32_t n, const char* text);
    // count < 1 replaces every occurrence; true when one was replaced.
    bool Replace(const char* oldText, const char* newText, int32_t count = 0);
    bool ReplaceChar(char from, char to, bool ignoreCase = false);

    const char* GetText() const;
    operator const char*() const { return GetText(); }  // NOLINT
    char GetAt(int32_t position) const;
    uint8_t GetByteAt(int32_t position) const;
    // A new string the caller deletes; null when the position is past the length.
    CNBString* Mid(int32_t position, int32_t n = 0) const;
    void CopyMid(CNBString& target, int32_t position, int32_t n, bool toEnd) const;

    int32_t Compare(const char* text, bool ignoreCase = false) const;
    int32_t CompareString(const CNBString* other, bool ignoreCase = false) const;
    int32_t CompareString(const CNBString& other, bool ignoreCase = false) const {
        return CompareString(&other, ignoreCase);
    }
    bool Equals(const CNBString& other) const { return CompareString(&other, false) == 0; }
    bool operator==(const CNBString& other) const { return Equals(other); }
    bool operator==(const char* text) const { return Compare(text, false) == 0; }

    int32_t ToInt() const;
    int32_t ToLong() const;
    double ToDouble() const;
    int32_t ParseLong() const;

    CNBString& Trim();
    CNBString& TrimLeft();
    CNBString& TrimRight();
    CNBString& TrimRightChars(const char* set);
    CNBString& MakeUpper();
    CNBString& MakeLower();
    // False when n is not smaller than the length.
    bool Truncate(int32_t n);
    bool TruncateWithEllipsis(int32_t n);
    CNBString& StripTags();
    CNBString& ToCRLF();
    CNBString& CRLFToCR();
    CNBString& EscapeForScript();

    bool EncodeHtmlChars();
    bool DecodeHtmlChars();
    CNBString& EscapeXml();
    CNBString& EscapeXmlAttribute(bool doubleQuoted);

    CNBString* GetMask() const;
    CNBString& MakeMask();
    bool DiffersFromMask(const char* text) const;
    CNBString& AssignUnlessMask(const char* text);
    CNBString& AssignUnlessPlaceholder(const CNBString& other);
    // This string is the old password.
    bool CheckPasswordConfirmation(const CNBString& newPassword, const CNBString& confirmation,
                                   CNBString* message) const;

    bool CheckLength(CNBString* message, const char* name, uint32_t minimum, uint32_t maximum,
                     bool checkMinimum) const;

    bool LoadFromPath(const char* path);
    bool LoadFromFile(CNBFile& file);

protected:
    // The block size an append needing `needed` bytes grows to; CNBGrowString
    // adds its step.
    virtual int64_t AppendCapacity(int64_t needed) const;

    // Sets the length, its byte and the terminating NUL.
    void SetLengthFields(int32_t n);
    char* TextPtr() const { return reinterpret_cast<char*>(m_pData + 1); }
    // A block of at least `bytes` bytes, grown exactly (no slack).
    void ReserveExact(int64_t bytes, bool keep);
    // A block of at least `needed` bytes keeping the text, grown by AppendCapacity.
    void ReserveForAppend(int64_t needed);
    // The bytes may lie inside this string's own block.
    void SetBytes(const char* bytes, size_t n, int32_t slack = 0);
    void AppendBytes(const char* bytes, size_t n);
    void InsertBytes(const char* bytes, size_t n, int32_t position);
    bool FindBytes(const char* needle, size_t n, int32_t start, int32_t& position,
                   bool ignoreCase) const;
    int32_t CompareBytes(const char* text, size_t n, bool ignoreCase) const;
    bool PointsInto(const char* p) const;

    int32_t m_nLength = 0;
};

// Appends with slack, for texts assembled by many appends.
class CNBGrowString : public CNBString {
public:
    CNBGrowString() = default;
    CNBGrowString& Assign(const char* text);
    CNBString& Append(const char* text) override;
    using CNBString::operator+=;

    int32_t m_nGrowStep = 512;

protected:
    int64_t AppendCapacity(int64_t needed) const override;
};

// Case-insensitive compare; a missing text sorts first, two missing texts are equal.
int32_t CompareTextICmp(const char* a, const char* b);

bool IsLineBreakChar(char c);
const char* GetCRLF();

// The text password fields show for a stored password, meaning "unchanged"
// when it comes back. The same in every program.
extern const CNBString PasswordPlaceholder;

bool CheckPasswordConfirmation(const CNBString& oldPassword, const CNBString& newPassword,
                               const CNBString& confirmation, CNBString* message);
