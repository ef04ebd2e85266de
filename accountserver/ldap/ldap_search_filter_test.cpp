#include "accountserver/ldap/ldap_search_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accountserver/ldap/ldap_connection.h"
#include "accountserver/protocol/ldap_server.h"

namespace {

const std::string kClasses =
    "(|(objectClass=person)(objectClass=organizationalPerson)(objectClass=inetOrgPerson))";

TEST(CHVLDAPSearchFilterTest, BuildsTheFilterOfTheTextsGiven) {
    CHVLDAPServer server;
    server.SetUserNameAttribute("uid");
    struct Case {
        const char* m_pName;
        const char* m_pUserName;
        std::string m_strFilter;
    };
    const std::vector<Case> cases = {
        {"N", "U", "(& " + kClasses + " (|(cn=N)(sn=N)(givenName=N)) (uid=U) )"},
        {"N", "", "(& " + kClasses + " (|(cn=N)(sn=N)(givenName=N)) )"},
        {"", "U", "(& " + kClasses + " (uid=U) )"},
        {"", "", kClasses},
    };
    for (const Case& c : cases) {
        std::string filter;
        ASSERT_TRUE(CHVLDAPSearchFilter(&server, c.m_pName, c.m_pUserName).Build(false, filter));
        EXPECT_EQ(filter, c.m_strFilter);
    }
}

TEST(CHVLDAPSearchFilterTest, ValuesGoInUtf8AndEscaped) {
    CHVLDAPServer server;
    server.SetUserNameAttribute("uid");
    struct Case {
        const char* m_pUserName;
        bool m_bWildcards;
        std::string m_strTerm;
    };
    const std::vector<Case> cases = {
        {"a*b", false, "(uid=a\\2ab)"},
        {"a*b", true, "(uid=a*b)"},
        {"p(x)\\y", false, "(uid=p\\28x\\29\\5cy)"},
        {"p(x)", true, "(uid=p\\28x\\29)"},
        {"ren\xe9", false, "(uid=ren\xc3\xa9)"},
    };
    for (const Case& c : cases) {
        std::string filter;
        ASSERT_TRUE(CHVLDAPSearchFilter(&server, "", c.m_pUserName).Build(c.m_bWildcards, filter));
        EXPECT_EQ(filter, "(& " + kClasses + " " + c.m_strTerm + " )") << c.m_pUserName;
    }
    EXPECT_EQ(EscapeLDAPFilterValue(std::string("a\0b", 3), false), "a\\00b");
}

TEST(CHVLDAPSearchFilterTest, RefusesTextsTooLongForTheirTerm) {
    CHVLDAPServer server;
    server.SetUserNameAttribute("uid");
    std::string filter;
    EXPECT_TRUE(
        CHVLDAPSearchFilter(&server, std::string(100, 'n').c_str(), "u").Build(false, filter));
    EXPECT_FALSE(
        CHVLDAPSearchFilter(&server, std::string(600, 'n').c_str(), "").Build(false, filter));
    EXPECT_FALSE(
        CHVLDAPSearchFilter(&server, "", std::string(1100, 'u').c_str()).Build(false, filter));
    // Within its term alone, but not within the whole filter.
    EXPECT_FALSE(
        CHVLDAPSearchFilter(&server, "", std::string(1000, 'u').c_str()).Build(false, filter));
    // An escaped value counts at its escaped length.
    EXPECT_FALSE(
        CHVLDAPSearchFilter(&server, std::string(200, '*').c_str(), "").Build(false, filter));
    EXPECT_TRUE(
        CHVLDAPSearchFilter(&server, std::string(200, '*').c_str(), "").Build(true, filter));
}

TEST(LDAPURLTest, SchemeFollowsTheHostTextThenTheSecureFlag) {
    struct Case {
        const char* m_pHost;
        int16_t m_nPort;
        bool m_bSecure;
        std::string m_strURL;
    };
    const std::vector<Case> cases = {
        {"dir.example", 389, false, "ldap://dir.example:389"},
        {"dir.example", 636, true, "ldaps://dir.example:636"},
        {"LDAPS://dir.example", 636, false, "ldaps://dir.example:636"},
        {"ldap://dir.example", 389, true, "ldap://dir.example:389"},
        // Ports above 32767 arrive as negative int16 values.
        {"127.0.0.1", static_cast<int16_t>(40000), false, "ldap://127.0.0.1:40000"},
        {"", 389, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nb_ldap::BuildLDAPURL(c.m_pHost, c.m_nPort, c.m_bSecure), c.m_strURL)
            << c.m_pHost;
    }
}

TEST(LDAPResultTest, ErrorTextsNameTheirKind) {
    struct Case {
        LDAPResult m_result;
        std::string m_strText;
    };
    const std::vector<Case> cases = {
        {{false, 0}, ""},
        {{false, 4}, "LDAP search result limit reached"},
        {{false, 49}, "Invalid credentials"},
        {{true, -4}, "no mechanism available"},
    };
    for (const Case& c : cases) {
        CNBString text("stale");
        GetLDAPErrorText(c.m_result, text);
        EXPECT_EQ(std::string(text.GetText()), c.m_strText);
    }
}

}  // namespace
