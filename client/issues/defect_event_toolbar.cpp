// The events toolbar: a button per active event with a custom icon, and the
// update that enables and hides them for the active window.

#include "client/issues/defect_event_toolbar.h"

#include <algorithm>
#include <cstring>

#include <QAction>
#include <QBitmap>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMdiSubWindow>

#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/window_factory.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "common/nb_string.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// The header's sizes: file header 14 bytes, then the info header's size.
constexpr int32_t kToolbarBmpFileHeader = 14;
// The short header with 16-bit sizes. Together with the file header it makes 26 bytes, the least
// an icon may have.
constexpr int32_t kToolbarBmpCoreHeader = 12;
// A lower bound: longer headers pass as well, because they keep the fields read here in the same
// places.
constexpr int32_t kToolbarBmpInfoHeader = 40;
constexpr uint32_t kToolbarBmpRle8 = 1;
constexpr uint32_t kToolbarBmpRle4 = 2;
// An event icon is small; a picture claiming more is refused unread.
constexpr int64_t kToolbarIconMaxSide = 1024;
// In megabytes, for QImageReader. The largest accepted picture, 1024 x 1024 at 4 bytes a pixel,
// takes 4 MB and fits.
constexpr int kToolbarAllocationLimitMb = 8;
constexpr int32_t kToolbarTipChars = 255;

// Goes from the last byte to the first, so the bytes 0x00 0x40 give 0x4000, or 16384. The caller
// must make sure that the bytes exist and ask for 4 at most.
uint32_t ToolbarLittle(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// The highest order: with deleted definitions the orders have gaps.
int32_t ToolbarLastOrder(const CEventDefinitionList* events) {
    int32_t last = 0;
    // The list counts from 1. A null list skips the loop and gives 0, so no button is built.
    for (uint32_t i = 1; events != nullptr && i <= events->GetCount(); ++i) {
        last = std::max(last, events->GetAt(static_cast<int32_t>(i))->GetOrder());
    }
    // Capped at 1000, so that no button gets a command beyond the event range.
    return std::min(last, kDefectEventCommandLast - kDefectEventCommandFirst);
}

// Returns null for a missing workflow or list, a gap in the orders and a deleted event, so callers
// have one test to make.
const CEventDefinition* ToolbarEventByOrder(const CWorkflow* workflow, int32_t order) {
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    const auto* definition = events != nullptr
                                 ? static_cast<const CEventDefinition*>(events->FindByOrder(order))
                                 : nullptr;
    return definition != nullptr && !definition->IsDeleted() ? definition : nullptr;
}

}  // namespace

// The sizes are read from the header by hand and compared with the byte count before Qt decodes
// anything, so a false size is refused before memory is set aside for it.
std::optional<QImage> NBDecodeEventIcon(const CNBBitmap& bitmap) {
    const auto* bytes = static_cast<const unsigned char*>(bitmap.GetData());
    const int64_t count = bitmap.GetSize();
    // The 26-byte minimum covers the reads of the short header, whose last field ends at byte 26.
    if (bytes == nullptr || count < kToolbarBmpFileHeader + kToolbarBmpCoreHeader ||
        bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    // Kept in 64 bits, like the sizes below, so that the sums and products of 32-bit header values
    // cannot overflow.
    const int64_t offset = ToolbarLittle(bytes + 10, 4);
    const int64_t header = ToolbarLittle(bytes + kToolbarBmpFileHeader, 4);
    int64_t width = 0;
    int64_t height = 0;
    int64_t bits = 0;
    bool runLength = false;
    if (header == kToolbarBmpCoreHeader) {
        width = ToolbarLittle(bytes + 18, 2);
        height = ToolbarLittle(bytes + 20, 2);
        bits = ToolbarLittle(bytes + 24, 2);
    } else if (header >= kToolbarBmpInfoHeader && count >= kToolbarBmpFileHeader + header) {
        // These two are signed: a negative height marks rows stored from the top down, and its
        // sign is dropped below.
        width = static_cast<int32_t>(ToolbarLittle(bytes + 18, 4));
        height = static_cast<int32_t>(ToolbarLittle(bytes + 22, 4));
        bits = ToolbarLittle(bytes + 28, 2);
        const uint32_t compression = ToolbarLittle(bytes + 30, 4);
        // Run-length pixels have no size the header fixes: the reader checks
        // them under its allocation limit. Other compressions are refused.
        runLength = (compression == kToolbarBmpRle8 && bits == 8) ||
                    (compression == kToolbarBmpRle4 && bits == 4);
        // A depth of 0 is not in the list of accepted depths, so the check below turns the picture
        // away.
        if (compression != 0 && compression != 3 && !runLength) {
            bits = 0;
        }
    } else {
        return std::nullopt;
    }
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > kToolbarIconMaxSide || height > kToolbarIconMaxSide ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    // Rows are padded to whole groups of 4 bytes. A width of 2 at 24 bits is 48 bits: (48 + 31) /
    // 32 = 2 groups, or 8 bytes.
    const int64_t stride = ((width * bits + 31) / 32) * 4;
    const int64_t pixelBytes = runLength ? 1 : stride * height;
    // The pixels may not start inside the headers or end after the data. A 2 x 2 picture at 24
    // bits with offset 54 needs 54 + 16 = 70 bytes. For run lengths just the first pixel byte has
    // to exist.
    if (offset < kToolbarBmpFileHeader + header || offset + pixelBytes > count) {
        return std::nullopt;
    }
    QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "bmp");
    reader.setAllocationLimit(kToolbarAllocationLimitMb);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    return image;
}

CDefectEventToolbar::CDefectEventToolbar(QWidget* parent)
    : CNBEventToolbarBase(QStringLiteral("Event Toolbar"), parent), m_clock(&Clock::now) {
    setIconSize(QSize(16, 16));
}

// The workflow is not owned here, so the pointer is dropped and not deleted.
CDefectEventToolbar::~CDefectEventToolbar() {
    DeleteBitmaps();
    m_pWorkflow = nullptr;
}

void CDefectEventToolbar::DeleteBitmaps() {
    m_bitmaps.clear();
}

// Throws away the old buttons and builds new ones in rising order of the events. A null workflow
// leaves the bar empty. Action pointers taken before the call are invalid after it.
void CDefectEventToolbar::RebuildButtons(const CWorkflow* workflow) {
    m_pWorkflow = workflow;
    const QList<QAction*> old = actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        // removeAction merely detaches the action; without the delete it would live on as a child
        // of the toolbar.
        removeAction(old[i]);
        delete old[i];
    }
    DeleteBitmaps();
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    const int32_t last = ToolbarLastOrder(events);
    for (int32_t order = 1; order <= last; ++order) {
        const CEventDefinition* definition = ToolbarEventByOrder(workflow, order);
        if (definition == nullptr || !definition->IsActive() || !definition->IsIncludeEventIcon() ||
            definition->GetIcon().GetSize() <= 0) {
            continue;
        }
        const std::optional<QImage> image = NBDecodeEventIcon(definition->GetIcon());
        // An icon that cannot be decoded costs the event its button, but the remaining events
        // still get theirs.
        if (!image) {
            continue;
        }
        QPixmap picture = QPixmap::fromImage(*image);
        // The top-left pixel's colour is the transparent one.
        picture.setMask(
            QBitmap::fromImage(image->createMaskFromColor(image->pixel(0, 0), Qt::MaskInColor)));
        // Order 3 gives command 33078. The property set below is how the updates find the event of
        // a button again.
        const int32_t command = kDefectEventCommandFirst + order;
        QAction* action = addAction(QIcon(picture), QString());
        action->setProperty(kNBCommandProperty, command);
        action->setData(order);
        action->setEnabled(true);
        // The frame is looked up at the click, not stored. Under a parent that is not a main frame
        // the click does nothing.
        connect(action, &QAction::triggered, this, [this, command] {
            if (auto* frame = dynamic_cast<CMainFrame*>(parentWidget())) {
                frame->RouteCommand(command);
            }
        });
        m_bitmaps.push_back(picture);
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(parentWidget())) {
        frame->RefitControlBar(this);
    }
}

// The stored workflow pointer is compared with the open project's before anything is read through
// it. If both are null, the lookup by order returns null.
const CEventDefinition* CDefectEventToolbar::FindButtonEvent(int32_t command) const {
    // A workflow the open project no longer holds went with its project.
    CHVWinAppBase* app = NBGetAppBase();
    const auto* document =
        app != nullptr ? dynamic_cast<const CDBDoc*>(app->GetDocument()) : nullptr;
    if (document == nullptr || document->GetWorkflow() != m_pWorkflow) {
        return nullptr;
    }
    return ToolbarEventByOrder(m_pWorkflow, command - kDefectEventCommandFirst);
}

// The id is the button's command. When it returns false, the text is left as it was.
bool CDefectEventToolbar::GetToolTipText(int32_t id, CNBString& text) const {
    const CEventDefinition* definition = FindButtonEvent(id);
    if (definition == nullptr) {
        return false;
    }
    std::string name(definition->GetName().GetText());
    if (name.size() > static_cast<size_t>(kToolbarTipChars)) {
        name.resize(kToolbarTipChars);
    }
    text.Assign(name.c_str());
    return true;
}

void CDefectEventToolbar::OnIdleUpdateCmdUI() {
    const Clock::time_point now = m_clock();
    // The first call runs because no time is stored yet. After a pass at 0 ms, a call at 499 ms is
    // dropped and one at 500 ms runs.
    if (m_lastIdle && now - *m_lastIdle < std::chrono::milliseconds(kIdleIntervalMs)) {
        return;
    }
    // Stored just for passes that run, so dropped calls do not put off the next one.
    m_lastIdle = now;
    OnUpdateCmdUI(dynamic_cast<CMainFrame*>(parentWidget()), true);
}

void CDefectEventToolbar::OnUpdateCmdUI(CMainFrame* frame, bool disableIfNoHandler) {
    (void)disableIfNoHandler;
    // Without a frame there is no active child and the route answers false, so existing buttons
    // end up disabled.
    UpdateButtons(frame != nullptr ? frame->GetActiveChild() : nullptr, [frame](int32_t id) {
        return frame != nullptr && frame->QueryCommand(id).bEnabled;
    });
}

// Without a project or buttons the bar hides. An issue list or issue window decides event by
// event; with other windows the route decides.
void CDefectEventToolbar::UpdateButtons(QMdiSubWindow* activeChild,
                                        const std::function<bool(int32_t)>& route) {
    CHVWinAppBase* app = NBGetAppBase();
    auto* document = app != nullptr ? dynamic_cast<CDBDoc*>(app->GetDocument()) : nullptr;
    if (document == nullptr) {
        hide();
        return;
    }
    auto* list = dynamic_cast<CDefectEventSource*>(activeChild);
    auto* issue = dynamic_cast<CDefectViewWindow*>(activeChild);
    const CNBDbOptions* options = document->GetProjectOptions();
    const bool restricted = options != nullptr && options->GetFlag(kOptEnabledEventsOnly);
    const QList<QAction*> buttons = actions();
    if (buttons.isEmpty()) {
        hide();
        return;
    }
    // A workflow that is null or not the open project's takes this path too, so its definitions
    // are not read. An empty route disables the buttons.
    if ((list == nullptr && issue == nullptr) || m_pWorkflow == nullptr ||
        m_pWorkflow != document->GetWorkflow()) {
        for (QAction* button : buttons) {
            button->setEnabled(route && route(button->property(kNBCommandProperty).toInt()));
        }
        setVisible(!restricted);
        m_bArrangedByOption = restricted;
        return;
    }
    CAdvDynamicArray enterable(4);
    // The list is asked once per update, and its answer serves all the buttons.
    if (list != nullptr) {
        list->GetEnterableEvents(enterable);
    }
    int32_t enabled = 0;
    for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
        const CEventDefinition* definition =
            FindButtonEvent(buttons[i]->property(kNBCommandProperty).toInt());
        bool on = false;
        if (definition != nullptr) {
            // FindValue gives 0 when the id is not in the list. An issue window is asked about
            // each event separately.
            on = list != nullptr ? enterable.FindValue(definition->GetRecordID()) != 0
                                 : issue->View().IsEventValidForIssue(definition);
        }
        buttons[i]->setEnabled(on);
        enabled += on ? 1 : 0;
    }
    // With the option off, no arrangement to undo and the bar on screen, the enabled states were
    // all there was to update.
    if (!restricted && !m_bArrangedByOption && isVisible()) {
        return;
    }
    m_bArrangedByOption = restricted;
    if (enabled > 0) {
        for (QAction* button : buttons) {
            // With the option on, disabled buttons disappear: if just Close can be entered, Assign
            // is hidden. With it off, the condition shows each button.
            button->setVisible(!(restricted && !button->isEnabled()));
        }
        // Showing or hiding buttons changes the room the bar needs, so the frame fits it again.
        if (auto* frame = dynamic_cast<CMainFrame*>(parentWidget())) {
            frame->RefitControlBar(this);
        }
        show();
    } else {
        setVisible(!restricted);
    }
}

// Stores a creator and builds nothing yet. The new toolbar belongs to the parent it is given, as
// Qt children do.
void NBRegisterDefectEventToolbar() {
    NBGetWindowFactory().SetEventToolbarCreator(
        [](QWidget* parent) -> QToolBar* { return new CDefectEventToolbar(parent); });
}
