// The test programs' main. A program whose CTest entries set
// NIMBRA_SHARD_BY_SUITE is sharded by whole suites instead of GoogleTest's
// case by case: its suites start servers once for all their cases, and case
// sharding would start them again in every shard that got one of the cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

// What a suite's start costs next to one of its cases: a server pair.
constexpr int kSuiteStartWeight = 8;

int ReadCount(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : -1;
}

// Deals the suites to the shards, heaviest first to the lightest shard, and
// keeps this shard's by a filter; GoogleTest's own sharding is then off.
void ShardBySuite() {
    const int total = ReadCount("GTEST_TOTAL_SHARDS");
    const int index = ReadCount("GTEST_SHARD_INDEX");
    if (std::getenv("NIMBRA_SHARD_BY_SUITE") == nullptr || total < 1 || index < 0 ||
        index >= total || GTEST_FLAG_GET(filter) != "*") {
        return;
    }
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::vector<int> suites(static_cast<size_t>(unit.total_test_suite_count()));
    std::iota(suites.begin(), suites.end(), 0);
    auto weight = [&unit](int suite) {
        return kSuiteStartWeight + unit.GetTestSuite(suite)->total_test_count();
    };
    std::stable_sort(suites.begin(), suites.end(),
                     [&weight](int a, int b) { return weight(a) > weight(b); });
    std::vector<int> load(static_cast<size_t>(total), 0);
    std::string filter;
    for (int suite : suites) {
        const auto lightest = std::min_element(load.begin(), load.end()) - load.begin();
        load[static_cast<size_t>(lightest)] += weight(suite);
        if (lightest == index) {
            filter +=
                std::string(filter.empty() ? "" : ":") + unit.GetTestSuite(suite)->name() + ".*";
        }
    }
    // A shard without a suite runs nothing rather than everything.
    GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ShardBySuite();
    return RUN_ALL_TESTS();
}
