/*
 * Walks the visible descendants of a window and collects texts that do not fit and controls that
 * reach outside an ancestor. NBCheckLayout owns the list of faults and hands each descendant to
 * CLayoutChecker, which picks a text check by widget type and then checks the position. Sizes come
 * from the widget's current geometry, font and style, so the layout must be settled before the
 * call. One control can yield several faults, and NBDescribeLayoutFault turns each into a line of
 * text.
 */
#include "client/widgets/layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>

#include "client/widgets/control_id.h"

namespace {

// A pixel of rounding either way is no fault.
constexpr int kSlack = 1;
// Room a push button keeps on each side of its text for its frame.
constexpr int kButtonPadding = 3;

// The text as shown: "&" marks the mnemonic, "&&" is one "&".
QString ShownText(const QString& text) {
    // "&File" becomes "File" and "Save && Exit" becomes "Save & Exit". An "&" at the very end has
    // nothing to mark and is kept.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size()) {
            ++at;
        }
        shown += text[at];
    }
    return shown;
}

QString Across(int needed, int has) {
    return QStringLiteral("needs %1 pixels across, has %2").arg(needed).arg(has);
}

QString Down(int needed, int has) {
    return QStringLiteral("needs %1 pixels down, has %2").arg(needed).arg(has);
}

// Holds a reference to the caller's list, which must outlive the checker.
class CLayoutChecker {
public:
    explicit CLayoutChecker(std::vector<NBLayoutFault>& faults) : m_faults(faults) {}

    void Check(const QWidget& control) {
        if (auto* label = qobject_cast<const QLabel*>(&control)) {
            CheckLabel(*label);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
            CheckButton(*button);
        } else if (auto* tabs = qobject_cast<const QTabBar*>(&control)) {
            CheckTabs(*tabs);
        }
        // Runs for every type, whatever the text check found, so a control can be reported for its
        // text and its place.
        CheckInsideParent(control);
    }

private:
    void Add(const QWidget& control, const QString& text, const QString& problem) {
        // The class name comes from the meta object, so a subclass without Q_OBJECT is reported
        // under its base class.
        m_faults.push_back({NBGetControlId(&control),
                            QString::fromLatin1(control.metaObject()->className()), text, problem});
    }

    void CheckLabel(const QLabel& label) {
        const QString text = label.text();
        // Plain font metrics cannot measure markup, and a pixmap label has no text to measure. For
        // AutoText the label itself decides by mightBeRichText, so the same test is used here.
        if (text.isEmpty() || !label.pixmap().isNull() ||
            (label.textFormat() == Qt::RichText ||
             (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))) {
            return;
        }
        // QLabel treats "&" as a mnemonic mark just when it has a buddy; otherwise the character
        // is drawn and must be measured.
        const QString shown = label.buddy() != nullptr ? ShownText(text) : text;
        // contentsRect already leaves out the frame; the label's margin comes off each side as
        // well.
        const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                         -label.margin(), -label.margin());
        const QFontMetrics metrics = label.fontMetrics();
        if (label.wordWrap()) {
            // The width is fixed to the room and the height is practically unbounded, so the
            // result is the height the wrapped text would take.
            const int needed =
                metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, shown)
                    .height();
            if (needed > room.height() + kSlack) {
                Add(label, shown, Down(needed, room.height()));
            }
            return;
        }
        // Newlines count as line breaks here, so the width is that of the longest line.
        const QSize needed = metrics.size(0, shown);
        if (needed.width() > room.width() + kSlack) {
            Add(label, shown, Across(needed.width(), room.width()));
        } else if (metrics.height() > room.height() + kSlack) {
            // One line's height is enough; the lines below may be scrolled to.
            Add(label, shown, Down(metrics.height(), room.height()));
        }
    }

    void CheckButton(const QAbstractButton& button) {
        const QString shown = ShownText(button.text());
        // A button with just an icon has no text to cut and is not measured.
        if (shown.isEmpty()) {
            return;
        }
        const QStyle& style = *button.style();
        int needed = button.fontMetrics().horizontalAdvance(shown);
        if (!button.icon().isNull()) {
            needed += button.iconSize().width() + 4;
        }
        // Check boxes and radio buttons draw an indicator beside the text, and its size and
        // spacing depend on the style.
        if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
            needed += style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button) +
                      style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
        } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
            needed += style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button) +
                      style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button);
        } else if (qobject_cast<const QPushButton*>(&button) != nullptr) {
            // Text 60 wide needs 66: a button 65 wide passes within the slack, one 64 wide is
            // reported.
            needed += 2 * kButtonPadding;
        } else {
            // Other button types, such as tool buttons, are not measured for text.
            return;
        }
        if (needed > button.width() + kSlack) {
            Add(button, shown, Across(needed, button.width()));
        }
    }

    // Every tab lies inside the strip and the strip's parent, and shows its
    // whole text.
    void CheckTabs(const QTabBar& tabs) {
        const QWidget* parent = tabs.parentWidget();
        for (int index = 0; index < tabs.count(); ++index) {
            if (!tabs.isTabVisible(index)) {
                continue;
            }
            const QRect place = tabs.tabRect(index);
            const QString shown = ShownText(tabs.tabText(index));
            // tabRect is in the strip's coordinates; adding the strip's position makes it
            // comparable with the parent's rectangle.
            const QRect inParent = place.translated(tabs.pos());
            // Growing the rectangles by the slack lets a tab stick out one pixel on any side.
            if (!tabs.rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(place) ||
                (parent != nullptr &&
                 !parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inParent))) {
                const QRect strip = tabs.geometry();
                Add(tabs, shown,
                    QStringLiteral(
                        "the tab (%1,%2 %3x%4) reaches past the strip (%5,%6 %7x%8 in %9x%10)")
                        .arg(place.x())
                        .arg(place.y())
                        .arg(place.width())
                        .arg(place.height())
                        .arg(strip.x())
                        .arg(strip.y())
                        .arg(strip.width())
                        .arg(strip.height())
                        .arg(parent != nullptr ? parent->width() : 0)
                        .arg(parent != nullptr ? parent->height() : 0));
                // A misplaced tab gets this one fault and its text is not measured.
                continue;
            }
            int wanted = tabs.fontMetrics().horizontalAdvance(shown) +
                         tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
            if (!tabs.tabIcon(index).isNull()) {
                wanted += tabs.iconSize().width() + 4;
            }
            // On west and east strips the text runs along the tab's height, so that is the extent
            // it has to fit.
            const bool vertical =
                tabs.shape() == QTabBar::RoundedWest || tabs.shape() == QTabBar::RoundedEast ||
                tabs.shape() == QTabBar::TriangularWest || tabs.shape() == QTabBar::TriangularEast;
            const int needed = wanted;
            const int has = vertical ? place.height() : place.width();
            if (!shown.isEmpty() && needed > has + kSlack) {
                Add(tabs, shown, vertical ? Down(needed, has) : Across(needed, has));
            }
        }
    }

    // The control lies inside its parent and every ancestor up to the window
    // or the scroll area that shows it.
    void CheckInsideParent(const QWidget& control) {
        // Plain container widgets are skipped; the controls within them are still checked on their
        // own.
        if (control.isWindow() || !IsControl(control)) {
            return;
        }
        QRect place = control.geometry();
        // At each step place is in the coordinates of parent. The walk ends before a viewport is
        // tested, because content may extend past it.
        for (const QWidget* parent = control.parentWidget();
             parent != nullptr && !IsViewport(*parent); parent = parent->parentWidget()) {
            if (!parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(place)) {
                Add(control, ControlText(control),
                    QStringLiteral("lies outside %1 (%2,%3 %4x%5 in %6x%7)")
                        .arg(parent == control.parentWidget()
                                 ? QStringLiteral("its parent")
                                 : QString::fromLatin1(parent->metaObject()->className()))
                        .arg(place.x())
                        .arg(place.y())
                        .arg(place.width())
                        .arg(place.height())
                        .arg(parent->width())
                        .arg(parent->height()));
                // The first ancestor that is overrun ends the walk, so a control gets at most one
                // fault of this kind.
                return;
            }
            // A window's position is relative to the screen, so the walk must stop before adding
            // it.
            if (parent->isWindow()) {
                return;
            }
            // Converts to the next ancestor's coordinates: a control at (5, 6) in a frame at (20,
            // 30) becomes (25, 36).
            place.translate(parent->pos());
        }
    }

    // What a scroll area holds may be larger than what it shows.
    static bool IsViewport(const QWidget& widget) {
        if (widget.property(kNBScrollsItsChildren).toBool()) {
            return true;
        }
        auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
        // Just the viewport ends the walk; any other child of the scroll area is still held to the
        // area's rectangle.
        return area != nullptr && area->viewport() == &widget;
    }

    static bool IsControl(const QWidget& widget) {
        return qobject_cast<const QLabel*>(&widget) != nullptr ||
               qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
               qobject_cast<const QLineEdit*>(&widget) != nullptr ||
               qobject_cast<const QComboBox*>(&widget) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
               qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr ||
               qobject_cast<const QGroupBox*>(&widget) != nullptr ||
               qobject_cast<const QTabBar*>(&widget) != nullptr;
    }

    // Types other than labels and buttons give an empty text, which the description then leaves
    // out.
    static QString ControlText(const QWidget& control) {
        if (auto* label = qobject_cast<const QLabel*>(&control)) {
            return label->text();
        }
        if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
            return ShownText(button->text());
        }
        return QString();
    }

    std::vector<NBLayoutFault>& m_faults;
};

}  // namespace

// Covers descendants at any depth but not the given widget itself. isVisible() is false while an
// ancestor is hidden, so a window that has not been shown yields an empty list.
std::vector<NBLayoutFault> NBCheckLayout(const QWidget& window) {
    std::vector<NBLayoutFault> faults;
    CLayoutChecker checker(faults);
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Hidden, or shown in a window of its own (a drop-down's list).
        if (!control->isVisible() || control->window() != window.window()) {
            continue;
        }
        checker.Check(*control);
    }
    return faults;
}

QString NBDescribeLayoutFault(const NBLayoutFault& fault) {
    // Without an id the line starts with the class name alone, as in: QLabel "Name": needs 52
    // pixels across, has 40.
    QString described =
        fault.controlId != 0
            ? QStringLiteral("control %1 (%2)").arg(fault.controlId).arg(fault.className)
            : fault.className;
    if (!fault.text.isEmpty()) {
        described += QStringLiteral(" \"") + fault.text + u'"';
    }
    return described + QStringLiteral(": ") + fault.problem;
}
