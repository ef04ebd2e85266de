/*
 * Checks the label list, the default table and the token list against fixed expectations. The wire
 * tests compare written bytes with hand-built ones and feed such bytes back in, including counts
 * that do not fit. The others build tokens from the default, changed or absent labels and compare
 * the expanded texts.
 */
#include "model/fields/field_display_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "model/fields/wire_test_bytes.h"

namespace {

// Gives the ids in list order, so one comparison covers order, count and content. The list must
// have no empty positions, as each label is dereferenced.
std::vector<int32_t> IdsOf(const CFieldDisplayNameList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetLabelAt(i)->GetRecordID());
    }
    return ids;
}

// Returns a std::string so that comparisons look at the characters and not at pointers.
std::string Expand(const CFieldDisplayNameLookupList& tokens, const char* text, bool html = false) {
    CNBString s(text);
    tokens.ReplaceTokens(s, html);
    return s.GetText();
}

TEST(CFieldDisplayNameList, GoldenBytesAndSortedRead) {
    CFieldDisplayNameList list;
    // Added in descending order, so the ascending golden bytes show that the list sorts on
    // insertion.
    list.AddLabel(26003, "Bugs");
    list.AddLabel(26001, "Bug");
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    CWireBytes golden;
    golden.L(2).Record(26001).Str("Bug").Record(26003).Str("Bugs");
    EXPECT_EQ(WrittenBody(written), golden.Bytes());

    // Out of order on the wire, and added to what the list holds.
    CWireBytes unsorted;
    unsorted.L(2).Record(26007).Str("Title").Record(26002).Str("bug");
    CFieldDisplayNameList read;
    // 26004 lies between the two ids on the wire, so the result is right only if the read merges
    // into the existing order.
    read.AddLabel(26004, "bugs");
    CNBReqBuffer in;
    unsorted.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(IdsOf(read), (std::vector<int32_t>{26002, 26004, 26007}));
    EXPECT_STREQ(read.GetDisplayName(26007)->GetText(), "Title");
}

TEST(CFieldDisplayNameList, BadCountsAddNothing) {
    // The third case announces two labels and carries one. The count is refused before that label
    // is read, which is why the list must be empty and not hold 26001.
    const std::vector<CWireBytes> cases = {
        CWireBytes().L(-1),
        CWireBytes().L(-5),
        CWireBytes().L(2).Record(26001).Str("Bug"),
        CWireBytes().L(1000000),
    };
    for (const CWireBytes& bytes : cases) {
        CFieldDisplayNameList list;
        CNBReqBuffer in;
        bytes.LoadInto(in);
        EXPECT_FALSE(list.ReadFromReqBuffer(in));
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST(CFieldDisplayNameList, GetDisplayNameFindsEveryLabelAndNoOther) {
    std::unique_ptr<CFieldDisplayNameList> labels = CFieldDisplayNameList::CreateDefaults();
    for (const CFieldLabelMacro& macro : kFieldLabelMacros) {
        const CNBString* text = labels->GetDisplayName(macro.m_nLabelId);
        ASSERT_NE(text, nullptr) << macro.m_nLabelId;
        EXPECT_STREQ(text->GetText(), macro.m_pszDefaultText);
    }
    EXPECT_STREQ(labels->GetDisplayName(kLabelIdLinkFields)->GetText(), "Link Fields");
    // 26000 and 26030 lie just outside the ids 26001 to 26029, so the search must run off either
    // end and stop. 24710 has a constant of its own but is not among the defaults.
    for (int32_t missing : {0, 26000, 26030, -1, 24710}) {
        EXPECT_EQ(labels->GetDisplayName(missing), nullptr) << missing;
    }
    CFieldDisplayNameList empty;
    EXPECT_EQ(empty.GetDisplayName(26001), nullptr);

    std::unique_ptr<CFieldDisplayNameList> copy = labels->Clone();
    ASSERT_NE(copy, nullptr);
    // The ids alone are compared, which shows that the copy has the same labels in the same order.
    EXPECT_EQ(IdsOf(*copy), IdsOf(*labels));
}

TEST(DefaultFieldLabels, EachIdWithAMacroHasItsTextAndNoOtherIdHasOne) {
    struct Case {
        int32_t id;
        const char* text;  // null: none
        const char* macro;
    };
    const Case cases[] = {
        {26001, "Defect", "%DFUS_L%"},
        {26003, "Defects", "%DFUP_L%"},
        {26008, "Type", "%TYPE_L%"},
        {26021, "Version Found", "%FNDV_L%"},
        {26027, "Other Hardware and Software", "%HWSW_L%"},
        {26028, "Custom Fields", "%CFTB_L%"},
        // Kept in the same list, but without a default the dialog shows.
        {kLabelIdLinkFields, nullptr, nullptr},
        {26000, nullptr, nullptr},
        {kLabelIdNotSet, nullptr, nullptr},
        {0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with content, so an id without a macro passes only if the call really empties the
        // text.
        CNBString text("left over");
        EXPECT_EQ(GetDefaultFieldLabel(text, c.id), c.text != nullptr);
        EXPECT_STREQ(text.GetText(), c.text != nullptr ? c.text : "");
        if (c.text == nullptr) {
            EXPECT_EQ(FindDefaultFieldLabel(c.id), nullptr);
            EXPECT_EQ(GetFieldLabelMacro(c.id), nullptr);
        } else {
            EXPECT_STREQ(FindDefaultFieldLabel(c.id), c.text);
            EXPECT_STREQ(GetFieldLabelMacro(c.id), c.macro);
        }
    }
}

TEST(BuildFieldLabelTokens, FortyOneItemsInTableOrder) {
    std::unique_ptr<CFieldDisplayNameList> labels = CFieldDisplayNameList::CreateDefaults();
    CFieldDisplayNameLookupList tokens;
    // Must be gone after building; if it stayed, the count would be 42.
    tokens.Add("stale", "x", 1);
    BuildFieldLabelTokens(labels.get(), tokens);
    // 28 macros plus 13 lower-case twins make 41.
    ASSERT_EQ(tokens.GetCount(), 41u);
    // The first six macros have no twin, so the summary macro is item 7 and its twin item 8.
    const std::vector<std::string> head = {"%DFUS_L%", "%DFUP_L%", "%DFUM_L%", "%DFLS_L%",
                                           "%DFLP_L%", "%DFLM_L%", "%SUMM_L%", "%SUMM_LL%",
                                           "%TYPE_L%", "%TYPE_LL%"};
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(tokens.GetItemAt(static_cast<ArrayIndexT>(i + 1))->m_strToken.GetText(), head[i]);
    }
    const CFieldDisplayNameLookupItem* summary = tokens.GetItemAt(7);
    EXPECT_STREQ(summary->m_strText.GetText(), "Summary");
    EXPECT_EQ(summary->m_nValue, 26007);
    const CFieldDisplayNameLookupItem* twin = tokens.GetItemAt(8);
    EXPECT_STREQ(twin->m_strText.GetText(), "summary");
    EXPECT_EQ(twin->m_nValue, 0);

    std::vector<std::string> twins;
    for (ArrayIndexT i = 1; i <= tokens.GetCount(); ++i) {
        std::string token = tokens.GetItemAt(i)->m_strToken.GetText();
        if (token.ends_with("_LL%")) {
            // Takes the four letters after the leading percent sign: "%SUMM_LL%" gives "SUMM".
            twins.push_back(token.substr(1, 4));
        }
    }
    EXPECT_EQ(twins,
              (std::vector<std::string>{"SUMM", "TYPE", "DISP", "PRIO", "PROD", "COMP", "REFR",
                                        "SEVR", "STAT", "FNDV", "VERS", "DESC", "REPR"}));
    EXPECT_STREQ(tokens.GetItemAt(41)->m_strToken.GetText(), "%CFTB_L%");
}

TEST(BuildFieldLabelTokens, RenamedAndMissingLabels) {
    std::unique_ptr<CFieldDisplayNameList> labels = CFieldDisplayNameList::CreateDefaults();
    // Changing the text in place leaves the id alone, so the label keeps its sorted position.
    labels->GetLabelAt(labels->IndexOfRecordId(kLabelIdSummary))->SetText("Headline");
    CItemWithDBRecordId* reference = labels->FindByRecordId(kLabelIdReference);
    // The position is looked up while the label is still in the list; once taken out, the label is
    // deleted by the test.
    labels->RemoveItems(1, labels->IndexOfItem(reference));
    delete reference;

    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(labels.get(), tokens);
    ASSERT_EQ(tokens.GetCount(), 41u);
    EXPECT_EQ(Expand(tokens, "%SUMM_L% / %SUMM_LL% of the %DFLS_L%"),
              "Headline / headline of the defect");
    // Both forms of a missing label's macro become empty text; neither stays visible.
    EXPECT_EQ(Expand(tokens, "[%REFR_L%][%REFR_LL%]"), "[][]");

    CFieldDisplayNameLookupList none;
    // A null label list still yields all items, each with an empty text.
    BuildFieldLabelTokens(nullptr, none);
    EXPECT_EQ(none.GetCount(), 41u);
    EXPECT_EQ(Expand(none, "a%DFUS_L%b"), "ab");
}

TEST(CFieldDisplayNameLookupList, LabelsAreEncodedInHtml) {
    CFieldDisplayNameList labels;
    labels.AddLabel(26001, "<script>\"x\" & y");
    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(&labels, tokens);
    // Just the label is encoded; the td tags around the macro stay as they are.
    EXPECT_EQ(Expand(tokens, "<td>%DFUS_L%</td>", true),
              "<td>&lt;script&gt;&quot;x&quot; &amp; y</td>");
    // The same tokens give the plain label without HTML, so encoding has not altered the stored
    // item.
    EXPECT_EQ(Expand(tokens, "%DFUS_L%"), "<script>\"x\" & y");
}

TEST(CFieldDisplayNameLookupList, GoldenBytesAndEmptyList) {
    CFieldDisplayNameLookupList tokens;
    tokens.Add("%SUMM_L%", "Summary", 26007);
    tokens.Add("%SUMM_LL%", "summary", 0);
    CNBReqBuffer written;
    ASSERT_TRUE(tokens.WriteToReqBuffer(written));
    CWireBytes golden;
    golden.L(2).Str("%SUMM_L%").Str("Summary").L(26007).Str("%SUMM_LL%").Str("summary").L(0);
    EXPECT_EQ(WrittenBody(written), golden.Bytes());

    CFieldDisplayNameLookupList read;
    CNBReqBuffer in;
    // The bytes just compared with the written ones are read back, so both directions are held to
    // one layout.
    golden.LoadInto(in);
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetItemAt(1)->m_nValue, 26007);
    EXPECT_STREQ(read.GetItemAt(2)->m_strToken.GetText(), "%SUMM_LL%");

    CFieldDisplayNameLookupList empty;
    CNBReqBuffer zero;
    CWireBytes().L(0).LoadInto(zero);
    ASSERT_TRUE(empty.ReadFromReqBuffer(zero));
    // With no items nothing is replaced, neither the macro nor the lone percent sign.
    EXPECT_EQ(Expand(empty, "%SUMM_L% 100%"), "%SUMM_L% 100%");
}

TEST(CFieldDisplayNameLookupList, BadCountsAddNothing) {
    // The second case announces two items, which need at least 24 bytes, but carries one short
    // item. It must fail before that item is appended.
    for (const CWireBytes& bytes : {CWireBytes().L(-3), CWireBytes().L(2).Str("a").Str("b").L(1)}) {
        CFieldDisplayNameLookupList tokens;
        CNBReqBuffer in;
        bytes.LoadInto(in);
        EXPECT_FALSE(tokens.ReadFromReqBuffer(in));
        EXPECT_EQ(tokens.GetCount(), 0u);
    }
    // Unlike the negative count above, -1 is accepted and leaves the list empty.
    CFieldDisplayNameLookupList missing;
    CNBReqBuffer in;
    CWireBytes().L(-1).LoadInto(in);
    EXPECT_TRUE(missing.ReadFromReqBuffer(in));
    EXPECT_EQ(missing.GetCount(), 0u);
}

}  // namespace
