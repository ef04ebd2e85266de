#pragma once
// What every server's XML import shares: the parser's hardening, the
// conversion of the parser's UTF-16 into Windows-1252, the collector of
// element text, the reader of a person's two name elements and the list of
// the users met in a file.
//
//     xercesc::SAXParser parser;
//     xercesc::SecurityManager security;
//     NBConfigureImportParser(parser, security);
//     CStringHandler text(&parser, kNBImportTextLimit);
//     text.Begin(this);   // from a handler's startElement: the element's text
//     ...                 // its endElement reads text.GetText()
//
// Only the DTD named exactly by its bare file name is ever read: every other
// entity an upload names resolves to nothing, so a file cannot make the
// server open a file or a URL.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/DocumentHandler.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "common/nb_string.h"

// Whether the XML platform started (set by the server at start-up).
bool NBIsXmlPlatformInitialized();
void NBSetXmlPlatformInitialized(bool initialized);

// The entity-expansion limit of every import parse.
inline constexpr XMLSize_t kNBImportEntityLimit = 1000;
// The issue server's bound on one element's text.
inline constexpr size_t kNBImportTextLimit = size_t{16} << 20;

// Validation always, DTD validation, no namespaces, stop at the first fatal
// error, the entity limit, no default entity resolution.
void NBConfigureImportParser(xercesc::SAXParser& parser, xercesc::SecurityManager& security);

// The input of an entity the file names: the DTD at dtdPath when the system
// id is exactly dtdName, otherwise an empty source. The caller owns it.
xercesc::InputSource* NBResolveImportEntity(const XMLCh* systemId, const char* dtdName,
                                            const char* dtdPath);

// What ends a pass; the request's handler turns it into a line.
enum XMLImportErrors : int32_t {
    kXmlImportMemory = 0,
    kXmlImportGeneral = 1,
    kXmlImportReadLock = 2,
    kXmlImportWriteLock = 3,
    kXmlImportInvalidElement = 4,
    kXmlImportParseProblem = 5,
};
// The line of a code; empty for a parse problem, already reported.
const char* XmlImportErrorLine(int32_t code);

// The parse-problem line: kind, the file (its display name when the problem
// is in the upload at path, else the entity), line and column, the parser's
// message.
void NBAppendXmlParseProblem(CNBString& message, const char* kind,
                             const xercesc::SAXParseException& problem,
                             const CNBString& displayName, const CNBString& path);
// The line of an error before the first element: the declaration or the
// DOCTYPE is wrong.
void NBAppendInvalidDeclaration(CNBString& message, const CNBString& displayName);

// One pass over the file at path with the handler as document handler,
// error handler and entity resolver.
void NBRunImportPass(xercesc::SAXParser& parser, xercesc::HandlerBase& handler,
                     const CNBString& path);
// Runs the passes and turns what ends them into the message's last line.
// True when a parser exception ended them: the request answers 16.
bool NBRunImportPasses(CNBString& message, const CNBString& displayName,
                       const std::function<void()>& passes);

// Appends the characters as Windows-1252: U+0080-U+009F become the bytes of
// the same value, a character without a Windows-1252 form "?".
void NBAppendXmlChars(std::string& out, const XMLCh* chars, XMLSize_t count);
// The whole null-terminated text, converted alike.
std::string NBXmlToCp1252(const XMLCh* text);

// Element and attribute names as the parser gives them, for looking names up
// without converting them: every name compared is ASCII, and no character
// outside ASCII converts to an ASCII byte.
template <size_t N>
struct SNBXmlName {
    XMLCh text[N] = {};
    constexpr SNBXmlName(const char (&ascii)[N]) {
        for (size_t i = 0; i < N; ++i) {
            text[i] = static_cast<XMLCh>(static_cast<unsigned char>(ascii[i]));
        }
    }
    operator const XMLCh*() const { return text; }
};

// The value of the attribute of that ASCII name, the name compared as the
// parser gives it rather than converted for each look-up; null when the
// element has no such attribute.
const XMLCh* NBFindImportAttribute(xercesc::AttributeList& attributes, const char* name);

// Names mapped to the values a handler switches on; built once per handler
// class. Not copied: its index views its own names.
class CNBXmlNameTable {
public:
    CNBXmlNameTable(std::initializer_list<std::pair<const char*, int32_t>> names);
    CNBXmlNameTable(const CNBXmlNameTable&) = delete;
    CNBXmlNameTable& operator=(const CNBXmlNameTable&) = delete;
    // The name's value, or missing when the table has no such name.
    int32_t Find(const XMLCh* name, int32_t missing) const;

private:
    struct SSlot {
        const XMLCh* name = nullptr;
        size_t length = 0;
        int32_t value = 0;
    };
    static size_t Hash(const XMLCh* name, size_t length);

    std::vector<std::u16string> m_names;
    // Open addressing over a power of two at most half full.
    std::vector<SSlot> m_slots;
    size_t m_nMask = 0;
};

// A handler of the element tree alone: the events it does not name do
// nothing. Every import handler that takes the parser's events for a while
// derives from it.
class CNBXmlElementHandler : public xercesc::DocumentHandler {
public:
    void characters(const XMLCh*, const XMLSize_t) override {}
    void endDocument() override {}
    void ignorableWhitespace(const XMLCh*, const XMLSize_t) override {}
    void processingInstruction(const XMLCh*, const XMLCh*) override {}
    void resetDocument() override {}
    void setDocumentLocator(const xercesc::Locator*) override {}
    void startDocument() override {}
};

// Collects the text of one element, bounded by the limit given: the rest of
// a longer text is dropped and IsTooLong answers true. The scope ends at the
// next end of an element, which goes on to the parent.
class CStringHandler : public CNBXmlElementHandler {
public:
    CStringHandler(xercesc::SAXParser* parser, size_t limit);
    ~CStringHandler() override = default;

    // Empties the text and takes the parser's events until the next end.
    // Not keeping it, only its length counts, for the bound: an element
    // whose text the handler drops converts nothing.
    void Begin(xercesc::DocumentHandler* parent, bool keep = true);
    const std::string& GetText() const { return m_text; }
    // The collected text, trimmed and cut to at most limit bytes (0: no cut).
    CNBString GetTrimmed(int32_t limit = 0) const;
    // Whether the last text went over the limit; the mark is cleared, so a
    // later element without text of its own never inherits it.
    bool TakeTooLong() {
        const bool tooLong = m_bTooLong;
        m_bTooLong = false;
        return tooLong;
    }
    size_t GetLimit() const { return m_nLimit; }
    // The name's or value's Windows-1252 form in a scratch text of its own,
    // valid until the next call.
    const std::string& TranscodeToBuffer(const XMLCh* text);
    xercesc::SAXParser* GetParser() const { return m_pParser; }
    // The attribute's Windows-1252 value in the scratch text; null when it
    // is missing.
    const std::string* Attribute(xercesc::AttributeList& attributes, const char* name) {
        const XMLCh* value = NBFindImportAttribute(attributes, name);
        return value != nullptr ? &TranscodeToBuffer(value) : nullptr;
    }

    void characters(const XMLCh* chars, const XMLSize_t length) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    xercesc::SAXParser* m_pParser;
    xercesc::DocumentHandler* m_pParent = nullptr;
    size_t m_nLimit;
    std::string m_text;
    std::string m_scratch;
    // The dropped text's length.
    size_t m_nCounted = 0;
    bool m_bKeep = true;
    bool m_bTooLong = false;
};

// Reads "last-name" then "first-name" (each trimmed, cut to 32). It gives
// the parser back at the end of "first-name" or of any other element but
// "last-name"; that end event is not passed on, so a name without
// "first-name" never reaches the parent.
class CUserNameHandler : public CNBXmlElementHandler {
public:
    CUserNameHandler(xercesc::SAXParser* parser, CStringHandler& text);
    ~CUserNameHandler() override = default;

    // Empties both names and takes the parser's events.
    void Begin(xercesc::DocumentHandler* parent);
    const CNBString& GetFirstName() const { return m_strFirstName; }
    // Whether either name went over the text bound; the mark is cleared.
    bool TakeTooLong() {
        const bool tooLong = m_bTooLong;
        m_bTooLong = false;
        return tooLong;
    }
    const CNBString& GetLastName() const { return m_strLastName; }
    bool IsBlank() const { return m_strFirstName.IsEmpty() && m_strLastName.IsEmpty(); }

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    xercesc::SAXParser* m_pParser;
    CStringHandler& m_text;
    xercesc::DocumentHandler* m_pParent = nullptr;
    CNBString m_strFirstName;
    CNBString m_strLastName;
    bool m_bTooLong = false;
};

// The users and customers met in a file. Find answers the first entry in
// list order that matches: by login name when the given one is not empty
// and equal, else by both names; comparisons are exact.
class CUserNameAndLoginNameList {
public:
    struct SMatch {
        bool found = false;
        bool customer = false;
        bool byLogin = false;
    };

    void Add(const char* first, const char* last, const char* login, bool customer);
    SMatch Find(const char* first, const char* last, const char* login) const;
    size_t GetCount() const { return m_customers.size(); }

private:
    // The first entry of each key, open-addressed, the keys end to end in
    // one text: a look-up copies no key, and an entry costs no node.
    class CKeyIndex {
    public:
        static constexpr size_t kNone = static_cast<size_t>(-1);
        // The entry of the key, or kNone.
        size_t Find(std::string_view key) const;
        // The key for the entry, unless an earlier entry has it.
        void AddFirst(std::string_view key, size_t entry);

    private:
        struct SSlot {
            size_t hash = 0;
            size_t offset = 0;
            size_t length = 0;
            size_t entry = kNone;
        };
        // The slot of the key, or the empty slot where it would go.
        size_t SlotOf(std::string_view key, size_t hash) const;
        void Grow();

        std::vector<SSlot> m_slots;
        size_t m_nCount = 0;
        std::string m_keys;
    };

    // The two names as one key, in the scratch text.
    std::string_view NameKey(const char* first, const char* last) const;

    // Whether each entry, in list order, is a customer: all a match answers.
    std::vector<bool> m_customers;
    CKeyIndex m_byLogin;
    CKeyIndex m_byName;
    mutable std::string m_scratch;
};
