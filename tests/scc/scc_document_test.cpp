// The document's source-control controller against the real servers: made
// after the logon for the kind the local settings name, with the person's
// own stored login fetched first, since the logon carries only the
// password's placeholder.

#include <gtest/gtest.h>

#include <string>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "tests/scc/scc_client_suite.h"
#include "tests/support/scc_setup.h"

namespace scc_document_test {

class SCCDocumentTest : public NBSccClientSuite {
protected:
    void NameLocalProvider(const char* name) {
        ASSERT_TRUE(NBNameLocalSCCProvider(name, "/home/cvs/wc"));
    }
};

TEST_F(SCCDocumentTest, TheControllerComesAfterTheLogonWithThePersonsOwnLogin) {
    ASSERT_NO_FATAL_FAILURE(StoreSCCLogin("cvs-user", "s3cret", "/work/wc", ":local:/repo"));
    ASSERT_NO_FATAL_FAILURE(NameLocalProvider("CVS"));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    CSCCIControllerBase* controller = Doc().GetSCCController();
    ASSERT_NE(controller, nullptr);
    CSCCIConfiguration* configuration = controller->GetConfigurationController();
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->GetProviderKind(), kSCCProviderCVS);
    EXPECT_EQ(configuration->GetDocument(), &Doc());
    // The hive's working folder, which decides which files CVS controls.
    EXPECT_EQ(configuration->GetProviderProjectName(), CNBString("/home/cvs/wc"));
    // As every back end does before it starts its provider.
    configuration->Reload(false);
    ASSERT_NE(configuration->GetUserSettings(), nullptr);
    EXPECT_EQ(configuration->GetUserName(), CNBString("cvs-user"));
    EXPECT_EQ(configuration->GetPassword(), CNBString("s3cret"));
    EXPECT_EQ(configuration->GetUserProjectName(), CNBString("/work/wc"));
    EXPECT_EQ(configuration->GetDatabasePath(), CNBString(":local:/repo"));
    const CUserDisplaySettings* settings = Doc().GetUserDisplaySettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->GetSccPassword(), PasswordPlaceholder);
    EXPECT_EQ(settings->GetSccPassword(), CNBString("s3cret"));
}

TEST_F(SCCDocumentTest, WithoutALocalProviderThereIsNoControllerAndThePlaceholderStays) {
    ASSERT_NO_FATAL_FAILURE(StoreSCCLogin("cvs-user", "s3cret", "", ""));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    EXPECT_EQ(Doc().GetSCCController(), nullptr);
    const CUserDisplaySettings* settings = Doc().GetUserDisplaySettings();
    ASSERT_NE(settings, nullptr);
    // The logon never hands the stored password out.
    EXPECT_NE(settings->GetSccPassword(), CNBString("s3cret"));
    EXPECT_EQ(settings->GetSccUserName(), CNBString("cvs-user"));
}

TEST_F(SCCDocumentTest, TheSheetsKindReplacesTheControllerAndAnUnknownKindLeavesNone) {
    ASSERT_NO_FATAL_FAILURE(NameLocalProvider("CVS"));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    ASSERT_NE(Doc().GetSCCController(), nullptr);
    ASSERT_NO_FATAL_FAILURE(InstallProvider(kSCCProviderSourceOffSite));
    Doc().CreateSCCController(kSCCProviderSourceOffSite);
    ASSERT_NE(Doc().GetSCCController(), nullptr);
    EXPECT_EQ(Doc().GetSCCController()->GetConfigurationController()->GetProviderKind(),
              kSCCProviderSourceOffSite);
    Doc().CreateSCCController(9);
    EXPECT_EQ(Doc().GetSCCController(), nullptr);
}

}  // namespace scc_document_test
