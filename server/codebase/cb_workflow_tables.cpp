/*
 * Loads an event's icon from stored bytes, freeing the image when there are none, and reads a link
 * workflow row's definition id, with -1 if the read throws.
 */
#include "server/codebase/cb_workflow_tables.h"

#include <cstring>

// EVENTS

void CbDbTblEventDefinitions::SetIconBytes(CNBBitmap& image, const CNBString& bytes) {
    const int32_t size = bytes.GetLength();
    if (size <= 0) {
        image.Free();
        return;
    }
    if (image.Allocate(size)) {
        std::memcpy(image.GetData(), bytes.GetText(), static_cast<size_t>(size));
    }
}

// LINKWRKFLW

int32_t CCbDbTblLinkWorkflow::GetLinkDefID() {
    try {
        return Column(D::LkDefID).GetLong();
    } catch (...) {
        return -1;
    }
}
