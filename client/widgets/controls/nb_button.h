#pragma once
// The push button of the dialogs and record windows, drawn through the
// themed push-button panel in its state (normal, hot, pressed, disabled,
// default), tracking the mouse for the hot look. An icon stands at x = 3,
// centred, with the text from x = 22; without an icon the text is centred.
// A pushed button draws its text one pixel right and down.
//
// The check-box kind is the automatic check box of the dialogs: it toggles
// on a click or the space bar, never takes Enter, and draws the themed check
// box with its text beside it.
//
//     auto* next = new CNBButton(view);
//     next->SetIcon(kNextIconId);             // false leaves it without icon
//     auto* box = new CNBButton(page, CNBButton::Kind::kCheckBox);
//     box->SetCheck(1);

#include <cstdint>

#include <QIcon>
#include <QPushButton>

#include "client/widgets/controls/windows_theme.h"
#include "client/widgets/layout/nb_location.h"

class CNBButton : public QPushButton, public CNBLocation {
    Q_OBJECT

public:
    enum class Kind { kPushButton, kCheckBox };

    explicit CNBButton(QWidget* parent = nullptr, Kind kind = Kind::kPushButton);

    Kind GetKind() const { return m_kind; }

    // Loads the icon of that id from the resources; without one the button
    // is left without icon and the answer is false.
    bool SetIcon(int32_t iconId);
    void SetIcon(const QIcon& icon);
    bool HasIcon() const { return !m_icon.isNull(); }

    // A multi-line button keeps the standard look, and a default one stops
    // being the default button.
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const { return m_bMultiLine; }

    bool IsHot() const { return m_bHot; }

    // Check-box kind: 0 unchecked, 1 checked, 2 partly checked (only after
    // SetCheck(2); a click from there checks the box).
    int32_t GetCheck() const { return m_bPartlyChecked ? 2 : (isChecked() ? 1 : 0); }
    void SetCheck(int32_t check);

    // The administration program draws icon buttons with the icon at (5, 3)
    // and the text from x = 38 in a bold 9-point font; a process-wide choice.
    static void SetAdministrationIconLook(bool administrationLook);

    // The push-button state: disabled wins over pressed, pressed over hot,
    // hot over default.
    static int32_t PushButtonState(bool enabled, bool focused, bool hot, bool pressed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintPushButton(QPainter& painter);
    void PaintCheckBox(QPainter& painter);
    void nextCheckState() override;

    Kind m_kind;
    QIcon m_icon;
    CHVWindowsTheme m_theme;
    bool m_bHot = false;
    bool m_bMultiLine = false;
    bool m_bPartlyChecked = false;
};
