/*
 * Adds up file-local helpers and constants in Second.
 */
#include <string>

namespace {

int Twice(int n) {
    return n + n;
}
int Length(const std::string& text) {
    return static_cast<int>(text.size());
}
int Pad(int width) {
    return width;
}
struct CRow {
    std::string m_strValue;
};
constexpr int kText = 1;
int Same(long value) {
    return static_cast<int>(value);
}
/* a comment with a brace { and static int Hidden() { */
const char* kRaw = R"(static int Raw() { return 0; })";

}  // namespace

static int g_nCount = 1;
const int kDeclared = 4;
constexpr int kLimit = 5;
const char* g_pszExternal = "again";

namespace other {
namespace {
int Scoped() {
    return 2;
}
}  // namespace
}  // namespace other

int Second() {
    // With the initial values this is 2 + 30 + 0 + 1 + 5 + 1 = 39; size() makes the sum unsigned
    // until it is returned as int.
    return Twice(1) + Length(std::string(kRaw)) + CRow{}.m_strValue.size() + g_nCount + kLimit + kText;
}
