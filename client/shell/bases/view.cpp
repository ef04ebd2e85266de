/*
 * Builds a view from a registered template and gives it a dialog's keyboard behaviour.
 * CreateByName and CreateById record the template and frame first, then CreateFromTemplate looks
 * the template up and builds its controls into the widget. Enter, Escape and Tab are handled here
 * and act on the view's own controls.
 */
#include "client/shell/bases/view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/view_frame.h"
#include "client/widgets/control_id.h"

namespace nb_view {

// The buttons a dialog presses for Enter and Escape when nothing else is.
constexpr int32_t kIdOkButton = 1;
constexpr int32_t kIdCancelButton = 2;

// The result tells PressDefaultButton whether to go on to its next candidate, so a missing or
// disabled button must answer false.
bool Press(QAbstractButton* button) {
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

}  // namespace nb_view

using namespace nb_view;

TView::TView() = default;

TView::~TView() = default;

bool TView::CreateFromTemplate(int32_t id, const char* name, QWidget* parent,
                               int32_t horizontalAnchor, int32_t verticalAnchor) {
    const CNBTemplate* tmpl = name != nullptr ? NBFindTemplate(name) : NBFindTemplate(id);
    if (tmpl == nullptr || !tmpl->build) {
        m_strTemplateName.clear();
        m_nTemplateId = 0;
        return false;
    }
    // Qt hides a widget when its parent is set, so the view stays unseen until its frame shows it.
    setParent(parent);
    NBBuildTemplate(*tmpl, *this);
    // Taken before the frame can resize the view, so it stays the size the template gave.
    m_naturalSize = size();
    NBSetControlId(this, m_nTemplateId);
    m_nHorizontalAnchor = horizontalAnchor;
    m_nVerticalAnchor = verticalAnchor;
    return true;
}

bool TView::CreateByName(const char* name, TViewFrame* frame, int32_t horizontalAnchor,
                         int32_t verticalAnchor) {
    m_strTemplateName = name != nullptr ? name : "";
    m_nTemplateId = 0;
    m_pFrame = frame;
    // The pointer leads into m_strTemplateName, which CreateFromTemplate clears on failure, so the
    // name must not be read after that.
    return CreateFromTemplate(0, m_strTemplateName.c_str(),
                              frame != nullptr ? frame->GetViewParent() : nullptr, horizontalAnchor,
                              verticalAnchor);
}

bool TView::CreateById(int32_t id, TViewFrame* frame, int32_t horizontalAnchor,
                       int32_t verticalAnchor) {
    m_strTemplateName.clear();
    // Set before the creation because CreateFromTemplate takes the control id from this member,
    // not from its parameter.
    m_nTemplateId = id;
    m_pFrame = frame;
    return CreateFromTemplate(id, nullptr, frame != nullptr ? frame->GetViewParent() : nullptr,
                              horizontalAnchor, verticalAnchor);
}

void TView::Redraw() {
    repaint();
}

void TView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    OnDraw(painter);
}

void TView::keyPressEvent(QKeyEvent* event) {
    // Only keys the focused control left reach the view; the main window's
    // shortcuts were offered the key before the control.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is used up here even when no button could be pressed; with Ctrl or Alt it goes
            // on to the base class.
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                PressDefaultButton();
                return;
            }
            break;
        case Qt::Key_Escape:
            // The view stays: only its button 2 acts, as a dialog's Cancel.
            Press(qobject_cast<QAbstractButton*>(NBFindControl(this, kIdCancelButton)));
            // Passed on, Escape would reach a surrounding QDialog, which rejects on it and so
            // closes the window.
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void TView::PressDefaultButton() {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // A focused button that is disabled or belongs to another view falls through to the default
    // button.
    if (focused != nullptr && isAncestorOf(focused) && Press(focused)) {
        return;
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            Press(button);
            // The first default button ends the search even when it is disabled; button 1 is tried
            // only when there is no default.
            return;
        }
    }
    Press(qobject_cast<QAbstractButton*>(NBFindControl(this, kIdOkButton)));
}

bool TView::focusNextPrevChild(bool next) {
    // The controls that take Tab, in the order they were built.
    QList<QWidget*> chain;
    // Qt's focus chain is a ring through the whole window, so the walk ends when it is back at the
    // view and drops widgets outside it.
    for (QWidget* w = nextInFocusChain(); w != this && w != nullptr; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr) {
            chain.append(w);
        }
    }
    if (chain.isEmpty()) {
        return false;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype target = 0;
    if (at < 0) {
        target = next ? 0 : chain.size() - 1;
    } else {
        // Adding size - 1 steps back without a negative remainder: with three controls, going back
        // from 0 gives (0 + 2) % 3 = 2, and going forward from 2 gives 3 % 3 = 0.
        target = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
