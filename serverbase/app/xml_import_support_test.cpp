#include "serverbase/app/xml_import_support.h"

#include <gtest/gtest.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>
#include <vector>

namespace {

// Every element's attribute of the name asked, as the import's handlers
// read it from a real parse; "-" where the element has none.
class CAttributeReader : public xercesc::HandlerBase {
public:
    CAttributeReader(xercesc::SAXParser* parser, const char* name)
        : m_text(parser, kNBImportTextLimit), m_pName(name) {}
    void startElement(const XMLCh*, xercesc::AttributeList& attributes) override {
        const std::string* value = m_text.Attribute(attributes, m_pName);
        m_values.push_back(value != nullptr ? "[" + *value + "]" : "-");
    }
    std::vector<std::string> m_values;

private:
    CStringHandler m_text;
    const char* m_pName;
};

std::vector<std::string> ReadAttribute(const std::string& document, const char* name) {
    xercesc::XMLPlatformUtils::Initialize();
    std::vector<std::string> values;
    {
        xercesc::SAXParser parser;
        parser.setValidationScheme(xercesc::SAXParser::Val_Never);
        CAttributeReader reader(&parser, name);
        parser.setDocumentHandler(&reader);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(document.data()),
                                          document.size(), "attributes.xml");
        parser.parse(source);
        values = reader.m_values;
    }
    xercesc::XMLPlatformUtils::Terminate();
    return values;
}

TEST(XmlImportSupportTest, AttributeIsFoundByItsWholeNameOnly) {
    // Names that share a start with the one asked, a name in another case,
    // an empty value, a value beyond ASCII and an element with no attributes.
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<r type=\"work\">"
        "<a typed=\"x\" typ=\"y\" Type=\"z\"/>"
        "<b other=\"1\" type=\"\"/>"
        "<c type=\"caf\xe9 &#x20AC;\"/>"
        "<d/>"
        "</r>";
    const std::vector<std::string> expected = {"[work]", "-", "[]", "[caf\xe9 \x80]", "-"};
    EXPECT_EQ(ReadAttribute(document, "type"), expected);
}

TEST(XmlImportSupportTest, NameListAnswersTheFirstEntryOfEachKey) {
    struct SCase {
        const char* first;
        const char* last;
        const char* login;
        bool found;
        bool byLogin;
        bool customer;
    };
    CUserNameAndLoginNameList list;
    EXPECT_FALSE(list.Find("Ann", "Lee", "ann").found);
    list.Add("Ann", "Lee", "ann", false);
    list.Add("Bob", "Ray", "", true);
    // Later entries of a key taken already never answer.
    list.Add("Ann", "Lee", "other", true);
    list.Add("Cy", "Day", "ann", true);
    list.Add("Dee", "Fox", "dee", true);
    list.Add("Eve", "Gil", "dee2", false);
    list.Add("Ren\xe9", "M\xfcller", "r\xe9n", true);
    const SCase cases[] = {
        {"Ann", "Lee", "ann", true, true, false},
        {"X", "Y", "ann", true, true, false},
        {"Ann", "Lee", "nobody", true, false, false},
        {"Ann", "Lee", "", true, false, false},
        // An empty login name matches no entry by login.
        {"X", "Y", "", false, false, false},
        {"Bob", "Ray", "", true, false, true},
        {"Bob", "Ray", nullptr, true, false, true},
        // The two names are one key each way round, not their joined text.
        {"Ray", "Bob", "", false, false, false},
        {"AnnL", "ee", "", false, false, false},
        {"ann", "lee", "", false, false, false},
        // The earlier entry wins whichever way it matches.
        {"Dee", "Fox", "dee2", true, false, true},
        {"Eve", "Gil", "dee", true, true, true},
        {"Ren\xe9", "M\xfcller", "", true, false, true},
        {"X", "Y", "r\xe9n", true, true, true},
        {"Rene", "Muller", "ren", false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.last + " " + (c.login ? c.login : "(null)"));
        const CUserNameAndLoginNameList::SMatch match = list.Find(c.first, c.last, c.login);
        EXPECT_EQ(match.found, c.found);
        EXPECT_EQ(match.byLogin, c.byLogin);
        EXPECT_EQ(match.customer, c.customer);
    }
    EXPECT_EQ(list.GetCount(), 7u);
}

TEST(XmlImportSupportTest, NameListKeepsEveryKeyAsItGrows) {
    // Enough entries for the index to grow many times over; every third
    // login name repeats an earlier one, so the earlier entry answers it.
    constexpr int kCount = 5000;
    CUserNameAndLoginNameList list;
    auto login = [](int i) { return "login" + std::to_string(i % 3 == 2 ? i - 1 : i); };
    for (int i = 0; i < kCount; ++i) {
        const std::string first = "F" + std::to_string(i);
        ASSERT_FALSE(list.Find(first.c_str(), "L", "").found) << i;
        list.Add(first.c_str(), "L", login(i).c_str(), i % 2 == 1);
    }
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        const std::string first = "F" + std::to_string(i);
        const CUserNameAndLoginNameList::SMatch byName = list.Find(first.c_str(), "L", "none");
        EXPECT_TRUE(byName.found);
        EXPECT_FALSE(byName.byLogin);
        EXPECT_EQ(byName.customer, i % 2 == 1);
        const int owner = i % 3 == 2 ? i - 1 : i;
        const CUserNameAndLoginNameList::SMatch byLogin = list.Find("x", "y", login(i).c_str());
        EXPECT_TRUE(byLogin.found);
        EXPECT_TRUE(byLogin.byLogin);
        EXPECT_EQ(byLogin.customer, owner % 2 == 1);
    }
    EXPECT_FALSE(list.Find("F0", "M", "login2").found);
}

}  // namespace
