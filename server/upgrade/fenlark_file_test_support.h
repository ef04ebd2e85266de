#pragma once
// Bug files written byte by byte from the format's layout, independently of
// the reader: big-endian numbers, length-byte and int16-length strings,
// four-character tags.
//
//     NBBugFileBytes file;
//     file.Header().Tag("pinf").Int16(1).Short("Ann")...End();

#include <cstdint>
#include <fstream>
#include <string>

namespace nb_fenlark_test {

class NBBugFileBytes {
public:
    NBBugFileBytes& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    NBBugFileBytes& Int16(int32_t value) {
        m_bytes += static_cast<char>((value >> 8) & 0xFF);
        m_bytes += static_cast<char>(value & 0xFF);
        return *this;
    }
    NBBugFileBytes& Int32(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes += static_cast<char>((value >> shift) & 0xFF);
        }
        return *this;
    }
    NBBugFileBytes& Tag(const char (&code)[5]) { return Raw(std::string(code, 4)); }
    // A length byte and the bytes.
    NBBugFileBytes& Short(const std::string& text) {
        m_bytes += static_cast<char>(text.size());
        return Raw(text);
    }
    // An int16 length and the bytes.
    NBBugFileBytes& Long(const std::string& text) {
        Int16(static_cast<int32_t>(text.size()));
        return Raw(text);
    }
    // "fnlk" (or another code) and version 1.
    NBBugFileBytes& Header(const char (&code)[5] = "fnlk", int32_t version = 1) {
        Tag(code);
        return Int16(version);
    }
    NBBugFileBytes& End() { return Tag("****"); }

    // A personal block of version 1.
    NBBugFileBytes& Personal(const std::string& first, const std::string& last,
                             const std::string& email, int32_t emailType = 1) {
        Tag("pinf").Int16(1).Short(first).Short(last).Short("Acme Ltd").Short("1 High St");
        Int16(1).Short("555-0100").Int16(2).Short("555-0199");
        return Int16(emailType).Short(email);
    }
    // A bug block: date, summary, product, version, type, severity,
    // reproducible, description; steps from version 2, component in 3.
    NBBugFileBytes& Bug(int32_t version, const std::string& summary, const std::string& type,
                        const std::string& description, const std::string& steps = "",
                        const std::string& component = "") {
        Tag("binf").Int16(version).Short("").Short(summary).Short("").Short("7.0");
        Short(type).Short("").Short("").Long(description);
        if (version >= 2) {
            Long(steps);
        }
        if (version >= 3) {
            Short(component);
        }
        return *this;
    }
    // A computer block of version 1 with a model, an OS and a modem.
    NBBugFileBytes& Computer(const std::string& model, const std::string& os) {
        Tag("cinf").Int16(1).Short(model).Short("").Short("").Short("").Short("").Short("");
        Short("").Short(os).Short("").Short("");
        Int16(0).Int16(0).Short("").Int16(0).Short("").Int16(1).Short("56k voice");
        return Int16(0).Short("").Short("two screens").Int16(0);
    }
    // An attachment block whose data length field says length and which
    // carries data.
    NBBugFileBytes& Attachment(const std::string& name, const std::string& data, uint32_t length) {
        Tag("ainf").Short(name).Int16(3).Int16(0).Tag("TEXT").Tag("ttxt");
        Int32(0xFFFFFFFFu).Int32(0xFFFFFFFFu).Int32(static_cast<uint32_t>(data.size()));
        return Int32(length).Raw(data);
    }

    const std::string& Bytes() const { return m_bytes; }
    bool WriteTo(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
        return static_cast<bool>(out);
    }

private:
    std::string m_bytes;
};

}  // namespace nb_fenlark_test
