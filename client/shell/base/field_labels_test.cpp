/*
 * Checks label expansion with a null lookup, which uses the built-in table, and with a test
 * project's lookup.
 */
#include "client/shell/base/field_labels.h"

#include <gtest/gtest.h>

#include <string>

#include "common/nb_string.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_field_labels_test {

// Expansion changes its argument, so the text is copied into a string of its own first.
std::string Expanded(const CHVLookup* lookup, const char* text) {
    CNBString expanded(text);
    ExpandFieldLabelsWith(lookup, expanded);
    return expanded.GetText();
}

TEST(FieldLabels, WithoutAProjectTheBuiltInTextsStandInAndOtherMacrosStay) {
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Duplicating %DFLM_L%...", "Duplicating defect(s)..."},
        {"%TCFG_L%", "Computer Config"},
        {"%DFUS_L% %DFUP_L% %DFUM_L% %DFLS_L% %DFLP_L%", "Defect Defects Defect(s) defect defects"},
        {"%SUMM_L%/%TYPE_L%/%DISP_L%/%PRIO_L%/%PROD_L%/%COMP_L%",
         "Summary/Type/Disposition/Priority/Product/Component"},
        {"%SEVR_L%/%STAT_L%/%VERS_L%/%REPR_L%", "Severity/Status/Version/Reproduced"},
        {"%REFR_L% and %STAT_LL%", "%REFR_L% and %STAT_LL%"},
        {"%PRIO_L%%PRIO_L%", "PriorityPriority"},
        {"", ""},
    };
    // "%REFR_L%" has the usual form but no table entry, so it stays. The doubled "%PRIO_L%" shows
    // that repeated macros are all replaced.
    for (const auto& c : cases) {
        EXPECT_EQ(Expanded(nullptr, c.text), c.expanded) << c.text;
    }
}

TEST(FieldLabels, WithAProjectItsLookupNamesTheFields) {
    nb_lookup_test::NBTestProject project;
    // "%SUMM_LL%" gives the lower-case name here, whereas the built-in table would leave it as it
    // is.
    EXPECT_EQ(Expanded(&project.lookup, "New %DFUS_L%: %SUMM_LL%"), "New Defect: summary");
}

}  // namespace nb_field_labels_test
