/*
 * Runs a people search through a logged-on session and checks who comes back, that a stored
 * password stays out of the reply's wire bytes, and that lacking the right ends in status 5.
 */
#include <gtest/gtest.h>

#include "common/wire/message_test_support.h"
#include "messages/bulk/bulk_messages.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

using PeopleTest = UserSessionTest;

TEST_F(PeopleTest, FindingPeopleNeedsAViewRightAndSendsNoPassword) {
    static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(m_project.Users()[1]))
        ->SetPassword("s3cret!");
    auto session = LoggedOn(0);
    CNBReqFindCustomer find;
    find.GetLastName() = "an";
    find.m_bIncludeUsers = true;
    find.m_bMatchMode = false;
    std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(find);
    auto* found = dynamic_cast<CNBReqFindCustomerResp*>(response.get());
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->GetStatus(), 0);
    ASSERT_NE(found->GetPeople(), nullptr);
    EXPECT_EQ(found->GetPeople()->GetCount(), 1) << "ann's last name holds \"an\"";
    const NBBytes bytes = WireBytes(*found);
    // Searching the raw bytes finds the password in whichever member carried it as plain text.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("s3cret!"), std::string::npos);

    find.m_bIncludeUsers = false;
    std::unique_ptr<CNBRequestResponse> none = session->HandleRequest(find);
    auto* nobody = dynamic_cast<CNBReqFindCustomerResp*>(none.get());
    ASSERT_NE(nobody, nullptr);
    // A missing list and an empty one both count as nobody found.
    EXPECT_TRUE(nobody->GetPeople() == nullptr || nobody->GetPeople()->GetCount() == 0);

    auto blind = LoggedOn(0, 0, 0x2222);
    GrantOnly(*blind, {2});
    // Users are asked for again, as in the first search, so the refusal comes from the rights.
    find.m_bIncludeUsers = true;
    EXPECT_EQ(blind->HandleRequest(find)->GetStatus(), 5);
}

}  // namespace nb_user_session_test
