#pragma once
// One member list per class. A record or message describes its members once,
// in wire order, in a template member function
//
//     template <class Ar> void Members(Ar& ar) {
//         CItemWithDBRecordId::Members(ar);   // base fields first
//         ar.Long(m_nOrder);
//         if (ar.Byte(m_bHasNote)) ar.Text(m_strNote);   // present only under a flag
//     }
//
// and NB_MEMBERS_IO (or NBWriteMembers / NBReadMembers) turns that one list
// into its write and read operations. The archive kinds below walk the same
// list: the writer writes each member, the reader reads it back in place (so
// a later member can depend on an earlier one), and the signature printer
// names the wire kinds for tests and tools.

#include <cstdint>
#include <string>

#include "common/nb_string.h"
#include "common/req_buffer.h"

class CNBArchiveWriter {
public:
    static constexpr bool kReading = false;
    explicit CNBArchiveWriter(CNBReqBuffer& buffer) : m_buffer(buffer) {}

    bool Byte(bool& v) {
        m_buffer.WriteByte(v ? 1 : 0);
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        m_buffer.WriteByte(v);
        return v;
    }
    int16_t Short(int16_t& v) {
        m_buffer.WriteShort(v);
        return v;
    }
    int32_t Long(int32_t& v) {
        m_buffer.WriteLong(v);
        return v;
    }
    double Double(double& v) {
        m_buffer.WriteDouble(v);
        return v;
    }
    void Text(CNBString& s) { m_buffer.WriteNBString(s); }
    // A member object written by its own member write.
    template <class T>
    void Record(T& item) {
        item.WriteMembersToReqBuffer(m_buffer);
    }
    // A list or carrier, in its own wire form; a missing one as the count -1.
    template <class T>
    bool List(T* list) {
        if (!list) {
            m_buffer.WriteLong(-1);
            return true;
        }
        return list->WriteToReqBuffer(m_buffer);
    }
    // A list count the class writes itself; -1 for a missing list.
    bool Count(int32_t& count, int32_t) {
        m_buffer.WriteLong(count);
        return count >= 0;
    }

    CNBReqBuffer& Buffer() { return m_buffer; }
    bool Ok() const { return true; }

private:
    CNBReqBuffer& m_buffer;
};

class CNBArchiveReader {
public:
    static constexpr bool kReading = true;
    explicit CNBArchiveReader(CNBReqBuffer& buffer) : m_buffer(buffer) {}

    bool Byte(bool& v) { return v = m_buffer.ReadByte() != 0; }
    uint8_t Byte(uint8_t& v) { return v = m_buffer.ReadByte(); }
    int16_t Short(int16_t& v) { return v = m_buffer.ReadShort(); }
    int32_t Long(int32_t& v) { return v = m_buffer.ReadLong(); }
    double Double(double& v) { return v = m_buffer.ReadDouble(); }
    void Text(CNBString& s) {
        if (!m_buffer.ReadString(s)) {
            m_bOk = false;
        }
    }
    template <class T>
    void Record(T& item) {
        if (!item.ReadMembersFromReqBuffer(m_buffer)) {
            m_bOk = false;
        }
    }
    // A list sent as absent (the count -1) reads as absent, and the record
    // reads on.
    template <class T>
    bool List(T* list) {
        return list && NBReadListOrAbsent(*list, m_buffer);
    }
    // Reads a count and refuses one that the rest of the message cannot hold
    // at bytesEach bytes an item; false for -1 and for a refused count (then 0).
    bool Count(int32_t& count, int32_t bytesEach) {
        count = m_buffer.ReadLong();
        if (count == -1) {
            return false;
        }
        if (!m_buffer.CanHold(count, bytesEach)) {
            count = 0;
            m_bOk = false;
            return false;
        }
        return true;
    }

    CNBReqBuffer& Buffer() { return m_buffer; }
    bool Ok() const { return m_bOk; }

private:
    CNBReqBuffer& m_buffer;
    bool m_bOk = true;
};

// Names the wire kinds of a member list: "int32 byte byte int32".
class CNBArchiveSignature {
public:
    static constexpr bool kReading = false;

    bool Byte(bool& v) {
        Add("byte");
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        Add("byte");
        return v;
    }
    int16_t Short(int16_t& v) {
        Add("int16");
        return v;
    }
    int32_t Long(int32_t& v) {
        Add("int32");
        return v;
    }
    double Double(double& v) {
        Add("double");
        return v;
    }
    void Text(CNBString&) { Add("text"); }
    template <class T>
    void Record(T& item) {
        item.Members(*this);
    }
    template <class T>
    bool List(T*) {
        Add("list");
        return true;
    }
    bool Count(int32_t& count, int32_t) {
        Add("count");
        return count >= 0;
    }

    const std::string& Kinds() const { return m_text; }
    bool Ok() const { return true; }

private:
    void Add(const char* kind) {
        if (!m_text.empty()) {
            m_text += ' ';
        }
        m_text += kind;
    }
    std::string m_text;
};

template <class T>
bool NBWriteMembers(const T& item, CNBReqBuffer& buffer) {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    const_cast<T&>(item).Members(writer);
    return writer.Ok();
}

template <class T>
bool NBReadMembers(T& item, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    item.Members(reader);
    return reader.Ok();
}

template <class T>
std::string NBMemberSignature(T& item) {
    CNBArchiveSignature signature;
    item.Members(signature);
    return signature.Kinds();
}

// The member write and read of a record class, from its Members() list.
#define NB_MEMBERS_IO                                                   \
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override { \
        return NBWriteMembers(*this, buffer);                           \
    }                                                                   \
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override {      \
        return NBReadMembers(*this, buffer);                            \
    }
