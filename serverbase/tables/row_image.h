#pragma once
// A record's row as one byte string, walked through the same column list
// both back ends store it by (cb_row_archive.h, qt_row_archive.h), so that
// a save can tell a row it would write unchanged and leave it alone:
//
//     if (!NBSameRow<CStateDefinitionsColumns>(edited, stored)) { write }
//
// Texts and id lists go in whole: a back end that cuts or trims them stores
// two equal images alike, and two images that differ only beyond a cut are
// merely written once more.

#include <cstdint>
#include <string>

#include "common/l_array.h"
#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"

class CNBRowImage {
public:
    static constexpr bool kReading = false;

    void Byte(int32_t c, bool& v) { Put(c, static_cast<char>(v ? 1 : 0)); }
    void Short(int32_t c, int16_t& v) { Put(c, v); }
    void Long(int32_t c, int32_t& v) { Put(c, v); }
    void Double(int32_t c, double& v) { Put(c, v); }
    void Text(int32_t c, CNBString& v) { PutBytes(c, v.GetText(), v.GetLength()); }
    void MemoBytes(int32_t c, CNBString& v) { PutBytes(c, v.GetText(), v.GetLength()); }
    // The ids themselves: both forms write each one as its number.
    void IdList(int32_t c, LArray& ids, CIdListForm, int32_t) {
        const uint32_t count = ids.GetCount();
        Put(c, count);
        for (ArrayIndexT i = 1; i <= count; ++i) {
            int32_t id = 0;
            ids.GetItem(i, &id);
            m_bytes.append(reinterpret_cast<const char*>(&id), sizeof id);
        }
    }
    // The workflow rows take nothing from a write's context.
    int32_t& Context1(int32_t& member) { return member; }
    int32_t& Context2(int32_t& member) { return member; }
    bool Ok() const { return true; }

    const std::string& Bytes() const { return m_bytes; }

private:
    template <class T>
    void Put(int32_t c, T v) {
        m_bytes.append(reinterpret_cast<const char*>(&c), sizeof c);
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void PutBytes(int32_t c, const char* bytes, int32_t length) {
        const int32_t size = bytes != nullptr && length > 0 ? length : 0;
        Put(c, size);
        m_bytes.append(bytes != nullptr ? bytes : "", static_cast<size_t>(size));
    }

    std::string m_bytes;
};

// True when the two records store the same row through Columns.
template <class Columns, class R>
bool NBSameRow(R& a, R& b) {
    CNBRowImage left;
    CNBRowImage right;
    Columns::Columns(left, a);
    Columns::Columns(right, b);
    return left.Bytes() == right.Bytes();
}
