// Screenshots of the administration dialogs over a project built here: the
// template list and one template being edited, the notification
// hyperlinks, and the history dialog choosing a day. They need no server.

#include <QRadioButton>

#include <memory>

#include "client/config/admin/delete_defect_history_dlg.h"
#include "client/config/admin/edit_email_template.h"
#include "client/config/admin/edit_email_templates.h"
#include "client/config/admin/edit_hyperlink_list_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/lists/hyperlink_list_ctrl.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "messages/session/logon_messages.h"
#include "model/items/defect_hyperlink.h"
#include "model/lookup/lookup_test_support.h"
#include "model/mail/email_template.h"

namespace nb_admin_shots {

// The test project's users, groups and labels in a document without a
// server; the gallery runs each shot once, so the shots share it.
CDBDoc& AdminShotProject() {
    // Built on the first call and never deleted, so the pointer that a dialog keeps from
    // SetDocument stays good after the shot's function returns.
    static CDBDoc* document = [] {
        auto made = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        nb_lookup_test::NBTestProject project;
        // The labels travel as they would from a server: written to a buffer, rewound to its body
        // and read into the logon's own lookup. Without the rewind the read would not start at the
        // body. The project is a local of this lambda, so nothing may point into it afterwards.
        CNBReqBuffer wire;
        project.lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        made->OpenDocument(1, logon, nullptr);
        return made.release();
    }();
    return *document;
}

// The caller takes the raw pointer; here it goes either into a template list or into a static that
// lives as long as the process. The subject and body are the same for each template, so a shot
// varies by id, name and description.
CEmailTemplate* AdminShotTemplate(int32_t id, const char* name, const char* description) {
    auto* made = new CEmailTemplate;
    made->SetRecordID(id);
    made->SetName(name);
    made->SetDescription(description);
    made->SetSubject("%DFUS_L% %DNUM% was changed: %DSUM%");
    made->SetBody(
        "%DFUS_L% %DNUM% (%DSUM%) was changed by %CUSR%.\r\n\r\nStatus: %DSTA%\r\nAssigned to: "
        "%DASN%\r\n\r\nOpen it here: %NURL%");
    return made;
}

const NBShotRegistrar kTemplates("config", "CEditEmailTemplates", "", [] {
    // Static because SetTemplates keeps a pointer to the list rather than a copy, and the dialog
    // outlives this function.
    static CEmailTemplateList* templates = [] {
        auto* made = new CEmailTemplateList;
        made->AddItem(AdminShotTemplate(1, "Assignment notice",
                                        "Sent to the person a %DFLS_L% is assigned to."));
        made->AddItem(AdminShotTemplate(2, "Customer acknowledgement",
                                        "Thanks a customer for a report and gives its number."));
        made->AddItem(AdminShotTemplate(3, "Weekly summary", ""));
        return made;
    }();
    auto dialog = std::make_unique<CEditEmailTemplates>();
    dialog->SetDocument(&AdminShotProject());
    // SetTemplates stands in for DoModal, which would fetch the list through the document. The
    // rows are filled later, when the first show event runs OnInitDialog.
    dialog->SetTemplates(*templates, AdminShotProject().GetLookup());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kTemplate("config", "CEditEmailTemplate", "", [] {
    static CEmailTemplate* edited = [] {
        CEmailTemplate* made = AdminShotTemplate(1, "Assignment notice",
                                                 "Sent to the person a %DFLS_L% is assigned to.");
        // With access limited to groups, the editor checks its second access radio, enables the
        // groups dropdown and ticks groups 1 and 2 in it.
        made->SetForAllGroups(false);
        made->AddGroup(1);
        made->AddGroup(2);
        return made;
    }();
    auto dialog = std::make_unique<CEditEmailTemplate>();
    dialog->SetTemplate(edited, AdminShotProject().GetLookup());
    // Editable, not an addition, no MAPI: the caption becomes "Edit Email Template - Assignment
    // notice".
    dialog->SetFlags(true, false, false);
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kHyperlinks("config", "CEditHyperlinkListDlg", "", [] {
    static CDefectHyperlinkList* links = [] {
        auto* made = new CDefectHyperlinkList;
        struct Link {
            int32_t id;
            int32_t user;
            int16_t day;
            int32_t timesUsed;
        };
        for (const Link& l :
             {Link{1041, 1, 3, 0}, Link{1042, 2, 4, 2}, Link{1043, 3, 7, 0}, Link{1044, 1, 9, 5}}) {
            auto* link = new CDefectHyperlink;
            link->SetRecordID(l.id);
            link->SetUserId(l.user);
            link->SetTimesUsed(l.timesUsed);
            link->SetCreated(CHVDate(2024, 3, l.day));
            // The maximum date stands for a link that was never used. Links 1041 and 1043, with 0
            // uses, keep it; 1042 and 1044, with 2 and 5 uses, get 12 March 2024.
            CHVDateTime lastUsed(CHVBaseDateTime::kKindMaxDate);
            if (l.timesUsed > 0) {
                lastUsed = CHVDate(2024, 3, 12);
            }
            link->SetLastLogon(lastUsed);
            made->AddItem(link);
        }
        return made;
    }();
    auto dialog = std::make_unique<CEditHyperlinkListDlg>();
    dialog->Init(&AdminShotProject(), links);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        static_cast<CEditHyperlinkListDlg&>(shown).GetListCtrl()->SelectItem(1);
    };
    return shot;
});

const NBShotRegistrar kHistory("config", "CDeleteDefectHistoryDlg", "prior-to-date", [] {
    auto dialog = std::make_unique<CDeleteDefectHistoryDlg>();
    dialog->SetDocument(&AdminShotProject());
    NBShotWidget shot(std::move(dialog));
    // This has to wait for the show: the dialog's first show event runs OnInitDialog, which puts
    // it back to "regardless of log date" with today in the picker. A real click is needed as
    // well, since OnPriorToDate hangs on the clicked signal, which setChecked does not raise, and
    // it is what enables the picker.
    shot.afterShow = [](QWidget& shown) {
        qobject_cast<QRadioButton*>(NBFindControl(&shown, CDeleteDefectHistoryDlg::kIdPriorTo))
            ->click();
        qobject_cast<CHVDateTimeCtrl*>(NBFindControl(&shown, CDeleteDefectHistoryDlg::kIdDate))
            ->SetDate(CHVDate(2024, 6, 30));
    };
    return shot;
});

}  // namespace nb_admin_shots
