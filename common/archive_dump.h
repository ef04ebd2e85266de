#pragma once
// CNBArchiveDump: the values of a member list as one line of text, for test
// failures and protocol logs: "int32 5, text "abc", flag 1 {record}, ...".
// Secrets print as "***"; long texts are cut, with their length.
//
//     CNBArchiveDump dump;
//     message.Members(dump);
//     log(dump.Text());

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CNBArchiveDump : public CNBArchiveBase<CNBArchiveDump> {
public:
    static constexpr bool kReading = false;
    static constexpr size_t kTextShown = 40;

    CNBArchiveDump() = default;
    // Shallow: embedded records and held objects as the words "record" and
    // "list", for a message's own values (its defaults).
    explicit CNBArchiveDump(bool shallow) : m_bShallow(shallow) {}

    bool Byte(bool& v) {
        Add("byte " + std::to_string(v ? 1 : 0));
        return v;
    }
    uint8_t Byte(uint8_t& v) {
        Add("byte " + std::to_string(v));
        return v;
    }
    int16_t Short(int16_t& v) {
        Add("int16 " + std::to_string(v));
        return v;
    }
    int32_t Long(int32_t& v) {
        Add("int32 " + std::to_string(v));
        return v;
    }
    double Double(double& v) {
        Add("double " + std::to_string(v));
        return v;
    }
    void Text(CNBString& s) {
        const int32_t n = s.GetLength();
        std::string shown(s.GetText() ? s.GetText() : "", std::min<size_t>(n, kTextShown));
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = '.';  // one line, whatever the peer sent
            }
        }
        Add("text \"" + shown + (static_cast<size_t>(n) > kTextShown ? "\"(" + std::to_string(n) + ")" : "\""));
    }
    void Secret(CNBString&) { Add("text ***"); }
    template <class T>
    void Record(T& item) {
        Nested(item);
    }
    template <class T>
    bool List(T* list) {
        Add(list ? "list" : "list absent");
        return list != nullptr;
    }
    bool Count(int32_t& count, int32_t) {
        Add("count " + std::to_string(count));
        return count >= 0;
    }
    template <class T>
    bool Presence(NBHeld<T>& held) {
        Add(held ? "flag 1" : "flag 0");
        return held.IsHeld();
    }
    template <class T>
    bool Presence16(NBHeld<T>& held) {
        Add(held ? "flag16 1" : "flag16 0");
        return held.IsHeld();
    }
    template <class T>
    void Object(NBHeld<T>& held) {
        if (held) {
            // Members() is shared with the readers, so it cannot be const.
            Nested(const_cast<T&>(*held.Get()));
        }
    }
    template <class T, class Make>
    void Chosen(NBHeld<T>& held, Make&&) {
        Add(held ? "object" : "object absent");
    }

    // Writes of a record's own that go past the archive land here, unread.
    CNBReqBuffer& Buffer() { return m_scratch; }
    bool Ok() const { return true; }
    const std::string& Text() const { return m_text; }

private:
    template <class T>
    void Nested(T& item) {
        if (m_bShallow) {
            Add(NBIsRecord<T>() ? "record" : "list");
            return;
        }
        if constexpr (requires { item.Members(*this); }) {
            Add("{");
            m_bOpen = true;
            item.Members(*this);
            m_text += " }";
        } else {
            Add(NBIsRecord<T>() ? "record" : "list");
        }
    }
    void Add(const std::string& word) {
        if (!m_text.empty() && !m_bOpen) {
            m_text += ", ";
        } else if (m_bOpen) {
            m_text += ' ';
        }
        m_bOpen = false;
        m_text += word;
    }

    std::string m_text;
    bool m_bOpen = false;
    bool m_bShallow = false;
    CNBReqBuffer m_scratch;
};

// One line of a message's or record's values.
template <class T>
std::string NBDumpMembers(T& item, bool shallow = false) {
    CNBArchiveDump dump(shallow);
    item.Members(dump);
    return dump.Text();
}
