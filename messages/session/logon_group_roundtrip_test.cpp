// The logon, item and source-control messages against their transcribed
// signatures, and populated round trips through the server's factory, with
// every prefix of each populated buffer read under the sanitizers.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/archive_dump.h"
#include "common/archive_test_support.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "messages/items/item_messages.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_registry.h"
#include "messages/scc/scc_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/logon_samples_test_support.h"

namespace {

// One row stands for one message class and hides its type behind three functions, so a single loop
// can treat requests and responses alike. The words and defaults functions cast the message down
// to the row's own class without a check, so they must be given a message that the same row's make
// returned.
struct NBGroupRow {
    int16_t id;
    bool response;
    const char* name;
    // A new message; with a populator, filled by it.
    std::function<std::unique_ptr<CNBRequest>(CNBArchivePopulator*)> make;
    std::function<std::string(CNBRequest&)> words;
    std::function<std::string(CNBRequest&)> defaults;
};

// The class T is known here alone: the lambdas capture nothing and carry T in their casts, which
// is what lets rows of different classes sit in one vector.
template <class T>
NBGroupRow GroupRow(int16_t id, bool response, const char* name) {
    return {id,
            response,
            name,
            [](CNBArchivePopulator* fill) {
                auto message = std::make_unique<T>();
                // A null populator leaves the message exactly as its constructor built it, which
                // is the state the defaults column of the signature table describes.
                if (fill) {
                    message->Members(*fill);
                }
                return std::unique_ptr<CNBRequest>(std::move(message));
            },
            [](CNBRequest& m) { return NBMessageSignature(static_cast<T&>(m)); },
            [](CNBRequest& m) { return NBDumpMembers(static_cast<T&>(m), true); }};
}

// A request and its response share an id and differ in the flag and the name. The name is the key
// into the signature table, so it must be spelled exactly as the class is in the text files.
std::vector<NBGroupRow> GroupRows() {
    return {
        GroupRow<CNBRequestLogon>(4, false, "CNBRequestLogon"),
        GroupRow<CNBRequestLogonResp>(4, true, "CNBRequestLogonResp"),
        GroupRow<CNBRequestLogoff>(5, false, "CNBRequestLogoff"),
        GroupRow<CNBRequestWorkDefects>(6, false, "CNBRequestWorkDefects"),
        GroupRow<CNBRequestWorkDefectsResp>(6, true, "CNBRequestWorkDefectsResp"),
        GroupRow<CNBRequestSaveSCCIConfigurationData>(59, false,
                                                      "CNBRequestSaveSCCIConfigurationData"),
        GroupRow<CNBRequestGetSCCIConfigurationData>(60, false,
                                                     "CNBRequestGetSCCIConfigurationData"),
        GroupRow<CNBRequestGetSCCIConfigurationDataResp>(60, true,
                                                         "CNBRequestGetSCCIConfigurationDataResp"),
        GroupRow<CNBRequestGetItemToZaziz>(62, false, "CNBRequestGetItemToZaziz"),
        GroupRow<CNBRequestGetItemToZazizResp>(62, true, "CNBRequestGetItemToZazizResp"),
        GroupRow<CNBRequestSaveItemToZaziz>(63, false, "CNBRequestSaveItemToZaziz"),
        GroupRow<CNBRequestValidateEditingFilter>(114, false, "CNBRequestValidateEditingFilter"),
        GroupRow<CNBRequestValidateEditingFilterResp>(114, true,
                                                      "CNBRequestValidateEditingFilterResp"),
        GroupRow<CNBRequestGetAllowedReportTypes>(125, false, "CNBRequestGetAllowedReportTypes"),
        GroupRow<CNBRequestGetAllowedReportTypesResp>(125, true,
                                                      "CNBRequestGetAllowedReportTypesResp"),
        GroupRow<CNBRequestSoapInfo>(180, false, "CNBRequestSoapInfo"),
        GroupRow<CNBRequestSoapInfoResp>(180, true, "CNBRequestSoapInfoResp"),
        GroupRow<CNBRequestGetUsername>(292, false, "CNBRequestGetUsername"),
        GroupRow<CNBRequestGetUsernameResp>(292, true, "CNBRequestGetUsernameResp"),
    };
}

// Strips spaces at both ends but no tabs or other blanks. For " a b " the first letter is at 1 and
// the last at 3, so three characters from 1 give "a b". Text of nothing but spaces returns early,
// because substr from npos would throw.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct NBSignatureLine {
    std::string words;
    std::string defaults;
};

// "<id> <request|response> <class> | <words> | <defaults>", by class name.
std::map<std::string, NBSignatureLine> SignatureTable() {
    std::map<std::string, NBSignatureLine> table;
    // Both files fill the same map, so a class name that occurs twice keeps its last line.
    for (const char* file : {"/signatures/logon.txt", "/signatures/items.txt"}) {
        std::ifstream in(std::string(NIMBRA_MESSAGES_TESTDATA_DIR) + file);
        // A fatal assertion cannot be used in a function that returns a value. A file that fails
        // to open is reported here, adds no entries, and its classes then fail the lookup in the
        // test.
        EXPECT_TRUE(in.good()) << file;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // For "5 request X | a | b" the bars are at 12 and 16: the head is the text before 12,
            // the words are the three characters from 13, trimmed to "a", and the defaults are the
            // rest from 17, trimmed to "b".
            const size_t bar = line.find('|');
            const size_t second = line.find('|', bar + 1);
            std::istringstream head(line.substr(0, bar));
            std::string id, direction, name;
            head >> id >> direction >> name;
            table[name] = {Trimmed(line.substr(bar + 1, second - bar - 1)),
                           Trimmed(line.substr(second + 1))};
        }
    }
    return table;
}

TEST(LogonGroupCatalogue, SignaturesMatchTheTranscribedTable) {
    const std::map<std::string, NBSignatureLine> table = SignatureTable();
    for (const NBGroupRow& row : GroupRows()) {
        SCOPED_TRACE(row.name);
        auto found = table.find(row.name);
        // This has to be fatal, since the checks below dereference the iterator.
        ASSERT_NE(found, table.end());
        std::unique_ptr<CNBRequest> message = row.make(nullptr);
        EXPECT_EQ(message->GetType(), row.id);
        EXPECT_EQ(row.words(*message), found->second.words);
        EXPECT_EQ(row.defaults(*message), found->second.defaults);
    }
}

// Enough variants for every kind of the item (nine) and report kind (four).
constexpr int kVariants = 9;

TEST(LogonGroupCatalogue, PopulatedMessagesRoundTripThroughTheFactory) {
    for (const NBGroupRow& row : GroupRows()) {
        // The bound is inclusive on purpose: variants 0 to 8 are populated, and the extra pass, 9,
        // asks the populator for the form with everything absent. That makes ten passes for each
        // row.
        for (int variant = 0; variant <= kVariants; ++variant) {
            SCOPED_TRACE(std::string(row.name) + " variant " + std::to_string(variant));
            CNBArchivePopulator fill(variant, /*allAbsent=*/variant == kVariants);
            std::unique_ptr<CNBRequest> sent = row.make(&fill);
            std::unique_ptr<CNBReqBuffer> written = Written(*sent);
            // Starting at -1 means that the 0 expected below can only have been stored by the
            // call.
            int32_t answer = -1;
            std::unique_ptr<CNBRequest> read =
                NBReadThroughServerFactory(written->GetData(), written->GetLength(), &answer);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(answer, 0);
            // The factory is handed bytes alone, so equal dynamic types show that the header was
            // enough to pick the right class, including request against response under a shared
            // id.
            EXPECT_EQ(typeid(*read), typeid(*sent));
            EXPECT_EQ(read->GetType(), row.id);
            EXPECT_FALSE(read->BorrowsObjects());
            // Writing the read message again and comparing buffers checks the members together,
            // without an equality operator on the message classes.
            EXPECT_TRUE(Written(*read)->IsEqual(*written));
        }
    }
}

TEST(LogonGroupCatalogue, EveryPrefixReadsWithoutHarm) {
    for (const NBGroupRow& row : GroupRows()) {
        // The id picks the variant, which spreads the variants over the rows: 180 gives 0 and 292
        // gives 4.
        CNBArchivePopulator fill(row.id % kVariants);
        std::unique_ptr<CNBRequest> sent = row.make(&fill);
        std::unique_ptr<CNBReqBuffer> whole = Written(*sent);
        // The shortest prefix tried is the header and four more bytes, and the longest is one byte
        // short of the whole buffer, which the round-trip test above covers.
        for (int32_t n = CNBReqBuffer::kHeaderSize + 4; n < whole->GetLength(); ++n) {
            int32_t answer = -1;
            std::unique_ptr<CNBRequest> read =
                NBReadThroughServerFactory(whole->GetData(), n, &answer);
            // A cut body must still yield a message object; the answer is not compared, as it may
            // differ with the place of the cut. The check is not fatal, so one run lists each
            // failing length.
            EXPECT_NE(read, nullptr) << row.name << " at " << n;
        }
    }
}

}  // namespace
