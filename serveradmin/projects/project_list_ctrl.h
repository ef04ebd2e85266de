#pragma once
// CProjectListCtrl: the Projects window's list (1057). It keeps its own copy
// of the listed projects, only to choose each row's look: an inactive
// project's row is dimmed, a row whose project is not in the copy is left
// blank.

#include <cstdint>

#include "client/widgets/lists/custom_list_ctrl.h"
#include "model/serverdb/db_project.h"

class CProjectListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CProjectListCtrl(QWidget* parent = nullptr);

    // Replaces the copy; the rows are the caller's.
    void SetProjects(const CNBDbProjectList& projects);
    const CNBDbProjectList& GetProjects() const { return m_projects; }

    EListRowLook RowLook(int32_t row) const override;

private:
    CNBDbProjectList m_projects;
};
