// The composite members of a member list: held objects behind presence
// flags, objects chosen by a kind, secrets, and the archives that fill and
// print them.

#include "common/archive.h"

#include <gtest/gtest.h>

#include "common/archive_dump.h"
#include "common/archive_test_support.h"
#include "common/held_object.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

// Members is not virtual, so both classes put the same single long in a body and those bytes don't
// tell them apart. Kind() is what shows which class a reader made.
class CTestPart {
public:
    virtual ~CTestPart() = default;
    virtual int32_t Kind() const { return 1; }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nValue);
    }
    // The client form hides nothing here but says that it was used.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const {
        // A default part would write 0 through its member list, so a -7 in the body proves that
        // this method ran.
        buffer.WriteLong(-7);
        return true;
    }
    int32_t m_nValue = 0;
};

class CTestOtherPart : public CTestPart {
public:
    int32_t Kind() const override { return 2; }
};

// Null stands for a kind without a class: 3 gives null, and reading an object of that kind then
// fails.
std::unique_ptr<CTestPart> MakePart(int32_t kind) {
    if (kind == 1) {
        return std::make_unique<CTestPart>();
    }
    return kind == 2 ? std::make_unique<CTestOtherPart>() : nullptr;
}

struct CTestHolder {
    template <class Ar>
    void Members(Ar& ar) {
        ar.Optional(m_first);
        ar.Optional16(m_second);
        ar.Kind(m_nKind, {1, 2});
        // The kind precedes the flag and the object in the list because the maker uses m_nKind, so
        // a reader must have filled it by then. A clear flag skips the maker.
        if (ar.Presence(m_chosen)) {
            ar.Chosen(m_chosen, [this] { return MakePart(m_nKind); });
        }
        ar.Secret(m_strPassword);
        ar.OptionalForClient(m_client);
    }
    NBHeld<CTestPart> m_first;
    NBHeld<CTestPart> m_second;
    int32_t m_nKind = 0;
    NBHeld<CTestPart> m_chosen;
    CNBString m_strPassword;
    NBHeld<CTestPart> m_client;
};

std::vector<uint8_t> Body(CTestHolder& holder) {
    CNBReqBuffer buffer;
    buffer.Reset();
    NBWriteMembers(holder, buffer);
    return NBBodyBytes(buffer);
}

bool ReadBody(CTestHolder& holder, const NBWireBuilder& body) {
    CNBReqBuffer buffer;
    NBWireBuilder framed;
    // The byte, long, short and long in front of the body must fill exactly kHeaderSize bytes,
    // since reading starts at that position.
    framed.Byte('g').Long(0).Short(0).Long(0).Cat(body);
    buffer.LoadReceived(framed.Bytes().data(), static_cast<int32_t>(framed.Bytes().size()));
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    return NBReadMembers(holder, buffer);
}

TEST(ArchiveHeldMembers, FlagsOfEachWidthThenTheObjectOrItsClientForm) {
    CTestPart lent;
    lent.m_nValue = 5;
    CTestHolder holder;
    // Ownership stays with the stack object, which is declared before the holder and so outlives
    // it.
    holder.m_second.Lend(&lent);
    holder.m_nKind = 2;
    holder.m_chosen.Make<CTestOtherPart>().m_nValue = 9;
    holder.m_strPassword = "pw";
    holder.m_client.Make();
    NBWireBuilder expected;
    // In list order: 0 for the absent m_first, a 16-bit 1 and 5 for m_second, kind 2, 1 and 9 for
    // m_chosen, the password in clear, then 1 and the client form's -7.
    expected.Byte(0).Short(1).Long(5).Long(2).Byte(1).Long(9).Text("pw").Byte(1).Long(-7);
    EXPECT_EQ(Body(holder), expected.Bytes());
    EXPECT_FALSE(holder.m_second.IsOwned());

    CTestHolder read;
    NBWireBuilder back;
    // Only the last number differs from the written body: a reader has no client form, so m_client
    // takes the 3 as its ordinary value.
    back.Byte(0).Short(1).Long(5).Long(2).Byte(1).Long(9).Text("pw").Byte(1).Long(3);
    ASSERT_TRUE(ReadBody(read, back));
    EXPECT_FALSE(read.m_first);
    ASSERT_TRUE(read.m_second.IsOwned());
    EXPECT_EQ(read.m_second->m_nValue, 5);
    ASSERT_TRUE(read.m_chosen.IsOwned());
    EXPECT_EQ(read.m_chosen->Kind(), 2) << "the kind chose the class";
    EXPECT_EQ(read.m_client->m_nValue, 3) << "read as any object";
}

TEST(ArchiveHeldMembers, MembersMatchComparesHeldObjectsAsTheWriterWritesThem) {
    CTestPart lent;
    lent.m_nValue = 5;
    CTestHolder holder;
    // The helper also flips the low bit of each written byte and tries a body one byte shorter and
    // one longer; an empty answer means that each of these was told apart.
    EXPECT_EQ(NBMembersMatchMisses(holder), "") << "nothing held";
    holder.m_second.Lend(&lent);
    holder.m_nKind = 2;
    holder.m_chosen.Make<CTestOtherPart>().m_nValue = 9;
    holder.m_strPassword = "pw";
    holder.m_client.Make();
    EXPECT_EQ(NBMembersMatchMisses(holder), "") << "every kind of member held";
}

TEST(ArchiveHeldMembers, ReaderRefusesBadFlagsAndKindsWithoutAClass) {
    struct Case {
        const char* name;
        NBWireBuilder body;
    };
    // 256 has a zero low byte, so a reader that narrowed the 16-bit flag to one byte would take it
    // for absent. Kind 3 is outside {1, 2}, yet it fails only because a set flag asks for its
    // object.
    Case cases[] = {
        {"presence byte 2", NBWireBuilder().Byte(2)},
        {"presence int16 256", NBWireBuilder().Byte(0).Short(256)},
        {"kind without a class after a set flag",
         NBWireBuilder().Byte(0).Short(0).Long(3).Byte(1).Long(4)},
    };
    for (Case& c : cases) {
        CTestHolder read;
        EXPECT_FALSE(ReadBody(read, c.body)) << c.name;
        EXPECT_FALSE(read.m_chosen) << c.name;
    }
    // A kind without a class is fine while its flag says nothing follows,
    // and a message that stops early reads as zeros.
    CTestHolder quiet;
    EXPECT_TRUE(ReadBody(quiet, NBWireBuilder().Byte(0).Short(0).Long(3).Byte(0)));
    CTestHolder cut;
    EXPECT_TRUE(ReadBody(cut, NBWireBuilder().Byte(0)));
}

TEST(ArchiveHeldMembers, SignatureDumpAndPopulator) {
    CTestHolder holder;
    // The holder is empty here, so the signature describes the list itself and not what is held.
    // m_chosen shows as "object" because its class depends on the kind.
    EXPECT_EQ(NBMessageSignature(holder),
              "flag record flag16 record int32 flag object text flag record");
    holder.m_strPassword = "secret";
    holder.m_first.Make().m_nValue = 4;
    EXPECT_EQ(NBDumpMembers(holder),
              "flag 1, { int32 4 }, flag16 0, int32 0, flag 0, text ***, flag 0");
    // With true, a held object is named as "record" instead of being printed member by member.
    EXPECT_EQ(NBDumpMembers(holder, true),
              "flag 1, record, flag16 0, int32 0, flag 0, text ***, flag 0");

    // Every flag set and every object filled; the variant picks the kind.
    CTestHolder filled;
    // Variant 1 takes the entry at 1 % 2 of {1, 2}, which is kind 2.
    CNBArchivePopulator fill(1);
    filled.Members(fill);
    ASSERT_TRUE(filled.m_first && filled.m_second && filled.m_chosen && filled.m_client);
    EXPECT_EQ(filled.m_nKind, 2);
    EXPECT_EQ(filled.m_chosen->Kind(), 2);
    CTestHolder read;
    CNBReqBuffer buffer;
    buffer.Reset();
    NBWriteMembers(filled, buffer);
    buffer.SetPosition(CNBReqBuffer::kHeaderSize);
    ASSERT_TRUE(NBReadMembers(read, buffer));
    // Both bodies carry -7 for m_client whatever it holds, so this equality speaks for the other
    // members' values.
    EXPECT_EQ(Body(read), Body(filled));

    CTestHolder empty;
    CNBArchivePopulator none(0, true);
    empty.Members(none);
    EXPECT_FALSE(empty.m_first || empty.m_second || empty.m_chosen || empty.m_client);
}

TEST(HeldObject, OwnsWhatItMakesAndOnlyLendsWhatItIsLent) {
    auto lent = std::make_unique<CTestPart>();
    NBHeld<CTestPart> held(lent.get());
    // Release answers null for a borrowed object and keeps holding it, as the next check shows.
    EXPECT_EQ(held.Release(), nullptr) << "a borrowed object is not handed out";
    EXPECT_EQ(held.Get(), lent.get());
    // The move carries the borrowed pointer along and leaves the source holding nothing.
    NBHeld<CTestPart> moved(std::move(held));
    EXPECT_FALSE(held.IsHeld());
    moved.Make().m_nValue = 3;  // the lent one stays alive (LSan/ASan watch)
    EXPECT_TRUE(moved.IsOwned());
    std::unique_ptr<CTestPart> taken = moved.Release();
    EXPECT_EQ(taken->m_nValue, 3);
    EXPECT_FALSE(moved);
    EXPECT_EQ(lent->m_nValue, 0);
}

}  // namespace
