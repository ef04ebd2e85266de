/*
 * Checks how a session turns its granted rights into the bit masks that say what a kind, a page or
 * a row offers. The tests build a CNBUserSession, give it a fixed list of rights through GrantOnly
 * and compare the returned mask, and for rows also the access value, with literal bits.
 * Table-driven tests make a new session inside the loop, so no right or hidden field carries over
 * to the next case. The row tests also log on a user with record ID 7, because ownership and
 * assignment are judged against that ID.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/filters/defect_filter.h"
#include "model/reports/report.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_rights_test {

using nb_user_session_test::GrantOnly;

// Bits add up across the granted rights: 1, 2, 3, 4 and 49 on an issue give 0x2f, which is 0x1 +
// 0x2 + 0x4 + 0x8 + 0x20. One right can mean different bits per kind: 26 alone gives a report
// 0x10, but beside 2 it helps to give an issue 0xc11.
TEST(UserSessionRightsTest, KindMaskByRights) {
    struct Case {
        const char* label;
        int32_t kind;
        std::initializer_list<int32_t> rights;
        uint16_t mask;
    };
    const Case cases[] = {
        {"no task right still has the task's fifth bit", kItemKindTask, {}, 0x20},
        {"issue edit without view", kItemKindDefect, {3}, 0x4},
        {"issue view, add, edit, delete, its E", kItemKindDefect, {1, 2, 3, 4, 49}, 0x2f},
        {"issue view with right 26", kItemKindDefect, {2, 26}, 0xc11},
        {"user right 73 gives 0x300", kItemKindUser, {73}, 0x300},
        {"user right 65 gives 0x40", kItemKindUser, {65}, 0x40},
        {"customer right 66 and 74", kItemKindCustomer, {66, 74}, 0x380},
        {"filter second set counts", kItemKindDefectFilter, {19, 20, 21, 53}, 0x2d},
        {"report right 26 gives 0x10", kItemKindReport, {26}, 0x10},
        {"every kind: 106, 107, 2 with 121", kItemKindUserGroup, {106, 107, 2, 121}, 0x3100},
        {"121 without 2 adds nothing", kItemKindUserGroup, {121}, 0},
        {"password right 111", kItemKindSystem, {111}, 0x4000},
        {"another kind", NBKindCode("zzzz"), {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        CNBUserSession session;
        GrantOnly(session, c.rights);
        EXPECT_EQ(session.GetKindPermissionMask(c.kind), c.mask) << c.label;
    }
    // No right is granted here, so the 0x4000 bit has to come from the separate password flag. In
    // the table, right 111 gives the same bit for the system kind.
    CNBUserSession mayChange;
    GrantOnly(mayChange, {});
    mayChange.SetMayChangePassword(true);
    EXPECT_EQ(mayChange.GetKindPermissionMask(kItemKindUser), 0x4000);
}

TEST(UserSessionRightsTest, ConfigurationAndIssueCommandMasks) {
    CNBUserSession session;
    GrantOnly(session, {75, 29, 136});
    // The four parts share no bits, so the expected value is their sum, 0x3e103, and a lost or
    // extra bit fails the test.
    EXPECT_EQ(session.GetConfigurationMask(nullptr), 0x2100u | 0x3 | 0x20000 | 0x1c000);

    struct Case {
        const char* label;
        std::initializer_list<int32_t> hidden;
        uint32_t mask;
    };
    // Bit 0x2 drops out when fields 2, 54 and 87 are hidden together: 0x33 becomes 0x31. The rows
    // with one or two of them hidden catch a check that stops at the first hidden field.
    const Case cases[] = {
        {"nothing hidden", {}, 0x33},
        {"2 alone hidden", {2}, 0x33},
        {"2 and 54 hidden, 87 shown", {2, 54}, 0x33},
        {"2, 54 and 87 hidden", {2, 54, 87}, 0x31},
    };
    for (const Case& c : cases) {
        CNBUserSession issues;
        GrantOnly(issues, {47, 2, 1});
        for (int32_t field : c.hidden) {
            issues.GetFieldSecurity().SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
        }
        EXPECT_EQ(issues.GetIssueCommandMask(), c.mask) << c.label;
    }
}

TEST(UserSessionRightsTest, RowMasksOwnAgainstOthers) {
    CNBUserSession session;
    session.SetLoggedOnUser(1, 7, "ann", "Ann");
    GrantOnly(session, {83, 20, 2, 88, 91, 24});

    CDefectFilter own;
    own.SetOwnerId(7);
    int32_t access = 0;
    // Owner 7 is the logged-on user and owner 8 somebody else, hence 0x1 against 0x2. The access
    // value is zeroed before the calls so that bits left by an earlier one cannot satisfy the next
    // check.
    EXPECT_EQ(session.GetFilterRowMask(own, access), 0x1);
    EXPECT_EQ(access, 0x1);
    CDefectFilter others;
    others.SetOwnerId(8);
    access = 0;
    EXPECT_EQ(session.GetFilterRowMask(others, access), 0x2);
    EXPECT_EQ(access, 0x4);

    CListReport report;
    report.SetOwnerId(7);
    access = 0;
    EXPECT_EQ(session.GetReportRowMask(report, kItemKindDefect, access), 0x11);
    EXPECT_EQ(access, 0x1);
    access = 0;
    // The owner gets no bits either when the right to view the report's item kind is missing.
    EXPECT_EQ(session.GetReportRowMask(report, kItemKindUser, access), 0) << "no user view right";
    report.SetOwnerId(8);
    access = 0;
    EXPECT_EQ(session.GetReportRowMask(report, -1, access), 0x2);
    EXPECT_EQ(access, 0x4);
}

TEST(UserSessionRightsTest, IssueRowMarksDatesStateAssignmentAndLinks) {
    auto on = [](int32_t month, int32_t day) {
        CHVDateTime date;
        date.SetDateTime(2026, month, day, 12, 0, 0);
        return date;
    };
    const CHVDateTime reference = on(6, 1);
    const CHVDateTime before = on(5, 1);
    const CHVDateTime after = on(6, 2);
    struct Case {
        const char* label;
        std::initializer_list<int32_t> rights;
        const CHVDateTime* created;
        const CHVDateTime* modified;
        bool closed;
        bool assigned;
        int32_t number;
        bool links;
        int32_t mask;
        int32_t access;
    };
    // Read the rows as differences from the plain 0xc0. Added after the reference adds 0x6,
    // changed alone 0x4, closed 0x80008, assigned 0x10 and a missing number 0x1; the linked parent
    // loses 0x80 and gains 0x120. In access, 0x4 is the edit bit: 117 gives it on an open,
    // unassigned issue, but a closed one stays at 0x1 until 39 is granted.
    const Case cases[] = {
        {"plain, not assigned, may edit any",
         {117},
         nullptr,
         nullptr,
         false,
         false,
         4,
         false,
         0xc0,
         0x5},
        {"not assigned without 117 may not edit",
         {},
         nullptr,
         nullptr,
         false,
         false,
         4,
         false,
         0xc0,
         0x1},
        {"added after the reference", {117}, &after, &after, false, false, 4, false, 0xc6, 0x5},
        {"changed after, added before", {117}, &before, &after, false, false, 4, false, 0xc4, 0x5},
        {"both before", {117}, &before, &before, false, false, 4, false, 0xc0, 0x5},
        {"closed without 39", {117}, nullptr, nullptr, true, false, 4, false, 0x800c8, 0x1},
        {"closed with 39, assigned", {39}, nullptr, nullptr, true, true, 4, false, 0x800d8, 0x5},
        {"unnumbered", {117}, nullptr, nullptr, false, false, 0, false, 0xc1, 0x5},
        {"linked parent that may reopen, not close",
         {117},
         nullptr,
         nullptr,
         false,
         false,
         4,
         true,
         0x160,
         0x5},
    };
    for (const Case& c : cases) {
        CNBUserSession session;
        session.SetLoggedOnUser(1, 7, "ann", "Ann");
        GrantOnly(session, c.rights);
        CDefect issue;
        issue.SetDefectNum(c.number);
        issue.SetClosed(c.closed);
        if (c.created != nullptr) {
            issue.SetDateCreated(*c.created);
        }
        if (c.modified != nullptr) {
            issue.SetDateModified(*c.modified);
        }
        if (c.assigned) {
            CAdvDynamicArray users(4);
            // 7 is the record ID logged on above, so the issue counts as assigned to the session's
            // own user.
            users.AddUnique(7);
            issue.SetAssignedUsers(users);
        }
        if (c.links) {
            issue.SetLinkBytes(true, false, true, false, true, false);
        }
        int32_t access = 0;
        EXPECT_EQ(session.GetIssueRowMask(issue, access, &reference), c.mask) << c.label;
        EXPECT_EQ(access, c.access) << c.label;
    }
}

}  // namespace nb_user_session_rights_test
