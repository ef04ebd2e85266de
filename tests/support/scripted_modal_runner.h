#pragma once
// Test support: installs itself as the modal runner while it lives. Each
// dialog run shows the dialog without a nested event loop and hands it to
// the next step of the queue, which drives it (types, clicks) until it
// closes; the run answers the code the dialog ended with. A run without a
// step, or a dialog its step left open, is cancelled and counted.
//
//     CNBScriptedModalRunner runner;
//     runner.Queue([](QDialog& add) {
//         Type(add, 1460, "Build server");
//         ClickButton(add, kIdOk);
//     });
//     dialog.OnAdd();
//     EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Add Nimbra Pro Server"});

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/widget_test_input.h"

class CNBScriptedModalRunner : public CNBModalRunner {
public:
    using Step = std::function<void(QDialog&)>;

    CNBScriptedModalRunner() : m_pPrevious(NBSetModalRunner(this)) {}
    ~CNBScriptedModalRunner() override { NBSetModalRunner(m_pPrevious); }
    CNBScriptedModalRunner(const CNBScriptedModalRunner&) = delete;
    CNBScriptedModalRunner& operator=(const CNBScriptedModalRunner&) = delete;

    void Queue(Step step) { m_steps.push_back(std::move(step)); }

    int32_t Run(QDialog& dialog) override {
        nb_widget_input::ShowNow(&dialog);
        QApplication::setActiveWindow(&dialog);
        m_titles.push_back(dialog.windowTitle().toStdString());
        if (!m_steps.empty()) {
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(dialog);
        }
        if (dialog.isVisible()) {
            ++m_nLeftOpen;
            dialog.done(2);
        }
        // QDialog's own rejection is the system's Cancel.
        return dialog.result() == QDialog::Rejected ? 2 : dialog.result();
    }

    // The caption of each dialog run, in order.
    const std::vector<std::string>& Titles() const { return m_titles; }
    int LeftOpen() const { return m_nLeftOpen; }
    bool AllStepsTaken() const { return m_steps.empty(); }

private:
    CNBModalRunner* m_pPrevious;
    std::deque<Step> m_steps;
    std::vector<std::string> m_titles;
    int m_nLeftOpen = 0;
};
