/*
 * Replaces label macros in place, choosing between a project's lookup and a built-in table. A
 * missing document and a document without a lookup both arrive as a null lookup and so get the
 * same built-in names.
 */
#include "client/shell/base/field_labels.h"

#include "client/shell/base/app_base.h"
#include "common/nb_string.h"
#include "model/fields/hv_lookup.h"

namespace nb_field_labels {

// In the order they are replaced: the result of one is read by the next.
constexpr const char* kDefaultLabels[][2] = {
    {"%DFUS_L%", "Defect"},          {"%DFUP_L%", "Defects"},
    {"%DFUM_L%", "Defect(s)"},       {"%DFLS_L%", "defect"},
    {"%DFLP_L%", "defects"},         {"%DFLM_L%", "defect(s)"},
    {"%SUMM_L%", "Summary"},         {"%TYPE_L%", "Type"},
    {"%DISP_L%", "Disposition"},     {"%PRIO_L%", "Priority"},
    {"%PROD_L%", "Product"},         {"%COMP_L%", "Component"},
    {"%SEVR_L%", "Severity"},        {"%STAT_L%", "Status"},
    {"%VERS_L%", "Version"},         {"%REPR_L%", "Reproduced"},
    {"%TCFG_L%", "Computer Config"},
};

}  // namespace nb_field_labels

void ExpandDefaultFieldLabels(CNBString& text) {
    for (const auto& label : nb_field_labels::kDefaultLabels) {
        // The closing percent sign is part of the match: "%STAT_L%" becomes "Status", but
        // "%STAT_LL%" has another L in that place and is left alone.
        text.Replace(label[0], label[1]);
    }
}

void ExpandFieldLabelsWith(const CHVLookup* lookup, CNBString& text) {
    if (lookup != nullptr) {
        lookup->ReplaceLabelMacros(text);
    } else {
        ExpandDefaultFieldLabels(text);
    }
}

void ExpandDocFieldLabels(const CHVAppDocument* document, CNBString& text) {
    ExpandFieldLabelsWith(document != nullptr ? document->GetProjectLookup() : nullptr, text);
}
