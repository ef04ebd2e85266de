#pragma once
// A small populated project for the lookup tests: the lookup owns every list
// (as one read from a message does) and borrows the workflow held here.
//
//   users      1 "Ada Lovelace" (login "ada", group 1, company "Analytical")
//              2 "Bob Stone" (login "bob", group 2)
//              3 customer "Carla Diaz" (login "", group 3, company "Acme", beta site)
//              4 "Dan Quiet" (login "dan", group 1, inactive)
//   groups     1 "Developers", 2 "Testers", 3 "Customers"
//   configs    1 "Build Box", 2 "Laptop"
//   filters    1 "My Open" (owner 1, access 3), 2 "All Closed" (owner 2, access 1)
//   values     type 1 "Bug" 2 "Feature"; prio 1 "High" 2 "Low"; prod 1 "Core";
//              comp 1 "UI" 2 "Server"; sevr 1 "Crash"; rpro 1 "Always";
//              usta 1 "Fixed"; reso 1 "Won't Fix"; fres 1 "Done"; stat 1 "New";
//              vrsn 1 "1.10" 2 "1.9" 3 "v2"
//   sheets     detail "Detail A" (kind 1) and "Detail B" (kind 2), trend
//              "Trend", distribution "Distrib", list "List"
//   mail       template 1 "Notice" (all groups)
//   links      definition 2001 "Duplicate"
//   labels     the defaults of a new project, "<not set>" and the creation
//              methods 25200..25210 of a new project
//   fields     the fixed issue fields, custom issue fields 301 pop-up
//              "Platform" (1 "Linux", 2 "Windows"), 302 check box "Regression",
//              303 date "Due Date", 304 date-time "Seen At", 305 edit "Notes2";
//              event 1's custom pop-up 301 "Cause"
//   workflow   states 1 "Open", 2 "Assigned" (open), 3 "Closed" (closed);
//              events 1 "Assign" (assigns, to 2), 2 "Close" (to 3)

#include <memory>

#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/filters/filter.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/reports/style_sheet.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow_test_fixture.h"

namespace nb_lookup_test {

inline CUser* AddTestUser(CUserList& list, int32_t id, const char* first, const char* last,
                          const char* login, int32_t group, bool customer,
                          const char* company = "") {
    auto* user = new CUser;
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetLoginName(login);
    user->SetGroupId(group);
    user->SetCustomer(customer);
    user->SetCompany(company);
    list.AddItem(user);
    return user;
}

inline CFieldItemNameList* MakeValueList(int32_t code, std::initializer_list<const char*> names) {
    auto* list = new CFieldItemNameList(code, 0);
    int32_t id = 1;
    for (const char* name : names) {
        list->AddNewItem(name, id, id);
        ++id;
    }
    return list;
}

inline CNBFieldDefinition* AddTestField(CNBFieldDefinitionList& list, int32_t recordId,
                                        int32_t owner, int16_t fieldId, const char* code,
                                        const char* shortName, const char* longName,
                                        int16_t control, int32_t valueKind, int32_t position) {
    auto* definition = new CNBFieldDefinition;
    definition->Set(kRecordKindDefect, owner, fieldId, code, 0, shortName, longName, "", control,
                    valueKind, false, false, false, 0, 0, position, true);
    definition->SetRecordID(recordId);
    list.AddDefinition(definition);
    return definition;
}

inline CStyleSheet* AddTestSheet(CStyleSheetList& list, const char* name, int16_t kind) {
    auto sheet = std::make_unique<CStyleSheet>();
    sheet->SetStyleName(name);
    sheet->SetReportKind(kind);
    CStyleSheet* raw = sheet.get();
    list.AddSheet(std::move(sheet));
    return raw;
}

// The fixed issue fields and the project's custom fields (see above).
inline CNBFieldDefinitionList* MakeTestProjectFields() {
    auto* fields = new CNBFieldDefinitionList;
    AddFixedIssueFieldDefinitions(*fields);
    CNBFieldDefinition* platform =
        AddTestField(*fields, 9001, 0, 301, "PLAT", "Platform", "Platform", kFieldControlPopup,
                     kFieldValueInteger, 1);
    platform->CreateItemList();
    platform->AddPopupItem(new CFieldItemName("Linux", 1, 1));
    platform->AddPopupItem(new CFieldItemName("Windows", 2, 2));
    AddTestField(*fields, 9002, 0, 302, "REGR", "Regression", "Regression", kFieldControlCheckBox,
                 kFieldValueText, 2);
    AddTestField(*fields, 9003, 0, 303, "DUED", "Due Date", "Due Date", kFieldControlDate,
                 kFieldValueText, 3);
    AddTestField(*fields, 9004, 0, 304, "SEEN", "Seen At", "Seen At", kFieldControlDate,
                 kFieldValueDateTime, 4);
    AddTestField(*fields, 9005, 0, 305, "NOT2", "Notes2", "Notes2", kFieldControlEdit,
                 kFieldValueText, 5);
    AddTestField(*fields, 9006, 1, 301, "CAUS", "Cause", "Assign Cause", kFieldControlPopup,
                 kFieldValueInteger, 1);
    return fields;
}

// The same with one item ("Typo", id 4) on Assign's Cause (field 301 of
// event 1, record 9006): a field whose number and record id differ.
inline CNBFieldDefinitionList* MakeTestProjectFieldsWithCauseItem() {
    CNBFieldDefinitionList* fields = MakeTestProjectFields();
    CNBFieldDefinition* cause = fields->FindField(kRecordKindDefect, 1, 301);
    cause->CreateItemList();
    cause->AddPopupItem(new CFieldItemName("Typo", 4, 4));
    return fields;
}

struct NBTestProject {
    CWorkflowBuilder workflow;
    CNBLookup lookup;

    NBTestProject() {
        workflow.State(1, "Open");
        workflow.State(2, "Assigned");
        workflow.State(3, "Closed", kStateAttributeClosed);
        workflow.Event(1, "Assign", {2}, kAssignEffectAssigns);
        workflow.Event(2, "Close", {3});
        lookup.SetWorkflow(&workflow.Workflow());

        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        const char* methods[] = {"Unknown",
                                 "Add %DFUS_L% window",
                                 "Postrill web page",
                                 "Fenlark file import",
                                 "Email import",
                                 "Text file import",
                                 "Duplicated %DFLS_L%",
                                 "XML file import",
                                 "SOAP",
                                 "Wendmere integration",
                                 "Tarnwell"};
        for (int32_t i = 0; i < 11; ++i) {
            labels->AddLabel(25200 + i, methods[i]);
        }
        lookup.SetLabels(labels.release(), true);

        lookup.SetFieldDefinitions(MakeTestProjectFields(), true);

        auto* users = new CUserList;
        AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false, "Analytical");
        AddTestUser(*users, 2, "Bob", "Stone", "bob", 2, false);
        AddTestUser(*users, 3, "Carla", "Diaz", "", 3, true, "Acme")->SetBetaSite(true);
        AddTestUser(*users, 4, "Dan", "Quiet", "dan", 1, false)->SetActive(false);
        lookup.SetList(kItemKindUser, users, true);

        auto* groups = new CUserGroupList;
        const char* groupNames[] = {"Developers", "Testers", "Customers"};
        for (int32_t i = 0; i < 3; ++i) {
            auto* group = new CUserGroup;
            group->SetRecordID(i + 1);
            group->SetName(groupNames[i]);
            groups->AddItem(group);
        }
        lookup.SetList(NBKindCode("ugrp"), groups, true);

        auto* configs = new CSystemList;
        const char* configNames[] = {"Build Box", "Laptop"};
        for (int32_t i = 0; i < 2; ++i) {
            auto* config = new CSystem;
            config->SetRecordID(i + 1);
            config->SetName(configNames[i]);
            configs->AddItem(config);
        }
        lookup.SetList(NBKindCode("scfg"), configs, true);

        auto* filters = new CFilterBaseList;
        auto* mine = new CFilterBase;
        mine->SetRecordID(1);
        mine->SetName("My Open");
        mine->SetOwnerId(1);
        mine->SetAccessStat(3);
        filters->AddItem(mine);
        auto* closed = new CFilterBase;
        closed->SetRecordID(2);
        closed->SetName("All Closed");
        closed->SetOwnerId(2);
        closed->SetAccessStat(1);
        filters->AddItem(closed);
        lookup.SetList(NBKindCode("dflt"), filters, true);

        lookup.SetList(NBKindCode("type"), MakeValueList(NBKindCode("type"), {"Bug", "Feature"}),
                       true);
        lookup.SetList(NBKindCode("prio"), MakeValueList(NBKindCode("prio"), {"High", "Low"}),
                       true);
        lookup.SetList(NBKindCode("prod"), MakeValueList(NBKindCode("prod"), {"Core"}), true);
        lookup.SetList(NBKindCode("comp"), MakeValueList(NBKindCode("comp"), {"UI", "Server"}),
                       true);
        lookup.SetList(NBKindCode("sevr"), MakeValueList(NBKindCode("sevr"), {"Crash"}), true);
        lookup.SetList(NBKindCode("rpro"), MakeValueList(NBKindCode("rpro"), {"Always"}), true);
        lookup.SetList(NBKindCode("usta"), MakeValueList(NBKindCode("usta"), {"Fixed"}), true);
        lookup.SetList(NBKindCode("reso"), MakeValueList(NBKindCode("reso"), {"Won't Fix"}), true);
        lookup.SetList(NBKindCode("fres"), MakeValueList(NBKindCode("fres"), {"Done"}), true);
        lookup.SetList(NBKindCode("stat"), MakeValueList(NBKindCode("stat"), {"New"}), true);
        lookup.SetList(NBKindCode("vrsn"), MakeValueList(NBKindCode("vrsn"), {"1.10", "1.9", "v2"}),
                       true);

        auto* detail = new CDetailStyleSheetList;
        AddTestSheet(*detail, "Detail A", 1);
        AddTestSheet(*detail, "Detail B", 2);
        lookup.SetList(kStyleSheetCodeDetail, detail, true);
        auto* trend = new CTrendStyleSheetList;
        AddTestSheet(*trend, "Trend", 0);
        lookup.SetList(kStyleSheetCodeTrend, trend, true);
        auto* distrib = new CDistribStyleSheetList;
        AddTestSheet(*distrib, "Distrib", 0);
        lookup.SetList(kStyleSheetCodeDistrib, distrib, true);
        auto* listSheets = new CListStyleSheetList;
        AddTestSheet(*listSheets, "List", 0);
        lookup.SetList(kStyleSheetCodeList, listSheets, true);

        auto* templates = new CEmailTemplateBaseList;
        auto* notice = new CEmailTemplateBase;
        notice->SetRecordID(1);
        notice->SetName("Notice");
        notice->SetForAllGroups(true);
        templates->AddItem(notice);
        lookup.SetEmailTemplates(templates, true);

        auto* links = new CLinkDefinitionList;
        auto* duplicate = new CLinkDefinition;
        duplicate->SetRecordID(2001);
        duplicate->SetName(CNBString("Duplicate"));
        links->AddItem(duplicate);
        lookup.SetLinkDefinitions(links, true);
    }
};

}  // namespace nb_lookup_test
