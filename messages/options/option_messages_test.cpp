/*
 * Checks the option, template, release-note and signature messages against bytes built by hand,
 * and checks who owns the objects they carry. Most tests fill a message, turn it into bytes with
 * WireBytes and compare these with an NBWireBuilder that spells out the same members in order.
 * Others read the bytes back with NBReadAs to see what the receiver ends up owning. Where a member
 * is lent, the lender is declared before the message and outlives it. A change to the order or
 * width of a member in Members() shows up here as a byte difference.
 */
#include "messages/options/option_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <functional>
#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_option_texts::NBChoiceText;

// What a choice's label says in seconds: "Never" 0, "N seconds", "N
// minute(s)", "N hour(s)".
int32_t OptionLabelSeconds(const std::string& label) {
    // "Never" has no number in front, so it must be handled before std::stoi, which throws on text
    // without one.
    if (label == "Never") {
        return 0;
    }
    const size_t space = label.find(' ');
    const int32_t n = std::stoi(label.substr(0, space));
    const std::string unit = label.substr(space + 1);
    // Matching only the start of the unit accepts singular and plural alike: "1 minute" gives 60
    // and "30 minutes" gives 1800.
    if (unit.starts_with("second")) {
        return n;
    }
    if (unit.starts_with("minute")) {
        return n * 60;
    }
    // An unknown unit marks the test as failed but does not stop it, and the label is printed to
    // show which choice is at fault.
    EXPECT_TRUE(unit.starts_with("hour")) << label;
    return n * 3600;
}

// Keeps the label a user picks in step with the interval the options compute from the stored id.
// Each choice's id is stored as the option's number, and the seconds getter of that option must
// agree with the label. A choice added to a table without matching support in its getter fails
// here.
TEST(OptionChoices, IntervalLabelsSayWhatTheOptionsDo) {
    const struct {
        const char* name;
        std::span<const NBChoiceText> choices;
        NBDbOptionMember member;
        int32_t (CNBDbOptions::*seconds)() const;
    } lists[] = {
        {"mail import", nb_option_texts::kMailImportIntervals, kOptMailImportInterval,
         &CNBDbOptions::GetMailImportIntervalSeconds},
        {"Fenlark import", nb_option_texts::kFenlarkImportIntervals, kOptFenlarkInterval,
         &CNBDbOptions::GetFenlarkImportIntervalSeconds},
        {"style sheet", nb_option_texts::kStyleSheetIntervals, kOptStyleSheetInterval,
         &CNBDbOptions::GetStyleSheetIntervalSeconds},
    };
    for (const auto& list : lists) {
        for (const NBChoiceText& choice : list.choices) {
            // Fresh options for each choice, so no earlier number can influence the result.
            CNBDbOptions options;
            options.SetNumber(list.member, choice.nId);
            EXPECT_EQ(OptionLabelSeconds(choice.pszText), (options.*list.seconds)())
                << list.name << " item " << choice.nId << " \"" << choice.pszText << "\"";
        }
    }
    // The stored id of the second Fenlark choice stays 2.
    CNBDbOptions options;
    options.SetNumber(kOptFenlarkInterval, 2);
    EXPECT_EQ(options.GetFenlarkImportIntervalSeconds(), 30);
    EXPECT_EQ(nb_option_texts::kFenlarkImportIntervals[2].nId, 2);
    EXPECT_STREQ(nb_option_texts::kFenlarkImportIntervals[2].pszText, "30 seconds");
}

TEST(OptionChoices, ListsKeepTheirOrderOnTheWire) {
    CNBDropdownData kinds;
    NBAddChoices(kinds, nb_option_texts::kPersonKinds);
    NBWireBuilder expected;
    // A list is written as its item count, its selection (-1 for none), then an id and a text for
    // each item.
    expected.Long(3)
        .Long(-1)
        .Long(1)
        .Text("User")
        .Long(2)
        .Text("Customer")
        .Long(3)
        .Text("User or Customer");
    EXPECT_EQ(NBRecordBytes(kinds), expected.Bytes());
    CNBDropdownData mail;
    NBAddChoices(mail, nb_option_texts::kMailImportIntervals);
    // Positions count from 1 and the ids do not follow them: id 10 comes first and id 9 tenth.
    // Sorting the list by id would break this.
    EXPECT_EQ(mail.GetItemId(1), 10);
    EXPECT_EQ(mail.GetItemId(10), 9);
}

// A list without items still takes two longs, the count 0 and the selection -1.
void AppendEmptyDropdown(NBWireBuilder& b) {
    b.Long(0).Long(-1);
}

// A locked answer has the same layout as a full one: members that were not filled are written as
// zeros, absent flags or empty lists, never skipped. The reader therefore needs no separate path
// for status 22.
TEST(LoadEditOptions, LockedAnswerCarriesOnlyTheLockAndTheEchoedValue) {
    CNBRequestLoadEditNBDbOptions request;
    request.m_nEchoed = 6;
    NBWireBuilder sent = NBMessageWire(kMsgTypeLoadEditNBDbOptions, 0, -1);
    sent.Short(6);
    EXPECT_EQ(WireBytes(request), sent.Bytes());

    CNBRequestLoadEditNBDbOptionsResp response(request);
    response.SetSessionId(4);
    response.SetStatus(22);
    response.SetMessageText("Record locked by: Ada");
    response.m_nLocked = kConfigLockedElsewhere;
    response.m_strLockHolder = "Ada";
    response.m_nEchoed = request.m_nEchoed;
    EXPECT_FALSE(response.BorrowsObjects());
    NBWireBuilder expected =
        NBResponseHead(kMsgTypeLoadEditNBDbOptions, static_cast<int32_t>(0x80000001u), 0, 4, 22,
                       std::string(nb_option_texts::kRecordLockedBy) + "Ada");
    // Feature flags, edit flags, the lock byte, its holder and the echoed 6; the last byte 0 says
    // that no options follow.
    expected.Short(0).Long(0).Byte('Y').Text("Ada").Short(6).Byte(0);
    // The listbox of hidden fields is written between the fourth and fifth dropdowns, so the
    // twelve lists of Dropdowns() appear as a run of four and a run of eight.
    for (int i = 0; i < 4; ++i) {
        AppendEmptyDropdown(expected);  // person kinds, three interval and file lists
    }
    // A listbox without items is the count alone; unlike a dropdown it writes no selection.
    expected.Long(0);  // no fields in the listbox
    for (int i = 0; i < 8; ++i) {
        AppendEmptyDropdown(expected);  // style sheets, hours fields, five template lists
    }
    expected.Long(0).Short(0);  // no labels, no dictionary
    // The dictionaries list comes after the dictionary key, outside the two runs above.
    AppendEmptyDropdown(expected);
    expected.Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

// Both responses that lend options must write them in client form, with the placeholder in place
// of each password. The object lent keeps its real passwords, since the replacement concerns only
// what is written. The second half follows the placeholder through reading and into a save
// request.
TEST(ProjectOptions, ClientsGetPlaceholdersForSecrets) {
    CNBDbOptions cached;
    cached.SetText(kOptMailImportPassword, "mail-secret");
    cached.SetText(kOptWendmerePassword, "desk-secret");
    const struct {
        const char* name;
        // Each case builds its own response type and hands it back as a CNBRequest, so the loop
        // below makes the same checks on both.
        std::function<std::unique_ptr<CNBRequest>()> fill;
    } cases[] = {
        {"69",
         [&] {
             auto r = std::make_unique<CNBRequestGetNBDbOptionsResp>();
             r->m_options.Lend(&cached);
             r->m_bRelationalDatabase = true;
             return r;
         }},
        {"170",
         [&] {
             auto r = std::make_unique<CNBRequestLoadEditNBDbOptionsResp>();
             r->m_options.Lend(&cached);
             return r;
         }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CNBRequest> response = c.fill();
        EXPECT_TRUE(response->BorrowsObjects()) << c.name;
        // The buffer is prepared while the lent options are alive, the order a handler follows
        // under its lock.
        response->PrepareBuffer();
        const NBBytes bytes = WireBytes(*response);
        EXPECT_FALSE(NBHasBytes(bytes, "mail-secret")) << c.name;
        EXPECT_FALSE(NBHasBytes(bytes, "desk-secret")) << c.name;
        EXPECT_TRUE(NBHasBytes(bytes, PasswordPlaceholder.GetText())) << c.name;
        // The response is destroyed here so that the check after the loop can show the lent
        // options were not deleted with it.
        response.reset();
    }
    // The cache's options outlive the responses; a read one owns its copy.
    EXPECT_EQ(cached.GetText(kOptMailImportPassword), "mail-secret");

    CNBRequestGetNBDbOptionsResp response;
    response.m_options.Lend(&cached);
    response.m_bRelationalDatabase = true;
    response.PrepareBuffer();
    auto read = NBReadAs<CNBRequestGetNBDbOptionsResp>(WireBytes(response));
    ASSERT_NE(read, nullptr);
    // Reading creates a new options object that the message owns; nothing refers back to the
    // cached one.
    ASSERT_TRUE(read->m_options.IsOwned());
    EXPECT_EQ(read->m_options->GetText(kOptMailImportPassword), PasswordPlaceholder);
    // No lock was set, so the optional member was written as absent and stays empty after reading.
    EXPECT_FALSE(read->m_recordLock);
    EXPECT_TRUE(read->m_bRelationalDatabase);

    // The save carries the options as the client holds them.
    NBWireBuilder save = NBMessageWire(kMsgTypeSaveNBDbOptions, 0, -1);
    // The 1 announces that an options record follows.
    save.Byte(1).Append(NBRecordBytes(*read->m_options.Get()));
    auto saved = NBReadAs<CNBRequestSaveNBDbOptions>(save.Bytes());
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->m_options.IsOwned());
    NBWireBuilder badFlag = NBMessageWire(kMsgTypeSaveNBDbOptions, 0, -1);
    // The flag before an optional member is checked: 3 is refused, not taken as "present".
    badFlag.Byte(3);
    NBExpectRefused(badFlag, "options flag 3");
}

TEST(UpdateEditOptions, CodesSpellInReadingOrderOnTheWire) {
    NBWireBuilder wire = NBMessageWire(kMsgTypeUpdateEditNBDbOptions, 0, 7);
    // Page 2, one item, no selection, then the item: its id as the four raw letters, its value
    // "120". The final short is m_nUnused.
    wire.Short(2).Long(1).Long(-1).Raw("NNUM", 4).Text("120").Short(0);
    auto read = NBReadAs<CNBRequestUpdateEditNBDbOptions>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nOptionGroup, 2);
    EXPECT_EQ(read->GetOptionCode(1), NBKindCode("NNUM"));
    // The page has one item, so position 2 finds nothing and the code is 0.
    EXPECT_EQ(read->GetOptionCode(2), 0);
    CNBString value;
    ASSERT_TRUE(read->m_values.GetItem(1, nullptr, &value));
    CNBDbOptions options;
    // The code must come out in the form CNBDbOptions knows, otherwise the value would not be set.
    EXPECT_EQ(options.SetOptionFromCode(read->GetOptionCode(1), value.GetText()),
              CNBDbOptions::kCodeSet);
    // Written back, the same bytes.
    EXPECT_EQ(NBHexText(WireBytes(*read)), NBHexText(wire.Bytes()));
}

TEST(EmailTemplates, GoldenBytesAndOwnership) {
    CNBRequestLoadEditEmailTemplates request;
    EXPECT_EQ(WireBytes(request),
              NBMessageWire(kMsgTypeLoadEditEmailTemplates, 0, -1).Long(-1).Bytes());

    // For the id -1: no template, the id -1, the right's flag at its default.
    CNBRequestLoadEditEmailTemplatesResp none(request);
    none.SetSessionId(3);
    none.m_nTemplateId = request.m_nTemplateId;
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditEmailTemplates, 3);
    // The short, the byte and the empty text come from the base class. Then follow the id -1, two
    // absent flags for the templates and the template, the empty groups listbox and the empty
    // fields dropdown.
    expected.Short(0).Byte(0).Text("").Long(-1).Byte(0).Byte(0).Long(0).Long(0).Long(-1);
    expected.Byte(0).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(none)), NBHexText(expected.Bytes()));

    CEmailTemplate edited;
    edited.SetRecordID(12);
    edited.SetSubject("Closed");
    {
        // The inner scope ends the response before the check on the edited template below: a
        // response that deleted what it was lent would show there.
        CNBRequestLoadEditEmailTemplatesResp shown;
        shown.m_nTemplateId = 12;
        shown.m_template.Lend(&edited);
        EXPECT_TRUE(shown.BorrowsObjects());
        shown.PrepareBuffer();
        auto read = NBReadAs<CNBRequestLoadEditEmailTemplatesResp>(WireBytes(shown));
        ASSERT_NE(read, nullptr);
        // The received template is a copy owned by the message, though the sender only lent its
        // own.
        ASSERT_TRUE(read->m_template.IsOwned());
        EXPECT_EQ(read->m_template->GetSubject(), "Closed");
    }
    EXPECT_EQ(edited.GetSubject(), "Closed");

    // The update names the template by its place in the edited list.
    CNBRequestUpdateEmailTemplates update;
    update.m_nTemplatePosition = 2;
    update.m_template.Lend(&edited);
    NBWireBuilder updated = NBMessageWire(kMsgTypeUpdateEmailTemplates, 0, -1);
    // Position 2, no deletion, then 1 and the record of the template. The record id 12 plays no
    // part in choosing the place.
    updated.Long(2).Byte(0).Byte(1).Append(NBRecordBytes(edited));
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(updated.Bytes()));
    CNBRequestUpdateEmailTemplates added;
    // A default update has the position -1, the value for adding, and carries no template.
    EXPECT_EQ(WireBytes(added),
              NBMessageWire(kMsgTypeUpdateEmailTemplates, 0, -1).Long(-1).Byte(0).Byte(0).Bytes());
}

TEST(ReleaseNotes, RequestGoldenBytesAndInitResetsTheFourFlags) {
    CNBRequestGenerateReleaseNotes request;
    request.m_strFromVersion = "1.0";
    request.m_strThroughVersion = "2.0";
    request.m_nFilterId = 4;
    request.m_nProductId = 9;
    request.m_bSelectedOnly = true;
    request.m_selectedIds.ParseCommaList("12,13");
    request.m_bBlankLineAfterNote = true;
    request.m_strNotePrefix = "* ";
    NBWireBuilder expected = NBMessageWire(kMsgTypeGenerateReleaseNotes, 0, -1);
    // After the two versions come filter 4, product 9 and the "selected only" byte. The id list
    // ends with its count 2 and the ids 12 and 13.
    expected.Text("1.0").Text("2.0").Long(4).Long(9).Byte(1).Long(4).Long(2).Long(12).Long(13);
    expected.Byte(0).Byte(1).Text("* ");
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));

    request.m_bNewestFirst = true;
    // Init on a filled request clears the filter and three flags but keeps the rest: product 9 and
    // the prefix survive. Code that reuses a request must set those members itself.
    request.Init();
    EXPECT_EQ(request.m_nFilterId, 0);
    EXPECT_FALSE(request.m_bSelectedOnly);
    EXPECT_FALSE(request.m_bNewestFirst);
    EXPECT_FALSE(request.m_bBlankLineAfterNote);
    EXPECT_EQ(request.m_nProductId, 9);
    EXPECT_EQ(request.m_strNotePrefix, "* ");

    NBWireBuilder hostile = NBMessageWire(kMsgTypeGenerateReleaseNotes, 0, -1);
    // The last long is the id count, 2147483647, with no ids behind it. The reader must refuse the
    // message because of it.
    hostile.Text("").Text("").Long(0).Long(0).Byte(1).Long(4).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "id count");
}

// The response owns a file only when it was given through SendTemporaryCopy. That file must last
// until the bytes are sent and go with the response, while a path set directly on the transfer, or
// a response read from the wire, leaves its file in place.
TEST(ReleaseNotes, GeneratedFileGoesWithTheResponse) {
    NBTempFolder folder;
    const std::string notes = folder.Path("notes.txt");
    WriteWholeFile(notes, "version 1.0\r\nFixed.\r\n");
    NBBytes sent;
    {
        CNBRequestGenerateReleaseNotesResp response;
        response.SendTemporaryCopy(notes.c_str());
        EXPECT_TRUE(response.Validate());
        EXPECT_TRUE(response.HasFlag(kMsgFlagFileFollows));
        sent = WireBytes(response);
        // Writing the response does not delete the file yet; that waits for the destructor at the
        // end of this scope.
        EXPECT_TRUE(PathExists(notes));
    }
    EXPECT_FALSE(PathExists(notes));

    const std::string kept = folder.Path("kept.txt");
    WriteWholeFile(kept, "kept");
    CNBRequestGenerateReleaseNotesResp named;
    // SetPath only names the file, so neither the sender nor the receiver may remove it.
    named.GetTransfer().SetPath(kept.c_str());
    ASSERT_TRUE(named.Validate());
    NBWireBuilder wire;
    wire.Append(WireBytes(named));
    // A received response deletes nothing.
    NBReadServerMessage(wire).reset();
    EXPECT_EQ(ReadWholeFile(kept), "kept");
}

TEST(ElectronicSignature, GoldenBytes) {
    CNBRequestLoadEditElectronicSignatureResp response;
    response.SetSessionId(1);
    response.m_bFullSignatureRequired = true;
    response.m_nFailedAttempts = 2;
    response.m_nMaxAttempts = 3;
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditElectronicSignature, 1);
    // Full signature required, no meaning required, then 2 failed attempts of at most 3.
    expected.Byte(1).Byte(0).Long(2).Long(3);
    EXPECT_EQ(WireBytes(response), expected.Bytes());
}

TEST(LoadReleaseNotes, InitEmptiesThePopupsAndFieldSecurityIsLent) {
    CFieldSecurityList security;
    CNBRequestLoadReleaseNotesResp response;
    // Make() gives the response a list of its own, the kind that Init empties.
    response.m_filters.Make().InsertItem(-1, 3, "Mine");
    response.m_products.Make().InsertItem(-1, 1, "Desk");
    response.m_fieldSecurity.Lend(&security);
    EXPECT_TRUE(response.BorrowsObjects());
    response.Init();
    // The list object is still held after Init, so both lists are written with a leading 1, the
    // count 0 and the selection -1.
    ASSERT_TRUE(response.m_filters);
    EXPECT_EQ(response.m_filters->GetCount(), 0);
    EXPECT_EQ(response.m_products->GetCount(), 0);
    response.PrepareBuffer();
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadReleaseNotes, -1);
    expected.Byte(1).Long(0).Long(-1).Byte(1).Long(0).Long(-1).Byte(1);
    // The lent field security is written in full after its flag, and the closing 0 is the count of
    // field display names.
    expected.Append(NBRecordBytes(security)).Long(0);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
}

}  // namespace
