// The events toolbar without a server: icons decoded from checked .bmp
// bytes with the top-left colour transparent, buttons only for events with
// a custom icon, tips by order, the idle throttle, and showing and hiding
// by the event-restriction option.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_event_toolbar.h"
#include "client/issues/event_test_document.h"
#include "client/shell/base/app_base.h"
#include "client/shell/frame/command_table.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_bitmap.h"
#include "common/nb_string.h"
#include "common/registry/program_keys.h"
#include "model/options/db_options.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_event_toolbar_test {

using namespace nb_issue_event_test;

// A 2 x 2 picture, 24 bits, bottom-up rows of 8 bytes: the top-left pixel
// magenta (the transparent colour), the others red, green and blue.
std::vector<unsigned char> TwoByTwoBmp() {
    return {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info
                                                                       // header
        16, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xff, 0x00,
        0xff, 0x00, 0x00, 0, 0,                    // bottom row: green, blue
        0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0, 0,  // top row: magenta, red
    };
}

// The same size in 8-bit run lengths: palette 0 magenta, 1 red; the top
// row magenta then red, the bottom row red.
std::vector<unsigned char> TwoByTwoRunLengthBmp() {
    // clang-format off
    return {
        'B', 'M', 72, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,   // file header, pixels at 62
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,  // info header: 2 x 2, 8 bits,
        1, 0, 0, 0, 10, 0, 0, 0,                          // RLE8 of 10 bytes,
        0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  // 2 colours
        0xff, 0x00, 0xff, 0, 0x00, 0x00, 0xff, 0,         // palette: magenta, red
        2, 1, 0, 0,                                       // bottom: two red, end of line
        1, 0, 1, 1,                                       // top: magenta, red
        0, 1,                                             // end of picture
    };
    // clang-format on
}

CNBBitmap Bitmap(const std::vector<unsigned char>& bytes) {
    CNBBitmap bitmap;
    bitmap.SetName("icon.bmp");
    if (!bytes.empty()) {
        bitmap.Append(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return bitmap;
}

TEST(DefectEventIconTest, DecodesOnlyWhatTheHeaderAndTheBytesAgreeOn) {
    const std::vector<unsigned char> good = TwoByTwoBmp();
    const std::optional<QImage> image = NBDecodeEventIcon(Bitmap(good));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(2, 2));
    EXPECT_EQ(QColor(image->pixel(0, 0)), QColor(255, 0, 255));
    EXPECT_EQ(QColor(image->pixel(1, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image->pixel(0, 1)), QColor(0, 255, 0));

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases = {{"empty", {}}, {"cut pixels", {good.begin(), good.end() - 3}}};
    std::vector<unsigned char> wide = good;
    wide[18] = 0x00;
    wide[19] = 0x40;  // 16384 wide: more than the bytes hold, and too big
    cases.push_back({"claims more pixels", wide});
    std::vector<unsigned char> notBmp = good;
    notBmp[0] = 'P';
    cases.push_back({"no BM", notBmp});
    std::vector<unsigned char> zeroHigh = good;
    zeroHigh[22] = 0;
    cases.push_back({"no height", zeroHigh});
    std::vector<unsigned char> header = good;
    header[14] = 200;  // an info header longer than the file
    cases.push_back({"header past the end", header});
    std::vector<unsigned char> runsPastTheEnd = TwoByTwoRunLengthBmp();
    runsPastTheEnd[10] = 200;  // the pixels start after the file ends
    cases.push_back({"run lengths past the end", runsPastTheEnd});
    for (const Case& c : cases) {
        EXPECT_FALSE(NBDecodeEventIcon(Bitmap(c.bytes)).has_value()) << c.what;
    }

    // Run lengths have no fixed size: the reader decodes them.
    const std::optional<QImage> runs = NBDecodeEventIcon(Bitmap(TwoByTwoRunLengthBmp()));
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(runs->size(), QSize(2, 2));
    EXPECT_EQ(QColor(runs->pixel(0, 0)), QColor(255, 0, 255));
    EXPECT_EQ(QColor(runs->pixel(1, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(runs->pixel(0, 1)), QColor(255, 0, 0));
}

// A window the toolbar takes for an issue list with these enterable events.
class FakeListWindow : public QMdiSubWindow, public CDefectEventSource {
public:
    void GetEnterableEvents(CAdvDynamicArray& ids) override {
        ids.RemoveAllItems();
        for (int32_t id : m_ids) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        ++m_asked;
    }
    std::vector<int32_t> m_ids;
    int m_asked = 0;
};

class ToolbarApp : public CHVWinAppBase {
public:
    explicit ToolbarApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
};

class DefectEventToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_registry.Ok());
        // Close (order 5) and Assign (order 3) carry icons; Resolve an
        // unreadable one; Comment none.
        const CNBBitmap icon = Bitmap(TwoByTwoBmp());
        m_project.Definition(kClose)->GetIcon().CopyFrom(icon);
        m_project.Definition(kAssign)->GetIcon().CopyFrom(icon);
        m_project.Definition(kResolve)->GetIcon().CopyFrom(Bitmap({'B', 'M', 1, 2}));
        m_app.SetDocument(&m_project.Doc());
        m_toolbar.SetClock([this] { return m_now; });
        m_toolbar.RebuildButtons(&m_project.Workflow());
    }
    void TearDown() override { m_app.SetDocument(nullptr); }

    std::vector<int32_t> Commands() const {
        std::vector<int32_t> ids;
        for (QAction* action : m_toolbar.actions()) {
            ids.push_back(action->property(kNBCommandProperty).toInt());
        }
        return ids;
    }
    std::vector<bool> Enabled() const {
        std::vector<bool> on;
        for (QAction* action : m_toolbar.actions()) {
            on.push_back(action->isEnabled());
        }
        return on;
    }
    void SetRestricted(bool on) {
        auto* options = const_cast<CNBDbOptions*>(m_project.Doc().GetProjectOptions());
        options->SetFlag(kOptEnabledEventsOnly, on);
    }

    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    ToolbarApp m_app{m_registry.Root()};
    EventDocument m_project;
    CDefectEventToolbar m_toolbar;
    CDefectEventToolbar::Clock::time_point m_now{};
};

TEST_F(DefectEventToolbarTest, ButtonsOnlyForEventsWithACustomIconByOrder) {
    // Order 3 (Assign) before order 5 (Close); none for Comment or Resolve.
    EXPECT_EQ(Commands(),
              (std::vector<int32_t>{kDefectEventCommandFirst + 3, kDefectEventCommandFirst + 5}));
    ASSERT_EQ(m_toolbar.GetBitmaps().size(), 2U);
    const QImage picture = m_toolbar.GetBitmaps()[0].toImage();
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 255);
    // Turning the icon off takes the button away.
    m_project.Definition(kAssign)->SetIncludeEventIcon(false);
    m_toolbar.RebuildButtons(&m_project.Workflow());
    EXPECT_EQ(Commands(), std::vector<int32_t>{kDefectEventCommandFirst + 5});

    CNBString tip;
    EXPECT_TRUE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 5, tip));
    EXPECT_STREQ(tip.GetText(), "Close");
    EXPECT_FALSE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 4, tip));
    m_toolbar.RebuildButtons(nullptr);
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 5, tip));
}

// Another project open (or none): the buttons of the old one name a
// workflow that went with it, and nothing of it is read.
TEST_F(DefectEventToolbarTest, AWorkflowThatWentWithItsProjectIsNotRead) {
    CNBString tip;
    ASSERT_TRUE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 5, tip));
    EventDocument next;
    m_app.SetDocument(&next.Doc());
    EXPECT_FALSE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 5, tip));
    FakeListWindow list;
    list.m_ids = {kClose, kAssign};
    m_toolbar.UpdateButtons(&list, [](int32_t) { return false; });
    EXPECT_EQ(list.m_asked, 0);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false}));
    m_app.SetDocument(nullptr);
    EXPECT_FALSE(m_toolbar.GetToolTipText(kDefectEventCommandFirst + 5, tip));
}

TEST_F(DefectEventToolbarTest, IdleUpdatesAtMostEvery500Milliseconds) {
    FakeListWindow list;
    list.m_ids = {kClose};
    const auto route = [](int32_t) { return false; };
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_EQ(list.m_asked, 1);
    // Idle updates without a frame see no issue list: they route normally.
    m_toolbar.OnIdleUpdateCmdUI();
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false}));
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true}));
    m_now += std::chrono::milliseconds(499);
    m_toolbar.OnIdleUpdateCmdUI();  // dropped
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true}));
    m_now += std::chrono::milliseconds(1);
    m_toolbar.OnIdleUpdateCmdUI();
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false}));
    // Direct updates are never throttled.
    m_toolbar.UpdateButtons(&list, route);
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_EQ(list.m_asked, 4);
}

TEST_F(DefectEventToolbarTest, TheRestrictionOptionHidesButtonsAndTheBar) {
    FakeListWindow list;
    const auto route = [](int32_t) { return false; };
    m_toolbar.show();
    // Option off: visible with disabled buttons.
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_TRUE(m_toolbar.isVisible());
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false}));
    // Option on, nothing selected: hidden.
    SetRestricted(true);
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_FALSE(m_toolbar.isVisible());
    // One enterable event: only its button shows, the bar again.
    list.m_ids = {kClose};
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_TRUE(m_toolbar.isVisible());
    EXPECT_FALSE(m_toolbar.actions()[0]->isVisible());
    EXPECT_TRUE(m_toolbar.actions()[1]->isVisible());
    // Option off again: every button shows at the next update with one enabled.
    SetRestricted(false);
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_TRUE(m_toolbar.actions()[0]->isVisible());
    EXPECT_TRUE(m_toolbar.actions()[1]->isVisible());
    // Another window: the normal routing decides, the bar follows the option.
    QMdiSubWindow other;
    m_toolbar.UpdateButtons(&other, [](int32_t id) { return id == kDefectEventCommandFirst + 3; });
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_toolbar.isVisible());
    SetRestricted(true);
    m_toolbar.UpdateButtons(&other, route);
    EXPECT_FALSE(m_toolbar.isVisible());
    // No project: hidden.
    m_app.SetDocument(nullptr);
    SetRestricted(false);
    m_toolbar.show();
    m_toolbar.UpdateButtons(&list, route);
    EXPECT_FALSE(m_toolbar.isVisible());
}

}  // namespace nb_defect_event_toolbar_test
