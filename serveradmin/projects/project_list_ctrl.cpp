/*
 * Picks a row's look from the project at the same position in the copy, so both must keep one
 * order.
 */
#include "serveradmin/projects/project_list_ctrl.h"

CProjectListCtrl::CProjectListCtrl(QWidget* parent) : CCustomListCtrl(parent) {}

void CProjectListCtrl::SetProjects(const CNBDbProjectList& projects) {
    m_projects.CopyFrom(projects);
}

EListRowLook CProjectListCtrl::RowLook(int32_t row) const {
    // Row 0 reads project 1.
    const CNBDbProject* project = m_projects.GetProjectAt(static_cast<ArrayIndexT>(row) + 1);
    if (project == nullptr) {
        return EListRowLook::kHidden;
    }
    return project->m_bActive ? EListRowLook::kNormal : EListRowLook::kDisabled;
}
