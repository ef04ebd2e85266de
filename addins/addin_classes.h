#pragma once
// The creation functions of the three add-in classes, as the object map
// calls them. outer: the aggregating object or null (the map answers
// CLASS_E_NOAGGREGATION for a class that cannot be aggregated before it
// calls one); with an outer object iid is IID_IUnknown and *out the new
// object's own unknown.

#include <cstdint>

#include "addins/com/nb_com.h"

int32_t NBCreateDevStudioAddIn(IUnknown* outer, const NBGUID& iid, void** out);
int32_t NBCreateDotNetAddIn(IUnknown* outer, const NBGUID& iid, void** out);
int32_t NBCreateVBAddIn(IUnknown* outer, const NBGUID& iid, void** out);
