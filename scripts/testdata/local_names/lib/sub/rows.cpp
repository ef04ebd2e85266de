namespace {

// Both clash with the fill namespace that lib/fill.cpp uses.
constexpr int kRows = 4;
int Widen(int value) {
    return value + 1;
}
// Another parameter type: no call confuses it with fixture_fill's.
int Widen(const char* text) {
    return text != nullptr;
}

}  // namespace

int Rows() {
    return Widen(kRows) + Widen("");
}
