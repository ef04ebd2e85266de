// The Server page's typing and leaving rules, its range checks and the
// local administrator's password pairs, on a sheet filled by hand.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/options/option_server_page.h"

namespace {

// The three refusals are compared as whole strings with what the recorder took, so a changed word
// or line break in the page's message fails ThePasswordPairs.
constexpr char kReserved[] =
    "The entered password is a reserved password and cannot be used.\r\nPlease enter a new "
    "password.";
constexpr char kRetype[] = "You must retype and confirm the password for security purposes.";
constexpr char kMismatch[] =
    "The entered password is not the same as the confirmed password.\r\nMake sure you have typed "
    "in the correct password to confirm the password.";

// The page is built on the first Page() or Field() call, so a test that needs other loaded values
// changes m_sheet before that call. m_pPage is declared after m_sheet and is therefore destroyed
// before it, which the page needs because it is constructed on a reference to the sheet.
class OptionServerPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sheet.m_pOptions = std::make_unique<CServerDbOptions>();
        CServerDbOptions& options = *m_sheet.m_pOptions;
        options.m_nWebTimeout = 20;
        options.m_nSoapTimeout = 30;
        options.m_strWebWelcome = "Welcome";
        options.m_bUseCipher = true;
        // What the load brings for a stored password.
        options.m_strLocalAdminPassword = PasswordPlaceholder;
        // 60000 does not fit an int16_t and is held as 60000 - 65536 = -5536. The port field has
        // to read it back as unsigned to show 60000.
        m_sheet.m_nServerPort = static_cast<int16_t>(60000);
        m_sheet.m_bWebInterface = true;
    }

    COptionServer& Page() {
        if (!m_pPage) {
            m_pPage = std::make_unique<COptionServer>(m_sheet);
            m_pPage->EnsureCreated();
            nb_widget_input::ShowNow(m_pPage.get());
        }
        return *m_pPage;
    }
    // Gives null when the id belongs to no line edit. The helpers and tests use the result
    // unchecked, so they pass only ids of text fields.
    QLineEdit* Field(int32_t id) { return qobject_cast<QLineEdit*>(NBFindControl(&Page(), id)); }
    // As typed: the whole text replaced, key by key.
    QString TypeInto(int32_t id, const char* text) {
        QLineEdit* field = Field(id);
        field->setFocus();
        // The Delete key empties the field first, so each new character meets the typing rule on a
        // growing text: "70000" passes as 7, 70, 700 and 7000 and is clamped only at the last key.
        // An empty text just leaves the field empty.
        field->selectAll();
        nb_widget_input::KeyClick(field, Qt::Key_Delete);
        nb_widget_input::KeyClicks(field, QString::fromLatin1(text));
        return field->text();
    }
    // Delivers the focus-out event directly, so the leaving rule has run when this returns. No
    // other widget takes the focus.
    void Leave(int32_t id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Field(id), &out);
    }

    CNBMessageBoxRecorder m_boxes;
    COptionDlg m_sheet{nullptr};
    std::unique_ptr<COptionServer> m_pPage;
};

TEST_F(OptionServerPageTest, TheTypingRuleClampsANumberAsItIsTyped) {
    struct Case {
        const char* text;
        int32_t maximum;
        int32_t digits;
        const char* shown;
    };
    // The last number is a length limit that works apart from the value: "00010" is only 10, but
    // its 5 characters exceed 4, so it becomes "1440". "00000" is within 5 characters and is
    // judged by its value, 0, so it becomes "1". "3" stays although a logout field needs at least
    // 5, because the typing rule knows no such minimum.
    const Case cases[] = {
        {"70000", 65535, 5, "65535"}, {"0", 65535, 5, "1"},
        {"00000", 65535, 5, "1"},     {"123456", 65535, 5, "65535"},
        {"65535", 65535, 5, "65535"}, {"5100", 65535, 5, "5100"},
        {"", 65535, 5, ""},           {"1441", 1440, 4, "1440"},
        {"3", 1440, 4, "3"},          {"00010", 1440, 4, "1440"},
        {"0", 1440, 4, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(COptionServer::ClampTyped(QString::fromLatin1(c.text), c.maximum, c.digits),
                  QString::fromLatin1(c.shown))
            << c.text;
    }
    // In the fields themselves, at once.
    EXPECT_EQ(TypeInto(COptionServer::kIdPort, "70000"), "65535");
    EXPECT_EQ(TypeInto(COptionServer::kIdPort, "0"), "1");
    EXPECT_EQ(TypeInto(COptionServer::kIdWebLogout, "2000"), "1440");
    EXPECT_EQ(TypeInto(COptionServer::kIdSoapLogout, "0"), "1");
    // The letter is dropped and the digits around it stay, giving 81 and not a refused or emptied
    // field.
    EXPECT_EQ(TypeInto(COptionServer::kIdPort, "8a1"), "81") << "digits only";
}

TEST_F(OptionServerPageTest, LeavingALogoutFieldPullsItIntoFiveTo1440) {
    // Raising 3 to 5 during typing would make 30 impossible to enter, since its first digit is
    // already below the minimum.
    EXPECT_EQ(TypeInto(COptionServer::kIdWebLogout, "3"), "3") << "not while typing";
    Leave(COptionServer::kIdWebLogout);
    EXPECT_EQ(Field(COptionServer::kIdWebLogout)->text(), "5");
    TypeInto(COptionServer::kIdSoapLogout, "4");
    Leave(COptionServer::kIdSoapLogout);
    EXPECT_EQ(Field(COptionServer::kIdSoapLogout)->text(), "5");
    // An empty text survives the typing rule but not the leaving rule, which puts 5 in its place.
    TypeInto(COptionServer::kIdSoapLogout, "");
    Leave(COptionServer::kIdSoapLogout);
    EXPECT_EQ(Field(COptionServer::kIdSoapLogout)->text(), "5");
    TypeInto(COptionServer::kIdWebLogout, "600");
    Leave(COptionServer::kIdWebLogout);
    EXPECT_EQ(Field(COptionServer::kIdWebLogout)->text(), "600");
    // The check comes before the save, as when a page is left. Both fields are in range by now, so
    // 600 and 5 reach the record, and the pulled-in values have raised no box.
    EXPECT_TRUE(Page().DataExchange());
    Page().SaveControls();
    EXPECT_EQ(m_sheet.m_pOptions->m_nWebTimeout, 600);
    EXPECT_EQ(m_sheet.m_pOptions->m_nSoapTimeout, 5);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(OptionServerPageTest, OpensWithTheLoadedValuesAndThePlaceholder) {
    EXPECT_EQ(Field(COptionServer::kIdPort)->text(), "60000") << "the wire's int16, unsigned";
    EXPECT_EQ(Field(COptionServer::kIdWebLogout)->text(), "20");
    EXPECT_EQ(Field(COptionServer::kIdSoapLogout)->text(), "30");
    EXPECT_EQ(Field(COptionServer::kIdWelcome)->text(), "Welcome");
    EXPECT_EQ(Field(COptionServer::kIdPassword)->text(), "********");
    EXPECT_EQ(Field(COptionServer::kIdPassword)->echoMode(), QLineEdit::Password);
    // The placeholder with an empty confirmation is the pair that means an unchanged password, so
    // the page has to open in exactly this state to pass Validate.
    EXPECT_TRUE(Field(COptionServer::kIdConfirmation)->text().isEmpty());
    EXPECT_EQ(Page().focusWidget(), Field(COptionServer::kIdPort));
    // Untouched, the page hands back what it was given.
    ASSERT_TRUE(Page().Validate());
    // Validate has taken the controls into the record first, so these lines check a round trip
    // through the fields: the text "60000" has to return to the same negative int16_t.
    EXPECT_EQ(m_sheet.m_nServerPort, static_cast<int16_t>(60000));
    EXPECT_EQ(m_sheet.m_pOptions->m_nWebTimeout, 20);
    EXPECT_STREQ(m_sheet.m_pOptions->m_strWebWelcome.GetText(), "Welcome");
    EXPECT_TRUE(m_sheet.m_pOptions->m_bUseCipher);
    EXPECT_STREQ(m_sheet.m_pOptions->m_strLocalAdminPassword.GetText(), "********");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(OptionServerPageTest, WithoutTheWebInterfaceItsSettingsAreGreyButSavedAsLoaded) {
    // Set before the first Page() call, which builds the controls.
    m_sheet.m_bWebInterface = false;
    for (int32_t id : {1100, 1101, 1102, 1103, 1104, 1105}) {
        ASSERT_NE(NBFindControl(&Page(), id), nullptr) << id;
        EXPECT_FALSE(NBFindControl(&Page(), id)->isEnabled()) << id;
    }
    // The SOAP limit does not depend on the web interface and stays editable.
    EXPECT_TRUE(Field(COptionServer::kIdSoapLogout)->isEnabled());
    ASSERT_TRUE(Page().DataExchange());
    Page().SaveControls();
    EXPECT_EQ(m_sheet.m_pOptions->m_nWebTimeout, 20);
    EXPECT_STREQ(m_sheet.m_pOptions->m_strWebWelcome.GetText(), "Welcome");
}

TEST_F(OptionServerPageTest, ThePasswordPairs) {
    struct Case {
        const char* password;
        const char* confirmation;
        const char* refusal;  // null: passes
        const char* stored;   // the record's password after the check
    };
    // The stored column shows that the record takes the typed password even when the pair is
    // refused: "new one" is in it after the mismatch, and an empty text after the blank pair. An
    // empty password with confirmation "x" counts as a mismatch, so the blank message appears only
    // when both fields are empty.
    const Case cases[] = {
        {"********", "", nullptr, "********"},
        // The stored password is never in the program, so it cannot be
        // matched: every other confirmation asks for a typed one.
        {"********", "********", kReserved, "********"},
        {"********", "secret", kRetype, "********"},
        {"new one", "new two", kMismatch, "new one"},
        {"", "", COptionServer::kBlankPassword, ""},
        {"", "x", kMismatch, ""},
        {"new one", "new one", nullptr, "new one"},
        // Typed, then put back as shown: the stored one stays.
        {"********", "", nullptr, "********"},
    };
    // The rows share one page and run in order. The last row therefore starts with "new one" in
    // the record and shows that the placeholder replaces it.
    for (const Case& c : cases) {
        m_boxes.Clear();
        Field(COptionServer::kIdPassword)->setText(QString::fromLatin1(c.password));
        Field(COptionServer::kIdConfirmation)->setText(QString::fromLatin1(c.confirmation));
        EXPECT_EQ(Page().Validate(), c.refusal == nullptr) << c.password << "/" << c.confirmation;
        EXPECT_STREQ(m_sheet.m_pOptions->m_strLocalAdminPassword.GetText(), c.stored)
            << c.password << "/" << c.confirmation;
        if (c.refusal == nullptr) {
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
            continue;
        }
        // This has to stop the test on failure, because the next line reads the first box.
        ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{c.refusal});
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk) << "a plain box";
        QLineEdit* password = Field(COptionServer::kIdPassword);
        EXPECT_EQ(Page().focusWidget(), password);
        // The refused password is selected whole, so the next key typed replaces it. For the blank
        // rows both sides are empty.
        EXPECT_EQ(password->selectedText(), password->text());
        // DataExchange runs Validate again and may add another box, so it comes after the box
        // checks and the list is cleared at the start of each row.
        EXPECT_FALSE(Page().DataExchange()) << "the page cannot be left";
    }
}

TEST_F(OptionServerPageTest, TheRangeChecksOfTheDataExchange) {
    struct Case {
        int32_t id;
        const char* text;
        const char* refusal;
    };
    // An empty field is told to hold an integer, without the range. A number outside the range
    // gets the text with both limits.
    const Case cases[] = {
        {COptionServer::kIdPort, "", "Please enter an integer."},
        {COptionServer::kIdWebLogout, "3", "Please enter an integer between 5 and 1440."},
        {COptionServer::kIdSoapLogout, "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        const QString before = Field(c.id)->text();
        // Setting the text sends no focus-out event, so the 3 is still there for DataExchange to
        // refuse and has not been raised to 5.
        Field(c.id)->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(Page().DataExchange()) << c.id;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.refusal}) << c.id;
        EXPECT_EQ(Page().focusWidget(), Field(c.id));
        // Put back so that each row has a single wrong field and the final check finds the page
        // valid again.
        Field(c.id)->setText(before);
    }
    m_boxes.Clear();
    EXPECT_TRUE(Page().DataExchange());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(OptionServerPageTest, ALoginTextLongerThan65CharactersIsRefused) {
    // One character over the limit. The field's typing limit must not cut a loaded text, or the
    // page would save a shortened one without a word.
    m_sheet.m_pOptions->m_strWebWelcome = std::string(66, 'w').c_str();
    ASSERT_EQ(Field(COptionServer::kIdWelcome)->text().size(), 66) << "shown whole";
    EXPECT_FALSE(Page().DataExchange());
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Please enter no more than 65 characters."});
    // Typing cannot make it longer than 65 bytes of the wire's code page.
    Field(COptionServer::kIdWelcome)->setText(QString());
    Field(COptionServer::kIdWelcome)->setFocus();
    // 70 accented letters are typed and 65 stay, one byte each. Counted in UTF-8, where this
    // letter takes two bytes, only 32 would fit.
    nb_widget_input::KeyClicks(Field(COptionServer::kIdWelcome), QString(70, QChar(0xE9)));
    EXPECT_EQ(Field(COptionServer::kIdWelcome)->text().size(), 65);
}

TEST_F(OptionServerPageTest, TabGoesThroughTheFieldsInTheirOrder) {
    std::vector<int32_t> order;
    QWidget* first = NBFindControl(&Page(), COptionServer::kIdEncrypt);
    QWidget* at = first;
    do {
        // The focus chain also holds widgets that Tab skips or that carry no control id. Those are
        // passed over, so the list names only the page's own fields.
        if ((at->focusPolicy() & Qt::TabFocus) != 0 && NBGetControlId(at) != 0) {
            order.push_back(NBGetControlId(at));
        }
        at = at->nextInFocusChain();
    } while (at != first && order.size() < 20);
    // The chain is a ring, so the walk ends on returning to the check box. The bound of 20 ends it
    // if it keeps collecting without getting back there.
    EXPECT_EQ(order, (std::vector<int32_t>{1179, 1097, 1102, 1105, 1106, 1186, 1187}));
}

TEST_F(OptionServerPageTest, AnUnopenedPageIsNeitherCheckedNorRead) {
    // A page of its own, because Page() would create the controls. Without them SaveControls has
    // nothing to read and must leave the sheet's port alone, and both checks pass at once.
    COptionServer page(m_sheet);
    page.SaveControls();
    EXPECT_TRUE(page.Validate());
    EXPECT_TRUE(page.SaveIfCreated());
    EXPECT_FALSE(page.IsCreated());
    EXPECT_EQ(m_sheet.m_nServerPort, static_cast<int16_t>(60000));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

}  // namespace
