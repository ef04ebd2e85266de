#pragma once
// The heap policy of the long-running programs. A list answer is one block
// of megabytes, made and freed once a request; by default the C library maps
// such a block afresh each time and hands freed memory back, so every answer
// pays a page fault for each of its pages again (most of its time on a
// virtual machine). The policy keeps big blocks in the heap and keeps freed
// memory up to a bound, as a warm long-running heap would.
//
//     NBKeepServerHeapWarm();   // at start-up, before the threads start

#include <cstdint>

// Blocks below 32 MiB come from the heap, and freed memory at its top is given
// back beyond keptFreeBytes. False when the C library refused a setting (its
// defaults stay then).
bool NBKeepHeapWarm(int32_t keptFreeBytes);

// The servers keep 128 MiB free: many sessions' answers come and go.
bool NBKeepServerHeapWarm();
// A desktop program keeps 32 MiB: one list answer at a time.
bool NBKeepClientHeapWarm();
