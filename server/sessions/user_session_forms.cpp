// What the item windows' handlers fill forms with: the check of required
// date fields and the pop-up values a user's next new issue starts from.

#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"

namespace {

// The pop-ups a new issue takes over from the user's last one, in order.
constexpr int32_t kRememberedPopupFields[] = {43, 4, 5, 3, 24, 33};

}  // namespace

bool CNBUserSession::CheckRequiredDateFields(const CDefect& issue, CNBString& message) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    message =
        "The following date or date/time field(s) are required and were empty or in an "
        "unrecognized format:";
    bool passed = true;
    const CNBFieldDefinitionList& definitions = cache->GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
        if (definition == nullptr || definition->GetEntityType() != kItemKindDefect ||
            definition->IsEventField() || definition->IsLinkField() ||
            definition->GetFieldType() != kFieldControlDate || !definition->IsRequired()) {
            continue;
        }
        CNBString text;
        issue.GetFieldValueAsString(definition->GetFieldKey(), text, &cache->GetLookup());
        CHVDateTime parsed;
        const bool withTime = definition->GetFieldOpts() == kFieldValueDateTime;
        const bool ok =
            !text.IsEmpty() &&
            (withTime ? parsed.ParseText(0, text.GetText())
                      : parsed.ParseText(CHVBaseDateTime::kParseDateOnly, text.GetText()));
        if (!ok) {
            message += passed ? " " : ", ";
            message += definition->GetLongName().GetText();
            passed = false;
        }
    }
    return passed;
}

void CNBUserSession::SavePopupValues(const CDefect& issue) {
    m_rememberedPopups.clear();
    for (const int32_t field : kRememberedPopupFields) {
        m_rememberedPopups.push_back(issue.GetValueId(field, 1));
    }
}

void CNBUserSession::RestorePopupValues(CDefect& issue) {
    for (size_t i = 0; i < m_rememberedPopups.size() && i < std::size(kRememberedPopupFields);
         ++i) {
        if (m_rememberedPopups[i] != 0) {
            issue.SetValueId(kRememberedPopupFields[i], 1, m_rememberedPopups[i]);
        }
    }
    m_rememberedPopups.clear();
}
