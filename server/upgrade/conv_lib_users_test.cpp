// User conflicts: the kinds a project user and the global users give, the
// resolutions carried out on the two records with the notes they leave, and
// the notes file of an automatic resolution.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "common/req_buffer.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/users/user_conflict.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/upgrade/conv_lib.h"
#include "tests/support/temp_folder.h"

namespace nb_conv_lib_users_test {

// The pointers are not owned; the tests fill them from string literals, so a row can be copied
// freely. A row that stops after the last name has an empty address and no old names.
struct NBPerson {
    const char* login;
    const char* first;
    const char* last;
    const char* email = "";
    std::vector<const char*> oldNames = {};
};

// One row can describe either side of a conflict, because the same calls exist on both user types.
// Old names are added to whatever the user already holds, so pass a freshly made user.
template <class User>
void Fill(User& user, const NBPerson& person) {
    user.SetLoginName(person.login);
    user.SetFirstName(person.first);
    user.SetLastName(person.last);
    // The choice is made at compile time and the other branch is discarded, so SetEmailAddress
    // need not exist on CHVUser. The match is on the exact type: a class derived from CUser would
    // take the AddEmail branch.
    if constexpr (std::is_same_v<User, CUser>) {
        // A project user always has its first entry.
        user.SetEmailAddress(person.email);
    } else if (*person.email != '\0') {
        // The unique_ptr owns the entry while its text is set. After release() nothing here
        // deletes it; the user has the bare pointer.
        auto email = std::make_unique<CEmail>();
        email->SetText(person.email);
        user.AddEmail(email.release());
    }
    for (const char* name : person.oldNames) {
        user.AddOldUsername(name);
    }
}

// The users get no record ID, since the tests tell project users apart by login name and position.
std::unique_ptr<CUserList> ProjectUsers(const std::vector<NBPerson>& people) {
    auto list = std::make_unique<CUserList>();
    for (const NBPerson& person : people) {
        auto user = std::make_unique<CUser>();
        Fill(*user, person);
        list->AddItem(user.release());
    }
    return list;
}

// Record IDs count from 1 in row order, so expected values can name a global user by its row. An
// empty vector gives an empty list, not a null pointer.
std::unique_ptr<CHVUserList> GlobalUsers(const std::vector<NBPerson>& people) {
    auto list = std::make_unique<CHVUserList>();
    int32_t id = 0;
    for (const NBPerson& person : people) {
        auto user = std::make_unique<CHVUser>();
        Fill(*user, person);
        user->SetRecordID(++id);
        list->AddItem(user.release());
    }
    return list;
}

// Each conflict as "kind:global id" (0 for none).
std::vector<std::string> Shown(const CNBUserConflictList& conflicts) {
    // The strings keep the order of the conflicts, so comparing them checks the order as well as
    // the content. Kind 2 against the global user with ID 1 is shown as "2:1".
    std::vector<std::string> shown;
    // GetAt counts from 1, so the loop runs up to and including the count.
    for (int32_t i = 1; i <= static_cast<int32_t>(conflicts.GetCount()); ++i) {
        const CNBUserConflict& conflict = *conflicts.GetAt(i);
        const int32_t global =
            conflict.GetKind() == kUserConflictNoMatch ? 0 : conflict.GetGlobalUser().GetRecordID();
        shown.push_back(std::to_string(conflict.GetKind()) + ":" + std::to_string(global));
    }
    return shown;
}

// A project user gives one conflict for each global user it meets, in the order of the global
// list, and kind 5 only when it meets none. For example, login "cy" with the names Ann Lee meets
// user 1 by both names (3:1) and user 3 by login with other names (2:3).
TEST(ConvLibUserConflictsTest, EachPairGivesTheKindOfTheTable) {
    // The numbers at the ends of the rows are the IDs that GlobalUsers gives by position, so
    // inserting a row shifts the expected values below. Rows 3 and 4 share both names to give one
    // project user two conflicts, and row 6 has an address but an empty last name.
    const std::vector<NBPerson> globals = {
        {"ann", "Ann", "Lee", "ann@example.com"},                 // 1
        {"bart", "Bart", "Sim", "bart@example.com", {"oldbob"}},  // 2
        {"cy", "Cy", "Twin"},                                     // 3
        {"cyrus", "Cy", "Twin"},                                  // 4
        {"dee", "Dee", "Ray", "shared@example.com"},              // 5
        {"eve", "Eve", "", "noname@example.com"},                 // 6
    };
    const struct {
        const char* what;
        NBPerson project;
        std::vector<std::string> expected;
    } cases[] = {
        {"login differs only in case, same names", {"ANN", "Ann", "Lee"}, {"1:1"}},
        {"login is an old name, first name differs", {"OldBob", "Bob", "Sim"}, {"2:2"}},
        {"same login, last name differs", {"ann", "Ann", "Other"}, {"2:1"}},
        {"same names as two global users", {"other", "Cy", "Twin"}, {"3:3", "3:4"}},
        {"login of one, names of another", {"cy", "Ann", "Lee"}, {"3:1", "2:3"}},
        {"last name and a shared address",
         {"dray", "Dorothy", "Ray", "shared@example.com"},
         {"4:5"}},
        {"last name without the address", {"dray", "Dorothy", "Ray"}, {"5:0"}},
        {"the address with another last name",
         {"dray", "Dorothy", "Rae", "shared@example.com"},
         {"5:0"}},
        {"an empty last name never gives kind 4",
         {"eve2", "Evelyn", "", "noname@example.com"},
         {"5:0"}},
        {"names compare with case", {"x", "ann", "lee"}, {"5:0"}},
    };
    for (const auto& c : cases) {
        // The text is added to any failure in this pass, which is how a failing row is found. A
        // failed ASSERT still ends the whole test, so later rows are then not run.
        SCOPED_TRACE(c.what);
        CConvLib lib(nullptr);
        CNBUserConflictList conflicts;
        auto project = ProjectUsers({c.project});
        auto global = GlobalUsers(globals);
        ASSERT_TRUE(lib.FindUserConflicts(project.get(), global.get(), "Old project", &conflicts));
        EXPECT_EQ(Shown(conflicts), c.expected);
        // The login must come back with the case of the row: "ANN" matches the global "ann" but
        // has to stay "ANN" in the conflict's project user.
        for (int32_t i = 1; i <= static_cast<int32_t>(conflicts.GetCount()); ++i) {
            EXPECT_EQ(std::string(conflicts.GetAt(i)->GetProject().GetText()), "Old project");
            EXPECT_EQ(std::string(conflicts.GetAt(i)->GetProjectUser().GetLoginName().GetText()),
                      c.project.login);
        }
    }
}

// One conflict list is used for both calls, so the second call must add its entry after the two of
// the first instead of replacing them.
TEST(ConvLibUserConflictsTest, WithoutGlobalUsersEveryProjectUserIsNewAndListsAppend) {
    CConvLib lib(nullptr);
    CNBUserConflictList conflicts;
    auto first = ProjectUsers({{"a", "A", "One"}, {"b", "B", "Two"}});
    auto none = GlobalUsers({});
    ASSERT_TRUE(lib.FindUserConflicts(first.get(), none.get(), "P1", &conflicts));
    auto second = ProjectUsers({{"c", "C", "Three"}});
    // A null global list is accepted and counts as an empty one.
    ASSERT_TRUE(lib.FindUserConflicts(second.get(), nullptr, "P2", &conflicts));
    EXPECT_EQ(Shown(conflicts), (std::vector<std::string>{"5:0", "5:0", "5:0"}));
    EXPECT_EQ(std::string(conflicts.GetAt(3)->GetProject().GetText()), "P2");
}

// The search by key gives the pairwise walk's list in its order.
TEST(ConvLibUserConflictsTest, TheKeyedSearchGivesThePairwiseList) {
    // The seed is fixed, the standard defines the sequence of mt19937, and picks inside braces are
    // evaluated from left to right. A failure therefore comes back with the same people on the
    // next run.
    std::mt19937 random(7);
    // The pools are small so that matches are frequent: 3 first and 3 last names make only 9 name
    // pairs for the 60 users of a side, so some users must share a pair. "al" and "AL" test the
    // login's case, and the empty strings test blank names and addresses.
    const char* firsts[] = {"Al", "Bo", "Cy"};
    const char* lasts[] = {"Lee", "Ray", ""};
    const char* logins[] = {"al", "AL", "bo", "cy", "zed"};
    const char* emails[] = {"", "a@x", "b@x"};
    // The array is taken by reference so that std::size still knows its length; passed by value it
    // would decay to a pointer and not compile.
    auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
    std::vector<NBPerson> projectPeople, globalPeople;
    for (int i = 0; i < 60; ++i) {
        projectPeople.push_back({pick(logins), pick(firsts), pick(lasts), pick(emails)});
        globalPeople.push_back(
            {pick(logins), pick(firsts), pick(lasts), pick(emails), {pick(logins)}});
    }
    auto project = ProjectUsers(projectPeople);
    auto global = GlobalUsers(globalPeople);
    std::vector<std::string> expected;
    // This walk is the plain statement of the rules that the result is held against. Project users
    // form the outer loop and global users the inner one, and that nesting fixes the expected
    // order.
    for (uint32_t p = 1; p <= project->GetCount(); ++p) {
        const CUser& P = *project->GetUserAt(p);
        bool any = false;
        for (uint32_t g = 1; g <= global->GetCount(); ++g) {
            const CHVUser& G = *global->GetUserAt(g);
            // Old names count on the global side only: a project login may equal a global user's
            // former name, but the project user's own old names are not looked at.
            const bool login = P.GetLoginName().CompareString(G.GetLoginName(), true) == 0 ||
                               G.HasOldUsername(P.GetLoginName().GetText());
            const bool first = P.GetFirstName().Equals(G.GetFirstName());
            const bool last = P.GetLastName().Equals(G.GetLastName());
            // Only the project user's first address takes part, while it may equal any address of
            // the global user. The count is checked before entry 1 is fetched.
            const CEmail* email =
                P.GetEmails().GetCount() > 0 ? P.GetEmails().GetEntry(1) : nullptr;
            int kind = 0;
            // The order of the tests gives each pair at most one kind. A login match with a
            // differing first name is kind 2 even if the last name and the address agree as well.
            if (login) {
                kind = first && last ? 1 : 2;
            } else if (first && last) {
                // Two empty last names do count as equal here: "Al" with no last name on both
                // sides and different logins is kind 3. Only kind 4 asks for a last name that is
                // not empty.
                kind = 3;
            } else if (last && !P.GetLastName().IsEmpty() && email != nullptr &&
                       !email->GetText().IsEmpty() &&
                       G.GetEmails().ContainsAddress(email->GetText().GetText())) {
                kind = 4;
            }
            if (kind != 0) {
                any = true;
                expected.push_back(std::to_string(kind) + ":" + std::to_string(G.GetRecordID()));
            }
        }
        // Kind 5 stands once for a project user that met nobody, not once for each global user.
        if (!any) {
            expected.push_back("5:0");
        }
    }
    CConvLib lib(nullptr);
    CNBUserConflictList conflicts;
    ASSERT_TRUE(lib.FindUserConflicts(project.get(), global.get(), "P", &conflicts));
    EXPECT_EQ(Shown(conflicts), expected);
}

// ---- resolutions ----

std::unique_ptr<CNBUserConflict> Conflict(int32_t kind, const NBPerson& project,
                                          const NBPerson* global) {
    // The conflict starts without a resolution. The IDs 5 and 9 differ so that a record's origin
    // can be seen, and "Old" is the project name that the expected notes quote. With a null global
    // person the global user stays as constructed.
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kind);
    conflict->SetProject("Old");
    Fill(conflict->GetProjectUser(), project);
    conflict->GetProjectUser().SetRecordID(5);
    if (global != nullptr) {
        Fill(conflict->GetGlobalUser(), *global);
        conflict->GetGlobalUser().SetRecordID(9);
    }
    return conflict;
}

// The second argument is the merge mode for a conflict that has no resolution of its own: here
// kind 1 becomes a merge with that mode 3.
TEST(ConvLibUserResolutionTest, KindsOneAndFiveTakeTheirOwnResolutionsAndKindZeroFails) {
    CConvLib lib(nullptr);
    const NBPerson global{"ann", "Ann", "Lee"};
    auto same = Conflict(kUserConflictSameLoginAndNames, {"ANN", "Ann", "Lee"}, &global);
    ASSERT_TRUE(lib.ApplyUserConflictResolution(same.get(), 3));
    EXPECT_EQ(same->GetResolution().GetKind(), kUserResolutionMerge);
    EXPECT_EQ(same->GetResolution().GetMergeMode(), 3);

    // A chosen merge: the project user logs on as the global user, and both
    // keep the old login name.
    const NBPerson bart{"bart", "Bart", "Sim"};
    auto renamed = Conflict(kUserConflictSameLogin, {"oldbob", "Bob", "Sim"}, &bart);
    renamed->GetProjectUser().SetPassword("old-hash");
    renamed->GetGlobalUser().SetPassword("new-hash");
    // A resolution set beforehand wins over the argument: mode 1 is stored here, 3 is passed
    // below, and 1 must remain.
    renamed->SetResolution(kUserResolutionMerge, "", "", "", 1);
    ASSERT_TRUE(lib.ApplyUserConflictResolution(renamed.get(), 3));
    EXPECT_EQ(renamed->GetResolution().GetMergeMode(), 1);
    EXPECT_EQ(std::string(renamed->GetProjectUser().GetLoginName().GetText()), "bart");
    // Login and password move together: the project user takes both from the global user, so
    // "old-hash" must be gone.
    EXPECT_EQ(std::string(renamed->GetProjectUser().GetPassword().GetText()), "new-hash");
    EXPECT_TRUE(renamed->GetProjectUser().HasOldUsername("oldbob"));
    EXPECT_TRUE(renamed->GetGlobalUser().HasOldUsername("oldbob"));

    auto fresh = Conflict(kUserConflictNoMatch, {"zed", "Zed", "Zee"}, nullptr);
    // The inactive state is set to show that it is carried over: the added global user must come
    // out as not enabled.
    fresh->GetProjectUser().SetActive(false);
    ASSERT_TRUE(lib.ApplyUserConflictResolution(fresh.get(), 3));
    EXPECT_EQ(fresh->GetResolution().GetKind(), kUserResolutionAdd);
    // The added user has -1 as its record ID, not the project user's 5, although its other data
    // comes from that record.
    EXPECT_EQ(fresh->GetGlobalUser().GetRecordID(), -1);
    EXPECT_EQ(std::string(fresh->GetGlobalUser().GetLoginName().GetText()), "zed");
    EXPECT_TRUE(fresh->GetGlobalUser().IsGlobal());
    EXPECT_FALSE(fresh->GetGlobalUser().IsEnabled());

    // Kinds 2, 3 and 4 have no resolution of their own, so applying one fails until SetResolution
    // has been called, whatever mode is passed.
    for (const int32_t kind :
         {kUserConflictSameLogin, kUserConflictSameNames, kUserConflictSameLastNameAndEmail}) {
        SCOPED_TRACE(kind);
        auto unresolved = Conflict(kind, {"x", "X", "Lee"}, &global);
        EXPECT_FALSE(lib.ApplyUserConflictResolution(unresolved.get(), 1));
    }
    auto unknown = Conflict(0, {"x", "X", "Lee"}, &global);
    // Setting a resolution shows that the kind is checked too: 0 is refused even though an add was
    // chosen.
    unknown->GetResolution().SetKind(kUserResolutionAdd);
    EXPECT_FALSE(lib.ApplyUserConflictResolution(unknown.get(), 1));
    EXPECT_FALSE(lib.ApplyUserConflictResolution(nullptr, 1));
}

// Two users that differ in every merged field.
struct NBMergePair {
    // Both sides are CHVUser, so Fill adds one address to each. The global postal address is left
    // blank to tell mode 2 from mode 1, and the phone lists differ in length and type so that a
    // replaced list cannot be taken for a joined one.
    NBMergePair() {
        Fill(project, {"pat", "Pat", "Project", "pat@project"});
        project.SetCompany("ProjectCo");
        project.SetAddress("1 Project Road");
        project.SetNotes("project notes");
        project.SetCustomer(true);
        project.SetActive(false);
        AddPhone(project, 1, "111");
        Fill(global, {"pat", "Patricia", "Global", "pat@global"});
        global.SetCompany("GlobalCo");
        global.SetAddress("");
        global.SetNotes("global notes");
        global.SetCustomer(false);
        global.SetEnabled(true);
        AddPhone(global, 3, "333");
        AddPhone(global, 5, "555");
    }
    // The types reappear as words in the expected notes: 1 as Work, 3 as Home and 5 as Mobile.
    static void AddPhone(CHVUser& user, int32_t type, const char* number) {
        auto phone = std::make_unique<CPhoneNumber>();
        phone->SetType(type);
        phone->SetText(number);
        user.AddPhone(phone.release());
    }
    // Each entry ends with a blank, so the expected strings do too: types 3 and 5 give "3:333
    // 5:555 ".
    static std::string Phones(const CHVUser& user) {
        std::string text;
        for (uint32_t i = 1; i <= user.GetPhones().GetCount(); ++i) {
            text += std::to_string(user.GetPhones().GetEntry(i)->GetType()) + ":" +
                    user.GetPhones().GetEntry(i)->GetText().GetText() + " ";
        }
        return text;
    }
    static std::string Emails(const CHVUser& user) {
        std::string text;
        for (uint32_t i = 1; i <= user.GetEmails().GetCount(); ++i) {
            text += std::string(user.GetEmails().GetEntry(i)->GetText().GetText()) + " ";
        }
        return text;
    }
    CHVUser project;
    CHVUser global;
};

// Returns a std::string so that EXPECT_EQ compares and prints characters and not pointers.
std::string Text(const CNBString& text) {
    return text.GetText();
}

// In mode 1 the global values win, in mode 2 they win but their blanks are filled from the
// project, and in mode 3 the project's names, customer flag, lists and notes win. Mode 3 leaves
// the global company and address alone and so notes neither. Mode 2 has no "Address" line because
// "1 Project Road" was taken over and nothing was lost.
TEST(ConvLibUserResolutionTest, EachMergeModeMovesTheFieldsAndNotesWhatTheLoserHad) {
    const struct {
        int32_t mode;
        std::string notes;
        std::string first, company, address, phonesProject, phonesGlobal, emailsProject,
            emailsGlobal, notesProject, notesGlobal;
        bool customer, projectActive, globalEnabled;
    } cases[] = {
        {1,
         "First Name: Pat\r\nLast Name: Project\r\nIsCustomer: TRUE\r\nCompany: ProjectCo\r\n"
         "Address: 1 Project Road\r\nEmail: SMTP pat@project\r\nPhone Number: Work 111\r\n"
         "Notes: project notes\r\n",
         "Patricia", "GlobalCo", "", "3:333 5:555 ", "3:333 5:555 ", "pat@global ", "pat@global ",
         "global notes", "global notes", false, true, true},
        {2,
         "First Name: Pat\r\nLast Name: Project\r\nIsCustomer: TRUE\r\nCompany: ProjectCo\r\n"
         "Email: SMTP pat@project\r\nPhone Number: Work 111\r\nNotes: project notes\r\n",
         "Patricia", "GlobalCo", "1 Project Road", "3:333 5:555 ", "3:333 5:555 ", "pat@global ",
         "pat@global ", "global notes", "global notes", false, true, true},
        {3,
         "First Name: Patricia\r\nLast Name: Global\r\nIsCustomer: FALSE\r\n"
         "Email: SMTP pat@global\r\n"
         "Phone Number: Home 333\r\nPhone Number: Mobile 555\r\nNotes: global notes\r\n",
         "Pat", "GlobalCo", "", "1:111 ", "1:111 ", "pat@project ", "pat@project ", "project notes",
         "project notes", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A merge changes both records, so each mode needs a new pair.
        NBMergePair pair;
        CConvLib lib(nullptr);
        CNBString notes;
        ASSERT_TRUE(lib.MergeUserRecords(c.mode, &pair.project, &pair.global, notes));
        EXPECT_EQ(Text(notes), c.notes);
        EXPECT_EQ(Text(pair.project.GetFirstName()), c.first);
        EXPECT_EQ(Text(pair.global.GetFirstName()), c.first);
        EXPECT_EQ(Text(pair.global.GetCompany()), c.company);
        EXPECT_EQ(Text(pair.global.GetAddress()), c.address);
        EXPECT_EQ(NBMergePair::Phones(pair.project), c.phonesProject);
        EXPECT_EQ(NBMergePair::Phones(pair.global), c.phonesGlobal);
        EXPECT_EQ(NBMergePair::Emails(pair.project), c.emailsProject);
        EXPECT_EQ(NBMergePair::Emails(pair.global), c.emailsGlobal);
        EXPECT_EQ(Text(pair.project.GetNotes()), c.notesProject);
        EXPECT_EQ(Text(pair.global.GetNotes()), c.notesGlobal);
        EXPECT_EQ(pair.project.IsCustomer(), c.customer);
        EXPECT_EQ(pair.global.IsCustomer(), c.customer);
        EXPECT_EQ(pair.project.IsActive(), c.projectActive);
        EXPECT_EQ(pair.global.IsEnabled(), c.globalEnabled);
        EXPECT_TRUE(pair.project.IsGlobal() && pair.global.IsGlobal());
    }
    // A mode outside 1 to 3 and a null record are both refused with false.
    NBMergePair pair;
    CConvLib lib(nullptr);
    CNBString notes;
    EXPECT_FALSE(lib.MergeUserRecords(4, &pair.project, &pair.global, notes));
    EXPECT_FALSE(lib.MergeKHRecordIntoNBRecord(nullptr, &pair.global, notes));
}

// Only project values that were not taken over are noted. The blanked first name, address, lists
// and notes are filled and leave no line, while last name and company lose to the global values.
// The customer flag has no blank state, so the global FALSE stays and the project's TRUE is noted.
TEST(ConvLibUserResolutionTest, ModeTwoFillsTheGlobalUsersBlanksFromTheProject) {
    NBMergePair pair;
    pair.global.SetFirstName("");
    pair.global.GetEmails().EmptyListAndDeleteContents();
    pair.global.GetPhones().EmptyListAndDeleteContents();
    // A phone entry without a number counts as blank: the project's list replaces it, and type 2
    // must not show in the result.
    NBMergePair::AddPhone(pair.global, 2, "");
    pair.global.SetNotes("");
    CConvLib lib(nullptr);
    CNBString notes;
    ASSERT_TRUE(lib.MergeFillBlankKHFieldsFromNBRecord(&pair.project, &pair.global, notes));
    EXPECT_EQ(Text(pair.global.GetFirstName()), "Pat");
    EXPECT_EQ(NBMergePair::Emails(pair.global), "pat@project ");
    EXPECT_EQ(NBMergePair::Emails(pair.project), "pat@project ");
    EXPECT_EQ(NBMergePair::Phones(pair.global), "1:111 ");
    EXPECT_EQ(NBMergePair::Phones(pair.project), "1:111 ");
    EXPECT_EQ(Text(pair.global.GetNotes()), "project notes");
    EXPECT_EQ(Text(notes), "Last Name: Project\r\nIsCustomer: TRUE\r\nCompany: ProjectCo\r\n");
}

// ---- the notes file ----

class ConvLibNotesFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_host.m_strAppDir = m_home.Root() + "/"; }
    std::string Contents() const {
        // Binary mode keeps each "\r\n" as written. A file that cannot be opened reads as an empty
        // string.
        std::ifstream in(m_home.Root() + "/" + kUserConflictNotesFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Members are destroyed in reverse order, so the host goes before the folder its directory
    // points to.
    NBTempFolder m_home;
    nb_server_db_test::NBFakeServerDbHost m_host;
};

TEST_F(ConvLibNotesFileTest, TheHeaderAndAResolutionGoToAPrivateFileThatGrows) {
    const std::string hyphens(85, '-');
    CConvLib lib(nullptr);
    ASSERT_TRUE(lib.OpenNotesFile());
    lib.WriteNotesHeader();
    // A login of blanks alone counts as no login name, which leads to the note about a local user
    // and to both IsGlobal checks further down.
    auto conflict = Conflict(kUserConflictNoMatch, {"  ", "No", "Login"}, nullptr);
    ASSERT_TRUE(lib.ApplyUserConflictResolution(conflict.get(), 1));
    // The file is closed before it is looked at, so that all buffered text has reached it.
    lib.CloseNotesFile();

    struct stat status {};
    ASSERT_EQ(::stat((m_home.Root() + "/" + kUserConflictNotesFileName).c_str(), &status), 0);
    // The mask keeps only the permission bits; 0600 means that the owner alone may read and write.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string first = Contents();
    // The start date differs from run to run, so the text before it and the text after it are
    // checked separately.
    const std::string prefix =
        hyphens + "\r\n" + hyphens + "\r\nUser conflict notes for upgrade started on ";
    ASSERT_EQ(first.substr(0, prefix.size()), prefix);
    const std::string afterDate =
        ".\r\nNote: If there are no conflicts to report, this section will be empty.\r\n" +
        hyphens + "\r\n" + hyphens + "\r\n" +
        "\r\n\r\nDatabase Conversion Conflicts between keyholm and project Old\r\n"
        "This user was added to the keyholm from the Nimbra project:  \r\n"
        "User has no log-in name so they must be set as a local user: No Login\r\n";
    // Without this check a short file would make the unsigned subtraction below wrap around and
    // substr throw.
    ASSERT_GE(first.size(), afterDate.size());
    EXPECT_EQ(first.substr(first.size() - afterDate.size()), afterDate);
    EXPECT_FALSE(conflict->GetProjectUser().IsGlobal());
    EXPECT_FALSE(conflict->GetGlobalUser().IsGlobal());

    // A second run appends its own section after three line breaks.
    CConvLib again(nullptr);
    ASSERT_TRUE(again.OpenNotesFile());
    again.WriteNotesHeader();
    again.CloseNotesFile();
    const std::string second = Contents();
    ASSERT_GT(second.size(), first.size());
    EXPECT_EQ(second.substr(0, first.size()), first);
    // Three line breaks of two characters make 6, and with the 85 hyphens 91 characters are
    // compared.
    EXPECT_EQ(second.substr(first.size(), 6 + hyphens.size()), "\r\n\r\n\r\n" + hyphens);
}

// No header is written here, so the file holds no date and its whole text can be compared.
TEST_F(ConvLibNotesFileTest, NewNamesWithAnEmptyLoginMakeBothUsersLocal) {
    CConvLib lib(nullptr);
    ASSERT_TRUE(lib.OpenNotesFile());
    auto conflict = Conflict(kUserConflictSameLogin, {"pat", "Pat", "Lee"}, nullptr);
    // The arguments are the kind, the login, first and last name, and the merge mode. The empty
    // login replaces "pat", so the user ends up without one although the project user had it.
    conflict->SetResolution(kUserResolutionNewNames, "", "Patty", "Leigh", 0);
    ASSERT_TRUE(lib.ConvertUser(conflict.get()));
    lib.CloseNotesFile();
    EXPECT_EQ(conflict->GetGlobalUser().GetRecordID(), -1);
    EXPECT_EQ(Text(conflict->GetGlobalUser().GetFirstName()), "Patty");
    EXPECT_FALSE(conflict->GetProjectUser().IsGlobal());
    EXPECT_FALSE(conflict->GetGlobalUser().IsGlobal());
    EXPECT_EQ(Contents(),
              "\r\n\r\nDatabase Conversion Conflicts between keyholm and project Old\r\n"
              "This user was created during conversion to keyholm based on the Nimbra user:\r\n"
              "Username: \r\nFirst Name: Patty\r\nLast Name: Leigh\r\n"
              "User has no log-in name so they must be set as a local user: Patty Leigh\r\n");
}

// Writing a null list succeeds, while reading it back returns false and leaves the list empty, so
// a caller can tell a null list from one with no entries.
TEST(ConvLibUserConflictListTest, ANullListTravelsAsMinusOneAndReadsBackEmpty) {
    CNBReqBuffer buffer;
    ASSERT_TRUE(CNBUserConflictList::WriteToReqBuffer(nullptr, buffer));
    // Reading has to start at the body again, since writing left the position behind the data.
    buffer.RewindToBody();
    CNBUserConflictList list;
    EXPECT_FALSE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace nb_conv_lib_users_test
