/*
 * Defines a file-local function that returns twice its argument.
 */
namespace {
int Twice(int value) {
    return value * 2;
}
}  // namespace
