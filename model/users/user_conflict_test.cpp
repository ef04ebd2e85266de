#include "model/users/user_conflict.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"

namespace {

std::unique_ptr<CNBUserConflict> SampleConflict() {
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kUserConflictSameLogin);
    conflict->SetProject("Alpha");
    conflict->GetProjectUser().SetRecordID(3);
    conflict->GetProjectUser().SetPassword("project-secret");
    conflict->GetGlobalUser().SetRecordID(9);
    conflict->GetGlobalUser().SetPassword("global-secret");
    conflict->SetResolution(kUserResolutionNewNames, "kim2", "Kim", "Lee", 3);
    return conflict;
}

template <class Record>
NBBytes UserBytes(const Record& user, bool forClient) {
    CNBReqBuffer buffer;
    if (forClient) {
        user.WriteMembersForClient(buffer);
    } else {
        user.WriteMembersToReqBuffer(buffer);
    }
    return NBBodyBytes(buffer);
}

TEST(UserConflict, UsersThenResolutionThenKindAndProject) {
    auto conflict = SampleConflict();
    NBWireBuilder tail;
    tail.Long(1).Text("kim2").Text("Kim").Text("Lee");
    tail.Long(0);  // the merge mode is kept only for a merge
    tail.Long(2).Text("Alpha");
    NBWireBuilder expected;
    expected.Append(UserBytes(conflict->GetProjectUser(), false))
        .Append(UserBytes(conflict->GetGlobalUser(), false))
        .Cat(tail);
    EXPECT_EQ(UserBytes(*conflict, false), expected.Bytes());

    // The client form keeps the layout and hides both passwords.
    const NBBytes client = UserBytes(*conflict, true);
    NBWireBuilder expectedClient;
    expectedClient.Append(UserBytes(conflict->GetProjectUser(), true))
        .Append(UserBytes(conflict->GetGlobalUser(), true))
        .Cat(tail);
    EXPECT_EQ(client, expectedClient.Bytes());
    const std::string text(client.begin(), client.end());
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find(PasswordPlaceholder), std::string::npos);
}

TEST(UserConflict, SetResolutionStoresOnlyWhatTheKindUses) {
    CNBUserConflict conflict;
    conflict.SetResolution(kUserResolutionMerge, "x", "y", "z", 2);
    EXPECT_EQ(conflict.GetResolution().GetMergeMode(), 2);
    EXPECT_TRUE(conflict.GetResolution().GetLoginName().IsEmpty());
    conflict.SetResolution(kUserResolutionAdd, "x", "y", "z", 3);
    EXPECT_EQ(conflict.GetResolution().GetKind(), kUserResolutionAdd);
    EXPECT_EQ(conflict.GetResolution().GetMergeMode(), 2);
}

TEST(UserConflictList, CopiesKeepServerPasswordsAndTheClientFormHidesThem) {
    CNBUserConflictList list;
    list.AddConflict(SampleConflict());
    list.AddConflict(std::make_unique<CNBUserConflict>());
    std::unique_ptr<CNBUserConflictList> copy = list.CreateCopy();
    ASSERT_EQ(copy->GetEntryCount(), 2);
    EXPECT_STREQ(copy->GetAt(1)->GetGlobalUser().GetPassword().GetText(), "global-secret");
    EXPECT_STREQ(copy->GetAt(1)->GetResolution().GetFirstName().GetText(), "Kim");

    CNBReqBuffer client;
    list.WriteForClient(client);
    NBWireBuilder expected;
    expected.Long(2)
        .Append(UserBytes(*list.GetAt(1), true))
        .Append(UserBytes(*list.GetAt(2), true));
    EXPECT_EQ(NBBodyBytes(client), expected.Bytes());

    std::unique_ptr<CNBUserConflict> one = list.GetAt(1)->CreateCopy();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(UserBytes(*one, false), UserBytes(*list.GetAt(1), false));
}

TEST(UserConflictList, RefusesHostileCountsAndTheWholeListForOneBadConflict) {
    const NBBytes good = UserBytes(*SampleConflict(), false);
    NBBytes cut(good.begin(), good.end() - 3);  // the project text cut short
    struct Case {
        const char* name;
        NBWireBuilder wire;
        bool accepted;
        uint32_t count;
    };
    const Case cases[] = {
        {"absent", NBWireBuilder().Long(-1), false, 0},
        {"negative", NBWireBuilder().Long(-5), false, 0},
        {"beyond the message", NBWireBuilder().Long(0x7FFFFFFF), false, 0},
        {"two", NBWireBuilder().Long(2).Append(good).Append(good), true, 2},
        {"second cut", NBWireBuilder().Long(2).Append(good).Append(cut), false, 0},
    };
    for (const Case& c : cases) {
        NBWireBuilder whole;
        whole.Byte('g').Long(0).Short(335).Long(0).Cat(c.wire);
        CNBReqBuffer buffer;
        Load(buffer, whole.Bytes());
        buffer.RewindToBody();
        CNBUserConflictList list;
        list.AddConflict(std::make_unique<CNBUserConflict>());
        EXPECT_EQ(list.ReadFromReqBuffer(buffer), c.accepted) << c.name;
        EXPECT_EQ(list.GetCount(), c.count) << c.name;
    }
    CNBReqBuffer absent;
    CNBUserConflictList::WriteToReqBuffer(nullptr, absent);
    EXPECT_EQ(NBBodyBytes(absent), NBWireBuilder().Long(-1).Bytes());
}

}  // namespace
