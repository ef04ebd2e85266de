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
// Plain values, texts and id arrays are compared in place; any other list or
// object is written by the writer into scratch and compared from there, so
// the bytes compared are always the writer's.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CNBArchiveComparer : public CNBArchiveBase<CNBArchiveComparer> {
public:
    static constexpr bool kReading = false;
    // bytes: the members as the writer left them, after the message header.
    CNBArchiveComparer(const uint8_t* bytes, int32_t length, CNBReqBuffer& scratch)
        : m_pBytes(bytes), m_nLength(length), m_scratch(scratch) {}

    bool Byte(bool& v) {
        const uint8_t byte = v ? 1 : 0;
        Match(&byte, 1);
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        Match(&v, 1);
        return v;
    }
    int16_t Short(int16_t& v) {
        Match(&v, sizeof v);
        return v;
    }
    int32_t Long(int32_t& v) {
        Match(&v, sizeof v);
        return v;
    }
    double Double(double& v) {
        Match(&v, sizeof v);
        return v;
    }
    // As the writer's counted text: the count, then the bytes.
    void Text(CNBString& s) {
        const int32_t count = s.GetLength() > 0 ? s.GetLength() : 0;
        Match(&count, sizeof count);
        Match(s.GetText(), count);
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
        bool present = held.IsHeld();
        Byte(present);
        return present;
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        int16_t present = held.IsHeld() ? 1 : 0;
        Short(present);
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
    bool Matches() const { return m_bEqual && m_nPosition == m_nLength; }

private:
    void Match(const void* bytes, int32_t n) {
        if (!m_bEqual || n <= 0) {
            return;
        }
        if (n > m_nLength - m_nPosition || std::memcmp(m_pBytes + m_nPosition, bytes, n) != 0) {
            m_bEqual = false;
            return;
        }
        m_nPosition += n;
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

    const uint8_t* m_pBytes;
    int32_t m_nLength;
    int32_t m_nPosition = 0;
    bool m_bEqual = true;
    CNBReqBuffer& m_scratch;
};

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
