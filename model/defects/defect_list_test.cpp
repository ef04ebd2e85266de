/*
 * Builds small projects and issue lists in memory and checks sorting, field comparison, user
 * visibility, the wire form and the search for the earliest found issue. The plain sort tests read
 * the record ids back after a sort, while a randomised fixture holds Sort against SortBy over
 * CompareValues, value by value. The visibility fixture shares one project and one list, and its
 * tests change the user group between calls, so the order of their statements matters. A small
 * restriction and filter pair supplies the group default filter. List positions run from 1 to the
 * count throughout.
 */
#include "model/defects/defect_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/l_array.h"
#include "common/wire_test_builder.h"
#include "model/defects/defect.h"
#include "model/defects/defect_test_support.h"
#include "model/fields/field_item_name.h"
#include "model/filters/filter.h"
#include "model/filters/restriction.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using nb_lookup_test::NBTestProject;

// AddItem puts the issue at its sorted place by the values it has at that moment, so id and number
// are set first. A field set through the returned pointer does not move the issue, and a test that
// sorts by such a field has to sort again. The list keeps the issue; the pointer is for use while
// the list lives.
CDefect* AddIssue(CDefectList& list, int32_t recordId, int32_t number) {
    auto* issue = new CDefect;
    issue->SetRecordID(recordId);
    issue->SetDefectNum(number);
    list.AddItem(issue);
    return issue;
}

// The issue takes over the record, so the finder and the date are filled in before the move.
// Calling this repeatedly on one issue gives it several reports.
void AddReport(CDefect& issue, int32_t foundBy, const CHVDate& found) {
    auto record = std::make_unique<CReportedByRecord>();
    record->SetFoundByID(foundBy);
    record->SetDateFound(found);
    issue.AddReportedByRecord(std::move(record), true);
}

std::vector<int32_t> RecordIds(const CItemToZazizList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetItemAt(i)->GetRecordID());
    }
    return ids;
}

// The selection holds its values as CItemToZaziz pointers, so PtrAt is asked for that base type
// and not for CDefect.
std::vector<int32_t> RecordIds(const LList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.PtrAt<CItemToZaziz>(i)->GetRecordID());
    }
    return ids;
}

// Sorted by the field with the project's lookup, ascending, no secondary field.
std::vector<int32_t> SortedBy(CDefectList& list, int32_t field, NBTestProject& project) {
    // The sort direction is left as the list has it. With -1 there is no secondary field, so ties
    // on a field other than 1 are settled by record id under the primary direction.
    list.SetPrimarySortField(field);
    list.SetSecondarySortField(-1);
    list.SortWithLookup(&project.lookup);
    return RecordIds(list);
}

TEST(DefectListTest, NewListSortsByNumberThenType) {
    CDefectList list(7);
    EXPECT_EQ(list.GetItemKind(), kItemKindDefect);
    EXPECT_EQ(list.GetPrimarySortField(), 1);
    EXPECT_EQ(list.GetSecondarySortField(), 4);
    // The empty list takes the owner value along (7 here) but holds no issues. Both it and the
    // item from CreateItem belong to the caller, hence the unique_ptrs.
    std::unique_ptr<CItemToZazizList> empty = list.CreateEmptyList();
    ASSERT_NE(dynamic_cast<CDefectList*>(empty.get()), nullptr);
    EXPECT_EQ(empty->GetOwnerValue(), 7);
    std::unique_ptr<CItemToZaziz> item(list.CreateItem());
    EXPECT_NE(dynamic_cast<CDefect*>(item.get()), nullptr);
}

TEST(DefectListTest, PriorityFollowsItemOrderNotIdsOrNames) {
    NBTestProject project;
    // Ids 1..3, orders 3, 1, 2: the names and ids would give other orders.
    auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
    priorities->AddNewItem("Alpha", 3, 1);
    priorities->AddNewItem("Zulu", 1, 2);
    priorities->AddNewItem("Mid", 2, 3);
    project.lookup.SetList(NBKindCode("prio"), priorities, true);
    CDefectList list;
    AddIssue(list, 10, 1)->SetPriorityID(1);
    AddIssue(list, 11, 2)->SetPriorityID(2);
    AddIssue(list, 12, 3)->SetPriorityID(3);
    AddIssue(list, 13, 4)->SetPriorityID(9);  // no such item: first
    // Priority 2 has order 1, priority 3 order 2 and priority 1 order 3, which gives issues 11,
    // 12, 10. Issue 13 names an unknown priority and goes ahead of them.
    EXPECT_EQ(SortedBy(list, 5, project), (std::vector<int32_t>{13, 11, 12, 10}));
    list.SetPrimarySortDirection(kSortDescending);
    list.SortWithLookup(&project.lookup);
    // Descending turns the whole order round, so the issue with the unknown priority moves from
    // first to last.
    EXPECT_EQ(RecordIds(list), (std::vector<int32_t>{10, 12, 11, 13}));
}

TEST(DefectListTest, TiesFallBackToUnsignedRecordIds) {
    CDefectList list;
    // Equal numbers and types; a new issue (-1) is the largest unsigned id.
    AddIssue(list, -1, 5);
    AddIssue(list, 9, 5);
    AddIssue(list, 3, 5);
    // No Sort call is needed here because AddItem already inserted in order. Read unsigned, -1 is
    // 4294967295 and so comes after 3 and 9.
    EXPECT_EQ(RecordIds(list), (std::vector<int32_t>{3, 9, -1}));
    // The primary direction stays ascending. All three issues tie on number and type, so the
    // secondary direction alone turns the record ids round.
    list.SetSecondarySortDirection(kSortDescending);
    list.Sort();
    EXPECT_EQ(RecordIds(list), (std::vector<int32_t>{-1, 9, 3}));

    // Without a secondary field a tie on the number stays a tie (insertion
    // order), while a tie on another field falls back to the ids.
    CDefectList plain;
    // This has to come before the issues are added: with a secondary field still set, the
    // insertion would settle the tie by record id and put 3 ahead of 9.
    plain.SetSecondarySortField(-1);
    AddIssue(plain, 9, 5);
    AddIssue(plain, 3, 5);
    EXPECT_EQ(RecordIds(plain), (std::vector<int32_t>{9, 3}));
    // Neither issue has a report, so both tie on field 26, and this time the ids decide.
    plain.SetPrimarySortField(26);
    plain.Sort();
    EXPECT_EQ(RecordIds(plain), (std::vector<int32_t>{3, 9}));
}

TEST(DefectListTest, StatusByStateOrderThenAssignedNames) {
    NBTestProject project;
    CDefectList list;
    auto assign = [](CDefect* issue, std::initializer_list<int32_t> users) {
        CAdvDynamicArray ids(4);
        for (int32_t id : users) {
            ids.AppendItem(id);
        }
        issue->SetAssignedUsers(ids);
    };
    AddIssue(list, 1, 1)->SetCurrentState(3);
    assign(AddIssue(list, 2, 2), {2});  // state -1: unknown, first
    CDefect* bob = AddIssue(list, 3, 3);
    bob->SetCurrentState(2);
    assign(bob, {2});
    CDefect* ada = AddIssue(list, 4, 4);
    ada->SetCurrentState(2);
    assign(ada, {1});
    AddIssue(list, 5, 5)->SetCurrentState(1);
    // Issue 2 has no known state and leads, then come states 1, 2 and 3. Issues 4 and 3 share
    // state 2, and Ada Lovelace sorts before Bob Stone; record ids alone would have put 3 before
    // 4.
    EXPECT_EQ(SortedBy(list, 6, project), (std::vector<int32_t>{2, 5, 4, 3, 1}));
    // Without a lookup nothing compares: the list keeps its order.
    list.SetLookup(nullptr);
    // With the project's lookup these two differ by assigned name; with null the status comparison
    // has nothing to go by and answers 0.
    EXPECT_EQ(CDefectList::CompareDefectsByField(6, *bob, *ada, nullptr), 0);
}

// Issues made to tie often: few distinct values per field, values the
// lookup does not know, case variants, unset and empty texts, and repeated
// record ids so whole comparisons tie too.
class DefectKeyedSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Orders 4 0 5 1 for ids 1..4 (0 still after a missing item); ids 0,
        // 5 and 6 are not in the list.
        auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
        const int32_t orders[] = {4, 0, 5, 1};
        for (int32_t id = 1; id <= 4; ++id) {
            priorities->AddNewItem(("P" + std::to_string(id)).c_str(), orders[id - 1], id);
        }
        m_project.lookup.SetList(NBKindCode("prio"), priorities, true);

        // The sequence of mt19937 is fixed by the C++ standard, so seed 7 yields the same numbers
        // on each run. Adding, removing or reordering a pick call below changes the values of the
        // issues that follow.
        std::mt19937 random(7);
        // Gives 0 to n - 1, so n must be above zero.
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % n); };
        // A hex escape runs on through any hex digits that follow it. The letter t is not one, so
        // each escape here ends after its two digits.
        const char* summaries[] = {"crash", "Crash", "CRASH on save", "\xe9t\xe9", "\xc9T\xc9", "",
                                   "a",     "A"};
        for (int32_t i = 0; i < 300; ++i) {
            auto issue = std::make_unique<CDefect>();
            // Every seventh issue is a new one with id -1, 43 of the 300. The others draw from 120
            // ids, so stored ids repeat as well.
            issue->SetRecordID(i % 7 == 0 ? -1 : pick(120));
            issue->SetDefectNum(pick(40));
            issue->SetPriorityID(pick(7));
            issue->SetCurrentState(pick(5));
            issue->SetEnteredByID(pick(6));
            issue->SetComponentID(pick(4));
            // Drawing 8 leaves the summary unset, which is a different case from the empty text at
            // index 5.
            if (const int32_t s = pick(9); s < 8) {
                issue->SetSummary(summaries[s]);
            }
            if (pick(5) != 0) {
                issue->SetDateEntered(CHVDate(2024, 1, static_cast<int16_t>(pick(3) + 1)));
            }
            const char* platforms[] = {"1", "2", "", "9"};
            // Drawing 4 leaves the custom value unset, as opposed to the stored empty text at
            // index 2.
            if (const int32_t p = pick(5); p < 4) {
                issue->GetCustomValueList()->SetValue(301, platforms[p]);
            }
            CAdvDynamicArray users(4);
            // Draws zero to three users, and the same user can come up twice in one issue.
            for (int32_t n = pick(4); n > 0; --n) {
                users.AppendItem(pick(6));  // 0 and 5 are no user
            }
            issue->SetAssignedUsers(users);
            m_issues.push_back(std::move(issue));
        }
    }

    void Fill(CDefectList& list, bool withNulls = false) const {
        // The fixture's m_issues owns the issues and several lists borrow them. Lists that owned
        // them too would delete the same issue more than once.
        list.SetOwnsItems(false);
        for (size_t i = 0; i < m_issues.size(); ++i) {
            // Puts a null in front of issues 0, 100 and 200, three in all.
            if (withNulls && i % 100 == 0) {
                list.AppendItem(0);
            }
            // The cast to CItemToZaziz has to come before the reinterpret_cast: list values are
            // read back as pointers to that base, and its address need not equal that of the
            // CDefect.
            list.AppendItem(
                reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(m_issues[i].get())));
        }
    }

    // Returns the raw pointers instead of record ids. Two issues with the same id stay
    // distinguishable this way, and null entries need no dereference.
    static std::vector<ListValue> Values(const CDefectList& list) {
        std::vector<ListValue> values;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            values.push_back(list.GetValueAt(i));
        }
        return values;
    }

    // Adapter for SortBy, which takes a plain function and hands it a context pointer. The list
    // passed as context supplies the fields, directions and lookup that CompareValues works with.
    static int32_t PerPair(ListValue a, ListValue b, void* list) {
        return static_cast<const CDefectList*>(list)->CompareValues(a, b);
    }

    struct Case {
        int32_t primary;
        int16_t primaryDirection;
        int32_t secondary;
        int16_t secondaryDirection;
    };

    // The keyed sort against the same sort over the per-pair comparison,
    // with and without a lookup; nulls are put among the issues when asked.
    void ExpectPerPairOrder(const std::vector<Case>& cases, bool withNulls) {
        for (const bool withLookup : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << "field " << c.primary << (c.primaryDirection ? " down" : "")
                             << " then " << c.secondary << (c.secondaryDirection ? " down" : "")
                             << (withLookup ? "" : " without lookup"));
                CDefectList keyed;
                CDefectList perPair;
                // Both lists get the same issues in the same starting order. That matters where a
                // tie on the number stays a tie, since the final order then depends on where the
                // issues started.
                for (CDefectList* list : {&keyed, &perPair}) {
                    Fill(*list, withNulls);
                    list->SetPrimarySortField(c.primary);
                    list->SetPrimarySortDirection(c.primaryDirection);
                    list->SetSecondarySortField(c.secondary);
                    list->SetSecondarySortDirection(c.secondaryDirection);
                    // Sort takes no lookup argument, so the lookup is stored in the list
                    // beforehand. With null, the lookup-based fields compare equal and the order
                    // falls to the other rules.
                    list->SetLookup(withLookup ? &m_project.lookup : nullptr);
                }
                keyed.Sort();
                perPair.SortBy(&PerPair, &perPair);
                EXPECT_EQ(Values(keyed), Values(perPair));
                // The lists do not own their items, so emptying them leaves the issues intact for
                // the next case.
                keyed.RemoveAll();
                perPair.RemoveAll();
            }
        }
    }

    NBTestProject m_project;
    std::vector<std::unique_ptr<CDefect>> m_issues;
};

TEST_F(DefectKeyedSortTest, GivesThePerPairOrder) {
    // Numbers come from just 40 values for 300 issues, so cases with primary field 1 have large
    // groups of ties for the secondary keys to settle. Where field 1 is also the secondary field,
    // the record ids decide under the secondary direction.
    const std::vector<Case> cases = {
        {6, kSortAscending, -1, kSortAscending},     // state order, assigned names
        {5, kSortAscending, -1, kSortAscending},     // pop-up item order
        {5, kSortDescending, 6, kSortDescending},    //
        {2, kSortAscending, -1, kSortAscending},     // summary without case
        {2, kSortDescending, 5, kSortAscending},     //
        {28, kSortAscending, -1, kSortAscending},    // entered by: user names
        {27, kSortAscending, 2, kSortDescending},    // date entered
        {301, kSortAscending, 28, kSortAscending},   // custom pop-up
        {101, kSortDescending, -1, kSortAscending},  // assigned users
        {24, kSortAscending, 1, kSortAscending},     // component, unknown items
        {1, kSortAscending, -1, kSortAscending},     // number: ties stay ties
        {1, kSortDescending, -1, kSortAscending},    //
        {1, kSortAscending, 4, kSortAscending},      // the list's default
        {1, kSortDescending, 2, kSortAscending},     // number, then each kind of key
        {1, kSortAscending, 6, kSortDescending},     //
        {1, kSortAscending, 101, kSortAscending},    //
        {1, kSortDescending, 301, kSortDescending},  //
        {1, kSortAscending, 27, kSortAscending},     //
        {1, kSortAscending, 1, kSortDescending},     //
    };
    ExpectPerPairOrder(cases, false);
}

// Mostly distinct numbers and summaries, so only a few issues tie on the
// primary field and the secondary one decides among those alone; nulls in
// the list sort first.
TEST_F(DefectKeyedSortTest, GivesThePerPairOrderWhenFewTie) {
    for (size_t i = 0; i < m_issues.size(); ++i) {
        // Nine issues (0, 37, up to 296) share number 5 and keep their random summaries. The rest
        // get 1000 - i, from 999 down to 701, so no two of them are equal until the changes after
        // the loop.
        const bool tied = i % 37 == 0;
        m_issues[i]->SetDefectNum(tied ? 5 : static_cast<int32_t>(1000 - i));
        if (!tied) {
            m_issues[i]->SetSummary(("issue " + std::to_string(i)).c_str());
        }
    }
    m_issues[3]->SetDefectNum(-2);
    // The lowest 32-bit value is where an order worked out by subtracting numbers would overflow,
    // for example INT32_MIN - 999.
    m_issues[4]->SetDefectNum(INT32_MIN);
    // Issue 11 takes the 990 of issue 10, which makes a group of exactly two.
    m_issues[11]->SetDefectNum(m_issues[10]->GetDefectNum());  // ties of two
    // Equal to the summary of issue 20 once case is ignored, so field 2 gets a tie of two as well.
    m_issues[21]->SetSummary("ISSUE 20");
    const std::vector<Case> cases = {
        {1, kSortAscending, 2, kSortAscending},     //
        {1, kSortDescending, 2, kSortDescending},   //
        {1, kSortAscending, 28, kSortDescending},   //
        {1, kSortDescending, 6, kSortAscending},    //
        {1, kSortAscending, 101, kSortAscending},   //
        {1, kSortAscending, 5, kSortDescending},    //
        {1, kSortAscending, -1, kSortAscending},    //
        {2, kSortAscending, 301, kSortAscending},   //
        {2, kSortDescending, 1, kSortAscending},    //
        {2, kSortAscending, 101, kSortDescending},  //
        {5, kSortAscending, 2, kSortAscending},     // many ties
    };
    ExpectPerPairOrder(cases, true);
}

TEST(DefectListTest, FieldComparisons) {
    NBTestProject project;
    // Each case fills a fresh pair of issues. The set member is a plain function pointer, which a
    // lambda converts to only if it captures nothing, so a case cannot use the project or other
    // locals.
    struct Case {
        const char* name;
        int32_t field;
        void (*set)(CDefect& a, CDefect& b);
        int32_t expected;
    };
    const Case cases[] = {
        {"summary without case", 2,
         [](CDefect& x, CDefect& y) {
             // Compared byte by byte, the capital B (0x42) would come before the small a (0x61)
             // and the result would be 1. Ignoring case gives -1.
             x.SetSummary("apple");
             y.SetSummary("BANANA");
         },
         -1},
        {"unset date first", 27,
         [](CDefect& x, CDefect& y) {
             x.ClearDateEntered();
             y.SetDateEntered(CHVDate(2000, 1, 1));
         },
         -1},
        {"date created with the time", 50,
         [](CDefect& x, CDefect& y) {
             // Both values fall on the same day, so the time decides: x holds 10:00 and y 9:00,
             // which gives 1.
             CHVDateTime early;
             early.SetDateTime(2024, 1, 1, 10, 0, 0);
             CHVDateTime late;
             late.SetDateTime(2024, 1, 1, 9, 0, 0);
             x.SetDateCreated(early);
             y.SetDateCreated(late);
         },
         1},
        {"users by full name", 28,
         [](CDefect& x, CDefect& y) {
             x.SetEnteredByID(2);  // Bob Stone
             y.SetEnteredByID(1);  // Ada Lovelace
         },
         1},
        {"unknown user first", 51,
         [](CDefect& x, CDefect& y) {
             x.SetCreatedByID(77);
             y.SetCreatedByID(1);
         },
         -1},
        {"no before yes", 107,
         [](CDefect& x, CDefect& y) {
             // The two calls differ in their first flag alone, set for x and clear for y.
             x.SetLinkBytes(true, false, false, false, true, true);
             y.SetLinkBytes(false, false, false, false, true, true);
         },
         1},
        {"assigned prefix first", 101,
         [](CDefect& x, CDefect& y) {
             // x gets users 1 and 2, y just user 1. The first names are equal, and the list that
             // ends there comes first.
             CAdvDynamicArray one(4);
             one.AppendItem(1);
             CAdvDynamicArray two(4);
             two.AppendItem(1);
             two.AppendItem(2);
             x.SetAssignedUsers(two);
             y.SetAssignedUsers(one);
         },
         1},
        {"custom pop-up by item order", 301,
         [](CDefect& x, CDefect& y) {
             x.GetCustomValueList()->SetValue(301, "2");
             y.GetCustomValueList()->SetValue(301, "1");
         },
         1},
        {"custom date unset first", 303,
         [](CDefect& x, CDefect& y) {
             x.GetCustomValueList()->SetValue(303, "");
             y.GetCustomValueList()->SetValue(303, "2024010100:00:00");
         },
         -1},
        {"number reported", 26,
         [](CDefect& x, CDefect& y) {
             // One report against none; y stays as constructed.
             AddReport(x, 1, CHVDate(2024, 1, 1));
             (void)y;
         },
         1},
        {"record id signed", kSortByRecordId,
         [](CDefect& x, CDefect& y) {
             // As a sort field the record id is compared signed, so -1 comes before 4. The
             // tie-break in CompareValues reads the same -1 as the largest id.
             x.SetRecordID(-1);
             y.SetRecordID(4);
         },
         -1},
    };
    for (const Case& c : cases) {
        CDefect x;
        CDefect y;
        c.set(x, y);
        EXPECT_EQ(CDefectList::CompareDefectsByField(c.field, x, y, &project.lookup), c.expected)
            << c.name;
        // Swapping the issues has to flip the sign; a comparison that broke this would leave a
        // sort without a consistent order.
        EXPECT_EQ(CDefectList::CompareDefectsByField(c.field, y, x, &project.lookup), -c.expected)
            << c.name;
    }
}

TEST(DefectListTest, CustomIntegerAndDecimalRules) {
    NBTestProject project;
    // Field 305 as an integer box, then as a decimal box.
    auto* definitions = const_cast<CNBFieldDefinitionList*>(project.lookup.GetFieldDefinitions());
    // The lookup hands out const definitions. The cast lets the test switch the value type of
    // field 305 in its own project, and the comparisons pick up the change on the next call.
    auto* notes = const_cast<CNBFieldDefinition*>(
        project.lookup.FindFieldDefinition(kRecordKindDefect, 0, 305));
    ASSERT_NE(definitions, nullptr);
    ASSERT_NE(notes, nullptr);
    CDefect x;
    CDefect y;
    x.GetCustomValueList()->SetValue(305, "10");
    y.GetCustomValueList()->SetValue(305, "9");
    // As text the first characters decide, and 1 comes before 9. As integers, below, 10 is greater
    // than 9.
    EXPECT_EQ(CDefectList::CompareDefectsByField(305, x, y, &project.lookup), -1);  // as text
    notes->SetFieldOpts(kFieldValueInteger);
    EXPECT_EQ(CDefectList::CompareDefectsByField(305, x, y, &project.lookup), 1);
    notes->SetFieldOpts(kFieldValueDecimal);
    x.GetCustomValueList()->SetValue(305, "");
    y.GetCustomValueList()->SetValue(305, "-5.5");
    // An empty value is not read as zero, which would be greater than -5.5 and give 1; it sorts
    // before any number. Two empty values are equal, as the next check shows.
    EXPECT_EQ(CDefectList::CompareDefectsByField(305, x, y, &project.lookup), -1);
    y.GetCustomValueList()->SetValue(305, "");
    EXPECT_EQ(CDefectList::CompareDefectsByField(305, x, y, &project.lookup), 0);
    notes->SetFieldOpts(kFieldValueDateTime);
    x.GetCustomValueList()->SetValue(305, "a");
    y.GetCustomValueList()->SetValue(305, "b");
    // Neither text is a date, so under the date-time option they compare equal, although as text a
    // would come before b.
    EXPECT_EQ(CDefectList::CompareDefectsByField(305, x, y, &project.lookup), 0);
}

TEST(DefectListTest, VersionFoundInNaturalOrderWhenTheOptionIsSet) {
    NBTestProject project;
    CDefect x;
    CDefect y;
    AddReport(x, 1, CHVDate(2024, 1, 1));
    AddReport(y, 1, CHVDate(2024, 1, 1));
    x.SetFieldFromText(12, "v10", 1, 0, nullptr, false);
    y.SetFieldFromText(12, "v9", 1, 0, nullptr, false);
    x.CopyFirstReportedByFields();
    y.CopyFirstReportedByFields();
    // Without the option the versions compare as text, where v1 comes before v9. With it the
    // digits count as a number, and 10 is greater than 9. The setting takes effect at the next
    // comparison, with the issues unchanged.
    EXPECT_EQ(CDefectList::CompareDefectsByField(12, x, y, &project.lookup), -1);
    project.lookup.SetNaturalVersionOrder(true);
    EXPECT_EQ(CDefectList::CompareDefectsByField(12, x, y, &project.lookup), 1);
}

// Matches issues of one priority.
class CPriorityRestriction : public CFieldRestriction {
public:
    static constexpr int16_t kKind = 90;
    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        // The base class's members are passed to the archive before the priority, so the order of
        // these two lines is the order of the data.
        CFieldRestriction::Members(ar);
        ar.Long(m_nPriority);
    }
    int32_t GetItemType() const override { return kItemKindDefect; }
    int16_t GetRestrictionKind() const override { return kKind; }
    bool Evaluate(const CItemToZaziz& record, int32_t, CHVLookup*) const override {
        // A record that is not an issue fails the cast and simply does not match.
        const auto* issue = dynamic_cast<const CDefect*>(&record);
        return issue && issue->GetPriorityID() == m_nPriority;
    }
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
    int32_t m_nPriority = 0;
};

class CPriorityFilter : public CFilter {
public:
    // Builds a filter of one row at position 1. The restriction is filled in before it is moved
    // into the row, since the local pointer is null after the move.
    explicit CPriorityFilter(int32_t priority) : m_nPriority(priority) {
        auto row = std::make_unique<CFilterRow>();
        auto restriction = std::make_unique<CPriorityRestriction>();
        restriction->SetFieldKey(5);
        restriction->m_nPriority = priority;
        row->m_pRestriction = std::move(restriction);
        InsertRow(1, std::move(row));
    }
    // The constructor builds the row again from the priority, so the record id is all that has to
    // be copied. Rows added to a filter later would not be in its copy.
    std::unique_ptr<CFilter> CloneFilter() const override {
        auto copy = std::make_unique<CPriorityFilter>(m_nPriority);
        copy->SetRecordID(GetRecordID());
        return copy;
    }
    int16_t GetRestrictionKindForField(int32_t, CHVLookup*) const override {
        return CPriorityRestriction::kKind;
    }
    void AppendFieldName(CNBString&, int32_t, CHVLookup*) const override {}
    int32_t m_nPriority;
};

// Leaves the choice to the visibility rules, so a test using it sees their effect alone.
bool AcceptAll(CDefect*, void*, int32_t, CHVLookup*) {
    return true;
}

bool SkipNumberTwo(CDefect* issue, void*, int32_t, CHVLookup*) {
    return issue->GetDefectNum() != 2;
}

class DefectVisibilityTest : public ::testing::Test {
protected:
    // Issue 1 is reported by users 1 and 2, issue 2 by user 2, issue 3 by user 1; their priorities
    // are 1, 2 and 1. The expected id lists in the tests below follow from this.
    DefectVisibilityTest() {
        // Bob (user 2) is in group 2, Testers.
        CDefect* first = AddIssue(list, 1, 1);
        AddReport(*first, 1, CHVDate(2024, 1, 1));
        AddReport(*first, 2, CHVDate(2024, 1, 2));
        first->SetPriorityID(1);
        CDefect* second = AddIssue(list, 2, 2);
        AddReport(*second, 2, CHVDate(2024, 1, 3));
        second->SetPriorityID(2);
        CDefect* third = AddIssue(list, 3, 3);
        AddReport(*third, 1, CHVDate(2024, 1, 4));
        third->SetPriorityID(1);
    }
    // Points at the group inside the project, so a setting changed through it affects the next
    // Visible call. Null when the project has no such group.
    CUserGroup* Testers() { return dynamic_cast<CUserGroup*>(project.lookup.FindUserGroup(2)); }
    std::vector<int32_t> Visible(int32_t userId, DefectSelectFn test = AcceptAll) {
        std::unique_ptr<LList> selected =
            list.SelectDefectsVisibleToUser(test, nullptr, userId, &project.lookup);
        // The -99 marks a null result, which keeps it apart from an empty selection; no issue here
        // has that id.
        return selected ? RecordIds(*selected) : std::vector<int32_t>{-99};
    }

    NBTestProject project;
    CDefectList list;
};

TEST_F(DefectVisibilityTest, OnlyIssuesTheUserReported) {
    ASSERT_NE(Testers(), nullptr);
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{1, 2, 3}));
    Testers()->SetOnlyMyAdded(true);
    // Issue 1 stays although its first report is from user 1: a report by Bob anywhere among its
    // reports is enough. Issue 3 has none and drops out.
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Visible(2, SkipNumberTwo), (std::vector<int32_t>{1}));
    // Ada's group does not limit her; an unknown user is not limited either.
    EXPECT_EQ(Visible(1), (std::vector<int32_t>{1, 2, 3}));
    // The caller's test still applies when the lookup does not know the user; just the group
    // limits fall away.
    EXPECT_EQ(Visible(0, SkipNumberTwo), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(list.SelectDefectsVisibleToUser(nullptr, nullptr, 2, &project.lookup), nullptr);
}

TEST_F(DefectVisibilityTest, GroupDefaultFilter) {
    auto* filters = project.lookup.GetListByCode(NBKindCode("dflt"));
    ASSERT_NE(filters, nullptr);
    auto* filter = new CPriorityFilter(1);
    // The group refers to its default filter by record id, so this value must match the one given
    // to SetDefaultFilterId.
    filter->SetRecordID(50);
    filters->AddItem(filter);
    Testers()->SetDefaultFilterId(50);
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{1, 3}));
    Testers()->SetOnlyMyAdded(true);
    // Both limits must hold: priority 1 leaves issues 1 and 3, Bob's reports leave 1 and 2, and
    // issue 1 is in both.
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{1}));
    // A filter that cannot be applied hides everything rather than nothing.
    Testers()->SetDefaultFilterId(1);  // a list entry without rows of its own
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{}));
    Testers()->SetDefaultFilterId(999);
    EXPECT_EQ(Visible(2), (std::vector<int32_t>{}));
}

TEST(DefectListTest, WireRoundTripRebuildsTheIssues) {
    CDefectList list(3);
    list.AddItem(nb_defect_test::MakeFullDefect().release());
    AddIssue(list, 9, 2)->SetSummary("second");
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    // Writing leaves the position behind the data, so the buffer goes back to the start of the
    // body before it is read.
    written.RewindToBody();
    CDefectList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(written));
    ASSERT_EQ(read.GetCount(), 2u);
    // The reading list was made with owner value 0, so the 3 comes from the message.
    EXPECT_EQ(read.GetOwnerValue(), 3);
    // The issue added second comes out first because the list is in order of issue number.
    EXPECT_EQ(read.GetDefectAt(1)->GetDefectNum(), 2);
    EXPECT_EQ(read.GetDefectAt(2)->GetReportedByCount(), 2);
    CNBReqBuffer again;
    ASSERT_TRUE(read.WriteToReqBuffer(again));
    // Comparing the bytes of a second write also covers the fields that have no check of their own
    // above.
    EXPECT_EQ(NBBodyBytes(again), NBBodyBytes(written));

    // A count the message cannot hold is refused before anything is made.
    NBWireBuilder bad;
    bad.Long(1000000).Short(1).Long(1).Long(4).Long(0).Long(kItemKindDefect).Byte(1).Short(1);
    CNBReqBuffer buffer;
    bad.LoadInto(buffer);
    CDefectList refused;
    EXPECT_FALSE(refused.ReadFromReqBuffer(buffer));
    // A failed read leaves the list empty, with no issue from the message in it.
    EXPECT_EQ(refused.GetCount(), 0u);
}

TEST(DefectListTest, EarliestFoundIssue) {
    CDefectList list;
    EXPECT_EQ(list.FindEarliestFoundDefect(), nullptr);
    AddIssue(list, 1, 1);  // no report
    CDefect* deleted = AddIssue(list, 2, 2);
    AddReport(*deleted, 1, CHVDate(2020, 1, 1));
    // Has the earliest date of all, 2020, and would be the answer if deleted issues counted.
    deleted->SetDeleted(true);
    CDefect* first = AddIssue(list, 3, 3);
    AddReport(*first, 1, CHVDate(2022, 5, 5));
    CDefect* equal = AddIssue(list, 4, 4);
    // Has the same date as issue 3. The earlier one in list order must win, so an equal date may
    // not replace the issue already found.
    AddReport(*equal, 1, CHVDate(2022, 5, 5));
    AddReport(*AddIssue(list, 5, 5), 1, CHVDate(2023, 1, 1));
    EXPECT_EQ(list.FindEarliestFoundDefect(), first);
}

}  // namespace
