/*
 * Pins the wire format of the mail, selection, report, export and import messages byte by byte.
 * Tests fill a message object, write it with WireBytes and compare the result with bytes put
 * together by hand in an NBWireBuilder. Most then read either those hand-built bytes or the
 * written ones back through the server factory and check the members of the object that comes out.
 * Writer and reader are thus held to the same layout, so a change in member order or width shows
 * up as a byte difference. Later tests add ownership of lent and read lists, absent against empty
 * lists, and input that must be refused.
 */
#include "messages/mail/mail_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

// Gives the message its concrete class while the caller's unique_ptr goes on owning it. The
// reference points into that object, so the pointer must outlive it.
template <class T>
T& AsMailRequest(std::unique_ptr<CNBRequest>& read) {
    T* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// The plain requests of the group: numbers, texts and id arrays in wire
// order, written by the classes and read back through the server factory.
TEST(MailRequests, GoldenBytesOfThePlainRequests) {
    // One row per message class: make fills the object, members appends the expected bytes after
    // the header, and readBack checks the members of the object read from those bytes.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBRequest>()> make;
        std::function<void(NBWireBuilder&)> members;
        std::function<bool(CNBRequest&)> readBack;
    };
    const Case cases[] = {
        {"send mail",
         [] {
             auto m = std::make_unique<CNBRequestSendEmail>();
             m->GetUserIds().CopyFrom(*NBIdArray({7, 9}));
             m->GetSubject() = "Hi";
             m->GetBody() = "Body";
             return m;
         },
         [](NBWireBuilder& w) {
             w.IdArray({7, 9}).Text("Hi").Text("Body");
         },
         [](CNBRequest& r) {
             auto& m = static_cast<CNBRequestSendEmail&>(r);
             // GetValue counts from 1, so index 2 of {7, 9} is 9.
             return m.GetUserIds().GetValue(2) == 9 && Text(m.GetBody()) == "Body";
         }},
        {"selection",
         [] {
             auto m = std::make_unique<CNBRequestSaveSelectedList>();
             m->SetKind(kItemKindTask);
             m->SetOperation(2);
             m->GetIds().CopyFrom(*NBIdArray({-5, -6}));
             return m;
         },
         [](NBWireBuilder& w) {
             // The kind takes an int32 but the operation a single byte, so {kItemKindTask, 2, {-5,
             // -6}} puts one byte between the kind and the ids.
             w.Long(kItemKindTask).Byte(2).IdArray({-5, -6});
         },
         [](CNBRequest& r) {
             auto& m = static_cast<CNBRequestSaveSelectedList&>(r);
             return m.GetOperation() == 2 && m.GetIds().GetValue(1) == -5;
         }},
        // Direction 1 by default: the next record.
        {"next selected",
         [] {
             auto m = std::make_unique<CNBRequestGetNextPrevSelected>();
             m->SetKind(kItemKindDefect);
             m->SetCurrentId(-1);
             return m;
         },
         [](NBWireBuilder& w) { w.Long(kItemKindDefect).Long(-1).Byte(1); },
         [](CNBRequest& r) {
             auto& m = static_cast<CNBRequestGetNextPrevSelected&>(r);
             return m.GetForward() && m.GetCurrentId() == -1;
         }},
        {"report page",
         [] {
             auto m = std::make_unique<CNBRequestDynamicReportHTML>();
             m->SetKind(kItemKindUser);
             m->SetReportKind(kDynamicReportList);
             m->GetCookie() = "c=1";
             m->GetGatewayAddress() = "http://gw/";
             return m;
         },
         [](NBWireBuilder& w) {
             // The report kind is written out as the number 3, so renumbering kDynamicReportList
             // breaks the test. The ids were never set and still travel, as an empty array.
             w.Long(kItemKindUser).Short(3).Text("c=1").Text("http://gw/").IdArray({});
         },
         [](CNBRequest& r) {
             auto& m = static_cast<CNBRequestDynamicReportHTML&>(r);
             return m.GetReportKind() == kDynamicReportList && m.GetIds().GetCount() == 0;
         }},
        // The int32 0 and int16 1 the server does not read still travel.
        {"export values",
         [] {
             auto m = std::make_unique<CNBRequestGetExportRecordList>();
             m->SetKind(kItemKindCustomer);
             m->GetFieldIds().CopyFrom(*NBIdArray({1, 2}));
             m->GetIds().CopyFrom(*NBIdArray({30}));
             return m;
         },
         [](NBWireBuilder& w) {
             w.Long(kItemKindCustomer).Long(0).Short(1).IdArray({1, 2}).IdArray({30});
         },
         [](CNBRequest& r) {
             auto& m = static_cast<CNBRequestGetExportRecordList&>(r);
             return m.GetUnusedShort() == 1 && m.GetFieldIds().GetCount() == 2 &&
                    m.GetIds().GetValue(1) == 30;
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CNBRequest> sent = c.make();
        // Must match the session id given to the expected header on the next line.
        sent->SetSessionId(6);
        // The type number is taken from the message itself, so the byte comparison alone can't
        // show that it belongs to this class. The typeid check after the read does that, through
        // the factory's own mapping.
        NBWireBuilder wire = NBMessageWire(sent->GetType(), 0, 6);
        c.members(wire);
        EXPECT_EQ(NBHexText(WireBytes(*sent)), NBHexText(wire.Bytes())) << c.name;
        // Starts at a value other than 0, so the check below passes only if the read has set it.
        int32_t answer = -1;
        // Reads the hand-built bytes rather than the written ones, so the reader is checked
        // without relying on the writer.
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        EXPECT_EQ(answer, 0) << c.name;
        // The static_casts in readBack count on this exact class.
        EXPECT_EQ(typeid(*read), typeid(*sent)) << c.name;
        EXPECT_TRUE(c.readBack(*read)) << c.name;
    }
}

TEST(MailResponses, GoldenBytesOfSelectionAndReportPage) {
    CNBRequestGetNextPrevSelectedResp next;
    next.SetSessionId(3);
    next.SetStatus(6);
    // A failure status sets the error bit.
    const int32_t failed = kWireResponseFlag | static_cast<int32_t>(0x80000000u);
    // The closing int32 0 is the record id, which was never set.
    EXPECT_EQ(WireBytes(next),
              NBResponseWire(kMsgTypeGetNextPrevSelected, 3, 6, "", failed).Long(0).Bytes());

    CNBRequestDynamicReportHTMLResp page;
    page.SetSessionId(3);
    page.SetFeatureFlags(0x21);
    page.GetPage() = "<html/>";
    EXPECT_EQ(WireBytes(page),
              NBResponseWire(kMsgTypeDynamicReportHTML, 3).Short(0x21).Text("<html/>").Bytes());
}

std::unique_ptr<CEmailTemplateList> Templates() {
    auto list = std::make_unique<CEmailTemplateList>();
    auto item = std::make_unique<CEmailTemplate>();
    item->SetRecordID(4);
    item->SetName("Closed");
    // AddItem takes a raw pointer, so release gives up the unique_ptr's hold and the item isn't
    // deleted at the end of this function.
    list->AddItem(item.release());
    return list;
}

// Another session's lock: no list, the lock, then the MAPI byte.
TEST(EmailTemplates, AnswerToALockedTemplateListCarriesTheLockOnly) {
    CNBRequestGetEmailTemplateListResp response;
    response.SetSessionId(2);
    response.SetLock(std::make_unique<CRecordLock>(0, kLockTypeEmailTemplates, 17, 5));
    response.SetUsesMAPI(true);
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetEmailTemplateList, 2);
    // Byte 0 stands for the missing list and byte 1 announces the lock. The lock's own bytes come
    // from its own writer, so this line fixes where the lock sits and not how it is laid out.
    wire.Byte(0).Byte(1).Append(NBRecordBytes(*response.GetLock())).Byte(1);
    const NBBytes sent = WireBytes(response);
    EXPECT_EQ(NBHexText(sent), NBHexText(wire.Bytes()));
    // The lock type's letters from the most significant byte: "pmte".
    EXPECT_TRUE(NBHasBytes(sent, "pmte"));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = AsMailRequest<CNBRequestGetEmailTemplateListResp>(read);
    EXPECT_EQ(back.GetTemplates(), nullptr);
    ASSERT_NE(back.GetLock(), nullptr);
    EXPECT_EQ(back.GetLock()->GetUserId(), 17);
    EXPECT_TRUE(back.GetUsesMAPI());
}

// The server lends the project's templates; they outlive the response. A
// read response owns its list (LSan sees a leak), and so does a read save.
TEST(EmailTemplates, LentTemplatesOutliveTheResponseAndReadOnesAreOwned) {
    std::unique_ptr<CEmailTemplateList> project = Templates();
    NBBytes bytes;
    {
        // The inner scope destroys the response before the project's list is looked at again. If
        // the response deleted a lent list, the checks after the scope would touch freed memory.
        CNBRequestGetEmailTemplateListResp response;
        response.LendTemplates(project.get());
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    ASSERT_EQ(project->GetCount(), 1u);
    EXPECT_EQ(Text(project->GetFullTemplateAt(1)->GetName()), "Closed");

    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, nullptr);
    auto& back = AsMailRequest<CNBRequestGetEmailTemplateListResp>(read);
    EXPECT_FALSE(back.BorrowsObjects());
    ASSERT_NE(back.GetTemplates(), nullptr);
    EXPECT_EQ(Text(back.GetTemplates()->GetFullTemplateAt(1)->GetName()), "Closed");

    CNBRequestSaveEmailTemplateList save;
    save.SetTemplates(Templates());
    std::unique_ptr<CNBRequest> saved = NBReadBack(save);
    // ReleaseTemplates hands the list to the caller while the read request is still alive. The
    // request must let go of it, or both would delete the same list.
    std::unique_ptr<CEmailTemplateList> taken =
        AsMailRequest<CNBRequestSaveEmailTemplateList>(saved).ReleaseTemplates();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetCount(), 1u);
}

// Without a list the column count -1; a read response holds none then.
TEST(ExportValues, AbsentRecordListIsMinusOneAndReadsAsNone) {
    CNBRequestGetExportRecordListResp response;
    response.SetSessionId(8);
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetExportRecordList, 8).Long(-1);
    EXPECT_EQ(WireBytes(response), wire.Bytes());
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    EXPECT_EQ(AsMailRequest<CNBRequestGetExportRecordListResp>(read).GetRecordList(), nullptr);

    // The same response now holds an empty list. It must read back as a list, unlike the absent
    // one above, so zero records and no list stay distinct on the wire.
    response.SetRecordList(std::make_unique<CNBRecordList>());
    std::unique_ptr<CNBRequest> again = NBReadBack(response);
    EXPECT_NE(AsMailRequest<CNBRequestGetExportRecordListResp>(again).GetRecordList(), nullptr);
}

// The file-transfer members first, then validate only, the two options
// (the second 1 by default) and the signature behind its byte.
TEST(ImportXML, GoldenBytesAfterTheFileTransferMembers) {
    CNBRequestImportXMLFile request;
    request.SetSessionId(1);
    request.SetValidateOnly(true);
    // The file flag is expected in the header even though no file was set on the request.
    NBWireBuilder wire = NBMessageWire(kMsgTypeImportXMLFile, kMsgFlagFileFollows, 1);
    // The transfer members at their unset values: two empty texts, two int32 zeros and two zero
    // bytes.
    wire.Text("").Text("").Long(0).Long(0).Byte(0).Byte(0);
    // In order: validate only 1, first option 0, second option 1, and 0 for no signature.
    wire.Byte(1).Byte(0).Byte(1).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(wire.Bytes()));

    // Added only after the byte comparison, which covers the form without a signature. The round
    // trip below covers the form with one.
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetSigner("kim");
    request.SetSignature(std::move(signature));
    std::unique_ptr<CNBRequest> read = NBReadBack(request);
    auto& back = AsMailRequest<CNBRequestImportXMLFile>(read);
    EXPECT_TRUE(back.GetValidateOnly());
    EXPECT_EQ(back.GetSecondOption(), 1);
    ASSERT_NE(back.GetSignature(), nullptr);
    EXPECT_EQ(Text(back.GetSignature()->GetSigner()), "kim");
    // The path came from the peer: nothing here opens it.
    EXPECT_TRUE(back.GetTransfer().IsPathFromPeer());
}

TEST(ExportRecords, ListsGoWithTheirByteOnlyWhenTheyHoldAny) {
    struct Case {
        const char* name;
        std::unique_ptr<CAdvDynamicArray> tables;
        std::unique_ptr<CAdvDynamicArray> ids;
        std::function<void(NBWireBuilder&)> lists;
    };
    // Not const, because the loop moves the lists out of each row.
    Case cases[] = {
        {"no lists", nullptr, nullptr, [](NBWireBuilder& w) { w.Byte(0).Byte(0); }},
        {"empty table list", NBIdArray({}), nullptr, [](NBWireBuilder& w) { w.Byte(0).Byte(0); }},
        {"two tables, one id", NBIdArray({kItemKindUser, kItemKindDefect}), NBIdArray({12}),
         [](NBWireBuilder& w) {
             // Each list is a presence byte, an int32 count and its values: 1, 2, two kinds for
             // the tables, then 1, 1, 12 for the ids.
             w.Byte(1).Long(2).Long(kItemKindUser).Long(kItemKindDefect).Byte(1).Long(1).Long(12);
         }},
    };
    for (Case& c : cases) {
        CNBRequestExportRecords request;
        request.SetSessionId(5);
        request.SetSelectedOnly(true);
        request.SetExportOption(3);
        request.SetTables(std::move(c.tables));
        request.SetIds(std::move(c.ids));
        NBWireBuilder wire = NBMessageWire(kMsgTypeExportRecords, 0, 5);
        wire.Byte(1).Byte(3);
        c.lists(wire);
        EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(wire.Bytes())) << c.name;

        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
        auto& back = AsMailRequest<CNBRequestExportRecords>(read);
        EXPECT_TRUE(back.GetSelectedOnly());
        // Asks the request, since the row's pointers are null after the moves. Only the last row
        // has ids, so the first two take the else branch.
        if (request.GetIds() && request.GetIds()->GetCount() > 0) {
            ASSERT_NE(back.GetTables(), nullptr);
            EXPECT_EQ(back.GetTables()->GetValue(2), kItemKindDefect);
            EXPECT_EQ(back.GetIds()->GetValue(1), 12);
        } else {
            EXPECT_EQ(back.GetTables(), nullptr) << c.name;
            EXPECT_EQ(back.GetIds(), nullptr) << c.name;
        }
    }
}

TEST(ExportRecords, RefusesABadPresenceByteAndAHostileCount) {
    NBWireBuilder flag = NBMessageWire(kMsgTypeExportRecords, 0, 5);
    // Selected only 0, export option 0, then the table list's presence byte, where only 0 and 1
    // have a meaning.
    flag.Byte(0).Byte(0).Byte(2);
    NBExpectRefused(flag, "presence byte 2");

    NBWireBuilder count = NBMessageWire(kMsgTypeExportRecords, 0, 5);
    // No tables, then an id list that claims 2147483647 entries with a single int32 behind it. At
    // four bytes each that would be about 8 GB, so the count has to be refused and not believed.
    count.Byte(0).Byte(0).Byte(0).Byte(1).Long(0x7FFFFFFF).Long(1);
    NBExpectRefused(count, "hostile id count");

    // Cut before the count: the list reads as none, not refused.
    NBWireBuilder cut = NBMessageWire(kMsgTypeExportRecords, 0, 5);
    // The presence byte promises tables and the message ends there. Unlike the two cases above,
    // the answer stays 0 and the request is still built.
    cut.Byte(0).Byte(0).Byte(1);
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(cut, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(AsMailRequest<CNBRequestExportRecords>(read).GetTables(), nullptr);
}

}  // namespace
