#include "lib/fill.h"

using namespace fixture_fill;

namespace fixture_rows {
// Inside a named namespace it reaches only that namespace.
using namespace fixture_fill;
}  // namespace fixture_rows

int Filled() {
    return Widen(kRows);
}
