// Screenshots of the owner-drawn lists, the draggable table, the sort
// confirmation and the HTML preview.

#include <iterator>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_context.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/lists/draggable_string_table.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/lists/hyperlink_list_ctrl.h"
#include "client/widgets/lists/sort_dialog.h"
#include "model/items/defect_hyperlink.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_lists_shots {

// A user list: the item data chooses the look (1 grey, 2 red).
class CUserLooksList : public CCustomListCtrl {
public:
    // The look is worked out from the item data on each call, so SetItemData alone changes how a
    // row is drawn. A value other than 1 or 2, such as the 0 that a new row carries, gives the
    // normal look.
    EListRowLook RowLook(int32_t row) const override {
        switch (GetItemData(row)) {
            case 1:
                return EListRowLook::kDisabled;
            case 2:
                return EListRowLook::kWarning;
            default:
                return EListRowLook::kNormal;
        }
    }
};

struct UserRow {
    const char* name;
    const char* login;
    const char* group;
    const char* status;
    ListValue look;
};

// Returns a new list without a parent; the shots hand it on to NBShotPanel. The sort column is
// left at 0, and a caller that wants another one sets it afterwards, as SortedHeader does.
CUserLooksList* UserList(const std::vector<UserRow>& rows) {
    auto* list = new CUserLooksList;
    list->InsertColumn(0, "Name", kListFormatLeft, 110);
    list->InsertColumn(1, "Login", kListFormatLeft, 60);
    list->InsertColumn(2, "Group", kListFormatLeft, 90);
    list->InsertColumn(3, "Status", kListFormatLeft, 90);
    for (const UserRow& r : rows) {
        // The current count as the index appends: the first user gets row 0, the second row 1.
        // Column 0 is filled by the insert itself, so the other cells start at column 1.
        const int32_t row = list->InsertItem(list->GetItemCount(), r.name);
        list->SetItemText(row, 1, r.login);
        list->SetItemText(row, 2, r.group);
        list->SetItemText(row, 3, r.status);
        list->SetItemData(row, r.look);
    }
    list->SubclassHeader();
    list->Header().m_nSortColumn = 0;
    return list;
}

NBShotWidget Users(bool enabled) {
    CUserLooksList* list = UserList({
        {"Ada Lovelace", "ada", "Developers", "Active", 0},
        {"Bob Stone", "bob", "Testers", "Active", 0},
        {"Carla Diaz", "", "Customers", "Password expired", 2},
        {"Dan Quiet", "dan", "Developers", "Inactive", 1},
        {"Eve Marsh", "eve", "Testers", "Active", 0},
    });
    // Row 1 is Bob, whose look is normal. The selection, the red row 2 and the grey row 3 thus
    // stand side by side without covering one another.
    list->SelectItem(1);
    list->setEnabled(enabled);
    return NBShotPanel(list, QSize(420, 130));
}

NBShotWidget SortedHeader() {
    CUserLooksList* list = UserList({
        {"Ada Lovelace", "ada", "Developers", "Active", 0},
        {"Bob Stone", "bob", "Testers", "Active", 0},
    });
    // Replaces the 0 that UserList set, so the sorted column in this shot is "Group".
    list->Header().m_nSortColumn = 2;
    return NBShotPanel(list, QSize(420, 72));
}

// The hyperlinks of an issue over a small project of users.
NBShotWidget Hyperlinks() {
    class LookupContext : public CNBControlContext {
    public:
        // Points into this object's own project, so the answer is good for as long as the context
        // lives.
        const CNBLookup* GetLookup() const override { return &m_project.lookup; }
        nbspell::CNBSpellSession* GetSpellSession() override { return nullptr; }
        nbspell::CNBSpellLexicon* GetUserLexicon() override { return nullptr; }
        bool SendLexiconWords(const CLexiconWordList&) override { return false; }

    private:
        nb_lookup_test::NBTestProject m_project;
    };
    // The list only borrows them; the gallery runs each shot once.
    static LookupContext context;
    static CDefectHyperlinkList links;
    struct Link {
        int32_t id;
        int32_t user;
        int16_t notifyDay;
        int32_t timesUsed;
    };
    for (const Link& l : {Link{1041, 1, 3, 0}, Link{1042, 2, 4, 2}, Link{1043, 3, 7, 0}}) {
        auto* link = new CDefectHyperlink;
        link->SetRecordID(l.id);
        link->SetUserId(l.user);
        link->SetTimesUsed(l.timesUsed);
        link->SetCreated(CHVDate(2024, 3, l.notifyDay));
        // A link that was never used keeps the maximum date, which the list shows as "Never". Here
        // 1042, used twice, gets 12 March, while 1041 and 1043 keep the maximum.
        CHVDateTime lastUsed(CHVBaseDateTime::kKindMaxDate);
        if (l.timesUsed > 0) {
            lastUsed = CHVDate(2024, 3, 12);
        }
        link->SetLastLogon(lastUsed);
        links.AddItem(link);
    }
    auto* list = new CHyperlinkListCtrl;
    list->setFixedSize(620, 84);
    list->SetDocument(&context);
    list->SetHyperlinkList(&links);
    NBShotWidget shot = NBShotPanel(list, QSize(640, 104));
    // The columns share the width the list has once it is on screen, as in
    // its dialog's initialisation.
    shot.afterShow = [list](QWidget&) {
        list->SetupColumns();
        list->FillList(false);
    };
    return shot;
}

// Release order: Open, Assigned, Fixed, Verified, Closed; "Fixed" is held by
// its grip half-way to "Closed".
NBShotWidget DraggableMidDrag() {
    static const char* const kStates[] = {"Open", "Assigned", "Fixed", "Verified", "Closed"};
    // Static because the table is given its address and goes on reading it after this function
    // returns. The entries are the literals' addresses, which stay valid for the whole run.
    static LList texts;
    for (const char* state : kStates) {
        texts.AppendItem(reinterpret_cast<ListValue>(state));
    }
    auto* table = new CDraggableStringTable;
    table->SetTextList(&texts);
    table->setFixedSize(200, 84);
    table->InsertColumn(0, "", kListFormatLeft, 130);
    // The inserted text stays empty because the table draws the entry of its text list that
    // belongs to the row: row 2 shows "Fixed". The table needs one row for each entry.
    for (size_t row = 0; row < std::size(kStates); ++row) {
        table->InsertItem(static_cast<int32_t>(row), "");
    }
    NBShotWidget shot = NBShotPanel(table, QSize(220, 104));
    shot.afterShow = [table](QWidget&) {
        QWidget* viewport = table->viewport();
        // Aims at x 5, inside the grip, and at the middle of the row as it is laid out at that
        // moment. A move names no button as its cause, as Qt expects, and tells through the held
        // buttons that the left one is still down.
        auto send = [table, viewport](QEvent::Type type, int32_t row, Qt::MouseButtons held) {
            const QPoint at(5, table->visualRect(table->Model().index(row, 0)).center().y());
            QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                              Qt::NoModifier);
            // Delivered before the call returns, so the event may live on the stack and the press
            // has been handled when the move is sent.
            QApplication::sendEvent(viewport, &event);
        };
        // The press takes hold of "Fixed" in row 2, and the move to row 3 exchanges it with
        // "Verified". No release follows, so the drag and its marker are still there when the
        // picture is taken.
        send(QEvent::MouseButtonPress, 2, Qt::LeftButton);
        send(QEvent::MouseMove, 3, Qt::LeftButton);
    };
    return shot;
}

NBShotWidget SortDialog() {
    // The dialog is a window of its own, so it is handed over directly and needs no panel around
    // it.
    auto dialog = std::make_unique<CSortDialog>();
    return NBShotWidget(std::move(dialog));
}

// A preview page in a folder of its own, removed when the gallery ends.
NBShotWidget HtmlPreview() {
    // A plain local folder would be deleted on return, before the picture is taken.
    static QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("preview.html"));
    QFile file(page);
    if (folder.isValid() && file.open(QIODevice::WriteOnly)) {
        file.write(
            "<html><body><h3>Issue NB-1042: Crash when saving a filter</h3>"
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
            "<tr><td><b>Priority</b></td><td>High</td></tr>"
            "<tr><td><b>Assigned To</b></td><td>Bob Stone</td></tr>"
            "<tr><td><b>Status</b></td><td>Open</td></tr>"
            "<tr><td><b>Date Entered</b></td><td>3/4/2024</td></tr></table>"
            "<p>Steps: open <i>Filters</i>, add a restriction and press "
            "<a href=\"app:save\">Save</a>.</p></body></html>");
        // Writes out what the file object still buffers, so that the view reads the whole page.
        file.close();
    }
    auto* view = new CHtmlCtrl;
    view->setFixedSize(380, 160);
    // Set before navigating, since the view shows only files below its allowed folder.
    view->SetAllowedFolder(folder.path());
    view->Navigate(page);
    return NBShotPanel(view, QSize(400, 180));
}

// These objects register their shots while they are constructed, before main runs. The lambda
// binds the argument of Users, because a shot function is called without any.
const NBShotRegistrar kUsers("widgets", "CCustomListCtrl", "normal", [] { return Users(true); });
const NBShotRegistrar kUsersOff("widgets", "CCustomListCtrl", "disabled",
                                [] { return Users(false); });
const NBShotRegistrar kHeader("widgets", "CCustomHdrCtrl", "sorted", SortedHeader);
const NBShotRegistrar kHyperlinks("widgets", "CHyperlinkListCtrl", "normal", Hyperlinks);
const NBShotRegistrar kDrag("widgets", "CDraggableStringTable", "mid-drag", DraggableMidDrag);
const NBShotRegistrar kSort("widgets", "CSortDialog", "normal", SortDialog);
const NBShotRegistrar kHtml("widgets", "CHtmlCtrl", "preview", HtmlPreview);

}  // namespace nb_lists_shots
