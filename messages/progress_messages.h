#pragma once
// The progress messages long operations send ahead of their answer.

#include <cstdint>
#include <memory>

#include "common/wire/message.h"

// The progress message of a run that has done done of total steps: header
// flags 5, status 0, the text from format with the share done in percent
// (the one double argument of format).
std::unique_ptr<CNBRequestStatusResponse> NBMakePercentProgress(const CNBRequest& request,
                                                                const char* format, int32_t done,
                                                                int32_t total);
