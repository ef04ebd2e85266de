#pragma once
// CNBStatusBar: the main frame's status bar with its six panes, numbered as
// the document writes them: 0 the prompts, 1 (150 units) and 5 (48 units)
// the document's texts. 2 to 4, the lock-key indicators, exist hidden: the
// desktop offers no portable lock-key state.

#include <cstdint>
#include <string>

#include <QLabel>
#include <QStatusBar>

#include "common/nb_string.h"

class CNBStatusBar : public QStatusBar {
public:
    static constexpr int32_t kPaneCount = 6;
    static constexpr int32_t kPaneOneUnits = 150;
    static constexpr int32_t kPaneFiveUnits = 48;
    static constexpr char kIdleText[] = "Ready";

    explicit CNBStatusBar(QWidget* parent = nullptr);

    // Text from outside shows as plain text; an unknown pane is ignored.
    void SetPaneText(int32_t pane, const char* text);
    CNBString GetPaneText(int32_t pane) const;
    QLabel* GetPane(int32_t pane) const;
    // The message pane's text while no prompt is up.
    void SetIdleText(const char* text);
    const char* GetIdleText() const { return m_idleText.c_str(); }

private:
    QLabel* m_panes[kPaneCount];
    std::string m_idleText = kIdleText;
};
