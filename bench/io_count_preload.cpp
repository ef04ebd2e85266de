// The counting calls of bench/io_count.h as a library of their own, for
// LD_PRELOAD into the servers a benchmark starts; they count into the file
// NIMBRA_IO_COUNT_FILE names, which the benchmark maps too.
#include "bench/io_count.h"
