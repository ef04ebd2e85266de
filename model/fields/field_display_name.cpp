/*
 * Builds the label texts that stand in for field-label macros and puts them into texts. A label
 * list is filled from the built-in table or from a buffer and answers lookups by label id.
 * BuildFieldLabelTokens walks the table, asks that list for each text and fills a token list,
 * which ReplaceTokens then applies to a text. Both lists count positions from 1 and store raw
 * pointers they own, so a new item stays in a unique_ptr until the list has accepted it.
 */
#include "model/fields/field_display_name.h"

#include <cstring>

#include "common/req_buffer.h"

// Row order is the order of the token list. The ids of the first six rows do not ascend, so the
// table cannot be searched by halving. A row too few would still compile and leave an entry with
// null pointers.
const CFieldLabelMacro kFieldLabelMacros[kFieldLabelMacroCount] = {
    {"%DFUS_L%", 26001, false, "Defect"},
    {"%DFUP_L%", 26003, false, "Defects"},
    {"%DFUM_L%", 26005, false, "Defect(s)"},
    {"%DFLS_L%", 26002, false, "defect"},
    {"%DFLP_L%", 26004, false, "defects"},
    {"%DFLM_L%", 26006, false, "defect(s)"},
    {"%SUMM_L%", 26007, true, "Summary"},
    {"%TYPE_L%", 26008, true, "Type"},
    {"%DISP_L%", 26009, true, "Disposition"},
    {"%PRIO_L%", 26010, true, "Priority"},
    {"%PROD_L%", 26011, true, "Product"},
    {"%COMP_L%", 26012, true, "Component"},
    {"%REFR_L%", 26013, true, "Reference"},
    {"%SEVR_L%", 26014, true, "Severity"},
    {"%ENTB_L%", 26015, false, "Entered by"},
    {"%ENTD_L%", 26016, false, "Date Entered"},
    {"%STAT_L%", 26017, true, "Status"},
    {"%FNDB_L%", 26018, false, "Found by"},
    {"%FNDD_L%", 26019, false, "Date Found"},
    {"%DATE_L%", 26020, false, "Date"},
    {"%FNDV_L%", 26021, true, "Version Found"},
    {"%VERS_L%", 26022, true, "Version"},
    {"%DESC_L%", 26023, true, "Description"},
    {"%REPR_L%", 26024, true, "Reproduced"},
    {"%STEP_L%", 26025, false, "Steps to Reproduce"},
    {"%TCFG_L%", 26026, false, "Computer Config"},
    {"%HWSW_L%", 26027, false, "Other Hardware and Software"},
    {"%CFTB_L%", 26028, false, "Custom Fields"},
};

namespace {

// The result points into the static table, so it stays valid and must not be freed.
const CFieldLabelMacro* FindFieldLabelMacro(int32_t labelId) {
    for (const CFieldLabelMacro& macro : kFieldLabelMacros) {
        if (macro.m_nLabelId == labelId) {
            return &macro;
        }
    }
    return nullptr;
}

}  // namespace

const char* FindDefaultFieldLabel(int32_t labelId) {
    const CFieldLabelMacro* macro = FindFieldLabelMacro(labelId);
    return macro != nullptr ? macro->m_pszDefaultText : nullptr;
}

bool GetDefaultFieldLabel(CNBString& text, int32_t labelId) {
    const char* found = FindDefaultFieldLabel(labelId);
    text = found != nullptr ? found : "";
    return found != nullptr;
}

const char* GetFieldLabelMacro(int32_t labelId) {
    const CFieldLabelMacro* macro = FindFieldLabelMacro(labelId);
    return macro != nullptr ? macro->m_pszMacro : nullptr;
}

// ---------------------------------------------------------------- CFieldDisplayName

bool CFieldDisplayName::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return buffer.GetData() && NBWriteMembers(*this, buffer);
}

bool CFieldDisplayName::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return buffer.GetData() && NBReadMembers(*this, buffer);
}

// The rewind between writing and reading is needed because the read has to start where the body
// starts, not where the write ended.
std::unique_ptr<CFieldDisplayName> CFieldDisplayName::Clone() const {
    CNBReqBuffer buffer;
    auto copy = std::make_unique<CFieldDisplayName>();
    if (!WriteMembersToReqBuffer(buffer)) {
        return nullptr;
    }
    buffer.RewindToBody();
    if (!copy->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- CFieldDisplayNameList

bool CFieldDisplayNameList::AddItem(CItemWithDBRecordId* item) {
    // The list value is the pointer itself. When the answer is false the item still belongs to the
    // caller.
    return item && AddSorted(reinterpret_cast<ListValue>(item)) != 0;
}

bool CFieldDisplayNameList::AddLabel(int32_t labelId, const char* text) {
    auto label = std::make_unique<CFieldDisplayName>(labelId, text);
    if (!AddItem(label.get())) {
        return false;
    }
    label.release();
    return true;
}

bool CFieldDisplayNameList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    // Checked before Reserve, so a count far beyond what the message holds never sets the size of
    // the reservation.
    if (count < 0 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto label = std::make_unique<CFieldDisplayName>();
        // Labels added before a failed read stay in the list, so false does not mean that the list
        // is unchanged here.
        if (!label->ReadMembersFromReqBuffer(buffer)) {
            return false;
        }
        // A label the list refuses is freed at the end of this pass, and reading goes on with the
        // next one.
        if (AddItem(label.get())) {
            label.release();
        }
    }
    return true;
}

std::unique_ptr<CFieldDisplayNameList> CFieldDisplayNameList::CreateDefaults() {
    auto list = std::make_unique<CFieldDisplayNameList>();
    for (const CFieldLabelMacro& macro : kFieldLabelMacros) {
        list->AddLabel(macro.m_nLabelId, macro.m_pszDefaultText);
    }
    // This label has no macro and so no table row; it brings the list to 29 labels.
    list->AddLabel(kLabelIdLinkFields, "Link Fields");
    return list;
}

// With the 29 default labels, looking for 26007 tries position 15 (26015), then position 7, which
// matches. The returned pointer refers to the text inside the list's own label and lasts only as
// long as that label.
const CNBString* CFieldDisplayNameList::GetDisplayName(int32_t labelId) const {
    // Halving over the list sorted by label id.
    ArrayIndexT low = 1;
    // As positions start at 1, high can drop to 0 but not below, and an empty list skips the loop.
    ArrayIndexT high = GetCount();
    while (low <= high) {
        ArrayIndexT mid = low + (high - low) / 2;
        const CFieldDisplayName* label = GetLabelAt(mid);
        // An empty position has no id to compare, so halving cannot choose a side. Leaving here
        // keeps low <= high, which tells this exit from a finished search.
        if (!label) {
            break;
        }
        if (label->GetRecordID() == labelId) {
            return &label->GetText();
        }
        if (label->GetRecordID() < labelId) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    if (low > high) {
        return nullptr;
    }
    // A hole in the list: scan from the start.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldDisplayName* label = GetLabelAt(i);
        if (label && label->GetRecordID() == labelId) {
            return &label->GetText();
        }
    }
    return nullptr;
}

std::unique_ptr<CFieldDisplayNameList> CFieldDisplayNameList::Clone() const {
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    auto copy = std::make_unique<CFieldDisplayNameList>();
    if (!copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- CFieldDisplayNameLookupList

CFieldDisplayNameLookupList::~CFieldDisplayNameLookupList() {
    // The items are held as plain list values, so they have to be deleted here.
    EmptyListAndDeleteContents();
}

bool CFieldDisplayNameLookupList::Add(const char* token, const char* text, int32_t value) {
    auto item = std::make_unique<CFieldDisplayNameLookupItem>();
    item->m_strToken = token;
    item->m_strText = text;
    item->m_nValue = value;
    // Appended, not sorted: the order of adding is the order in which ReplaceTokens applies the
    // items.
    if (!AppendItem(reinterpret_cast<ListValue>(item.get()))) {
        return false;
    }
    item.release();
    return true;
}

void CFieldDisplayNameLookupList::EmptyListAndDeleteContents() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetItemAt(i);
    }
    // The list still holds the deleted pointers until this call; without it the destructor would
    // delete them again.
    RemoveAllItems();
}

bool CFieldDisplayNameLookupList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldDisplayNameLookupItem* item = GetItemAt(i);
        buffer.WriteNBString(item->m_strToken);
        buffer.WriteNBString(item->m_strText);
        buffer.WriteLong(item->m_nValue);
    }
    return true;
}

bool CFieldDisplayNameLookupList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    // Here -1 counts as a list without items and succeeds, while the label list answers false for
    // it.
    if (count == -1) {
        return true;
    }
    if (count < 0 || !buffer.CanHold(count, kMinItemWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CFieldDisplayNameLookupItem>();
        buffer.ReadString(item->m_strToken);
        buffer.ReadString(item->m_strText);
        item->m_nValue = buffer.ReadLong();
        if (AppendItem(reinterpret_cast<ListValue>(item.get()))) {
            item.release();
        }
    }
    return true;
}

void CFieldDisplayNameLookupList::ReplaceTokens(CNBString& text, bool html) const {
    // Each item works on the text as the items before it left it, so a label that itself contains
    // a later item's macro is expanded too.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CFieldDisplayNameLookupItem* item = GetItemAt(i);
        if (item->m_strToken.IsEmpty()) {
            continue;
        }
        if (!html) {
            text.Replace(item->m_strToken.GetText(), item->m_strText.GetText());
            continue;
        }
        int32_t at = 0;
        // Looking first avoids copying and encoding labels whose macro does not occur in the text.
        if (!text.Find(item->m_strToken.GetText(), at, false)) {
            continue;
        }
        // A copy is encoded, so the item keeps its plain text for later calls without HTML.
        CNBString encoded(item->m_strText);
        encoded.EscapeXmlAttribute(true);
        text.Replace(item->m_strToken.GetText(), encoded.GetText());
    }
}

void BuildFieldLabelTokens(const CFieldDisplayNameList* labels,
                           CFieldDisplayNameLookupList& tokens) {
    tokens.EmptyListAndDeleteContents();
    for (const CFieldLabelMacro& macro : kFieldLabelMacros) {
        // Without a label list each macro still gets its item, with an empty text, so macros
        // vanish from the text instead of showing.
        const CNBString* label = labels ? labels->GetDisplayName(macro.m_nLabelId) : nullptr;
        const char* text = label ? label->GetText() : "";
        tokens.Add(macro.m_pszMacro, text, macro.m_nLabelId);
        if (!macro.m_bHasLowerCase) {
            continue;
        }
        CNBString twin(macro.m_pszMacro);
        // "%SUMM_L%" becomes "%SUMM_LL%". Neither form contains the other, so replacing one leaves
        // the other intact.
        twin.Replace("_L%", "_LL%");
        // Made from the configured text, so a renamed label also changes its lower-case form.
        CNBString lower(text);
        lower.MakeLower();
        tokens.Add(twin.GetText(), lower.GetText(), 0);
    }
}
