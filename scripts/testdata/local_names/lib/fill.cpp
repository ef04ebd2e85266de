#include "lib/fill.h"

namespace fixture_rows {
// At namespace scope it reaches every later file of the batch.
using namespace fixture_fill;
}  // namespace fixture_rows

int Filled() {
    // In a function it reaches only the function.
    using namespace fixture_fill;
    return Widen(kRows);
}
