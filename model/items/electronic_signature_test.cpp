/*
 * Pins the exact bytes a signature puts on the wire, how it is copied, how a list hands entries
 * over, and how the signature text is derived. StorageTime and Signature build the fixtures the
 * signature and list tests start from. The wire tests spell out the expected bytes field by field
 * with NBWireBuilder, so a reordered or resized member shows up even when writer and reader still
 * agree with each other. The text tests check fixed digests for a known nonce first, then the
 * public function, whose result must differ on each call.
 */
#include "model/items/electronic_signature.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and so need
// a void function. A text that fails to parse marks the test failed, but the caller still gets a
// time back.
CHVDateTime StorageTime(const char* text) {
    CHVDateTime when;
    EXPECT_TRUE(when.SetFromStorageText(text, true));
    return when;
}

// Every member but the record gets a value that a new signature does not have, and the two
// trailing numbers differ (1 and 5), so a skipped or swapped field changes the bytes. The record
// stays at -1, which a new signature writes too.
std::unique_ptr<CElectronicSignature> Signature(const char* text) {
    auto signature = std::make_unique<CElectronicSignature>();
    signature->SetDateSigned(StorageTime("2004020309:05:07"));
    signature->SetSignatureText(text);
    signature->SetRecordKind(kItemKindDefect);
    signature->SetRecord(-1);
    signature->SetSigner("ann");
    signature->SetMeaning("Approved");
    signature->SetCompletionFlag(1);
    signature->SetReservedB(5);
    return signature;
}

TEST(CElectronicSignatureWire, GoldenBytesBothWays) {
    std::unique_ptr<CElectronicSignature> signature = Signature("0123abcd");
    CNBReqBuffer written;
    ASSERT_TRUE(signature->WriteMembersToReqBuffer(written));
    NBWireBuilder golden;
    // The date is taken from the signature itself, so this checks where and how it is written, not
    // how the storage text was parsed.
    golden.Date(true, signature->GetDateSigned().GetValue())
        .Text("0123abcd")
        .Long(0x64666374)  // 'dfct'
        .Long(-1)
        .Text("ann")
        .Text("Approved")
        .Long(1)
        .Long(5);
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());

    CNBReqBuffer in;
    golden.LoadInto(in);
    CElectronicSignature read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    // Nothing may be left over: a reader that stopped one field short could still look right on
    // the members it did fill.
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_TRUE(read.IsSameAs(*signature));
}

TEST(CElectronicSignatureWire, NewSignature) {
    CElectronicSignature signature;
    CNBReqBuffer written;
    signature.WriteMembersToReqBuffer(written);
    NBWireBuilder golden;
    // The record defaults to -1 while the other numbers default to 0.
    golden.NoDate().Text("").Long(0).Long(-1).Text("").Text("").Long(0).Long(0);
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());
}

TEST(CElectronicSignature, CreateCopy) {
    std::unique_ptr<CElectronicSignature> original = Signature("text");
    std::unique_ptr<CElectronicSignature> same = original->CreateCopy(false);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->IsSameAs(*original));

    // The two clock readings bracket the copy. The checks are negated so that equal times pass
    // when the clock does not advance between the calls.
    CHVDateTime before(CHVBaseDateTime::kKindNow);
    std::unique_ptr<CElectronicSignature> renewed = original->CreateCopy(true);
    CHVDateTime after(CHVBaseDateTime::kKindNow);
    ASSERT_NE(renewed, nullptr);
    ASSERT_TRUE(renewed->GetDateSigned().IsSet());
    EXPECT_FALSE(renewed->GetDateSigned().IsEarlier(before));
    EXPECT_FALSE(renewed->GetDateSigned().IsLater(after));
    // Everything but the time is the original's.
    renewed->SetDateSigned(original->GetDateSigned());
    EXPECT_TRUE(renewed->IsSameAs(*original));
}

TEST(CElectronicSignatureList, TakeSignatureTakesTheFirstMatchOnly) {
    CElectronicSignatureList list;
    ASSERT_TRUE(list.AddSignature(Signature("same")));
    ASSERT_TRUE(list.AddSignature(Signature("other")));
    std::unique_ptr<CElectronicSignature> second = Signature("same");
    // Both entries share the text "same", so the meaning is what tells which of them was taken.
    second->SetMeaning("second");
    ASSERT_TRUE(list.AddSignature(std::move(second)));
    EXPECT_FALSE(list.AddSignature(nullptr));

    std::unique_ptr<CElectronicSignature> taken = list.TakeSignature("same");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Text(taken->GetMeaning()), "Approved");
    // Three were added and the null was refused, so one take leaves 2. The second take leaves 1,
    // and the failed lookups below must not change that.
    EXPECT_EQ(list.GetEntryCount(), 2);
    taken = list.TakeSignature("same");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Text(taken->GetMeaning()), "second");
    EXPECT_EQ(list.TakeSignature("same"), nullptr);
    // Byte for byte: neither case nor a prefix matches.
    EXPECT_EQ(list.TakeSignature("OTHER"), nullptr);
    EXPECT_EQ(list.TakeSignature("othe"), nullptr);
    EXPECT_EQ(list.GetEntryCount(), 1);
}

// Expected values: HMAC-SHA256 computed apart from this code (Python's hmac
// module) over login, storage time and the nonce 00 01 .. 0f, first 16 bytes.
TEST(ElectronicSignatureText, IsAKeyedDigestOfLoginTimeAndNonce) {
    uint8_t nonce[16];
    for (int i = 0; i < 16; ++i) {
        nonce[i] = static_cast<uint8_t>(i);
    }
    const struct {
        const char* time;
        const char* expected;
    } cases[] = {
        {"2004020309:05:07", "39f4383015e4c15a716380231986ec08"},
        // An unset time gives the storage form's sixteen blanks.
        {nullptr, "c9ddb286d1c95f5fb432d2092bba67dc"},
    };
    for (const auto& c : cases) {
        CHVDateTime when;
        if (c.time) {
            when = StorageTime(c.time);
        }
        CNBString text;
        ASSERT_TRUE(nb_internal::SignatureTextFromNonce("server-secret", "ann", when, nonce,
                                                        sizeof(nonce), text));
        // The 16 digest bytes come out as 32 lowercase hex digits.
        EXPECT_EQ(Text(text), c.expected);
    }
}

TEST(ElectronicSignatureText, FreshEveryTimeAndNeedsASecret) {
    CHVDateTime when = StorageTime("2004020309:05:07");
    std::set<std::string> seen;
    // All inputs stay the same over the eight calls, so eight distinct texts can only come from
    // something fresh inside each call.
    for (int i = 0; i < 8; ++i) {
        CNBString text;
        ASSERT_TRUE(MakeElectronicSignatureText("server-secret", "ann", when, text));
        ASSERT_EQ(text.GetLength(), 32);
        for (int32_t k = 0; k < text.GetLength(); ++k) {
            EXPECT_TRUE(std::string("0123456789abcdef").find(text.GetAt(k)) != std::string::npos);
        }
        seen.insert(Text(text));
    }
    EXPECT_EQ(seen.size(), 8u);

    // Filled beforehand so that the last check proves a refusal clears the output instead of
    // leaving it alone.
    CNBString text("left over");
    EXPECT_FALSE(MakeElectronicSignatureText("", "ann", when, text));
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
