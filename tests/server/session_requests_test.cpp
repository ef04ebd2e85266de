// The issue-editing extras, attachments and archive files, filters and
// finds, list settings and bulk changes answered over loopback by the issue
// server as make run starts it: one table of cases, each a fresh logon of
// the Administrator that sets up what it needs (an issue loaded for editing,
// a filter opened, a selection), sends one request and looks at the status
// and the body of the answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/find/filter_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/options/option_messages.h"
#include "messages/reports/report_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/users/user_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/items/record_lock.h"
#include "model/users/display_settings.h"
#include "tests/server/session_suite.h"
#include "tests/support/temp_folder.h"

namespace nb_session_requests_test {

using namespace nb_record_road_client;

// The ids the table must send, every one.
const std::set<int16_t> kServedHere = {10,  13,  16,  20,  22,  23,  25,  30,  36,  37,  38,  50,
                                       51,  52,  53,  54,  57,  64,  107, 111, 112, 113, 114, 115,
                                       116, 117, 118, 124, 160, 181, 182, 199, 200, 201, 210, 245,
                                       247, 248, 259, 39,  40,  41,  125, 162, 169};
constexpr int32_t kDescriptionField = 54;
constexpr char kUploadBytes[] = "attachment bytes\r\n\0 and a zero";

class SessionRequestsTest : public NBSessionSuite {
protected:
    static void SetUpTestSuite() {
        NBSessionSuite::SetUpTestSuite();
        if (!Servers().IsRunning()) {
            return;
        }
        std::unique_ptr<CClient> admin = LogOnAdmin();
        s_summaries = {Unique("table first "), Unique("table second "), Unique("table third ")};
        s_bReady = !admin->Failed() && AddIssues(*admin, s_summaries, s_ids) && admin->LogOff();
        s_strSetUpFailure = admin->Failure();
        std::ofstream(s_files.Path("upload.txt"), std::ios::binary)
            .write(kUploadBytes, sizeof kUploadBytes - 1);
    }
    void SetUp() override {
        NBSessionSuite::SetUp();
        ASSERT_TRUE(s_bReady) << s_strSetUpFailure;
    }

public:
    static inline std::vector<std::string> s_summaries;
    static inline std::vector<int32_t> s_ids;
    static inline bool s_bReady = false;
    static inline std::string s_strSetUpFailure;
    static inline NBTempFolder s_files;
};

// ---------------------------------------------------------------- set-ups

// The issue of the suite, loaded for editing (8).
bool LoadIssue(CClient& client, int32_t id) {
    CNBRequestLoadEditDefect load;
    load.m_nRecordId = id;
    load.m_nMode = kItemWindowEdit;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "load issue for editing");
}

// The user's own record loaded for editing with its display settings (11).
bool LoadOwnUser(CClient& client) {
    CNBRequestLoadEditUser load;
    load.m_nRecordId = client.GetUserId();
    load.m_nMode = kLoadEditEdit;
    load.m_bIncludeDisplayInfo = true;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "load own user for editing");
}

// The user's own security group loaded for editing (12).
bool LoadOwnGroup(CClient& client) {
    std::unique_ptr<CNBRequest> answer;
    const auto* me =
        dynamic_cast<const CUser*>(client.GetRecord(kItemKindUser, client.GetUserId(), answer));
    if (me == nullptr) {
        return false;
    }
    CNBRequestLoadEditUserGroup load;
    load.m_nRecordId = me->GetGroupId();
    load.m_nMode = kLoadEditEdit;
    return client.Ask(load, answer, "load own group for editing");
}

// A new filter opened in the editing slot (38, add mode): record id -1.
bool OpenNewFilter(CClient& client) {
    CNBRequestLoadEditFilter load;
    load.m_nFilterId = -1;
    load.m_nMode = kFilterModeAdd;
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(load, answer, "open a new filter");
}

// A quick find (37) on the summary: the find filter exists afterwards.
bool FindSummary(CClient& client, const std::string& text) {
    CNBRequestFindDefects find;
    find.m_nFindKind = 1;
    find.m_strText = text.c_str();
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(find, answer, "quick find");
}

// The file uploaded to the archive (53); its archive name, empty on failure.
std::string Archive(CClient& client, const std::string& path) {
    CNBRequestArchiveFile upload;
    upload.GetTransfer().SetPath(path.c_str());
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(upload, answer, "archive a file")) {
        return {};
    }
    auto* named = dynamic_cast<CNBRequestArchiveFileResp*>(answer.get());
    return named != nullptr ? named->GetArchiveName().GetText() : std::string();
}

// The bytes of the file a download answer brought.
std::string ReceivedBytes(CNBRequest& answer) {
    auto* download = dynamic_cast<CNBDownloadFileResponse*>(&answer);
    if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
        return "<no file>";
    }
    std::ifstream in(download->GetTransfer().GetFile()->GetPathText(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kUpload(kUploadBytes, sizeof kUploadBytes - 1);

template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

std::vector<int32_t> IdsOf(const CAdvDynamicArray* ids) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
        out.push_back(ids->GetValue(i));
    }
    return out;
}

// A form code as the gateway sends it: its four bytes reversed.
int32_t FormCode(int32_t code) {
    auto value = static_cast<uint32_t>(code);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

// A new report of the kind opened in the editing slot (39, add mode).
void OpenNewReport(CClient& c, int16_t kind) {
    CNBRequestLoadEditReport load;
    load.m_nMode = kReportOpenAdd;
    load.m_nReportKind = kind;
    std::unique_ptr<CNBRequest> answer;
    c.Ask(load, answer, "new report");
}

// ---------------------------------------------------------------- the table

// 182 for editing of the suite's issue by its summary.
std::unique_ptr<CNBRequest> FindForEditing(size_t issue) {
    auto find = std::make_unique<CNBRequestFindDefectBySummaryOrID>();
    find->GetSummary() = SessionRequestsTest::s_summaries[issue].c_str();
    find->SetForEditing(true);
    return find;
}

::testing::AssertionResult FoundIssue(const CNBRequestFindDefectBySummaryOrIDResp* found,
                                      int32_t id) {
    if (found == nullptr || found->GetDefect() == nullptr) {
        return ::testing::AssertionFailure() << "no issue found";
    }
    if (found->GetDefect()->GetRecordID() != id) {
        return ::testing::AssertionFailure() << "found " << found->GetDefect()->GetRecordID();
    }
    return ::testing::AssertionSuccess();
}

// A second client that holds a lock while a case looks at it; the check
// logs it off.
std::unique_ptr<CClient> g_holder;

// A new user logged on as the holder takes what he holds; a failure is noted
// in the case's client.
void Hold(CClient& client, const std::function<bool(CClient&)>& take) {
    const std::string login = NBSessionSuite::Unique("holder");
    client.AddUserLikeMe(login, "pass-" + login);
    g_holder = NBSessionSuite::LogOn(login, "pass-" + login);
    if (!take(*g_holder)) {
        client.Fail(g_holder->Failure().c_str(), nullptr);
    }
}

using Build = std::function<std::unique_ptr<CNBRequest>(CClient&)>;
using Check = std::function<void(CNBRequest&, CClient&)>;

struct SRequestCase {
    const char* m_pName;
    int16_t m_nType;
    // Sends what the case needs first (a failure is noted in the client),
    // then makes the request.
    Build m_build;
    int32_t m_nStatus;
    // The answer's body; none when the status says it all.
    Check m_check;
};

void PrintTo(const SRequestCase& c, std::ostream* out) {
    *out << c.m_pName;
}

template <class T>
std::unique_ptr<T> Make(const std::function<void(T&)>& fill = {}) {
    auto request = std::make_unique<T>();
    if (fill) {
        fill(*request);
    }
    return request;
}

const auto& Ids() {
    return SessionRequestsTest::s_ids;
}

std::vector<SRequestCase> Cases() {
    return {
        // ---- issue editing extras
        {"CancelIssueEditEndsTheEdit", 10,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestCancelEditDefect>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Nothing is edited any more: the notify list cannot be changed.
             CNBRequestAddRemoveNotifyUser add;
             add.m_strUserIds = std::to_string(c.GetUserId()).c_str();
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(add, answer), 7);
         }},
        {"GroupMembersOfTheEditedGroup",
         13,
         [](CClient& c) {
             LoadOwnGroup(c);
             return Make<CNBRequestAddRemoveUsers>([&](auto& r) {
                 r.m_strUserIds = (std::to_string(c.GetUserId()) + ",0,,").c_str();
             });
         },
         0,
         {}},
        {"GroupMembersWithoutAGroupEdit",
         13,
         [](CClient&) {
             return Make<CNBRequestAddRemoveUsers>([](auto& r) { r.m_strUserIds = "1"; });
         },
         7,
         {}},
        {"CancelRecordEditOfAnyKindEndsTheUserEdit", 16,
         [](CClient& c) {
             LoadOwnUser(c);
             return Make<CNBRequestCancelEditRecord>([](auto& r) {
                 r.m_nRecordId = 1;
                 r.m_nRecordType = kItemKindDefectFilter;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestUpdateEditPrefs update;
             update.m_strPassword = "********";
             update.m_nRecordsPerPage = 20;
             std::unique_ptr<CNBRequest> answer;
             EXPECT_EQ(c.Send(update, answer), 7) << "the user edit outlived the cancel";
         }},
        {"NotifyListOfTheEditedIssue",
         25,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddRemoveNotifyUser>([&](auto& r) {
                 r.m_strUserIds = ("0,," + std::to_string(c.GetUserId())).c_str();
             });
         },
         0,
         {}},
        {"NotifyListWithoutAnIssueEdit",
         25,
         [](CClient& c) {
             return Make<CNBRequestAddRemoveNotifyUser>(
                 [&](auto& r) { r.m_strUserIds = std::to_string(c.GetUserId()).c_str(); });
         },
         7,
         {}},
        {"DeleteEventPastTheEnd",
         30,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestDeleteDefectAction>([](auto& r) {
                 r.SetRecordId(Ids()[0]);
                 r.SetEventNumber(99);
             });
         },
         6,
         {}},
        {"DeleteEventOfAnotherIssue",
         30,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestDeleteDefectAction>([](auto& r) {
                 r.SetRecordId(Ids()[1]);
                 r.SetEventNumber(1);
             });
         },
         7,
         {}},
        {"CancelEventEditWithoutOne",
         245,
         [](CClient&) { return Make<CNBRequestCancelAddEditDefectAction>(); },
         0,
         {}},

        // ---- attachments and archive files
        {"AddAttachmentToTheEditedIssue", 50,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddAttachment>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
                 r.GetTransfer().GetCaption() = "C:\\Docs\\Spec_final.doc";
                 r.SetDefectId(Ids()[0]);
                 r.SetReportedById(1);
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The new attachment comes back from the edited issue as sent.
             CNBRequestDownloadAttachment download;
             download.SetDefectId(Ids()[0]);
             download.SetReportedById(1);
             download.SetAttachmentId(1);
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(download, answer), 0);
             auto* file = As<CNBRequestDownloadAttachmentResp>(*answer);
             ASSERT_NE(file, nullptr);
             EXPECT_STREQ(file->GetTransfer().GetCaption().GetText(), "Spec_final.doc");
             EXPECT_EQ(ReceivedBytes(*answer), kUpload);
         }},
        {"AddAttachmentToAMissingReportedByEntry",
         50,
         [](CClient& c) {
             LoadIssue(c, Ids()[0]);
             return Make<CNBRequestAddAttachment>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
                 r.SetDefectId(Ids()[0]);
                 r.SetReportedById(3);
             });
         },
         6,
         {}},
        {"RemoveAttachmentThatIsNotThere",
         51,
         [](CClient& c) {
             LoadIssue(c, Ids()[1]);
             return Make<CNBRequestRemoveAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         6,
         {}},
        {"RemoveAttachmentOfAnIssueNotEdited",
         51,
         [](CClient&) {
             return Make<CNBRequestRemoveAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         7,
         {}},
        {"DownloadAttachmentThatIsNotThere",
         52,
         [](CClient& c) {
             LoadIssue(c, Ids()[1]);
             return Make<CNBRequestDownloadAttachment>([](auto& r) {
                 r.SetDefectId(Ids()[1]);
                 r.SetReportedById(1);
                 r.SetAttachmentId(1);
             });
         },
         6,
         {}},
        {"ArchiveFileAnswersItsName", 53,
         [](CClient&) {
             return Make<CNBRequestArchiveFile>([](auto& r) {
                 r.GetTransfer().SetPath(SessionRequestsTest::s_files.Path("upload.txt").c_str());
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* named = As<CNBRequestArchiveFileResp>(answer);
             ASSERT_NE(named, nullptr);
             EXPECT_TRUE(IsArchiveFileName(named->GetArchiveName()))
                 << named->GetArchiveName().GetText();
         }},
        {"RetrieveTheSessionsOwnArchiveFile", 54,
         [](CClient& c) {
             const std::string name = Archive(c, SessionRequestsTest::s_files.Path("upload.txt"));
             return Make<CNBRequestRetrieveArchivedFile>(
                 [&](auto& r) { r.GetArchiveName() = name.c_str(); });
         },
         0, [](CNBRequest& answer, CClient&) { EXPECT_EQ(ReceivedBytes(answer), kUpload); }},
        {"RetrieveANameThatClimbsOut", 54,
         [](CClient&) {
             return Make<CNBRequestRetrieveArchivedFile>(
                 [](auto& r) { r.GetArchiveName() = "..\\x.dat"; });
         },
         12,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Invalid/empty filename.");
         }},
        {"RetrieveAnArchiveNoOneShowedThisSession",
         54,
         [](CClient&) {
             return Make<CNBRequestRetrieveArchivedFile>(
                 [](auto& r) { r.GetArchiveName() = "00000001.dat"; });
         },
         12,
         {}},
        {"RemoveEventAttachmentWithoutAnEventInEdit",
         247,
         [](CClient&) {
             return Make<CNBRequestRemoveEventAttachment>([](auto& r) { r.SetPosition(1); });
         },
         6,
         {}},
        {"DownloadEventAttachmentWithoutAnEventInEdit",
         248,
         [](CClient&) {
             return Make<CNBRequestDownloadEventAttachment>([](auto& r) { r.SetPosition(1); });
         },
         6,
         {}},

        // ---- filters and finds
        {"UseFilterNone",
         20,
         [](CClient&) { return Make<CNBRequestUseFilter>([](auto& r) { r.m_nValue = 0; }); },
         0,
         {}},
        {"QuickFindOnTheSummary", 37,
         [](CClient&) {
             return Make<CNBRequestFindDefects>([](auto& r) {
                 r.m_nFindKind = 1;
                 r.m_strText = SessionRequestsTest::s_summaries[1].c_str();
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[1]});
         }},
        {"QuickFindOfAnUnknownKind",
         37,
         [](CClient&) {
             return Make<CNBRequestFindDefects>([](auto& r) {
                 r.m_nFindKind = 4;
                 r.m_strText = "x";
             });
         },
         5,
         {}},
        {"OpenANewFilter", 38,
         [](CClient&) {
             return Make<CNBRequestLoadEditFilter>([](auto& r) {
                 r.m_nFilterId = -1;
                 r.m_nMode = kFilterModeAdd;
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadEditFilterResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->m_nFilterId, -1);
             EXPECT_EQ(loaded->m_nLockState, 0);
             // Sharing may change for an own filter: all four kinds offered.
             EXPECT_TRUE(loaded->m_bMayChangeSharing);
             EXPECT_EQ(loaded->m_sharingChoices.GetCount(), 4);
         }},
        {"OpenAFilterThatDoesNotExist",
         38,
         [](CClient&) {
             return Make<CNBRequestLoadEditFilter>([](auto& r) {
                 r.m_nFilterId = 999999;
                 r.m_nMode = kFilterModeEdit;
             });
         },
         6,
         {}},
        {"FilterViewInViewModeChangesNothing",
         111,
         [](CClient&) {
             return Make<CNBRequestUpdateMainFilterView>(
                 [](auto& r) { r.m_nMode = kFilterModeView; });
         },
         0,
         {}},
        {"FilterViewOfAFindFilterNotMade", 111,
         [](CClient&) {
             return Make<CNBRequestUpdateMainFilterView>([](auto& r) {
                 r.m_nMode = kFilterModeEdit;
                 r.m_bAdvancedFind = true;
             });
         },
         16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Advanced find defects not found.");
         }},
        {"RestrictionEditorOfTheNewFilter", 112,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestAddEditInsertFilterRestriction>([](auto& r) {
                 r.m_nMode = 0;
                 r.m_nFieldKey = kSummaryField;
                 r.m_nFilterId = -1;
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* editor = As<CNBRequestAddEditInsertFilterRestrictionResp>(answer);
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->m_nRestrictionKind, kRestrictionStringContains);
         }},
        {"RestrictionEditorWithAnUnknownAction",
         112,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestAddEditInsertFilterRestriction>([](auto& r) {
                 r.m_nMode = 2;
                 r.m_nFieldKey = kSummaryField;
                 r.m_nFilterId = -1;
             });
         },
         11,
         {}},
        {"RestrictionEditorWithoutAFilter",
         112,
         [](CClient&) {
             return Make<CNBRequestAddEditInsertFilterRestriction>(
                 [](auto& r) { r.m_nFilterId = 77; });
         },
         7,
         {}},
        {"SaveRestrictionWhoseFirstCodeIsNotTheField",
         113,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestSaveFilterRestriction>([](auto& r) {
                 r.m_nFilterId = -1;
                 r.m_nFieldKey = kSummaryField;
                 r.m_attributes.InsertItem(-1, NBWireOrderCode("CONT"), "x");
             });
         },
         11,
         {}},
        {"ValidateTheNewFilterWithoutAName", 114,
         [](CClient& c) {
             OpenNewFilter(c);
             return Make<CNBRequestValidateEditingFilter>([](auto& r) { r.m_nFilterId = -1; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* result = As<CNBRequestValidateEditingFilterResp>(answer);
             ASSERT_NE(result, nullptr);
             EXPECT_EQ(result->m_nValue, 6) << "a blank name";
         }},
        {"ExecuteAdvancedSearchWithoutOne", 115,
         [](CClient&) { return Make<CNBRequestExecuteAdvancedSearch>(); }, 16,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "Search filter does not exist.");
         }},
        {"ExecuteTheAdvancedSearchOfAQuickFind", 115,
         [](CClient& c) {
             FindSummary(c, SessionRequestsTest::s_summaries[2]);
             return Make<CNBRequestExecuteAdvancedSearch>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[2]});
         }},
        {"ClearTheFindFiltersRows", 116,
         [](CClient& c) {
             FindSummary(c, SessionRequestsTest::s_summaries[2]);
             return Make<CNBRequestClearFilterRestrictions>(
                 [](auto& r) { r.m_bAdvancedSearch = true; });
         },
         0,
         [](CNBRequest&, CClient& c) {
             // Without rows the find shows every issue again.
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_GE(listed.size(), Ids().size());
         }},
        {"ClearRowsOfNoFilter",
         116,
         [](CClient&) {
             return Make<CNBRequestClearFilterRestrictions>([](auto& r) { r.m_nFilterId = 77; });
         },
         7,
         {}},
        {"ConvertAQuickFindToANewFilter", 117,
         [](CClient& c) {
             FindSummary(c, SessionRequestsTest::s_summaries[0]);
             return Make<CNBRequestConvertAdvancedSearchToFilter>();
         },
         0,
         [](CNBRequest&, CClient& c) {
             // The copy is the edited new filter, still without a name.
             CNBRequestValidateEditingFilter validate;
             validate.m_nFilterId = -1;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(validate, answer), 0);
             EXPECT_EQ(As<CNBRequestValidateEditingFilterResp>(*answer)->m_nValue, 6);
         }},
        {"ConvertWithoutAFind",
         117,
         [](CClient&) { return Make<CNBRequestConvertAdvancedSearchToFilter>(); },
         7,
         {}},
        {"AdvancedFindWithTheClientsFilter", 118,
         [](CClient&) {
             return Make<CNBRequestAdvancedFindDefects>([](auto& r) {
                 r.m_filter.Own(NBSessionSuite::ContainsFilter(
                     kSummaryField, SessionRequestsTest::s_summaries[0].c_str()));
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             std::vector<int32_t> listed;
             ASSERT_TRUE(c.ListIssues(listed)) << c.Failure();
             EXPECT_EQ(listed, std::vector<int32_t>{Ids()[0]});
         }},
        {"ReportsOfNoIds", 160,
         [](CClient&) { return Make<CNBRequestFilterReportListByHiddenFields>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* reports = As<CNBRequestFilterReportListByHiddenFieldsResp>(answer);
             ASSERT_NE(reports, nullptr);
             EXPECT_TRUE(IdsOf(reports->m_reportIds.Get()).empty());
         }},
        {"ReportsNotInTheProjectDoNotComeBack", 160,
         [](CClient&) {
             return Make<CNBRequestFilterReportListByHiddenFields>([](auto& r) {
                 auto ids = std::make_unique<CAdvDynamicArray>(4);
                 ids->AppendItem(999999u);
                 r.m_reportIds.Own(std::move(ids));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* reports = As<CNBRequestFilterReportListByHiddenFieldsResp>(answer);
             ASSERT_NE(reports, nullptr);
             EXPECT_TRUE(IdsOf(reports->m_reportIds.Get()).empty());
         }},

        // ---- preferences
        {"UpdatePrefsOfTheOwnUser",
         259,
         [](CClient& c) {
             LoadOwnUser(c);
             return Make<CNBRequestUpdateEditPrefs>([](auto& r) {
                 r.m_strPassword = "********";
                 r.m_nRecordsPerPage = 5000;
             });
         },
         0,
         {}},
        {"UpdatePrefsWithoutAUserEdit",
         259,
         [](CClient&) {
             return Make<CNBRequestUpdateEditPrefs>([](auto& r) { r.m_nRecordsPerPage = 20; });
         },
         7,
         {}},
        {"SavePrefsClampsRecordsPerPage", 36,
         [](CClient& c) {
             LoadOwnUser(c);
             return Make<CNBRequestSaveEditPrefs>([](auto& r) {
                 r.m_strPassword = "********";
                 r.m_nRecordsPerPage = 0;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(*answer);
             ASSERT_NE(settings, nullptr);
             ASSERT_NE(settings->m_displaySettings.Get(), nullptr);
             EXPECT_EQ(settings->m_displaySettings.Get()->GetRecordsPerPage(), 1);
         }},
        {"SavePrefsWithoutAUserEdit",
         36,
         [](CClient&) { return Make<CNBRequestSaveEditPrefs>(); },
         7,
         {}},

        // ---- list settings and session data
        {"SaveColumnHeadingsOfTheIssueList", 22,
         [](CClient&) {
             return Make<CNBRequestSaveColumnHeadings>([](auto& r) {
                 r.m_nListKind = kItemKindDefect;
                 r.m_nPrimarySortField = kSummaryField;
                 r.m_nSecondarySortField = kTypeField;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             const CUserDisplaySettings* settings =
                 As<CNBRequestGetDisplaySettingsResp>(*answer)->m_displaySettings.Get();
             ASSERT_NE(settings, nullptr);
             EXPECT_EQ(settings->GetPrimarySortField(kItemKindDefect), kSummaryField);
             EXPECT_EQ(settings->GetSecondarySortField(kItemKindDefect), kTypeField);
         }},
        {"SortTwiceOnTheSameColumnToggles", 23,
         [](CClient& c) {
             // Another column first, so the next is new whatever was stored.
             for (int16_t column : {kSummaryField, kTypeField}) {
                 CNBRequestSortOnColumn sort;
                 sort.m_nListKind = kItemKindDefect;
                 sort.m_nColumn = column;
                 std::unique_ptr<CNBRequest> answer;
                 c.Ask(sort, answer, "earlier sort");
             }
             return Make<CNBRequestSortOnColumn>([](auto& r) {
                 r.m_nListKind = kItemKindDefect;
                 r.m_nColumn = kTypeField;
             });
         },
         0,
         [](CNBRequest&, CClient& c) {
             CNBRequestGetDisplaySettings get;
             std::unique_ptr<CNBRequest> answer;
             ASSERT_EQ(c.Send(get, answer), 0);
             const CUserDisplaySettings* settings =
                 As<CNBRequestGetDisplaySettingsResp>(*answer)->m_displaySettings.Get();
             ASSERT_NE(settings, nullptr);
             const CListWindowAttribute* window = settings->GetListWindowAttribute(kItemKindDefect);
             ASSERT_NE(window, nullptr);
             EXPECT_EQ(window->GetPrimarySortField(), kTypeField);
             EXPECT_EQ(window->GetSortOrder(), 2);
         }},
        {"SortAListWithoutAWindow",
         23,
         [](CClient&) {
             return Make<CNBRequestSortOnColumn>([](auto& r) {
                 r.m_nListKind = NBKindCode("wste");
                 r.m_nColumn = 1;
             });
         },
         11,
         {}},
        {"OwnDisplaySettingsWithoutALock", 57,
         [](CClient&) { return Make<CNBRequestGetDisplaySettings>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(answer);
             ASSERT_NE(settings, nullptr);
             EXPECT_NE(settings->m_displaySettings.Get(), nullptr);
             EXPECT_EQ(settings->m_recordLock.Get(), nullptr);
         }},
        {"DisplaySettingsOfAUserAnotherClientEdits", 57,
         [](CClient& c) {
             const int32_t user = c.GetUserId();
             Hold(c, [user](CClient& holder) {
                 CNBRequestLoadEditUser load;
                 load.m_nRecordId = user;
                 load.m_nMode = kLoadEditEdit;
                 std::unique_ptr<CNBRequest> answer;
                 return holder.Ask(load, answer, "holder loads the user");
             });
             return Make<CNBRequestGetDisplaySettings>([](auto& r) { r.m_bLock = true; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             // A refused lock is no error: the holder's lock comes with them.
             auto* settings = As<CNBRequestGetDisplaySettingsResp>(answer);
             ASSERT_NE(settings, nullptr);
             EXPECT_NE(settings->m_displaySettings.Get(), nullptr);
             ASSERT_NE(settings->m_recordLock.Get(), nullptr);
             EXPECT_EQ(settings->m_recordLock.Get()->GetSessionId(),
                       g_holder->Backend().GetSessionId());
             EXPECT_TRUE(g_holder->LogOff()) << g_holder->Failure();
             g_holder.reset();
         }},
        {"ItemListWithoutUnknownIds", 64,
         [](CClient&) {
             return Make<CNBRequestGetItemToZazizList>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 r.GetIds().AppendItem(static_cast<uint32_t>(Ids()[2]));
                 r.GetIds().AppendItem(static_cast<uint32_t>(999999));
                 r.GetIds().AppendItem(static_cast<uint32_t>(Ids()[0]));
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* items = As<CNBRequestGetItemToZazizListResp>(answer);
             ASSERT_NE(items, nullptr);
             const CItemToZazizList* list = items->GetList();
             ASSERT_NE(list, nullptr);
             // The receiving list sorts what it reads, so only the records
             // themselves show here, not their order on the wire.
             std::set<int32_t> received;
             for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                 received.insert(list->GetPtrAt<CItemToZaziz>(i)->GetRecordID());
             }
             EXPECT_EQ(list->GetCount(), 2);
             EXPECT_EQ(received, (std::set<int32_t>{Ids()[0], Ids()[2]}));
         }},
        {"UserListCarriesNoStoredPassword", 64,
         [](CClient& c) {
             c.AddUserLikeMe(NBSessionSuite::Unique("listed"), "Secret-Listed-7");
             return Make<CNBRequestGetItemToZazizList>([](auto& r) { r.SetKind(kItemKindUser); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* items = As<CNBRequestGetItemToZazizListResp>(answer);
             ASSERT_NE(items, nullptr);
             const CItemToZazizList* list = items->GetList();
             ASSERT_NE(list, nullptr);
             ASSERT_GT(list->GetCount(), 0);
             for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                 // The client form: a placeholder for a set password.
                 const std::string password = list->GetPtrAt<CUser>(i)->GetPassword().GetText();
                 EXPECT_TRUE(password.empty() || password == "********") << password;
             }
         }},
        {"NextSelectedStopsAtTheLast", 107,
         [](CClient& c) {
             CNBRequestSaveSelectedList select;
             select.SetKind(kItemKindDefect);
             for (int32_t id : Ids()) {
                 select.GetIds().AppendItem(static_cast<uint32_t>(id));
             }
             std::unique_ptr<CNBRequest> answer;
             c.Ask(select, answer, "select issues");
             return Make<CNBRequestGetNextPrevSelected>([](auto& r) {
                 r.SetKind(kItemKindDefect);
                 r.SetCurrentId(Ids()[2]);
                 r.SetForward(true);
             });
         },
         0,
         [](CNBRequest& answer, CClient& c) {
             EXPECT_EQ(As<CNBRequestGetNextPrevSelectedResp>(answer)->m_nValue, Ids()[2]);
             CNBRequestGetNextPrevSelected back;
             back.SetKind(kItemKindDefect);
             back.SetCurrentId(Ids()[1]);
             back.SetForward(false);
             std::unique_ptr<CNBRequest> previous;
             ASSERT_EQ(c.Send(back, previous), 0);
             EXPECT_EQ(As<CNBRequestGetNextPrevSelectedResp>(*previous)->m_nValue, Ids()[0]);
         }},
        {"NextSelectedWithoutASelection",
         107,
         [](CClient&) {
             return Make<CNBRequestGetNextPrevSelected>([](auto& r) {
                 r.SetKind(kItemKindTask);
                 r.SetCurrentId(-1);
             });
         },
         6,
         {}},
        {"HistorySortOnAColumn",
         124,
         [](CClient&) {
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 2; });
         },
         0,
         {}},
        {"HistorySortOnColumnFour",
         124,
         [](CClient&) {
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 4; });
         },
         11,
         {}},
        {"HistorySortOnColumnZero",
         124,
         [](CClient&) {
             return Make<CNBRequestSetDefectHistorySortColumn>([](auto& r) { r.m_nColumn = 0; });
         },
         11,
         {}},

        // ---- finds and the global user list
        {"FindTaskThatNoOneHas", 181,
         [](CClient&) {
             return Make<CNBRequestFindTaskBySummary>(
                 [](auto& r) { r.m_strText = "no task has this summary"; });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindTaskBySummaryResp>(answer);
             ASSERT_NE(found, nullptr);
             EXPECT_EQ(found->GetTask(), nullptr);
             EXPECT_FALSE(found->GetSeveralMatch());
         }},
        {"FindIssueBySummaryForEditing", 182, [](CClient&) { return FindForEditing(1); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_TRUE(FoundIssue(found, Ids()[1]));
             EXPECT_EQ(found->GetLock(), nullptr) << "the lock is this session's";
         }},
        {"FindIssueForEditingThatAnotherClientEdits", 182,
         [](CClient& c) {
             Hold(c, [](CClient& holder) { return LoadIssue(holder, Ids()[2]); });
             return FindForEditing(2);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_TRUE(FoundIssue(found, Ids()[2]));
             ASSERT_NE(found->GetLock(), nullptr);
             EXPECT_EQ(found->GetLock()->GetSessionId(), g_holder->Backend().GetSessionId());
             EXPECT_TRUE(g_holder->LogOff()) << g_holder->Failure();
             g_holder.reset();
         }},
        {"FindIssueByNeitherNumberNorSummary", 182,
         [](CClient&) { return Make<CNBRequestFindDefectBySummaryOrID>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* found = As<CNBRequestFindDefectBySummaryOrIDResp>(answer);
             ASSERT_NE(found, nullptr);
             EXPECT_EQ(found->GetDefect(), nullptr);
             EXPECT_EQ(found->GetLock(), nullptr);
         }},
        {"GlobalUserList", 210, [](CClient&) { return Make<CNBRequestKHUserList>(); }, 0, {}},

        // ---- bulk changes
        {"BulkLoadWithoutIssues", 199,
         [](CClient&) { return Make<CNBRequestLoadEditBulkFieldChanges>(); }, 107,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             EXPECT_EQ(text.rfind("You must select one or more ", 0), 0u) << text;
             EXPECT_EQ(text.find('%'), std::string::npos) << text;
         }},
        {"BulkLoadOfTwoIssues", 199,
         [](CClient&) {
             return Make<CNBRequestLoadEditBulkFieldChanges>([](auto& r) {
                 r.SetValues(3, 4);
                 r.GetIdText() =
                     (std::to_string(Ids()[0]) + "," + std::to_string(Ids()[1])).c_str();
             });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* loaded = As<CNBRequestLoadEditBulkFieldChangesResp>(answer);
             ASSERT_NE(loaded, nullptr);
             EXPECT_EQ(loaded->GetFirstValue(), 3);
             EXPECT_EQ(loaded->GetSecondValue(), 4);
             ASSERT_NE(loaded->GetBulkChange().Get(), nullptr);
             EXPECT_EQ(IdsOf(&loaded->GetBulkChange().Get()->GetSelectedIssues()),
                       (std::vector<int32_t>{Ids()[0], Ids()[1]}));
         }},
        {"BulkUpdateAfterALoad",
         200,
         [](CClient& c) {
             CNBRequestLoadEditBulkFieldChanges load;
             load.GetIdText() = std::to_string(Ids()[0]).c_str();
             std::unique_ptr<CNBRequest> answer;
             c.Ask(load, answer, "bulk load");
             return Make<CNBRequestUpdateEditBulkFieldChanges>([](auto& r) { r.SetFieldGroup(2); });
         },
         0,
         {}},
        {"BulkUpdateWithoutAChange",
         200,
         [](CClient&) {
             return Make<CNBRequestUpdateEditBulkFieldChanges>([](auto& r) { r.SetFieldGroup(2); });
         },
         7,
         {}},
        {"BulkSaveOfNoIssues",
         201,
         [](CClient&) {
             return Make<CNBRequestSaveEditBulkFieldChanges>(
                 [](auto& r) { r.SetBulkChange(std::make_unique<CBulkFieldChange>()); });
         },
         11,
         {}},
        // ---- report definitions, release notes and the help-desk report
        {"LoadEditReportMakesAPrivateNewReport", 39,
         [](CClient&) {
             return Make<CNBRequestLoadEditReport>([](auto& r) {
                 r.m_nMode = kReportOpenAdd;
                 r.m_nReportKind = kReportKindList;
             });
         },
         0,
         [](CNBRequest& answer, CClient& c) {
             auto* loaded = As<CNBRequestLoadEditReportResp>(answer);
             ASSERT_NE(loaded, nullptr);
             ASSERT_NE(loaded->m_report.Get(), nullptr);
             EXPECT_EQ(loaded->m_report.Get()->GetReportKind(), kReportKindList);
             EXPECT_EQ(loaded->m_report.Get()->GetAccessStat(), kReportPrivate);
             EXPECT_EQ(loaded->m_report.Get()->GetOwnerId(), c.GetUserId());
             EXPECT_EQ(loaded->m_choices[kChoiceSharing].GetCount(), 4);
         }},
        {"ModifyReportFieldAddsColumns",
         40,
         [](CClient& c) {
             OpenNewReport(c, kReportKindList);
             return Make<CNBRequestModifyReportField>([](auto& r) {
                 r.m_nAction = kReportColumnsAdd;
                 r.m_nRecordId = -1;
                 r.m_strFieldKeys = "2,5";
             });
         },
         0,
         {}},
        {"ModifyReportFieldOfAnotherReport",
         40,
         [](CClient& c) {
             OpenNewReport(c, kReportKindList);
             return Make<CNBRequestModifyReportField>([](auto& r) {
                 r.m_nAction = kReportColumnsAdd;
                 r.m_nRecordId = 4711;
             });
         },
         7,
         {}},
        {"UpdateReportRefusesAChartOutOfBounds", 41,
         [](CClient& c) {
             OpenNewReport(c, kReportKindDistrib);
             CNBRequestUpdateReport add;
             add.m_nRecordId = -1;
             add.m_nFieldGroup = 1;
             add.m_values.InsertItem(-1, FormCode(NBKindCode("NEWG")), "1");
             std::unique_ptr<CNBRequest> answer;
             c.Ask(add, answer, "new chart");
             return Make<CNBRequestUpdateReport>([](auto& r) {
                 r.m_nRecordId = -1;
                 r.m_nFieldGroup = 4;
                 r.m_values.InsertItem(-1, FormCode(NBKindCode("HGHT")), "174");
             });
         },
         105,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             EXPECT_NE(text.find("&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart "
                                 "field.<br/>"),
                       std::string::npos)
                 << text;
         }},
        {"AllowedReportTypesForTheAdministrator", 125,
         [](CClient&) { return Make<CNBRequestGetAllowedReportTypes>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* kinds = As<CNBRequestGetAllowedReportTypesResp>(answer);
             ASSERT_NE(kinds, nullptr);
             EXPECT_EQ(kinds->m_reportKinds.GetCount(), 4);
         }},
        {"GenerateReleaseNotesOfNoSelection", 162,
         [](CClient&) {
             return Make<CNBRequestGenerateReleaseNotes>([](auto& r) { r.m_bSelectedOnly = true; });
         },
         11,
         [](CNBRequest& answer, CClient&) {
             const std::string text = As<CNBRequestResponse>(answer)->GetMessageText().GetText();
             EXPECT_EQ(text.rfind("No ", 0), 0u) << text;
             EXPECT_EQ(text.find('%'), std::string::npos) << text;
         }},
        {"LoadReleaseNotesOffersFiltersAndProducts", 169,
         [](CClient&) { return Make<CNBRequestLoadReleaseNotes>(); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBRequestLoadReleaseNotesResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->m_filters);
             EXPECT_TRUE(page->m_products);
             EXPECT_GT(page->m_fieldDisplayNames.GetCount(), 0u);
         }},
    };
}

class SessionRequestTable : public SessionRequestsTest,
                            public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(SessionRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    const SRequestCase& c = GetParam();
    std::unique_ptr<CClient> client = LogOnAdmin();
    ASSERT_FALSE(client->Failed()) << client->Failure();
    client->Backend().GetSocket()->SetTempFolder(s_files.Root().c_str());
    std::unique_ptr<CNBRequest> request = c.m_build(*client);
    ASSERT_FALSE(client->Failed()) << "set-up: " << client->Failure();
    std::unique_ptr<CNBRequest> answer;
    const int32_t status = client->Send(*request, answer);
    ASSERT_NE(answer, nullptr) << "no answer, back end status " << status;
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    ASSERT_NE(status, 15) << "request " << c.m_nType << " is not served";
    EXPECT_EQ(status, c.m_nStatus)
        << (response != nullptr ? response->GetMessageText().GetText() : "");
    EXPECT_EQ(answer->GetType(), c.m_nType);
    if (c.m_check && status == c.m_nStatus) {
        c.m_check(*answer, *client);
    }
    EXPECT_TRUE(client->LogOff()) << client->Failure();
}

INSTANTIATE_TEST_SUITE_P(Requests, SessionRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             return std::string(info.param.m_pName);
                         });

// ---------------------------------------------------------------- visibility

// Finds by a user whose group shows him only the issues he found that hold
// its tag, and hides the steps to reproduce from him.
class SessionVisibilityTest : public NBSessionSuite {
protected:
    void SetUp() override {
        NBSessionSuite::SetUp();
        m_admin = LogOnAdmin();
        ASSERT_FALSE(m_admin->Failed()) << m_admin->Failure();
        m_strTag = Unique("tag");
        m_narrowed = AddNarrowedUser(*m_admin, m_strTag, kStepsField);
        ASSERT_NE(m_narrowed, nullptr) << m_admin->Failure();
        ASSERT_FALSE(m_narrowed->Failed()) << m_narrowed->Failure();
    }
    void TearDown() override {
        if (m_narrowed != nullptr && !m_narrowed->Failed()) {
            EXPECT_TRUE(m_narrowed->LogOff()) << m_narrowed->Failure();
        }
        if (m_admin != nullptr && !m_admin->Failed()) {
            EXPECT_TRUE(m_admin->LogOff()) << m_admin->Failure();
        }
        NBSessionSuite::TearDown();
    }

    static constexpr int32_t kStepsField = 58;
    std::unique_ptr<CClient> m_admin;
    std::unique_ptr<CClient> m_narrowed;
    std::string m_strTag;
};

TEST_F(SessionVisibilityTest, QuickFindThenListShowsOnlyVisibleMatches) {
    const std::string word = Unique("word");
    std::vector<int32_t> byAdmin;
    ASSERT_TRUE(AddIssues(*m_admin, {word + " " + m_strTag + " by admin"}, byAdmin))
        << m_admin->Failure();
    std::vector<int32_t> mine;
    ASSERT_TRUE(AddIssues(*m_narrowed, {word + " " + m_strTag + " mine"}, mine))
        << m_narrowed->Failure();
    // Found by him but without the tag: his own list does not show it.
    ASSERT_TRUE(m_narrowed->AddIssue(word + " untagged mine")) << m_narrowed->Failure();
    std::vector<int32_t> listed;
    ASSERT_TRUE(m_narrowed->ListIssues(listed)) << m_narrowed->Failure();
    ASSERT_EQ(listed, mine) << "the group shows him more than his tagged issue";

    CNBRequestFindDefects find;
    find.m_nFindKind = 1;
    find.m_strText = word.c_str();
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(m_narrowed->Send(find, answer), 0);
    ASSERT_TRUE(m_narrowed->ListIssues(listed)) << m_narrowed->Failure();
    EXPECT_EQ(listed, mine);
}

TEST_F(SessionVisibilityTest, FindBySummarySkipsAHiddenEarlierMatch) {
    const std::string summary = Unique("same ") + " " + m_strTag;
    std::vector<int32_t> hidden;
    ASSERT_TRUE(AddIssues(*m_admin, {summary}, hidden)) << m_admin->Failure();
    std::vector<int32_t> mine;
    ASSERT_TRUE(AddIssues(*m_narrowed, {summary}, mine)) << m_narrowed->Failure();

    CNBRequestFindDefectBySummaryOrID find;
    find.GetSummary() = summary.c_str();
    std::unique_ptr<CNBRequest> answer;
    EXPECT_EQ(m_narrowed->Send(find, answer), 5);
    auto* found = dynamic_cast<CNBRequestFindDefectBySummaryOrIDResp*>(answer.get());
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetDefect(), nullptr);
    EXPECT_EQ(found->GetDefect()->GetRecordID(), mine[0]);
    EXPECT_FALSE(found->GetSeveralMatch());
}

TEST_F(SessionVisibilityTest, AdvancedFindOnAHiddenFieldIsRefused) {
    const struct {
        int32_t field;
        int32_t status;
        const char* text;
    } cases[] = {{kStepsField, 5, "Active filter contained restricted fields."},
                 {kSummaryField, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.field));
        CNBRequestAdvancedFindDefects find;
        find.m_filter.Own(ContainsFilter(c.field, "x"));
        std::unique_ptr<CNBRequest> answer;
        EXPECT_EQ(m_narrowed->Send(find, answer), c.status);
        auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
        ASSERT_NE(response, nullptr);
        EXPECT_STREQ(response->GetMessageText().GetText(), c.text);
    }
}

// The table leaves out no id the sessions answer here.
TEST(SessionRequestTableCoverage, SendsEveryRequestOfTheEditingExtras) {
    std::set<int16_t> sent;
    for (const SRequestCase& c : Cases()) {
        sent.insert(c.m_nType);
    }
    EXPECT_EQ(sent, kServedHere);
}

}  // namespace nb_session_requests_test
