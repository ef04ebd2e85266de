// The issue list window, its view and its list control: opening, the
// filter choice, the selection's rules, change lists and row drawing.

#include "client/issues/defect_list_window.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include "client/issues/defect_event_toolbar.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/operation_signature.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/list_row_icons.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_row_delegate.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/electronic_signature.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "model/users/user_base.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_defect_list_window {

// Shows a project's issues in a list window and keeps the menus, buttons and event toolbar in step
// with the selected rows. Buttons, double-clicks and the filter pop-up arrive as codes in
// OnViewCommand, while menu commands pass through OnUpdateCommand for their state and OnCommand
// for their action. A new selection runs through OnSelectionChanged to UpdateSelectionState, which
// stores the combined row flags, the distinct states and the events that may be entered; the other
// methods read those stored values. Code that empties and refills the selection in steps brackets
// the work with HoldSelectionState(true) and (false), so that this happens once. Steps that can
// end with the window deleted are followed by a QPointer test.
constexpr char kPositionName[] = "DefectListPos";
constexpr char kHelpTopic[] = "About_defects.html";
constexpr char kTitleText[] = "%DFUP_L%";
constexpr char kNoneFound[] = "No %DFLP_L% pass the current search";
constexpr char kBrokenLinkQuestion[] =
    "Deleting the selected item(s) will result in a broken link which has no parent.\n"
    "Do you want to continue with the delete?";
constexpr char kDeleteQuestion[] =
    "Are you sure you want to delete the selected item(s)? There is no undo available.";
constexpr int16_t kFieldSecurityView = 2;
// The field type whose columns ApplyChangeList switches between the two version sort orders.
constexpr int32_t kVersionPopupKind = 5;
// Event commands reach 33075 + 1000.
constexpr int32_t kMaxEventOrder = 1000;

// The fixed column entries of menu 222: field and command.
constexpr CRecordListFieldCommand kColumnCommands[] = {
    {1, 32844},   {2, 32845},   {3, 32846},   {4, 32847},   {5, 32848},   {6, 32849},  {8, 32851},
    {9, 32852},   {10, 32853},  {11, 32854},  {12, 32855},  {13, 32856},  {24, 32869}, {25, 32870},
    {26, 32871},  {27, 32872},  {28, 32873},  {33, 32878},  {34, 32879},  {37, 32882}, {51, 32883},
    {53, 32884},  {39, 32886},  {43, 32890},  {44, 32891},  {45, 32892},  {54, 32895}, {55, 32896},
    {58, 32899},  {50, 32905},  {52, 32906},  {64, 33046},  {88, 33068},  {35, 34187}, {100, 34186},
    {101, 34181}, {103, 34182}, {102, 34183}, {104, 34184}, {105, 34185},
};
// Of those, the Reported By sub-menu's fields; 10 has no entry.
constexpr int32_t kReportedByFields[] = {8, 9, 11, 12, 13, 34, 39, 44, 54, 55, 58, 64};
// The list's own status-bar prompts; other commands keep the frame's.
struct OwnPrompt {
    int32_t command;
    const char* text;
};
// The texts hold label placeholders, which GetMessageString expands. A command listed here also
// gets its prompt set in OnUpdateCommand.
constexpr OwnPrompt kOwnPrompts[] = {
    {32787, "Duplicate %DFUM_L%"},
    {32788, "Merges two or more %DFLP_L% into one"},
    {400, "Performs a bulk change of selected defects"},
    {32957, "Assigns %DFLS_L% numbers to selected un-numbered %DFLM_L%"},
    {32958, "Changes the %DFLS_L% numbers of selected %DFLP_L%"},
    {32946, "Sends a reply to the submitters of the selected %DFLS_L%"},
};

// A null result is the normal answer for commands that use the frame's prompt, so callers must
// test it.
const char* OwnPromptOf(int32_t command) {
    for (const OwnPrompt& prompt : kOwnPrompts) {
        if (prompt.command == command) {
            return prompt.text;
        }
    }
    return nullptr;
}

// The context menu has no parent: its status tips would stop at the menu.
// They go to the window that holds the list, whose status bar shows them.
class CStatusTipForwarder : public QObject {
public:
    // The menu is passed as parent and so deletes the filter with itself; the target is only
    // observed.
    CStatusTipForwarder(QWidget* target, QObject* parent) : QObject(parent), m_pTarget(target) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true ends the event at the menu. Once the target window has gone, the event
        // takes its usual way instead.
        if (event->type() == QEvent::StatusTip && m_pTarget != nullptr) {
            QCoreApplication::sendEvent(m_pTarget, event);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_pTarget;
};

// Lookup changes that repaint a column of the field.
struct RepaintRule {
    // The field number is the low half of a column key, for columns without an owner. One common
    // bit between the mask and the change flags is enough to repaint.
    int32_t field;
    int32_t mask;
};
constexpr RepaintRule kRepaintRules[] = {
    {3, 0x80},         {4, 0x10},         {5, 0x40},        {6, 0x1000},      {9, 0x20000004},
    {28, 0x20000004},  {51, 0x20000004},  {53, 0x20000004}, {86, 0x20000004}, {101, 0x20000004},
    {102, 0x20000004}, {104, 0x20000004}, {11, 0x100},      {24, 0x200},      {33, 0x400},
    {43, 0x40000800},  {44, 0x2},
};

// The definitions not deleted, by order from 1 to 1000, each order once
// (the first in the list, as FindByOrder finds it). Orders may have gaps
// (1, 2, 5), and deleted definitions keep theirs: one pass and a sort in
// place of a search per order.
std::vector<const CEventDefinition*> EventsByOrder(const CEventDefinitionList* events) {
    std::vector<const CEventDefinition*> ordered;
    const int32_t count = events != nullptr ? static_cast<int32_t>(events->GetCount()) : 0;
    ordered.reserve(static_cast<size_t>(count));
    // Deleted and out-of-range definitions are dropped before the duplicates are removed, so a
    // deleted event cannot push out a live one of the same order.
    for (int32_t i = 1; i <= count; ++i) {
        const CEventDefinition* event = events->GetAt(i);
        if (event != nullptr && !event->IsDeleted() && event->GetOrder() >= 1 &&
            event->GetOrder() <= kMaxEventOrder) {
            ordered.push_back(event);
        }
    }
    // The sort must be stable, because std::unique keeps the first of equal neighbours and that
    // has to be the first in the list. Orders 2 (A), 1 (B), 2 (C) sort to B, A, C and end as B, A.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CEventDefinition* a, const CEventDefinition* b) {
                         return a->GetOrder() < b->GetOrder();
                     });
    ordered.erase(std::unique(ordered.begin(), ordered.end(),
                              [](const CEventDefinition* a, const CEventDefinition* b) {
                                  return a->GetOrder() == b->GetOrder();
                              }),
                  ordered.end());
    return ordered;
}

void AppendId(CAdvDynamicArray& ids, int32_t id) {
    // The step through uint32_t keeps a negative id from being sign-extended should ListValue be
    // wider than 32 bits.
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

int32_t IdAt(const CAdvDynamicArray& ids, int32_t index) {
    return ids.GetValue(static_cast<ArrayIndexT>(index));
}

// Two separate bits mark a closed row, and either one is enough. Testing kIssueRowClosed alone
// would miss rows that carry the other.
bool IsClosedRow(int32_t flags) {
    return (flags & (kIssueRowClosed | kIssueRowClosedToo)) != 0;
}

// Grey closed rows through the palette, and the two icons of the fixed
// column; the rest as every list draws it.
class CDefectRowDelegate : public CRecordRowDelegate {
public:
    CDefectRowDelegate(CDefectListView& list, QObject* parent)
        : CRecordRowDelegate(parent), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shown;
        int32_t key = 0;
        // A false answer means there is nothing for this delegate to draw in the cell.
        if (!PrepareCell(m_list, option, index, shown, key)) {
            return;
        }
        // Model rows count from 0 and record list rows from 1, so the icon getters need the
        // shifted number.
        const int32_t row = index.row() + 1;
        // The key -1 stands for the fixed icon column; other keys are fields and are drawn as text
        // by the standard delegate.
        const bool fixed = key == -1;
        if (!fixed) {
            QStyledItemDelegate::paint(painter, shown, index);
            return;
        }
        // The background comes first, since it would cover the icons. The two icons have their own
        // places, at 2 and 14, so a missing first icon does not move the second.
        PaintEmptyCell(painter, shown, index);
        PaintCellIcon(painter, option.rect, 2, m_list.GetFirstIcon(row));
        PaintCellIcon(painter, option.rect, 14, m_list.GetSecondIcon(row));
    }

private:
    CDefectListView& m_list;
};

// Runs the shared builder first and then moves its controls, because the buttons and the list must
// exist before NBFindControl can find them. Positions are in dialog units, so they follow the
// view's font.
void BuildDefectListViewControls(QWidget& view) {
    NBBuildRecordListViewControls(view);
    const CNBDialogUnits units(view.font());
    // The shared builder places the buttons and the list; this view's
    // template puts them where 141 has them.
    struct {
        int32_t id;
        int32_t x;
    } const buttons[] = {{1028, 3}, {1029, 56}, {1030, 108}, {1031, 160}};
    for (const auto& entry : buttons) {
        if (QWidget* button = NBFindControl(&view, entry.id)) {
            button->setGeometry(units.ToPixels(QRect(entry.x, 2, 50, 14)));
        }
    }
    // The label and the pop-up get the view as parent, which deletes them. Their control ids are
    // how GetFilterList and InitializeView find them later.
    auto* label = new QLabel(QStringLiteral("Filter:"), &view);
    label->setTextFormat(Qt::PlainText);
    NBSetControlId(label, CDefectListCtrlView::kIdFilterLabel);
    label->setGeometry(units.ToPixels(QRect(224, 4, 20, 10)));
    auto* filters = new CNBDropdownDataMenu(&view);
    NBSetControlId(filters, CDefectListCtrlView::kIdFilterList);
    filters->setGeometry(units.ToPixels(QRect(245, 3, 170, 12)));
    if (QWidget* list = NBFindControl(&view, CRecordToZazizBaseView::kIdList)) {
        list->setGeometry(units.ToPixels(QRect(0, 17, 422, 31)));
    }
}

}  // namespace nb_defect_list_window

using namespace nb_defect_list_window;

// ---------------------------------------------------------------- helpers

bool NBCanEditIssueRows(int32_t count, int32_t flagsAnd, int32_t flagsOr, bool editAnyone,
                        bool editClosed) {
    // Every row assigned to the user is the AND's bit; any closed row the OR's.
    return count > 0 && (editAnyone || (flagsAnd & kIssueRowAssigned) != 0) &&
           (editClosed || !IsClosedRow(flagsOr));
}

// Puts a > before each line and ends with an empty line. "a\nb" becomes ">a\n>b\r\n\r\n". A line
// break at the very end gets no mark after it, and an empty text still gives a single >.
std::string NBQuoteForReply(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + text.size() / 16 + 8);
    quoted += '>';
    for (size_t at = 0; at < text.size(); ++at) {
        quoted += text[at];
        if (text[at] == '\n' && at + 1 < text.size()) {
            quoted += '>';
        }
    }
    quoted += "\r\n\r\n";
    return quoted;
}

// Judges a file by its first six bytes and not by its name: four letters, all upper or all lower
// case, then a two-byte version. Folders, unreadable files and files shorter than six bytes are
// refused.
bool NBIsFenlarkFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    char head[6] = {};
    if (file.read(head, 6) != 6) {
        return false;
    }
    const bool type = std::string(head, 4) == "FNLK" || std::string(head, 4) == "fnlk";
    // The high byte comes first: bytes 0 and 1 give version 1, which is accepted, while 1 and 0
    // give 256, which is not. The casts matter because a plain char may be signed and would turn
    // 0xFF into -1.
    const int version = (static_cast<uint8_t>(head[4]) << 8) | static_cast<uint8_t>(head[5]);
    return type && version == 1;
}

// Cuts at the last slash of either kind: "in/a.dat" gives "a.dat". A path without a slash comes
// back whole, and one that ends in a slash gives an empty text.
std::string NBLastPathPart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------- the list control

CDefectListView::CDefectListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindDefect);
    SetColumnMenu(kColumnMenuResource);
    // Hands the base class the fixed pairs of field and command. FindColumnField passes on to it
    // every command outside the two ranges that are filled while the menu is prepared.
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(kColumnCommands),
                                                            std::end(kColumnCommands)));
    setItemDelegate(new CDefectRowDelegate(*this, this));
    setAcceptDrops(true);
    // In a scroll area the drag events arrive at the viewport, so it has to accept drops as well
    // as the list itself.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

CDBDoc* CDefectListView::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(GetDocument());
}

// Takes a row counted from 1. Without a list or for an unknown row it answers 0, which the callers
// read as an open row, not assigned and without icons.
int32_t CDefectListView::RowFlags(int32_t row) const {
    const CNBRecordList* list = GetRecordList();
    int32_t flags = 0;
    if (list == nullptr || !list->GetRowInfo(row, nullptr, &flags, nullptr, nullptr, nullptr)) {
        return 0;
    }
    return flags;
}

// A row marked both added and changed shows the added icon.
QIcon CDefectListView::GetFirstIcon(int32_t row) const {
    const int32_t flags = RowFlags(row);
    if ((flags & kIssueRowIconAdded) != 0) {
        return NBListRowIcon(164);
    }
    return (flags & kIssueRowIconChanged) != 0 ? NBListRowIcon(245) : QIcon();
}

// Closed goes before assigned, so a closed row assigned to the user shows the closed icon.
QIcon CDefectListView::GetSecondIcon(int32_t row) const {
    const int32_t flags = RowFlags(row);
    if (IsClosedRow(flags)) {
        return NBListRowIcon(187);
    }
    return (flags & kIssueRowAssigned) != 0 ? NBListRowIcon(150) : QIcon();
}

bool CDefectListView::IsRowGreyed(int32_t row, bool selected) const {
    // Selected rows keep the selection's own colours, whatever the display setting says.
    if (selected) {
        return false;
    }
    const CHVDoc* document = GetDocument();
    const CUserDisplaySettings* settings =
        document != nullptr ? document->GetUserDisplaySettings() : nullptr;
    return settings != nullptr && settings->GetGreyClosed() && IsClosedRow(RowFlags(row));
}

int32_t CDefectListView::GetDisplayColumnIndex(int32_t column) const {
    return CRecordListView::GetDisplayColumnIndex(column);
}

// A document without a security list hides nothing; a field goes only when its access level says
// hidden.
bool CDefectListView::IsFieldVisible(int32_t fieldKey) const {
    const CHVDoc* document = GetDocument();
    const CFieldSecurityList* security =
        document != nullptr ? document->GetFieldSecurity() : nullptr;
    return security == nullptr ||
           security->GetAccessLevel(fieldKey, kFieldSecurityView) != kFieldAccessHidden;
}

bool CDefectListView::BuildColumnMenu(QMenu& menu) {
    auto add = [](QMenu& into, int32_t command, const char* text) {
        QAction* action = into.addAction(QString::fromLatin1(text));
        // The command id travels in this property. PrepareColumnMenu reads it back to find the
        // entries of hidden fields.
        action->setProperty(kNBCommandProperty, command);
    };
    add(menu, kCmdInsertColumn, "Insert Column");
    add(menu, kCmdRemoveColumn, "Remove Column");
    menu.addSeparator();
    QMenu* general = menu.addMenu(QStringLiteral("General"));
    QMenu* reported = menu.addMenu(QStringLiteral("Reported By"));
    const std::unordered_set<int32_t> reportedBy(std::begin(kReportedByFields),
                                                 std::end(kReportedByFields));
    for (const CRecordListFieldCommand& entry : kColumnCommands) {
        // Field 10 gets no menu entry, yet its pair stays in the map that the base class was
        // given.
        if (entry.m_nFieldId == 10) {
            continue;
        }
        // Texts come from the lookup (UpdateColumnMenuTexts).
        add(reportedBy.count(entry.m_nFieldId) != 0 ? *reported : *general, entry.m_nCommandId, "");
    }
    return true;
}

// Adds the project's own fields to the menu. Each entry's command number is a range's first
// command plus an index into m_linkKeys or m_customKeys, so an entry and its key must be added
// together. FindColumnField later turns the command back into a key by that index.
void CDefectListView::PrepareColumnMenu(QMenu& menu) {
    // The keys are emptied even if the menu gets no new entries, so that commands of an earlier
    // menu no longer resolve to a field.
    m_linkKeys.clear();
    m_customKeys.clear();
    const CHVDoc* document = GetDocument();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    const CNBFieldDefinitionList* fields =
        lookup != nullptr ? lookup->GetFieldDefinitions() : nullptr;
    if (lookup == nullptr || fields == nullptr) {
        return;
    }
    auto addField = [](QMenu& into, int32_t command) {
        QAction* action = into.addAction(QString());
        action->setProperty(kNBCommandProperty, command);
    };
    // 1. Link fields: the general four, then each link definition's.
    const CLinkDefinitionList* links = lookup->GetLinkDefinitions();
    if (links != nullptr && links->GetCount() > 0) {
        auto linkMenu = std::make_unique<QMenu>(QStringLiteral("Link Fields"));
        for (int32_t field = 107; field <= 110; ++field) {
            if (fields->FindField(kItemKindDefect, 0, field) != nullptr && IsFieldVisible(field)) {
                // The command uses the size of the key list before the key is pushed: the first
                // entry gets offset 0, the second offset 1. Pushing first would shift every entry
                // by one.
                addField(*linkMenu,
                         kFirstLinkFieldCommand + static_cast<int32_t>(m_linkKeys.size()));
                m_linkKeys.push_back(field);
            }
        }
        for (ArrayIndexT i = 1; i <= links->GetCount(); ++i) {
            const auto* link = links->GetRecordAt<CLinkDefinition>(i);
            if (link == nullptr) {
                continue;
            }
            QMenu* sub = nullptr;
            for (int32_t number = 1; number <= 4; ++number) {
                const int32_t next =
                    kFirstLinkFieldCommand + static_cast<int32_t>(m_linkKeys.size());
                // Once the range is full, this stops at the first field of each later definition
                // as well, so no command runs into the next range.
                if (next > kLastLinkFieldCommand) {
                    break;
                }
                // The key packs the field number into the low 16 bits and the link definition's id
                // above them. Field 2 of definition 3 gives 2 + 3 * 65536 = 196610.
                const int32_t key = number | (link->GetRecordID() << 16);
                if (fields->FindField(NBKindCode("lfld"), link->GetRecordID(), number) == nullptr ||
                    !IsFieldVisible(key)) {
                    continue;
                }
                // The sub-menu is made with its first visible field, so a definition with no
                // visible fields leaves no empty entry behind.
                if (sub == nullptr) {
                    sub = linkMenu->addMenu(NBToQString(link->GetName()));
                }
                addField(*sub, next);
                m_linkKeys.push_back(key);
            }
        }
        if (!m_linkKeys.empty()) {
            QMenu* owned = linkMenu.release();
            // The new parent takes over deleting the menu that the unique_ptr has released. The
            // window flags are passed along because setParent would otherwise reset them and the
            // sub-menu would no longer be a pop-up.
            owned->setParent(&menu, owned->windowFlags());
            menu.addMenu(owned);
        }
    }
    // 2. Custom fields of the issue, by list order.
    int32_t next = kFirstCustomFieldCommand;
    QMenu* custom = nullptr;
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
        // Custom fields are those of the issue itself (owner 0) with an id above 300.
        // RefreshDisplay tells them by the same limit.
        if (field == nullptr || field->GetEntityType() != kItemKindDefect ||
            field->GetEntityRID() != 0 || field->GetFieldID() <= 300 ||
            !IsFieldVisible(field->GetFieldKey())) {
            continue;
        }
        if (custom == nullptr) {
            CNBString title("%CFTB_L%");
            ExpandDocFieldLabels(document, title);
            custom = menu.addMenu(NBToQString(title));
        }
        // The event fields below continue both this counter and m_customKeys. After three custom
        // fields the first event field gets offset 3 and sits at index 3.
        addField(*custom, next++);
        m_customKeys.push_back(field->GetFieldKey());
    }
    menu.addSeparator();
    // 4. The events' own fields, event by order.
    const auto* project = dynamic_cast<const CDBDoc*>(document);
    const CWorkflow* workflow = project != nullptr ? project->GetWorkflow() : nullptr;
    const CNBDbOptions* options = project != nullptr ? project->GetProjectOptions() : nullptr;
    const bool showInactive = options != nullptr && options->GetFlag(kOptShowInactiveStates);
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    for (const CEventDefinition* event : EventsByOrder(events)) {
        // FindColumnField takes custom commands below 65535 only, so entries at or past that
        // number could not be resolved.
        if (next >= 65535) {
            break;
        }
        if (!showInactive && !event->IsActive()) {
            continue;
        }
        // The list is filled anew for each event with the fields that the event's record id owns.
        CNBFieldDefinitionList owned;
        lookup->GetFieldDefinitionsOfOwner(owned, kItemKindDefect, event->GetRecordID());
        const CResultingStatesList& results = event->GetResultingStates();
        QMenu* sub = nullptr;
        for (ArrayIndexT i = 1; i <= owned.GetCount() && next < 65535; ++i) {
            const CNBFieldDefinition* field = owned.GetDefinitionAt(i);
            if (field == nullptr || !IsFieldVisible(field->GetFieldKey())) {
                continue;
            }
            const int32_t number = field->GetFieldID();
            // Fields that mean nothing for this event are left out. Field 5 needs a resulting
            // state to show: two results pass, and so does one that is not 0, but a single 0 or an
            // empty list does not. Fields 4, 6 and 7 depend on time tracking, an assignment effect
            // of 1 and the release notes setting.
            const bool used = (number != 5 || results.GetCount() > 1 ||
                               (results.GetCount() == 1 && results.GetValue(1) != 0)) &&
                              (number != 4 || event->IsTimeTracking()) &&
                              (number != 6 || event->GetAssignmentEffect() == 1) &&
                              (number != 7 || event->IsIncludeInReleaseNotes());
            if (!used) {
                continue;
            }
            if (sub == nullptr) {
                sub = menu.addMenu(NBToQString(event->GetName()));
            }
            addField(*sub, next++);
            m_customKeys.push_back(field->GetFieldKey());
        }
    }
    // 5. The fixed entries of hidden fields go.
    std::unordered_set<int32_t> hidden;
    // Collects commands and not fields, because the menu's actions carry nothing but the command
    // id.
    for (const CRecordListFieldCommand& entry : kColumnCommands) {
        if (!IsFieldVisible(entry.m_nFieldId)) {
            hidden.insert(entry.m_nCommandId);
        }
    }
    std::vector<QAction*> drop;
    // A std::function, because the lambda has to call itself for sub-menus. actions() returns a
    // copy of the list, so removing an action inside the loop does not disturb it.
    std::function<void(QMenu&)> walk = [&](QMenu& at) {
        for (QAction* action : at.actions()) {
            if (action->menu() != nullptr) {
                walk(*action->menu());
                continue;
            }
            const QVariant id = action->property(kNBCommandProperty);
            if (id.isValid() && hidden.count(id.toInt()) != 0) {
                at.removeAction(action);
            }
        }
    };
    walk(menu);
}

// Maps a command to the field key that PrepareColumnMenu stored for it. This holds only as long as
// the menu the command came from is the one last prepared.
bool CDefectListView::FindColumnField(int32_t commandId, int32_t* fieldId) const {
    const std::vector<int32_t>* keys = nullptr;
    int32_t index = 0;
    if (commandId >= kFirstLinkFieldCommand && commandId <= kLastLinkFieldCommand) {
        keys = &m_linkKeys;
        index = commandId - kFirstLinkFieldCommand;
    } else if (commandId >= kFirstCustomFieldCommand && commandId < 65535) {
        keys = &m_customKeys;
        index = commandId - kFirstCustomFieldCommand;
    }
    if (keys == nullptr) {
        return CRecordListView::FindColumnField(commandId, fieldId);
    }
    // A command inside one of the two ranges but past the stored keys is unknown. It answers false
    // and is not offered to the base class.
    if (index < 0 || index >= static_cast<int32_t>(keys->size())) {
        return false;
    }
    // A caller may pass null to ask only whether the command stands for a column.
    if (fieldId != nullptr) {
        *fieldId = (*keys)[static_cast<size_t>(index)];
    }
    return true;
}

void CDefectListView::RefreshDisplay(int32_t changeFlags) {
    // These two changes can alter the rows' contents or order, so the rows are filled again and no
    // column is checked.
    if ((changeFlags & (0x80000 | 0x2000)) != 0) {
        FillRows();
        return;
    }
    bool repaint = false;
    for (const CRecordListColumn& column : GetColumns()) {
        const int32_t key = column.m_nFieldKey;
        // Splits the key the way PrepareColumnMenu packs it: 0x50006 gives owner 5 and field 6.
        // Owner 0 is the issue itself.
        const int32_t field = key & 0xFFFF;
        const int32_t owner = (key >> 16) & 0xFFFF;
        // Fields 1 and 6 of an owner from 1 to 1000 repaint on the same flags as the user columns
        // in the table.
        if (owner >= 1 && owner <= 1000 && (field == 1 || field == 6)) {
            repaint = repaint || (changeFlags & 0x20000004) != 0;
            continue;
        }
        if (owner == 0 && field > 300) {
            repaint = repaint || (changeFlags & 0x2000) != 0;
            continue;
        }
        for (const RepaintRule& rule : kRepaintRules) {
            if (owner == 0 && rule.field == field && (changeFlags & rule.mask) != 0) {
                repaint = true;
            }
        }
    }
    // A change that concerns none of the shown columns costs no repaint.
    if (repaint) {
        CRecordListView::RefreshDisplay(changeFlags);
    }
}

// Builds the menu from the fixed entries, then inserts the events and sets the states. Without an
// owning issue window or a project, the fixed entries stay as they are and have no action
// connected.
std::unique_ptr<QMenu> CDefectListView::CreateContextMenu() {
    auto menu = std::make_unique<QMenu>();
    struct {
        int32_t command;
        const char* text;
    } const items[] = {
        {CRecordToZazizBaseWindow::kCmdViewItem, "&View Item\tAlt+Enter"},
        {CRecordToZazizBaseWindow::kCmdEditItem, "&Edit Item...\tCtrl+E"},
        {CRecordToZazizBaseWindow::kCmdDeleteItem, "Delete Item\tAlt+Del"},
        {0, nullptr},
        {CDefectListWindow::kCmdReplyToSubmitter, "&Reply to Submitter..."},
        {0, nullptr},
        {CDefectListWindow::kCmdBulkChange, "Bulk Field Changes..."},
        {CDefectListWindow::kCmdAddLink, "Add Link..."},
        {CDefectListWindow::kCmdDiagramLinks, "Diagram Links"},
        {0, nullptr},
        {CDefectListWindow::kCmdAssignNumbers, "Assign %DFUS_L% Numbers"},
        {CDefectListWindow::kCmdRenumber, "Ren&umber %DFUP_L%..."},
    };
    CHVDoc* document = GetDocument();
    for (const auto& item : items) {
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        CNBString text(item.text);
        ExpandDocFieldLabels(document, text);
        QAction* action = menu->addAction(NBToQString(text));
        action->setProperty(kNBCommandProperty, item.command);
    }
    auto* window = dynamic_cast<CDefectListWindow*>(GetOwningWindow());
    CDBDoc* project = GetDBDoc();
    if (window != nullptr && project != nullptr) {
        const CNBDbOptions* options = project->GetProjectOptions();
        // With this option on, the menu gets just the events the selection may enter; otherwise no
        // list is passed and the project is asked for all of them.
        const bool restricted = options != nullptr && options->GetFlag(kOptEnabledEventsOnly);
        CAdvDynamicArray enterable(4);
        window->GetEnterableEvents(enterable);
        // The number of new actions is found by counting before and after, since AddEventMenuItems
        // inserts them in the middle of the menu.
        const int32_t before = static_cast<int32_t>(menu->actions().size());
        project->AddEventMenuItems(*menu, !restricted, restricted ? &enterable : nullptr, true,
                                   kEventMenuPosition);
        const int32_t added = static_cast<int32_t>(menu->actions().size()) - before;
        if (added > 0) {
            // The separator goes right after the events. If the position were 4 and three events
            // were added, it would go before the action at 7. Past the end, value() gives null and
            // insertAction then appends.
            QAction* separator = new QAction(menu.get());
            separator->setSeparator(true);
            menu->insertAction(menu->actions().value(kEventMenuPosition + added), separator);
        }
        menu->installEventFilter(new CStatusTipForwarder(window->window(), menu.get()));
        // The default item: Edit where a double-click edits, else View.
        const CSecurity* security = project->GetSecurity();
        const CUserDisplaySettings* settings = project->GetUserDisplaySettings();
        const bool edits = security != nullptr && security->IsCommandEnabled(3) != 0 &&
                           settings != nullptr && settings->GetDoubleClickEdits();
        const bool views = security != nullptr && security->IsCommandEnabled(2) != 0;
        // View and Edit are expected at 0 and 1, so the fixed entries must keep starting with
        // these two and the events must be inserted after them.
        const QList<QAction*> actions = menu->actions();
        if (edits) {
            menu->setDefaultAction(actions.value(1));
        } else if (views) {
            menu->setDefaultAction(actions.value(0));
        }
        // The states come from the window's update rules while it is open.
        for (QAction* action : actions) {
            const QVariant id = action->property(kNBCommandProperty);
            if (!id.isValid()) {
                continue;
            }
            CNBCommandRule rule;
            // Starts from disabled, so a command that no update rule enables stays grey. Just the
            // enabled state is taken from the rule; the menu keeps its own texts.
            rule.bEnabled = false;
            window->OnUpdateCommand(id.toInt(), rule);
            action->setEnabled(rule.bEnabled);
            const int32_t command = id.toInt();
            action->setStatusTip(NBToQString(window->GetMessageString(command).c_str()));
            // An earlier command may have closed the window by the time an action fires, so the
            // connection holds a QPointer and not the plain pointer.
            QPointer<CDefectListWindow> target(window);
            connect(action, &QAction::triggered, this, [target, command] {
                if (target != nullptr) {
                    target->OnCommand(command);
                }
            });
        }
    }
    return menu;
}

void CDefectListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: the menu has no
    // parent, so only this pointer deletes it.
    std::unique_ptr<QMenu> menu = NBProvideListMenu(*this);
    // The provider is asked first, and the list builds its own menu when none comes back.
    if (menu == nullptr) {
        menu = CreateContextMenu();
    }
    menu->exec(event->globalPos());
}

void CDefectListView::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries addresses is accepted here. The files themselves are opened and
    // checked only after the drop.
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

// Repeats the test of dragEnterEvent, because Qt asks again while the pointer moves over the list.
void CDefectListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void CDefectListView::dropEvent(QDropEvent* event) {
    QStringList paths;
    if (event->mimeData() != nullptr) {
        // A remote address is added as an empty path, which ImportDroppedFiles counts among the
        // files it cannot import.
        for (const QUrl& url : event->mimeData()->urls()) {
            // Remote addresses count as files that are not bug-reporter files.
            paths.push_back(url.isLocalFile() ? url.toLocalFile() : QString());
        }
    }
    // The event is finished before the import starts. The import can show dialogs and may end with
    // this list deleted, and neither is touched afterwards.
    event->acceptProposedAction();
    ImportDroppedFiles(paths);
}

// Checks the right, asks once for a signature that serves all the files, imports them in turn and
// reports the unsuitable ones in one message at the end.
void CDefectListView::ImportDroppedFiles(const QStringList& paths) {
    CDBDoc* document = GetDBDoc();
    if (paths.isEmpty() || document == nullptr) {
        return;
    }
    const CSecurity* security = document->GetSecurity();
    if (security == nullptr || security->IsCommandEnabled(1) == 0) {
        LabelMessageBox("You do not have permission to import Fenlark files.",
                        kMbOk | kMbIconExclamation);
        return;
    }
    QPointer<CDefectListView> self(this);
    CElectronicSignature signature;
    const NBSignatureAnswer signed_ =
        NBSignForOperation(*document, signature, kSignedOperationBugFiles);
    if (self == nullptr || signed_ != NBSignatureAnswer::kSigned) {
        return;
    }
    int32_t others = 0;
    for (const QString& path : paths) {
        if (path.isEmpty() || !NBIsFenlarkFile(path)) {
            ++others;
            continue;
        }
        const std::string full(NBFromQString(path).GetText());
        // A failed import is the document's to report; the others go on.
        document->ImportFenlarkFile(NBLastPathPart(full).c_str(), full.c_str(), &signature);
        // An import may end with the list deleted. The remaining files are then dropped without a
        // message.
        if (self == nullptr) {
            return;
        }
    }
    if (others == 0) {
        return;
    }
    // The drag may have come from another program, so the window is brought forward before the
    // message opens.
    if (QWidget* top = window()) {
        top->activateWindow();
    }
    LabelMessageBox(
        others == 1 ? "One of the files you dropped on the %DFLS_L% list was not a Fenlark file."
                    : "Some of the files you dropped on the %DFLS_L% list were not Fenlark files.",
        kMbOk | kMbSetForeground);
}

// ---------------------------------------------------------------- the view

CDefectListCtrlView::CDefectListCtrlView() {
    SetToolTipTexts("Add %DFUS_L%", "View %DFUS_L%", "Edit %DFUS_L%", "Delete %DFUS_L%");
}

// Null until the view's controls are built, so every caller tests it. The cast is needed because
// NBFindControl takes a widget that is not const.
CNBDropdownDataMenu* CDefectListCtrlView::GetFilterList() const {
    return qobject_cast<CNBDropdownDataMenu*>(
        NBFindControl(const_cast<CDefectListCtrlView*>(this), kIdFilterList));
}

void CDefectListCtrlView::InitializeView() {
    CRecordToZazizBaseView::InitializeView();
    CNBDropdownDataMenu* filters = GetFilterList();
    if (filters == nullptr) {
        return;
    }
    filters->setToolTip(QStringLiteral("Select Filter"));
    // The label and the pop-up keep their distance to the right edge.
    filters->AttachControl(filters, CNBLocationRule{true, false, false, false});
    if (QWidget* label = NBFindControl(this, kIdFilterLabel)) {
        filters->AttachControl(label, CNBLocationRule{true, false, false, false});
    }
    // The activated signal comes from the user's choice only. Loading the pop-up or selecting an
    // id in code does not send it, so FillDropDowns cannot start another filter run. Code 2003
    // ends in ApplyFilter(0).
    QObject::connect(filters, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        if (auto* window = dynamic_cast<CDefectListWindow*>(GetOwningWindow())) {
            window->OnViewCommand(2003, 0);
        }
    });
}

// ---------------------------------------------------------------- the window

CDefectListWindow::CDefectListWindow() {
    SetPositionValueName(kPositionName);
    SetViewTemplateId(CDefectListCtrlView::kTemplateId);
}

CDefectListWindow::~CDefectListWindow() = default;

CDBDoc* CDefectListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

// Answers false without a project or its security record, so commands guarded by a right are off
// then.
bool CDefectListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

// Loads the rows first and opens the window second, so a failed load leaves no empty window on
// screen. The filter pop-up is filled from the list that came with the same answer.
void CDefectListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindDefect);
    CNBString title(kTitleText);
    ExpandDocFieldLabels(&document, title);
    SetBaseTitle(title.GetText());
    SetHelpTopic(kHelpTopic);
    // The first load: the server applies the user's filter, columns and sort.
    QPointer<CDefectListWindow> self(this);
    CNBRecordListData* data = document.RefreshRecordList(kItemKindDefect, nullptr, false, false);
    if (self == nullptr || data == nullptr) {
        return;
    }
    if (!OpenListWindow(document)) {
        return;
    }
    CNBDropdownDataMenu* filters = m_view.GetFilterList();
    if (filters != nullptr) {
        filters->LoadDropdownData(data->GetPopupList());
    }
    const int32_t chosen = filters != nullptr ? filters->GetSelectedId() : -1;
    auto* settings = const_cast<CUserDisplaySettings*>(document.GetUserDisplaySettings());
    // The settings are marked as changed only if the server chose another filter than the one they
    // hold, so opening the list does not by itself cause a save.
    if (settings != nullptr && chosen != -1 && settings->GetFilterID(kItemKindDefect) != chosen) {
        settings->SetFilterID(kItemKindDefect, chosen);
        m_view.m_list.SetDisplaySettingsChanged(true);
    }
    // From here on 0 stands for no filter, also when the pop-up has no selection and reports -1.
    m_nAppliedFilter = chosen != -1 ? chosen : 0;
    ShowDefaultOpenAction(3);
    UpdateSelectionState();
}

// Rebuilds the pop-up from the lookup and selects the filter in force again, since loading
// replaces the entries.
void CDefectListWindow::FillDropDowns() {
    CDBDoc* document = GetDBDoc();
    CNBDropdownDataMenu* filters = m_view.GetFilterList();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (filters == nullptr || lookup == nullptr) {
        return;
    }
    const CUserBase* user = lookup->FindUser(document->GetUserID());
    CNBDropdownData data;
    lookup->FillFilterDropdown(data, document->GetUserID(), user != nullptr && user->IsCustomer(),
                               m_nAppliedFilter, true);
    filters->LoadDropdownData(&data);
    filters->SelectId(m_nAppliedFilter);
}

void CDefectListWindow::ApplyFilter(int32_t filterId) {
    CDBDoc* document = GetDBDoc();
    CRecordListView* list = GetListControl();
    if (document == nullptr || list == nullptr) {
        return;
    }
    // Zero means to take whatever the pop-up shows. ShowSearchResult therefore selects its filter
    // there before it calls this with 0.
    if (filterId == 0) {
        CNBDropdownDataMenu* filters = m_view.GetFilterList();
        filterId = filters != nullptr ? filters->GetSelectedId() : -1;
    }
    CAdvDynamicArray selected(4);
    // The selected ids are copied before the reload replaces the rows, and those that pass the new
    // filter can be selected again afterwards.
    list->GetSelectedIds(selected);
    if (auto* settings = const_cast<CUserDisplaySettings*>(document->GetUserDisplaySettings())) {
        settings->SetFilterID(kItemKindDefect, filterId);
    }
    m_nAppliedFilter = filterId;
    list->SetDisplaySettingsChanged(true);
    QPointer<CDefectListWindow> self(this);
    // The reload empties the selection and the ids are selected again below. With the hold, the
    // events and the toolbar are worked out once, for the final selection.
    HoldSelectionState(true);
    list->ReloadAndReselect();
    if (self == nullptr) {
        return;
    }
    list = GetListControl();
    if (list != nullptr && selected.GetCount() > 0) {
        list->SelectRecordIds(&selected, false);
    }
    HoldSelectionState(false);
    // Releasing the hold can run FollowSelection, so the window is tested once more before the
    // title and the pop-up are updated.
    if (self == nullptr) {
        return;
    }
    FillDropDowns();
    UpdateTitle();
    update();
}

void CDefectListWindow::ShowSearchResult(int32_t filterId) {
    // Set before FillDropDowns, which selects the applied filter in the pop-up. ApplyFilter may
    // then read it from there.
    m_nAppliedFilter = filterId;
    FillDropDowns();
    if (CNBDropdownDataMenu* filters = m_view.GetFilterList()) {
        filters->SelectId(filterId);
    }
    QPointer<CDefectListWindow> self(this);
    ApplyFilter(filterId);
    if (self == nullptr) {
        return;
    }
    const CNBRecordListData* data = GetListData();
    const CNBRecordList* rows = data != nullptr ? data->GetRecordList() : nullptr;
    // The message is for a real filter that finds nothing. A project without issues, shown with no
    // filter, opens quietly.
    if (filterId != 0 && (rows == nullptr || rows->GetRowCount() == 0)) {
        LabelMessageBox(kNoneFound, kMbOk);
    }
}

std::vector<int32_t> CDefectListWindow::SelectedFlags() {
    std::vector<int32_t> flags;
    if (CRecordListView* list = GetListControl()) {
        list->GetSelectedFlags(flags);
    }
    return flags;
}

// Reduces the selected rows to what the commands need: the AND and the OR of their flags, the
// distinct pairs of state and assignment, and the events allowed for all of them. OnUpdateCommand
// then reads these results without going through the rows again.
void CDefectListWindow::UpdateSelectionState() {
    CRecordListView* list = GetListControl();
    const CNBRecordList* rows = list != nullptr ? list->GetRecordList() : nullptr;
    QItemSelectionModel* model = list != nullptr ? list->selectionModel() : nullptr;
    m_selectedStates.clear();
    int32_t count = 0;
    // Starts with all bits set, the neutral value for AND. Flags 6 and 3 give all = 2 and any = 7.
    // With no rows it stays -1, as if every flag were set, so readers of m_nSelectionFlags must
    // also check that something is selected.
    int32_t all = -1;
    int32_t any = 0;
    // Over the selection's ranges only: a click on one of 100,000 rows reads
    // one row. Rows share few states: the events are tested per distinct
    // (state, assigned) pair, found by a look at the last pair or the few
    // kept, and by a hash only once there are many.
    std::unordered_set<int64_t> many;
    constexpr size_t kFewPairs = 16;
    int64_t last = 0;
    bool hasLast = false;
    if (model != nullptr && rows != nullptr) {
        for (const QItemSelectionRange& range : model->selection()) {
            // A range's ends are persistent indexes: read once.
            const int bottom = range.bottom();
            for (int row = range.top(); row <= bottom; ++row) {
                int32_t value = 0;
                int32_t state = 0;
                // Rows the list cannot describe are neither counted nor combined. The + 1 goes
                // from model rows to list rows.
                if (!rows->GetRowInfo(row + 1, nullptr, &value, nullptr, nullptr, &state)) {
                    continue;
                }
                ++count;
                all &= value;
                any |= value;
                const bool assigned = (value & kIssueRowAssigned) != 0;
                // Packs both values into one number: state 3 gives 7 when assigned to the user and
                // 6 when not.
                const int64_t pair = (static_cast<int64_t>(state) << 1) | (assigned ? 1 : 0);
                // Neighbouring rows often share a pair, so a run of equal rows costs one
                // comparison each.
                if (hasLast && pair == last) {
                    continue;
                }
                last = pair;
                hasLast = true;
                bool known = false;
                if (m_selectedStates.size() <= kFewPairs) {
                    known = std::find(m_selectedStates.begin(), m_selectedStates.end(),
                                      std::pair(state, assigned)) != m_selectedStates.end();
                } else {
                    // The set is empty only on the first use after the vector has grown past 16
                    // pairs, so it is filled once with the pairs already kept. After that, insert
                    // both looks up and adds the new pair.
                    if (many.empty()) {
                        for (const auto& [knownState, knownAssigned] : m_selectedStates) {
                            many.insert((static_cast<int64_t>(knownState) << 1) |
                                        (knownAssigned ? 1 : 0));
                        }
                    }
                    known = !many.insert(pair).second;
                }
                if (!known) {
                    m_selectedStates.emplace_back(state, assigned);
                }
            }
        }
    }
    m_bHasSelection = count > 0;
    m_nSelectionFlags = all;
    // If one of two rows is not assigned to the user, the AND loses that bit and right 117 is
    // needed. One closed row is enough to need right 39.
    m_bCanEditSelection = NBCanEditIssueRows(count, all, any, HasRight(117), HasRight(39));
    m_enterableEvents.clear();
    const CDBDoc* document = GetDBDoc();
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    // The event list was emptied above, so leaving here means that no event can be entered.
    if (!m_bCanEditSelection || events == nullptr || document->GetSecurity() == nullptr) {
        return;
    }
    // Keeps the ids in event order, which is also the order GetEnterableEvents hands them out.
    for (const CEventDefinition* event : EventsByOrder(events)) {
        if (event->IsActive() && IsEventAllowedOnRows(event->GetRecordID())) {
            m_enterableEvents.push_back(event->GetRecordID());
        }
    }
}

// One pair that refuses the event is enough for false. With no pairs the loop passes, so the
// callers first make sure that there is a selection the user may edit.
bool CDefectListWindow::IsEventAllowedOnRows(int32_t eventId) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    if (security == nullptr || workflow == nullptr || !security->IsEventAllowed(eventId)) {
        return false;
    }
    for (const auto& [state, assigned] : m_selectedStates) {
        if (!workflow->IsEventAllowedInState(eventId, state, assigned)) {
            return false;
        }
    }
    return true;
}

void CDefectListWindow::GetEnterableEvents(CAdvDynamicArray& ids) {
    // The caller's array is emptied first, so ids from an earlier call do not stay in it.
    ids.RemoveAllItems();
    for (const int32_t id : m_enterableEvents) {
        AppendId(ids, id);
    }
}

// Takes the event's order, as the command ids carry it, and looks up the record id that the stored
// list uses.
bool CDefectListWindow::IsEventEnterableForSelection(int32_t eventOrder) const {
    const CDBDoc* document = GetDBDoc();
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    const auto* event = events != nullptr
                            ? static_cast<const CEventDefinition*>(events->FindByOrder(eventOrder))
                            : nullptr;
    if (event == nullptr || !m_bCanEditSelection || !m_bHasSelection) {
        return false;
    }
    for (const int32_t id : m_enterableEvents) {
        if (id == event->GetRecordID()) {
            return true;
        }
    }
    // An inactive event is never among the kept ones; the single-event form.
    return !event->IsActive() && IsEventAllowedOnRows(event->GetRecordID());
}

void CDefectListWindow::RefreshActivities() {
    const CDBDoc* document = GetDBDoc();
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    CHVWinAppBase* app = NBGetAppBase();
    // The menu follows the selection only if the project shows enabled events alone; otherwise it
    // need not be rebuilt here.
    if (options == nullptr || !options->GetFlag(kOptEnabledEventsOnly) || app == nullptr) {
        return;
    }
    // Active: the events of the selection; left: none at all.
    CAdvDynamicArray ids(4);
    // An inactive window passes the empty array, which clears its events from the menu.
    if (IsActive()) {
        GetEnterableEvents(ids);
    }
    app->RefreshActivitiesMenu(&ids);
}

void CDefectListWindow::OnSelectionChanged() {
    // The base class is told of every change, also during a hold; just the costly part below
    // waits.
    CRecordToZazizBaseWindow::OnSelectionChanged();
    if (m_nHoldSelectionState > 0) {
        // A change list or a filter empties and selects again in steps:
        // what the selection decides follows once, at the end.
        m_bSelectionStateStale = true;
        return;
    }
    FollowSelection();
}

void CDefectListWindow::FollowSelection() {
    // The state has to be worked out first, because both the menu and the toolbar read the results
    // stored by it.
    UpdateSelectionState();
    if (IsActive()) {
        RefreshActivities();
        // An empty selection is left to the frame's idle pass, so the toolbar does not change at
        // once when a selection is cleared and made again.
        if (m_bHasSelection) {
            UpdateEventToolbarNow();
        }
    }
}

// Holds are counted and may be nested: after two calls with true, the second call with false does
// the work. Each true needs its false, or the selection's state stays frozen. The stale flag is
// cleared before FollowSelection runs, and without a change in between nothing is done.
void CDefectListWindow::HoldSelectionState(bool hold) {
    m_nHoldSelectionState += hold ? 1 : -1;
    if (m_nHoldSelectionState == 0 && std::exchange(m_bSelectionStateStale, false)) {
        FollowSelection();
    }
}

void CDefectListWindow::OnMdiActivate(bool active) {
    CRecordToZazizBaseWindow::OnMdiActivate(active);
    // Runs on leaving as well as on entering, since a window that is no longer active has to take
    // its events out of the menu.
    RefreshActivities();
    if (active) {
        UpdateEventToolbarNow();
    }
}

// The frame's idle pass updates the toolbar at most twice a second; after a
// choice of the user's it must follow at once.
void CDefectListWindow::UpdateEventToolbarNow() {
    CNimbraApp* app = NBGetNimbraApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr) {
        return;
    }
    if (auto* toolbar = dynamic_cast<CDefectEventToolbar*>(frame->GetEventToolbar())) {
        toolbar->OnUpdateCmdUI(frame, true);
    }
}

void CDefectListWindow::UpdateCommandButtons() {
    const bool project = GetDBDoc() != nullptr;
    // Asks the list itself and not m_bHasSelection, which may be out of date during a hold.
    const bool selected = m_view.m_list.HasSelection();
    if (m_pAddButton != nullptr) {
        m_pAddButton->setEnabled(project && HasRight(1));
    }
    if (m_pViewButton != nullptr) {
        m_pViewButton->setEnabled(project && selected && HasRight(2));
    }
    if (m_pEditButton != nullptr) {
        m_pEditButton->setEnabled(project && selected && HasRight(3));
    }
    if (m_pDeleteButton != nullptr) {
        m_pDeleteButton->setEnabled(project && selected && HasRight(4));
    }
}

bool CDefectListWindow::CanEdit() const {
    return HasRight(3);
}

bool CDefectListWindow::CanView() const {
    return HasRight(2);
}

void CDefectListWindow::OnViewCommand(int32_t code, int32_t value) {
    if (GetDBDoc() == nullptr) {
        return;
    }
    // Opening a record asks the gate in OpenSelected, once; 1600 only
    // shows the buttons again.
    const bool askedLater = code == kCodeAdd || code == kCodeView || code == kCodeEdit ||
                            code == kCodeOpen || code == kCodeDisplaySettingsChanged;
    if (!askedLater && !NBPassListCommandGate()) {
        return;
    }
    switch (code) {
        case kCodeAdd:
            OpenSelected(kItemModeAdd);
            return;
        case kCodeView:
            OpenSelected(kItemModeView);
            return;
        case kCodeEdit:
            OpenSelected(kItemModeEdit);
            return;
        case kCodeDelete:
            DeleteSelected();
            return;
        // With the edit right, the user's setting decides between editing and viewing. With the
        // view right alone the record opens for viewing, and with neither nothing happens.
        case kCodeOpen: {
            const CUserDisplaySettings* settings = m_pDocument->GetUserDisplaySettings();
            if (HasRight(3)) {
                OpenSelected(settings != nullptr && settings->GetDoubleClickEdits()
                                 ? kItemModeEdit
                                 : kItemModeView);
            } else if (HasRight(2)) {
                OpenSelected(kItemModeView);
            }
            return;
        }
        case 2003:
            ApplyFilter(0);
            return;
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

// Opens the selected issues in one item window. The list passed along is what that window can step
// through, so its contents depend on how many rows are selected.
void CDefectListWindow::OpenSelected(int32_t mode) {
    CRecordListView* list = GetListControl();
    if (m_pDocument == nullptr || list == nullptr || !NBPassListCommandGate()) {
        return;
    }
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, 1, false, nullptr);
        return;
    }
    CAdvDynamicArray selected(4);
    list->GetSelectedIds(selected);
    if (selected.GetCount() == 0) {
        return;
    }
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 1;
    // One selected row passes all ids of the list and its position among them, so the window can
    // move on to the neighbours. With several rows, the window gets just those and starts at the
    // first.
    if (selected.GetCount() == 1) {
        list->GetAllIds(*ids, IdAt(selected, 1), &position);
        // Positions count from 1, so a smaller answer for a row that was not found becomes the
        // first.
        position = std::max(position, 1);
    } else {
        for (uint32_t i = 1; i <= selected.GetCount(); ++i) {
            AppendId(*ids, IdAt(selected, static_cast<int32_t>(i)));
        }
    }
    // The document's window takes the list over.
    m_pDocument->OpenItemWindow(kItemKindDefect, mode, ids.release(), position, true, nullptr);
}

void CDefectListWindow::DeleteSelected() {
    CRecordListView* list = GetListControl();
    if (GetDBDoc() == nullptr || list == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    list->GetSelectedIds(ids);
    if (ids.GetCount() == 0) {
        return;
    }
    bool parent = false;
    for (const int32_t flags : SelectedFlags()) {
        // One selected parent of a link is enough to ask the question about broken links instead
        // of the plain one.
        parent = parent || (flags & kIssueRowLinkParent) != 0;
    }
    QPointer<CDefectListWindow> self(this);
    if (LabelMessageBox(parent ? kBrokenLinkQuestion : kDeleteQuestion,
                        kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    CElectronicSignature signature;
    const NBSignatureAnswer signed_ =
        NBSignForOperation(*GetDBDoc(), signature, kSignedOperationDelete);
    if (self == nullptr || signed_ != NBSignatureAnswer::kSigned) {
        return;
    }
    // Signing comes after the confirmation, so a user who cancels is not asked for a signature.
    m_pDocument->DeleteRecords(kItemKindDefect, &ids, &signature);
    if (self == nullptr) {
        return;
    }
    // The rows go with the server's change list.
    ClearSelection();
}

void CDefectListWindow::DuplicateSelected() {
    CAdvDynamicArray ids(4);
    GetSelectedIds(ids);
    if (GetDBDoc() == nullptr || ids.GetCount() == 0) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    CElectronicSignature signature;
    const NBSignatureAnswer signed_ =
        NBSignForOperation(*GetDBDoc(), signature, kSignedOperationDuplicate);
    if (self == nullptr || signed_ != NBSignatureAnswer::kSigned) {
        return;
    }
    m_pDocument->DuplicateRecords(kItemKindDefect, &ids, &signature);
}

// Sorts the server's changes by kind. Filter and option changes are dealt with at once; changes to
// issues are gathered and given to the base class together at the end.
void CDefectListWindow::ApplyChangeList(const CChangeNotificationList& changes) {
    CRecordListView* list = GetListControl();
    CDBDoc* document = GetDBDoc();
    if (list == nullptr || document == nullptr) {
        return;
    }
    QPointer<CDefectListWindow> self(this);
    // The issues' entries go to the list framework as one list: a changed
    // link state is re-read as a change.
    CChangeNotificationList issues;
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (change == nullptr) {
            continue;
        }
        const int16_t code = change->GetChangeType();
        const int32_t kind = change->GetRecordKind();
        // A change to the filter in use runs it again, and its deletion falls back to no filter.
        // The test against 0 keeps the case of no filter out, as 0 is not a filter's id.
        if (kind == kItemKindDefectFilter && change->GetRecordId() == m_nAppliedFilter &&
            m_nAppliedFilter != 0) {
            ShowSearchResult(code == kChangeDeleted ? 0 : m_nAppliedFilter);
            if (self == nullptr) {
                return;
            }
            continue;
        }
        if (code == kChangeAllOfKind) {
            continue;
        }
        if (kind == NBKindCode("dbop")) {
            if (code == kChangeProjectOptions) {
                const CNBDbOptions* options = document->GetProjectOptions();
                const CNBLookup* lookup = document->GetLookup();
                const CNBFieldDefinitionList* fields =
                    lookup != nullptr ? lookup->GetFieldDefinitions() : nullptr;
                CNBRecordList* rows = list->GetRecordList();
                const bool advanced =
                    options != nullptr && options->GetFlag(kOptVersionSortAdvanced);
                for (int32_t column = 1;
                     rows != nullptr && fields != nullptr && column <= rows->GetColumnCount();
                     ++column) {
                    const int32_t key = rows->GetColumnKey(column);
                    const CNBFieldDefinition* field = fields->FindFieldByKey(kItemKindDefect, key);
                    const int32_t type = rows->GetColumnType(column);
                    // Column types 2 and 33 are the two ways to sort a version field, and the
                    // project option picks one. Columns of other types are left alone, even if
                    // their field matches.
                    if (field != nullptr && field->GetFieldType() == kVersionPopupKind &&
                        (type == 2 || type == 33)) {
                        rows->SetColumnType(column, advanced ? 33 : 2);
                    }
                }
            } else if (code == kChangeProjectOptionsToo) {
                // A new workflow: what the selection may enter changes too,
                // and the states' order the rows were sorted by.
                if (CNBRecordList* rows = list->GetRecordList()) {
                    rows->ForgetSortedOrder();
                }
                // The rows are the same here, so no selection change will arrive and the events
                // must be worked out directly.
                UpdateSelectionState();
                if (IsActive()) {
                    RefreshActivities();
                }
            }
            continue;
        }
        if (kind == kItemKindDefect) {
            // An added issue stays an addition. A changed link state goes on as a plain change, so
            // the row is read again.
            if (code == kChangeAdded || code == kChangeChanged || code == kChangeLinkState) {
                issues.AddNotification(change->GetRecordId(), kind,
                                       code == kChangeAdded ? kChangeAdded : kChangeChanged);
            } else if (code == kChangeDeleted) {
                issues.AddNotification(change->GetRecordId(), kind, kChangeDeleted);
            }
        }
    }
    if (issues.GetEntryCount() > 0) {
        // The base class may remove and select rows in several steps, and the hold joins them into
        // one update of the menus.
        HoldSelectionState(true);
        CRecordToZazizBaseWindow::ApplyChangeList(issues);
        if (self == nullptr) {
            return;
        }
        HoldSelectionState(false);
    }
}

// Own prompts come first, then the frame's. Without a frame the text is empty.
std::string CDefectListWindow::GetMessageString(int32_t id) const {
    if (const char* own = OwnPromptOf(id)) {
        CNBString prompt(own);
        ExpandDocFieldLabels(m_pDocument, prompt);
        return prompt.GetText();
    }
    CNimbraApp* app = NBGetNimbraApp();
    const CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    return frame != nullptr ? std::string(frame->GetMessageString(id).GetText()) : std::string();
}

bool CDefectListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    // Set before the switch, so the prompt is filled in for disabled commands too.
    if (OwnPromptOf(id) != nullptr) {
        rule.strPrompt = GetMessageString(id);
    }
    const bool project = GetDBDoc() != nullptr;
    const bool selected = m_bHasSelection;
    if (id >= kFirstEventCommand && id <= kLastEventCommand) {
        // Uses the order in the command id, in the same way as OnEventCommand, so a menu entry and
        // its action mean the same event.
        rule.bEnabled = project && IsEventEnterableForSelection(id - kFirstEventCommand);
        return true;
    }
    auto expanded = [this](const char* text) {
        CNBString label(text);
        ExpandDocFieldLabels(m_pDocument, label);
        return std::string(label.GetText());
    };
    switch (id) {
        case kCmdCopy:
        case kCmdPaste:
            // Copy and paste have no use in this list. OnCommand accepts them without doing
            // anything, so they do not reach the base class either.
            rule.bEnabled = false;
            return true;
        case kCmdViewItem:
            rule.bEnabled = project && selected && HasRight(2);
            rule.strText = expanded("&View %DFUS_L%...\tAlt+Enter");
            return true;
        case kCmdEditItem:
            rule.bEnabled = project && selected && HasRight(3);
            rule.strText = expanded("&Edit %DFUS_L%...\tCtrl+E");
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = project && selected && HasRight(4);
            rule.strText = expanded("Delete %DFUS_L%\tAlt+Del");
            return true;
        case kCmdDuplicate:
            rule.bEnabled = project && selected && HasRight(49);
            rule.strText = expanded("Duplicate %DFUS_L%");
            return true;
        case kCmdMerge:
            // A single selected row enables this as well; MergeSelected then explains that two are
            // needed.
            rule.bEnabled = project && selected && HasRight(47);
            rule.strText = expanded("Merge %DFUP_L%\tCtrl+M");
            return true;
        case kCmdPrint:
            rule.bEnabled = project && (HasRight(2) || HasRight(3)) && HasRight(26);
            return true;
        case kCmdBulkChange:
            rule.bEnabled = project && selected && HasRight(130);
            return true;
        case kCmdAddLink:
            // No selection is required, since a link can be started empty. The dialog entry must
            // have been registered, though.
            rule.bEnabled = project && HasRight(138) && NBGetDialogEntries().m_linkDlg != nullptr;
            return true;
        case kCmdDiagramLinks:
            // With exactly one row selected, the combined flags are that row's own flags.
            rule.bEnabled = project && HasRight(139) && HasRight(2) && GetSelectedCount() == 1 &&
                            (m_nSelectionFlags & kIssueRowHasLinks) != 0;
            return true;
        case kCmdAssignNumbers:
            // The flags are an AND, so one issue that already has a number among the selected rows
            // turns the command off.
            rule.bEnabled = project && selected && HasRight(62) &&
                            (m_nSelectionFlags & kIssueRowUnnumbered) != 0 && m_bCanEditSelection;
            rule.strText = expanded("Assign %DFUS_L% Numbers");
            return true;
        case kCmdRenumber:
            rule.bEnabled = project && selected && HasRight(63) && m_bCanEditSelection;
            rule.strText = expanded("Ren&umber %DFUP_L%...");
            return true;
        case kCmdReplyToSubmitter: {
            const CDBDoc* document = GetDBDoc();
            const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
            const CNBDbOptions* options =
                document != nullptr ? document->GetProjectOptions() : nullptr;
            // Either way of sending mail will do, but the project must also have mail switched on.
            rule.bEnabled = selected && lookup != nullptr &&
                            (lookup->IsSmtpConfigured() || lookup->IsMapiConfigured()) &&
                            options != nullptr && options->GetFlag(kOptMailEnabled);
            return true;
        }
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

bool CDefectListWindow::OnCommand(int32_t id) {
    // Without a project the base class gets every command, since the handlers below work on the
    // project document.
    if (GetDBDoc() == nullptr) {
        return CRecordToZazizBaseWindow::OnCommand(id);
    }
    if (id >= kFirstEventCommand && id <= kLastEventCommand) {
        OnEventCommand(id);
        return true;
    }
    switch (id) {
        case kCmdMerge:
            MergeSelected();
            return true;
        case kCmdAssignNumbers:
            OnAssignNumbers();
            return true;
        case kCmdRenumber:
            OnRenumber();
            return true;
        case kCmdBulkChange:
            OnBulkChange();
            return true;
        case kCmdReplyToSubmitter:
            OnReplyToSubmitter();
            return true;
        case kCmdAddLink:
            OnAddLink();
            return true;
        case kCmdDiagramLinks:
            OnDiagramLinks();
            return true;
        case kCmdCopy:
        case kCmdPaste:
            return true;
        default:
            return CRecordToZazizBaseWindow::OnCommand(id);
    }
}

// Has to run before the window factory is asked for an issue list. It registers the view's
// template with its builder and a creator that returns a new window; loading the rows is a
// separate step, done by InitListWindow.
void NBRegisterIssueListWindow() {
    NBRegisterTemplate(CDefectListCtrlView::kTemplateId,
                       CNBTemplate{"", QSize(423, 49), BuildDefectListViewControls});
    NBGetWindowFactory().SetListCreator(kItemKindDefect,
                                        [](CHVDoc&) -> TWindow* { return new CDefectListWindow; });
}
