// The global users list's row texts for the user's names, kind, rights and
// state.
#include <gtest/gtest.h>

#include "accountserver/admin/kh_user_view_dlg.h"
#include "model/users/hv_user.h"

namespace kh_user_view_texts_test {

struct RowCase {
    const char* first;
    const char* last;
    bool customer;
    const char* denied;
    bool enabled;
    int32_t ldapState;
    const char* name;
    const char* kind;
    const char* access;
    const char* status;
};

TEST(KHUserViewTexts, RowTextsFollowTheUser) {
    const RowCase cases[] = {
        {"Ann", "Lee", false, "", true, 0, "Lee, Ann", "User", "Full Access", "Active"},
        {"Ann", "", true, "2", true, 0, "Ann", "Customer", "User Administration", "Active"},
        {"", "Lee", false, "1,2", true, 0, "Lee", "User", "None", "Active"},
        {"", "", false, "1", true, 0, "", "User", "None", "Active"},
        // Exactly "2": a neighbour of it denies more.
        {"A", "B", false, "2,", true, 0, "B, A", "User", "None", "Active"},
        {"A", "B", false, "2", true, 1, "B, A", "User", "User Administration", "LDAP Issue"},
        // Inactive wins over a missed re-sync; other state bits are no issue.
        {"A", "B", false, "", false, 1, "B, A", "User", "Full Access", "Inactive"},
        {"A", "B", false, "", true, 2, "B, A", "User", "Full Access", "Active"},
    };
    for (const RowCase& c : cases) {
        CHVUser user;
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        user.SetCustomer(c.customer);
        user.SetCommandsDenied(c.denied);
        user.SetEnabled(c.enabled);
        user.SetReserved(c.ldapState);
        SCOPED_TRACE(std::string(c.first) + "/" + c.last + "/" + c.denied);
        EXPECT_EQ(KHUserNameText(user).toStdString(), c.name);
        EXPECT_EQ(KHUserKindText(user).toStdString(), c.kind);
        EXPECT_EQ(KHUserAccessText(user).toStdString(), c.access);
        EXPECT_EQ(KHUserStatusText(user).toStdString(), c.status);
    }
}

}  // namespace kh_user_view_texts_test
