// Screenshot of a record window with two views inside the main window's MDI
// client, after the window grew: the form stretched, the buttons' view kept
// the bottom-right corner.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"

namespace nb_bases_shots {

constexpr int32_t kFormTemplate = 9201;
constexpr int32_t kButtonsTemplate = 9202;

void BuildForm(QWidget& parent) {
    const CNBDialogUnits units(parent.font());
    auto* summaryLabel = new QLabel(QStringLiteral("Summary:"), &parent);
    summaryLabel->setGeometry(units.ToPixels(QRect(7, 9, 50, 8)));
    auto* summary = new QLineEdit(QStringLiteral("Saving a filter loses its sort order"), &parent);
    NBSetControlId(summary, 1001);
    summary->setGeometry(units.ToPixels(QRect(60, 7, 150, 12)));
    auto* notesLabel = new QLabel(QStringLiteral("Notes:"), &parent);
    notesLabel->setGeometry(units.ToPixels(QRect(7, 27, 50, 8)));
    auto* notes = new QPlainTextEdit(
        QStringLiteral("Open the filter list, sort by Priority, save the filter.\n"
                       "Reopened, the list is sorted by Number again."),
        &parent);
    NBSetControlId(notes, 1002);
    notes->setGeometry(units.ToPixels(QRect(60, 25, 150, 50)));
}

void BuildButtons(QWidget& parent) {
    const CNBDialogUnits units(parent.font());
    auto* ok = new QPushButton(QStringLiteral("OK"), &parent);
    NBSetControlId(ok, 1);
    ok->setDefault(true);
    ok->setGeometry(units.ToPixels(QRect(4, 4, 50, 14)));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &parent);
    NBSetControlId(cancel, 2);
    cancel->setGeometry(units.ToPixels(QRect(58, 4, 50, 14)));
}

// A record window's icon: a page with a folded corner.
QIcon PageIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(60, 60, 90));
    painter.setBrush(QColor(250, 250, 240));
    painter.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    painter.drawLine(10, 1, 10, 4);
    painter.drawLine(10, 4, 13, 4);
    painter.setPen(QColor(40, 90, 170));
    for (int y = 6; y <= 12; y += 2) {
        painter.drawLine(5, y, 11, y);
    }
    return QIcon(pixmap);
}

class ShotView : public TView {
public:
    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
};

class ShotWindow : public TWindow {
public:
    ShotWindow() {
        SetViewTemplateId(kFormTemplate);
        SetTitle("Issue 1042: Saving a filter loses its sort order");
        SetIcon(PageIcon());
    }
    TView* GetView() override { return &m_form; }

    ShotView m_form;
    ShotView m_buttons;
};

// The main window of the shot, standing in for the main frame.
class ShotFrame : public QMainWindow, public CNBFrameHost {
public:
    ShotFrame() : m_pArea(new QMdiArea), m_pPrevious(NBSetFrameHost(this)) {
        setCentralWidget(m_pArea);
        setFixedSize(640, 420);
    }
    ~ShotFrame() override { NBSetFrameHost(m_pPrevious); }

    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RemoveEditMenuCommand(int32_t id, bool withSeparator) override {
        (void)id, (void)withSeparator;
    }
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override { (void)ids; }
    bool TakeLastMaximized() override { return false; }

private:
    QMdiArea* m_pArea;
    CNBFrameHost* m_pPrevious;
};

NBShotWidget AnchoredViews() {
    NBRegisterTemplate(kFormTemplate, {"Issue", QSize(217, 100), BuildForm});
    NBRegisterTemplate(kButtonsTemplate, {"Buttons", QSize(112, 22), BuildButtons});
    auto frame = std::make_unique<ShotFrame>();
    auto* window = new ShotWindow;
    NBShotWidget shot(std::move(frame));
    if (!window->Open() ||
        !window->m_buttons.CreateById(kButtonsTemplate, window, TView::kMoveHorizontal,
                                      TView::kMoveVertical)) {
        delete window;
        return shot;
    }
    // The buttons' view goes in the bottom-right corner, the form's last
    // row of dialog units given up to it.
    const QSize client = window->m_form.GetClientSize();
    TView& buttons = window->m_buttons;
    buttons.move(client.width() - buttons.width(), client.height() - buttons.height());
    window->AddView(&buttons);
    window->move(12, 12);
    window->PlaceWindow();
    shot.afterShow = [window](QWidget&) { window->resize(window->size() + QSize(150, 90)); };
    return shot;
}

const NBShotRegistrar kAnchored("shell", "TWindow", "anchored-views", AnchoredViews);

}  // namespace nb_bases_shots
