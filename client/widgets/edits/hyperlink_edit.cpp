#include "client/widgets/edits/hyperlink_edit.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "client/widgets/control_id.h"

CNBHyperlinkEdit::CNBHyperlinkEdit(QWidget* parent) : CNBEdit(parent) {
    UpdateButtonRect();
}

void CNBHyperlinkEdit::UpdateButtonRect() {
    // The area inside the frame before the button's strip is taken off.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inner = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int width = inner.height() * 8 / 10;
    m_buttonRect = QRect(inner.right() + 1 - width, inner.top(), width, inner.height());
    setTextMargins(0, 0, width, 0);
}

void CNBHyperlinkEdit::SetButtonState(uint32_t state) {
    if (state != m_nButtonState) {
        m_nButtonState = state;
        update(m_buttonRect);
    }
}

void CNBHyperlinkEdit::DrawDots(QImage& image, const QColor& colour, int shift) const {
    const int w = image.width();
    const int h = image.height();
    const int spacing = w / 4;
    const int size = w / 10;
    const int x = w / 2 - spacing - (w % 4 == 0 ? 1 : 0) + shift;
    const int y = h / 2 - size / 2 + shift;
    QPainter painter(&image);
    painter.setPen(colour);
    painter.setBrush(colour);
    for (int i = 0; i < 3; ++i) {
        const int left = x + i * spacing;
        if (size < 2) {
            if (image.rect().contains(left, y)) {
                image.setPixelColor(left, y, colour);
            }
        } else {
            // The pen adds a pixel to the right and below.
            painter.drawEllipse(QRect(left, y, size - 1, size - 1));
        }
    }
}

void CNBHyperlinkEdit::DrawButton(QImage& image, uint32_t state) const {
    if (image.width() < 3 || image.height() < 3) {
        return;
    }
    if (!isEnabled()) {
        state = kButtonDisabled;
    }
    // The classic colours, whatever the edit's own state.
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    const QColor shadow = pal.color(QPalette::Active, QPalette::Dark);
    const QColor text = pal.color(QPalette::Active, QPalette::ButtonText);
    image.fill(face);
    if (state == kButtonPushed) {
        {
            QPainter painter(&image);
            painter.setPen(shadow);
            painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
        }
        DrawDots(image, text, 1);
        return;
    }
    {
        QPainter painter(&image);
        QPalette classic(pal);
        classic.setCurrentColorGroup(QPalette::Active);
        qDrawWinButton(&painter, 0, 0, image.width(), image.height(), classic, false, nullptr);
    }
    if (state == kButtonDisabled) {
        DrawDots(image, pal.color(QPalette::Active, QPalette::Light), 1);
        DrawDots(image, shadow, 0);
    } else {
        DrawDots(image, text, 0);
    }
}

void CNBHyperlinkEdit::NotifyParent() {
    if (parentWidget() != nullptr) {
        emit Notify(NBGetControlId(this), kNotifyOpen);
    }
}

void CNBHyperlinkEdit::resizeEvent(QResizeEvent* event) {
    CNBEdit::resizeEvent(event);
    UpdateButtonRect();
}

void CNBHyperlinkEdit::paintEvent(QPaintEvent* event) {
    CNBEdit::paintEvent(event);
    if (m_buttonRect.width() < 3 || m_buttonRect.height() < 3) {
        return;
    }
    QImage button(m_buttonRect.size(), QImage::Format_ARGB32_Premultiplied);
    DrawButton(button, m_nButtonState);
    QPainter painter(this);
    painter.drawImage(m_buttonRect.topLeft(), button);
}

void CNBHyperlinkEdit::changeEvent(QEvent* event) {
    CNBEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        SetButtonState(isEnabled() ? kButtonNormal : kButtonDisabled);
    } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        UpdateButtonRect();
    }
}

void CNBHyperlinkEdit::focusInEvent(QFocusEvent* event) {
    CNBEdit::focusInEvent(event);
    selectAll();
}

void CNBHyperlinkEdit::focusOutEvent(QFocusEvent* event) {
    if (m_bPressed) {
        m_bPressed = false;
        SetButtonState(kButtonNormal);
    }
    CNBEdit::focusOutEvent(event);
}

void CNBHyperlinkEdit::keyPressEvent(QKeyEvent* event) {
    // The keypad's decimal key gives a comma under some layouts.
    const bool period =
        event->key() == Qt::Key_Period ||
        (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier));
    if (period && (event->modifiers() & Qt::ControlModifier)) {
        NotifyParent();
        event->accept();
        return;
    }
    CNBEdit::keyPressEvent(event);
}

bool CNBHyperlinkEdit::PressButton(const QPoint& pos) {
    if (!m_buttonRect.contains(pos) || !isEnabled()) {
        return false;
    }
    setFocus(Qt::MouseFocusReason);
    m_bPressed = true;
    SetButtonState(kButtonPushed);
    return true;
}

void CNBHyperlinkEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && PressButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    CNBEdit::mousePressEvent(event);
}

void CNBHyperlinkEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && PressButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    CNBEdit::mouseDoubleClickEvent(event);
}

void CNBHyperlinkEdit::mouseMoveEvent(QMouseEvent* event) {
    if (m_bPressed) {
        SetButtonState(m_buttonRect.contains(event->position().toPoint()) ? kButtonPushed
                                                                          : kButtonNormal);
        event->accept();
        return;
    }
    CNBEdit::mouseMoveEvent(event);
}

void CNBHyperlinkEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bPressed && event->button() == Qt::LeftButton) {
        m_bPressed = false;
        SetButtonState(kButtonNormal);
        if (m_buttonRect.contains(event->position().toPoint())) {
            NotifyParent();
        }
        event->accept();
        return;
    }
    CNBEdit::mouseReleaseEvent(event);
}
