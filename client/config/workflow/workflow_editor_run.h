#pragma once
// What the workflow's modal editors share: their run, and Cancel, which asks
// when something changed: Yes runs the editor's OK with all its checks, No
// puts back what the editor changed and closes, Cancel stays.
//
//     int32_t CEditFooDlg::DoModal() {
//         return NBRunWorkflowEditor(*this, kHelpTopic, m_bHelpBound, m_bInitialised);
//     }
//     void CEditFooDlg::reject() {
//         NBCancelWorkflowEditor(*this, IsChanged(), [&] { PutBack(); });
//     }

#include <cstdint>
#include <functional>

class QDialog;

// F1 bound to the topic the first time; the editor's first show initialises
// it again; kIdOk or kIdCancel (also when the dialog went during the run).
int32_t NBRunWorkflowEditor(QDialog& dialog, const char* helpTopic, bool& helpBound,
                            bool& initialised);
// putBack runs before every close but Yes's, changed or not.
void NBCancelWorkflowEditor(QDialog& dialog, bool changed, const std::function<void()>& putBack);
