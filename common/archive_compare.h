#pragma once
// NBMembersMatch: whether a record's members, written now, would give the
// bytes of an earlier write, found without writing them. An item view asks
// this of its record against a snapshot on every change check; a group of
// thousands of members is mostly one id array, which is compared where it
// lies instead of being copied into a buffer first.
//
//     CNBReqBuffer snapshot;
//     group.WriteMembersToReqBuffer(snapshot);
//     ...
//     const bool same = NBMembersMatch(group, snapshot, scratch);
//
// Plain values, texts, id arrays and record lists that name their record
// class (see NBComparesRecordsInPlace) are compared in place; any other list
// or object is written by the writer into scratch and compared from there,
// so the bytes compared are always the writer's.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

// The class that declares the list write a list class uses.
template <class C>
C NBListWriteDeclaredBy(bool (C::*)(CNBReqBuffer&) const);

// A record list written in the plain record-list form (count, then each
// record's member write) whose Item names the class of its records, each
// written by its Members. Its records can then be compared one by one in
// place; a record of another class is still compared by writing it.
template <class T>
concept NBComparesRecordsInPlace = std::derived_from<T, CItemWithDBRecordIdList> && requires {
    typename T::Item;
    { NBListWriteDeclaredBy(&T::WriteToReqBuffer) } -> std::same_as<CItemWithDBRecordIdList>;
};

// The bytes a record's members take on the wire, counted without writing
// them; Known() turns false at any member but a plain value or a text.
class CNBArchiveSizer : public CNBArchiveBase<CNBArchiveSizer> {
public:
    static constexpr bool kReading = false;

    bool Byte(bool& v) {
        m_nBytes += 1;
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        m_nBytes += 1;
        return v;
    }
    int16_t Short(int16_t& v) {
        m_nBytes += sizeof v;
        return v;
    }
    int32_t Long(int32_t& v) {
        m_nBytes += sizeof v;
        return v;
    }
    double Double(double& v) {
        m_nBytes += sizeof v;
        return v;
    }
    void Text(CNBString& s) { m_nBytes += 4 + (s.GetLength() > 0 ? s.GetLength() : 0); }
    template <class T>
    void Record(T&) {
        m_bKnown = false;
    }
    template <class T>
    bool List(T*) {
        m_bKnown = false;
        return true;
    }
    bool Count(int32_t& count, int32_t) {
        m_bKnown = false;
        return count >= 0;
    }
    template <class F>
    void Writing(F&&) {
        m_bKnown = false;
    }
    template <class T>
    bool Presence(NBHeld<T>& held) {
        m_bKnown = false;
        return held.IsHeld();
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        m_bKnown = false;
        return held.IsHeld();
    }
    template <class T>
    void Object(NBHeld<T>&) {
        m_bKnown = false;
    }
    template <class T, class Make>
    void Chosen(NBHeld<T>&, Make&&) {
        m_bKnown = false;
    }

    bool Ok() const { return true; }
    bool Known() const { return m_bKnown; }
    int64_t Bytes() const { return m_nBytes; }

private:
    int64_t m_nBytes = 0;
    bool m_bKnown = true;
};

// kChecksValues false skips the bound check of each plain value and text:
// only for a record the sizer found to fit in the bytes left. Every other
// member is bound-checked either way.
template <bool kChecksValues>
class CNBArchiveComparerOf : public CNBArchiveBase<CNBArchiveComparerOf<kChecksValues>> {
public:
    static constexpr bool kReading = false;
    // bytes: the members as the writer left them, after the message header.
    CNBArchiveComparerOf(const uint8_t* bytes, int32_t length, CNBReqBuffer& scratch)
        : m_pAt(bytes), m_pEnd(bytes + (length > 0 ? length : 0)), m_scratch(scratch) {}

    bool Byte(bool& v) {
        const uint8_t byte = v ? 1 : 0;
        Value(&byte, 1);
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        Value(&v, 1);
        return v;
    }
    int16_t Short(int16_t& v) {
        Value(&v, sizeof v);
        return v;
    }
    int32_t Long(int32_t& v) {
        Value(&v, sizeof v);
        return v;
    }
    double Double(double& v) {
        Value(&v, sizeof v);
        return v;
    }
    // As the writer's counted text: the count, then the bytes.
    void Text(CNBString& s) {
        const int32_t count = s.GetLength() > 0 ? s.GetLength() : 0;
        Value(&count, sizeof count);
        Value(s.GetText(), count);
    }
    template <class T>
    void Record(T& item) {
        ByWriter([&](CNBArchiveWriter& writer) { writer.Record(item); });
    }
    template <class T>
    bool List(T* list) {
        if constexpr (std::is_same_v<T, CAdvDynamicArray>) {
            if (list != nullptr) {
                return MatchArray(*list);
            }
        } else if constexpr (NBComparesRecordsInPlace<T>) {
            // A derived list may write itself otherwise.
            if (list != nullptr && typeid(*list) == typeid(T) &&
                list->GetItemSize() == sizeof(ListValue)) {
                MatchRecords<typename T::Item>(*list);
                return true;
            }
        }
        bool ok = true;
        ByWriter([&](CNBArchiveWriter& writer) { ok = writer.List(list); });
        return ok;
    }
    bool Count(int32_t& count, int32_t) {
        Match(&count, sizeof count);
        return count >= 0;
    }
    template <class F>
    void Writing(F&& f) {
        ByWriter([&](CNBArchiveWriter& writer) { writer.Writing(f); });
    }
    template <class T>
    bool Presence(NBHeld<T>& held) {
        const uint8_t present = held.IsHeld() ? 1 : 0;
        Match(&present, 1);
        return present != 0;
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        const int16_t present = held.IsHeld() ? 1 : 0;
        Match(&present, sizeof present);
        return present != 0;
    }
    template <class T>
    void Object(NBHeld<T>& held) {
        ByWriter([&](CNBArchiveWriter& writer) { writer.Object(held); });
    }
    template <class T>
    void ClientObject(NBHeld<T>& held) {
        ByWriter([&](CNBArchiveWriter& writer) { writer.ClientObject(held); });
    }
    template <class T, class Make>
    void Chosen(NBHeld<T>& held, Make&& make) {
        ByWriter([&](CNBArchiveWriter& writer) { writer.Chosen(held, make); });
    }

    bool Ok() const { return true; }
    // Every member matched and the bytes are used up.
    bool Matches() const { return m_bEqual && m_pAt == m_pEnd; }

private:
    template <bool>
    friend class CNBArchiveComparerOf;

    void Match(const void* bytes, int32_t n) {
        if (!m_bEqual || n <= 0) {
            return;
        }
        if (n > m_pEnd - m_pAt || std::memcmp(m_pAt, bytes, n) != 0) {
            m_bEqual = false;
            return;
        }
        m_pAt += n;
    }
    void Value(const void* bytes, int32_t n) {
        if constexpr (kChecksValues) {
            Match(bytes, n);
        } else {
            // The sizer vouched for the room; a mismatch still moves on, so
            // the place never passes the record's end.
            if (n > 0 && std::memcmp(m_pAt, bytes, n) != 0) {
                m_bEqual = false;
            }
            m_pAt += n > 0 ? n : 0;
        }
    }
    // The array's own wire form: item size, count, then its block.
    bool MatchArray(const CAdvDynamicArray& array) {
        const uint64_t bytes = static_cast<uint64_t>(array.GetCount()) * array.GetItemSize();
        if (bytes > static_cast<uint64_t>(INT32_MAX)) {
            return false;
        }
        const int32_t header[2] = {static_cast<int32_t>(array.GetItemSize()),
                                   static_cast<int32_t>(array.GetCount())};
        Match(header, sizeof header);
        if (bytes > 0) {
            Match(array.GetItemAddress(1), static_cast<int32_t>(bytes));
        }
        return true;
    }
    // As CItemWithDBRecordIdList::WriteToReqBuffer: the count, then each
    // record's member write.
    template <class Item>
    void MatchRecords(const CItemWithDBRecordIdList& list) {
        const int32_t count = static_cast<int32_t>(list.GetCount());
        Match(&count, sizeof count);
        if (count <= 0 || !m_bEqual) {
            return;
        }
        // Comparers of their own whose place and answer stay in registers,
        // over one block of pointers walked without a call per record.
        CNBArchiveComparerOf<false> fitted(m_pAt, Left(), m_scratch);
        const auto* records = static_cast<const ListValue*>(list.GetItemAddress(1));
        for (int32_t i = 0; i < count && fitted.m_bEqual; ++i) {
            auto* record = reinterpret_cast<CItemWithDBRecordId*>(records[i]);
            if (typeid(*record) != typeid(Item)) {
                fitted.ByWriter([record](CNBArchiveWriter& writer) {
                    record->WriteMembersToReqBuffer(writer.Buffer());
                });
                continue;
            }
            auto& item = static_cast<Item&>(*record);
            // Counting first costs less than a bound check a member: a record
            // of plain values counts to one constant.
            CNBArchiveSizer sizer;
            item.Members(sizer);
            if (sizer.Known() && sizer.Bytes() <= fitted.Left()) {
                item.Members(fitted);
                continue;
            }
            CNBArchiveComparerOf<true> checked(fitted.m_pAt, fitted.Left(), m_scratch);
            item.Members(checked);
            fitted.m_pAt = checked.m_pAt;
            fitted.m_bEqual = checked.m_bEqual;
        }
        m_pAt = fitted.m_pAt;
        m_bEqual = fitted.m_bEqual;
    }
    template <class F>
    void ByWriter(F&& write) {
        if (!m_bEqual) {
            return;
        }
        m_scratch.Reset();
        CNBArchiveWriter writer(m_scratch);
        write(writer);
        Match(m_scratch.GetData() + CNBReqBuffer::kHeaderSize,
              m_scratch.GetLength() - CNBReqBuffer::kHeaderSize);
    }

    // The bytes a record list holds fit an int32.
    int32_t Left() const { return static_cast<int32_t>(m_pEnd - m_pAt); }

    // The next byte to compare and the end of the earlier write.
    const uint8_t* m_pAt;
    const uint8_t* m_pEnd;
    bool m_bEqual = true;
    CNBReqBuffer& m_scratch;
};

using CNBArchiveComparer = CNBArchiveComparerOf<true>;

// written: a buffer the item's members were written into after a reset;
// scratch takes what is compared by writing.
template <class T>
bool NBMembersMatch(const T& item, const CNBReqBuffer& written, CNBReqBuffer& scratch) {
    const int32_t length = written.GetLength() - CNBReqBuffer::kHeaderSize;
    if (length < 0) {
        return false;
    }
    CNBArchiveComparer comparer(written.GetData() + CNBReqBuffer::kHeaderSize, length, scratch);
    // Members() is shared with the reader, so it cannot be const.
    const_cast<T&>(item).Members(comparer);
    return comparer.Matches();
}
