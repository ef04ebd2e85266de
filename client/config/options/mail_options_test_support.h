#pragma once
// Test support for the mail and spelling pages' tests and shots: a project
// document without a server whose logged-on user 1 is in group 1, with
// three e-mail templates (1 "Notice" and 2 "Closed Notice" for every group,
// 3 "Testers Only" for group 2 alone), every right but those denied, and
// options that use them.
//
//     std::unique_ptr<CDBDoc> document = nb_mail_options_test::MailProject({135});
//     CNBDbOptions options;
//     nb_mail_options_test::FillMailOptions(options);

#include <cstdint>
#include <memory>
#include <set>

#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "model/lookup/lookup_test_support.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/users/user.h"

namespace nb_mail_options_test {

constexpr int32_t kNoticeTemplate = 1;
constexpr int32_t kClosedTemplate = 2;
constexpr int32_t kTestersTemplate = 3;

inline void AddTemplate(CEmailTemplateBaseList& list, int32_t id, const char* name, int32_t group) {
    auto* mail = new CEmailTemplateBase;
    mail->SetRecordID(id);
    mail->SetName(name);
    mail->SetForAllGroups(group == 0);
    if (group != 0) {
        mail->AddGroup(group);
    }
    list.AddItem(mail);
}

inline std::unique_ptr<CDBDoc> MailProject(const std::set<int32_t>& denied) {
    std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject(denied);
    if (document == nullptr) {
        return nullptr;
    }
    CNBLookup& lookup = *document->GetLookup();
    auto* users = new CUserList;
    nb_lookup_test::AddTestUser(*users, 1, "Ada", "Lovelace", "ada", 1, false);
    lookup.SetList(kItemKindUser, users, true);
    auto* templates = new CEmailTemplateBaseList;
    AddTemplate(*templates, kNoticeTemplate, "Notice", 0);
    AddTemplate(*templates, kClosedTemplate, "Closed Notice", 0);
    AddTemplate(*templates, kTestersTemplate, "Testers Only", 2);
    lookup.SetEmailTemplates(templates, true);
    return document;
}

// Mail, its close notification and hyperlinks on, with valid templates and
// an expiry of 12 days; mail import and Postrill on; Fenlark folders set.
inline void FillMailOptions(CNBDbOptions& options) {
    options.SetFlag(kOptMailEnabled, true);
    options.SetNumber(kOptReturnEmailRule, 1);
    options.SetText(kOptReturnEmailName, "Nimbra Notices");
    options.SetText(kOptReturnEmailAddress, "notices@example.com");
    options.SetFlag(kOptSendCloseNotification, true);
    options.SetNumber(kOptCloseMailUserType, 2);
    options.SetNumber(kOptCloseTemplate, kClosedTemplate);
    options.SetNumber(kOptChangeTemplate, kNoticeTemplate);
    options.SetFlag(kOptHyperlinkEnabled, true);
    options.SetText(kOptHyperlinkUrl, "http://gateway.example.com/cgi-bin/nbcgi");
    options.SetFlag(kOptHyperlinkExpires, true);
    options.SetNumber(kOptHyperlinkValidFor, 12);
    options.SetNumber(kOptHyperlinkPeriod, 4);
    options.SetFlag(kOptMailImportEnabled, true);
    options.SetText(kOptMailImportHost, "pop.example.com");
    options.SetText(kOptMailImportAccount, "issues");
    options.SetText(kOptMailImportPassword, PasswordPlaceholder.GetText());
    options.SetNumber(kOptMailImportInterval, 3);
    options.SetNumber(kOptMailImportAckTemplate, kNoticeTemplate);
    options.SetNumber(kOptMailImportWaitInitial, 5);
    options.SetNumber(kOptMailImportWaitOther, 30);
    options.SetNumber(kOptFenlarkInterval, 4);
    options.SetText(kOptFenlarkInDirectory, "/srv/fenlark/incoming");
    options.SetNumber(kOptFenlarkAfterImport, 2);
    options.SetText(kOptFenlarkMoveDirectory, "/srv/fenlark/done");
    options.SetNumber(kOptFenlarkAckTemplate, kNoticeTemplate);
    options.SetFlag(kOptPostrillEnabled, true);
    options.SetText(kOptPostrillPage, "report.html");
    options.SetNumber(kOptPostrillAckTemplate, kNoticeTemplate);
}

}  // namespace nb_mail_options_test
