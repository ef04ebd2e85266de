// The users-and-customers check combo over a small project.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "common/test_support.h"
#include "model/lookup/lookup_test_support.h"

namespace {

// The texts in node order. Node 0 is the root, whose text is read through GetRootText, and the
// others carry theirs in the node.
std::vector<std::string> NodeTexts(const CCheckComboBox& combo) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < combo.GetItemCount(); ++i) {
        texts.emplace_back(i == 0 ? combo.GetRootText().GetText()
                                  : combo.GetNodes().GetAt(i).m_strText.GetText());
    }
    return texts;
}

TEST(MultiUserComboTest, OffersUsersAndCustomersInTheirGroups) {
    nb_lookup_test::NBTestProject project;
    // With 4 and 3 listed, Dan Quiet joins the users and Carla Diaz the customers, each in their
    // own group whatever the order of the ids. In the last case no group is asked for, and id 3
    // alone brings in "<Customers>".
    struct Case {
        bool users;
        bool customers;
        std::vector<int32_t> listed;
        std::vector<std::string> expected;
    } cases[] = {
        {false, true, {}, {"<Everyone>", "<Customers>"}},
        {true, false, {}, {"<Everyone>", "<Users>", "Ada Lovelace", "Bob Stone"}},
        // Listed people are offered even when inactive or outside their group's pop-ups.
        {true,
         true,
         {4, 3},
         {"<Everyone>", "<Users>", "Ada Lovelace", "Bob Stone", "Dan Quiet", "<Customers>",
          "Carla Diaz"}},
        {false, false, {3}, {"<Everyone>", "<Customers>", "Carla Diaz"}},
    };
    for (const auto& [users, customers, listed, expected] : cases) {
        CMultiUserComboBox combo;
        auto ids = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t id : listed) {
            ids->AppendItem(static_cast<uint32_t>(id));
        }
        combo.LoadUsers(project.lookup, ids.get(), users, customers, false);
        EXPECT_EQ(NodeTexts(combo), expected) << users << customers;
        // checkListed is false here, so listed people are offered without being ticked.
        EXPECT_EQ(combo.GetWindowText(), "<not set>");
    }
}

TEST(MultiUserComboTest, ListedIdsAreCheckedAndReadBackInNodeOrder) {
    nb_lookup_test::NBTestProject project;
    CMultiUserComboBox combo;
    const auto listed = NBIdArray({3, 4});
    combo.LoadUsers(project.lookup, listed.get(), true, true, true);
    EXPECT_EQ(combo.GetWindowText(), "(Dan Quiet; Carla Diaz)");
    // The 77 is there to be thrown away: GetCheckedIds empties the list before it fills it.
    const auto ids = NBIdArray({77});
    combo.GetCheckedIds(*ids);
    ASSERT_EQ(ids->GetCount(), 2u);
    // Listed as 3, 4 but read back as 4, 3, because the users' group stands before the customers'.
    EXPECT_EQ(ids->GetValue(1), 4);
    EXPECT_EQ(ids->GetValue(2), 3);

    // The customers' group is fully ticked (its one customer); the group
    // itself is never read back.
    combo.SetItemCheck(1, true);
    combo.SetItemCheck(2, true);
    combo.GetCheckedIds(*ids);
    // All four people are ticked now, so four ids come back and no group adds a -1.
    EXPECT_EQ(ids->GetCount(), 4u);

    ASSERT_NE(combo.GetImageList(), nullptr);
    ASSERT_EQ(combo.GetImageList()->size(), 3);
    EXPECT_EQ(combo.GetImageList()->at(2).size(), QSize(18, 16));

    // The first group opens when nothing is ticked.
    CMultiUserComboBox fresh;
    // A null list together with checkListed must tick nothing.
    fresh.LoadUsers(project.lookup, nullptr, true, true, true);
    fresh.ToggleDropDown();
    CCheckTreeModel* model = fresh.GetDropDown()->GetTreeModel();
    // Node 0 is the root, so node 1 is the first group, "<Users>".
    EXPECT_TRUE(fresh.GetDropDown()->isExpanded(model->IndexOfNode(1)));
    // Closes the list through the static call, so that it is not still open while the nodes are
    // removed.
    CCheckComboBox::CloseOpenDropDown();

    fresh.RemoveAllItems();
    // The root goes too, so the count is 0 and not 1.
    EXPECT_EQ(fresh.GetItemCount(), 0);
    EXPECT_EQ(fresh.GetNodes().GetDeepestLevel(), 0);
}

}  // namespace
