#include "client/scc/provider/hv_scc_project_name.h"

#include <gtest/gtest.h>

namespace hv_project_name_test {
namespace {

TEST(HVProjectName, ProjectTextSplitsIntoItsThreeParts) {
    struct Case {
        const char* text;
        bool ok;
        const char* server;
        const char* branch;
        const char* repository;
    };
    const Case cases[] = {
        {"scm:7300::main::/src/app", true, "scm:7300", "main", "/src/app"},
        {"::main::/src", true, "", "main", "/src"},
        // The repository is the rest, "::" and all.
        {"h::rel/1.0::/a::b", true, "h", "rel/1.0", "/a::b"},
        {"h::main", false, "", "", ""},
        {"h::::/src", false, "", "", ""},
        {"h::main::", false, "", "", ""},
        {"", false, "", "", ""},
        {"plain", false, "", "", ""},
    };
    for (const Case& c : cases) {
        CNBString server("x"), branch("x"), repository("x");
        EXPECT_EQ(c.ok,
                  DestructBranchRepositoryFormattedString(c.text, &server, &branch, &repository))
            << c.text;
        EXPECT_EQ(CNBString(c.server), server) << c.text;
        EXPECT_EQ(CNBString(c.branch), branch) << c.text;
        EXPECT_EQ(CNBString(c.repository), repository) << c.text;
    }
    EXPECT_TRUE(DestructBranchRepositoryFormattedString("h::b::r", nullptr, nullptr, nullptr));
}

TEST(HVProjectName, ProjectTextIsBuiltOnlyFromPartsThatSplitBack) {
    CNBString text("x");
    ASSERT_TRUE(ConstructBranchRepositoryFormattedString("scm:7300", "main", "/a::b", &text));
    EXPECT_EQ(CNBString("scm:7300::main::/a::b"), text);
    CNBString server, branch, repository;
    ASSERT_TRUE(DestructBranchRepositoryFormattedString(text, &server, &branch, &repository));
    EXPECT_EQ(CNBString("/a::b"), repository);

    EXPECT_FALSE(ConstructBranchRepositoryFormattedString("a::b", "main", "/r", &text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(ConstructBranchRepositoryFormattedString("h", "m::n", "/r", &text));
    EXPECT_FALSE(ConstructBranchRepositoryFormattedString("h", "", "/r", &text));
    EXPECT_FALSE(ConstructBranchRepositoryFormattedString("h", "main", "", &text));
}

TEST(HVProjectName, LoginTextCarriesThePasswordEncodedAndGivesItBack) {
    CNBString text;
    ASSERT_TRUE(ConstructUsernamePasswordFormattedString("ann:b", "s3cret pass", &text));
    EXPECT_TRUE(text.StartsWith("5:ann:b", false));
    int32_t position = 0;
    EXPECT_FALSE(text.Find("s3cret", position, false));

    CNBString user, password;
    ASSERT_TRUE(DestructUsernamePasswordFormattedString(text, &user, &password));
    EXPECT_EQ(CNBString("ann:b"), user);
    EXPECT_EQ(CNBString("s3cret pass"), password);

    ASSERT_TRUE(ConstructUsernamePasswordFormattedString("ann", "", &text));
    ASSERT_TRUE(DestructUsernamePasswordFormattedString(text, &user, &password));
    EXPECT_EQ(CNBString("ann"), user);
    EXPECT_TRUE(password.IsEmpty());

    EXPECT_FALSE(ConstructUsernamePasswordFormattedString("", "pw", &text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(HVProjectName, MalformedLoginTextsAreRefused) {
    CNBString good;
    ASSERT_TRUE(ConstructUsernamePasswordFormattedString("ann", "pw", &good));
    CNBString cut(good.GetText(), good.GetLength() - 3);
    CNBString tampered(good);
    tampered.ReplaceRange(tampered.GetLength() - 5, 1,
                          tampered.GetAt(tampered.GetLength() - 5) == 'B' ? "C" : "B");
    CNBString prefixed("3ann");
    prefixed.AppendString(good);
    const CNBString cases[] = {"",           "ann",    "3:ann", "x:annBB", "0:BBBB",
                               "99:annBBBB", prefixed, cut,     tampered};
    for (const CNBString& text : cases) {
        CNBString user("x"), password("x");
        EXPECT_FALSE(DestructUsernamePasswordFormattedString(text, &user, &password))
            << text.GetText();
        EXPECT_TRUE(user.IsEmpty()) << text.GetText();
        EXPECT_TRUE(password.IsEmpty()) << text.GetText();
    }
}

}  // namespace
}  // namespace hv_project_name_test
