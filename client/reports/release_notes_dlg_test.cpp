// The Build Release Notes dialog without a server: the options it opens
// with and writes back, the product choice by the field's security, the
// selected-only box without an issue list, and its keys.

#include "client/reports/release_notes_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_security.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_release_notes_dlg_test {

using Dlg = CCreateReleaseNotesDlg;
using nb_widget_input::KeyClick;

// Each test first calls Open, which builds the document that Run dereferences, and then calls Run
// with a step holding the checks to make while the dialog is up. What the dialog wrote back is
// checked after Run returns, on the settings object the test passed in by reference.
class ReleaseNotesDlgTest : public ::testing::Test {
protected:
    // The test project's document without a server; each entry is a field,
    // a setting kind and an access level.
    void Open(const std::vector<std::tuple<int32_t, int16_t, int16_t>>& security = {}) {
        // A new document replaces the one before, so a test can call Open again for every case of
        // a table.
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        // The project's lookup tables reach the logon answer by being written to a buffer and read
        // back. Without the rewind the read would not start at the body just written. ASSERT_TRUE
        // returns from the function it stands in, so Open has to stay void.
        ASSERT_TRUE(m_project.lookup.WriteToReqBuffer(wire));
        wire.RewindToBody();
        ASSERT_TRUE(logon.m_lookup.Make().ReadFromReqBuffer(wire));
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        CFieldSecurityList& fields = logon.m_fieldSecurity.Make();
        // With the default empty list no access level is set, and the fields keep whatever a new
        // security list gives them.
        for (const auto& [field, kind, level] : security) {
            fields.SetAccessLevel(field, kind, level);
        }
        ASSERT_TRUE(m_document->OpenDocument(1, logon, nullptr));
    }
    // Runs the dialog on the options with the step; its answer.
    int32_t Run(ReleaseNotesSettings& settings, CNBScriptedModalRunner::Step step) {
        Dlg dialog(*m_document, settings, nullptr);
        // The step is queued before the modal run because NBRunModal returns only when the dialog
        // has ended; queued later, it would come too late to press a button.
        m_runner.Queue(std::move(step));
        return NBRunModal(dialog);
    }
    template <class T>
    static T* Control(QDialog& dialog, int32_t id) {
        // The cast gives null when the control found is not a T, so callers have to name the
        // control's real class.
        return qobject_cast<T*>(NBFindControl(&dialog, id));
    }
    // QPushButton::click does nothing on a disabled button, so a step that ends with Click also
    // relies on the button being enabled.
    static void Click(QDialog& dialog, int32_t id) { Control<QPushButton>(dialog, id)->click(); }

    // The order of these members matters: the client is built from the folder's root, so the
    // folder comes first. Destruction runs backwards, so the document goes while the client and
    // its folder still exist.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    nb_lookup_test::NBTestProject m_project;
    std::unique_ptr<CDBDoc> m_document;
    CNBScriptedModalRunner m_runner;
};

TEST_F(ReleaseNotesDlgTest, FirstUseShowsTheDefaultsAndCancelKeepsThem) {
    Open();
    // This is the object shared by the whole run of the client, not a local one. The defaults
    // checked below hold only while no earlier test has changed it, which is why the other tests
    // pass settings of their own.
    ReleaseNotesSettings& settings = NBGetReleaseNotesSettings();
    const int32_t result = Run(settings, [](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Build Release Notes");
        EXPECT_EQ(Control<CNBEdit>(shown, Dlg::kIdFromVersion)->text(), QString());
        EXPECT_EQ(Control<CNBEdit>(shown, Dlg::kIdThroughVersion)->text(), QString());
        EXPECT_EQ(Control<CNBEdit>(shown, Dlg::kIdPrefix)->text(), QStringLiteral("- "));
        EXPECT_EQ(Control<CNBDropdownDataMenu>(shown, Dlg::kIdFilter)->currentText(),
                  QStringLiteral("Not Filtered"));
        EXPECT_FALSE(Control<QCheckBox>(shown, Dlg::kIdNewestFirst)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(shown, Dlg::kIdBlankLine)->isChecked());
        EXPECT_TRUE(Control<QPushButton>(shown, Dlg::kIdCreateAndSave)->isDefault());
        // The labels' macros are the project's.
        EXPECT_EQ(Control<QLabel>(shown, Dlg::kIdProductLabel)->text(),
                  QStringLiteral("Limit to Product:"));
        EXPECT_EQ(Control<QCheckBox>(shown, Dlg::kIdSelectedOnly)->text(),
                  QStringLiteral("Only include defects selected in defect list"));
        // The edit is changed before the dialog is cancelled, so that the empty version found
        // afterwards shows that Cancel wrote nothing back.
        Control<CNBEdit>(shown, Dlg::kIdFromVersion)->setText(QStringLiteral("9.9"));
        // Help is asked for while the dialog is still open; Escape has to come last because it
        // ends the run.
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, Dlg::kResultCancel);
    EXPECT_TRUE(settings.strFromVersion.IsEmpty());
    // The whole list is compared, so F1 must have opened the help page exactly once.
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"create_release.html"});
}

TEST_F(ReleaseNotesDlgTest, TheButtonsStoreTheControlsAndTextsAreCutTo31Bytes) {
    Open();
    for (const int32_t button : {Dlg::kIdCreateAndSave, Dlg::kIdPreview}) {
        SCOPED_TRACE(button);
        // Fresh settings for each button, so the second pass cannot succeed on values the first
        // one stored.
        ReleaseNotesSettings settings;
        const int32_t result = Run(settings, [button](QDialog& shown) {
            // 40 characters, the euro sign one byte of them.
            Control<CNBEdit>(shown, Dlg::kIdFromVersion)
                ->setText(QString(30, QLatin1Char('a')) + QChar(0x20AC) + QString(9, 'b'));
            Control<CNBEdit>(shown, Dlg::kIdThroughVersion)->setText(QStringLiteral("2.0"));
            Control<CNBEdit>(shown, Dlg::kIdPrefix)->setText(QString(40, QLatin1Char('*')));
            auto* filter = Control<CNBDropdownDataMenu>(shown, Dlg::kIdFilter);
            // The entries are picked by their text, while the checks after the run compare the ids
            // stored for them: "My Open" is filter 1 and "Core" is product 1.
            filter->setCurrentIndex(filter->findText(QStringLiteral("My Open")));
            auto* product = Control<CNBDropdownDataMenu>(shown, Dlg::kIdProduct);
            product->setCurrentIndex(product->findText(QStringLiteral("Core")));
            Control<QCheckBox>(shown, Dlg::kIdNewestFirst)->setChecked(true);
            Control<QCheckBox>(shown, Dlg::kIdBlankLine)->setChecked(true);
            Click(shown, button);
        });
        EXPECT_EQ(result,
                  button == Dlg::kIdPreview ? Dlg::kResultPreview : Dlg::kResultCreateAndSave);
        // The 30 letters and the euro sign, byte 0x80 in Windows-1252, fill the 31 bytes exactly,
        // and the nine b's are cut. Counted in UTF-8 the euro sign would need three bytes, 33 in
        // all, and would not fit.
        EXPECT_EQ(std::string(settings.strFromVersion.GetText()), std::string(30, 'a') + "\x80");
        EXPECT_STREQ(settings.strThroughVersion.GetText(), "2.0");
        EXPECT_EQ(std::string(settings.strPrefix.GetText()), std::string(31, '*'));
        EXPECT_EQ(settings.nFilterId, 1);
        EXPECT_EQ(settings.nProductId, 1);
        EXPECT_TRUE(settings.bNewestFirst);
        EXPECT_TRUE(settings.bBlankLine);
        EXPECT_FALSE(settings.bSelectedOnly);
    }
}

TEST_F(ReleaseNotesDlgTest, TheProductChoiceFollowsTheFieldsSecurity) {
    // Each row gives an access level, whether the product choice is visible and enabled at that
    // level, and the product id expected in the settings after Create and Save.
    const struct {
        int16_t level;
        bool shown;
        bool enabled;
        int32_t stored;
    } cases[] = {
        {kFieldAccessReadWrite, true, true, 1},
        {kFieldAccessReadOnly, true, false, 1},
        // Hidden: no choice, and every product is asked for.
        {kFieldAccessHidden, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Edit's setting kind: the add kind must not count.
        Open({{Dlg::kProductField, kFieldSecurityEdit, c.level},
              {Dlg::kProductField, kFieldSecurityAdd, kFieldAccessHidden}});
        ReleaseNotesSettings settings;
        // Starting from product 1 gives the stored value a meaning: the read-only case must keep 1
        // although its control is disabled, and the hidden case must turn it into 0.
        settings.nProductId = 1;
        Run(settings, [&c](QDialog& shown) {
            auto* product = Control<CNBDropdownDataMenu>(shown, Dlg::kIdProduct);
            // A child widget counts as visible only while its window is shown, so this is read
            // inside the step and not after the run.
            EXPECT_EQ(product->isVisible(), c.shown);
            EXPECT_EQ(Control<QLabel>(shown, Dlg::kIdProductLabel)->isVisible(), c.shown);
            if (c.shown) {
                EXPECT_EQ(product->isEnabled(), c.enabled);
                EXPECT_EQ(product->currentText(), QStringLiteral("Core"));
            }
            Click(shown, Dlg::kIdCreateAndSave);
        });
        EXPECT_EQ(settings.nProductId, c.stored);
    }
}

TEST_F(ReleaseNotesDlgTest, WithoutAnIssueListTheSelectedOnlyBoxIsOffAndStoredOff) {
    Open();
    ReleaseNotesSettings settings;
    // The option starts switched on, so the cleared box and the stored false can only come from
    // the missing issue list.
    settings.bSelectedOnly = true;
    settings.strPrefix = "* ";
    settings.nFilterId = 2;
    Run(settings, [](QDialog& shown) {
        auto* box = Control<QCheckBox>(shown, Dlg::kIdSelectedOnly);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(Control<CNBEdit>(shown, Dlg::kIdPrefix)->text(), QStringLiteral("* "));
        EXPECT_EQ(Control<CNBDropdownDataMenu>(shown, Dlg::kIdFilter)->currentText(),
                  QStringLiteral("All Closed"));
        Click(shown, Dlg::kIdCreateAndSave);
    });
    EXPECT_FALSE(settings.bSelectedOnly);
    // Filter 2 was shown as "All Closed" and left alone, so storing has to give back the same id.
    EXPECT_EQ(settings.nFilterId, 2);
}

}  // namespace nb_release_notes_dlg_test
