#pragma once
// The base of a lookup: what one user in one project needs for display - the
// project's labels, field definitions and parent/child field rules, the
// user's name format and time zone, and the fixed tables that do not depend
// on a project. The project lookup (CNBLookup) derives from it and adds the
// project's record lists.
//
// A server session's lookup borrows its lists from the project cache (owned
// flags 0, ReleaseBorrowedLists before a refill); a client reads a complete
// copy from a message and owns everything in it.
//
//     CHVLookup lookup;
//     lookup.SetTimeZone(CHVLookup::kTimeModeFixedOffset, -18000);
//     lookup.ConvertToUserTime(stored, shown);   // 17:00 GMT shows as 12:00

#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CAdvDynamicArray;
class CHVBaseDateTime;
class CItemToZaziz;
class CItemToZazizList;
class CNBDropdownData;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBListboxData;
class CNBReqBuffer;
class CFieldDisplayNameList;
class CFieldDisplayNameLookupList;
class CRelationalFieldRecordList;
class CWorkflow;
struct CNBFieldValue;

// An id for a fixed-choice filler that selects nothing.
inline constexpr int32_t kLookupNoSelection = INT32_MIN;

class CHVLookup {
public:
    // Time modes.
    static constexpr int16_t kTimeModeLocal = 0;
    static constexpr int16_t kTimeModeNone = 1;
    static constexpr int16_t kTimeModeFixedOffset = 2;

    CHVLookup() = default;
    virtual ~CHVLookup();
    CHVLookup(const CHVLookup&) = delete;
    CHVLookup& operator=(const CHVLookup&) = delete;

    // int32 id, int16 name format, then the label list, the field
    // definitions and the relational rules, each as byte 1 and the list or
    // byte 0. A missing lookup is the int32 -1 alone.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CHVLookup* lookup, CNBReqBuffer& buffer);
    // Takes the id and the lists read, owning them; false for -1 and for a
    // bad message, with the lookup unchanged.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Lists are taken owned or borrowed; the old list is deleted when it was owned.
    void SetLabels(CFieldDisplayNameList* labels, bool owned);
    void SetFieldDefinitions(CNBFieldDefinitionList* definitions, bool owned);
    void SetRelationalFieldRecords(CRelationalFieldRecordList* relations, bool owned);
    // Forgets every borrowed list so that a session can refill the lookup
    // without touching the cache's lists.
    virtual void ReleaseBorrowedLists();
    // Each of the other lookup's labels, field definitions and relational
    // rules that it carries comes here as the other held it: an owned list
    // moves with its ownership (the other keeps pointing at it, borrowed), a
    // borrowed one stays borrowed. A list the other lacks leaves this one's.
    void TakeFieldListsFrom(CHVLookup& other);
    const CFieldDisplayNameList* GetLabels() const { return m_pLabels; }
    const CNBFieldDefinitionList* GetFieldDefinitions() const { return m_pFieldDefinitions; }
    const CRelationalFieldRecordList* GetRelationalFieldRecords() const { return m_pRelations; }

    int32_t GetLookupId() const { return m_nLookupId; }
    int16_t GetNameFormat() const { return m_nNameFormat; }
    void SetNameFormat(int16_t format) { m_nNameFormat = format; }
    int16_t GetTimeMode() const { return m_nTimeMode; }
    int32_t GetTimeOffset() const { return m_nTimeOffset; }
    // The offset is in seconds east of GMT (the ids of the time-zone table).
    void SetTimeZone(int16_t mode, int32_t offset) {
        m_nTimeMode = mode;
        m_nTimeOffset = offset;
    }
    // The session's option for entered dates: 0 local, 1 no conversion.
    void SetDisplayTimeOption(const int16_t* option) { m_pDisplayTimeOption = option; }

    // ---- operations the project lookup gives their meaning; the base
    // answers false, null, 0 or nothing unless said otherwise
    virtual void ResetStatusList();
    // The display text of a value of a kind; the base knows none (false, empty).
    virtual bool GetItemText(CNBString& text, const CNBFieldValue& value, int32_t valueKind,
                             bool withTime) const;
    virtual bool GetFieldValueText(CNBString& text, const CNBFieldValue& value,
                                   int32_t valueKind) const;
    virtual bool GetUserName(CNBString& text, int32_t userId) const;
    virtual bool GetUserGroupName(CNBString& text, int32_t groupId) const;
    virtual CItemToZaziz* FindItem(int32_t code, int32_t recordId) const;
    virtual bool GetFieldName(int32_t recordKind, int32_t fieldKey, CNBString& text,
                              bool shortNameOnly) const;
    virtual int32_t GetFieldCount(int32_t kind) const;
    virtual bool GetFieldByIndex(const CNBFieldDefinitionList* definitions, int32_t kind,
                                 uint32_t index, CNBString& text, int32_t& key) const;
    virtual CItemToZazizList* GetListByCode(int32_t code) const;
    virtual bool GetFieldLabelText(int32_t fieldKey, CNBString& text) const;
    virtual void FillItemDropdown(int32_t code, CNBDropdownData& dropdown, int32_t selectedId,
                                  bool addNotSet, bool addDoNotChange, int32_t styleKind) const;
    virtual void FillFieldGroupListbox(CNBListboxData& listbox, int32_t group,
                                       const CWorkflow* workflow) const;
    virtual void FillFieldGroupDropdown(CNBDropdownData& dropdown, const CWorkflow* workflow,
                                        bool includeLinkFields) const;
    // "%CODE% --- name" for every field of the kind that has a code, sorted,
    // with the definition's record id as id.
    virtual void FillPlaceholderDropdown(int32_t kind, CNBDropdownData& dropdown) const;
    virtual void FillItemListbox(CNBListboxData& listbox, int32_t code,
                                 const CAdvDynamicArray* selection, bool addSpecials,
                                 bool includeCustomers) const;
    virtual int32_t GetFieldIdOfListCode(int32_t code) const;
    virtual void FillFieldValueDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                        bool addNotSet) const;
    virtual void FillPopupFieldDropdown(CNBDropdownData& dropdown, bool fixedOnly,
                                        bool includeEventFields) const;
    virtual int32_t CountPopupFields() const;
    virtual void ReplaceLabelMacrosInDropdown(CNBDropdownData& dropdown) const;
    virtual void ReplaceLabelMacros(CNBString& text) const;
    // The base gives "???".
    virtual const char* GetLabelText(int32_t labelId) const;
    // Built from the label list (every data it needs is here).
    virtual void BuildFieldLabelTokens(CFieldDisplayNameLookupList& tokens) const;

    // The text of label base + offset; false and empty when there is none.
    bool GetFieldLabel(CNBString& text, int32_t baseId, int32_t offset) const;

    // ---- field definitions; null, 0 or false without a definition list
    const CNBFieldDefinition* FindFieldDefinitionByKey(int32_t kind, int32_t key) const;
    const CNBFieldDefinition* FindFieldDefinition(int32_t kind, int32_t owner,
                                                  int32_t fieldId) const;
    const CNBFieldDefinition* FindFieldDefinitionByPosition(int32_t kind, int32_t owner,
                                                            int32_t position) const;
    int32_t CountCustomFieldsOfOwner(int32_t kind, int32_t owner) const;
    int32_t FindFieldKeyByCode(const char* code, bool strip, bool& found) const;

    // ---- names of fixed choices; the fallback (or null) outside the table
    static const char* GetPhoneTypeName(int32_t number, const char* fallback);
    static const char* GetMailTransportName(int32_t number);
    static const char* GetPeriodUnitName(int32_t number);
    static const char* GetDateRangeName(int32_t number);

    // ---- fillers of fixed choices: append in table order; a selected id
    // other than kLookupNoSelection selects its entry
    static void FillPhoneTypeDropdown(CNBDropdownData& dropdown,
                                      int32_t selected = kLookupNoSelection);
    static void FillMailTransportDropdown(CNBDropdownData& dropdown,
                                          int32_t selected = kLookupNoSelection);
    static void FillPeriodUnitDropdown(CNBDropdownData& dropdown,
                                       int32_t selected = kLookupNoSelection);
    static void FillDateRangeDropdown(CNBDropdownData& dropdown,
                                      int32_t selected = kLookupNoSelection);
    static void FillChartTypeDropdown(CNBDropdownData& dropdown,
                                      int32_t selected = kLookupNoSelection);
    static void FillFontSizeDropdown(CNBDropdownData& dropdown,
                                     int32_t selected = kLookupNoSelection);
    static void FillColorDropdown(CNBDropdownData& dropdown, int32_t selected = kLookupNoSelection);
    static void FillStyleColorDropdown(CNBDropdownData& dropdown,
                                       int32_t selected = kLookupNoSelection);
    static void FillFontFamilyDropdown(CNBDropdownData& dropdown,
                                       int32_t selected = kLookupNoSelection);
    static void FillFontWeightDropdown(CNBDropdownData& dropdown,
                                       int32_t selected = kLookupNoSelection);
    static void FillAlignmentDropdown(CNBDropdownData& dropdown,
                                      int32_t selected = kLookupNoSelection);
    static void FillVerticalAlignmentDropdown(CNBDropdownData& dropdown,
                                              int32_t selected = kLookupNoSelection);
    static void FillTimeZoneDropdown(CNBDropdownData& dropdown,
                                     int32_t selected = kLookupNoSelection);

    // ---- values of a custom pop-up or version pop-up field
    void FillCustomFieldValueDropdown(CNBDropdownData& dropdown,
                                      const CNBFieldDefinition* definition, int32_t selectedId,
                                      bool addDoNotChange, bool addNotSet) const;
    // For the issue custom field at a position.
    void FillCustomFieldValueDropdownByPosition(CNBDropdownData& dropdown, int32_t position,
                                                int32_t selectedId, bool addDoNotChange,
                                                bool addNotSet) const;
    // Entry kind 1 for the ids in the selected set, 0 for the others.
    void FillCustomFieldValueListbox(CNBListboxData& listbox, const CNBFieldDefinition* definition,
                                     const CAdvDynamicArray* selectedIds, bool addDoNotChange,
                                     bool addNotSet) const;

    // ---- time conversion; an unset value gives an unset result
    // A value the user sees becomes a stored (GMT) value.
    void ConvertToStoredTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const;
    // A stored value as the user sees it.
    void ConvertToUserTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const;
    // A value the user entered, by the display time option (no option: local);
    // an option other than 0 or 1 leaves the result unset.
    void ConvertEnteredTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const;

private:
    // Id, value list and selection shared by the custom field fillers.
    template <class AddFn>
    void ForEachCustomFieldValue(const CNBFieldDefinition* definition, AddFn add) const;

    int32_t m_nLookupId = 0;
    int16_t m_nNameFormat = 0;
    CFieldDisplayNameList* m_pLabels = nullptr;
    bool m_bOwnsLabels = false;
    CRelationalFieldRecordList* m_pRelations = nullptr;
    bool m_bOwnsRelations = false;
    CNBFieldDefinitionList* m_pFieldDefinitions = nullptr;
    bool m_bOwnsFieldDefinitions = false;
    int16_t m_nTimeMode = kTimeModeLocal;
    int32_t m_nTimeOffset = 0;
    const int16_t* m_pDisplayTimeOption = nullptr;
};
