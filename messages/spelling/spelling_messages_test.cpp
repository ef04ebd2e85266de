#include "messages/spelling/spelling_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "common/archive_dump.h"
#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

TEST(UserChangePassword, PasswordTravelsButNeverPrintsAndTheAnswerKeepsLogonDefaults) {
    CNBRequestUserChangePassword request;
    request.m_strNewPassword = "n3w-pass";
    const NBWireBuilder expected =
        NBMessageWire(kMsgTypeUserChangePassword, 0, -1).Text("n3w-pass");
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));
    EXPECT_EQ(NBDumpMembers(request), "text ***");

    // A refused password answers the defaults: flags 0, client level 4.
    CNBRequestUserChangePasswordResp refused(request);
    refused.SetStatus(3);
    refused.m_nClientLevel = 7;
    refused.m_strProjectName = "Alpha";
    refused.Init();
    NBWireBuilder answer = NBResponseWire(kMsgTypeUserChangePassword, -1, 3, "",
                                          kWireResponseFlag | static_cast<int32_t>(0x80000000));
    answer.Short(0).Short(4).Text("").Text("");
    EXPECT_EQ(NBHexText(WireBytes(refused)), NBHexText(answer.Bytes()));
}

TEST(LexiconMessages, GoldenBytesOfEachLayout) {
    CNBRequestUpdateLexiconWords update;
    update.m_nCommand = kLexiconDeleteWords;
    update.m_places.ParseCommaList("2,4");
    update.m_word = CLexiconWord("zaziz");
    NBWireBuilder updateBytes = NBMessageWire(kMsgTypeUpdateLexiconWords, 0, -1);
    updateBytes.Long(2).Long(4).Long(2).Long(2).Long(4).Text("zaziz").Text("").Short(105);
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(updateBytes.Bytes()));

    CNBRequestLoadAddEditLexiconWordsResp load;
    load.m_nFeatureFlags = 5;
    load.m_words.AddWord("halvorn");
    load.m_nRecordKind = 0x75736572;  // 'user'
    NBWireBuilder loadBytes = NBResponseWire(kMsgTypeLoadAddEditLexiconWords, -1);
    loadBytes.Short(5).Long(0).Long(1).Text("halvorn").Text("").Short(105).Long(0x75736572);
    EXPECT_EQ(NBHexText(WireBytes(load)), NBHexText(loadBytes.Bytes()));
    auto read = NBReadAs<CNBRequestLoadAddEditLexiconWordsResp>(loadBytes.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_words.DoesWordExistInDictionary("HALVORN"));

    // 268's, 271's and 272's answers: the common body alone.
    CNBRequestSaveEditLexiconWordsResp saved;
    EXPECT_EQ(NBHexText(WireBytes(saved)),
              NBHexText(NBResponseWire(kMsgTypeSaveEditLexiconWords, -1).Bytes()));
}

TEST(LexiconMessages, RefuseAWordCountTheMessageCannotHold) {
    NBExpectRefused(NBMessageWire(kMsgTypeAddWordsToUserLexicon, 0, -1).Long(0x7FFFFFFF),
                    "268: the words");
    NBExpectRefused(NBResponseWire(kMsgTypeUpdateLexiconWords, -1).Long(100000),
                    "270: the working list");
}

}  // namespace
