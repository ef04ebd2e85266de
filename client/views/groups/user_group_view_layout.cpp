// The security group window's templates, its pages' forwarding and its
// layout on resize.

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

#include "client/shell/base/template_registry.h"
#include "client/views/groups/user_group_view.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/template_placer.h"
#include "client/windows/items/item_tab_ctrl.h"

namespace {

// Lays out the frame around the pages. The numbers fit the QSize(347, 256) it is registered with:
// the tab control ends at 7 + 333 = 340 and the Close button at 290 + 50 = 340, both leaving a
// margin of 7.
void BuildGroupView(QWidget& view) {
    CNBTemplatePlacer t(view);
    t.Label(0, "Name:", QRect(7, 9, 40, 8));
    t.Edit(kIdGroupName, QRect(50, 7, 120, 12));
    t.Label(0, "Description:", QRect(7, 25, 40, 8));
    t.Edit(kIdGroupDescription, QRect(50, 23, 290, 12));
    // The view is the Qt parent, so it deletes the tab control along with itself.
    t.Place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 40, 333, 190));
    t.Button(kIdItemPrevious, "", QRect(7, 236, 14, 14));
    t.Button(kIdItemNext, "", QRect(23, 236, 14, 14));
    t.Button(kIdItemLockedBy, "", QRect(39, 236, 14, 14));
    t.Button(kIdItemSave, "Add", QRect(234, 236, 50, 14))->setDefault(true);
    t.Button(kIdItemCancel, "Close", QRect(290, 236, 50, 14));
}

// Shared by both lists of the users page, so that they select and lay out alike. The page owns the
// returned list.
CNBDropdownDataListBox* UserList(CNBTemplatePlacer& t, QWidget& page, int32_t id, QRect rect) {
    auto* list = t.Place(new CNBDropdownDataListBox(&page), id, rect);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One line a row: ten thousand users lay out without measuring each.
    list->setUniformItemSizes(true);
    return list;
}

void BuildUsersPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    t.Label(0, "Available Users:", QRect(7, 7, 120, 8));
    UserList(t, page, kIdGroupAvailable, QRect(7, 17, 120, 120));
    // This label has an id because AttachControlAnchors must find it and move it with its list.
    // "Available Users:" stays where it is and gets 0.
    t.Label(kIdGroupMembersLabel, "Users in Group:", QRect(192, 7, 120, 8));
    UserList(t, page, kIdGroupMembers, QRect(192, 17, 120, 120));
    // Both transfer buttons begin disabled, so a freshly built page offers no transfer. They fill
    // the gap between the lists: 127 to 192, less 6 on either side, gives 133 and a width of 53.
    t.Button(kIdGroupAdd, ">> Add >>", QRect(133, 50, 53, 14))->setEnabled(false);
    t.Button(kIdGroupRemove, "Remove", QRect(133, 70, 53, 14))->setEnabled(false);
    t.Check(kIdGroupUsersInPopups, "Include users in pop-up menus", QRect(7, 143, 150, 10));
    t.Check(kIdGroupCustomersInPopups, "Include customers in pop-up menus", QRect(7, 155, 150, 10));
}

// The category list ends at 7 + 110 = 117 and the command list starts at 123. On resize the two
// share the extra width by halves, so the gap between them stays.
void BuildCommandsPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    t.Label(0, "Category:", QRect(7, 7, 110, 8));
    t.Place(new CNBListBox(&page), kIdGroupCategories, QRect(7, 17, 110, 130));
    t.Label(kIdGroupCommandsLabel, "Command:", QRect(123, 7, 190, 8));
    t.Place(new CCheckableItemList(&page), kIdGroupCommands, QRect(123, 17, 190, 130));
    t.Button(kIdGroupEnableAll, "Enable All", QRect(123, 152, 60, 14));
    t.Button(kIdGroupDisableAll, "Disable All", QRect(189, 152, 60, 14));
}

// Unlike the users, commands and fields pages, this one has no case in SetOwnerView, so its
// controls send nothing through Forward.
void BuildDefectPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    t.Label(kIdGroupFilterText,
            "Users can only work with %DFLP_L% that pass this filter:", QRect(10, 12, 290, 8));
    t.Label(0, "Filter:", QRect(10, 29, 30, 8));
    t.Menu(kIdGroupFilter, QRect(42, 27, 160, 100));
    t.Check(kIdGroupOnlyReported, "Users can only work with %DFLP_L% they reported",
            QRect(10, 50, 290, 10));
}

// Shared by the Add and Edit privilege lists. Whole rows are selected, and a field name too long
// for its column is cut with an ellipsis instead of wrapping, which keeps rows one line high.
CNBListCtrl* FieldList(CNBTemplatePlacer& t, QWidget& page, int32_t id, QRect rect) {
    auto* list = t.Place(new CNBListCtrl(&page), id, rect);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    list->setHeaderHidden(true);
    return list;
}

void BuildFieldsPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    t.Menu(kIdGroupFieldGroup, QRect(7, 7, 150, 100));
    t.Button(kIdGroupPreviousFields, "", QRect(161, 7, 14, 13));
    t.Button(kIdGroupNextFields, "", QRect(177, 7, 14, 13));
    t.Label(kIdGroupAddLabel, "Add Privileges", QRect(7, 25, 150, 8));
    FieldList(t, page, kIdGroupAddFields, QRect(7, 35, 150, 110));
    t.Label(kIdGroupEditLabel, "Edit Privileges", QRect(163, 25, 150, 8));
    FieldList(t, page, kIdGroupEditFields, QRect(163, 35, 150, 110));
    // Each row of three buttons spans the list above it: 7 to 55, 58 to 106 and 109 to 157, where
    // 157 is also the Add list's right edge (7 + 150). The Edit row repeats this from 163 to 313.
    t.Button(kIdGroupAddReadWrite, kGroupReadWrite, QRect(7, 150, 48, 14));
    t.Button(kIdGroupAddReadOnly, kGroupReadOnly, QRect(58, 150, 48, 14));
    t.Button(kIdGroupAddHidden, kGroupHidden, QRect(109, 150, 48, 14));
    t.Button(kIdGroupEditReadWrite, kGroupReadWrite, QRect(163, 150, 48, 14));
    t.Button(kIdGroupEditReadOnly, kGroupReadOnly, QRect(214, 150, 48, 14));
    t.Button(kIdGroupEditHidden, kGroupHidden, QRect(265, 150, 48, 14));
}

void BuildNotesPage(QWidget& page) {
    CNBTemplatePlacer t(page);
    t.Label(0, "Notes:", QRect(7, 7, 40, 8));
    t.MultiLine(kIdGroupNotes, QRect(7, 17, 306, 150));
}

}  // namespace

// ---------------------------------------------------------------- pages

CUserGroupTab::CUserGroupTab(int32_t templateId, QWidget* parent)
    : CCustomTabCtrlPage(templateId, parent) {}

CUserGroupTab::~CUserGroupTab() = default;

// Single way out for the page's events. Before SetOwnerView has given the page a view, or after it
// was given null, the event is dropped.
void CUserGroupTab::Forward(int32_t code, int32_t id) {
    if (m_pView != nullptr) {
        m_pView->OnTabCommand(code, id);
    }
}

// Stores the view and connects the controls that belong to this page's template. The handlers read
// m_pView when they fire, but each call adds new connections, so call it once per page, after its
// controls exist; a second call would forward a click twice.
void CUserGroupTab::SetOwnerView(CUserGroupView* view) {
    m_pView = view;
    // The second argument is the command and the third the id sent with it, which need not be the
    // button's own: Add sends (kGroupTabAdd, 0). A control that is absent or not a button is
    // passed over.
    const auto click = [this](int32_t id, int32_t code, int32_t forwarded) {
        if (auto* button = qobject_cast<QAbstractButton*>(NBFindControl(this, id))) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, code, forwarded] { Forward(code, forwarded); });
        }
    };
    // Both user lists send the same command, so the id is what tells the view which selection
    // changed.
    const auto selection = [this](int32_t id) {
        if (auto* list = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(this, id))) {
            connect(list, &CNBDropdownDataListBox::SelectionChangedByUser, this,
                    [this, id] { Forward(kGroupTabSelChange, id); });
        }
    };
    switch (GetTemplateId()) {
        case kGroupUsersTemplate:
            selection(kIdGroupMembers);
            selection(kIdGroupAvailable);
            click(kIdGroupAdd, kGroupTabAdd, 0);
            click(kIdGroupRemove, kGroupTabRemove, 0);
            break;
        case kGroupCommandsTemplate:
            if (auto* list = qobject_cast<CNBListBox*>(NBFindControl(this, kIdGroupCategories))) {
                // Qt emits currentRowChanged for changes made by code too, so filling the list or
                // setting its row also reaches the view.
                connect(list, &QListWidget::currentRowChanged, this,
                        [this] { Forward(kGroupTabSelChange, kIdGroupCategories); });
            }
            click(kIdGroupEnableAll, kGroupTabEnableAll, 0);
            click(kIdGroupDisableAll, kGroupTabDisableAll, 0);
            break;
        case kGroupFieldsTemplate: {
            if (auto* menu =
                    qobject_cast<CNBDropdownDataMenu*>(NBFindControl(this, kIdGroupFieldGroup))) {
                // Qt emits activated only when the user picks an entry, so setting the menu's
                // index from code forwards nothing.
                connect(menu, &QComboBox::activated, this,
                        [this] { Forward(kGroupTabFieldGroup, kIdGroupFieldGroup); });
            }
            static const int32_t kButtons[][2] = {
                {kIdGroupAddReadWrite, kGroupTabAddReadWrite},
                {kIdGroupAddReadOnly, kGroupTabAddReadOnly},
                {kIdGroupAddHidden, kGroupTabAddHidden},
                {kIdGroupEditReadWrite, kGroupTabEditReadWrite},
                {kIdGroupEditReadOnly, kGroupTabEditReadOnly},
                {kIdGroupEditHidden, kGroupTabEditHidden},
                {kIdGroupPreviousFields, kGroupTabPreviousFields},
                {kIdGroupNextFields, kGroupTabNextFields},
            };
            // These buttons send their own id along with the command, where the users and commands
            // pages send 0.
            for (const auto& [id, code] : kButtons) {
                click(id, code, id);
            }
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- layout

void CUserGroupView::AttachControlAnchors() {
    // Starting from an empty list lets this run again after the controls were rebuilt or moved;
    // otherwise old rectangles would be applied beside the new ones.
    m_anchors.clear();
    // (moveX, moveY, growX, growY) in halves of the view's growth.
    const auto anchor = [this](QWidget* control, int8_t mx, int8_t my, int8_t gx, int8_t gy) {
        // Takes the control's present geometry as its base, so the controls must already be at
        // their template positions. Null controls are skipped, which lets the calls below go
        // unchecked.
        if (control != nullptr) {
            m_anchors.push_back({control, control->geometry(), mx, my, gx, gy});
        }
    };
    const auto on = [](QWidget* page, int32_t id) -> QWidget* {
        return page != nullptr ? NBFindControl(page, id) : nullptr;
    };
    for (QWidget* page : std::initializer_list<QWidget*>{m_pUsersPage, m_pCommandsPage,
                                                         m_pFieldsPage, m_pNotesPage}) {
        // Pages take the whole growth both ways. Their children can therefore use the view's
        // growth as if it were their page's own.
        anchor(page, 0, 0, 2, 2);
    }
    anchor(m_pNotes, 0, 0, 2, 2);
    // Lists side by side split the width: the left one grows by half, the right one moves by half
    // and grows by half. With 100 extra pixels Available widens by 50, and Members shifts by 50
    // and widens by 50. The category, command and privilege lists work the same way.
    anchor(m_pAvailable, 0, 0, 1, 2);
    anchor(m_pMembers, 1, 0, 1, 2);
    anchor(on(m_pUsersPage, kIdGroupMembersLabel), 1, 0, 0, 0);
    anchor(m_pAdd, 1, 0, 0, 0);
    anchor(m_pRemove, 1, 0, 0, 0);
    anchor(m_pUsersInPopups, 1, 2, 0, 0);
    anchor(m_pCustomersInPopups, 1, 2, 0, 0);
    anchor(m_pCategories, 0, 0, 1, 2);
    anchor(m_pCommands, 1, 0, 1, 2);
    anchor(on(m_pCommandsPage, kIdGroupCommandsLabel), 1, 0, 0, 0);
    anchor(m_pEnableAll, 1, 2, 0, 0);
    anchor(m_pDisableAll, 1, 2, 0, 0);
    anchor(m_pAddFields, 0, 0, 1, 2);
    anchor(on(m_pFieldsPage, kIdGroupAddLabel), 0, 0, 1, 0);
    anchor(m_pEditFields, 1, 0, 1, 2);
    anchor(on(m_pFieldsPage, kIdGroupEditLabel), 1, 0, 1, 0);
    for (int i = 0; i < 6; ++i) {
        // 1435, 1610, 1436 sit under the Add list, the others under Edit.
        const bool add =
            m_pAccess[i] != nullptr && (NBGetControlId(m_pAccess[i]) == kIdGroupAddReadWrite ||
                                        NBGetControlId(m_pAccess[i]) == kIdGroupAddReadOnly ||
                                        NBGetControlId(m_pAccess[i]) == kIdGroupAddHidden);
        // Access buttons keep their size and go down by the full extra height, staying under their
        // list. Those of the Edit list also move right by half the extra width, as that list does.
        anchor(m_pAccess[i], add ? 0 : 1, 2, 0, 0);
    }
    // The size that belongs to the rectangles just stored. Both must be taken together, as
    // resizeEvent measures growth from here.
    m_nLaidOutWidth = width();
    m_nLaidOutHeight = height();
}

void CUserGroupView::resizeEvent(QResizeEvent* event) {
    CItemDlgView::resizeEvent(event);
    // Zero means the anchors have not been attached yet, so there is no base size to compare with.
    if (m_nLaidOutWidth == 0) {
        return;
    }
    // Growth is never negative: in a view smaller than the base size the controls keep their
    // template rectangles rather than shrink or overlap.
    const int32_t dx = std::max(0, width() - m_nLaidOutWidth);
    const int32_t dy = std::max(0, height() - m_nLaidOutHeight);
    const int32_t half = dx / 2;
    const auto part = [](int8_t halves, int32_t whole, int32_t halfOf) {
        return halves == 2 ? whole : (halves == 1 ? halfOf : 0);
    };
    for (const SAnchor& a : m_anchors) {
        if (a.control == nullptr) {
            continue;
        }
        // Computed from the stored rectangle and not from the current one, so repeated resizing
        // adds up no rounding error and returning to the base size restores the layout. For an odd
        // growth of 101 a half is 50, leaving one pixel unused at the right.
        const QRect r(a.rect.x() + part(a.moveX, dx, half), a.rect.y() + part(a.moveY, dy, dy / 2),
                      a.rect.width() + part(a.growX, dx, half),
                      a.rect.height() + part(a.growY, dy, dy / 2));
        if (qobject_cast<CUserGroupTab*>(a.control) != nullptr) {
            // The tab control keeps a page at its size: fix it on the page.
            a.control->setFixedSize(r.size());
        } else {
            a.control->setGeometry(r);
        }
    }
    // The first column takes its list's growth up to a limit. Extra width of 60 gives 30 + 126 =
    // 156; from 108 on it stays at 180.
    const int32_t nameWidth = std::clamp(half + 126, 126, 180);
    for (CNBListCtrl* list : {m_pAddFields, m_pEditFields}) {
        if (list != nullptr) {
            list->SetColumnWidth(0, nameWidth);
        }
    }
}

// Ties each template id to a title, a size and its builder. The page ids are the ones SetOwnerView
// switches on, so a new page that forwards events needs an entry in both places.
void NBRegisterUserGroupViewTemplates() {
    NBRegisterTemplate(kGroupViewTemplate, {"Security Group", QSize(347, 256), BuildGroupView});
    NBRegisterTemplate(kGroupUsersTemplate, {"", QSize(320, 170), BuildUsersPage});
    NBRegisterTemplate(kGroupCommandsTemplate, {"", QSize(320, 170), BuildCommandsPage});
    NBRegisterTemplate(kGroupDefectTemplate, {"", QSize(320, 170), BuildDefectPage});
    NBRegisterTemplate(kGroupFieldsTemplate, {"", QSize(320, 170), BuildFieldsPage});
    NBRegisterTemplate(kGroupNotesTemplate, {"", QSize(320, 170), BuildNotesPage});
}
