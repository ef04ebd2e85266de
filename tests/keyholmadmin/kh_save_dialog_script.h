#pragma once
// Test support: answers the administration program's save dialogs from a
// queue of (name, filter picked) while it lives (empty queue: cancelled) and
// keeps "object name | caption | start name" of each one shown.
//
//     NBSaveDialogScript script;
//     script.Queue(folder + "/users", "XML Files (*.xml)");

#include <deque>
#include <utility>
#include <vector>

#include <QString>

#include "accountserver/admin/kh_target_file.h"

class NBSaveDialogScript {
public:
    NBSaveDialogScript() {
        m_previous = KHSetSaveFileDialog([this](QWidget*, const QString& objectName,
                                                const QString& caption, const QString& start,
                                                const QString&, QString& selectedFilter) {
            m_shown.push_back(objectName + " | " + caption + " | " + start);
            if (m_answers.empty()) {
                return QString();
            }
            auto [name, filter] = m_answers.front();
            m_answers.pop_front();
            selectedFilter = filter;
            return name;
        });
    }
    ~NBSaveDialogScript() { KHSetSaveFileDialog(std::move(m_previous)); }
    NBSaveDialogScript(const NBSaveDialogScript&) = delete;
    NBSaveDialogScript& operator=(const NBSaveDialogScript&) = delete;

    void Queue(const QString& name, const QString& filter) { m_answers.emplace_back(name, filter); }

    std::vector<QString> m_shown;

private:
    std::deque<std::pair<QString, QString>> m_answers;
    KHSaveFileDialogFn m_previous;
};
