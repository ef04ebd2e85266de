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
//
// Beyond plain values, a list may hold
//
//     ar.Optional(m_lookup);                 // byte flag, then the object
//     ar.Optional16(m_options);              // int16 flag, then the object
//     ar.Kind(m_nKind, kItemKinds);          // a kind that chooses a class
//     if (ar.Presence(m_item))               // a flag ...
//         ar.Chosen(m_item, [&] { return MakeItem(m_nKind); });  // ... and the class
//     ar.Secret(m_strPassword);              // a text no dump or log shows
//
// where each object sits in an NBHeld (common/held_object.h): writers write
// what it holds, readers give it a new object it then owns. A reader refuses
// (Ok() false) a presence flag other than 0 and 1 and a kind no class is
// made for; an object a short message cuts off reads as zeros.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

// A record writes its members; a list or carrier its own list form.
template <class T>
bool NBWriteObject(const T& object, CNBReqBuffer& buffer) {
    if constexpr (requires { object.WriteMembersToReqBuffer(buffer); }) {
        return object.WriteMembersToReqBuffer(buffer);
    } else {
        return object.WriteToReqBuffer(buffer);
    }
}

template <class T>
bool NBReadObject(T& object, CNBReqBuffer& buffer) {
    if constexpr (requires { object.ReadMembersFromReqBuffer(buffer); }) {
        return object.ReadMembersFromReqBuffer(buffer);
    } else {
        return object.ReadFromReqBuffer(buffer);
    }
}

// Whether T is written as a record (its members) or as a list form.
template <class T>
constexpr bool NBIsRecord() {
    return requires(const T& object, CNBReqBuffer& buffer) {
        object.WriteMembersToReqBuffer(buffer);
    };
}

// The new object a reader reads a held member into; a class without a
// default constructor specialises it beside its declaration.
template <class T>
struct NBObjectMaker {
    static std::unique_ptr<T> Make() { return std::make_unique<T>(); }
};

// The kinds a kind member may name, for the tools that fill messages.
using NBKinds = std::initializer_list<int32_t>;

// What every archive shares: the composite members built on the primitives.
template <class Ar>
class CNBArchiveBase {
public:
    // Presence flag (byte), then the object when one is held or flagged.
    template <class T>
    bool Optional(NBHeld<T>& held) {
        Ar& ar = static_cast<Ar&>(*this);
        if (!ar.Presence(held)) {
            return false;
        }
        ar.Object(held);
        return true;
    }
    // The same with an int16 presence flag.
    template <class T>
    bool Optional16(NBHeld<T>& held) {
        Ar& ar = static_cast<Ar&>(*this);
        if (!ar.Presence16(held)) {
            return false;
        }
        ar.Object(held);
        return true;
    }
    // Presence flag (byte), then the object in its client form (secrets as
    // placeholders) when written; read as Object.
    template <class T>
    bool OptionalForClient(NBHeld<T>& held) {
        Ar& ar = static_cast<Ar&>(*this);
        if (!ar.Presence(held)) {
            return false;
        }
        ar.ClientObject(held);
        return true;
    }
    // Only the writer writes a client form; every other archive sees Object.
    template <class T>
    void ClientObject(NBHeld<T>& held) {
        static_cast<Ar&>(*this).Object(held);
    }
    int32_t Kind(int32_t& kind, NBKinds) { return static_cast<Ar&>(*this).Long(kind); }
    int16_t Kind16(int16_t& kind, NBKinds) { return static_cast<Ar&>(*this).Short(kind); }
    void Secret(CNBString& text) { static_cast<Ar&>(*this).Text(text); }
    // Runs only when writing a buffer: for sizing it before the members.
    template <class F>
    void Writing(F&&) {}
};

class CNBArchiveWriter : public CNBArchiveBase<CNBArchiveWriter> {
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
    template <class F>
    void Writing(F&& f) {
        f(m_buffer);
    }
    // 1 when an object is held, else 0.
    template <class T>
    bool Presence(NBHeld<T>& held) {
        m_buffer.WriteByte(held ? 1 : 0);
        return held.IsHeld();
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        m_buffer.WriteShort(held ? 1 : 0);
        return held.IsHeld();
    }
    // The held object in its own wire form; nothing when none is held.
    template <class T>
    void Object(NBHeld<T>& held) {
        if (held) {
            NBWriteObject(*held.Get(), m_buffer);
        }
    }
    // The client form where the class has one (secrets as placeholders).
    template <class T>
    void ClientObject(NBHeld<T>& held) {
        if (!held) {
            return;
        }
        if constexpr (requires { held.Get()->WriteMembersForClient(m_buffer); }) {
            held.Get()->WriteMembersForClient(m_buffer);
        } else if constexpr (requires { held.Get()->WriteForClient(m_buffer); }) {
            held.Get()->WriteForClient(m_buffer);
        } else {
            NBWriteObject(*held.Get(), m_buffer);
        }
    }
    // An object of a class derived from T; the kind that chose it is
    // written before, by the class.
    template <class T, class Make>
    void Chosen(NBHeld<T>& held, Make&&) {
        Object(held);
    }

    CNBReqBuffer& Buffer() { return m_buffer; }
    bool Ok() const { return true; }

private:
    CNBReqBuffer& m_buffer;
};

class CNBArchiveReader : public CNBArchiveBase<CNBArchiveReader> {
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
    // reads on; so does a message that ends before the list's count. A list
    // its own reader refuses (a count the message cannot hold) refuses the
    // message.
    template <class T>
    bool List(T* list) {
        if (!list) {
            return false;
        }
        const bool cut = m_buffer.GetRemaining() < 4;
        if (!NBReadListOrAbsent(*list, m_buffer)) {
            m_bOk = m_bOk && cut;
            return false;
        }
        return true;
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
    // A flag other than 0 and 1 refuses the message; 0 empties the holder.
    template <class T>
    bool Presence(NBHeld<T>& held) {
        return Flag(m_buffer.ReadByte(), held);
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        return Flag(m_buffer.ReadShort(), held);
    }
    // A new object the holder owns, read in place.
    template <class T>
    void Object(NBHeld<T>& held) {
        if (!NBReadObject(*held.Own(NBObjectMaker<T>::Make()), m_buffer)) {
            m_bOk = false;
        }
    }
    // make() gives the object of the class the kind read before names, or
    // null for a kind without one, which refuses the message.
    template <class T, class Make>
    void Chosen(NBHeld<T>& held, Make&& make) {
        std::unique_ptr<T> made = make();
        if (!made) {
            held.Reset();
            m_bOk = false;
            return;
        }
        if (!NBReadObject(*held.Own(std::move(made)), m_buffer)) {
            m_bOk = false;
        }
    }
    // Marks the message refused, for a check of the class's own.
    void Refuse() { m_bOk = false; }

    CNBReqBuffer& Buffer() { return m_buffer; }
    bool Ok() const { return m_bOk; }

private:
    template <class T>
    bool Flag(int32_t flag, NBHeld<T>& held) {
        held.Reset();
        if (flag != 0 && flag != 1) {
            m_bOk = false;
            return false;
        }
        return flag == 1;
    }

    CNBReqBuffer& m_buffer;
    bool m_bOk = true;
};

// Names the wire kinds of a member list: "int32 byte byte int32". Embedded
// records are spelt out member by member; with namesRecords (the message
// signatures) an embedded record is the one word "record", a presence flag
// "flag" or "flag16", a held object "record" or "list", a chosen one
// "object".
class CNBArchiveSignature : public CNBArchiveBase<CNBArchiveSignature> {
public:
    CNBArchiveSignature() = default;
    explicit CNBArchiveSignature(bool namesRecords) : m_bNamesRecords(namesRecords) {}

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
        if (m_bNamesRecords) {
            Add("record");
        } else {
            item.Members(*this);
        }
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
    // Flags name the branch they guard, so the words cover it whatever is held.
    template <class T>
    bool Presence(NBHeld<T>&) {
        Add("flag");
        return true;
    }
    template <class T>
    bool Presence16(NBHeld<T>&) {
        Add("flag16");
        return true;
    }
    template <class T>
    void Object(NBHeld<T>&) {
        Add(NBIsRecord<T>() ? "record" : "list");
    }
    template <class T, class Make>
    void Chosen(NBHeld<T>&, Make&&) {
        Add("object");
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
    bool m_bNamesRecords = false;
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

// The words of a message's own members, embedded records as "record".
template <class T>
std::string NBMessageSignature(T& message) {
    CNBArchiveSignature signature(true);
    message.Members(signature);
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

// An embedded list or carrier in its list form. The list readers append,
// so a reader empties it first.
template <class Ar, class T>
void NBFreshList(Ar& ar, T& list) {
    if constexpr (Ar::kReading) {
        if constexpr (requires { list.EmptyListAndDeleteContents(); }) {
            list.EmptyListAndDeleteContents();
        } else {
            list.RemoveAll();
        }
    }
    ar.List(&list);
}

// An embedded record that the writer writes in its client form (stored
// passwords as placeholders); every other archive sees Record.
template <class Ar, class T>
void NBRecordForClient(Ar& ar, T& record) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        record.WriteMembersForClient(ar.Buffer());
    } else {
        ar.Record(record);
    }
}

// The same for an embedded list in its list form (WriteForClient); the
// reader empties the list first, as the landed list readers append.
template <class Ar, class T>
void NBListForClient(Ar& ar, T& list) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        list.WriteForClient(ar.Buffer());
    } else {
        NBFreshList(ar, list);
    }
}
