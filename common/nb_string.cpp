/*
 * Implements the text operations on top of the byte block of CNBBuffer. The text starts at block
 * index 1, behind the length byte, so n characters need n + 2 bytes. Assignments such as Assign
 * and SetInt go through SetBytes, appends through AppendBytes and inserts through InsertBytes;
 * these make room, move the bytes and finish with SetLengthFields. ReserveExact can drop the old
 * contents, while ReserveForAppend keeps them and asks the virtual AppendCapacity for the new
 * size, which is where CNBGrowString differs. The forward searches meet in FindBytes, which works
 * from the stored length.
 */
#include "common/nb_string.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "common/codepage.h"
#include "common/nb_util.h"

namespace {

// The length byte in front of the text and the NUL behind it.
constexpr int64_t kFrameBytes = 2;

// Room for "%lf" of the largest double: sign, 309 digits, point and 6 decimals.
constexpr size_t kFixedDoubleRoom = 400;

// Leaves room for the two frame bytes, so that length + 2 still fits in int32_t; the largest
// length accepted is 2147483645.
int32_t CheckedLength(size_t n) {
    if (n > static_cast<size_t>(INT32_MAX - kFrameBytes)) {
        throw std::bad_alloc();
    }
    return static_cast<int32_t>(n);
}

// Compares the folded bytes as unsigned values. Both sides must have n readable bytes, since a NUL
// does not stop the loop.
int32_t CompareFolded(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Cp1252ToLower(static_cast<unsigned char>(a[i]));
        unsigned char y = Cp1252ToLower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// memcmp promises only the sign of its result, so this reduces it to -1, 0 or 1: r = 37 gives 1 -
// 0 = 1.
int32_t CompareExact(const char* a, const char* b, size_t n) {
    int r = std::memcmp(a, b, n);
    return (r > 0) - (r < 0);
}

// The offset of the first occurrence of needle in hay, or npos.
size_t SearchBytes(std::string_view hay, std::string_view needle, bool ignoreCase) {
    if (!ignoreCase) {
        return hay.find(needle);
    }
    // Adding needle.size() to i, rather than subtracting it from hay.size(), keeps the unsigned
    // arithmetic from wrapping when the needle is the longer one.
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        if (CompareFolded(hay.data() + i, needle.data(), needle.size()) == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The view points into the caller's buf, has no NUL behind it and is valid only as long as buf.
// The longest 32-bit value, -2147483648, takes 11 of the 32 characters.
template <typename T>
std::string_view IntegerText(char (&buf)[32], T v) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, static_cast<size_t>(r.ptr - buf)};
}

// to_chars prints as printf does in the "C" locale, whatever the process locale.
std::string_view DoubleText(char* buf, size_t room, double v, std::chars_format form) {
    auto r = std::to_chars(buf, buf + room, v, form, 6);
    // Too little room is reported through ec; the empty view then stands for no text.
    if (r.ec != std::errc()) {
        return {};
    }
    return {buf, static_cast<size_t>(r.ptr - buf)};
}

}  // namespace

// ---- construction and assignment -------------------------------------------

CNBString::CNBString(const char* text) {
    if (text) {
        Assign(text);
    }
}

CNBString::CNBString(const char* bytes, int32_t n) {
    AssignBytes(bytes, n);
}

// The base is default-constructed on purpose of the copy path: AssignString copies only the text,
// so spare room in the other's block is not duplicated.
CNBString::CNBString(const CNBString& other) : CNBBuffer() {
    AssignString(other);
}

CNBString& CNBString::operator=(const CNBString& other) {
    return AssignString(other);
}

CNBString& CNBString::operator=(const char* text) {
    return Assign(text);
}

// The length has to drop along with the zeroed block, or it would still count characters that are
// gone.
void CNBString::Reset() {
    CNBBuffer::Reset();
    m_nLength = 0;
}

int64_t CNBString::AppendCapacity(int64_t needed) const {
    return static_cast<int64_t>(
        GrowCapacity(static_cast<size_t>(m_nSize), static_cast<size_t>(needed), 1));
}

// The limit is checked before the cast to int32_t. A block that is already large enough stays as
// it is, so a shorter text reuses it and the block does not shrink.
void CNBString::ReserveExact(int64_t bytes, bool keep) {
    if (bytes > INT32_MAX) {
        throw std::bad_alloc();
    }
    EnsureSize(static_cast<int32_t>(bytes), keep);
}

void CNBString::ReserveForAppend(int64_t needed) {
    if (needed <= m_nSize) {
        return;
    }
    // This check also guarantees needed <= INT32_MAX for the clamp below, which requires its lower
    // bound not to exceed its upper one.
    if (needed > INT32_MAX) {
        throw std::bad_alloc();
    }
    // Whatever AppendCapacity proposes, the new block holds the needed bytes and its size fits in
    // int32_t.
    GrowTo(std::clamp<int64_t>(AppendCapacity(needed), needed, INT32_MAX));
}

// The block, if there is one, must have at least n + 2 bytes. For n = 300 the length byte is
// capped at 255, the NUL goes to index 301 and m_nLength keeps the full 300.
void CNBString::SetLengthFields(int32_t n) {
    m_nLength = n;
    if (m_pData) {
        m_pData[0] = static_cast<uint8_t>(std::min(n, 255));
        m_pData[n + 1] = 0;
    }
}

// std::less orders unrelated pointers reliably, which the built-in < does not promise. The range
// is the whole block, including the length byte and any spare room.
bool CNBString::PointsInto(const char* p) const {
    const char* begin = reinterpret_cast<const char*>(m_pData);
    std::less<const char*> before;
    return m_pData && !before(p, begin) && before(p, begin + m_nSize);
}

void CNBString::SetBytes(const char* bytes, size_t n, int32_t slack) {
    int32_t length = CheckedLength(n);
    int64_t needed = length + kFrameBytes + std::max(slack, 0);
    // ReserveExact is about to free the block that holds the source, so the bytes are saved first.
    // The nested call sees a source outside the block and cannot recurse again. This happens, for
    // example, when slack makes a string's own text need a larger block.
    if (needed > m_nSize && PointsInto(bytes)) {
        std::string copy(bytes, n);
        SetBytes(copy.data(), n, slack);
        return;
    }
    ReserveExact(needed, false);
    if (n > 0) {
        // Without a new block the source may still overlap the target, as when a string is
        // assigned its own tail, so memmove is needed.
        std::memmove(TextPtr(), bytes, n);
    }
    SetLengthFields(length);
}

CNBString& CNBString::Assign(const char* text) {
    if (!text) {
        ReserveExact(kFrameBytes, false);
        // The qualified name bypasses virtual dispatch, so this runs the CNBString version
        // whatever the derived type is.
        CNBString::Reset();
        return *this;
    }
    SetBytes(text, std::strlen(text));
    return *this;
}

CNBString& CNBString::AssignString(const CNBString& other) {
    if (&other != this) {
        SetBytes(other.GetText(), static_cast<size_t>(other.m_nLength));
    }
    return *this;
}

// TakeFrom moves only the block and its size, so the length is moved here. The self check keeps a
// string from zeroing its own length.
CNBString& CNBString::TakeString(CNBString& other) {
    if (&other != this) {
        TakeFrom(other);
        m_nLength = other.m_nLength;
        other.m_nLength = 0;
    }
    return *this;
}

CNBString& CNBString::AssignChar(char c) {
    SetBytes(&c, 1);
    return *this;
}

CNBString& CNBString::AssignBytes(const char* bytes, int32_t n) {
    if (bytes) {
        SetBytes(bytes, static_cast<size_t>(std::max(n, 0)));
    }
    return *this;
}

// Unlike AssignString this duplicates the block at its full size, spare room included.
CNBString& CNBString::CopyBuffer(const CNBString* other) {
    if (!other) {
        Empty();
    } else if (other != this) {
        CopyFrom(*other);
        m_nLength = m_pData ? other->m_nLength : 0;
    }
    return *this;
}

CNBString& CNBString::SetInt(int32_t v) {
    char buf[32];
    std::string_view t = IntegerText(buf, v);
    SetBytes(t.data(), t.size());
    return *this;
}

CNBString& CNBString::SetUnsigned(uint32_t v) {
    char buf[32];
    std::string_view t = IntegerText(buf, v);
    SetBytes(t.data(), t.size());
    return *this;
}

CNBString& CNBString::SetShort(int16_t v) {
    return SetInt(v);
}

CNBString& CNBString::SetUShort(uint16_t v) {
    return SetUnsigned(v);
}

// Formats with 6 decimals, then strips zeros only when there is a point: "100.000000" becomes
// "100." and then "100", with the zeros before the point kept. An empty or "inf" text has no point
// and skips the loop.
CNBString& CNBString::SetDouble(double v) {
    char buf[kFixedDoubleRoom];
    std::string_view t = DoubleText(buf, sizeof buf, v, std::chars_format::fixed);
    if (t.find('.') != std::string_view::npos) {
        while (t.back() == '0') {
            t.remove_suffix(1);
        }
        if (t.back() == '.') {
            t.remove_suffix(1);
        }
    }
    SetBytes(t.data(), t.size());
    return *this;
}

CNBString& CNBString::Format(int32_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(room, format, args);
    va_end(args);
    return *this;
}

// Formats into a scratch block first: the arguments may point into this
// string's own text, which a new block would free.
CNBString& CNBString::FormatV(int32_t room, const char* format, va_list args) {
    int64_t minimum = std::max(room, 0) + kFrameBytes;
    char small[256];
    int r = -1;
    if (format) {
        va_list copy;
        // vsnprintf uses up the list it is given, so each pass gets its own copy and args stays
        // usable for the second one.
        va_copy(copy, args);
        r = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
    }
    // A null format or a formatting error gives length 0, still with room for the requested
    // characters.
    if (r < 0) {
        ReserveExact(minimum, false);
        SetLengthFields(0);
        return *this;
    }
    std::unique_ptr<char[]> large;
    const char* text = small;
    // r does not count the NUL: 255 characters just fit into the 256 bytes, while 256 need the
    // heap block and a second pass.
    if (static_cast<size_t>(r) >= sizeof small) {
        large = std::make_unique<char[]>(static_cast<size_t>(r) + 1);
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(large.get(), static_cast<size_t>(r) + 1, format, copy);
        va_end(copy);
        text = large.get();
    }
    ReserveExact(std::max<int64_t>(minimum, r + kFrameBytes), false);
    std::memcpy(TextPtr(), text, static_cast<size_t>(r));
    SetLengthFields(r);
    return *this;
}

void CNBString::Empty() {
    Free();
    m_nLength = 0;
}

void CNBString::Clear(int32_t n) {
    // The minimum of 2 covers the length byte and the NUL: n = 0 gives 2 bytes, n = 10 gives 11.
    // The 64-bit sum keeps n + 1 from overflowing.
    ReserveExact(std::max<int64_t>(std::max(n, 0) + int64_t{1}, kFrameBytes), false);
    CNBString::Reset();
}

// ---- appending and inserting ------------------------------------------------

void CNBString::AppendBytes(const char* bytes, size_t n) {
    if (!bytes || n == 0) {
        return;
    }
    int32_t added = CheckedLength(n);
    int64_t needed = int64_t{m_nLength} + added + kFrameBytes;
    if (needed > m_nSize) {
        // Growing may move the block. A source inside it is remembered as an offset and found
        // again afterwards, which lets a string be appended to itself: for "ab" the offset is 1
        // and the copy goes behind the two old characters.
        bool inside = PointsInto(bytes);
        ptrdiff_t offset = inside ? bytes - reinterpret_cast<const char*>(m_pData) : 0;
        ReserveForAppend(needed);
        if (inside) {
            bytes = reinterpret_cast<const char*>(m_pData) + offset;
        }
    }
    std::memmove(TextPtr() + m_nLength, bytes, n);
    SetLengthFields(m_nLength + added);
}

CNBString& CNBString::Append(const char* text) {
    if (text) {
        AppendBytes(text, std::strlen(text));
    }
    return *this;
}

CNBString& CNBString::AppendString(const CNBString& other) {
    AppendBytes(other.GetText(), static_cast<size_t>(other.m_nLength));
    return *this;
}

CNBString& CNBString::AppendText(const char* text, int32_t n) {
    AppendBytes(text, static_cast<size_t>(std::max(n, 0)));
    return *this;
}

CNBString& CNBString::AppendChar(char c) {
    AppendBytes(&c, 1);
    return *this;
}

// A count of 0 or less changes nothing. The reservation must come before TextPtr(), because it can
// move the block.
CNBString& CNBString::AppendChars(char c, int32_t n) {
    if (n > 0) {
        int32_t length = m_nLength;
        ReserveForAppend(int64_t{length} + n + kFrameBytes);
        std::memset(TextPtr() + length, c, static_cast<size_t>(n));
        SetLengthFields(length + n);
    }
    return *this;
}

CNBString& CNBString::AppendUnsigned(uint32_t v) {
    char buf[32];
    std::string_view t = IntegerText(buf, v);
    AppendBytes(t.data(), t.size());
    return *this;
}

CNBString& CNBString::AppendShort(int16_t v) {
    return AppendInt(v);
}

CNBString& CNBString::AppendUShort(uint16_t v) {
    return AppendUnsigned(v);
}

CNBString& CNBString::AppendInt(int32_t v) {
    char buf[32];
    std::string_view t = IntegerText(buf, v);
    AppendBytes(t.data(), t.size());
    return *this;
}

// Uses the general form with 6 significant digits, unlike SetDouble: 1234567.0 appends
// "1.23457e+06".
CNBString& CNBString::AppendDouble(double v) {
    char buf[64];
    std::string_view t = DoubleText(buf, sizeof buf, v, std::chars_format::general);
    AppendBytes(t.data(), t.size());
    return *this;
}

// A position at or past the end appends, and a negative one inserts at the front. Inserting "cd"
// at 2 into "abef" moves "ef" from 2 to 4, fills the gap and sets the length to 6.
void CNBString::InsertBytes(const char* bytes, size_t n, int32_t position) {
    if (!bytes || n == 0) {
        return;
    }
    if (position >= m_nLength) {
        AppendBytes(bytes, n);
        return;
    }
    // Both a new block and the shift of the tail would disturb a source inside this string, so it
    // is copied first.
    if (PointsInto(bytes)) {
        std::string copy(bytes, n);
        InsertBytes(copy.data(), n, position);
        return;
    }
    position = std::max(position, 0);
    int32_t length = m_nLength;
    int32_t added = CheckedLength(n);
    ReserveForAppend(int64_t{length} + added + kFrameBytes);
    char* text = TextPtr();
    // The old and new places of the tail can overlap, so this must be memmove, and it must run
    // before the new bytes are written.
    std::memmove(text + position + added, text + position, static_cast<size_t>(length - position));
    std::memcpy(text + position, bytes, n);
    SetLengthFields(length + added);
}

CNBString& CNBString::Insert(const char* text, int32_t position) {
    if (text) {
        InsertBytes(text, std::strlen(text), position);
    }
    return *this;
}

CNBString& CNBString::InsertChar(char c, int32_t position) {
    InsertBytes(&c, 1, position);
    return *this;
}

// Position and count are clamped to the text, and a null text just deletes the range: "abcdef"
// with position 2, count 3 and "X" gives "abXf". The result is built separately because text may
// point into this string.
CNBString& CNBString::ReplaceRange(int32_t position, int32_t n, const char* text) {
    position = std::clamp(position, 0, m_nLength);
    n = std::clamp(n, 0, m_nLength - position);
    std::string_view current(GetText(), static_cast<size_t>(m_nLength));
    std::string result(current.substr(0, static_cast<size_t>(position)));
    result += text ? text : "";
    result += current.substr(static_cast<size_t>(position + n));
    SetBytes(result.data(), result.size());
    return *this;
}

bool CNBString::Replace(const char* oldText, const char* newText, int32_t count) {
    // An empty search text would match at the same place again and again without moving pos, so it
    // is refused.
    if (!oldText || !*oldText || !newText) {
        return false;
    }
    std::string_view current(GetText(), static_cast<size_t>(m_nLength));
    std::string_view from(oldText);
    std::string result;
    int32_t replaced = 0;
    size_t pos = 0;
    // Matches are taken from left to right without overlap, and inserted text is not searched
    // again: replacing "aa" by "b" in "aaa" gives "ba".
    while (count < 1 || replaced < count) {
        size_t at = current.find(from, pos);
        if (at == std::string_view::npos) {
            break;
        }
        result.append(current.substr(pos, at - pos)).append(newText);
        pos = at + from.size();
        ++replaced;
    }
    if (replaced == 0) {
        return false;
    }
    result.append(current.substr(pos));
    SetBytes(result.data(), result.size());
    return true;
}

bool CNBString::ReplaceChar(char from, char to, bool ignoreCase) {
    unsigned char key = static_cast<unsigned char>(from);
    if (ignoreCase) {
        key = Cp1252ToUpper(key);
    }
    bool replaced = false;
    char* text = m_pData ? TextPtr() : nullptr;
    for (int32_t i = 0; i < m_nLength; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((ignoreCase ? Cp1252ToUpper(c) : c) == key) {
            text[i] = to;
            replaced = true;
        }
    }
    // A NUL written into the text ends it there, so the length is cut to match: replacing the
    // comma in "a,b" by NUL leaves length 1.
    if (replaced && to == '\0') {
        SetLengthFields(static_cast<int32_t>(std::strlen(text)));
    }
    return replaced;
}

// ---- access -----------------------------------------------------------------

const char* CNBString::GetText() const {
    return m_pData ? TextPtr() : "";
}

char CNBString::GetAt(int32_t position) const {
    // A position equal to the length is allowed and reads the terminating NUL.
    if (!m_pData || position < 0 || position > m_nLength) {
        return 0;
    }
    return TextPtr()[position];
}

uint8_t CNBString::GetByteAt(int32_t position) const {
    return static_cast<uint8_t>(GetAt(position));
}

// A count of 0 or less, or one past the end, means the rest: on "hello", Mid(1, 3) gives "ell",
// Mid(1) gives "ello" and Mid(5) an empty string.
CNBString* CNBString::Mid(int32_t position, int32_t n) const {
    if (position < 0 || position > m_nLength) {
        return nullptr;
    }
    int32_t rest = m_nLength - position;
    if (n <= 0 || n > rest) {
        n = rest;
    }
    return new CNBString(GetText() + position, n);
}

// Unlike Mid, it clamps a bad position instead of failing, and a count of 0 or less without toEnd
// gives an empty text. The target may be this string, since SetBytes copes with an overlapping
// source.
void CNBString::CopyMid(CNBString& target, int32_t position, int32_t n, bool toEnd) const {
    position = std::clamp(position, 0, m_nLength);
    int32_t rest = m_nLength - position;
    if (toEnd || n > rest) {
        n = rest;
    }
    target.AssignBytes(GetText() + position, std::max(n, 0));
}

// ---- comparing and finding --------------------------------------------------

int32_t CompareTextICmp(const char* a, const char* b) {
    if (!a || !b) {
        return a == b ? 0 : (a ? 1 : -1);
    }
    for (;; ++a, ++b) {
        unsigned char x = Cp1252ToLower(static_cast<unsigned char>(*a));
        unsigned char y = Cp1252ToLower(static_cast<unsigned char>(*b));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

// A shorter text sorts first whatever its characters, so no scan is needed
// when the lengths differ.
int32_t CNBString::CompareBytes(const char* text, size_t n, bool ignoreCase) const {
    size_t length = static_cast<size_t>(m_nLength);
    if (length != n) {
        return length > n ? 1 : -1;
    }
    if (n == 0) {
        return 0;
    }
    return ignoreCase ? CompareFolded(GetText(), text, n) : CompareExact(GetText(), text, n);
}

// A null text ranks below every string, even an empty one, so comparing with null does not give
// equality.
int32_t CNBString::Compare(const char* text, bool ignoreCase) const {
    return text ? CompareBytes(text, std::strlen(text), ignoreCase) : 1;
}

int32_t CNBString::CompareString(const CNBString* other, bool ignoreCase) const {
    if (!other) {
        return 1;
    }
    return CompareBytes(other->GetText(), static_cast<size_t>(other->m_nLength), ignoreCase);
}

// The position is relative to the whole string, not to start: searching "an" in "banana" from 2
// looks at "nana", finds it at 1 and reports 3. A failed search leaves -1, and a negative start
// counts as 0.
bool CNBString::FindBytes(const char* needle, size_t n, int32_t start, int32_t& position,
                          bool ignoreCase) const {
    position = -1;
    if (!needle || n == 0 || start > m_nLength) {
        return false;
    }
    start = std::max(start, 0);
    std::string_view rest(GetText() + start, static_cast<size_t>(m_nLength - start));
    if (n > rest.size()) {
        return false;
    }
    size_t at = SearchBytes(rest, std::string_view(needle, n), ignoreCase);
    if (at == std::string_view::npos) {
        return false;
    }
    position = start + static_cast<int32_t>(at);
    return true;
}

bool CNBString::Find(const char* text, int32_t& position, bool ignoreCase) const {
    return FindBytes(text, text ? std::strlen(text) : 0, 0, position, ignoreCase);
}

bool CNBString::FindFrom(const char* text, int32_t start, int32_t& position,
                         bool ignoreCase) const {
    return FindBytes(text, text ? std::strlen(text) : 0, start, position, ignoreCase);
}

bool CNBString::FindString(const CNBString& other, int32_t& position, bool ignoreCase) const {
    return FindBytes(other.GetText(), static_cast<size_t>(other.m_nLength), 0, position,
                     ignoreCase);
}

bool CNBString::FindStringFrom(const CNBString& other, int32_t start, int32_t& position,
                               bool ignoreCase) const {
    return FindBytes(other.GetText(), static_cast<size_t>(other.m_nLength), start, position,
                     ignoreCase);
}

// An empty string starts the loop at -1, so it goes straight to the not-found result.
bool CNBString::ReverseFindChar(char c, int32_t& position) const {
    const char* text = GetText();
    for (int32_t i = m_nLength - 1; i >= 0; --i) {
        if (text[i] == c) {
            position = i;
            return true;
        }
    }
    position = -1;
    return false;
}

// An empty string is never found, so nothing starts or ends with it.
bool CNBString::StartsWith(const CNBString& other, bool ignoreCase) const {
    int32_t n = other.m_nLength;
    // The length test must come first, because the comparison reads n bytes from both texts.
    if (n == 0 || n > m_nLength) {
        return false;
    }
    const char* a = GetText();
    const char* b = other.GetText();
    size_t len = static_cast<size_t>(n);
    return (ignoreCase ? CompareFolded(a, b, len) : CompareExact(a, b, len)) == 0;
}

bool CNBString::EndsWith(const CNBString& other, bool ignoreCase) const {
    int32_t n = other.m_nLength;
    if (n == 0 || n >= m_nLength) {
        return false;
    }
    const char* a = GetText() + (m_nLength - n);
    const char* b = other.GetText();
    size_t len = static_cast<size_t>(n);
    return (ignoreCase ? CompareFolded(a, b, len) : CompareExact(a, b, len)) == 0;
}

// ---- numbers ------------------------------------------------------------------

int32_t CNBString::ToInt() const {
    return TextToInt32(GetText());
}

int32_t CNBString::ToLong() const {
    return TextToInt32(GetText());
}

double CNBString::ToDouble() const {
    return TextToDouble(GetText());
}

// The value starts at 0, which is what the caller gets if the free function leaves it untouched.
// The leading :: is needed to reach that function instead of this member.
int32_t CNBString::ParseLong() const {
    int32_t value = 0;
    ::ParseLong(GetText(), value);
    return value;
}

// ---- files --------------------------------------------------------------------

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

// Binary mode keeps line ends as they are in the file, and NUL bytes count as text because the
// length is passed on explicitly. An empty file succeeds with length 0.
bool CNBString::LoadFromPath(const char* path) {
    if (!path) {
        return false;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        return false;
    }
    std::string contents;
    char chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        contents.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error. Checking before SetBytes means a failed
    // read leaves the old text in place.
    if (std::ferror(file.get())) {
        return false;
    }
    SetBytes(contents.data(), contents.size());
    return true;
}

// ---- CNBGrowString --------------------------------------------------------------

int64_t CNBGrowString::AppendCapacity(int64_t needed) const {
    int64_t stepped = needed + std::max(m_nGrowStep, 0);
    return static_cast<int64_t>(
        GrowCapacity(static_cast<size_t>(m_nSize), static_cast<size_t>(stepped), 1));
}

// Reserves the step as spare room right away: "hi" asks for 2 + 2 + 512 = 516 bytes. Assign is not
// virtual, so a call through a CNBString reference uses the base version without this room.
CNBGrowString& CNBGrowString::Assign(const char* text) {
    int32_t slack = std::max(m_nGrowStep, 0);
    if (!text) {
        ReserveExact(kFrameBytes + slack, false);
        CNBString::Reset();
        return *this;
    }
    SetBytes(text, std::strlen(text), slack);
    return *this;
}

// The inherited code is enough here, since its growth reaches this class through the virtual
// AppendCapacity.
CNBString& CNBGrowString::Append(const char* text) {
    return CNBString::Append(text);
}

// ---- small functions ------------------------------------------------------------

bool IsLineBreakChar(char c) {
    return c == '\r' || c == '\n';
}

const char* GetCRLF() {
    return "\r\n";
}
