/*
 * Manages the list of e-mail templates: view, add, edit and delete work on a list in memory, and
 * the server sees nothing until OK. DoModal fetches the list, runs the dialog through
 * EditTemplates and saves the whole list if it differs from the snapshot taken by SetTemplates.
 * Rows show names with their labels replaced, and a selected row is matched back to its template
 * by that text, which is why names are kept from clashing. Deleted templates stay in the list,
 * marked and moved to its end, until the save. Each action refills the rows and the description
 * afterwards.
 */
#include "client/config/admin/edit_email_templates.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <memory>

#include "client/config/admin/edit_email_template.h"
#include "client/config/config_dialog.h"
#include "client/config/config_session.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kMailTemplatesLockKind = NBKindCode("etmp");

void MailTemplatesWriteTo(const CEmailTemplateList& templates, CNBReqBuffer& buffer) {
    templates.WriteToReqBuffer(buffer);
}

// Holds one template's state for OnEdit, which reads it back when an edit is given up.
void MailTemplateSnapshot(const CEmailTemplate& mailTemplate, CNBReqBuffer& buffer) {
    NBTakeConfigSnapshot(buffer, [&](CNBReqBuffer& b) { mailTemplate.WriteMembersToReqBuffer(b); });
}

}  // namespace

CEditEmailTemplates::CEditEmailTemplates(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(222));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Email templates:", QRect(7, 7, 120, 8));
    m_pList = t.Place(new CNBDropdownDataListBox(this), kIdList, QRect(7, 17, 184, 100));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pView = t.Button(kIdView, "View...", QRect(198, 17, 57, 14));
    m_pAdd = t.Button(kIdAdd, "Add...", QRect(198, 35, 57, 14));
    m_pEdit = t.Button(kIdEdit, "Edit...", QRect(198, 53, 57, 14));
    m_pDelete = t.Button(kIdDelete, "Delete...", QRect(198, 71, 57, 14));
    auto* frame = t.Place(new CNBGroupBox(this), 0, QRect(7, 121, 248, 44));
    frame->setTitle(QStringLiteral("Description"));
    m_pDescription = t.Place(new CNBStatic(this), kIdDescription, QRect(14, 133, 234, 28));
    m_pDescription->setWordWrap(true);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pWarning = t.Place(new CNBWarnStatic(this), 0, QRect(7, 170, 248, 24));
    m_pWarning->setWordWrap(true);
    m_pWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pWarning->setText(QString::fromLatin1(kWarning));
    m_pOk = t.Button(kIdOk, "OK", QRect(151, 201, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(205, 201, 50, 14));

    connect(m_pView, &QPushButton::clicked, this, &CEditEmailTemplates::OnView);
    connect(m_pAdd, &QPushButton::clicked, this, &CEditEmailTemplates::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CEditEmailTemplates::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CEditEmailTemplates::OnDelete);
    connect(m_pOk, &QPushButton::clicked, this, &CEditEmailTemplates::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditEmailTemplates::reject);
    connect(m_pList, &CNBDropdownDataListBox::SelectionChangedByUser, this,
            &CEditEmailTemplates::ShowDescription);
    // The handler runs the same edit as the button; the index test ignores a double click that hit
    // no row.
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEdit();
        }
    });
    NBBindConfigHelp(*this, kHelpTopic);
}

CEditEmailTemplates::~CEditEmailTemplates() = default;

// Works on copies, since both arguments are const and trimming changes a string. Spaces around a
// name do not make it different: " Weekly summary " clashes with "Weekly summary".
bool CEditEmailTemplates::NamesClash(const CNBString& a, const CNBString& b) {
    CNBString left(a);
    CNBString right(b);
    return left.Trim().CompareString(right.Trim(), true) == 0;
}

int32_t CEditEmailTemplates::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    std::unique_ptr<CRecordLock> lock;
    bool usesMAPI = false;
    std::unique_ptr<CEmailTemplateList> templates =
        m_pDocument->GetEmailTemplates(&lock, &usesMAPI);
    if (lock != nullptr) {
        // Another user's session: nothing of ours to give back.
        NBShowConfigLock(*m_pDocument, std::move(lock));
        return kConfigNotShown;
    }
    if (templates == nullptr) {
        NBMessageBox(kNoListText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // The session begins once the list has been received and no other lock stands in the way; the
    // returns above leave before it exists.
    CNBConfigSession session(*m_pDocument, kMailTemplatesLockKind, 0);
    const CNBLookup* lookup = m_pDocument->GetLookup();
    const CUserBase* me = lookup->FindUser(m_pDocument->GetUserID());
    // A user who is not in the lookup gives -1, which the template editor takes as no default
    // group.
    const int32_t result =
        EditTemplates(*templates, lookup, me != nullptr ? me->GetGroupId() : -1, usesMAPI);
    // Pressing OK without having changed anything sends nothing. After Cancel the edited list is
    // simply dropped when this function ends.
    if (result == kIdOk && IsChanged()) {
        // A refused save leaves the templates locked on the server.
        session.Save([&] { return m_pDocument->SaveEmailTemplates(*templates); }, true);
    }
    // The list is a local of this function, so the member must not keep pointing to it.
    m_pTemplates = nullptr;
    return result;
}

void CEditEmailTemplates::SetTemplates(CEmailTemplateList& templates, const CNBLookup* lookup) {
    m_pTemplates = &templates;
    m_pLookup = lookup;
    // Has to be taken before any edit, because IsChanged compares the list with it.
    NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { MailTemplatesWriteTo(templates, b); });
    m_bInitialised = false;
}

// Needs no document of its own beyond labels for the caption: the list, lookup and settings come
// as arguments, and saving is left to the caller.
int32_t CEditEmailTemplates::EditTemplates(CEmailTemplateList& templates, const CNBLookup* lookup,
                                           int32_t defaultGroup, bool usesMAPI) {
    SetTemplates(templates, lookup);
    m_nDefaultGroup = defaultGroup;
    m_bUsesMAPI = usesMAPI;
    QPointer<CEditEmailTemplates> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

bool CEditEmailTemplates::IsChanged() const {
    // Compares the written form of the whole list, so an edited text, an added template and a
    // deletion mark each count as a change. Without a list the answer is false.
    return m_pTemplates != nullptr && NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) {
               MailTemplatesWriteTo(*m_pTemplates, b);
           });
}

void CEditEmailTemplates::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditEmailTemplates::OnInitDialog() {
    setWindowTitle(NBConfigQText(m_pDocument, kCaption));
    FillTemplateList();
    if (m_pList->GetCount() > 0) {
        m_pList->setCurrentIndex(m_pList->GetItemModel()->index(0, 0));
    }
    // Called by hand, because the selection was set from code and not by the user.
    ShowDescription();
    m_pList->setFocus();
}

void CEditEmailTemplates::FillTemplateList() {
    m_names.RemoveAll();
    // Positions in the list run from 1 to GetCount, and a missing list ends the loop at once.
    // Deleted templates are still in the list but get no row: three templates with the second one
    // marked give two rows.
    for (ArrayIndexT i = 1; m_pTemplates != nullptr && i <= m_pTemplates->GetCount(); ++i) {
        const CEmailTemplate* entry = m_pTemplates->GetFullTemplateAt(i);
        if (entry != nullptr && !entry->IsDeleted()) {
            m_names.InsertItem(-1, entry->GetRecordID(), entry->GetName().GetText());
        }
    }
    if (m_pLookup != nullptr) {
        // The rows hold the replaced text and not the raw name, so SelectedTemplate and Select
        // must do the same replacement before they compare.
        m_pLookup->ReplaceLabelMacrosInDropdown(m_names);
    }
    m_pList->SetDropdownData(&m_names, nullptr, false);
    if (m_names.GetCount() == 0) {
        // An empty carrier leaves the rows: take them off by hand.
        while (m_pList->GetCount() > 0) {
            m_pList->RemoveItemById(m_pList->GetItemId(0));
        }
    }
}

CEmailTemplate* CEditEmailTemplates::SelectedTemplate() const {
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    if (m_pTemplates == nullptr || rows.isEmpty()) {
        return nullptr;
    }
    const CNBString shown = m_pList->GetItemText(rows.first().row());
    // Goes from the front and returns the first match. Deleted templates are not skipped, and a
    // new one may carry the name of a deleted one; the live one is found because OnAdd inserts it
    // before the deleted ones at the end.
    for (ArrayIndexT i = 1; i <= m_pTemplates->GetCount(); ++i) {
        CEmailTemplate* entry = m_pTemplates->GetFullTemplateAt(i);
        if (entry == nullptr) {
            continue;
        }
        CNBString name(entry->GetName());
        if (m_pLookup != nullptr) {
            m_pLookup->ReplaceLabelMacros(name);
        }
        if (name.Equals(shown)) {
            return entry;
        }
    }
    return nullptr;
}

void CEditEmailTemplates::Select(const CEmailTemplate* mailTemplate) {
    // With a null template this clears the selection and does no more. The same holds for a
    // template that has no row.
    m_pList->ClearSelection();
    if (mailTemplate == nullptr) {
        return;
    }
    CNBString name(mailTemplate->GetName());
    if (m_pLookup != nullptr) {
        m_pLookup->ReplaceLabelMacros(name);
    }
    for (int32_t row = 0; row < m_pList->GetCount(); ++row) {
        if (m_pList->GetItemText(row).Equals(name)) {
            m_pList->setCurrentIndex(m_pList->GetItemModel()->index(row, 0));
            return;
        }
    }
}

void CEditEmailTemplates::ShowDescription() {
    const CEmailTemplate* entry = SelectedTemplate();
    // With nothing selected the text is empty, which also wipes the description of the row
    // selected before.
    CNBString text(entry != nullptr ? entry->GetDescription().GetText() : "");
    if (m_pLookup != nullptr) {
        m_pLookup->ReplaceLabelMacros(text);
    }
    m_pDescription->setText(NBToQString(text.GetText()));
}

// The caller must have a list. The skip argument keeps a template from clashing with itself when
// it is saved under its old name, and includeDeleted decides whether names of templates waiting
// for deletion count as taken.
bool CEditEmailTemplates::NameTaken(const CNBString& name, const CEmailTemplate* skip,
                                    bool includeDeleted) const {
    for (ArrayIndexT i = 1; i <= m_pTemplates->GetCount(); ++i) {
        const CEmailTemplate* entry = m_pTemplates->GetFullTemplateAt(i);
        if (entry != nullptr && entry != skip && (includeDeleted || !entry->IsDeleted()) &&
            NamesClash(entry->GetName(), name)) {
            return true;
        }
    }
    return false;
}

void CEditEmailTemplates::OnView() {
    if (CEmailTemplate* entry = SelectedTemplate()) {
        CEditEmailTemplate editor(this);
        editor.SetTemplate(entry, m_pLookup);
        editor.SetFlags(false, false, false);
        editor.DoModal();
    }
    // Fetched before the refill, which replaces the rows that the lookup by text relies on. The
    // pointer stays valid because the list itself is not changed.
    const CEmailTemplate* selected = SelectedTemplate();
    FillTemplateList();
    Select(selected);
    ShowDescription();
}

void CEditEmailTemplates::OnAdd() {
    if (m_pTemplates == nullptr) {
        return;
    }
    // Owned here until it goes into the list, so a cancelled addition is destroyed on return.
    auto made = std::make_unique<CEmailTemplate>();
    // New templates go before the deleted ones gathered at the end.
    ArrayIndexT position = m_pTemplates->GetCount() + 1;
    // Steps back over the marked templates at the end. With five entries of which the last two are
    // deleted, the position goes from 6 to 5 to 4, and the new template lands between the third
    // and the first deleted one.
    while (position > 1 && m_pTemplates->GetItemAt(position - 1) != nullptr &&
           m_pTemplates->GetItemAt(position - 1)->IsDeleted()) {
        --position;
    }
    // A name clash opens a new editor on the same object, so what was typed is still there and
    // just the name needs changing.
    for (;;) {
        CEditEmailTemplate editor(this);
        editor.SetTemplate(made.get(), m_pLookup);
        editor.SetFlags(true, true, m_bUsesMAPI);
        editor.SetDefaultGroup(m_nDefaultGroup);
        if (editor.DoModal() != kIdOk) {
            FillTemplateList();
            ShowDescription();
            return;
        }
        if (!NameTaken(made->GetName(), nullptr, false)) {
            break;
        }
        NBMessageBox(kNameExistsText, kMbOk | kMbIconStop);
    }
    // The plain pointer is kept for Select, since the unique_ptr is empty after the release in the
    // next line.
    const CEmailTemplate* added = made.get();
    auto value = reinterpret_cast<ListValue>(made.release());
    // The list stores pointers as plain values, so it gets the address of one such value. From
    // here on the template belongs to the list.
    m_pTemplates->InsertItems(1, position, &value, sizeof(value));
    FillTemplateList();
    Select(added);
    ShowDescription();
}

void CEditEmailTemplates::OnEdit() {
    CEmailTemplate* entry = SelectedTemplate();
    if (entry != nullptr) {
        // The editor takes its own snapshot at each run, and after a name clash that one already
        // holds the rejected name. Suppose A is renamed to B, which exists, and the second run is
        // cancelled: the editor can go back to B at most, while this buffer brings back A.
        CNBReqBuffer before;
        MailTemplateSnapshot(*entry, before);
        for (;;) {
            CEditEmailTemplate editor(this);
            editor.SetTemplate(entry, m_pLookup);
            editor.SetFlags(true, false, m_bUsesMAPI);
            editor.SetDefaultGroup(m_nDefaultGroup);
            if (editor.DoModal() != kIdOk) {
                entry->ReadMembersFromReqBuffer(before);
                break;
            }
            // A deleted template keeps its name until the save.
            if (!NameTaken(entry->GetName(), entry, true)) {
                break;
            }
            NBMessageBox(kNameExistsText, kMbOk | kMbIconStop);
        }
    }
    FillTemplateList();
    Select(entry);
    ShowDescription();
}

void CEditEmailTemplates::OnDelete() {
    if (SelectedTemplate() != nullptr &&
        NBMessageBox(kDeleteQuestion, kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
        // Looked up again after the question, which runs an event loop in which the selection
        // could have moved.
        CEmailTemplate* entry = SelectedTemplate();
        const ArrayIndexT at = m_pTemplates->IndexOfItem(entry);
        // Positions start at 1, so 0 means that the template is not in the list.
        if (entry != nullptr && at != 0) {
            // Takes the pointer out of the list without destroying the template, which is still
            // needed below.
            m_pTemplates->RemoveItems(1, at);
            // The server has never seen a new template, so it can go at once. One it knows has to
            // stay, marked, for the save to act on.
            if (entry->IsNew()) {
                delete entry;
            } else {
                // The save deletes what it finds marked at the end.
                entry->SetDeleted(true);
                // Moving it to the end keeps the marked ones together, as OnAdd expects. Deleting
                // the second of four gives the order 1, 3, 4, 2.
                m_pTemplates->AddItem(entry);
            }
        }
    }
    FillTemplateList();
    ShowDescription();
}

void CEditEmailTemplates::reject() {
    // Edits were made directly in the list, so the comparison with the snapshot tells whether
    // there is anything to lose.
    NBCancelConfigDialog(*this, IsChanged());
}
