#pragma once
// CNBArchivePopulator: fills every member of a member list with deterministic
// edge values, for round-trip, truncation and fuzz tests. It walks the list
// as a reader does (so lists grow their elements) but takes its values from
// fixed cycles: numbers 0, -1, INT32_MIN, INT32_MAX, 1, ...; texts of 0, 1,
// 255, 256 and 1000 bytes; every presence flag 1 with a filled object, or, in
// the all-absent variant, every flag 0. A kind member takes one of the kinds
// its class names, chosen by the variant, so each class of a chosen object
// is reached by some variant.
//
// Objects are filled by NBSampleFill(object, populator): a record with a
// Members() list is walked in place; classes without one (lookups,
// workflows, record lists) get an overload of their own, found by argument
// lookup, beside the class's other test builders.
//
//     CNBArchivePopulator fill(/*variant=*/2);
//     message.Members(fill);

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/archive_compare.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CNBArchivePopulator;

// The default filling: a record's own member list; anything else stays as
// constructed.
template <class T>
void NBSampleFill(T& object, CNBArchivePopulator& fill) {
    if constexpr (requires { object.Members(fill); }) {
        object.Members(fill);
    }
}

class CNBArchivePopulator : public CNBArchiveBase<CNBArchivePopulator> {
public:
    static constexpr bool kReading = true;
    // Nested lists stop growing below this depth, so samples stay small.
    static constexpr int kMaxDepth = 3;

    explicit CNBArchivePopulator(int variant = 0, bool allAbsent = false)
        : m_nVariant(variant), m_bAllAbsent(allAbsent), m_nNext(variant) {}

    int Variant() const { return m_nVariant; }
    bool AllAbsent() const { return m_bAllAbsent; }

    bool Byte(bool& v) { return v = (Next() & 1) != 0; }
    uint8_t Byte(uint8_t& v) { return v = static_cast<uint8_t>(NextNumber()); }
    int16_t Short(int16_t& v) { return v = static_cast<int16_t>(NextNumber()); }
    int32_t Long(int32_t& v) { return v = NextNumber(); }
    double Double(double& v) { return v = static_cast<double>(NextNumber()) / 4; }
    void Text(CNBString& s) { s = SampleText(Next()).c_str(); }
    template <class T>
    void Record(T& item) {
        Nested(item);
    }
    template <class T>
    bool List(T* list) {
        if (list) {
            Nested(*list);
        }
        return list != nullptr;
    }
    // Two elements near the top, none deep down.
    bool Count(int32_t& count, int32_t) {
        count = m_nDepth < kMaxDepth ? 2 : 0;
        return count > 0;
    }
    template <class T>
    bool Presence(NBHeld<T>& held) {
        held.Reset();
        return !m_bAllAbsent;
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        return Presence(held);
    }
    template <class T>
    void Object(NBHeld<T>& held) {
        Nested(*held.Own(NBObjectMaker<T>::Make()));
    }
    template <class T, class Make>
    void Chosen(NBHeld<T>& held, Make&& make) {
        if (T* made = held.Own(make())) {
            Nested(*made);
        }
    }
    int32_t Kind(int32_t& kind, NBKinds kinds) {
        return kind = kinds.size() ? kinds.begin()[m_nVariant % kinds.size()] : 0;
    }
    int16_t Kind16(int16_t& kind, NBKinds kinds) {
        return kind = static_cast<int16_t>(kinds.size() ? kinds.begin()[m_nVariant % kinds.size()]
                                                        : 0);
    }
    void Refuse() {}

    // Reads a record makes of the buffer itself find nothing: zeros.
    CNBReqBuffer& Buffer() { return m_scratch; }
    bool Ok() const { return true; }

    // The text of a cycle position: 0, 1, 255, 256 or 1000 bytes.
    static std::string SampleText(int32_t n) {
        static constexpr int32_t kLengths[] = {0, 1, 255, 256, 1000};
        const int32_t length = kLengths[static_cast<uint32_t>(n) % 5];
        std::string text;
        text.reserve(length);
        for (int32_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + (i + n) % 26);
        }
        return text;
    }

private:
    template <class T>
    void Nested(T& object) {
        ++m_nDepth;
        NBSampleFill(object, *this);
        --m_nDepth;
    }
    int32_t Next() { return m_nNext++; }
    int32_t NextNumber() {
        static constexpr int32_t kNumbers[] = {0, -1, INT32_MIN, INT32_MAX, 1, 7, 300};
        return kNumbers[static_cast<uint32_t>(Next()) % 7];
    }

    int m_nVariant;
    bool m_bAllAbsent;
    int32_t m_nNext;
    int m_nDepth = 0;
    CNBReqBuffer m_scratch;
};

// Whether NBMembersMatch sees the item's own write as equal and every other
// body as different: each byte changed in turn, one byte short and one more.
// Empty when it does; else what it got wrong.
template <class T>
std::string NBMembersMatchMisses(const T& item) {
    CNBReqBuffer written;
    NBWriteMembers(item, written);
    CNBReqBuffer scratch;
    if (!NBMembersMatch(item, written, scratch)) {
        return "its own write does not match";
    }
    const std::vector<uint8_t> body(written.GetData() + CNBReqBuffer::kHeaderSize,
                                    written.GetData() + written.GetLength());
    const auto matches = [&](const std::vector<uint8_t>& bytes) {
        CNBReqBuffer other;
        other.AppendBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        return NBMembersMatch(item, other, scratch);
    };
    for (size_t i = 0; i < body.size(); ++i) {
        std::vector<uint8_t> changed = body;
        changed[i] ^= 0x01;
        if (matches(changed)) {
            return "byte " + std::to_string(i) + " changed still matches";
        }
    }
    if (!body.empty() && matches(std::vector<uint8_t>(body.begin(), body.end() - 1))) {
        return "one byte short still matches";
    }
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    return matches(longer) ? "one byte more still matches" : "";
}
