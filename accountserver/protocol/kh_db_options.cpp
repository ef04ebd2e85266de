#include "accountserver/protocol/kh_db_options.h"

#include "model/items/wire_copy.h"

bool CKHDbOptions::CopyTo(CKHDbOptions& other) const {
    return &other == this || NBCopyIntoThroughWire(*this, other);
}
