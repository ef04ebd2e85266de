#include <gtest/gtest.h>

#include <string>

#include "common/dropdown_data.h"
#include "model/items/security.h"
#include "server/sessions/user_session.h"

namespace {

TEST(FormHelpers, ColumnCodesAndNameTexts) {
    EXPECT_EQ(CNBUserSession::GetColumnCode(0), NBKindCode("COL0"));
    EXPECT_EQ(CNBUserSession::GetColumnCode(9), NBKindCode("COL9"));
    EXPECT_EQ(CNBUserSession::GetColumnCode(10), 0);
    EXPECT_EQ(CNBUserSession::GetColumnCode(-1), 0);

    struct Case {
        const char* text;
        const char* first;  // null: none
        const char* second;
    } cases[] = {
        {"Ann Lee", "Ann", "Lee"}, {"12345", nullptr, "12345"}, {"a12", nullptr, "a12"},
        {"ab1", "ab1", nullptr},   {"Ann ", "Ann", nullptr},    {"Ann:x Lee", "Ann", "Lee"},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        std::string buffer(c.text);
        char* first = nullptr;
        char* second = nullptr;
        CNBUserSession::SplitNameText(buffer.data(), first, second);
        EXPECT_EQ(first == nullptr ? "<null>" : std::string(first),
                  c.first == nullptr ? "<null>" : c.first)
            << c.text;
        EXPECT_EQ(second == nullptr ? "<null>" : std::string(second),
                  c.second == nullptr ? "<null>" : c.second)
            << c.text;
    }
    char* first = reinterpret_cast<char*>(1);
    char* second = first;
    CNBUserSession::SplitNameText(nullptr, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST(FormHelpers, TheRightsListHoldsEveryRightByNumber) {
    CSecurity names;
    CNBListboxData list;
    CNBUserSession::FillCommandRightsList(list, names, nullptr);
    ASSERT_EQ(list.GetCount(), 142);
    int32_t id = 0;
    int16_t kind = 0;
    ASSERT_TRUE(list.GetItem(142, &id, &kind, nullptr));
    EXPECT_EQ(id, 142);
    EXPECT_EQ(kind, 1) << "without a lookup no right has a name";
}

}  // namespace
