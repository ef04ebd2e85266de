/*
 * Checks which controller class belongs to each kind, how a document creates and ends its
 * controllers, and how the local provider name becomes a kind. The document tests install a
 * factory that makes controllers the normal way but counts their destruction, so ownership can be
 * followed by number. Temporary hives keep the provider settings of the machine out of the
 * results.
 */
#include "client/scc/scc_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_comapi_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/scc_controller_table.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace scc_factory_test {

// A null pointer also gives false, so a kind that yields no controller fails the check instead of
// crashing.
template <class T>
bool Is(const CSCCIControllerBase* controller) {
    return dynamic_cast<const T*>(controller) != nullptr;
}

TEST(SCCFactoryTest, EachProviderKindGetsItsControllerClass) {
    // The temporary unique_ptr lives until the end of the full expression, so the raw pointer
    // stays valid inside Is.
    EXPECT_TRUE(Is<CSCCIMasterController_COMAPI>(NBMakeSCCController(0).get()));
    for (const int32_t kind : {1, 5}) {
        EXPECT_TRUE(Is<CSCCIMasterController_CmdLineApi>(NBMakeSCCController(kind).get())) << kind;
    }
    for (const int32_t kind : {2, 3, 4, 6, 8}) {
        EXPECT_TRUE(Is<CSCCIMasterController_SCCAPI>(NBMakeSCCController(kind).get())) << kind;
    }
    EXPECT_TRUE(Is<CSCCIMasterController_HVSccApi>(NBMakeSCCController(7).get()));
    for (const int32_t kind : {-1, 9, 100}) {
        EXPECT_EQ(NBMakeSCCController(kind), nullptr) << kind;
    }
}

// Global because the free function CountedDestroy has no object to keep it in; SetUp sets it back
// to 0.
int g_nDestroyed = 0;

CSCCIControllerBase* CountedCreate(CDBDoc& document, int32_t kind) {
    return NBMakeSCCControllerForDocument(document, kind).release();
}

void CountedDestroy(CSCCIControllerBase* controller) {
    ++g_nDestroyed;
    delete controller;
}

class SCCDocumentFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nDestroyed = 0;
        // The factory is shared by the whole process, so the previous one is kept for TearDown to
        // put back.
        m_previous = NBSetSCCControllerFactory({CountedCreate, CountedDestroy, nullptr});
    }
    void TearDown() override { NBSetSCCControllerFactory(m_previous); }

    NBTempFolder m_hive;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_hive.Path("user")};
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_hive.Path("machine")};
    CNBSCCControllerFactory m_previous;
};

TEST_F(SCCDocumentFactoryTest, TheDocumentsControllerHasTheKindAndTheDocument) {
    {
        // The inner block ends the document's life before the final count is read.
        CDBDoc document;
        EXPECT_EQ(document.GetSCCController(), nullptr);
        document.CreateSCCController(kSCCProviderCVS);
        CSCCIControllerBase* controller = document.GetSCCController();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->GetConfigurationController(), nullptr);
        EXPECT_EQ(controller->GetConfigurationController()->GetProviderKind(), kSCCProviderCVS);
        EXPECT_EQ(controller->GetConfigurationController()->GetDocument(), &document);
        // A kind without a controller still ends the one before.
        for (const int32_t kind : {9, -1}) {
            document.CreateSCCController(kSCCProviderCVS);
            const int before = g_nDestroyed;
            document.CreateSCCController(kind);
            EXPECT_EQ(document.GetSCCController(), nullptr) << kind;
            EXPECT_EQ(g_nDestroyed, before + 1) << kind;
        }
        document.CreateSCCController(kSCCProviderSourceOffSite);
    }
    // The document's end destroys the last one through the factory.
    EXPECT_EQ(g_nDestroyed, 4);
}

TEST_F(SCCDocumentFactoryTest, WithoutAFactoryTheDocumentHasNoController) {
    NBSetSCCControllerFactory({});
    CDBDoc document;
    document.CreateSCCController(kSCCProviderCVS);
    EXPECT_EQ(document.GetSCCController(), nullptr);
}

TEST_F(SCCDocumentFactoryTest, TheLocalKindIsTheOneTheUserHiveNames) {
    // The user hive is still empty here, so there is no name to find.
    EXPECT_EQ(NBLocalSCCProviderKind(), kSCCProviderNone);
    CNBKeyStore store(NBRegHive::kUser);
    // The name alone decides, without a library path or project name.
    ASSERT_TRUE(store.SetText(kSCCClientKeyPath, kSCCProviderNameValue, "CVS"));
    EXPECT_EQ(NBLocalSCCProviderKind(), kSCCProviderCVS);
    ASSERT_TRUE(store.SetText(kSCCClientKeyPath, kSCCProviderNameValue, "Unknown SCM"));
    // A name that matches no provider gives the same answer as no name, and the CVS stored before
    // it leaves no trace.
    EXPECT_EQ(NBLocalSCCProviderKind(), kSCCProviderNone);
}

}  // namespace scc_factory_test
