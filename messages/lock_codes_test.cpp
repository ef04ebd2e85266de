// The record locks configuration editing takes, by the code a peer sees.
#include <gtest/gtest.h>

#include <string>

#include "messages/message_headers.inc"

namespace {

// The four letters, most significant byte first.
std::string LockCodeLetters(int32_t code) {
    // Shifting the unsigned value brings in zero bits, and each cast to char keeps the low 8. For
    // 0x65746D70 the four bytes are 0x65, 0x74, 0x6D and 0x70, which read "etmp".
    const auto bits = static_cast<uint32_t>(code);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
            static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

// The letters are written out here as text, so changing a constant without its row fails the test.
// A new lock code needs a row of its own to be covered.
TEST(LockCodes, SpellTheirLetters) {
    const struct {
        int32_t code;
        const char* letters;
    } cases[] = {
        {kLockCodeCustomFields, "cudf"},
        {kLockCodeFieldDefaults, "fldd"},
        {kLockTypeFieldRelationships, "fldr"},
        {kLockTypeFieldLabels, "fldn"},
        {kLockTypeEmailTemplates, "etmp"},
        {kLockTypeWorkflow, "wflw"},
        {kLockTypeProjectOptions, "dbop"},
        {kLockTypeLinkDefinitions, "ldfn"},
        {kLockTypeLink, "link"},
        {kLockTypeEventDropdowns, "eddi"},
        {kLockTypeNotifyRules, "ntfy"},
        {kLockTypeAutoAssignRules, "aass"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LockCodeLetters(c.code), c.letters);
    }
}

}  // namespace
