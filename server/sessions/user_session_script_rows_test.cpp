/*
 * Gives a severity in the cache a hostile name, builds the relational dropdown rows in each of the
 * two text modes, and checks that a row carries the name escaped and that no row contains a raw
 * '<'.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

// A severity (the child of the priorities) whose name would end a script
// string and the script itself: every row of both forms carries it escaped.
TEST_F(UserSessionTest, RelationalScriptRowsEscapeValueTextsInBothForms) {
    CItemToZazizList* severities = Cache().GetLookup().GetListByCode(NBKindCode("sevr"));
    ASSERT_NE(severities, nullptr);
    ASSERT_GT(severities->GetCount(), 0u);
    auto* hostile = dynamic_cast<CFieldItemName*>(severities->GetItemAt(1));
    ASSERT_NE(hostile, nullptr);
    hostile->SetName("a\"b\\</script>");
    // The relation goes into the cache before the logon and SetUpLookup, so the session that
    // builds the rows starts with it in place.
    auto relation = std::make_unique<CRelationalFieldRecord>(5, 33);
    relation->AddRule(std::make_unique<CParentChildRule>(-1));
    Cache().GetFieldRelationships().Append(std::move(relation));
    auto session = LoggedOn(0);
    ASSERT_TRUE(session->SetUpLookup());
    // Read as plain characters this is "a\"b\\\x3c/script>" including the outer quotes: the quote
    // and the backslash each gain a backslash, '<' becomes \x3c, and '>' stays as it is.
    const std::string escaped = "\"a\\\"b\\\\\\x3c/script>\"";
    for (const bool textMode : {false, true}) {
        SCOPED_TRACE(textMode);
        CNBDropdownData rows;
        session->PopulateRelationalDataDropdown(rows, Cache().GetLookup(), textMode,
                                                kFieldSecurityAdd, session->GetFieldSecurity(),
                                                nullptr, kItemKindDefect, false);
        ASSERT_GT(rows.GetCount(), 0);
        bool found = false;
        for (int32_t i = 1; i <= rows.GetCount(); ++i) {
            CNBString text;
            rows.GetItem(i, nullptr, &text);
            const std::string row = text.GetText();
            EXPECT_EQ(row.find('<'), std::string::npos) << row;
            // One row with the escaped name is enough, while the '<' check above applies to every
            // row.
            found = found || row.find(escaped) != std::string::npos;
        }
        EXPECT_TRUE(found) << "the name is listed, escaped";
    }
}

}  // namespace nb_user_session_test
