#pragma once
// CNBHyperlinkEdit: the edit of hyperlink fields, a CNBEdit with a small
// button of three dots at its right end inside the frame. A click on the
// button, or Ctrl with either period key, tells the parent to open the link.
//
//     auto* link = new CNBHyperlinkEdit(tab);
//     NBSetControlId(link, 1144);
//     connect(link, &CNBHyperlinkEdit::Notify, tab, &Tab::OpenLink);

#include <cstdint>

#include <QColor>
#include <QRect>

#include "client/widgets/edits/nb_edit.h"

class QImage;

class CNBHyperlinkEdit : public CNBEdit {
    Q_OBJECT

public:
    // Button states.
    static constexpr uint32_t kButtonNormal = 1;
    static constexpr uint32_t kButtonPushed = 2;
    static constexpr uint32_t kButtonDisabled = 4;
    // The notification code of an open request.
    static constexpr int32_t kNotifyOpen = 1;

    explicit CNBHyperlinkEdit(QWidget* parent = nullptr);

    // The dots button in the edit's coordinates: as high as the area inside
    // the frame and 8/10 of that wide, at its right end.
    QRect GetButtonRect() const { return m_buttonRect; }
    uint32_t GetButtonState() const { return m_nButtonState; }
    bool IsPressed() const { return m_bPressed; }

    // Paints the button in a state on an image of its size (what the edit
    // shows); a disabled edit always paints the disabled state.
    void DrawButton(QImage& image, uint32_t state) const;

    // Tells the parent to open the link (code kNotifyOpen); nothing without
    // a parent.
    void NotifyParent();

signals:
    void Notify(int32_t controlId, int32_t code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateButtonRect();
    void SetButtonState(uint32_t state);
    void DrawDots(QImage& image, const QColor& colour, int shift) const;
    bool PressButton(const QPoint& pos);

    QRect m_buttonRect;
    bool m_bPressed = false;
    uint32_t m_nButtonState = kButtonNormal;
};
