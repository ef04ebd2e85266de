// The project options' mail and dictionary pages against both servers as
// make run starts them, offscreen: client A changes the notification
// account's name on Send Mail and adds a custom dictionary word, and B then
// reads both from the server.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <string>
#include <unistd.h>

#include "client/config/config_dialog.h"
#include "client/config/options/db_options_sheet.h"
#include "client/issues/defect_list_window.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/options/option_messages.h"
#include "model/options/db_options.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/window_manager_client.h"

namespace nb_mail_options_test_loopback {

using Mail = CDBOptionsEmailPage;
using Word = CDictionaryAddWordDialog;

// Both values are page positions handed to SetActivePage, while the test fetches the page objects
// through GetEmailPage and GetDictionaryPage. If the sheet's pages are reordered, the numbers must
// follow.
constexpr int32_t kSendMailTab = 2;
constexpr int32_t kDictionaryTab = 9;

class MailOptionsTest : public NBTwoClientWindowSuite {
protected:
    MailOptionsTest() : NBTwoClientWindowSuite("mailopts") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }

    // The options as B reads them, without the lock.
    std::unique_ptr<CNBDbOptions> OptionsSeenByB() {
        // A failed request, an answer of another type and an answer without options all come back
        // as null, so the caller needs one check before it reads anything.
        CNBRequestGetNBDbOptions get;
        std::unique_ptr<CNBRequest> answer;
        if (!m_b.Ask(get, answer, "options")) {
            return nullptr;
        }
        auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
        if (got == nullptr || got->m_options.Get() == nullptr) {
            return nullptr;
        }
        // The options belong to the answer, which is destroyed on return, so the caller gets a
        // clone of its own.
        auto copy = std::make_unique<CNBDbOptions>();
        got->m_options.Get()->Clone(*copy);
        return copy;
    }
};

TEST_F(MailOptionsTest, AMailOptionAndADictionaryWordSavedByAAreReadByB) {
    // The process ID makes both values differ from run to run, so text left on the server by an
    // earlier run is unlikely to satisfy the checks made through B.
    const std::string name = "Notices " + std::to_string(getpid());
    const std::string word = "zorblat" + std::to_string(getpid());
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto& sheet = static_cast<CDBOptionsSheet&>(dialog);
        ASSERT_TRUE(sheet.SetActivePage(kSendMailTab));
        auto* account = qobject_cast<CNBEdit*>(
            NBFindControl(&sheet.GetEmailPage(), Mail::kIdAccountName));
        ASSERT_NE(account, nullptr);
        account->setText(QString::fromStdString(name));
        ASSERT_TRUE(sheet.SetActivePage(kDictionaryTab));
        // This step has to be queued before OnAdd is called, because the dialog for the new word
        // runs modally inside that call and needs its step ready.
        runner.Queue([&](QDialog& add) {
            qobject_cast<CNBEdit*>(NBFindControl(&add, Word::kIdWord))
                ->setText(QString::fromStdString(word));
            qobject_cast<QAbstractButton*>(NBFindControl(&add, kIdOk))->click();
        });
        sheet.GetDictionaryPage().OnAdd();
        sheet.PressOk();
    });
    CDBOptionsSheet sheet(&Doc());
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    // An ASSERT that fails inside a queued step leaves just that lambda, not the test. These two
    // checks show whether the steps were used and the dialogs closed.
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());

    std::unique_ptr<CNBDbOptions> seen = OptionsSeenByB();
    ASSERT_NE(seen, nullptr) << m_b.Failure();
    EXPECT_EQ(seen->GetText(kOptReturnEmailName).GetText(), name);
    EXPECT_TRUE(seen->GetLexiconInfo().GetWords().DoesWordExistInDictionary(word.c_str()));
}

}  // namespace nb_mail_options_test_loopback
