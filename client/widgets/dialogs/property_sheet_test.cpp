#include "client/widgets/dialogs/property_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <string>
#include <vector>

#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"

namespace {

using nb_widget_input::Click;
using nb_widget_input::KeyClick;

// A page over one text of its record; "bad" refuses to be left.
class CTextPage : public CNBPropertyPage {
public:
    CTextPage(const char* caption, std::string& record, std::vector<std::string>& log)
        : CNBPropertyPage(100, caption, QSize(200, 100), caption), m_record(record), m_log(log) {}

    void OnInitDialog() override {
        m_log.push_back(GetCaption().GetText() + std::string(" built"));
        m_pEdit = new QLineEdit(this);
    }
    void DoDataExchange(bool save) override {
        if (save) {
            m_record = m_pEdit->text().toStdString();
        } else {
            m_pEdit->setText(QString::fromStdString(m_record));
        }
    }
    bool OnKillActive() override {
        if (!CNBPropertyPage::OnKillActive()) {
            return false;
        }
        m_log.push_back(GetCaption().GetText() + std::string(" left"));
        return m_record != "bad";
    }
    bool OnQueryCancel() override { return m_bMayCancel; }

    QLineEdit* m_pEdit = nullptr;
    bool m_bMayCancel = true;

private:
    std::string& m_record;
    std::vector<std::string>& m_log;
};

struct SheetFixture {
    std::string first = "one";
    std::string second = "two";
    std::vector<std::string> log;
    CTextPage general{"General", first, log};
    CTextPage mail{"Mail", second, log};
    CNBPropertySheet sheet{"Options"};

    SheetFixture() {
        sheet.AddPage(&general);
        sheet.AddPage(&mail);
        sheet.Prepare();
        nb_widget_input::ShowNow(&sheet);
    }
    void ClickTab(int index) {
        QTabBar* bar = sheet.GetTabControl()->GetTabBar();
        Click(bar, bar->tabRect(index).center());
    }
};

TEST(CNBPropertySheet, PagesAreBuiltWhenFirstShownAndWriteBackWhenLeft) {
    SheetFixture f;
    EXPECT_EQ(f.log, std::vector<std::string>{"General built"});
    EXPECT_EQ(f.general.m_pEdit->text(), "one");
    EXPECT_FALSE(f.mail.IsCreated());

    f.general.m_pEdit->setText("uno");
    f.ClickTab(1);
    EXPECT_EQ(f.sheet.GetActiveIndex(), 1);
    EXPECT_EQ(f.first, "uno");
    EXPECT_EQ(f.mail.m_pEdit->text(), "two");

    // Coming back builds nothing again.
    f.ClickTab(0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"General built", "General left", "Mail built",
                                               "Mail left"}));
}

TEST(CNBPropertySheet, ARemovedPageLosesItsTabAndTheNextOneShows) {
    SheetFixture f;
    f.sheet.RemovePage(&f.general);
    EXPECT_EQ(f.sheet.GetPageCount(), 1);
    EXPECT_EQ(f.sheet.GetTabControl()->GetItemCount(), 1);
    EXPECT_EQ(f.sheet.GetActivePage(), &f.mail);
    EXPECT_TRUE(f.mail.IsCreated());
    EXPECT_EQ(f.general.GetSheet(), nullptr);
    // A page the sheet does not hold changes nothing.
    f.sheet.RemovePage(&f.general);
    EXPECT_EQ(f.sheet.GetPageCount(), 1);
    // Added back after the sheet was prepared: a tab at the end.
    f.sheet.AddPage(&f.general);
    EXPECT_EQ(f.sheet.GetPage(1), &f.general);
}

TEST(CNBPropertySheet, APageThatRefusesKeepsItsTabAndTheSheetOpen) {
    SheetFixture f;
    f.general.m_pEdit->setText("bad");
    f.ClickTab(1);
    EXPECT_EQ(f.sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(f.general.isVisible());
    EXPECT_FALSE(f.sheet.SetActivePage(1));

    f.sheet.GetOkButton()->click();
    EXPECT_TRUE(f.sheet.isVisible());
    f.general.m_pEdit->setText("fine");
    f.sheet.GetOkButton()->click();
    EXPECT_FALSE(f.sheet.isVisible());
    EXPECT_EQ(f.sheet.result(), kIdOk);
    EXPECT_EQ(f.first, "fine");
}

TEST(CNBPropertySheet, CancelAsksEveryBuiltPage) {
    SheetFixture f;
    ASSERT_TRUE(f.sheet.SetActivePage(1));
    f.general.m_bMayCancel = false;
    KeyClick(f.mail.m_pEdit, Qt::Key_Escape);
    EXPECT_TRUE(f.sheet.isVisible());
    f.general.m_bMayCancel = true;
    f.sheet.GetCancelButton()->click();
    EXPECT_FALSE(f.sheet.isVisible());
    EXPECT_EQ(f.sheet.result(), kIdCancel);
}

TEST(CNBPropertySheet, HelpOpensTheActivePagesTopicAndDoModalRunsOnce) {
    CNBDesktopServicesRecorder desktop;
    SheetFixture f;
    f.sheet.GetHelpButton()->click();
    ASSERT_TRUE(f.sheet.SetActivePage(1));
    KeyClick(f.mail.m_pEdit, Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, (std::vector<QString>{"General", "Mail"}));

    // The pages fit inside the tabs; the buttons stand under them, OK first.
    const QRect page = f.mail.geometry();
    EXPECT_GE(page.width(), 200);
    EXPECT_LT(f.sheet.GetOkButton()->x(), f.sheet.GetCancelButton()->x());
    EXPECT_GT(f.sheet.GetOkButton()->y(), f.sheet.GetTabControl()->geometry().bottom());

    CNBScriptedModalRunner runner;
    runner.Queue(
        [](QDialog& dialog) { static_cast<CNBPropertySheet&>(dialog).GetOkButton()->click(); });
    EXPECT_EQ(f.sheet.DoModal(), kIdOk);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "General built"), 1);
}

}  // namespace
