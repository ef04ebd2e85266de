#pragma once
// Moved to common/: tests of every folder build expected bytes with it.
#include "common/wire_test_builder.h"
