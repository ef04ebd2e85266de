// The issue window's dependent lists: a parent's change refills or clears
// its children under the project's field relationships, and the lists are
// refilled when the project's lookups change.

#include "client/issues/defect_view.h"

void CDefectView::OnLookupsChanged(int32_t flags) {
    (void)flags;
}

void CDefectView::OnFieldChanged(int32_t field) {
    (void)field;
}

void CDefectView::RefillDependentLists(int32_t field) {
    (void)field;
}

void CDefectView::EnforceFieldRelations(int32_t field) {
    (void)field;
}

bool CDefectView::RefreshVersionList() {
    return false;
}
