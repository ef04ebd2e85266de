// Every built class of the catalogue: its member words and defaults against
// the transcribed signature table, filled objects through the server's
// factory and back to the same bytes, and every prefix and seeded mutations
// of those bytes under the sanitizers, through the server's factory and, for
// the answers the desktop client reads, through the client's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "common/archive_dump.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_check_test_support.h"
#include "messages/message_samples_test_support.h"

namespace {

// Each class is filled this many ways: enough to reach every kind of the
// longest kind list with a class of its own.
constexpr int kVariants = 18;

std::string Describe(const NBCatalogueClass& c) {
    return c.name + " (" + std::to_string(c.id) + (c.response ? " response)" : " request)");
}

// One case per built class, so a failure names it and shards share the work.
class MessageRoundTrip : public ::testing::TestWithParam<NBCatalogueClass> {};

}  // namespace

void PrintTo(const NBCatalogueClass& c, std::ostream* out) {
    *out << c.name << " (" << c.id << (c.response ? " response)" : " request)");
}

namespace {

std::string CaseName(const ::testing::TestParamInfo<NBCatalogueClass>& info) {
    const NBCatalogueClass& c = info.param;
    return c.name + "_" + (c.id < 0 ? "m" + std::to_string(-c.id) : std::to_string(c.id)) +
           (c.response ? "_response" : "_request");
}

TEST_P(MessageRoundTrip, FilledReadsBackAsItselfToTheSameBytes) {
    const NBCatalogueClass& c = GetParam();
    const CNBMessageFactory& factory = NBServerFactory();
    for (int variant = 0; variant <= kVariants; ++variant) {
        const bool absent = variant == kVariants;
        SCOPED_TRACE(absent ? "all absent" : "variant " + std::to_string(variant));
        std::unique_ptr<CNBReqBuffer> sent = c.populated(absent ? 0 : variant, absent);
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = factory.CreateServerMessage(*sent, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(typeid(*read), *c.type);
        EXPECT_EQ(read->GetType(), c.id);
        std::unique_ptr<CNBReqBuffer> again;
        read->GetReqBuffer(&again);
        EXPECT_TRUE(again->IsEqual(*sent)) << c.dump(*read);
    }
}

// Cut points: all of a small message, the two ends and a stride of a big one.
std::vector<size_t> CutPoints(size_t length) {
    std::vector<size_t> cuts;
    for (size_t n = CNBReqBuffer::kHeaderSize; n < length; ++n) {
        if (length <= 4096 || n < 1024 || length - n < 1024 || n % 97 == 0) {
            cuts.push_back(n);
        }
    }
    return cuts;
}

// Every prefix of a filled message, with its objects and with none, reads
// safely and still builds the class its header names.
void CheckEveryPrefix(const NBCatalogueClass& c, const CNBMessageFactory& factory) {
    for (bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "all absent" : "filled");
        const std::vector<uint8_t> bytes = NBBytesOf(*c.populated(0, absent));
        for (size_t cut : CutPoints(bytes.size())) {
            const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + cut);
            const std::string fault = NBCheckMessageBytes(factory, prefix, c.type);
            ASSERT_EQ(fault, "") << "cut at " << cut << " of " << bytes.size();
        }
    }
}

void CheckSeededMutations(const NBCatalogueClass& c, const CNBMessageFactory& factory) {
    std::mt19937 random(static_cast<uint32_t>(c.id * 2 + (c.response ? 1 : 0)));
    const std::vector<uint8_t> bytes = NBBytesOf(*c.populated(1, false));
    if (bytes.size() <= CNBReqBuffer::kHeaderSize) {
        return;
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> mutated = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The header stays, so the same reader meets the damage.
            const size_t at =
                CNBReqBuffer::kHeaderSize + random() % (mutated.size() - CNBReqBuffer::kHeaderSize);
            const uint32_t how = random() % 4;
            mutated[at] = how == 0   ? 0xFF
                          : how == 1 ? 0x00
                          : how == 2 ? 0x7F
                                     : static_cast<uint8_t>(random());
        }
        const std::string fault = NBCheckMessageBytes(factory, mutated, c.type);
        ASSERT_EQ(fault, "") << "round " << round;
    }
}

TEST_P(MessageRoundTrip, EveryPrefixReadsSafely) {
    CheckEveryPrefix(GetParam(), NBServerFactory());
}

TEST_P(MessageRoundTrip, SeededMutationsReadSafely) {
    CheckSeededMutations(GetParam(), NBServerFactory());
}

INSTANTIATE_TEST_SUITE_P(BuiltClasses, MessageRoundTrip, ::testing::ValuesIn(NBBuiltClasses()),
                         CaseName);

// The answers the desktop client reads, cut and damaged, through its own
// factory: older servers send shorter forms, and any peer may send damage.
class ClientAnswerRead : public ::testing::TestWithParam<NBCatalogueClass> {};

std::vector<NBCatalogueClass> ClientAnswerClasses() {
    std::vector<NBCatalogueClass> answers;
    for (NBCatalogueClass& c : NBBuiltClasses()) {
        std::unique_ptr<CNBRequest> made = GetClientMessageFactory().Create(c.id, true);
        if (c.response && made && typeid(*made) == *c.type) {
            answers.push_back(std::move(c));
        }
    }
    return answers;
}

TEST_P(ClientAnswerRead, EveryPrefixReadsSafely) {
    CheckEveryPrefix(GetParam(), GetClientMessageFactory());
}

TEST_P(ClientAnswerRead, SeededMutationsReadSafely) {
    CheckSeededMutations(GetParam(), GetClientMessageFactory());
}

INSTANTIATE_TEST_SUITE_P(ClientAnswers, ClientAnswerRead,
                         ::testing::ValuesIn(ClientAnswerClasses()), CaseName);

struct NBSignatureRow {
    std::string words;
    std::string defaults;
    std::set<int32_t> ids;
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// "<id> <request|response> <class> | <words> | <defaults>" lines, one file
// per group of messages.
std::map<std::string, NBSignatureRow> SignatureTable() {
    std::map<std::string, NBSignatureRow> table;
    for (const auto& entry :
         std::filesystem::directory_iterator(NIMBRA_MESSAGES_TESTDATA_DIR "/signatures")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (Trim(line).empty() || line[0] == '#') {
                continue;
            }
            const size_t bar1 = line.find('|');
            const size_t bar2 = line.find('|', bar1 + 1);
            std::istringstream head(line.substr(0, bar1));
            int32_t id = 0;
            std::string side, name;
            head >> id >> side >> name;
            NBSignatureRow& row = table[name + (side == "response" ? " R" : " Q")];
            row.words = Trim(line.substr(bar1 + 1, bar2 - bar1 - 1));
            row.defaults = bar2 == std::string::npos ? "" : Trim(line.substr(bar2 + 1));
            row.ids.insert(id);
        }
    }
    return table;
}

TEST(MessageSignatures, EveryBuiltClassMatchesTheTranscribedTable) {
    const std::map<std::string, NBSignatureRow> table = SignatureTable();
    std::vector<NBCatalogueClass> classes = NBBuiltClasses();
    for (NBCatalogueClass& c : NBSendOnlyClasses()) {
        classes.push_back(std::move(c));
    }
    for (const NBCatalogueClass& c : classes) {
        if (c.name == "CNBRequestResponse") {
            continue;  // the plain answer: the base of every response
        }
        SCOPED_TRACE(Describe(c));
        auto found = table.find(c.name + (c.response ? " R" : " Q"));
        ASSERT_NE(found, table.end()) << "no signature line";
        EXPECT_EQ(c.signature(), found->second.words);
        EXPECT_EQ(c.defaults(), found->second.defaults);
        EXPECT_TRUE(found->second.ids.count(c.id)) << "the table names it under other ids";
    }
}

}  // namespace
