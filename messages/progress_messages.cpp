/*
 * Builds a status response, owned by the caller, whose text gives the finished share of a run.
 */
#include "messages/progress_messages.h"

#include "common/nb_string.h"

std::unique_ptr<CNBRequestStatusResponse> NBMakePercentProgress(const CNBRequest& request,
                                                                const char* format, int32_t done,
                                                                int32_t total) {
    auto progress = std::make_unique<CNBRequestStatusResponse>(request);
    // A total of zero or less counts as finished, which also avoids a division by zero. Starting
    // with 100.0 keeps the arithmetic in double: 1 of 4 gives 25.
    const double percent = total > 0 ? 100.0 * done / total : 100.0;
    CNBString text;
    text.Format(64, format, percent);
    progress->SetMessageText(text.GetText());
    return progress;
}
