/*
 * Checks how CTblGeneric turns id lists and field-security lists into text and back. MakeIds
 * builds the input array from a vector, the static converter under test runs on it, and Ids reads
 * the resulting array back so that it can be compared in order. The cases cover null and empty
 * input, the 4000-character limit of the id text, and tokens that do not read as numbers.
 */
#include "serverbase/tables/tbl_generic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/fields/field_security.h"

namespace nb_tblgeneric_test {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Array positions start at 1, so the loop runs up to and including GetCount(); an empty array
// gives an empty vector.
std::vector<int32_t> Ids(const LArray& ids) {
    std::vector<int32_t> values;
    for (ArrayIndexT index = 1; index <= ids.GetCount(); ++index) {
        int32_t id = 0;
        ids.GetItem(index, &id);
        values.push_back(id);
    }
    return values;
}

// The item size of 4 matches int32_t. Inserting each id at kArrayLastIndex keeps the order of the
// vector, which the text comparisons depend on.
std::unique_ptr<CAdvDynamicArray> MakeIds(const std::vector<int32_t>& values) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id : values) {
        ids->InsertItems(1, kArrayLastIndex, &id);
    }
    return ids;
}

TEST(TblGenericTextTest, IdListsTakeTheBlankForm) {
    // The old content shows that the call replaces the text instead of appending to it, even for
    // an empty list.
    CNBString text("left over");
    EXPECT_FALSE(CTblGeneric::IDListToText(MakeIds({}).get(), text));
    EXPECT_EQ(text, "");
    // The return value tells whether the text was cut, so a complete list answers false. Ids are
    // written as unsigned 32-bit numbers, which turns -1 into 4294967295.
    EXPECT_FALSE(CTblGeneric::IDListToText(MakeIds({12, 0, 7, -1}).get(), text));
    EXPECT_EQ(text, "12 0 7 4294967295");

    // A missing list changes nothing.
    EXPECT_FALSE(CTblGeneric::IDListToText(nullptr, text));
    EXPECT_EQ(text, "12 0 7 4294967295");
}

TEST(TblGenericTextTest, ALongIdListEndsOnTheLastWholeIdThatFits) {
    struct CutCase {
        const char* name;
        std::vector<int32_t> ids;
        bool cut;
        size_t keptIds;
    };
    // 499 ids of 7 digits and one of 8 fill exactly 4000 characters.
    std::vector<int32_t> exact(499, 1234567);
    // The length is 499 * 7 + 8 = 3501 digits plus 499 separators, which makes 4000.
    exact.push_back(12345678);
    std::vector<int32_t> oneMore = exact;
    // This id needs a separator and a digit, 4002 characters in all, so it is dropped and 500 ids
    // stay.
    oneMore.push_back(5);
    std::vector<int32_t> growing;
    for (int32_t id = 1; id <= 2000; ++id) {
        // The ids run from 37 to 74000, so their width changes along the list. The case below
        // leaves keptIds at 0, which skips the check of the count.
        growing.push_back(id * 37);
    }
    const CutCase cases[] = {
        {"exactly 4000 characters", exact, false, 500},
        {"one id past 4000", oneMore, true, 500},
        // The old cut at 4000 fell inside a number here.
        {"ids of growing length", growing, true, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string full;
        for (int32_t id : c.ids) {
            full += (full.empty() ? "" : " ") + std::to_string(static_cast<uint32_t>(id));
        }
        CNBString text;
        EXPECT_EQ(CTblGeneric::IDListToText(MakeIds(c.ids).get(), text), c.cut);
        const std::string got = text.GetText();
        ASSERT_LE(got.size(), 4000u);
        EXPECT_EQ(full.compare(0, got.size(), got), 0);
        EXPECT_NE(got.back(), ' ');
        if (c.cut) {
            // The text stops right before a separator, and the next id would not fit.
            ASSERT_EQ(full[got.size()], ' ');
            // The search starts behind the separator and finds the end of the first dropped id.
            // When that id is the last one, find gives npos and the min below falls back to the
            // full length, 4002 in the second case.
            const size_t next = full.find(' ', got.size() + 1);
            EXPECT_GT(std::min(next, full.size()), 4000u);
        }
        CAdvDynamicArray back(4);
        CTblGeneric::TextToIDList(text, &back);
        const std::vector<int32_t> kept = Ids(back);
        if (c.keptIds != 0) {
            EXPECT_EQ(kept.size(), c.keptIds);
        }
        // Reading the cut text back must give an unbroken run from the start of the list, with no
        // shortened number at its end.
        EXPECT_THAT(kept, ElementsAreArray(c.ids.begin(), c.ids.begin() + kept.size()));
    }
}

TEST(TblGenericTextTest, TextToIdListKeepsTokensThatReadAsNumbers) {
    struct TokenCase {
        const char* text;
        std::vector<int32_t> ids;
    };
    // Leading digits are enough for a token to count, so "12abc" gives 12, while "abc" and "x0"
    // are dropped instead of becoming 0. 4294967295 reads back as -1, the reverse of the form
    // IDListToText writes.
    const TokenCase cases[] = {
        {"12 0 abc 7", {12, 0, 7}},
        {"   ", {}},
        {"", {}},
        {"  5   6 ", {5, 6}},
        {"007 00 x0 12abc", {7, 0, 12}},
        {"4294967295 -3", {-1, -3}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The 99 already in the array must stay in front, since the ids read are appended.
        const auto ids = MakeIds({99});
        EXPECT_EQ(CTblGeneric::TextToIDList(c.text, ids.get()), ids.get());
        std::vector<int32_t> expected{99};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(Ids(*ids), expected);
    }
    const auto ids = MakeIds({99});
    CTblGeneric::TextToIDList(nullptr, ids.get());
    EXPECT_THAT(Ids(*ids), ElementsAre(99));
    EXPECT_EQ(CTblGeneric::TextToIDList("1 2", nullptr), nullptr);

    // The array made here belongs to the caller, and null text still gives an array, an empty one.
    const std::unique_ptr<CAdvDynamicArray> made = CTblGeneric::NewIDArrayFromText("3 x 4");
    EXPECT_EQ(made->GetItemSize(), 4u);
    EXPECT_THAT(Ids(*made), ElementsAre(3, 4));
    EXPECT_THAT(Ids(*CTblGeneric::NewIDArrayFromText(nullptr)), IsEmpty());
}

// Each entry is the id, the operation and the access level parted by blanks, and entries are
// joined by a comma and a blank. Hiding field 5 on add therefore gives "5 1 2".
TEST(TblGenericTextTest, FieldSecurityTravelsBothWays) {
    CFieldSecurityList list;
    list.SetAccessLevel(5, kFieldSecurityAdd, kFieldAccessHidden);
    list.SetAccessLevel(7, kFieldSecurityEdit, kFieldAccessReadOnly);
    list.SetAccessLevel(-2, kFieldSecurityEdit, kFieldAccessHidden);
    CNBString text("left over");
    CTblGeneric::FieldSecurityListToText(&list, text);
    EXPECT_EQ(text, "5 1 2, 7 2 1, 4294967294 2 2");

    const std::unique_ptr<CFieldSecurityList> back = CTblGeneric::TextToFieldSecurityList(text);
    EXPECT_EQ(back->GetAccessLevel(5, kFieldSecurityAdd), kFieldAccessHidden);
    EXPECT_EQ(back->GetAccessLevel(7, kFieldSecurityEdit), kFieldAccessReadOnly);
    EXPECT_EQ(back->GetAccessLevel(-2, kFieldSecurityEdit), kFieldAccessHidden);
    // Only the add operation of field 5 was restricted; a pair that was not set reads as
    // read-write.
    EXPECT_EQ(back->GetAccessLevel(5, kFieldSecurityEdit), kFieldAccessReadWrite);

    CTblGeneric::FieldSecurityListToText(nullptr, text);
    EXPECT_EQ(text, "");
    const CFieldSecurityList empty;
    CTblGeneric::FieldSecurityListToText(&empty, text);
    EXPECT_EQ(text, "");
}

TEST(TblGenericTextTest, FieldSecurityTextToleratesOddEntries) {
    const std::unique_ptr<CFieldSecurityList> list =
        CTblGeneric::TextToFieldSecurityList("5 1 2,7 2 1,, x 1 2 ,9 2 1 8");
    EXPECT_EQ(list->GetAccessLevel(5, 1), 2);
    EXPECT_EQ(list->GetAccessLevel(7, 2), 1);
    // A word counts as 0; a fourth number is ignored.
    EXPECT_EQ(list->GetAccessLevel(0, 1), 2);
    EXPECT_EQ(list->GetAccessLevel(9, 2), 1);
    // Null and empty text both give a list without entries, not a null pointer.
    EXPECT_EQ(CTblGeneric::TextToFieldSecurityList(nullptr)->GetCount(), 0);
    EXPECT_EQ(CTblGeneric::TextToFieldSecurityList("")->GetCount(), 0);
}

}  // namespace nb_tblgeneric_test
