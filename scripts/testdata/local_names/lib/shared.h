#pragma once
// Names a header gives every file that includes it.
inline int Shared(int value) {
    return value;
}
extern const int kDeclared;
namespace fixture {
struct CPublic {
    static int Member();
};
}  // namespace fixture
