/*
 * Pins the event page messages to their exact bytes and checks the rules for commands and icon
 * names. The layout tests fill a message, turn it into bytes and compare these as hex text with a
 * sequence written out by hand. Some then read the bytes back as the same message type to see what
 * the receiving side gets. The icon tests go from plain name cases to an upload with a real file
 * on disk.
 */
#include "messages/web/web_event_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/lookup/lookup_filler_support.h"
#include "tests/support/temp_folder.h"

namespace {

// The value codes travel in reading order: "name" is the bytes 6e 61 6d 65.
TEST(EventPageRequests, SendValueCodesInReadingOrder) {
    CNBReqEventDefinitionEditAction action;
    action.m_nEventId = 4;
    action.m_nCommand = kEventCommandApplyAndRedisplay;
    action.m_values.InsertItem(-1, kWebFormKeyName, "Verify");
    action.m_values.InsertItem(-1, kWebFormKeyQuickLinkIcon, "v.png");
    const NBBytes bytes = WireBytes(action);
    // The expected bytes are spelled out by hand because a round trip alone would still pass if
    // writing and reading changed alike. 233's members come first, from the tab change byte to the
    // apply byte of 1, and 234's command and confirmation follow. A new member therefore shifts
    // everything after it.
    EXPECT_EQ(NBHexText(bytes), NBHexText(NBMessageHead(kMsgTypeEventDefinitionEditAction, 0, 0, -1)
                                              .Byte(0)
                                              .Long(-1)
                                              .Short(0)
                                              .Long(4)
                                              .Append(NBRecordBytes(action.m_values))
                                              .Byte(1)
                                              .Long(kEventCommandApplyAndRedisplay)
                                              .Byte(0)
                                              .Bytes()));
    EXPECT_TRUE(NBHasBytes(bytes, "name"));
    EXPECT_TRUE(NBHasBytes(bytes, "wbfl"));

    auto read = NBReadAs<CNBReqEventDefinitionEditAction>(bytes);
    // A failed read gives a null pointer, so the test has to stop here before the lines below use
    // it.
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_values.GetCount(), 2);
    EXPECT_EQ(read->m_nCommand, kEventCommandApplyAndRedisplay);
}

TEST(EventPageRequests, ValidActionsAreZeroToSix) {
    // The rows sit on the edges of the range: 0 and 6 are the ends that still pass, -1 and
    // kEventCommandNone (7) the first values outside.
    const struct {
        int32_t command;
        bool valid;
    } cases[] = {{-1, false},       {0, true}, {3, true}, {6, true}, {kEventCommandNone, false},
                 {INT32_MIN, false}};
    for (const auto& c : cases) {
        CNBReqEventDefinitionEditAction action;
        action.m_nCommand = c.command;
        EXPECT_EQ(action.IsValidAction(), c.valid) << c.command;
    }
    // A message nobody filled in starts with kEventCommandNone and so has to be refused too.
    EXPECT_FALSE(CNBReqEventDefinitionEditAction().IsValidAction());
}

TEST(EventPage, CarriesTheTabMembersInOrder) {
    CNBReqDispEventDefinitionDlgResp page;
    page.m_nEventId = 0;
    page.m_nTab = kEventTabIcon;
    page.m_strName = "Verify";
    page.m_strQuickLinkIcon = "v.png";
    page.m_windowsIcon.InsertItem(-1, kEventIconItemId, nb_lookup_fill::kTextLiteralNotSet);
    page.m_nPageMode = kWorkflowPageModeNew;
    page.m_bNewEvent = true;
    // An empty list still takes up bytes on the wire, so the active states and the fields each
    // need this record in the expected sequence.
    const NBBytes emptyList = NBRecordBytes(CNBDropdownData());
    // After the first empty list, Long(4) and Long(0) stand for the resulting states, which are no
    // dropdown list and have their own form. After the icon list, the first Long(0) is the page
    // mode for a new event and the second the empty list of field display names. The closing bytes
    // are both 1: enabled for all groups, which is the default, and the new event set above.
    EXPECT_EQ(NBHexText(WireBytes(page)),
              NBHexText(NBResponseHead(kMsgTypeDispEventDefinitionDlg, 1, 0, -1)
                            .Long(0)
                            .Long(1)
                            .Text("Verify")
                            .Text("")
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Short(-1)
                            .Short(-1)
                            .Append(emptyList)
                            .Long(4)
                            .Long(0)
                            .Append(emptyList)
                            .Text("v.png")
                            .Byte(0)
                            .Append(NBRecordBytes(page.m_windowsIcon))
                            .Long(0)
                            .Long(0)
                            .Short(0)
                            .Byte(1)
                            .Byte(1)
                            .Bytes()));
}

TEST(EventIconName, IsTheLastPartOfTheDisplayNameOnly) {
    // Both kinds of separator count on every platform. Climbing parts such as "..\..\" vanish with
    // the rest of the folder, and a name ending in a separator leaves nothing to store under.
    const struct {
        const char* displayName;
        const char* name;
    } cases[] = {
        {"bug.ico", "bug.ico"},
        {"C:\\icons\\bug.ico", "bug.ico"},
        {"/home/u/icons/bug.ico", "bug.ico"},
        {"..\\..\\windows\\system32\\evil.ico", "evil.ico"},
        {"icons/..", ""},
        {"..", ""},
        {".", ""},
        {"icons\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(EventIconNameFromDisplayName(c.displayName).GetText(), c.name)
            << c.displayName;
    }
}

// The peer's path arrives as data: the icon's name comes from the display
// name, and nothing reads the path the peer named.
TEST(EventIconUpload, NamesTheIconFromTheDisplayNameNotThePeersPath) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Root() + "/bug.ico";
    // The unnamed stream is destroyed at the end of this statement, which closes the file. Its 10
    // bytes are therefore on disk before Validate measures them.
    std::ofstream(path) << "icon bytes";

    CNBReqUploadEventDefWinIconFile upload;
    upload.m_nEventId = 6;
    // The display name points to another folder than the real path below, so the two sources can
    // be told apart in the message.
    upload.GetTransfer().GetCaption() = "C:\\Users\\u\\..\\bug.ico";
    upload.GetTransfer().SetPath(path.c_str());
    // The file transfer's check: the file's length becomes the byte count.
    ASSERT_TRUE(upload.Validate());
    EXPECT_TRUE(upload.HasFlag(kMsgFlagFileFollows));
    EXPECT_EQ(upload.GetTransfer().GetByteCount(), 10);

    // The bytes are taken only after Validate, so they carry the byte count and the file flag it
    // has set.
    NBBytes bytes = WireBytes(upload);
    auto read = NBReadAs<CNBReqUploadEventDefWinIconFile>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nEventId, 6);
    EXPECT_TRUE(read->GetTransfer().IsPathFromPeer());
    // Reading the message opens nothing, even though a file does exist at the path it carries.
    EXPECT_EQ(read->GetTransfer().GetFile(), nullptr);
    EXPECT_STREQ(read->GetIconName().GetText(), "bug.ico");

    // Without a file the check passes and no file follows.
    CNBReqUploadEventDefWinIconFile empty;
    EXPECT_TRUE(empty.Validate());
    EXPECT_FALSE(empty.HasFlag(kMsgFlagFileFollows));
}

TEST(EventFieldPage, CodeTravelsWithoutItsPrefix) {
    CNBReqDispEventDefFieldEditDlgResp page;
    page.m_nEventId = 3;
    page.m_nFieldId = 301;
    page.m_strFieldName = "Build";
    page.m_strFieldCode = "BUILD";
    // The code goes out as "BUILD", just as it was set, with no "Z_" added on the way. The empty
    // text before it is the long label, and the last Long(0) is the empty list of display names.
    EXPECT_EQ(NBHexText(WireBytes(page)),
              NBHexText(NBResponseHead(kMsgTypeDispEventDefFieldEditDlg, 1, 0, -1)
                            .Long(3)
                            .Short(301)
                            .Long(kWorkflowEditModeViewOnly)
                            .Text("Build")
                            .Text("")
                            .Text("BUILD")
                            .Short(0)
                            .Long(0)
                            .Bytes()));

    CNBReqEventDefFieldEditAction save;
    save.m_nEventId = 3;
    save.m_nFieldId = 301;
    save.m_bSave = true;
    // Only the middle one of the three texts is filled, so the empty texts on either side of it
    // show that the label keeps its place between name and code.
    save.m_strLongLabel = "Build number";
    EXPECT_EQ(NBHexText(WireBytes(save)),
              NBHexText(NBMessageHead(kMsgTypeEventDefFieldEditAction, 0, 0, -1)
                            .Long(3)
                            .Short(301)
                            .Byte(1)
                            .Text("")
                            .Text("Build number")
                            .Text("")
                            .Bytes()));
}

}  // namespace
