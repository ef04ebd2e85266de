/*
 * Tests CRecordForm through the text it produces, mostly with a small record that answers from a
 * map and logs each request. The Expand helper runs one template on a fresh form, so the cases do
 * not affect one another; the replacing tests work on a form directly.
 */
#include "model/fields/record_form.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "model/fields/hv_lookup.h"
#include "model/items/tracked_item.h"

namespace {

// A record that knows a few field codes and remembers what it was asked.
class CCodedRecord : public CItemToZaziz {
public:
    // Logs the code before looking it up, so refused codes are in m_asked as well. Keys of
    // m_values must be upper case, since the form passes codes on that way.
    bool GetFieldValueAsStringByCode(CHVLookup* lookup, const char* fieldCode, CNBString& text,
                                     const CRecordForm* form) const override {
        m_asked.push_back(fieldCode);
        m_lastLookup = lookup;
        m_lastForm = form;
        auto found = m_values.find(fieldCode);
        if (found == m_values.end()) {
            return false;
        }
        text = found->second.c_str();
        return true;
    }

    std::map<std::string, std::string> m_values;
    // Mutable because the lookup that fills these members is const.
    mutable std::vector<std::string> m_asked;
    mutable CHVLookup* m_lastLookup = nullptr;
    mutable const CRecordForm* m_lastForm = nullptr;
};

// Passes the size explicitly, so a NUL inside the template reaches the form instead of ending the
// text.
std::string Expand(const CItemToZaziz* record, const std::string& text, bool html = false) {
    CRecordForm form;
    EXPECT_EQ(
        form.ExpandTemplate(record, text.data(), static_cast<int32_t>(text.size()), nullptr, html),
        CRecordForm::kFormOk);
    return std::string(form.GetText(), form.GetLength());
}

TEST(CRecordForm, ExpandTemplateCases) {
    CCodedRecord record;
    record.m_values = {{"SUMM", "Crash"}, {"DNUM", "42"}};
    struct Case {
        std::string templateText;
        std::string expected;
    };
    // The case with a NUL gives its length of 9 because a string built from the bare literal would
    // stop after "a".
    const std::vector<Case> cases = {
        {"100%% sure", "100% sure"},
        {"#%DNUM%: %summ%", "#42: Crash"},
        {"%XYZ%SUMM%", "%XYZCrash"},  // the closing % opens the next code
        {"%NOPE%", "%NOPE%"},
        {"50% of\nthe rest", "50% of\nthe rest"},
        {"50% of\r\n%SUMM%", "50% of\r\nCrash"},
        {"open at the end %SUM", "open at the end %SUM"},
        {"%", "%"},
        {std::string("a\0b%SUMM%", 9), "abCrash"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(&record, c.templateText), c.expected) << c.templateText;
    }
    // Without a record, SUMM is unknown and its closing sign opens the code " 10", which is
    // unknown too. The sign after that opens an empty code, and the last one closes it as "%%",
    // giving a single percent sign.
    EXPECT_EQ(Expand(nullptr, "%SUMM% 10%%"), "%SUMM% 10%");
}

TEST(CRecordForm, CodesAreUpperCasedAndPassedWithContext) {
    CCodedRecord record;
    record.m_values = {{"Z_\xc9TAT", "x"}};
    CRecordForm form;
    CHVLookup lookup;
    std::string text = "%z_\xe9tat%";
    ASSERT_EQ(form.ExpandTemplate(&record, text.c_str(), -1, &lookup, false), 0);
    ASSERT_EQ(record.m_asked.size(), 1u);
    // The template has the lower-case letter 0xE9 and the record sees 0xC9, so upper-casing also
    // covers letters outside ASCII.
    EXPECT_EQ(record.m_asked[0], "Z_\xc9TAT");
    EXPECT_EQ(record.m_lastLookup, &lookup);
    EXPECT_EQ(record.m_lastForm, &form);
}

TEST(CRecordForm, CodesHaveAtMostSixtyThreeCharacters) {
    CCodedRecord record;
    const std::string longest(63, 'A');
    // The record does know the code of 64 letters. That the text comes back unchanged therefore
    // shows that the form gave up before asking.
    record.m_values = {{longest, "found"}, {std::string(64, 'A'), "never"}};
    EXPECT_EQ(Expand(&record, "%" + longest + "%"), "found");
    const std::string tooLong = "%" + std::string(64, 'A') + "%";
    EXPECT_EQ(Expand(&record, tooLong), tooLong);
    for (const std::string& code : record.m_asked) {
        EXPECT_LE(code.size(), 63u);
    }
}

TEST(CRecordForm, DateCodesGiveTodayByTheirFirstFourCharacters) {
    // Only the shape is compared, since the date differs from day to day.
    const std::regex shortDate(R"(\d\d/\d\d/\d\d)");
    const std::regex longDate(R"([A-Z][a-z]{2} \d\d, \d{4})");
    EXPECT_TRUE(std::regex_match(Expand(nullptr, "%DATS%"), shortDate));
    EXPECT_TRUE(std::regex_match(Expand(nullptr, "%dats_anything%"), shortDate));
    EXPECT_TRUE(std::regex_match(Expand(nullptr, "%DATL%"), longDate));
    // Three characters are too few for a date code.
    EXPECT_EQ(Expand(nullptr, "%DAT%"), "%DAT%");
    CRecordForm form;
    CNBString value;
    EXPECT_FALSE(form.GetSpecialValue("SUMM", value));
}

TEST(CRecordForm, HtmlValuesAreEscapedWithLineBreaks) {
    CCodedRecord record;
    // Covers both kinds of line break, a control character, which is dropped, and a letter outside
    // ASCII, which becomes a numeric reference.
    record.m_values = {{"DESC", "one <b>&\ntwo\r\nthree\x01 caf\xe9"}};
    EXPECT_EQ(Expand(&record, "<p>%DESC%</p>", true),
              "<p>one &lt;b&gt;&amp;<br>\r\ntwo<br>\r\nthree caf&#233;</p>");
    // The template itself is the caller's markup.
    EXPECT_EQ(Expand(&record, "<i>%%</i>", true), "<i>%</i>");
}

TEST(CRecordForm, LongResultsGrowTheBuffer) {
    CCodedRecord record;
    record.m_values = {{"SUMM", std::string(700, 'x')}};
    std::string expected;
    std::string text;
    // Each round adds 701 characters, 3505 in all, so the capacity has to grow from 512 through
    // 1024, 1536, 2560 and 3072 to 3584 with the earlier text kept.
    for (int i = 0; i < 5; ++i) {
        text += "%SUMM%|";
        expected += std::string(700, 'x') + "|";
    }
    EXPECT_EQ(Expand(&record, text), expected);
}

TEST(CRecordForm, ReplaceAllIgnoresCaseAndNeverRescansReplacements) {
    CRecordForm form;
    ASSERT_EQ(form.SetText("%summ_l% and %SUMM_L%."), 0);
    // The replacement contains the searched text in another case; searching it again would never
    // end.
    EXPECT_EQ(form.ReplaceAll("%SUMM_L%", "[%Summ_L%]"), 0);
    EXPECT_STREQ(form.GetText(), "[%Summ_L%] and [%Summ_L%].");
    EXPECT_EQ(form.ReplaceAll("[", nullptr), 0);
    EXPECT_STREQ(form.GetText(), "%Summ_L%] and %Summ_L%].");
    // A replacement taken from the form's own text.
    ASSERT_EQ(form.SetText("ab"), 0);
    EXPECT_EQ(form.ReplaceAll("b", form.GetText()), 0);
    EXPECT_STREQ(form.GetText(), "aab");
}

TEST(CRecordForm, ReplaceNextAndFindText) {
    // No text was ever set, so there is no buffer to work on.
    CRecordForm empty;
    int32_t position = 0;
    EXPECT_EQ(empty.ReplaceNext("a", "b", position), CRecordForm::kFormNoBuffer);
    EXPECT_EQ(empty.AppendText("a"), CRecordForm::kFormNoBuffer);
    EXPECT_EQ(empty.ReplaceAll("a", "b"), CRecordForm::kFormNoBuffer);

    CRecordForm form;
    ASSERT_EQ(form.SetText("xAbxab"), 0);
    EXPECT_EQ(form.FindText("ab", 0, false), 1);
    EXPECT_EQ(form.FindText("ab", 2, false), 4);
    EXPECT_EQ(form.FindText("ab", 6, true), 4);
    EXPECT_EQ(form.FindText("ab", 5, true), 1);
    EXPECT_EQ(form.FindText("ab", 2, true), -1);
    EXPECT_EQ(form.FindText("zz", 0, false), -1);

    // Starting at 2 passes over the match at 1. The one at 4 is replaced by five characters, which
    // puts position at 4 + 5 = 9, the end of the text.
    position = 2;
    EXPECT_EQ(form.ReplaceNext("AB", "12345", position), 0);
    EXPECT_STREQ(form.GetText(), "xAbx12345");
    EXPECT_EQ(position, 9);
    EXPECT_EQ(form.ReplaceNext("AB", "1", position), CRecordForm::kFormNotFound);
}

}  // namespace
