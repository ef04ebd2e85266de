/*
 * Checks the wire form of the field default messages (133 to 136, 215, 216) and the pop-up list
 * messages (151, 153 to 158) against bytes spelled out call by call with NBWireBuilder. The
 * builder calls mirror the member order, so adding, dropping or moving a member means changing the
 * expected wire at the same place. Lists nested in a message are mostly expected through
 * NBRecordBytes, which leaves their inner layout unchecked here. Some messages are also read back
 * to see which members survive, and the last test feeds in malformed bytes that must be refused.
 */
#include "messages/fields/field_default_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/fields/field_messages_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"

namespace {

// 'dfct' as a number, written out instead of taken from kPopupListIssueField, so the expected
// bytes stay put if that constant changes.
constexpr int32_t kWireDfct = 0x64666374;

// A custom pop-up field's items as the session's editing copy holds them.
std::unique_ptr<CFieldItemNameEditObjList> PopupEditItems(int32_t code, int32_t owner) {
    // Both items get explicit orders 1 and 2 and record ids 20 and 21, so the tests can address
    // "Hang" as the item at position 2.
    auto items = std::make_unique<CFieldItemNameEditObjList>(code, owner);
    const char* names[] = {"Crash", "Hang"};
    for (int32_t i = 0; i < 2; ++i) {
        auto* item = new CFieldItemNameEditObj();
        item->SetName(names[i]);
        item->SetOrder(i + 1);
        item->SetRecordID(20 + i);
        items->AddSorted(item);
    }
    return items;
}

// The source list is a local that is gone when the caller gets the copy, so the copy has to stand
// on its own. It holds one definition, which the tests reach as GetEditObjAt(1), counting from
// one.
std::unique_ptr<CNBFieldDefinitionListEditObj> FieldDefaultsEditCopy() {
    CNBFieldDefinitionList stored;
    stored.CreateDefinition(kRecordKindDefect, 0, 2, "SUMM", 15, "Summary", "Summary", "",
                            kFieldControlEdit, 0, true, true, true, 0, -1, -1, true);
    auto copy = std::make_unique<CNBFieldDefinitionListEditObj>();
    copy->CopyAllDefinitions(stored);
    return copy;
}

TEST(PopupListCodes, ValuesTitlesAndWhichListsNameAField) {
    const struct {
        const char* chars;
        int32_t value;
        const char* title;  // null: the field's name
    } cases[] = {
        {"comp", 0x636F6D70, "%COMP_L% Names"},
        {"fres", 0x66726573, "Fixed Resolutions"},
        {"prio", 0x7072696F, "%DFUS_L% Priorities"},
        {"prod", 0x70726F64, "%PROD_L% Names"},
        {"reso", 0x7265736F, "Closed Resolutions"},
        {"rpro", 0x7270726F, "%REPR_L% Levels"},
        {"sevr", 0x73657672, ""},
        {"stat", 0x73746174, ""},
        {"type", 0x74797065, "%DFUS_L% Types"},
        {"usta", 0x75737461, "%DISP_L% Names"},
        {"vrsn", 0x7672736E, "%VERS_L% Names"},
        {"dfct", 0x64666374, nullptr},
        {"wflw", 0x77666C77, nullptr},
        {"zddc", 0x7A646463, nullptr},
        {"eddi", 0x65646469, nullptr},
    };
    // Runs parallel to the table above and is matched by index, so a new list code needs an entry
    // at the same place in both.
    const int32_t constants[] = {
        kPopupListComponents,
        kPopupListFixedResolutions,
        kPopupListPriorities,
        kPopupListProducts,
        kPopupListClosedResolutions,
        kPopupListReproducibility,
        kPopupListSeverities,
        kPopupListStates,
        kPopupListTypes,
        kPopupListDispositions,
        kPopupListVersions,
        kPopupListIssueField,
        kPopupListEventField,
        kPopupListIssueFieldWithDefinitions,
        kPopupListEventDropdown,
    };
    // Catches an entry missing from one table at compile time; two entries in the wrong order only
    // show up in the value comparison below.
    static_assert(std::size(constants) == std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(constants[i], c.value) << c.chars;
        const char* title = NBFixedPopupListTitle(c.value);
        // Tests the pointer, not the text: 'sevr' and 'stat' have an empty title yet are fixed
        // lists, while a null title marks a list that belongs to a field.
        if (c.title) {
            ASSERT_NE(title, nullptr) << c.chars;
            EXPECT_STREQ(title, c.title) << c.chars;
        } else {
            EXPECT_EQ(title, nullptr) << c.chars;
        }
        // For every code in the table exactly one of the two predicates must hold, decided by
        // whether a fixed title exists.
        EXPECT_EQ(NBIsFixedPopupList(c.value), c.title != nullptr) << c.chars;
        EXPECT_EQ(NBIsFieldPopupList(c.value), c.title == nullptr) << c.chars;

        // The little-endian bytes read the code backwards.
        CNBRequestCancelEditPopupList cancel;
        // For 'comp', 0x636F6D70, the low byte goes first: 70 6D 6F 63, which reads "pmoc".
        cancel.m_nValue = c.value;
        const std::string chars = c.chars;
        const std::string backwards(chars.rbegin(), chars.rend());
        EXPECT_TRUE(NBHasBytes(WireBytes(cancel), backwards)) << c.chars;
    }
    // Codes outside the table must not fall into either group by default: 0 gets no title, and a
    // lock code is not taken for a field's list.
    EXPECT_EQ(NBFixedPopupListTitle(0), nullptr);
    EXPECT_FALSE(NBIsFieldPopupList(0x63756466));  // 'cudf' is a lock, not a list
    // Spells 'fldd', the lock that the answer to message 215 reports further down.
    EXPECT_EQ(kLockCodeFieldDefaults, 0x666C6464);
}

TEST(LoadEditPopupList, GoldenBytesAndTheSessionKeepsTheItemsItLent) {
    CNBRequestLoadEditPopupList request;
    // The owner record id is left unset and goes out as the 0 between the list code and the
    // position. 0x00010003 travels as one Long, not as two halves.
    request.m_nListCode = kPopupListIssueField;
    request.m_nFieldPosition = 0x00010003;
    EXPECT_EQ(
        NBHexText(WireBytes(request)),
        NBHexText(NBMessageWire(151, 0, -1).Long(kWireDfct).Long(0).Long(0x00010003).Bytes()));

    std::unique_ptr<CFieldItemNameEditObjList> items = PopupEditItems(kPopupListIssueField, 0);
    NBBytes written;
    {
        // The response lives only inside this block, so the item count below is read after the
        // borrower has been destroyed. A response that deleted what it was lent would be caught
        // there.
        CNBResponseLoadEditPopupList response(request);
        EXPECT_EQ(response.m_nEditMode, 1);
        response.SetSessionId(6);
        response.m_nListCode = kPopupListIssueField;
        response.m_nFieldPosition = 0x00010003;
        response.m_strTitle = "Root";
        response.m_nHold = kConfigAnswerYes;
        response.m_nFieldRole = kFieldRoleParent | kFieldRoleChild;
        response.m_strLongLabel = "Root Cause";
        response.m_strFieldCode = "ROOT";
        response.m_nPosition = 3;
        // Lending leaves ownership with the unique_ptr outside, so the items must outlive both the
        // response and the writing of its bytes.
        response.m_items.Lend(items.get());
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        written = WireBytes(response);
    }
    ASSERT_EQ(items->GetCount(), 2);

    NBWireBuilder wire = NBResponseWire(151, 6);
    wire.Long(0).Long(kWireDfct).Long(0).Long(0x00010003).Text("Root");
    // 'Y' is the hold answer, and 0x11 is the parent and child roles combined in one value. The
    // Byte(1) on the next line is the presence flag of the items.
    wire.Byte(0).Byte('Y').Text("").Long(0x11).Long(1).Text("Root Cause").Text("ROOT").Long(3);
    wire.Byte(1).Append(NBRecordBytes(*items));
    EXPECT_EQ(NBHexText(written), NBHexText(wire.Bytes()));

    auto back = NBReadAs<CNBResponseLoadEditPopupList>(written);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_items);
    // The sender only lent its list, but a received message has nobody to borrow from, so it must
    // own the list it built while reading.
    EXPECT_TRUE(back->m_items.IsOwned());
    EXPECT_EQ(back->m_items->GetItemKind(), kPopupListIssueField);
    ASSERT_EQ(back->m_items->GetCount(), 2);
    EXPECT_EQ(back->m_items->GetItemNameAt(2)->GetName(), "Hang");

    // A locked answer carries no items.
    CNBResponseLoadEditPopupList locked;
    locked.m_nListCode = kPopupListSeverities;
    locked.m_nLocked = kConfigAnswerYes;
    locked.m_strLockText = "kim";
    back = NBReadAs<CNBResponseLoadEditPopupList>(WireBytes(locked));
    ASSERT_NE(back, nullptr);
    // The missing list has to come back as an empty holder, not as a list with zero items.
    EXPECT_FALSE(back->m_items);
    EXPECT_EQ(back->m_nLocked, 'Y');
}

TEST(PopupItemRequests, GoldenBytesInWireOrder) {
    const int32_t prio = 0x7072696F;
    CNBRequestSaveEditPopupList save;
    // The save request uses 'wflw' and fills all its members with mostly different values, so two
    // members swapped on the wire would change the bytes.
    save.m_nListCode = kPopupListEventField;
    save.m_nOwnerRecordId = 4;
    save.m_nFieldPosition = 2;
    save.m_nListOption = 3;
    save.m_strName = "Root";
    save.m_strLongLabel = "Root Cause";
    save.m_strCode = "root";
    save.m_nNewPosition = 1;
    CNBRequestMoveEditPopupList move;
    // From here on the owner record id and field position stay unset; they are the two zeros that
    // follow the list code in each expected wire.
    move.m_nListCode = kPopupListPriorities;
    move.m_nItem = 2;
    move.m_nNewIndex = 1;
    move.m_strNewName = "Urgent";
    CNBRequestSortEditPopupList sort;
    sort.m_nListCode = kPopupListPriorities;
    sort.m_nItem = 1;
    CNBRequestAddEditPopupList add;
    add.m_nListCode = kPopupListPriorities;
    add.m_nItem = 0;
    add.m_strName = "Low";
    CNBRequestDeleteEditPopupList remove;
    remove.m_nListCode = kPopupListPriorities;
    remove.m_nItem = 3;
    // Stands for -4, a signed Long whose bytes are FC FF FF FF.
    remove.m_nReplacement = kPopupReplacementKept;
    CNBRequestDeleteCheckPopupList check;
    check.m_nListCode = kPopupListPriorities;
    check.m_nItem = 3;

    // Base class pointers let one loop serve six request classes; the requests are locals of the
    // test and outlive the table.
    const struct {
        CNBRequest* request;
        NBWireBuilder expected;
    } cases[] = {
        {&save, NBMessageWire(153, 0, -1)
                    .Long(0x77666C77)
                    .Long(4)
                    .Long(2)
                    .Long(3)
                    .Text("Root")
                    .Text("Root Cause")
                    .Text("root")
                    .Long(1)},
        {&move,
         NBMessageWire(154, 0, -1).Long(prio).Long(0).Long(0).Long(2).Long(1).Text("Urgent")},
        {&sort, NBMessageWire(155, 0, -1).Long(prio).Long(0).Long(0).Long(1)},
        {&add, NBMessageWire(156, 0, -1).Long(prio).Long(0).Long(0).Long(0).Text("Low")},
        {&remove, NBMessageWire(157, 0, -1).Long(prio).Long(0).Long(0).Long(3).Long(-4)},
        {&check, NBMessageWire(158, 0, -1).Long(prio).Long(0).Long(0).Long(3)},
    };
    for (const auto& c : cases) {
        // Besides comparing the bytes, the helper reads the request back and writes it again, so a
        // member that is written but lost in reading fails as well.
        NBExpectFieldRequestWire(*c.request, c.expected);
    }
    // -4 comes through as given.
    auto removeBack = NBReadAs<CNBRequestDeleteEditPopupList>(WireBytes(remove));
    ASSERT_NE(removeBack, nullptr);
    EXPECT_EQ(removeBack->m_nReplacement, -4);

    // Built from the request, the answer takes over its type, 158. No session id is set, hence the
    // -1 in the expected header.
    CNBResponseDeleteCheckPopupList inUse(check);
    inUse.m_nValue = 1;
    EXPECT_EQ(NBHexText(WireBytes(inUse)), NBHexText(NBResponseWire(158, -1).Long(1).Bytes()));
}

TEST(FieldDefaultList, GroupZeroAnswersTheGroupsAndNoDefinitions) {
    CNBRequestLoadEditFieldDefaultList request;
    // An untouched request already asks for group 0 of the 'dfct' list; neither value is set here.
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(133, 0, -1).Short(0).Long(kWireDfct).Bytes()));

    CNBResponseLoadEditFieldDefaultList response(request);
    response.SetSessionId(2);
    response.m_nFeatureFlags = 0x21;
    CNBDropdownData& groups = response.m_fieldGroups.Make();
    for (int32_t group = 0; group < 3; ++group) {
        // Values start at 1 while the text table starts at 0, so group 0 becomes value 1, "General
        // Fields". Index -1 puts each item after the previous one, as the wire order 1, 2, 3
        // shows.
        groups.InsertItem(-1, group + 1, nb_user_texts::kFieldGroups[group]);
    }
    NBWireBuilder wire = NBResponseWire(133, 2);
    wire.Short(0x21).Byte(0).Text("").Short(0).Byte(1);
    // The first Long(3) is the item count; the later one is the value of the third item. The
    // closing Byte(0) says that no definitions follow.
    wire.Long(3).Long(-1).Long(1).Text("General Fields").Long(2).Text("%FNDB_L% Fields");
    wire.Long(3).Text("Custom Fields").Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(wire.Bytes()));
    // Reads the hand-built bytes, not the response's own output, so the reader is held to the same
    // layout as the writer.
    auto back = NBReadAs<CNBResponseLoadEditFieldDefaultList>(wire.Bytes());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_fieldGroups);
    EXPECT_EQ(back->m_fieldGroups->GetCount(), 3);
    EXPECT_FALSE(back->m_definitions);

    // A group's definitions follow their flag.
    CNBFieldDefinitionListEditObj& definitions =
        *response.m_definitions.Own(FieldDefaultsEditCopy());
    // The groups are still in the response, so it now carries both lists. Their layout was spelled
    // out above, which is why their record bytes are enough here.
    wire = NBResponseWire(133, 2);
    wire.Short(0x21).Byte(0).Text("").Short(0).Byte(1).Append(NBRecordBytes(groups));
    wire.Byte(1).Append(NBRecordBytes(definitions));
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(wire.Bytes()));
}

TEST(FieldDefaultEditRequests, GoldenBytes) {
    CNBRequestUpdateFieldDefaultList update;
    CNBFieldDefinitionListEditObj& changed = *update.m_definitions.Own(FieldDefaultsEditCopy());
    // Changes the list after the message has taken ownership of it; the reference still points at
    // the message's own object, so the expected bytes include the 7.
    changed.GetEditObjAt(1)->SetDefaultVal(7);
    CNBRequestSaveEditFieldDefaultList save;
    CNBRequestCancelEditFieldDefaultList cancel;
    CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
    get.m_nValue = kWireDfct;
    CNBRequestSaveReqFldsDefValsEdit store;
    CNBFieldDefinitionListEditObj& stored = *store.m_definitions.Own(FieldDefaultsEditCopy());
    store.m_nSaveFlags = 2;
    // Same type as the store request but without definitions: the presence flag is 0 and the save
    // flags follow directly.
    CNBRequestSaveReqFldsDefValsEdit empty;

    const struct {
        CNBRequest* request;
        NBWireBuilder expected;
    } cases[] = {
        {&update, NBMessageWire(134, 0, -1).Short(0).Byte(1).Append(NBRecordBytes(changed))},
        {&save, NBMessageWire(135, 0, -1)},
        {&cancel, NBMessageWire(136, 0, -1)},
        {&get, NBMessageWire(215, 0, -1).Long(kWireDfct)},
        {&store, NBMessageWire(216, 0, -1).Byte(1).Append(NBRecordBytes(stored)).Long(2)},
        {&empty, NBMessageWire(216, 0, -1).Byte(0).Long(0)},
    };
    for (const auto& c : cases) {
        // Only writing is compared in this loop; reading is tried on the update request below,
        // where the default value 7 must survive.
        EXPECT_EQ(NBHexText(WireBytes(*c.request)), NBHexText(c.expected.Bytes()))
            << c.request->GetType();
    }
    auto back = NBReadAs<CNBRequestUpdateFieldDefaultList>(WireBytes(update));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->m_definitions);
    EXPECT_EQ(back->m_definitions->GetEditObjAt(1)->GetDefaultVal(), 7);

    // Another session holds 'fldd': no definitions, its lock.
    CNBRequestGetFieldDefListForReqFldsDefValsEditResp locked(get);
    locked.m_lock.Own(std::make_unique<CRecordLock>());
    // Byte(0) stands for the absent definitions and Byte(1) for the lock. What follows is a
    // default-constructed lock: three times -1, a 0 and an empty date.
    EXPECT_EQ(NBHexText(WireBytes(locked)), NBHexText(NBResponseWire(215, -1)
                                                          .Byte(0)
                                                          .Byte(1)
                                                          .Long(-1)
                                                          .Long(-1)
                                                          .Long(-1)
                                                          .Long(0)
                                                          .NoDate()
                                                          .Bytes()));
}

TEST(FieldDefaultAndPopupMessages, RefuseBadPresenceBytesAndCountsTheMessageCannotHold) {
    // Each wire follows the layout used above up to the value under test. A presence byte must be
    // 0 or 1, so 2 and 9 are refused instead of being read as "present". 0x7fffffff is the largest
    // int32_t, a count that the few bytes left cannot hold.
    const struct {
        const char* name;
        NBWireBuilder wire;
    } cases[] = {
        {"133 groups flag 2", NBResponseWire(133, 1).Short(0).Byte(0).Text("").Short(0).Byte(2)},
        {"133 group count beyond the message", NBResponseWire(133, 1)
                                                   .Short(0)
                                                   .Byte(0)
                                                   .Text("")
                                                   .Short(0)
                                                   .Byte(1)
                                                   .Long(0x7fffffff)
                                                   .Long(-1)},
        {"134 definitions flag 9", NBMessageWire(134, 0, 1).Short(0).Byte(9)},
        {"151 items flag 2", NBResponseWire(151, 1)
                                 .Long(0)
                                 .Long(kWireDfct)
                                 .Long(0)
                                 .Long(1)
                                 .Text("")
                                 .Byte(0)
                                 .Byte(0)
                                 .Text("")
                                 .Long(0)
                                 .Long(1)
                                 .Text("")
                                 .Text("")
                                 .Long(1)
                                 .Byte(2)},
        {"151 item count beyond the message", NBResponseWire(151, 1)
                                                  .Long(0)
                                                  .Long(kWireDfct)
                                                  .Long(0)
                                                  .Long(1)
                                                  .Text("")
                                                  .Byte(0)
                                                  .Byte(0)
                                                  .Text("")
                                                  .Long(0)
                                                  .Long(1)
                                                  .Text("")
                                                  .Text("")
                                                  .Long(1)
                                                  .Byte(1)
                                                  .Byte(1)
                                                  .Long(0x7fffffff)},
        {"215 lock flag 2", NBResponseWire(215, 1).Byte(0).Byte(2)},
        {"216 definition count beyond the message",
         NBMessageWire(216, 0, 1).Byte(1).Long(0x7fffffff).Long(0)},
    };
    for (const auto& c : cases) {
        // The name goes along to tell the cases apart, since types 133 and 151 each occur twice.
        NBExpectRefused(c.wire, c.name);
    }
}

}  // namespace
