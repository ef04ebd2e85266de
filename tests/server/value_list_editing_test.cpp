// A value list edited over loopback both ways one after the other, and
// read back by a fresh logon.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/session_suite.h"
#include "tests/server/value_list_editing_client.h"

namespace nb_value_list_editing_test {

using namespace nb_record_road_client;
using namespace nb_value_list_client;

// Reads the names of one value list, edits the list in one admin session first as a whole and then
// step by step, and compares the names a new session sees with a list worked out by hand.
// FreshNames logs on for each reading, so nothing cached in the editing session can hide a lost
// edit.
class ValueListEditingTest : public NBSessionSuite {
protected:
    // The live names of the list as a fresh logon fetches it.
    std::vector<std::string> FreshNames(int32_t code) {
        std::unique_ptr<CClient> reader = LogOnAdmin();
        std::vector<std::string> names;
        std::unique_ptr<CFieldItemNameEditObjList> list = FetchValueListLocked(*reader, code);
        EXPECT_NE(list, nullptr) << reader->Failure();
        for (ArrayIndexT i = 1; list != nullptr && i <= list->GetCount(); ++i) {
            if (!list->GetEditObjAt(i)->IsDeleted()) {
                names.emplace_back(list->GetEditObjAt(i)->GetName().GetText());
            }
        }
        // The fetch above took the list's lock and nothing here saves it, so the session ends
        // before anyone edits the list.
        EXPECT_TRUE(reader->LogOff()) << reader->Failure();
        return names;
    }
};

TEST_F(ValueListEditingTest, WholeAndStepEditsOfOneListBothStay) {
    const int32_t code = NBKindCode("usta");
    const std::vector<std::string> before = FreshNames(code);
    ASSERT_GE(before.size(), 3u);
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();

    SWholeEdit whole;
    const std::string renamed = Unique("Renamed ");
    whole.renames = {{1, renamed}};
    whole.deleteIndex = 3;
    whole.replacementIndex = 1;
    ASSERT_TRUE(EditValueListWhole(*admin, code, whole)) << admin->Failure();

    SStepEdit steps;
    steps.renameIndex = 2;
    steps.newName = Unique("Stepped ");
    steps.moveTo = 2;
    steps.added = Unique("Added ");
    ASSERT_TRUE(EditValueListSteps(*admin, code, steps)) << admin->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();

    // With A, B, C, D before, C is erased, A and B are replaced and the added name goes in front:
    // Added, Renamed, Stepped, D. The insert comes last because it shifts the positions.
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 2);
    expected[0] = renamed;
    expected[1] = steps.newName;
    expected.insert(expected.begin(), steps.added);
    EXPECT_EQ(FreshNames(code), expected);
}

}  // namespace nb_value_list_editing_test
