#include "serverbase/app/xml_import_support.h"

#include <atomic>
#include <cstring>
#include <new>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/codepage.h"

namespace nb_xml_import_support {

std::atomic<bool> g_bXmlPlatformInitialized{false};

bool SameAscii(const XMLCh* text, const char* ascii) {
    if (text == nullptr) {
        return false;
    }
    size_t i = 0;
    for (; ascii[i] != '\0'; ++i) {
        if (text[i] != static_cast<XMLCh>(static_cast<unsigned char>(ascii[i]))) {
            return false;
        }
    }
    return text[i] == 0;
}

// FNV-1a over the name's UTF-16 units.
constexpr size_t kNameHashBasis = 2166136261u;
constexpr size_t kNameHashPrime = 16777619u;

// Characters that stand for themselves as Windows-1252 bytes: ASCII, and the
// C1 range, which files give as references to mean those bytes.
bool IsDirectByte(XMLCh c) {
    return c < 0xA0;
}

}  // namespace nb_xml_import_support

using namespace nb_xml_import_support;

bool NBIsXmlPlatformInitialized() {
    return g_bXmlPlatformInitialized.load();
}

void NBSetXmlPlatformInitialized(bool initialized) {
    g_bXmlPlatformInitialized.store(initialized);
}

void NBConfigureImportParser(xercesc::SAXParser& parser, xercesc::SecurityManager& security) {
    parser.setValidationScheme(xercesc::SAXParser::Val_Always);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setExitOnFirstFatalError(true);
    parser.setLoadExternalDTD(true);
    parser.setDisableDefaultEntityResolution(true);
    security.setEntityExpansionLimit(kNBImportEntityLimit);
    parser.setSecurityManager(&security);
}

xercesc::InputSource* NBResolveImportEntity(const XMLCh* systemId, const char* dtdName,
                                            const char* dtdPath) {
    if (SameAscii(systemId, dtdName)) {
        const std::string utf8 = Cp1252ToUtf8(dtdPath);
        xercesc::TranscodeFromStr path(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                       "UTF-8");
        return new xercesc::LocalFileInputSource(path.str());
    }
    static const XMLByte kNothing[] = {0};
    return new xercesc::MemBufInputSource(kNothing, 0, "", false);
}

const char* XmlImportErrorLine(int32_t code) {
    switch (code) {
        case kXmlImportMemory:
            return "Memory allocation error occurred while processing XML file\r\n";
        case kXmlImportGeneral:
            return "General error occurred while processing XML file\r\n";
        case kXmlImportReadLock:
            return "Error getting database read lock.\r\n";
        case kXmlImportWriteLock:
            return "Error getting database write lock.\r\n";
        case kXmlImportInvalidElement:
            return "An invalid element was found in the XML file.\r\n";
        case kXmlImportParseProblem:
            return "";
        default:
            return "An unknown error has occurred while importing.\r\n";
    }
}

void NBAppendXmlParseProblem(CNBString& message, const char* kind,
                             const xercesc::SAXParseException& problem,
                             const CNBString& displayName, const CNBString& path) {
    const std::string systemId = NBXmlToCp1252(problem.getSystemId());
    message.Append(kind);
    message.Append(systemId == path.GetText() ? displayName.GetText() : systemId.c_str());
    CNBString place;
    place.Format(64, ", line %llu, char %llu",
                 static_cast<unsigned long long>(problem.getLineNumber()),
                 static_cast<unsigned long long>(problem.getColumnNumber()));
    message.AppendString(place);
    const std::string text = NBXmlToCp1252(problem.getMessage());
    if (!text.empty()) {
        message.Append("\r\n  Message: ");
        message.AppendText(text.data(), static_cast<int32_t>(text.size()));
    }
    message.Append("\r\n");
}

void NBAppendInvalidDeclaration(CNBString& message, const CNBString& displayName) {
    CNBString line;
    line.Format(256 + displayName.GetLength(),
                "File \"%s\" has an invalid XML or DOCTYPE declaration. Please see "
                "documentation.\r\n",
                displayName.GetText());
    message.AppendString(line);
}

void NBRunImportPass(xercesc::SAXParser& parser, xercesc::HandlerBase& handler,
                     const CNBString& path) {
    parser.setDocumentHandler(&handler);
    parser.setErrorHandler(&handler);
    parser.setEntityResolver(&handler);
    const std::string utf8 = Cp1252ToUtf8(path.GetText());
    xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                   "UTF-8");
    xercesc::LocalFileInputSource source(wide.str());
    parser.parse(source);
}

bool NBRunImportPasses(CNBString& message, const CNBString& displayName,
                       const std::function<void()>& passes) {
    try {
        passes();
    } catch (const xercesc::XMLException& exception) {
        std::string text = NBXmlToCp1252(exception.getMessage());
        if (text.size() > 1023) {
            text.resize(1023);
        }
        message.Append("An error occurred: ");
        message.AppendString(displayName);
        message.Append("\r\nException message is: ");
        message.Append(text.c_str());
        return true;
    } catch (const xercesc::OutOfMemoryException&) {
        message.Append(XmlImportErrorLine(kXmlImportMemory));
    } catch (XMLImportErrors code) {
        message.Append(XmlImportErrorLine(code));
    } catch (const std::bad_alloc&) {
        message.Append(XmlImportErrorLine(kXmlImportMemory));
    } catch (...) {
        message.Append(XmlImportErrorLine(-1));
    }
    return false;
}

void NBAppendXmlChars(std::string& out, const XMLCh* chars, XMLSize_t count) {
    XMLSize_t i = 0;
    while (i < count) {
        XMLSize_t end = i;
        while (end < count && IsDirectByte(chars[end])) {
            ++end;
        }
        if (end > i) {
            // A run of direct bytes in one step: most texts are one run.
            const size_t at = out.size();
            out.resize(at + (end - i));
            char* to = out.data() + at;
            for (; i < end; ++i) {
                *to++ = static_cast<char>(chars[i]);
            }
            continue;
        }
        while (end < count && !IsDirectByte(chars[end])) {
            ++end;
        }
        xercesc::TranscodeToStr utf8(chars + i, end - i, "UTF-8");
        out.append(Utf8ToCp1252(
            std::string_view(reinterpret_cast<const char*>(utf8.str()), utf8.length())));
        i = end;
    }
}

std::string NBXmlToCp1252(const XMLCh* text) {
    std::string out;
    if (text != nullptr) {
        NBAppendXmlChars(out, text, xercesc::XMLString::stringLen(text));
    }
    return out;
}

const XMLCh* NBFindImportAttribute(xercesc::AttributeList& attributes, const char* name) {
    const XMLSize_t count = attributes.getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        if (SameAscii(attributes.getName(i), name)) {
            return attributes.getValue(i);
        }
    }
    return nullptr;
}

// ---- CNBXmlNameTable

CNBXmlNameTable::CNBXmlNameTable(std::initializer_list<std::pair<const char*, int32_t>> names) {
    m_names.reserve(names.size());
    for (const auto& entry : names) {
        std::u16string wide;
        for (const char* c = entry.first; *c != '\0'; ++c) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
        m_names.push_back(std::move(wide));
    }
    size_t size = 16;
    while (size < names.size() * 2) {
        size *= 2;
    }
    m_slots.resize(size);
    m_nMask = size - 1;
    // The slots point into the names once every name has its place.
    size_t i = 0;
    for (const auto& entry : names) {
        const std::u16string& name = m_names[i++];
        size_t at = Hash(name.data(), name.size()) & m_nMask;
        while (m_slots[at].name != nullptr) {
            at = (at + 1) & m_nMask;
        }
        m_slots[at] = SSlot{name.data(), name.size(), entry.second};
    }
}

size_t CNBXmlNameTable::Hash(const XMLCh* name, size_t length) {
    size_t hash = kNameHashBasis;
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ name[i]) * kNameHashPrime;
    }
    return hash;
}

int32_t CNBXmlNameTable::Find(const XMLCh* name, int32_t missing) const {
    if (name == nullptr) {
        return missing;
    }
    // The length and the hash in one reading of the name.
    size_t length = 0;
    size_t hash = kNameHashBasis;
    for (; name[length] != 0; ++length) {
        hash = (hash ^ name[length]) * kNameHashPrime;
    }
    for (size_t at = hash & m_nMask; m_slots[at].name != nullptr; at = (at + 1) & m_nMask) {
        const SSlot& slot = m_slots[at];
        if (slot.length == length && std::memcmp(slot.name, name, length * sizeof(XMLCh)) == 0) {
            return slot.value;
        }
    }
    return missing;
}

// ---- CStringHandler

CStringHandler::CStringHandler(xercesc::SAXParser* parser, size_t limit)
    : m_pParser(parser), m_nLimit(limit) {
    m_text.reserve(1024);
}

void CStringHandler::Begin(xercesc::DocumentHandler* parent, bool keep) {
    m_pParent = parent;
    m_text.clear();
    m_nCounted = 0;
    m_bKeep = keep;
    m_bTooLong = false;
    m_pParser->setDocumentHandler(this);
}

CNBString CStringHandler::GetTrimmed(int32_t limit) const {
    CNBString text(m_text.data(), static_cast<int32_t>(m_text.size()));
    text.Trim();
    if (limit > 0) {
        text.Truncate(limit);
    }
    return text;
}

const std::string& CStringHandler::TranscodeToBuffer(const XMLCh* text) {
    m_scratch.clear();
    if (text != nullptr) {
        NBAppendXmlChars(m_scratch, text, xercesc::XMLString::stringLen(text));
    }
    return m_scratch;
}

void CStringHandler::characters(const XMLCh* chars, const XMLSize_t length) {
    if (m_bTooLong) {
        return;
    }
    // Each character gives at most one byte, so the bound holds before the
    // text is converted.
    const size_t room = m_nLimit - (m_bKeep ? m_text.size() : m_nCounted);
    if (length > room) {
        m_bTooLong = true;
        m_text.clear();
        m_text.shrink_to_fit();
        return;
    }
    if (m_bKeep) {
        NBAppendXmlChars(m_text, chars, length);
    } else {
        m_nCounted += length;
    }
}

void CStringHandler::startElement(const XMLCh*, xercesc::AttributeList&) {
    if (!m_bTooLong) {
        m_text.clear();
        m_nCounted = 0;
    }
}

void CStringHandler::endElement(const XMLCh* name) {
    xercesc::DocumentHandler* parent = m_pParent;
    m_pParser->setDocumentHandler(parent);
    if (parent != nullptr) {
        parent->endElement(name);
    }
}

// ---- CUserNameHandler

CUserNameHandler::CUserNameHandler(xercesc::SAXParser* parser, CStringHandler& text)
    : m_pParser(parser), m_text(text) {}

void CUserNameHandler::Begin(xercesc::DocumentHandler* parent) {
    m_pParent = parent;
    m_strFirstName.Empty();
    m_strLastName.Empty();
    m_bTooLong = false;
    m_pParser->setDocumentHandler(this);
}

void CUserNameHandler::startElement(const XMLCh* name, xercesc::AttributeList&) {
    if (SameAscii(name, "last-name") || SameAscii(name, "first-name")) {
        m_text.Begin(this);
    }
}

void CUserNameHandler::endElement(const XMLCh* name) {
    // The next name's Begin clears the text's mark, so it is kept here.
    if (m_text.TakeTooLong()) {
        m_bTooLong = true;
    }
    if (SameAscii(name, "last-name")) {
        m_strLastName = m_text.GetTrimmed(32);
        return;
    }
    if (SameAscii(name, "first-name")) {
        m_strFirstName = m_text.GetTrimmed(32);
    }
    m_pParser->setDocumentHandler(m_pParent);
}

// ---- CUserNameAndLoginNameList

size_t CUserNameAndLoginNameList::CKeyIndex::SlotOf(std::string_view key, size_t hash) const {
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
        const SSlot& slot = m_slots[at];
        if (slot.entry == kNone ||
            (slot.hash == hash && slot.length == key.size() &&
             std::memcmp(m_keys.data() + slot.offset, key.data(), key.size()) == 0)) {
            return at;
        }
    }
}

size_t CUserNameAndLoginNameList::CKeyIndex::Find(std::string_view key) const {
    if (m_nCount == 0) {
        return kNone;
    }
    return m_slots[SlotOf(key, std::hash<std::string_view>{}(key))].entry;
}

void CUserNameAndLoginNameList::CKeyIndex::Grow() {
    std::vector<SSlot> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, SSlot{});
    const size_t mask = m_slots.size() - 1;
    for (const SSlot& slot : old) {
        if (slot.entry == kNone) {
            continue;
        }
        size_t at = slot.hash & mask;
        while (m_slots[at].entry != kNone) {
            at = (at + 1) & mask;
        }
        m_slots[at] = slot;
    }
}

void CUserNameAndLoginNameList::CKeyIndex::AddFirst(std::string_view key, size_t entry) {
    // At most half full, so that a probe ends soon.
    if ((m_nCount + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const size_t hash = std::hash<std::string_view>{}(key);
    SSlot& slot = m_slots[SlotOf(key, hash)];
    if (slot.entry != kNone) {
        return;
    }
    slot = SSlot{hash, m_keys.size(), key.size(), entry};
    m_keys.append(key);
    ++m_nCount;
}

std::string_view CUserNameAndLoginNameList::NameKey(const char* first, const char* last) const {
    m_scratch.assign(first != nullptr ? first : "");
    m_scratch.push_back('\0');
    m_scratch.append(last != nullptr ? last : "");
    return m_scratch;
}

void CUserNameAndLoginNameList::Add(const char* first, const char* last, const char* login,
                                    bool customer) {
    const size_t index = m_customers.size();
    m_customers.push_back(customer);
    if (login != nullptr && *login != '\0') {
        m_byLogin.AddFirst(login, index);
    }
    m_byName.AddFirst(NameKey(first, last), index);
}

CUserNameAndLoginNameList::SMatch CUserNameAndLoginNameList::Find(const char* first,
                                                                  const char* last,
                                                                  const char* login) const {
    constexpr size_t kNone = CKeyIndex::kNone;
    const size_t byLogin = login != nullptr && *login != '\0' ? m_byLogin.Find(login) : kNone;
    const size_t byName = m_byName.Find(NameKey(first, last));
    SMatch match;
    if (byLogin == kNone && byName == kNone) {
        return match;
    }
    // An entry that matches both ways is a match by login name.
    const bool loginFirst = byLogin != kNone && (byName == kNone || byLogin <= byName);
    const size_t index = loginFirst ? byLogin : byName;
    match.found = true;
    match.byLogin = loginFirst;
    match.customer = m_customers[index];
    return match;
}
