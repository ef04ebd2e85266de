/*
 * Pins the behaviour of a project options object: its binary wire form, its four-letter import
 * codes, its page resets, its validation messages, its id remapping and the table that describes
 * its members. The wire tests compare serialised bytes with forms written by hand, one for a fresh
 * object and one for an object filled with distinctive values, so a member that moves, changes
 * width or gets a new default shows up as a byte mismatch. The filled object is also the starting
 * state for the client and page tests. The remaining tests set a few codes on a fresh object and
 * look at the result code, the stored value or the message.
 */
#include "model/options/db_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/db_record.h"
#include "common/req_buffer.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// The checks here are the non-fatal kind because gtest's ASSERT macros return without a value and
// so can't be used in a function that returns one. After a failed write the bytes gathered so far
// are still returned and compared.
std::vector<uint8_t> Written(const CNBDbOptions& options, bool forClient = false) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(forClient ? options.WriteMembersForClient(buffer)
                          : options.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// The time of day is fixed at 10:20:30, so two dates made here differ only by their day. The
// creation and audit dates use different days, which exposes a swap of the two on the wire.
CHVDateTime MakeDate(int16_t year, int16_t month, int16_t day) {
    CHVDateTime date;
    date.SetDateTime(year, month, day, 10, 20, 30);
    return date;
}

// A four-letter code held in a runtime text.
int32_t OptionCodeOf(const char* code) {
    // Packs the first character into the highest byte: "PNAM" is 0x50, 0x4E, 0x41, 0x4D and gives
    // 0x504E414D. Exactly four characters are read, so the text must have at least four.
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to an unsigned byte stops a character with its top bit set from sign-extending
        // and overwriting the bytes already packed.
        packed = packed << 8 | static_cast<uint8_t>(code[i]);
    }
    return static_cast<int32_t>(packed);
}

// Returns the raw result, which the tests read as 0 for accepted, 1 for an unknown code, 2 for a
// refused number and 3 for an empty text.
int32_t Set(CNBDbOptions& options, const char* code, const char* text) {
    return options.SetOptionFromCode(OptionCodeOf(code), text);
}

// The wire form of a fresh object, member by member in wire order.
NBWireBuilder DefaultBytes() {
    // The trailing numbers are member positions from 1 to 90, matching nMember in the option
    // table. A new or reordered member has to be changed here, in Expected() and in the byte
    // offsets of the refused-count test together.
    NBWireBuilder b;
    b.Text("").Text("").NoDate();                             // 1-3
    b.Byte(0).Byte(0).Text("").Text("").Text("");             // 4-8
    b.Short(0).Byte(1).Byte(1);                               // 9-11
    b.Short(9).Text("").Short(1).Text("");                    // 12-15
    b.Byte(1).Byte(1).Short(0).Text("").Text("");             // 16-20 (18 mended to 0)
    b.Byte(1).Byte(1).Byte(1).Byte(1).Byte(1);                // 21-25
    b.Long(1).Long(1).Short(0).Text("");                      // 26-29
    b.Byte(0).Byte(1).Byte(1).Short(0).Byte(1);               // 30-34
    b.Byte(0).Short(0).Text("").Byte(0).Text("");             // 35-39
    b.Long(0).Long(0).Text("");                               // 40-42
    b.Byte(0).Byte(0).Byte(0).Short(3).Byte(0);               // 43-47
    b.Byte(1).Byte(1).Byte(1).Short(2).Short(0);              // 48-52
    b.Byte(0).Byte(0).Byte(0).Byte(0);                        // 53-56
    b.Short(1).Short(20).Byte(1).Long(3);                     // 57-60
    b.Long(7).Long(3).Long(1).Long(1).Long(1);                // 61-65
    // Each list takes two longs, the item size and then the count. An empty list therefore still
    // writes 4 and 0, eight bytes, and the three lists together take 24.
    b.Long(4).Long(0).Long(4).Long(0).Long(4).Long(0);        // 66-68
    b.Byte(0).Byte(1).Byte(0).Short(3).Byte(0);               // 69-73
    b.Long(10000).Byte(0).NoDate();                           // 74-76
    b.Byte(0).Text("").Byte(1).Byte(0).Byte(0).Byte(0);       // 77-82
    b.Long(0).Long(0).Byte(0).Byte(0);                        // 83-86
    // Member 87 is a nested object rather than a single value: a record part, option bits, a
    // language id, a word count with its words, and a search setting. Here the word count is the
    // Long(0), eight bytes before the end of the member.
    b.RecordPart(-1).Long(0x3CF80).Short(0).Long(0).Long(1);  // 87
    b.Byte(0).Long(10).Byte(0);                               // 88-90
    return b;
}

// Every member away from its default, each set by its import code where it
// has one; Expected() is the same object written by hand.
struct CDistinctOptions {
    // Both dates are kept as fields because Fill() stores them and Expected() writes their
    // GetValue(), so the two sides agree without a date number spelled out by hand.
    CHVDateTime created = MakeDate(2021, 3, 4);
    CHVDateTime audited = MakeDate(2022, 5, 6);

    // Returns void so that the ASSERT inside it compiles. A failed ASSERT leaves only this
    // function, so the calling test carries on with a partly filled object.
    void Fill(CNBDbOptions& o) const {
        // Some texts don't reach the wire as typed. PASS is stored inverted, so "1" becomes the
        // byte 0 of member 70. PXFR "6,66" becomes a list of two numbers. MAXR "2" stays the
        // selector 2 in member 74; only the query turns it into 5000 rows.
        const std::vector<std::pair<const char*, const char*>> codes = {
            {"PNAM", "Alpha"}, {"PDES", "Desc"}, {"SMON", "1"},
            {"IMON", "1"},     {"IMHO", "pop"},  {"IMAC", "acct"},
            {"IMPW", "pw8"},   {"IMIN", "4"},    {"IMAK", "0"},
            {"IMSN", "0"},     {"FKIN", "7"},    {"FKAI", "2"},
            {"FKAK", "0"},     {"FKSN", "1"},    {"SMRA", "2"},
            {"SMAN", "N19"},   {"SMAA", "a@b"},  {"DND1", "0"},
            {"DND2", "1"},     {"DND3", "0"},    {"DND4", "1"},
            {"DND5", "0"},     {"NNUM", "1234"}, {"NSEQ", "77"},
            {"PXPG", "px"},    {"PXON", "1"},    {"PXAK", "0"},
            {"PXSN", "0"},     {"VFMT", "1"},    {"HDIL", "0"},
            {"HNAV", "1"},     {"WFAN", "1"},    {"WFEN", "0"},
            {"SMCN", "1"},     {"SMCU", "2"},    {"SMCA", "1"},
            {"VSRT", "0"},     {"DND6", "0"},    {"SSIN", "3"},
            {"GMTT", "-5"},    {"REGR", "1"},    {"SIWF", "1"},
            {"PXRF", "1"},     {"PXDV", "0"},    {"IMWI", "15"},
            {"IMWO", "30"},    {"CDNT", "61"},   {"NLNT", "62"},
            {"IMNT", "63"},    {"PXNT", "64"},   {"FKNT", "65"},
            {"PXFR", "6,66"},  {"ACHR", "301"},  {"ESHR", ""},
            {"ESIG", "1"},     {"PASS", "1"},    {"REAS", "1"},
            {"MAXL", "5"},     {"LDAT", "1"},    {"MAXR", "2"},
            {"CHNG", "1"},     {"HLEN", "1"},    {"HLCU", "http://x/cgi"},
            {"HLRL", "0"},     {"HLUL", "1"},    {"HLUO", "1"},
            {"HLDA", "1"},     {"HLDN", "500"},  {"HLDP", "6"},
            {"DSPL", "1"},     {"OSEE", "1"},    {"DICS", "24941"},
            {"FADB", "1"},     {"FAMX", "20"},   {"FACR", "1"},
        };
        for (const auto& [code, text] : codes) {
            // An empty text answers 3 rather than 0. ESHR is the entry that takes this path, and
            // it leaves its list empty, as Expected() writes it for member 68.
            ASSERT_EQ(Set(o, code, text), *text ? 0 : 3) << code;
        }
        // From here on come members set through the typed setters by member constant, since the
        // list above holds no code for them.
        o.SetDate(kOptCreationDate, created);
        o.SetText(kOptFenlarkInDirectory, "in13");
        o.SetText(kOptFenlarkMoveDirectory, "out15");
        o.SetNumber(kOptColumnTextLimit, 128);
        o.SetNumber(kOptCustomFieldsOnMain, 5);
        o.SetText(kOptSccCommentsTemplate, "t37");
        o.SetFlag(kOptWendmereEnabled, true);
        o.SetText(kOptWendmereServer, "10.0.0.1");
        o.SetNumber(kOptWendmerePort, 8080);
        o.SetNumber(kOptWendmereDatabaseId, 41);
        o.SetText(kOptWendmerePassword, "wpw42");
        o.SetFlag(kOptSccGetAllDirs, false);
        o.SetFlag(kOptIncludeFixEvent, false);
        o.SetNumber(kOptFixEventId, 60);
        o.SetDate(kOptAuditTrailStart, audited);
        // The language id of this nested object was already set by DICS above; the record id,
        // option bits, search setting and the single word are filled in directly.
        CUserLexiconInfo& lexicon = o.GetLexiconInfo();
        lexicon.SetRecordID(9);
        lexicon.SetOptionBits(0x3CF81);
        lexicon.SetLexiconSearch(2);
        lexicon.GetWords().AddWord(CLexiconWord("teh", "the", 105));
    }

    // secret8 / secret42: what the two passwords are written as.
    NBWireBuilder Expected(const std::string& secret8 = "pw8",
                           const std::string& secret42 = "wpw42") const {
        // The two secrets are parameters because they are the only members whose bytes differ
        // between the server form and the client form. Everything else stays the same, so one
        // handwritten layout serves both.
        NBWireBuilder b;
        b.Text("Alpha").Text("Desc").Date(true, created.GetValue());     // 1-3
        b.Byte(1).Byte(1).Text("pop").Text("acct").Text(secret8);        // 4-8
        b.Short(4).Byte(0).Byte(0);                                      // 9-11
        b.Short(7).Text("in13").Short(2).Text("out15");                  // 12-15
        b.Byte(0).Byte(1).Short(2).Text("N19").Text("a@b");              // 16-20
        b.Byte(0).Byte(1).Byte(0).Byte(1).Byte(0);                       // 21-25
        b.Long(1234).Long(77).Short(128).Text("px");                     // 26-29
        b.Byte(1).Byte(0).Byte(0).Short(1).Byte(0);                      // 30-34
        b.Byte(1).Short(5).Text("t37").Byte(1).Text("10.0.0.1");         // 35-39
        b.Long(8080).Long(41).Text(secret42);                            // 40-42
        b.Byte(1).Byte(0).Byte(1).Short(2).Byte(1);                      // 43-47
        b.Byte(0).Byte(0).Byte(0).Short(3).Short(-5);                    // 48-52
        b.Byte(1).Byte(1).Byte(1).Byte(0);                               // 53-56
        b.Short(15).Short(30).Byte(0).Long(60);                          // 57-60
        b.Long(61).Long(62).Long(63).Long(64).Long(65);                  // 61-65
        // Item size 4, count 2, then the values 6 and 66 in the order in which PXFR listed them.
        b.Long(4).Long(2).Long(6).Long(66);                              // 66
        b.Long(4).Long(1).Long(301);                                     // 67
        b.Long(4).Long(0);                                               // 68
        b.Byte(1).Byte(0).Byte(1).Short(5).Byte(1);                      // 69-73
        b.Long(2).Byte(1).Date(true, audited.GetValue());                // 74-76
        b.Byte(1).Text("http://x/cgi").Byte(0).Byte(1).Byte(1).Byte(1);  // 77-82
        b.Long(500).Long(6).Byte(1).Byte(1);                             // 83-86
        b.RecordPart(9).Long(0x3CF81).Short(24941);                      // 87
        // One word entry: the count 1, the two texts and a short. The Long(2) after it is the
        // search setting, which follows the word list and so moves with its length.
        b.Long(1).Text("teh").Text("the").Short(105).Long(2);
        b.Byte(1).Long(20).Byte(1);  // 88-90
        return b;
    }
};

// Writing can differ from what is stored: member 18 goes out as 0, as noted in the expected bytes.
TEST(CNBDbOptionsWire, FreshObjectWritesTheDefaults) {
    CNBDbOptions options;
    EXPECT_EQ(Written(options), DefaultBytes().Bytes());
}

TEST(CNBDbOptionsWire, EveryMemberInTableOrder) {
    CDistinctOptions distinct;
    CNBDbOptions options;
    distinct.Fill(options);
    EXPECT_EQ(Written(options), distinct.Expected().Bytes());
}

TEST(CNBDbOptionsWire, ReadsGoldenBytesAndRoundTrips) {
    CDistinctOptions distinct;
    CNBReqBuffer buffer;
    // Starts from handwritten bytes instead of written ones, so a mistake made the same way in
    // reading and writing can't cancel itself out.
    distinct.Expected().LoadInto(buffer);
    CNBDbOptions read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Written(read), distinct.Expected().Bytes());
    // Checks that the selectors just read still drive the queries: IMIN 4 means 3600 seconds and
    // MAXR 2 means 5000 rows.
    EXPECT_EQ(read.GetMailImportIntervalSeconds(), 3600);
    EXPECT_EQ(read.GetMaxAuditTrailRows(), 5000);
    EXPECT_STREQ(read.GetLexiconInfo().GetWords().GetAt(1)->GetWord(), "teh");

    CNBDbOptions copy;
    // Puts a word in the target first, so the byte comparison fails if cloning adds to the
    // target's word list instead of replacing it.
    copy.GetLexiconInfo().GetWords().AddWord("stale");
    ASSERT_TRUE(read.Clone(copy));
    EXPECT_EQ(Written(copy), distinct.Expected().Bytes());
}

TEST(CNBDbOptionsWire, EmptyArraysOnTheWireStayPresent) {
    CNBReqBuffer buffer;
    DefaultBytes().LoadInto(buffer);
    CNBDbOptions read;
    // Gives one list two entries before the read. The count of 0 below then proves that an empty
    // list on the wire replaces old contents.
    read.SetOptionFromCode(NBKindCode("ACHR"), "5,6");
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    for (const CAdvDynamicArray* array :
         {read.GetHidePostrillFieldReltnList(), read.GetActualHoursFieldsList(),
          read.GetEstimatedHoursFieldsList()}) {
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetCount(), 0u);
    }
    // An empty array read from the wire still takes field numbers.
    CAdvDynamicArray* fields = new CAdvDynamicArray(4);
    fields->AddUnique(12);
    read.SetActualHoursFieldsList(fields);
    // Passing null doesn't leave the member null: the getter must still return a list, which lets
    // callers use it without a check.
    read.SetEstimatedHoursFieldsList(nullptr);
    EXPECT_EQ(read.GetActualHoursFieldsList()->GetValue(1), 12);
    ASSERT_NE(read.GetEstimatedHoursFieldsList(), nullptr);
}

// Reading past the end of a message yields zeros and still succeeds. Members missing from the
// message therefore become 0, not their defaults: the next defect number reads as 0, although a
// fresh object has 1. The lists then see item size 0 with count 0, which must be accepted too.
TEST(CNBDbOptionsWire, ShortMessageReadsAsZeros) {
    NBWireBuilder b;
    b.Text("Alpha");
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CNBDbOptions read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_STREQ(read.GetText(kOptProjectName), "Alpha");
    EXPECT_EQ(read.GetNextDefectNumber(), 0);
    EXPECT_EQ(read.GetActualHoursFieldsList()->GetCount(), 0u);
}

// A count the rest of the message cannot hold is refused before anything is
// made, and the options come back as constructed.
TEST(CNBDbOptionsWire, RefusesCountsTheMessageCannotHold) {
    // The first two numbers overwrite the header of the first list, member 66, and the last one
    // overwrites the word count in member 87. A case that aims at one place leaves the other at
    // its valid empty form.
    struct Case {
        const char* name;
        int32_t arrayItemSize;
        int32_t arrayCount;
        int32_t wordCount;
    };
    // The huge array would need 4 times 0x10000000 bytes, or 1 GiB. The odd item size comes with a
    // count of 1, which the rest of the message could hold, so there the size itself is the reason
    // for refusal. The word count is close to the largest int32, so multiplying it by an entry
    // size in 32 bits would overflow.
    const Case cases[] = {
        {"huge array", 4, 0x10000000, 0},
        {"negative array count", 4, -7, 0},
        {"odd item size", 3, 1, 0},
        {"huge word list", 4, 0, 0x7FFFFFF0},
    };
    const std::vector<uint8_t> defaults = DefaultBytes().Bytes();
    // Counted from the end of the default form: 88-90 take 6 bytes, 87 20
    // (its word count 8 bytes before its end), 83-86 10, 77-82 9 (an empty
    // text), 74-76 14, 69-73 6, 66-68 24.
    const size_t wordCountAt = defaults.size() - 6 - 8;
    // These widths follow from the layout: an empty text takes 4 bytes and an absent date 9, so
    // members 74-76 take 4 + 1 + 9 = 14. Any width change after member 65 has to be carried over
    // here.
    const size_t array66At = defaults.size() - 6 - 20 - 10 - 9 - 14 - 6 - 24;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = defaults;
        // Writes four bytes with the lowest first, the byte order of the wire. Going through
        // uint32_t keeps the shifts well defined for the negative count.
        auto put = [&](size_t at, int32_t v) {
            for (int i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
            }
        };
        // Guards the offset arithmetic: an item size of 4 has the low byte 4 at this spot. If the
        // layout shifts, the test stops here instead of corrupting some other member.
        ASSERT_EQ(bytes[array66At], 4) << c.name;
        put(array66At, c.arrayItemSize);
        put(array66At + 4, c.arrayCount);
        put(wordCountAt, c.wordCount);
        CNBReqBuffer buffer;
        NBWireBuilder().Append(bytes).LoadInto(buffer);

        CNBDbOptions read;
        // Two members are moved off their defaults first, so a refused read that merely left the
        // object untouched would fail the comparison below.
        Set(read, "NNUM", "500");
        Set(read, "PNAM", "before");
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(buffer)) << c.name;
        EXPECT_EQ(Written(read), defaults) << c.name;
    }
}

TEST(CNBDbOptionsClient, SecretsTravelAsPlaceholder) {
    CDistinctOptions distinct;
    CNBDbOptions options;
    distinct.Fill(options);
    // The placeholder is eight asterisks whatever the length of the password: "pw8" and "wpw42"
    // both turn into the same text.
    EXPECT_EQ(Written(options, true), distinct.Expected("********", "********").Bytes());
    // Servers keep the real values.
    EXPECT_EQ(Written(options, false), distinct.Expected().Bytes());

    // An empty password goes to the client as empty text, not as the placeholder, so a client can
    // tell that none is set.
    CNBDbOptions empty;
    EXPECT_EQ(Written(empty, true), DefaultBytes().Bytes());
}

TEST(CNBDbOptionsClient, PlaceholderFromClientKeepsStoredSecret) {
    CDistinctOptions distinct;
    CNBDbOptions server;
    distinct.Fill(server);

    CNBReqBuffer buffer;
    // One message covers both paths: member 8 carries the placeholder and must keep "pw8", while
    // member 42 carries a new text and must replace the stored one.
    distinct.Expected("********", "new42").LoadInto(buffer);
    ASSERT_TRUE(server.ReadMembersFromClient(buffer));
    EXPECT_STREQ(server.GetText(kOptMailImportPassword), "pw8");
    EXPECT_STREQ(server.GetText(kOptWendmerePassword), "new42");

    // A page that sends the shown placeholder back leaves the password alone.
    EXPECT_EQ(Set(server, "IMPW", "********"), 0);
    EXPECT_STREQ(server.GetText(kOptMailImportPassword), "pw8");
    EXPECT_EQ(Set(server, "IMPW", "changed"), 0);
    EXPECT_STREQ(server.GetText(kOptMailImportPassword), "changed");
}

TEST(CNBDbOptionsCodes, ResultsAndSpecialKinds) {
    CNBDbOptions o;
    // The two running numbers accept 1 up to 2147483646. Zero, empty text, negatives, the largest
    // int32 and a value too big for int32 all answer 2.
    EXPECT_EQ(Set(o, "NNUM", "0"), 2);
    EXPECT_EQ(Set(o, "NNUM", ""), 2);
    EXPECT_EQ(Set(o, "NNUM", "2147483647"), 2);
    EXPECT_EQ(Set(o, "NNUM", "99999999999"), 2);
    EXPECT_EQ(Set(o, "NSEQ", "-3"), 2);
    // A refused number leaves the member as it was, here still at the default 1.
    EXPECT_EQ(o.GetNextDefectNumber(), 1);
    EXPECT_EQ(o.GetNumber(kOptNextSequenceNumber), 1);
    EXPECT_EQ(Set(o, "NNUM", "2147483646"), 0);
    EXPECT_EQ(o.GetNextDefectNumber(), 2147483646);

    EXPECT_EQ(Set(o, "XXXX", "1"), 1);
    EXPECT_EQ(Set(o, "RPTZ", "1"), 0);
    EXPECT_EQ(Set(o, "PNAM", ""), 3);

    // The code and the flag have opposite senses: "1" clears the flag and "0" sets it.
    EXPECT_EQ(Set(o, "PASS", "1"), 0);
    EXPECT_FALSE(o.GetFlag(kOptSignatureComponentOnly));
    EXPECT_EQ(Set(o, "PASS", "0"), 0);
    EXPECT_TRUE(o.GetFlag(kOptSignatureComponentOnly));

    // Out-of-range choices are still accepted with result 0, but a fallback is stored: 3 for SMCU,
    // and 0 for SMRA and VFMT.
    EXPECT_EQ(Set(o, "SMCU", "4"), 0);
    EXPECT_EQ(o.GetNumber(kOptCloseMailUserType), 3);
    EXPECT_EQ(Set(o, "SMRA", "9"), 0);
    EXPECT_EQ(o.GetNumber(kOptReturnEmailRule), 0);
    EXPECT_EQ(Set(o, "VFMT", "2"), 0);
    EXPECT_EQ(o.GetNumber(kOptVersionFormat), 0);

    // A flag text such as "yes" counts as false and is not reported as an error.
    EXPECT_EQ(Set(o, "SMON", "yes"), 0);
    EXPECT_FALSE(o.GetFlag(kOptMailEnabled));
    // Result 3 doesn't mean that nothing happened: the empty text is stored as 0 all the same.
    EXPECT_EQ(Set(o, "IMIN", ""), 3);
    EXPECT_EQ(o.GetNumber(kOptMailImportInterval), 0);

    // Blanks and empty pieces are skipped, so "7, 9,,12" gives three values. List positions start
    // at 1, which makes position 3 the 12.
    EXPECT_EQ(Set(o, "ESHR", "7, 9,,12"), 0);
    EXPECT_EQ(o.GetEstimatedHoursFieldsList()->GetCount(), 3u);
    EXPECT_EQ(o.GetEstimatedHoursFieldsList()->GetValue(3), 12);
    EXPECT_EQ(Set(o, "DICS", "24941"), 0);
    EXPECT_EQ(o.GetLexiconInfo().GetLanguageId(), 24941);
}

TEST(CNBDbOptionsPages, ResetClearsOnePage) {
    CDistinctOptions distinct;
    CNBDbOptions o;
    distinct.Fill(o);
    // The filled object has an attachment limit of 20, so finding 10 afterwards shows the reset at
    // work. The mail flag belongs to another page and must survive.
    o.ResetOptionGroup(1);
    for (NBDbOptionMember m : {kOptHideWebNavButton, kOptReplaceWebGraphics, kOptShowInactiveStates,
                               kOptWebSpellCheckOff, kOptEnabledEventsOnly,
                               kOptAttachmentsInDatabase, kOptConvertAttachments}) {
        EXPECT_FALSE(o.GetFlag(m)) << m;
    }
    EXPECT_EQ(o.GetNumber(kOptAttachmentSizeLimit), 10);
    EXPECT_TRUE(o.GetFlag(kOptMailEnabled));  // page 3

    // Of the lists, page 7 empties only the Postrill one; the actual hours list keeps its single
    // entry, 301.
    o.ResetOptionGroup(7);
    EXPECT_EQ(o.GetHidePostrillFieldReltnList()->GetCount(), 0u);
    EXPECT_EQ(o.GetActualHoursFieldsList()->GetCount(), 1u);
    o.ResetOptionGroup(2);
    EXPECT_FALSE(o.GetFlag(kOptNumberFenlarkImport));
    EXPECT_FALSE(o.GetFlag(kOptNumberPostrill));

    // Comparing the whole written form shows that these page numbers change no member at all.
    const std::vector<uint8_t> before = Written(o);
    for (int32_t page : {0, 8, 10, -1}) {
        o.ResetOptionGroup(page);
    }
    EXPECT_EQ(Written(o), before);

    // Page 5's defaults are 1 but the reset clears them.
    CNBDbOptions fresh;
    // Uses a fresh object because the filled one already has both flags off, which would hide
    // whether the reset did anything.
    fresh.ResetOptionGroup(5);
    EXPECT_FALSE(fresh.GetFlag(kOptMailImportSendAck));
    EXPECT_FALSE(fresh.GetFlag(kOptMailImportSeqInRef));
}

// Builds a template list holding nothing but record ids, which is what the template checks look
// up.
class TemplateList : public CItemWithDBRecordIdList {
public:
    explicit TemplateList(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            auto* item = new CItemWithDBRecordId;
            item->SetRecordID(id);
            AddItem(item);
        }
    }
};

TEST(CNBDbOptionsValidate, FreshObjectValidates) {
    CNBDbOptions o;
    // Starts with old text to show that a successful validation empties the message rather than
    // leaving it alone.
    CNBString message("old");
    EXPECT_TRUE(o.Validate(message, nullptr));
    EXPECT_TRUE(message.IsEmpty());
}

TEST(CNBDbOptionsValidate, CollectsEveryProblem) {
    const std::string head =
        "The following problems were found with the configured project options:\r\n\r\n * ";
    struct Case {
        std::vector<std::pair<const char*, const char*>> codes;
        std::string expected;
    };
    // Checks depend on their switch: FAMX 26 fails with FADB on and passes with it off. The two
    // connection waits share one slot, so with both out of range only the first is reported. When
    // several templates are wrong, the messages come in a fixed order, Postrill, Fenlark, import
    // mail, whatever the order of the codes. For the expiry period, 5 is refused and 7 accepted.
    const Case cases[] = {
        {{{"SMON", "1"}, {"SMCN", "1"}, {"CDNT", "-1"}},
         head + "You must select a valid acknowledgement email template for \"Closed\" "
                "notifications."},
        {{{"IMWI", "0"}, {"IMWO", "61"}},
         head + "The time to wait for initial connection response must be between 1 and 60."},
        {{{"IMWO", "61"}},
         head + "The time to wait for other connection responses must be between 1 and 60."},
        {{{"PXON", "1"}, {"PXNT", "0"}, {"FKNT", "0"}, {"IMON", "1"}, {"IMNT", "-1"}},
         head + "You must select a valid Postrill acknowledgement email template.\r\n * " +
             "You must select a valid Fenlark acknowledgement email template.\r\n * " +
             "You must select a valid import mail acknowledgement email template."},
        {{{"SMON", "1"}, {"NLNT", "0"}},
         head + "You must select a valid acknowledgement email template for user and customer "
                "notifications."},
        {{{"HLEN", "1"}, {"HLCU", "http://h/cgi"}, {"HLDA", "1"}, {"HLDN", "1001"}},
         head + "You must enter a \"Disable email hyperlink access after\" time period between 1 "
                "and 1000."},
        {{{"HLEN", "1"}, {"HLCU", "http://h/cgi"}, {"HLDA", "1"}, {"HLDN", "5"}, {"HLDP", "5"}},
         head + "You must select a valid \"Disable email hyperlink access after\" time period."},
        {{{"HLEN", "1"}, {"HLCU", "http://h/cgi"}, {"HLDA", "1"}, {"HLDN", "5"}, {"HLDP", "7"}},
         ""},
        {{{"FADB", "1"}, {"FAMX", "26"}},
         head + "The attachment file size limit must be between 1 and 25."},
        {{{"FADB", "0"}, {"FAMX", "26"}}, ""},
    };
    for (const Case& c : cases) {
        CNBDbOptions o;
        for (const auto& [code, text] : c.codes) {
            // The result is ignored on purpose: codes accept values that validation later refuses,
            // such as a template id of -1.
            Set(o, code, text);
        }
        CNBString message;
        // An empty expected text marks a case that must pass, so a single field drives both the
        // result and the message check.
        EXPECT_EQ(o.Validate(message, nullptr), c.expected.empty()) << c.expected;
        EXPECT_EQ(std::string(message.GetText()), c.expected);
    }

    CNBDbOptions o;
    Set(o, "HLEN", "1");
    CNBString message;
    EXPECT_FALSE(o.ValidateHyperlinkOptions(message));
    // Only the beginning is compared, since the message goes on after the opening bracket. Calling
    // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(
        std::string(message.GetText())
            .rfind("If hyperlinks are enabled, you must specify the url of the cgi web server. (",
                   0),
        0u);
}

TEST(CNBDbOptionsValidate, TemplateMustBeInTheGivenList) {
    CNBDbOptions o;
    Set(o, "SMON", "1");
    Set(o, "SMCN", "1");
    // The default template ids are 7 for closing, 3 for notifications and 1 for acknowledgements.
    // The second list lacks 7, so only the closing check fails on it. With a null list, as in the
    // tests above, an id is not looked up anywhere.
    TemplateList all{1, 3, 7};  // the Fenlark acknowledgement (1) is on by default
    TemplateList noClose{1, 3};
    CNBString message;
    EXPECT_TRUE(o.Validate(message, &all));
    EXPECT_FALSE(o.ValidateCloseNotificationTemplate(message, &noClose));
    EXPECT_TRUE(o.ValidateNotificationTemplate(message, &noClose));
}

TEST(CNBDbOptionsQueries, IntervalsAndRowLimit) {
    struct Case {
        const char* code;
        const char* value;
        // A pointer to a const member function lets one table drive four different queries.
        int32_t (CNBDbOptions::*query)() const;
        int32_t expected;
    };
    // The same number means different things per option: 3600 seconds is selector 8 for FKIN but 5
    // for SSIN. Past its last selector an interval becomes 0, while the row limit answers -1 when
    // nothing matches.
    const Case cases[] = {
        {"IMIN", "1", &CNBDbOptions::GetMailImportIntervalSeconds, 300},
        {"IMIN", "9", &CNBDbOptions::GetMailImportIntervalSeconds, 43200},
        {"IMIN", "10", &CNBDbOptions::GetMailImportIntervalSeconds, 0},
        {"FKIN", "8", &CNBDbOptions::GetFenlarkImportIntervalSeconds, 3600},
        {"FKIN", "9", &CNBDbOptions::GetFenlarkImportIntervalSeconds, 0},
        {"SSIN", "5", &CNBDbOptions::GetStyleSheetIntervalSeconds, 3600},
        {"SSIN", "6", &CNBDbOptions::GetStyleSheetIntervalSeconds, 0},
        {"MAXR", "3", &CNBDbOptions::GetMaxAuditTrailRows, 10000},
        {"MAXR", "2", &CNBDbOptions::GetMaxAuditTrailRows, 5000},
        {"MAXR", "0", &CNBDbOptions::GetMaxAuditTrailRows, -1},
    };
    for (const Case& c : cases) {
        CNBDbOptions o;
        Set(o, c.code, c.value);
        // The brackets around o.*c.query are required, because a call binds more tightly than the
        // .* operator.
        EXPECT_EQ((o.*c.query)(), c.expected) << c.code << " " << c.value;
    }
    CNBDbOptions o;
    EXPECT_EQ(o.GetMaxAuditTrailRows(), -1);  // the default 10000 is no selection
    // The default Fenlark selector is 9, which matches no interval and so gives 0.
    EXPECT_EQ(o.GetFenlarkImportIntervalSeconds(), 0);
    EXPECT_EQ(o.GetStyleSheetIntervalSeconds(), 300);
}

TEST(CNBDbOptionsRemap, TemplatesAndFixEvent) {
    CNBDbOptions o;  // templates 7, 3, 1, 1, 1; fix event 3
    // The pairs overlap on purpose: 7 becomes 3 and 3 becomes 1, although 3 and 1 are themselves
    // remapped. Each member must be looked up once by its old id; applying the pairs one after
    // another could carry 7 on through 3 to 1.
    o.RemapRecordIDs({{1, 11}, {3, 1}, {7, 3}});
    EXPECT_EQ(o.GetNumber(kOptCloseTemplate), 3);
    EXPECT_EQ(o.GetNumber(kOptChangeTemplate), 1);
    EXPECT_EQ(o.GetNumber(kOptMailImportAckTemplate), 11);
    EXPECT_EQ(o.GetNumber(kOptPostrillAckTemplate), 11);
    EXPECT_EQ(o.GetNumber(kOptFenlarkAckTemplate), 11);
    // With two pairs for the same old id the first one wins, so 3 becomes 30 and not 40.
    o.RemapFixEventID({{2, 20}, {3, 30}, {3, 40}});
    EXPECT_EQ(o.GetNumber(kOptFixEventId), 30);
}

TEST(CNBDbOptionTable, MembersOptionNumbersAndCodes) {
    const auto table = CNBDbOptions::GetOptionTable();
    ASSERT_EQ(table.size(), 90u);
    std::set<int32_t> ids;
    for (size_t i = 0; i < table.size(); ++i) {
        // Rows must stay in member order without gaps, row 0 being member 1, which ties the table
        // to the wire order.
        EXPECT_EQ(table[i].nMember, static_cast<int16_t>(i + 1));
        // An option id of 0 means that the row has none, so it is left out of the uniqueness
        // check. With 90 rows and 89 ids, exactly one row is like that.
        if (table[i].nOptionId != 0) {
            EXPECT_TRUE(ids.insert(table[i].nOptionId).second) << table[i].nOptionId;
        }
    }
    EXPECT_EQ(ids.size(), 89u);  // the spell settings live in their own table
    const std::pair<int32_t, int32_t> memberToId[] = {
        {1, 1},    {3, 3},    {9, 15},   {12, 18},  {18, 65},  {19, 66},
        {20, 24},  {29, 4},   {42, 63},  {54, 97},  {66, 69},  {74, 104},
        {75, 114}, {76, 105}, {88, 117}, {89, 118}, {90, 119},
    };
    // Looks up both ways, since member numbers and option ids run separately: member 9 has id 15,
    // while member 18 has id 65.
    for (const auto& [member, id] : memberToId) {
        EXPECT_EQ(FindDbOptionByMember(member)->nOptionId, id) << member;
        EXPECT_EQ(FindDbOptionById(id)->nMember, member) << id;
    }
    EXPECT_STREQ(FindDbOptionById(15)->pszDescription, "Import Email look interval");
    EXPECT_STREQ(FindDbOptionById(65)->pszDescription, "Notification return email rule");
    EXPECT_EQ(FindDbOptionById(63)->eStorage, NBOptionStorage::kScrambledText);
    EXPECT_EQ(FindDbOptionByCode(NBKindCode("PASS"))->nMember, 70);
    EXPECT_EQ(FindDbOptionByCode(NBKindCode("DICS"))->nMember, 87);
    // Lookups outside the table, and an unused id inside the range such as 5, answer null, so
    // callers have to check.
    EXPECT_EQ(FindDbOptionByMember(0), nullptr);
    EXPECT_EQ(FindDbOptionByMember(91), nullptr);
    EXPECT_EQ(FindDbOptionById(5), nullptr);

    CNBDbOptions options;
    const std::string kinds = NBMemberSignature(options);
    // A date appears as a byte followed by a double, which is the 9 bytes counted for an absent
    // date.
    EXPECT_EQ(kinds.rfind("text text byte double byte byte text text text int16 ", 0), 0u);
    // The first two int32 are members 64 and 65. Then come three pairs of int32 and count, the
    // item size and length of each list, and the byte of member 69.
    EXPECT_NE(kinds.find("int32 int32 int32 count int32 count int32 count byte"),
              std::string::npos);
}

}  // namespace
