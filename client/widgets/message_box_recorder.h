#pragma once
// Test support: installs itself as the message-box seam while it lives,
// records every box and answers from a queue (the style's default button
// when the queue is empty).
//
//     CNBMessageBoxRecorder boxes;
//     boxes.QueueAnswer(kIdNo);
//     RunTheOperation();
//     EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Save the changes?"});

#include <deque>
#include <string>
#include <vector>

#include "client/widgets/message_box.h"

// What a spell-checking edit says where the project has no lexicons folder:
// not the box of the window under test.
constexpr char kNBNoLexiconsNote[] = "The file specified in a parameter does not exist";

class CNBMessageBoxRecorder : public CNBMessageBoxSeam {
public:
    struct Box {
        std::string text;
        uint32_t style = 0;
        int32_t helpTopic = 0;
        std::string helpPage;  // empty without a Help button
        std::string caption;   // empty under the program's name
        // A box of buttons with texts of their own: the texts, left to
        // right, and the indexes of its default and escape buttons.
        std::vector<std::string> buttons;
        int32_t defaultIndex = -1;
        int32_t escapeIndex = -1;
        int32_t icon = 0;
    };

    CNBMessageBoxRecorder() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CNBMessageBoxRecorder() override { NBSetMessageBoxSeam(m_pPrevious); }
    CNBMessageBoxRecorder(const CNBMessageBoxRecorder&) = delete;
    CNBMessageBoxRecorder& operator=(const CNBMessageBoxRecorder&) = delete;

    int32_t Show(const char* text, uint32_t style, int32_t helpTopic,
                 const char* helpPage) override {
        Box box;
        box.text = text;
        box.style = style;
        box.helpTopic = helpTopic;
        box.helpPage = helpPage != nullptr ? helpPage : "";
        m_boxes.push_back(std::move(box));
        if (m_answers.empty()) {
            return NBDefaultMessageBoxAnswer(style);
        }
        const int32_t answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    int32_t ShowWithCaption(const char* text, uint32_t style, const char* caption) override {
        const int32_t answer = Show(text, style, 0, nullptr);
        m_boxes.back().caption = caption;
        return answer;
    }

    // Answers the queued answer as the button's index; the default
    // button's when the queue is empty.
    int32_t ShowWithButtons(const char* text, int32_t icon, const char* caption,
                            const std::vector<std::string>& buttons, int32_t defaultIndex,
                            int32_t escapeIndex) override {
        Box box;
        box.text = text;
        box.caption = caption;
        box.buttons = buttons;
        box.defaultIndex = defaultIndex;
        box.escapeIndex = escapeIndex;
        box.icon = icon;
        m_boxes.push_back(std::move(box));
        if (m_answers.empty()) {
            return defaultIndex >= 0 && defaultIndex < static_cast<int32_t>(buttons.size())
                       ? defaultIndex
                       : 0;
        }
        const int32_t answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    void QueueAnswer(int32_t answer) { m_answers.push_back(answer); }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Texts() less the no-lexicons note.
    std::vector<std::string> WindowTexts() const {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes) {
            if (box.text != kNBNoLexiconsNote) {
                texts.push_back(box.text);
            }
        }
        return texts;
    }
    void Clear() { m_boxes.clear(); }

private:
    CNBMessageBoxSeam* m_pPrevious;
    std::vector<Box> m_boxes;
    std::deque<int32_t> m_answers;
};
