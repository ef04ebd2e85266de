#include "model/items/security.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/test_support.h"
#include "model/fields/field_display_name.h"
#include "model/fields/hv_lookup.h"

namespace {

// Expands label macros as the project lookup does, from the lookup's labels.
class CExpandingLookup : public CHVLookup {
public:
    void ReplaceLabelMacros(CNBString& text) const override {
        CFieldDisplayNameLookupList tokens;
        BuildFieldLabelTokens(tokens);
        tokens.ReplaceTokens(text);
    }
};

TEST(CSecurity, NewTable) {
    CSecurity rights;
    for (int32_t number = 0; number <= CSecurity::kCommandCount; ++number) {
        EXPECT_EQ(rights.IsCommandEnabled(number), 1) << number;
    }
    // No entry for these: denied.
    for (int32_t number : {-1, 143, 1000}) {
        EXPECT_EQ(rights.IsCommandEnabled(number), 0) << number;
    }
    // No denied-event list yet: no event is allowed.
    EXPECT_EQ(rights.GetDeniedEvents(), nullptr);
    EXPECT_FALSE(rights.IsEventAllowed(1));
    EXPECT_FALSE(rights.IsEventAllowed(0));
    // Nothing known about the global-user rights yet: denied.
    EXPECT_EQ(rights.HasGlobalUserRight(1), 0);
    EXPECT_EQ(rights.HasGlobalUserRight(2), 0);
    EXPECT_FALSE(rights.HasAnyGlobalUserRight());
}

TEST(CSecurity, SetDeniedCommands) {
    CSecurity rights;
    rights.SetDeniedCommands(nullptr);
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        EXPECT_EQ(rights.IsCommandEnabled(number), 0) << number;
    }
    EXPECT_EQ(rights.IsCommandEnabled(0), 1);

    CAdvDynamicArray none(4);
    rights.SetDeniedCommands(&none);
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        EXPECT_EQ(rights.IsCommandEnabled(number), 1) << number;
    }

    rights.SetDeniedCommands(NBIdArray({3, 142, 500, -4}).get());
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        EXPECT_EQ(rights.IsCommandEnabled(number), number == 3 || number == 142 ? 0 : 1) << number;
    }
    EXPECT_EQ(rights.IsCommandEnabled(500), 0);

    // A 16-bit list from a security group works the same.
    CAdvDynamicArray shortIds(2);
    shortIds.AppendItem(7);
    rights.SetDeniedCommands(&shortIds);
    EXPECT_EQ(rights.IsCommandEnabled(7), 0);
    EXPECT_EQ(rights.IsCommandEnabled(3), 1);
}

TEST(CSecurity, RestrictToBuiltInCommandSetKeepsOnlyNamedCommands) {
    CSecurity rights;
    rights.SetDeniedCommands(NBIdArray({3}).get());
    rights.RestrictToBuiltInCommandSet();
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        const bool builtIn = CSecurity::GetDefaultCommandName(number) != nullptr;
        EXPECT_EQ(rights.IsCommandEnabled(number), builtIn && number != 3 ? 1 : 0) << number;
    }
    EXPECT_EQ(CSecurity::GetDefaultCommandName(27), nullptr);  // the table has gaps
}

TEST(CSecurity, SetDeniedEventsKeepsACopy) {
    CSecurity rights;
    CAdvDynamicArray empty(4);
    rights.SetDeniedEvents(&empty);
    EXPECT_TRUE(rights.IsEventAllowed(1));

    std::unique_ptr<CAdvDynamicArray> denied = NBIdArray({5, 9});
    rights.SetDeniedEvents(denied.get());
    denied.reset();
    EXPECT_FALSE(rights.IsEventAllowed(5));
    EXPECT_FALSE(rights.IsEventAllowed(9));
    EXPECT_TRUE(rights.IsEventAllowed(6));

    rights.SetDeniedEvents(nullptr);
    EXPECT_EQ(rights.GetDeniedEvents(), nullptr);
    EXPECT_FALSE(rights.IsEventAllowed(6));
}

TEST(CSecurity, GlobalUserRights) {
    const struct {
        const char* what;
        bool null;
        std::initializer_list<int32_t> denied;
        uint8_t right1, right2;
    } cases[] = {
        {"null denies both", true, {}, 0, 0}, {"empty grants both", false, {}, 1, 1},
        {"2 denied", false, {2}, 1, 0},       {"1 denied, others ignored", false, {1, 3, 0}, 0, 1},
        {"both denied", false, {2, 1}, 0, 0},
    };
    for (const auto& c : cases) {
        CSecurity rights;
        std::unique_ptr<CAdvDynamicArray> denied = NBIdArray(c.denied);
        rights.SetDeniedGlobalUserRights(c.null ? nullptr : denied.get());
        EXPECT_EQ(rights.HasGlobalUserRight(1), c.right1) << c.what;
        EXPECT_EQ(rights.HasGlobalUserRight(2), c.right2) << c.what;
        EXPECT_EQ(rights.HasAnyGlobalUserRight(), c.right1 || c.right2) << c.what;
        // Rights the table has no entry for are never granted.
        EXPECT_EQ(rights.HasGlobalUserRight(0), 0) << c.what;
        EXPECT_EQ(rights.HasGlobalUserRight(3), 0) << c.what;

        std::unique_ptr<CAdvDynamicArray> back = NBIdArray({77});
        rights.GetDeniedGlobalUserRights(*back);
        CNBString text;
        back->FormatCommaList(text);
        std::string expected = std::string(c.right1 ? "" : "1") +
                               (!c.right1 && !c.right2 ? "," : "") + (c.right2 ? "" : "2");
        EXPECT_EQ(Text(text), expected) << c.what;
    }
}

TEST(CSecurity, OnlyAnExplicitRegistrationMakesATableCurrent) {
    ASSERT_EQ(CSecurity::GetCurrent(), nullptr);
    {
        CSecurity sessionTable;
        EXPECT_EQ(CSecurity::GetCurrent(), nullptr);
        CSecurity clientTable;
        clientTable.RegisterAsCurrent();
        EXPECT_EQ(CSecurity::GetCurrent(), &clientTable);
        {
            // Another table going away leaves the registered one alone.
            CSecurity other;
        }
        EXPECT_EQ(CSecurity::GetCurrent(), &clientTable);
    }
    EXPECT_EQ(CSecurity::GetCurrent(), nullptr);
}

TEST(CSecurity, GetCommandName) {
    CExpandingLookup lookup;
    auto labels = std::make_unique<CFieldDisplayNameList>();
    labels->AddLabel(26003, "Bugs");
    labels->AddLabel(24903, "Edit %DFUP_L%");
    labels->AddLabel(24901, "Add Items");
    lookup.SetLabels(labels.release(), true);

    CSecurity rights;
    CNBString text("left over");
    EXPECT_TRUE(rights.GetCommandName(3, text, &lookup));
    EXPECT_EQ(Text(text), "Edit Bugs");
    EXPECT_TRUE(rights.GetCommandName(1, text, &lookup));
    EXPECT_EQ(Text(text), "Add Items");
    // Outside the table, a number without a label, or no lookup.
    for (int32_t number : {0, 143, -1, 27, 2}) {
        text = "left over";
        EXPECT_FALSE(rights.GetCommandName(number, text, &lookup)) << number;
        EXPECT_TRUE(text.IsEmpty()) << number;
    }
    EXPECT_FALSE(rights.GetCommandName(3, text, nullptr));

    // Once the project defines label 24927, right 27 has a name.
    auto more = std::make_unique<CFieldDisplayNameList>();
    more->AddLabel(24927, "Spare Right");
    lookup.SetLabels(more.release(), true);
    EXPECT_TRUE(rights.GetCommandName(27, text, &lookup));
    EXPECT_EQ(Text(text), "Spare Right");
}

TEST(CSecurity, DefaultCommandNames) {
    const std::map<int32_t, std::string> expected = {
        {0, "No Restrictions"},
        {1, "Add %DFUP_L%"},
        {2, "View %DFUP_L%"},
        {3, "Edit %DFUP_L%"},
        {4, "Delete %DFUP_L%"},
        {5, "Add Users"},
        {6, "View Users"},
        {7, "Edit Users"},
        {8, "Delete Users"},
        {9, "Add Security Groups"},
        {10, "View Security Groups"},
        {11, "Edit Security Groups"},
        {12, "Delete Security Groups"},
        {13, "See Security Tabs"},
        {14, "Add Test Configs"},
        {15, "View Test Configs"},
        {16, "Edit Test Configs"},
        {17, "Delete Test Configs"},
        {18, "Add Filters"},
        {19, "View Shared Filters"},
        {20, "Edit Shared Filters"},
        {21, "Delete Shared Filters"},
        {22, "Add Reports"},
        {23, "View Shared Reports"},
        {24, "Edit Shared Reports"},
        {25, "Delete Shared Reports"},
        {26, "Run Shared Reports"},
        {28, "Edit Project Options"},
        {29, "Setup Project Fields"},
        {30, "Show Logged In Users"},
        {31, "Assign %DFUP_L%"},
        {32, "Fix %DFUP_L%"},
        {33, "Verify %DFUP_L%"},
        {34, "Close %DFUP_L%"},
        {35, "Re-Open %DFUP_L%"},
        {38, "View User Login"},
        {39, "Edit Closed %DFUP_L%"},
        {40, "Estimate Resolution"},
        {41, "Add a Comment"},
        {42, "Add Tasks"},
        {43, "View Tasks"},
        {44, "Edit Tasks"},
        {45, "Delete Tasks"},
        {46, "Add/Edit Release Notes"},
        {47, "Merge %DFUP_L%"},
        {49, "Duplicate %DFUP_L%"},
        {50, "Duplicate Users"},
        {51, "Duplicate Security Groups"},
        {52, "Duplicate Test Configs"},
        {53, "Duplicate Shared Filters"},
        {54, "Duplicate Shared Reports"},
        {55, "Duplicate Customers"},
        {56, "Add Customers"},
        {57, "View Customers"},
        {58, "Edit Customers"},
        {59, "Delete Customers"},
        {62, "Assign %DFUS_L% Numbers"},
        {63, "Renumber %DFUP_L%"},
        {65, "Make User a Customer"},
        {66, "Make Customer a User"},
        {68, "Release to Testing"},
        {69, "Customer Verify %DFUP_L%"},
        {70, "Release to Customer Testing"},
        {71, "Import From Text File"},
        {72, "Export To Text File"},
        {73, "Activate/Inactivate User"},
        {74, "Activate/Inactivate Customer"},
        {75, "Logout Other Users"},
        {76, "Edit Own Historical Actions"},
        {77, "Edit Other's Historical Actions"},
        {78, "Delete Historical Actions"},
        {79, "See Notify Tab"},
        {80, "See Workflow Tab"},
        {81, "Edit Own Notifications"},
        {82, "Mark Own Filters As Shared"},
        {83, "View Own Filters"},
        {84, "Edit Own Filters"},
        {85, "Delete Own Filters"},
        {86, "Duplicate Own Filters"},
        {87, "Mark Reports As Shared"},
        {88, "View Own Reports"},
        {89, "Edit Own Reports"},
        {90, "Delete Own Reports"},
        {91, "Run Own Reports"},
        {92, "Duplicate Own Reports"},
        {93, "Setup %VERS_L% Field"},
        {94, "Add Attachments"},
        {95, "Remove Attachments"},
        {96, "View/Extract Attachments"},
        {97, "Add Notify User"},
        {98, "Remove Notify User"},
        {99, "Add Reported by Record"},
        {100, "Remove Reported by Record"},
        {101, "See History Tab"},
        {102, "See SCC Tab"},
        {103, "Configure SCC DB Options"},
        {104, "Perform SCC Actions"},
        {105, "Configure Field Relationships"},
        {106, "Import From XML File"},
        {107, "Export To XML File"},
        {108, "Delete Historical %DFUS_L% Info"},
        {111, "Modify Own General User Settings"},
        {112, "Allow Login Via Windows Client"},
        {113, "Allow Login Via Web Client"},
        {114, "Allow Login Via Add-In DLL"},
        {115, "Allow Login Via SOAP"},
        {116, "Change Own List Columns"},
        {117, "Edit %DFUP_L% Assigned to Anyone"},
        {118, "Rename Field Labels"},
        {119, "Configure Req. Fields & Default Values"},
        {120, "Configure Email Templates"},
        {121, "Create Release Notes Output"},
        {122, "Edit Security Group Setting"},
        {123, "Configure Auto-Assign Rules"},
        {124, "Mark Shared Filters As Shared"},
        {125, "Configure Workflow Rules"},
        {126, "Configure Auto-Notify Rules"},
        {127, "Add Attachments"},
        {128, "Remove Attachments"},
        {129, "View/Extract Attachments"},
        {130, "Bulk Change %DFUP_L%"},
        {131, "Override Workflow"},
        {132, "Allow Access Via Email Notification Hyperlink"},
        {134, "Allow Spell Checking"},
        {135, "Allow User Dictionary Editing"},
        {136, "Configure Link Definitions"},
        {137, "View Link Definitions"},
        {138, "Add Links"},
        {139, "View Links"},
        {140, "Edit Links"},
        {141, "Delete Links"},
        {142, "See Links Tab"},
    };
    for (int32_t number = -1; number <= CSecurity::kCommandCount + 1; ++number) {
        const char* name = CSecurity::GetDefaultCommandName(number);
        auto it = expected.find(number);
        if (it == expected.end()) {
            EXPECT_EQ(name, nullptr) << number;
        } else {
            ASSERT_NE(name, nullptr) << number;
            EXPECT_EQ(std::string(name), it->second) << number;
        }
    }
}

}  // namespace

namespace {

// Edit and delete rights of an issue's events: an unsaved event is always
// free; a closed issue needs right 39; then 76 (own), 77 (other's), 78.
TEST(CSecurity, EventPermissions) {
    struct Case {
        std::vector<int32_t> denied;
        bool closed;
        int32_t eventUser;
        int32_t eventRecord;
        bool edit;
        bool remove;
    } cases[] = {
        {{76, 77, 78, 39}, true, 5, -1, true, true}, {{}, false, 7, 40, true, true},
        {{76}, false, 7, 40, false, true},           {{76}, false, 5, 40, true, true},
        {{77}, false, 5, 40, false, true},           {{78}, false, 7, 40, true, false},
        {{39}, true, 7, 40, false, false},           {{39}, false, 7, 40, true, true},
    };
    for (const Case& c : cases) {
        CSecurity rights;
        CAdvDynamicArray denied(4);
        for (int32_t id : c.denied) {
            denied.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        rights.SetDeniedCommands(&denied);
        EXPECT_EQ(rights.CanEditEvent(c.closed, c.eventUser, 7, c.eventRecord), c.edit)
            << c.eventUser << " " << c.eventRecord << " " << c.closed;
        EXPECT_EQ(rights.CanDeleteEvent(c.closed, c.eventRecord), c.remove)
            << c.eventRecord << " " << c.closed;
    }
}

}  // namespace
