/*
 * Checks email templates on two sides: their wire form, compared byte by byte with messages built
 * by hand, and their in-memory rules for groups, dropdowns, tokens and validation. BaseBytes lays
 * out the bytes expected for a base part, while Template fills an object through its setters, so
 * the expected bytes do not come from the writer under test. The round trips write an object,
 * rewind the buffer and read it into a new one. List positions count from 1.
 */
#include "model/mail/email_template.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

// Wire order is record part, name, for-all-groups byte, then the group block of item size, count
// and ids: {10, 20} gives 4, 2, 10, 20. Ids go out exactly as passed, so a caller must leave out
// duplicates that a template would drop.
NBWireBuilder BaseBytes(int32_t id, const std::string& name, bool all,
                        std::initializer_list<int32_t> groups, bool deleted = false) {
    NBWireBuilder b;
    b.RecordPart(id, false, deleted).Text(name).Byte(all ? 1 : 0);
    b.Long(4).Long(static_cast<int32_t>(groups.size()));
    for (int32_t g : groups) {
        b.Long(g);
    }
    return b;
}

// The HTML flag is not set here and stays false. The token test relies on the tokens in this
// subject and body.
std::unique_ptr<CEmailTemplate> Template(int32_t id, const char* name, bool all,
                                         std::initializer_list<int32_t> groups) {
    auto t = std::make_unique<CEmailTemplate>();
    t->SetRecordID(id);
    t->SetName(name);
    t->SetForAllGroups(all);
    for (int32_t g : groups) {
        t->AddGroup(g);
    }
    t->SetDescription("desc");
    t->SetSubject("Issue %DNUM% changed");
    t->SetBody("See %NURL%");
    t->SetOneMessageForAll(true);
    return t;
}

TEST(EmailTemplateWire, GoldenBytesOfBaseAndFullTemplate) {
    CEmailTemplate fresh;
    EXPECT_TRUE(fresh.IsForAllGroups());
    EXPECT_FALSE(fresh.IsOneMessageForAll());
    EXPECT_FALSE(fresh.IsSendAsHTML());

    // The second 10 must vanish: {10, 20, 10} goes out as {10, 20} with a count of 2.
    auto t = Template(7, "Assigned", false, {10, 20, 10});
    t->SetSendAsHTML(true);
    CNBReqBuffer buffer;
    ASSERT_TRUE(t->WriteMembersToReqBuffer(buffer));
    NBWireBuilder full = BaseBytes(7, "Assigned", false, {10, 20});
    full.Text("desc").Text("Issue %DNUM% changed").Text("See %NURL%").Byte(1).Byte(1);
    EXPECT_EQ(NBBodyBytes(buffer), full.Bytes());

    // The same full object written as a base must stop after the group ids, without its texts and
    // flags.
    CNBReqBuffer base;
    ASSERT_TRUE(t->WriteBaseToReqBuffer(base));
    EXPECT_EQ(NBBodyBytes(base), BaseBytes(7, "Assigned", false, {10, 20}).Bytes());

    CEmailTemplate read;
    full.LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 7);
    EXPECT_EQ(Text(read.GetName()), "Assigned");
    EXPECT_FALSE(read.IsForAllGroups());
    EXPECT_TRUE(read.HasGroup(20));
    EXPECT_FALSE(read.HasGroup(30));
    EXPECT_EQ(Text(read.GetBody()), "See %NURL%");
    EXPECT_TRUE(read.IsOneMessageForAll());
    EXPECT_TRUE(read.IsSendAsHTML());
    // Nothing left over shows that the reader took both trailing flag bytes as well.
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(EmailTemplateWire, TemplateListSendsBasePartsOnly) {
    CEmailTemplateList list;
    list.AddItem(Template(3, "Closed", true, {}).release());
    list.AddItem(Template(5, "Opened", false, {2}).release());
    // Position 2 holds id 5. A deleted template is still sent, with the flag in its record part.
    list.GetTemplateAt(2)->SetDeleted(true);

    CNBReqBuffer buffer;
    ASSERT_TRUE(WriteEmailTemplateList(&list, buffer));
    NBWireBuilder expected;
    expected.Long(2)
        .Cat(BaseBytes(3, "Closed", true, {}))
        .Cat(BaseBytes(5, "Opened", false, {2}, true));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CEmailTemplateBaseList bases;
    buffer.RewindToBody();
    ASSERT_TRUE(bases.ReadFromReqBuffer(buffer));
    ASSERT_EQ(bases.GetCount(), 2u);
    EXPECT_TRUE(bases.FindTemplate(5)->IsDeleted());
    EXPECT_EQ(bases.FindTemplate(9), nullptr);
    // An empty group block read back still takes ids.
    bases.FindTemplate(3)->AddGroup(4);
    EXPECT_TRUE(bases.FindTemplate(3)->HasGroup(4));

    CNBReqBuffer none;
    // A null list goes out as count -1 with no records, a count that the list's own reader
    // refuses.
    ASSERT_TRUE(WriteEmailTemplateList(nullptr, none));
    EXPECT_EQ(NBBodyBytes(none), NBWireBuilder().Long(-1).Bytes());
}

TEST(EmailTemplateWire, FullListRoundTrip) {
    CEmailTemplateList list;
    list.AddItem(Template(3, "Closed", true, {}).release());
    list.AddItem(Template(8, "Resolved", false, {1, 2}).release());
    CNBReqBuffer buffer;
    // The list's own writer sends full records, so the subject survives here, whereas
    // WriteEmailTemplateList sends base parts.
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    buffer.RewindToBody();
    CEmailTemplateList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 2u);
    const CEmailTemplate* t = read.FindFullTemplate(8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(t->GetSubject()), "Issue %DNUM% changed");
    EXPECT_TRUE(t->HasGroup(2));
    EXPECT_EQ(buffer.GetRemaining(), 0);
}

TEST(EmailTemplateWire, BadInputIsRefusedAndLeavesListEmpty) {
    struct Case {
        const char* what;
        NBWireBuilder bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"count -1", NBWireBuilder().Long(-1)});
    cases.push_back({"negative count", NBWireBuilder().Long(-3)});
    cases.push_back(
        {"count beyond message", NBWireBuilder().Long(1000).Cat(BaseBytes(1, "a", true, {}))});
    cases.push_back({"name longer than message",
                     NBWireBuilder().Long(1).RecordPart(1).Long(500).Byte(1).Long(4).Long(0)});
    // 100000 ids of 4 bytes would need 400000 bytes, and none follow the count.
    cases.push_back({"group count beyond message",
                     NBWireBuilder().Long(1).RecordPart(1).Text("a").Byte(1).Long(4).Long(100000)});
    // Three raw bytes do make one item of size 3, so the length adds up and the item size is the
    // reason to refuse.
    cases.push_back(
        {"group item size 3",
         NBWireBuilder().Long(1).RecordPart(1).Text("a").Byte(1).Long(3).Long(1).Raw("abc", 3)});
    // The first record is complete; the second name claims 60 bytes where 18 follow. The list must
    // still end empty, so a record already read is dropped too.
    cases.push_back({"second record's name beyond message", NBWireBuilder()
                                                                .Long(2)
                                                                .Cat(BaseBytes(1, "a", true, {}))
                                                                .RecordPart(2)
                                                                .Long(60)
                                                                .Raw("012345678901234567", 18)});
    for (const Case& c : cases) {
        CEmailTemplateBaseList list;
        // With an item already present, the zero count below shows that a refused read clears the
        // old contents as well.
        list.AddItem(new CEmailTemplateBase);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << c.what;
        EXPECT_EQ(list.GetCount(), 0u) << c.what;
    }

    // A full template whose trailing flags are missing reads them as zeros,
    // as peers expect of a short message.
    CEmailTemplateList full;
    CNBReqBuffer buffer;
    NBWireBuilder()
        .Long(1)
        .Cat(BaseBytes(1, "a long enough name", true, {}))
        .Text("d")
        .Text("s")
        .Text("b")
        .Byte(1)
        .LoadInto(buffer);
    ASSERT_TRUE(full.ReadFromReqBuffer(buffer));
    ASSERT_EQ(full.GetCount(), 1u);
}

TEST(EmailTemplateList, AppendToDropdownFiltersByGroupAndOrders) {
    CEmailTemplateList list;
    list.AddItem(Template(40, "zeta", true, {}).release());
    list.AddItem(Template(41, "Beta", false, {5}).release());
    list.AddItem(Template(42, "alpha", false, {}).release());
    auto deleted = Template(43, "Deleted", true, {});
    // Deleted templates stay out of every result below, even with showAll.
    deleted->SetDeleted(true);
    list.AddItem(deleted.release());

    struct Case {
        int32_t group;
        bool showAll, sorted, byPosition;
        std::vector<std::pair<int32_t, std::string>> items;
    };
    // Group 5 gets zeta, which is for all, and Beta, which lists 5; alpha lists no group and needs
    // showAll. Sorting ignores case, as plain byte order would put Beta before alpha. With
    // byPosition the item id becomes the template's place in the list, so Beta gives 2 instead of
    // 41.
    const Case cases[] = {
        {5, false, false, false, {{40, "zeta"}, {41, "Beta"}}},
        {6, false, false, false, {{40, "zeta"}}},
        {6, true, false, false, {{40, "zeta"}, {41, "Beta"}, {42, "alpha"}}},
        {6, true, true, false, {{42, "alpha"}, {41, "Beta"}, {40, "zeta"}}},
        {5, false, true, true, {{2, "Beta"}, {1, "zeta"}}},
    };
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        list.AppendToDropdown(c.group, dropdown, c.showAll, c.sorted, c.byPosition);
        std::vector<std::pair<int32_t, std::string>> items;
        for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
            int32_t id = 0;
            CNBString text;
            dropdown.GetItem(i, &id, &text);
            items.emplace_back(id, Text(text));
        }
        EXPECT_EQ(items, c.items) << "group " << c.group << " all " << c.showAll << " sorted "
                                  << c.sorted << " position " << c.byPosition;
    }
}

TEST(EmailTemplate, GroupsCountsAndTokens) {
    CEmailTemplateList list;
    list.AddItem(Template(1, "a", false, {3, 4}).release());
    list.AddItem(Template(2, "b", true, {3}).release());
    list.AddItem(Template(3, "c", false, {3}).release());
    list.GetTemplateAt(3)->SetDeleted(true);
    // All three templates list group 3, but the deleted one is not counted, which leaves 2. Being
    // for all groups does not count as using one: template 2 adds to group 3 through its explicit
    // id and adds nothing to group 9.
    EXPECT_EQ(list.CountTemplatesUsing(3), 2);
    EXPECT_EQ(list.CountTemplatesUsing(4), 1);
    EXPECT_EQ(list.CountTemplatesUsing(9), 0);

    CEmailTemplate* t = list.FindFullTemplate(1);
    t->AddGroup(4);
    EXPECT_EQ(t->GetGroups().GetCount(), 2u);

    // Subject and body are both searched, and case matters.
    EXPECT_TRUE(t->ContainsToken("%NURL%"));
    EXPECT_TRUE(t->ContainsToken("%DNUM%"));
    EXPECT_FALSE(t->ContainsToken("%nurl%"));
    t->SetBody("plain");
    EXPECT_FALSE(t->ContainsToken("%NURL%"));
}

TEST(EmailTemplate, ValidateGivesTheFirstReason) {
    const std::string groups =
        "The maximum number of security groups that may be specified to have access to this "
        "template is 363";
    const std::string hyperlink =
        "Email notification hyperlinks cannot be included in emails that are sent to multiple "
        "recipients.";
    // The checks run in the order name, hyperlink, group count, and the first failure gives the
    // reason: the last row breaks all three and reports the name. 363 groups pass, 364 do not.
    // %NURL% is refused only when one message goes to all recipients.
    const struct {
        const char* name;
        const char* subject;
        const char* body;
        bool oneForAll;
        int32_t groups;
        std::string reason;
    } cases[] = {
        {"Notice", "%NURL%", "", false, 363, ""},
        {"Notice", "", "", false, 364, groups},
        {"Notice", "", "See %NURL%", true, 0, hyperlink},
        {"Notice", "Link %NURL%", "", true, 364, hyperlink},
        {"Notice", "", "See %nurl%", true, 0, ""},
        {"", "", "See %NURL%", true, 364, "The email template name is a required field."},
    };
    for (const auto& c : cases) {
        CEmailTemplate t;
        t.SetName(c.name);
        t.SetSubject(c.subject);
        t.SetBody(c.body);
        t.SetOneMessageForAll(c.oneForAll);
        t.SetForAllGroups(c.groups == 0);
        // The ids must differ, since AddGroup ignores one it already has and the count would fall
        // short of the row's number.
        for (int32_t id = 1; id <= c.groups; ++id) {
            t.AddGroup(id);
        }
        // Validate must overwrite this text even on success, when the reason comes back empty.
        CNBString reason("stale");
        EXPECT_EQ(t.Validate(reason), c.reason.empty()) << c.name << c.groups;
        EXPECT_EQ(reason.GetText(), c.reason) << c.name << c.groups;
    }
}

}  // namespace
