// Its own library: no clash with lib/.
namespace {
int Twice(int value) {
    return value << 1;
}
}  // namespace
