// The catalogue file against the protocol's type-id table, row by row.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "messages/message_registry.h"

namespace {

// The class names are held as text, so a pending row fits here as well as a built one. client,
// addin and admin carry NBCatalogueSide bits: 1 the request, 2 the response, 3 both, 0 neither.
struct NBCatalogueRow {
    int32_t id;
    std::string request;
    std::string response;
    bool built;
    int client;
    int addin;
    int admin;
};

// The catalogue is a list of macro calls, so including it under these definitions makes one
// push_back per row, in file order. #request turns the name into a string, so no class has to be
// declared for it.
std::vector<NBCatalogueRow> CatalogueRows() {
    std::vector<NBCatalogueRow> rows;
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    rows.push_back({id, #request, #response, true, client, addin, admin});
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin) \
    rows.push_back({id, #request, #response, false, client, addin, admin});
// Expands to nothing, which keeps the send-only ids out of the rows and out of the comparisons
// below.
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
    return rows;
}

struct NBTableRow {
    std::string request;
    std::string response;
};

// A repeated id overwrites the earlier line, and a file that does not open gives an empty map; the
// caller's size check notices both.
std::map<int32_t, NBTableRow> TranscribedTable() {
    std::map<int32_t, NBTableRow> table;
    std::ifstream in(NIMBRA_MESSAGES_TESTDATA_DIR "/type_id_table.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int32_t id = 0;
        NBTableRow row;
        fields >> id >> row.request >> row.response;
        table[id] = row;
    }
    return table;
}

// Puts a catalogue name into the table's words: NBNone becomes "-" in either column,
// CNBRequestResponse becomes "plain" as a response but keeps its name as a request.
std::string TableName(const std::string& catalogueName, bool response) {
    if (catalogueName == "NBNone") {
        return "-";
    }
    return response && catalogueName == "CNBRequestResponse" ? "plain" : catalogueName;
}

TEST(MessageCatalogue, MatchesTheTypeIdTableRowByRow) {
    const std::map<int32_t, NBTableRow> table = TranscribedTable();
    ASSERT_EQ(table.size(), 349u);
    std::set<int32_t> seen;
    // The lowest value, so that a negative first id still passes the strictly-greater check.
    int32_t previous = INT32_MIN;
    for (const NBCatalogueRow& row : CatalogueRows()) {
        SCOPED_TRACE(row.id);
        EXPECT_GT(row.id, previous) << "rows in id order, each once";
        previous = row.id;
        seen.insert(row.id);
        auto found = table.find(row.id);
        // Must end the test on failure, since the next two lines dereference found.
        ASSERT_NE(found, table.end()) << "an id the protocol does not have";
        EXPECT_EQ(TableName(row.request, false), found->second.request);
        EXPECT_EQ(TableName(row.response, true), found->second.response);
    }
    // The account server's ids (2048 and up) included.
    for (const auto& [id, row] : table) {
        EXPECT_TRUE(seen.count(id)) << "no catalogue row for " << id;
    }
}

TEST(MessageCatalogue, SharedClassesAndResponseOnlyIds) {
    std::map<int32_t, NBCatalogueRow> rows;
    for (const NBCatalogueRow& row : CatalogueRows()) {
        rows[row.id] = row;
    }
    EXPECT_EQ(rows[140].request, rows[141].request);
    EXPECT_EQ(rows[83].response, rows[84].response);
    EXPECT_EQ(rows[288].response, rows[350].response);
    EXPECT_EQ(rows[341].response, rows[342].response);
    EXPECT_EQ(rows[238].response, "CNBRequestResponse");
    int responseOnly = 0;
    for (const auto& [id, row] : rows) {
        responseOnly += row.request == "NBNone" ? 1 : 0;
    }
    EXPECT_EQ(responseOnly, 12);
    // Sides a deliverable builds must name classes the row has.
    for (const auto& [id, row] : rows) {
        for (int side : {row.client, row.addin, row.admin}) {
            // A side of 3 or 1 has the request bit and needs a request class; 2 & 1 is 0, so a
            // response-only side passes.
            if (side & kRequest) {
                EXPECT_NE(row.request, "NBNone") << id;
            }
        }
    }
}

// Not a failure while later work is due: the rows whose classes are still to
// be built, for whoever builds them next.
TEST(MessageCatalogue, ListsThePendingRows) {
    std::string pending;
    int count = 0;
    for (const NBCatalogueRow& row : CatalogueRows()) {
        if (!row.built) {
            // The blank goes before each id: 5 and 9 give " 5 9", which follows the colon of the
            // printed line.
            pending += ' ' + std::to_string(row.id);
            ++count;
        }
    }
    RecordProperty("pending", pending);
    std::printf("%d catalogue rows pending:%s\n", count, pending.c_str());
}

}  // namespace
