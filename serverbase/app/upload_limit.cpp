/*
 * Reads the upload size limit from the settings.
 */
#include "serverbase/app/upload_limit.h"

#include <cstdlib>

#include "common/nb_string.h"
#include "common/registry/nb_registry.h"

int64_t NBReadMaxAttachmentBytes(CNBRegistryInd& settings) {
    CNBString text;
    if (settings.GetValue("MaxAttachmentBytes", text, 0) && !text.IsEmpty()) {
        const long long value = std::atoll(text.GetText());
        // Text without leading digits gives 0 and so takes the default, as does "-5"; "12abc"
        // counts as 12.
        return value > 0 ? value : kDefaultMaxAttachmentBytes;
    }
    return kDefaultMaxAttachmentBytes;
}
