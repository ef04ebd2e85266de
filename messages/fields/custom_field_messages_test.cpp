/*
 * Pins the wire form of the custom field messages byte by byte and checks who owns the objects
 * they carry. Most tests fill a message, write it with WireBytes and compare it with bytes put
 * together by hand through NBWireBuilder; several then read those bytes back and look at the
 * result. CustomFieldsEditCopy supplies the two-field list that stands in for a session's editing
 * copy. The last test goes the other way and feeds in malformed messages that the reader has to
 * refuse.
 */
#include "messages/fields/custom_field_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/fields/field_messages_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"

namespace {

// Two issue custom fields as the session's editing copy holds them.
std::unique_ptr<CNBFieldDefinitionListEditObj> CustomFieldsEditCopy() {
    CNBFieldDefinitionList stored;
    stored.CreateDefinition(kRecordKindDefect, 0, 301, "Z_ROOT", 15, "Root", "Root Cause", "",
                            kFieldControlPopup, 0, true, false, true, 0, -1, 1, true);
    // Positions count from 1, so the tests find Z_ABC with GetEditObjAt(2). Its 40 is what
    // GetMaxSize must return after a round trip.
    stored.CreateDefinition(kRecordKindDefect, 0, 302, "Z_ABC", 15, "Abc", "Abc Label", "",
                            kFieldControlEdit, 0, true, false, true, 0, 40, 2, true);
    auto copy = std::make_unique<CNBFieldDefinitionListEditObj>();
    // The stored list dies when this function returns, so the copy has to stand on its own from
    // then on.
    copy->CopyAllDefinitions(stored);
    return copy;
}

// Dropdown data as a peer writes it: count, selection, then id and text.
NBWireBuilder& CustomFieldDropdown(NBWireBuilder& b, int32_t selection,
                                   std::initializer_list<std::pair<int32_t, std::string>> items) {
    b.Long(static_cast<int32_t>(items.size())).Long(selection);
    for (const auto& [id, text] : items) {
        b.Long(id).Text(text);
    }
    // Handing the builder back lets the caller chain what follows the list, as the 163 test does
    // with the edit mode.
    return b;
}

TEST(CustomFieldOwnerKinds, FirstLetterInTheHighByteSoTheWireSpellsThemBackwards) {
    // The letters d, f, c, t are 0x64, 0x66, 0x63, 0x74, and the first one lands in the highest
    // byte.
    EXPECT_EQ(kCustomFieldOwnerDefect, 0x64666374);
    EXPECT_EQ(kCustomFieldOwnerWorkflow, 0x77666C77);
    EXPECT_EQ(kLockCodeCustomFields, 0x63756466);
    EXPECT_EQ(kConfigAnswerYes, 89);
    EXPECT_EQ(kConfigAnswerNo, 78);

    CNBRequestLoadEditCustomFields load;
    load.m_nOwnerKind = kCustomFieldOwnerWorkflow;
    const NBBytes bytes = WireBytes(load);
    // An int32 goes out low byte first: 0x77666C77 becomes 77 6C 66 77, which reads "wlfw" in a
    // dump.
    EXPECT_TRUE(NBHasBytes(bytes, "wlfw"));
    // The two zeros are the ids of CNBRequestWithTwoIds. They come before the owner kind because
    // Members calls the base first.
    EXPECT_EQ(bytes, NBMessageWire(kMsgTypeLoadEditCustomFields, 0, -1)
                         .Long(0)
                         .Long(0)
                         .Long(0x77666C77)
                         .Bytes());
}

// The two answers exclude each other in use: a refused session gets the lock and no list, a
// granted one the list and no lock. Each absent object still costs one presence byte of 0, which
// keeps the later fields readable.
TEST(CustomFieldDefinitionList, LockedAnswerCarriesTheLockGrantedOneTheDefinitions) {
    // Another session holds 'cudf': hold 0, no list, count 0, its lock.
    CNBRequestGetCustomFieldDefinitionEditObjListResp locked;
    locked.SetSessionId(4);
    locked.m_lock.Own(std::make_unique<CRecordLock>());
    NBWireBuilder lockedWire = NBResponseWire(kMsgTypeGetCustomFieldDefinitionEditObjList, 4);
    // After its presence byte of 1, an untouched CRecordLock writes three -1, a 0 and an empty
    // date.
    lockedWire.Byte(0).Byte(0).Short(0).Byte(1).Long(-1).Long(-1).Long(-1).Long(0).NoDate();
    EXPECT_EQ(NBHexText(WireBytes(locked)), NBHexText(lockedWire.Bytes()));
    auto lockedBack =
        NBReadAs<CNBRequestGetCustomFieldDefinitionEditObjListResp>(lockedWire.Bytes());
    ASSERT_NE(lockedBack, nullptr);
    EXPECT_FALSE(lockedBack->m_definitions);
    ASSERT_TRUE(lockedBack->m_lock);
    // Reading creates the lock, so the message must own it; no one else has a pointer with which
    // to delete it.
    EXPECT_TRUE(lockedBack->m_lock.IsOwned());

    // The session got the lock and the hold.
    CNBRequestGetCustomFieldDefinitionEditObjListResp granted;
    granted.SetSessionId(4);
    granted.m_bHoldGranted = true;
    granted.m_nMainWindowCount = 6;
    // Own returns the object it took over. The reference is good for as long as the message holds
    // the list, and serves to build the expected bytes below.
    CNBFieldDefinitionListEditObj& definitions = *granted.m_definitions.Own(CustomFieldsEditCopy());
    NBWireBuilder grantedWire = NBResponseWire(kMsgTypeGetCustomFieldDefinitionEditObjList, 4);
    // In order: hold granted, definitions present, the list itself, a count of 6, no lock.
    grantedWire.Byte(1).Byte(1).Append(NBRecordBytes(definitions)).Short(6).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(granted)), NBHexText(grantedWire.Bytes()));
    auto grantedBack =
        NBReadAs<CNBRequestGetCustomFieldDefinitionEditObjListResp>(grantedWire.Bytes());
    ASSERT_NE(grantedBack, nullptr);
    ASSERT_TRUE(grantedBack->m_definitions);
    EXPECT_TRUE(grantedBack->m_definitions.IsOwned());
    ASSERT_EQ(grantedBack->m_definitions->GetCount(), 2);
    EXPECT_EQ(grantedBack->m_definitions->GetEditObjAt(2)->GetFieldCode(), "Z_ABC");
    EXPECT_FALSE(grantedBack->m_lock);
    EXPECT_EQ(grantedBack->m_nMainWindowCount, 6);
}

TEST(LoadEditCustomFields, GoldenBytesOfTheAnswerWithItsFieldDropdown) {
    CNBResponseLoadEditCustomFields response;
    // Checked before any member is set: a fresh answer allows changes, so a sender with view-only
    // access has to say so.
    EXPECT_EQ(response.m_nEditMode, kConfigEditModeChange);

    response.SetSessionId(9);
    response.m_nLocked = kConfigAnswerYes;
    response.m_nHold = kConfigAnswerNo;
    response.m_strLockText = "Held by kim";
    response.m_nMainWindowCount = 4;
    // An index of -1 adds at the end, which is why Root comes before Abc in the expected bytes.
    response.m_fields.InsertItem(-1, 1, "Root");
    response.m_fields.InsertItem(-1, 2, "Abc");
    response.m_nEditMode = kConfigEditModeView;
    NBWireBuilder wire = NBResponseWire(kMsgTypeLoadEditCustomFields, 9);
    wire.Long(0).Long(0).Text("").Byte('Y').Byte('N').Text("Held by kim").Short(4).Long(0);
    // The dropdown is count 2, selection -1 and the two items; the Long(2) after it is
    // kConfigEditModeView.
    CustomFieldDropdown(wire, -1, {{1, "Root"}, {2, "Abc"}}).Long(2);
    const NBBytes written = WireBytes(response);
    EXPECT_EQ(NBHexText(written), NBHexText(wire.Bytes()));

    // A read answer replaces the dropdown rather than adding to it.
    auto back = NBReadAs<CNBResponseLoadEditCustomFields>(written);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_fields.GetCount(), 2);
    EXPECT_EQ(back->m_nEditMode, kConfigEditModeView);
    // The object already holds both items, so a read that only appended would leave 4. NBFreshList
    // in Members is what keeps the count at 2.
    CNBReqBuffer again;
    again.LoadReceived(written.data(), static_cast<int32_t>(written.size()));
    ASSERT_EQ(back->ReadFromBuffer(again), 0);
    EXPECT_EQ(back->m_fields.GetCount(), 2);

    // An owner without custom fields.
    CNBResponseLoadEditCustomFields none;
    // Field positions start at 1, so the value 0 cannot be taken for a field.
    none.m_fields.InsertItem(-1, 0, kNoneDefinedItemText);
    // No session id was set, so -1 is expected in its place. The closing Long(1) is the default
    // edit mode.
    NBWireBuilder noneWire = NBResponseWire(kMsgTypeLoadEditCustomFields, -1);
    noneWire.Long(0).Long(0).Text("").Byte(0).Byte(0).Text("").Short(0).Long(0);
    CustomFieldDropdown(noneWire, -1, {{0, "<None Defined>"}}).Long(1);
    EXPECT_EQ(NBHexText(WireBytes(none)), NBHexText(noneWire.Bytes()));
}

// Each request gets distinct values where it can, so that two swapped members of the same width
// show up as a difference. The place of the owner kind varies: first in 166, last in 165, 167 and
// 168, next to last in 241.
TEST(CustomFieldStepRequests, GoldenBytesInWireOrder) {
    CNBRequestCancelEditCustomFields cancel;
    cancel.m_nValue = kCustomFieldOwnerWorkflow;
    CNBRequestSaveEditCustomFields save;
    // This is kMainWindowCountUnchanged, and it shows that the short keeps its sign on the wire.
    save.m_nMainWindowCount = -1;
    save.m_nOwnerKind = kCustomFieldOwnerDefect;
    CNBRequestMoveEditCustomFields move;
    move.m_nOwnerKind = kCustomFieldOwnerDefect;
    move.m_nPosition = 1;
    move.m_bTowardsFirst = true;
    move.m_nMainWindowCount = 3;
    CNBRequestAddCustomField add;
    add.m_nPosition = 99;
    add.m_strName = "Abc";
    add.m_nFieldType = 2;
    add.m_nFieldOptions = 5;
    add.m_nMaxLength = -1;
    add.m_strLongLabel = "Abc Label";
    add.m_strCode = "abc";
    add.m_nOwnerKind = kCustomFieldOwnerWorkflow;
    CNBRequestDeleteEditCustomFields remove;
    remove.m_nPosition = 2;
    remove.m_nMainWindowCount = 7;
    remove.m_bToggleActive = true;
    remove.m_nOwnerKind = kCustomFieldOwnerWorkflow;
    CNBRequestUpdateCustomFieldsOptions options;
    options.m_nMainWindowCount = 12;
    CNBReqEditCustomField edit;
    edit.SetPosition(3);
    edit.SetOwnerKind(kCustomFieldOwnerDefect);
    CNBReqEndCustomFieldEdit end;
    end.m_strName = "Abc";
    end.m_strLongLabel = "Abc Label";
    end.m_strCode = "abc";
    end.m_nNewPosition = 0;
    end.m_nFieldOptions = 8;
    end.m_nMaxSize = 40;
    end.m_nOwnerKind = kCustomFieldOwnerDefect;
    // The low 16 bits, 2, find the field. The 5 above them must still travel, so the whole int32
    // is compared.
    end.m_nCurrentPosition = 0x00050002;

    // Literals rather than the constants: a change in NBKindCode would then fail the rows instead
    // of altering both sides alike. The message numbers in the table work the same way.
    const int32_t dfct = 0x64666374;
    const int32_t wflw = 0x77666C77;
    // The requests have different types, so the rows point to them through their base. They are
    // locals declared above and outlive the table.
    const struct {
        CNBRequest* request;
        NBWireBuilder expected;
    } cases[] = {
        {&cancel, NBMessageWire(164, 0, -1).Long(wflw)},
        {&save, NBMessageWire(165, 0, -1).Short(-1).Byte(0).Long(dfct)},
        {&move, NBMessageWire(166, 0, -1).Long(dfct).Long(1).Byte(1).Short(3)},
        {&add, NBMessageWire(167, 0, -1)
                   .Long(99)
                   .Text("Abc")
                   .Long(2)
                   .Long(5)
                   .Long(-1)
                   .Text("Abc Label")
                   .Text("abc")
                   .Long(wflw)},
        {&remove, NBMessageWire(168, 0, -1).Long(2).Short(7).Byte(1).Long(wflw)},
        {&options, NBMessageWire(239, 0, -1).Short(12)},
        {&edit, NBMessageWire(240, 0, -1).Long(3).Long(dfct)},
        {&end, NBMessageWire(241, 0, -1)
                   .Text("Abc")
                   .Text("Abc Label")
                   .Text("abc")
                   .Long(0)
                   .Long(0)
                   .Long(8)
                   .Long(40)
                   .Long(dfct)
                   .Long(0x00050002)},
    };
    for (const auto& c : cases) {
        NBExpectFieldRequestWire(*c.request, c.expected);
    }
}

TEST(AddCustomField, AnswerCarriesThePositionAndTheOwningRecord) {
    CNBResponseAddCustomField response;
    response.SetSessionId(3);
    // Position and record id are both int32; different numbers make an exchange of the two
    // visible.
    response.m_nPosition = 4;
    response.m_nOwnerRecordId = 17;
    EXPECT_EQ(NBHexText(WireBytes(response)),
              NBHexText(NBResponseWire(kMsgTypeAddCustomField, 3).Long(4).Long(17).Bytes()));
}

TEST(EditCustomField, SentDefinitionStaysWithTheEditCopyReadOneIsOwned) {
    std::unique_ptr<CNBFieldDefinitionListEditObj> copy = CustomFieldsEditCopy();
    // The pointer belongs to the copy and is good only while the copy lives.
    CNBFieldDefinitionEditObj* field = copy->GetEditObjAt(2);
    // Must hold the same entry as the response's own list, since the expected bytes are made from
    // it.
    CFieldDisplayNameLookupList names;
    names.Add("%DFUS_L%", "Defect", 1);
    NBBytes written;
    {
        // The response ends with this block. Had it deleted the lent definition, field would
        // dangle in the checks that follow.
        CNBReqEditCustomFieldResp response;
        response.SetSessionId(5);
        response.m_definition.Lend(field);
        response.m_nFeatureFlags = 0x41;
        response.m_fieldDisplayNames.Add("%DFUS_L%", "Defect", 1);
        response.m_bHoldsConfiguration = true;
        response.m_nEditMode = kConfigEditModeChange;
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        written = WireBytes(response);
    }
    // The copy's field outlived the response.
    EXPECT_EQ(field->GetFieldCode(), "Z_ABC");

    NBWireBuilder wire = NBResponseWire(kMsgTypeEditCustomField, 5);
    // The definition's bytes are taken from the copy after the response is gone, so a match also
    // shows that sending left the definition as it was.
    wire.Byte(1).Append(NBRecordBytes(*field)).Short(0x41).Append(NBRecordBytes(names));
    wire.Byte(1).Long(1);
    EXPECT_EQ(NBHexText(written), NBHexText(wire.Bytes()));

    auto back = NBReadAs<CNBReqEditCustomFieldResp>(written);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_definition);
    // Reading turns a lent definition into an owned one, and BorrowsObjects changes to false with
    // it.
    EXPECT_TRUE(back->m_definition.IsOwned());
    EXPECT_FALSE(back->BorrowsObjects());
    EXPECT_EQ(back->m_definition->GetMaxSize(), 40);
    EXPECT_EQ(back->m_fieldDisplayNames.GetCount(), 1u);

    // Without a definition the flag is 0 and nothing of one follows.
    CNBReqEditCustomFieldResp missing;
    missing.SetStatus(nb_field_texts::kEditFieldNotFoundStatus);
    missing.SetMessageText(kObjectNotFoundText);
    back = NBReadAs<CNBReqEditCustomFieldResp>(WireBytes(missing));
    // A not-found answer is still a complete message. Its reader gets an empty m_definition and
    // has to test it before use.
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_definition);
}

// A presence byte is 0 or 1, so 2, 3 and 5 must fail the read rather than pass as true. A count of
// 0x7fffffff announces 2147483647 entries with hardly any bytes behind it, and has to be refused
// too.
TEST(CustomFieldMessages, RefuseBadPresenceBytesAndCountsTheMessageCannotHold) {
    // The fields ahead of each bad value are well formed, so reading gets as far as that value:
    // 99's lock flag 3 comes after hold 0, definitions flag 0 and count 0.
    const struct {
        const char* name;
        NBWireBuilder wire;
    } cases[] = {
        {"99 definitions flag 2", NBResponseWire(99, 1).Byte(0).Byte(2)},
        {"99 lock flag 3", NBResponseWire(99, 1).Byte(0).Byte(0).Short(0).Byte(3)},
        {"99 definition count beyond the message",
         NBResponseWire(99, 1).Byte(0).Byte(1).Long(0x7fffffff).Short(1).Long(0)},
        {"100 definitions flag 5", NBMessageWire(100, 0, 1).Byte(5).Short(0)},
        {"163 dropdown count beyond the message", NBResponseWire(163, 1)
                                                      .Long(0)
                                                      .Long(0)
                                                      .Text("")
                                                      .Byte(0)
                                                      .Byte(0)
                                                      .Text("")
                                                      .Short(0)
                                                      .Long(0)
                                                      .Long(0x7fffffff)
                                                      .Long(-1)},
        {"240 definition flag 2", NBResponseWire(240, 1).Byte(2)},
        {"240 label count beyond the message",
         NBResponseWire(240, 1).Byte(0).Short(0).Long(0x7fffffff)},
    };
    for (const auto& c : cases) {
        NBExpectRefused(c.wire, c.name);
    }
}

}  // namespace
