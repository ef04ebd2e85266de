#include "lib/shared.h"

namespace {

// clashes: same name and parameters as in second.cpp
int Twice(int value) {
    return 2 * value;
}
// no clash: other parameter types than second.cpp's
int Length(const char* text, int limit = 0) {
    return text ? limit : 0;
}
// clashes: Pad(1) calls this one or second.cpp's
int Pad(int width, int fill = 0) {
    return width + fill;
}
struct CRow {
    int m_nValue;
};
constexpr const char* kText = "{ not a brace";
template <class T>
T Same(T value) {
    return value;
}
int Shared(int value) {
    return -value;
}

}  // namespace

static int g_nCount = 0;
const int kDeclared = 3;
constexpr int kLimit = 4;
const char* g_pszExternal = "external";

namespace fixture {
namespace {
int Scoped() {
    return 1;
}
}  // namespace
int CPublic::Member() {
    return Twice(1) + Length("x") + CRow{2}.m_nValue + g_nCount + kLimit + Same(1) + Scoped();
}
}  // namespace fixture
