/*
 * Compares the bytes of the source-control configuration messages with hand-built ones, where a
 * flag byte precedes each held member and 0 means it is absent. The fetch response is also read
 * back through the server's factory to see which members it then owns, and the save request is
 * checked empty and with only its options filled.
 */
#include "messages/scc/scc_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"

namespace {

TEST(SccConfigurationResponse, StartsWithThePathsFlagAndNoStatusAndCarriesTheOwnPassword) {
    CNBRequestGetSCCIConfigurationDataResp response;
    response.SetSessionId(4);
    auto path = std::make_unique<SCCIProjectPathRecord>();
    path->SetRecordID(2);
    path->SetProjectPath("$/core");
    response.m_sccPaths.Make().AddRecord(std::move(path));
    CUserDisplaySettings& settings = response.m_displaySettings.Make();
    settings.SetSccPassword("vault-key");
    // The lock time is set to an empty date, which is written as the fixed bytes that NoDate
    // appends below, so the expectation does not depend on a clock.
    response.m_recordLock.Make(1, NBKindCode("scpp"), 7, 9).GetLockTime() = CHVDateTime();

    NBBytes clientSettings;
    {
        CNBReqBuffer buffer;
        // The settings are written by their own buffer method and the buffer's header is cut off,
        // which leaves just the member bytes expected behind the settings flag.
        settings.WriteMembersToReqBuffer(buffer);
        clientSettings.assign(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                              buffer.GetData() + buffer.GetLength());
    }
    // The flags run 1 for the paths, 0 for the options, 1 for the settings and 1 for the lock,
    // whose values 1, code, 7 and 9 follow.
    const NBBytes expected = NBMessageHead(kMsgTypeGetSCCIConfigurationData, 1, 0, 4)
                                 .Byte(1)
                                 .Append(NBRecordBytes(*response.m_sccPaths.Get()))
                                 .Byte(0)
                                 .Byte(1)
                                 .Append(clientSettings)
                                 .Byte(1)
                                 .Long(1)
                                 .Long(NBKindCode("scpp"))
                                 .Long(7)
                                 .Long(9)
                                 .NoDate()
                                 .Bytes();
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected));
    EXPECT_TRUE(NBHasBytes(bytes, "vault-key"));

    // A failure shows only in the error bit.
    CNBRequestGetSCCIConfigurationDataResp failed;
    // Neither 106 nor the text appears in the expected bytes. Setting the status adds the error
    // flag to the header, and the body is four zero flags.
    failed.SetStatus(106);
    failed.SetMessageText("busy");
    EXPECT_EQ(NBHexText(WireBytes(failed)),
              NBHexText(NBMessageHead(kMsgTypeGetSCCIConfigurationData, 1 | kMsgFlagError, 0, -1)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Bytes()));

    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    auto* got = dynamic_cast<CNBRequestGetSCCIConfigurationDataResp*>(read.get());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(got->m_sccPaths.IsOwned() && got->m_displaySettings.IsOwned() &&
                got->m_recordLock.IsOwned());
    // The 0 flag leaves the holder empty, so it must be tested like this before use.
    EXPECT_FALSE(got->m_sccOptions);
    EXPECT_EQ(got->m_recordLock->GetUserId(), 7);
}

TEST(SccConfigurationSave, OptionsBetweenPathsAndSettings) {
    CNBRequestSaveSCCIConfigurationData save;
    // Nothing has been set yet, so the body is three zero flags.
    EXPECT_EQ(
        WireBytes(save),
        NBMessageHead(kMsgTypeSaveSCCIConfigurationData, 0, 0, -1).Byte(0).Byte(0).Byte(0).Bytes());
    CNBSccSpecificDbOptions& options = save.m_sccOptions.Make();
    options.m_strCheckInCommentsTemplate = "Fixes %N";
    options.m_nFixEventId = 3;
    // The zero flags around the options show their place: no paths before them, no settings after.
    // The event id 3 is their last value.
    EXPECT_EQ(NBHexText(WireBytes(save)),
              NBHexText(NBMessageHead(kMsgTypeSaveSCCIConfigurationData, 0, 0, -1)
                            .Byte(0)
                            .Byte(1)
                            .Text("Fixes %N")
                            .Byte(1)
                            .Byte(0)
                            .Long(3)
                            .Byte(0)
                            .Bytes()));
}

}  // namespace
