#pragma once
// The download response moved down to the wire library, where the account
// server's export answer uses it too.
#include "common/wire/download_response.h"
