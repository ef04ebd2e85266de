#pragma once
// The project lookup: what a report, list window, history text, e-mail or web
// page of one project goes through to turn stored values into texts. It adds
// the project's record lists and workflow to the lookup base.
//
// Ownership: each list has an owned flag. A server session borrows its lists
// from the project cache (owned false; ReleaseBorrowedLists before a refill
// forgets them without freeing them); a lookup read from a message owns
// everything in it. The workflow is always borrowed.
//
//     CNBLookup lookup;
//     lookup.SetList(NBKindCode("user"), &cache.Users(), false);
//     CNBFieldValue value;
//     value.m_nValue = userId;
//     lookup.GetItemText(text, value, NBKindCode("user"), false);
//
// Values handed to GetItemText (CNBFieldValue) by value kind:
//   numbers, ids, bytes, codes: m_nValue;  4: m_dValue;  texts: m_strText;
//   25, 26: m_date;  7: phone type in m_nValue, number in m_strText;
//   16: state id in m_nValue, assigned users as a CNBIdListValue in m_pObject;
//   42: the user ids as a CNBIdListValue in m_pObject;
//   43: field key in m_nValue, the stored text in m_strText.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "model/fields/hv_lookup.h"
#include "model/filters/filter.h"
#include "model/items/tracked_item.h"
#include "model/mail/email_template.h"
#include "model/reports/style_sheet.h"

class CAdvDynamicArray;
class CAutoAssignRule;
class CFieldSecurityList;
class CFilterRule;
class CFilterRuleList;
class CFilterRulesManager;
class CLinkDefinition;
class CLinkDefinitionList;
class CNBDropdownData;
class CNBFieldDefinitionList;
class CFieldItemNameList;
class CNBListboxData;
class CNBReqBuffer;
class CNBStringList;
class CRecordForm;
class CRuleAction;
class CRuleActionList;
class CSystemBase;
class CUser;
class CUserBase;
class CUserGroupBase;
class CWorkflow;

// A list of user ids as a field value (kinds 16 and 42).
class CNBIdListValue : public CNBFieldValueObject {
public:
    CNBIdListValue() : m_ids(4) {}
    CAdvDynamicArray m_ids;
};

class CNBLookup : public CHVLookup {
public:
    // Slots of the nineteen lists, in wire order.
    enum ListSlot : int32_t {
        kListTestConfigs = 0,    // 'scfg'
        kListGroups,             // 'ugrp'
        kListUsers,              // 'user', also 'cust'
        kListFilters,            // 'dflt'
        kListType,               // 'type'
        kListClosedResolutions,  // 'reso'
        kListFixedResolutions,   // 'fres'
        kListPriority,           // 'prio'
        kListProduct,            // 'prod'
        kListStatus,             // 'stat'
        kListReproducible,       // 'rpro'
        kListComponent,          // 'comp'
        kListSeverity,           // 'sevr'
        kListDisposition,        // 'usta'
        kListVersions,           // 'vrsn'
        kListDetailSheets,       // 'styd'
        kListTrendSheets,        // 'styt'
        kListDistribSheets,      // 'styb'
        kListListSheets,         // 'styl'
        kListCount
    };

    CNBLookup();
    ~CNBLookup() override;

    // ---- wire form: the base form, four flag bytes, the nineteen lists
    // (the first four as base lists), byte + mail templates, byte + link
    // definitions. A missing lookup is the int32 -1 alone.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CNBLookup* lookup, CNBReqBuffer& buffer);
    // Owns every list read; a list sent as -1 is not kept. False for -1 and
    // for a bad message; then the lookup keeps no list it had not before.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // A copy through the wire form (owning all its lists, sharing the
    // workflow, with the same time zone); null when the lookup cannot be
    // written or read back.
    [[nodiscard]] std::unique_ptr<CNBLookup> Clone() const;

    // ---- lists; the old list of the slot is deleted when it was owned
    // The slot of a list code, or -1.
    static int32_t ListSlotOfCode(int32_t code);
    static int32_t ListCodeOfSlot(int32_t slot);
    // False for a code that has no slot.
    bool SetList(int32_t code, CItemToZazizList* list, bool owned);
    CItemToZazizList* GetListInSlot(int32_t slot) const;
    bool OwnsListInSlot(int32_t slot) const;
    void SetEmailTemplates(CEmailTemplateBaseList* templates, bool owned);
    CEmailTemplateBaseList* GetEmailTemplates() const { return m_pEmailTemplates; }
    bool OwnsEmailTemplates() const { return m_bOwnsEmailTemplates; }
    void SetLinkDefinitions(CLinkDefinitionList* definitions, bool owned);
    CLinkDefinitionList* GetLinkDefinitions() const { return m_pLinkDefinitions; }
    bool OwnsLinkDefinitions() const { return m_bOwnsLinkDefinitions; }
    void SetWorkflow(CWorkflow* workflow) { m_pWorkflow = workflow; }
    CWorkflow* GetWorkflow() const { return m_pWorkflow; }
    // Forgets every borrowed list (the base's too) without freeing it.
    void ReleaseBorrowedLists() override;

    // ---- flags
    bool ShowsAssignmentInState() const { return m_bShowAssignmentInState; }
    void SetShowAssignmentInState(bool on) { m_bShowAssignmentInState = on; }
    // A session's setting: the user's choice, off when field 101 (Currently
    // Assigned To) is hidden from the user.
    void SetShowAssignmentInState(bool userSetting, const CFieldSecurityList* security);
    bool IsMapiConfigured() const { return m_bMapiConfigured; }
    void SetMapiConfigured(bool on) { m_bMapiConfigured = on; }
    bool IsSmtpConfigured() const { return m_bSmtpConfigured; }
    void SetSmtpConfigured(bool on) { m_bSmtpConfigured = on; }
    bool UsesNaturalVersionOrder() const { return m_bNaturalVersionOrder; }
    void SetNaturalVersionOrder(bool on) { m_bNaturalVersionOrder = on; }

    // ---- record access; null when absent or when the list is missing
    CUserBase* FindUser(int32_t recordId) const;
    CUserGroupBase* FindUserGroup(int32_t recordId) const;
    CSystemBase* FindTestConfig(int32_t recordId) const;
    CFilterBase* FindFilter(int32_t recordId) const;
    CLinkDefinition* FindLinkDefinition(int32_t recordId) const;
    // The target is emptied and made non-owning, then holds the definitions
    // of the record type owned by the record (an event's fields, say), in
    // list order; nothing without a definition list.
    void GetFieldDefinitionsOfOwner(CNBFieldDefinitionList& target, int32_t recordType,
                                    int32_t owner) const;
    // The record id of the item named so; for 'vrsn' the first exact match.
    // -1 when absent, 0 when the code has no list.
    int32_t FindItemIdByName(int32_t code, const char* name) const;
    // 1 detail, 2 distribution, 3 list, 4 trend; null otherwise.
    CItemToZazizList* GetStyleSheetList(int32_t reportKind) const;
    bool GetUserLoginName(CNBString& text, int32_t userId) const;
    // 0 gives "Not Filtered"; an unknown id "<not found>" and false.
    bool GetFilterName(CNBString& text, int32_t filterId) const;
    // "%5.2lf" of the number; empty when it is negative.
    static void FormatDecimal(double value, CNBString& text);

    // ---- the slot list of the lookup base
    void ResetStatusList() override;
    bool GetItemText(CNBString& text, const CNBFieldValue& value, int32_t valueKind,
                     bool withTime) const override;
    bool GetFieldValueText(CNBString& text, const CNBFieldValue& value,
                           int32_t valueKind) const override;
    bool GetUserName(CNBString& text, int32_t userId) const override;
    bool GetUserGroupName(CNBString& text, int32_t groupId) const override;
    CItemToZaziz* FindItem(int32_t code, int32_t recordId) const override;
    bool GetFieldName(int32_t recordKind, int32_t fieldKey, CNBString& text,
                      bool shortNameOnly) const override;
    int32_t GetFieldCount(int32_t kind) const override;
    // index is 1-based.
    bool GetFieldByIndex(const CNBFieldDefinitionList* definitions, int32_t kind, ArrayIndexT index,
                         CNBString& text, int32_t& key) const override;
    // The field at the 1-based index of the kind's fields, over the project's
    // own definitions: its name and key; false past the last.
    bool GetFieldAtIndex(int32_t kind, ArrayIndexT index, CNBString& text, int32_t& key) const {
        return GetFieldByIndex(GetFieldDefinitions(), kind, index, text, key);
    }
    CItemToZazizList* GetListByCode(int32_t code) const override;
    // The pop-up item list of a field's value-list code ('type' to 'vrsn');
    // null for the other codes and for a list the lookup lacks.
    const CItemToZazizList* GetItemListByCode(int32_t code) const;
    bool GetFieldLabelText(int32_t fieldKey, CNBString& text) const override;
    int32_t GetFieldIdOfListCode(int32_t code) const override;
    void ReplaceLabelMacrosInDropdown(CNBDropdownData& dropdown) const override;
    void ReplaceLabelMacros(CNBString& text) const override;
    // "???" when the label list is missing or has no such label.
    const char* GetLabelText(int32_t labelId) const override;

    // ---- field names and labels
    void ReplaceLabelMacrosInListbox(CNBListboxData& listbox) const;
    void ReplaceFieldMacrosInForm(CRecordForm& form) const;
    // False for labels that name no field.
    static bool FieldIdOfLabel(int32_t labelId, int32_t& fieldId);
    // Own fields first (fixed by long name, then custom by position), then
    // event and link fields by owner and position.
    static void SortFieldDefinitions(CNBFieldDefinitionList& definitions, bool ascending);
    // 0 the plural issue term, 1 "Users", 2 "Security Groups", 3 "Test
    // Configs", 4 "Customers", empty otherwise.
    void GetRecordKindName(int32_t kind, CNBString& text) const;

    // ---- pop-up and list-box fillers
    // Entries are appended in order; "at position 1" inserts before all
    // entries so far; named lists are added sorted. A filler that takes a
    // selected id selects its entry (selection 0 when absent) unless the id
    // is -2. "Not set" is label 24710 with id 0. List-box entries get kind 1
    // when their id is in the selection set.
    // Style sheets are named by their 1-based place; styleKind -1 keeps
    // every detail sheet.
    void FillItemDropdown(int32_t code, CNBDropdownData& dropdown, int32_t selectedId,
                          bool addNotSet, bool addDoNotChange, int32_t styleKind) const override;
    void FillFieldGroupListbox(CNBListboxData& listbox, int32_t group,
                               const CWorkflow* workflow) const override;
    void FillFieldGroupDropdown(CNBDropdownData& dropdown, const CWorkflow* workflow,
                                bool includeLinkFields) const override;
    void FillPlaceholderDropdown(int32_t kind, CNBDropdownData& dropdown) const override;
    void FillItemListbox(CNBListboxData& listbox, int32_t code, const CAdvDynamicArray* selection,
                         bool addSpecials, bool includeCustomers) const override;
    void FillItemListboxWithSpecials(CNBListboxData& listbox, int32_t code,
                                     const CAdvDynamicArray* selection,
                                     bool includeCustomers) const;
    // The records of a list code ('user', 'ugrp', 'scfg', 'cust'), none
    // marked, without specials.
    void FillListboxDataWithRecords(int32_t code, CNBListboxData& listbox) const;
    // Empties the pop-up first.
    void FillFieldValueDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                bool addNotSet) const override;
    // The list whose items, in order, are what FillFieldValueDropdown gives
    // without the not-set item, for a field whose values are its definition's
    // own (a custom pop-up): shown in place, they need no copy. Null for any
    // other field.
    const CFieldItemNameList* FindFieldValueItems(int32_t fieldKey) const;
    // The pop-up values of one issue (or event) as the relational fillers
    // read and reset them; the issue record implements it. The reported-by
    // index picks the reported-by record for fields that live there.
    class CFieldValueAccess {
    public:
        virtual ~CFieldValueAccess() = default;
        virtual int32_t GetValueId(int32_t fieldKey, int32_t reportedByIndex) const = 0;
        virtual void SetValueId(int32_t fieldKey, int32_t reportedByIndex, int32_t id) = 0;
    };
    // The field's values less those the parent/child rule removes for the
    // current parent value (the own value kept when asked). A current value
    // no longer offered is reset to 0; the current value is selected (not
    // for field 12).
    void FillRelationalFieldDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                     CFieldValueAccess& issue, bool keepCurrentValue,
                                     int32_t reportedByIndex) const;
    // An event's field: the parent value comes from the event when the parent
    // is a field of the same event, else from the issue.
    void FillEventFieldValueDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                     CFieldValueAccess& event, const CFieldValueAccess& issue,
                                     bool keepCurrentValue, int32_t reportedByIndex) const;
    // Event fields go to the event variant (nothing without an event), the others
    // to the relational one.
    void FillIssueFieldValueDropdown(CNBDropdownData& dropdown,
                                     const CNBFieldDefinition* definition, CFieldValueAccess& issue,
                                     CFieldValueAccess* event, bool keepCurrentValue,
                                     int32_t reportedByIndex) const;
    void FillPopupFieldDropdown(CNBDropdownData& dropdown, bool fixedOnly,
                                bool includeEventFields) const override;
    int32_t CountPopupFields() const override;
    // The fields a relationship may join: the six standard parents (with
    // version, reproducibility and test configuration for children), the
    // issue's custom pop-ups, then per live event with custom fields its
    // release version (children, when the event uses it) and its live,
    // active pop-ups (version pop-ups too for children).
    void FillRelationshipFields(CNBDropdownData& dropdown, bool parentsOnly,
                                bool withEventFields) const;
    // How many relationships the project's fields can take part in.
    int32_t CountRelationshipFields() const;

    // Default-value choices; false for record kinds other than issues.
    static void FillDateDefaultDropdown(CNBDropdownData& dropdown);
    static void FillUserDefaultDropdown(CNBDropdownData& dropdown);
    static void FillDateTimeDefaultDropdown(CNBDropdownData& dropdown);
    static void FillEditBoxDefaultDropdown(CNBDropdownData& dropdown);
    static void FillCheckBoxDefaultDropdown(CNBDropdownData& dropdown);
    void FillVersionDefaultDropdown(CNBDropdownData& dropdown, bool addBlank) const;
    bool FillDefaultValueDropdown(int32_t recordKind, int32_t fieldKey,
                                  CNBDropdownData& dropdown) const;
    void FillDefaultValueDropdownForDefinition(const CNBFieldDefinition* definition,
                                               CNBDropdownData& dropdown) const;
    // Items named by the entries, order = place, record id = the entry's id.
    bool FillDefaultValueList(int32_t recordKind, int32_t fieldKey,
                              class CFieldItemNameList& items) const;

    // Field choosers. chosenEvents: events offered although inactive.
    void FillVisibleFieldDropdown(const class CFieldSecurityList* security,
                                  const class CFieldSecurityList* secondSecurity, int32_t kind,
                                  bool addNotSet, CNBDropdownData& dropdown) const;
    static bool ColumnsPassFieldSecurity(const class CFieldSecurityList* security,
                                         const class CUserDisplaySettings* settings,
                                         bool firstTenOnly);
    bool FillColumnDropdown(const class CUser* user, int32_t recordKind,
                            CNBDropdownData& dropdown) const;
    void FillFieldsOfKindDropdown(int32_t kind, CNBDropdownData& dropdown, bool shortNames,
                                  bool addNotSet) const;
    void FillIssueFieldDropdown(CNBDropdownData& dropdown, const class CFieldSecurityList* security,
                                int32_t selectedKey, bool allEvents,
                                const CAdvDynamicArray* chosenKeys) const;
    void FillChartFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey, bool allEvents,
                                const CAdvDynamicArray* chosenEvents = nullptr) const;
    void FillReportColumnDropdown(CNBDropdownData& dropdown, int32_t selectedKey, bool allEvents,
                                  const CAdvDynamicArray* chosenEvents = nullptr) const;
    void FillDistributionUserFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                           bool allEvents,
                                           const CAdvDynamicArray* chosenEvents = nullptr) const;
    void FillEventHoursFieldDropdown(CNBDropdownData& dropdown) const;
    void FillDistributionPopupFieldDropdown(CNBDropdownData& dropdown, int32_t selectedKey,
                                            bool allEvents,
                                            const CAdvDynamicArray* chosenEvents = nullptr) const;
    // By label: the fields a trend report can break down by (as the chart
    // fields, in use only), the current one always listed and selected.
    void FillTrendBreakdownFieldDropdown(CNBDropdownData& dropdown, int32_t currentKey,
                                         bool allEvents) const;
    // The workflow's events in workflow order (those in use unless every one
    // is asked for), the given one always listed and selected.
    void FillWorkflowEventDropdown(CNBDropdownData& dropdown, int32_t selectedEvent,
                                   bool allEvents) const;

    // Report labels. Totals are "Row Totals" 400 and "Column Totals" 401.
    static void AddTotals(CNBDropdownData& dropdown, bool atFront);
    // Inserted at position 1, so "Column Totals" comes first.
    static void AddTotals(CNBListboxData& listbox, const CAdvDynamicArray* selection);
    void FillReportFieldDropdown(CNBDropdownData& dropdown, int32_t fieldId, int32_t selectedId,
                                 bool addTotals, bool addNotSet) const;
    void FillStatusDropdownWithTotals(CNBDropdownData& dropdown, int32_t selectedId,
                                      bool includeInactive, bool addTotals, bool addNotSet) const;
    void FillDistributionStatusDropdown(CNBDropdownData& dropdown,
                                        const CAdvDynamicArray* selection, bool includeInactive,
                                        bool addTotals, bool addNotSet) const;
    void FillCreationMethodDropdown(CNBDropdownData& dropdown) const;
    void FillCreationMethodListbox(CNBListboxData& listbox,
                                   const CAdvDynamicArray* selection) const;
    // Buckets 1..7; null outside.
    static const char* GetAgeBucketText(int32_t bucket);
    static void FillAgeDropdown(CNBDropdownData& dropdown);
    static void FillAgeListbox(CNBListboxData& listbox, const CAdvDynamicArray* selection);
    static void FillHoursDropdown(CNBDropdownData& dropdown);
    static void FillHoursListbox(CNBListboxData& listbox, const CAdvDynamicArray* selection);
    // The pop-up variant drops the totals; the list-box variant empties the box.
    static void FillFoundByUserDropdown(CNBDropdownData& dropdown, int32_t id);
    static void FillFoundByUserListbox(CNBListboxData& listbox, int32_t id,
                                       const CAdvDynamicArray* selection);
    static bool CanViewAnyRecordKind(const class CSecurity* rights);
    static void FillReportKindDropdown(const class CSecurity* rights, CNBDropdownData& dropdown);
    static void FillReportPeriodDropdown(CNBDropdownData& dropdown);
    static void FillTrendSeriesDropdown(CNBDropdownData& dropdown);
    static void FillSeriesDropdown(CNBDropdownData& dropdown);
    // The report-settings maps: 1..8 and 1..4 to field ids; 0 outside.
    static int32_t GetReportFieldOfNumber(int32_t number);
    static int32_t GetReportFieldOfShortNumber(int32_t number);
    void FillReportFieldNumberDropdown(CNBDropdownData& dropdown) const;
    void FillDistributionFieldDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                       int32_t selectedId, bool addTotals, bool addNotSet) const;
    void FillDistributionFieldListbox(CNBListboxData& listbox, int32_t fieldKey,
                                      const CAdvDynamicArray* selection, bool addTotals,
                                      bool includeInactive) const;

    // People and records.
    void FillUserDropdown(CNBDropdownData& dropdown, bool includeCustomers, bool includeUsers,
                          bool byGroupSettings, int32_t selectedId, bool addNotSet,
                          bool addDoNotChange, bool includeInactive) const;
    void FillUserAndCustomerDropdowns(CNBDropdownData& users, bool includeUsers,
                                      CNBDropdownData& customers, bool includeCustomers,
                                      bool byGroupSettings, const CAdvDynamicArray* chosen) const;
    void FillFilterDropdown(CNBDropdownData& dropdown, int32_t userId, bool userIsCustomer,
                            int32_t selectedId, bool addNotFiltered) const;
    void FillFilterDropdownWithSelection(CNBDropdownData& dropdown, int32_t userId,
                                         bool userIsCustomer, int32_t selectedId,
                                         bool addNotFound) const;
    static void FillSharingDropdown(CNBDropdownData& dropdown, bool all, int32_t selected);
    static void FillAllSharingDropdown(CNBDropdownData& dropdown);
    static void FillAccessLevelDropdown(CNBDropdownData& dropdown);
    static void FillUserKindDropdown(CNBDropdownData& dropdown);
    static void FillAttachmentHandlingDropdown(CNBDropdownData& dropdown);
    void FillRecordTypeDropdown(const class CUserGroup* group, bool noneWithoutGroup,
                                CNBDropdownData& dropdown, int32_t selectedKind) const;
    void FillRecordKindDropdownByRights(const class CSecurity* rights, CNBDropdownData& dropdown,
                                        int32_t selected) const;
    void FillLinkDefinitionDropdown(CNBDropdownData& dropdown, int32_t selectedId) const;
    void FillEventDropdown(CNBDropdownData& dropdown, int32_t stateId, bool addNotSet) const;
    void FillStateDropdown(CNBDropdownData& dropdown, int32_t selectedId, bool allStates) const;
    void FillEmailTemplateDropdown(CNBDropdownData& dropdown, int32_t groupId, int32_t selectedId,
                                   bool allGroups) const;

private:
    void AddNotSetItem(CNBDropdownData& dropdown, int32_t position) const;
    void AddNotSetItem(CNBListboxData& listbox, int32_t position,
                       const CAdvDynamicArray* selection) const;
    template <class AddFn>
    void ForEachListItem(int32_t code, bool skipDeleted, bool includeCustomers, int32_t styleKind,
                         AddFn add) const;
    template <class AddFn>
    void ForEachDistributionValue(int32_t fieldKey, bool includeInactive,
                                  const CAdvDynamicArray* selection, AddFn add) const;
    void AppendVersions(CNBDropdownData& dropdown) const;
    // Answers the value to keep: the current one, or 0 when it is not offered.
    int32_t FillRelationalValues(CNBDropdownData& dropdown, int32_t fieldKey, int32_t current,
                                 int32_t parentValue, bool keepCurrentValue) const;
    void AppendDefinitionValues(CNBDropdownData& dropdown,
                                const CNBFieldDefinition& definition) const;
    void AppendCustomFieldsByPosition(CNBListboxData& listbox, int32_t owner,
                                      bool activeOnly) const;
    void AppendChartFields(CNBDropdownData& dropdown, bool activeOnly,
                           const CAdvDynamicArray* chosenEvents, bool allEvents) const;
    bool OffersEventField(const CNBFieldDefinition& definition,
                          const CAdvDynamicArray* chosenEvents, bool allEvents,
                          bool keepResultingState) const;
    bool OffersPerson(const CUserBase& person, bool includeCustomers, bool includeUsers,
                      bool byGroupSettings, bool includeInactive, bool chosen) const;
    static bool IsInactivePerson(const CUserBase& person);
    static bool IsIssuePopupDefinition(const CNBFieldDefinition* definition, int32_t owner,
                                       bool withVersionPopups);

public:
    // ---- end of fillers

    // ---- messages and rule checks
    // Empty when the user can be mailed, else a prefix and the first reason.
    void GetCannotMailReason(const CUser* user, bool isSelf, bool projectSendsMail,
                             CNBString& text) const;
    bool IsServerMailConfigured() const { return m_bSmtpConfigured || m_bMapiConfigured; }
    // Codes the table does not list give "Unknown Error".
    static void GetStatusTitleAndText(int32_t code, CNBString& title, CNBString& text);
    static void GetModificationSourceName(int32_t source, CNBString& text);
    static void GetModificationTypeName(int32_t type, CNBString& text);
    static const CNBString& SetNotFoundText(CNBString& text);
    static void AddNotFoundEntry(CNBDropdownData& dropdown);
    static const char* GetNotSetText();
    static const char* GetNoAutoAssignStatesMessage();

    // Notification or auto-assignment choices by the manager's class, then
    // the rule counts; nothing for other managers.
    void FillRuleManagerChoices(CNBDropdownData& dropdown, const CFilterRulesManager* manager,
                                int32_t days) const;
    void FillNotifyRuleChoices(CNBDropdownData& dropdown, int32_t days) const;
    void FillAutoAssignRuleChoices(CNBDropdownData& dropdown) const;
    bool HasAutoAssignStates() const;
    // Appends " [n rules, m enabled]" to each choice whose rule list holds rules.
    static void AppendRuleCounts(const CFilterRulesManager* manager, CNBDropdownData& dropdown);
    // Mode 1 words the texts for assignment, other modes for mail.
    void AddLastEventUserChoices(CNBDropdownData& dropdown, int32_t mode) const;
    // Each appends to text; false (with "not found") when what is described
    // is gone. A negative maximum length does not cut.
    bool DescribeAssignAction(const CRuleAction* action, CNBString& text) const;
    bool DescribeAssignActions(const CRuleActionList* actions, CNBString& text,
                               int32_t maxLength) const;
    bool DescribeAutoAssignRule(const CAutoAssignRule* rule, CNBString& text,
                                int32_t maxLength) const;
    // The recipients or assignees of a rule: the actions' texts joined by
    // "; ", cut to maxLength (negative: not cut).
    bool DescribeRuleActions(const CRuleActionList* actions, CNBString& text,
                             int32_t maxLength) const;
    // The filters the rules' owner may use, with "Not Filtered" (0); a
    // chosen filter not offered is added by name, or (addMissing) as
    // "<not found>" when it is gone. The id selected.
    int32_t FillRuleFilterDropdown(CNBDropdownData& dropdown, int32_t userId, bool userIsCustomer,
                                   int32_t selectedId, bool addMissing) const;
    // The found-by choices of the rules kind (1 assigns, the others mail):
    // all (3), the first (1), the last (2), labels left for the caller.
    static void GetFoundByUserChoices(CNBDropdownData& dropdown, int32_t rulesKind);
    // The captions of the rule editor's two check boxes by rules kind (2 the
    // project's, 3 one's own, 4 a user's or customer's).
    static CNBString GetOwnChangeText(int32_t rulesKind);
    static CNBString GetAssignedOnlyText(int32_t rulesKind);

    // Each adds its messages and answers false when the rule may not be saved.
    bool ValidateRule(const CFilterRule* rule, const CFilterRuleList* list,
                      const CFilterRulesManager* manager, CNBStringList& messages,
                      bool skipOwnChecks) const;
    bool ValidateNotifyRule(const CFilterRule* rule, const CFilterRuleList* list,
                            const CFilterRulesManager* manager, CNBStringList& messages,
                            bool skipOwnChecks) const;
    bool ValidateAutoAssignRule(const CFilterRule* rule, const CFilterRuleList* list,
                                const CFilterRulesManager* manager, CNBStringList& messages,
                                bool skipOwnChecks) const;
    // ---- end of messages

private:
    // The text of a custom field value (kind 43) by its definition.
    bool GetCustomValueText(CNBString& text, int32_t fieldKey, const CNBString& stored,
                            bool emptyWhenNotSet) const;
    void FreeOwnedLists();
    CItemToZaziz* FindInSlot(int32_t slot, int32_t recordId) const;

    // The finds by record id, one index per list, each checked against its
    // list on every find.
    struct CIdIndexes;
    std::unique_ptr<CIdIndexes> m_pIdIndexes;
    CItemToZazizList* m_pLists[kListCount] = {};
    bool m_bOwnsList[kListCount] = {};
    CEmailTemplateBaseList* m_pEmailTemplates = nullptr;
    bool m_bOwnsEmailTemplates = false;
    CLinkDefinitionList* m_pLinkDefinitions = nullptr;
    bool m_bOwnsLinkDefinitions = false;
    CWorkflow* m_pWorkflow = nullptr;
    bool m_bShowAssignmentInState = false;
    bool m_bMapiConfigured = false;
    bool m_bSmtpConfigured = false;
    bool m_bNaturalVersionOrder = false;
};
