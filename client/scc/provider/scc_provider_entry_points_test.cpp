#include "client/scc/provider/scc_provider_entry_points.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/scc/scc_result.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace nb_scc_provider_entry_points_test {

bool Has(const CNBString& text, const char* what) {
    int32_t position = 0;
    return text.Find(what, position, false);
}

class ProviderLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        NBResetProviderMessages();
        ASSERT_TRUE(m_folder.Ok());
    }
    // A copy of the test provider with the given mode.
    std::string CopyWithMode(const char* name, std::filesystem::perms mode) {
        const std::string copy = m_folder.Path(name);
        std::filesystem::copy_file(NB_TEST_SCC_PROVIDER, copy);
        std::filesystem::permissions(copy, mode);
        return copy;
    }

    NBTempFolder m_folder;
    CSCCProviderModule m_module;
    CProviderAPIDetail m_detail;
    CSCCIResult m_result;
};

TEST_F(ProviderLoadingTest, AGoodLibraryInitialisesWithAnEmptyCallerName) {
    CNBTestSccProvider provider(NB_TEST_SCC_PROVIDER);
    provider.SetCapabilities(0x88);
    provider.SetCommentLengths(63, 4095);
    EXPECT_EQ(NBSccLoadAndInitialize(m_module, m_detail, NB_TEST_SCC_PROVIDER, "", &m_result), 0);
    EXPECT_TRUE(m_module.IsLoaded());
    EXPECT_EQ(m_result.GetCode(), 0);
    EXPECT_EQ(provider.LastCall("SccInitialize"), "caller= window=null");
    EXPECT_STREQ(m_detail.GetProviderNameBuffer(), "Test Provider");
    EXPECT_TRUE(m_detail.HasCapabilities(0x8));
    EXPECT_FALSE(m_detail.HasCapabilities(0x4 | 0x8));
    EXPECT_EQ(m_detail.GetCheckoutCommentLength(), 63);
    EXPECT_EQ(m_detail.GetCommentLength(), 4095);
    EXPECT_NE(m_detail.GetContext(), nullptr);

    EXPECT_EQ(NBSccUninitialize(m_module, m_detail, &m_result), 0);
    EXPECT_EQ(provider.CallCount("SccUninitialize"), 1);
    EXPECT_FALSE(m_module.IsLoaded());
    EXPECT_EQ(m_detail.GetContext(), nullptr);
}

TEST_F(ProviderLoadingTest, RefusedOrBrokenLibrariesReportTheReasonAndStayUnloaded) {
    const std::string garbage = m_folder.Path("garbage.so");
    std::ofstream(garbage) << "not a shared object";
    std::filesystem::permissions(garbage, std::filesystem::perms(0644));
    const std::string groupWritable = CopyWithMode("group.so", std::filesystem::perms(0775));
    const std::string otherWritable = CopyWithMode("other.so", std::filesystem::perms(0757));
    std::filesystem::create_directory(m_folder.Path("dir.so"));
    // A safe file in a folder others may write: it could be swapped.
    std::filesystem::create_directory(m_folder.Path("shared"));
    std::filesystem::permissions(m_folder.Path("shared"), std::filesystem::perms(0775));
    const std::string inShared = CopyWithMode("shared/lib.so", std::filesystem::perms(0755));
    std::filesystem::create_directory(m_folder.Path("open"));
    std::filesystem::permissions(m_folder.Path("open"), std::filesystem::perms(01777));
    const std::string inOpen = CopyWithMode("open/lib.so", std::filesystem::perms(0755));

    struct Case {
        std::string path;
        const char* detailPart;
    } cases[] = {
        {m_folder.Path("missing.so"), "No such file or directory"},
        {"libnbtestscc.so", "not an absolute path"},
        {"./libnbtestscc.so", "not an absolute path"},
        {groupWritable, "writable by other users"},
        {otherWritable, "writable by other users"},
        {m_folder.Path("dir.so"), "not name a regular file"},
        {inShared, "folder is writable by other users"},
        {inOpen, "folder is writable by other users"},
        // The loader's own text, whole.
        {garbage, garbage.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSCCIResult result;
        EXPECT_EQ(NBSccLoadAndInitialize(m_module, m_detail, c.path.c_str(), "", &result),
                  kSccCodeLibraryNotLoaded);
        EXPECT_FALSE(m_module.IsLoaded());
        EXPECT_EQ(result.GetCode(), kSCCResultDllNotLoaded);
        EXPECT_EQ(result.GetModule(), "SCCIController::InitializeProvider");
        EXPECT_TRUE(Has(result.GetFile(), c.detailPart)) << result.GetFile().GetText();
        EXPECT_TRUE(
            Has(result.GetMessage(), "Provider API Dll has not been successfully loaded: "));
    }
}

TEST_F(ProviderLoadingTest, ALibraryWithoutTheInitialiserIsUnloadedAgain) {
    CSCCIResult result;
    EXPECT_EQ(NBSccLoadAndInitialize(m_module, m_detail, NB_TEST_SCC_PROVIDER_NOINIT, "", &result),
              kSccCodeEntryPointMissing);
    EXPECT_FALSE(m_module.IsLoaded());
    EXPECT_EQ(result.GetCode(), kSCCResultEntryPointMissing);
    EXPECT_EQ(result.GetMessage(), "Provider method cannot be located in the API Dll");
    EXPECT_TRUE(Has(result.GetFile(), "SccInitialize"));
}

TEST_F(ProviderLoadingTest, ASymbolicLinkLoadsItsTargetWhenTheTargetIsSafe) {
    const std::string link = m_folder.Path("link.so");
    std::filesystem::create_symlink(NB_TEST_SCC_PROVIDER, link);
    CNBString resolved;
    CNBString reason;
    ASSERT_TRUE(NBCheckProviderLibraryPath(link.c_str(), &resolved, &reason)) << reason.GetText();
    EXPECT_EQ(resolved, std::filesystem::canonical(NB_TEST_SCC_PROVIDER).c_str());
}

TEST(ProviderDetailTest, TextsThatDoNotFitAreRefusedAndProviderTextsEndInTheirBuffer) {
    CProviderAPIDetail detail;
    EXPECT_TRUE(detail.SetUserText(std::string(31, 'u').c_str()));
    EXPECT_FALSE(detail.SetUserText(std::string(32, 'v').c_str()));
    EXPECT_EQ(std::string(detail.GetUserBuffer()), std::string(31, 'u'));
    EXPECT_TRUE(detail.SetProjectNameText(std::string(260, 'p').c_str()));
    EXPECT_FALSE(detail.SetLocalPathText(std::string(261, 'l').c_str()));
    EXPECT_TRUE(detail.SetAuxPathText(nullptr));
    EXPECT_STREQ(detail.GetAuxPathBuffer(), "");

    CHVProviderAPIDetail brasswick;
    EXPECT_TRUE(brasswick.SetUserText(std::string(511, 'b').c_str()));
    EXPECT_FALSE(brasswick.SetUserText(std::string(512, 'b').c_str()));

    // A provider that writes its name without an end.
    CNBTestSccProvider provider(NB_TEST_SCC_PROVIDER);
    provider.SetProviderName("", 300);
    CSCCProviderModule module;
    ASSERT_EQ(NBSccLoadAndInitialize(module, detail, NB_TEST_SCC_PROVIDER, "", nullptr), 0);
    EXPECT_EQ(strlen(detail.GetProviderNameBuffer()), static_cast<size_t>(260));
    NBSccUninitialize(module, detail, nullptr);
}

TEST(ProviderDetailTest, AGuardedBufferCutsAnUnendedTextAndKeepsItsTextWhenANewOneDoesNotFit) {
    CSccGuardedBuffer buffer(8);
    EXPECT_STREQ(buffer.Data(), "");
    EXPECT_TRUE(buffer.Assign("seven77"));
    EXPECT_FALSE(buffer.Assign("eight888"));
    EXPECT_STREQ(buffer.Text().GetText(), "seven77");
    // A provider that fills the buffer and its slack without an end.
    memset(buffer.Data(), 'x', 8 + kSccBufferGuard);
    EXPECT_STREQ(buffer.Text().GetText(), "xxxxxxx");
    EXPECT_TRUE(CSccGuardedBuffer().Text().IsEmpty());
}

TEST(ProviderDetailTest, TheOptionsCellIsMadeOnFirstUseAndKept) {
    CProviderAPIDetail detail;
    EXPECT_EQ(detail.GetOptionsHolder(), nullptr);
    EXPECT_EQ(detail.GetOptionsValue(), nullptr);
    void** cell = detail.GetOrCreateOptionsHolder();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, nullptr);
    int value = 0;
    *cell = &value;
    EXPECT_EQ(detail.GetOrCreateOptionsHolder(), cell);
    EXPECT_EQ(detail.GetOptionsValue(), &value);
    detail.ReleaseOptionsHolder();
    EXPECT_EQ(detail.GetOptionsHolder(), nullptr);
}

TEST(ProviderTextTest, TheLastTextIsKeptAndPerforceErrorsApart) {
    NBResetProviderMessages();
    ProviderTextOut("P4 Error: file(s) not on client.", 1);
    ProviderTextOut("done", 1);
    EXPECT_EQ(LastProviderMessage(), "done");
    EXPECT_EQ(LastPerforceError(), "P4 Error: file(s) not on client.");
    ProviderTextOut(nullptr, 0);
    EXPECT_EQ(LastProviderMessage(), "");
    // A long text is kept whole; only the debug log cuts it.
    ProviderTextOut(std::string(2000, 'x').c_str(), 0);
    EXPECT_EQ(LastProviderMessage().GetLength(), 2000);
    NBResetProviderMessages();
    EXPECT_EQ(LastProviderMessage(), "");
    EXPECT_EQ(LastPerforceError(), "");
}

TEST(ReportSccResultTest, EachCodeGivesItsKindAndMessage) {
    struct Case {
        int32_t code;
        const char* detail;
        int32_t kind;
        int32_t providerCode;
        const char* message;
    } cases[] = {
        {0, nullptr, 0, 0, ""},
        {2, nullptr, 0, 0, ""},
        {5, nullptr, 1, 5, "The SCC call completed with warning"},
        {-1, nullptr, 100, -1, "SCC provider has not been successfully initialized"},
        {-25, nullptr, 103, -25, "SCC project has not been successfully opened"},
        {-23, "b.c", 103, -23, "SCC project has not been successfully opened: \nb.c"},
        {-4, "a.c", 31, -4, "File is not checked out: \na.c"},
        {-6, nullptr, 36, -6, "Error occurred; file is checked out"},
        {-7, nullptr, 30, -7, "Error occurred; file is checked out exclusively"},
        {-11, nullptr, 32, -11, "File does not exist in the SCC provider"},
        {-14, nullptr, 4, -14, "This operation is not support by the current provider."},
        {-27, nullptr, 2, -27, "Unknown failure while using the source code provider."},
        {-21, nullptr, 106, -21, "Unable to log into SCC provider"},
        {-26, nullptr, 111, -26,
         "You do not have sufficient SCC security rights to perform this operation"},
        {-28, nullptr, 33, -28, "The SCC file cannot be found locally"},
        {-29, "x", 107, -29, "Unable to log into SCC provider: \nx"},
        {-16, nullptr, 8, -16,
         "An unhandled error has occurred in SCCIController::GetFile, with a result code of -16."},
        {12, nullptr, 9, 12,
         "An unknown error has occurred in SCCIController::GetFile, with a result code of 12. "},
        {-1000, "why", 114, -1000, "Provider API Dll has not been successfully loaded: why"},
        {-1001, nullptr, 115, -1001, "Provider method cannot be located in the API Dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CSCCIResult result;
        ReportSccResult(&result, c.code, "SCCIController::GetFile", c.detail);
        EXPECT_EQ(result.GetCode(), c.kind);
        EXPECT_EQ(result.GetProviderCode(), c.providerCode);
        EXPECT_EQ(result.GetModule(), "SCCIController::GetFile");
        EXPECT_EQ(result.GetMessage(), c.message);
    }
    ReportSccResult(nullptr, -1, "ignored", nullptr);
}

TEST(ReportSccResultTest, APerforceErrorTextSurvivesLaterReports) {
    CSCCIResult result;
    result.Set(kSCCResultPerforceError, 0, "", "");
    result.SetMessage("P4 Error: no such depot");
    ReportSccResult(&result, -11, "SCCIController::GetFile", nullptr);
    EXPECT_EQ(result.GetCode(), kSCCResultFileNotInProvider);
    EXPECT_EQ(result.GetMessage(), "P4 Error: no such depot");

    CSCCIResult detailFirst;
    ReportSccResultDetailFirst(&detailFirst, -4, "c.c", "SCCIController::CheckinFile");
    EXPECT_EQ(detailFirst.GetModule(), "SCCIController::CheckinFile");
    EXPECT_EQ(detailFirst.GetFile(), "c.c");
}

}  // namespace nb_scc_provider_entry_points_test
