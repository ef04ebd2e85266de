/*
 * Lists the fields of a workflow event and opens the field editor on the selected one. Init binds
 * the page to the event, and Refresh then rebuilds the rows from the event's current fields, so a
 * changed field appears after the next Refresh. Selection changes and Refresh both update the
 * button, while a double click goes straight to OnEdit, which therefore does its own checks. The
 * page holds plain pointers to the workflow, document, event and dialog, which must outlive its
 * use of them.
 */
#include "client/config/workflow/edit_event_fields_page.h"

#include <utility>
#include <vector>

#include "client/config/workflow/edit_event_definition_dlg.h"
#include "client/config/workflow/edit_event_field_dlg.h"
#include "client/config/workflow/field_definition_list_ctrl.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/workflow/workflow_edit.h"

CEditEventDefinitionFieldsPage::CEditEventDefinitionFieldsPage(QWidget* parent)
    : CCustomTabCtrlPage(kTemplateId, parent) {
    m_pIntro = new CNBStatic(this);
    NBSetControlId(m_pIntro, kIdIntro);
    m_pIntro->setWordWrap(true);
    m_pIntro->setText(QString::fromLatin1(kIntroText));
    m_pFields = new CFieldDefinitionListCtrl(this);
    NBSetControlId(m_pFields, kIdFields);
    m_pFields->InsertColumn(0, "Name");
    m_pFields->InsertColumn(1, "Long Label");
    m_pFields->InsertColumn(2, "Field Code");
    m_pFields->SubclassHeader();
    m_pEdit = new CNBButton(this);
    NBSetControlId(m_pEdit, kIdEdit);
    m_pEdit->setText(QStringLiteral("Edit"));
    setTabOrder(m_pFields, m_pEdit);

    connect(m_pEdit, &QPushButton::clicked, this, &CEditEventDefinitionFieldsPage::OnEdit);
    // This is tied to the list's present selection model. Setting another model on the view would
    // create a new selection model and end these updates.
    connect(m_pFields->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(m_pFields, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEdit();
        }
    });
}

CEditEventDefinitionFieldsPage::~CEditEventDefinitionFieldsPage() = default;

void CEditEventDefinitionFieldsPage::Init(int32_t mode, CWorkflowEditObj* workflow,
                                          CDBDoc* document, CEventDefinitionEditObj* event,
                                          CEditEventDefinitionDlg* dialog) {
    m_nMode = mode;
    m_pWorkflow = workflow;
    m_pDocument = document;
    m_pEvent = event;
    m_pDialog = dialog;
    m_pEdit->setText(QString::fromLatin1(mode == kConfigModeView ? "View" : "Edit"));
    if (event != nullptr) {
        // The list gets the event's own definitions here; the visible rows are filled separately
        // by Refresh.
        m_pFields->SetFieldList(&event->GetFieldDefinitions(), event->GetRecordType(),
                                event->GetDefinitionID());
    }
    Refresh();
}

void CEditEventDefinitionFieldsPage::LoadControls() {
    Refresh();
}

void CEditEventDefinitionFieldsPage::OnPageShown() {
    // CommitName refreshes the page once the name went into the event.
    if (m_pDialog != nullptr) {
        m_pDialog->CommitName();
    }
    // This runs even after a commit, since the dialog may be null or may have had no new name to
    // commit.
    Refresh();
}

void CEditEventDefinitionFieldsPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    const CNBDialogUnits units(font());
    const int margin = units.ToPixelsX(7);
    const int top = units.ToPixelsY(7);
    const int introHeight = units.ToPixelsY(18);
    const QSize button(units.ToPixelsX(50), units.ToPixelsY(14));
    const int bottom = height() - units.ToPixelsY(7);
    m_pIntro->setGeometry(margin, top, width() - 2 * margin, introHeight);
    // In dialog units the list starts at 7 + 18 + 4 = 29 from the top and ends 7 + 14 + 5 = 26
    // above the bottom edge, apart from rounding to pixels.
    const int listTop = top + introHeight + units.ToPixelsY(4);
    const int listBottom = bottom - button.height() - units.ToPixelsY(5);
    // A page lower than the fixed parts gives the list height 0 instead of a negative one.
    m_pFields->setGeometry(margin, listTop, width() - 2 * margin,
                           std::max(0, listBottom - listTop));
    m_pEdit->setGeometry(width() - margin - button.width(), bottom - button.height(),
                         button.width(), button.height());
    // The columns come last because they are computed from the list's new width.
    FitColumns();
}

void CEditEventDefinitionFieldsPage::FitColumns() {
    const int32_t width = m_pFields->width() - 2 * m_pFields->frameWidth();
    const int32_t third = width / 3;
    m_pFields->SetColumnWidth(0, third);
    m_pFields->SetColumnWidth(1, third);
    // The last column takes the remainder of the division: a width of 301 gives 100, 100 and 101.
    m_pFields->SetColumnWidth(2, width - 2 * third);
}

void CEditEventDefinitionFieldsPage::Refresh() {
    const int32_t selectedRow = m_pFields->GetSelectedIndex();
    const bool hadSelection = selectedRow >= 0;
    // The id is read before the rows are replaced, as the row number may belong to another field
    // afterwards. The 0 is a filler that hadSelection keeps from being looked up.
    const ListValue selectedId = hadSelection ? m_pFields->GetItemData(selectedRow) : 0;
    std::vector<CNBListRowModel::Row> rows;
    if (m_pEvent != nullptr) {
        CNBFieldDefinitionList fields;
        m_pEvent->GetEventFieldDefinitions(fields);
        // Positions in the definition list start at 1, so three fields are read at 1, 2 and 3.
        for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
            const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
            // Skipped fields make row numbers differ from list positions: with the second of three
            // deleted, the third field lands in row 1, counted from 0.
            if (field->IsDeleted()) {
                continue;
            }
            CNBString code("%");
            code.AppendString(field->GetFieldCode());
            code.Append("%");
            // Going through uint16_t keeps the row's id between 0 and 65535, so an id of -1 would
            // become 65535 instead of being sign-extended.
            rows.push_back({static_cast<ListValue>(static_cast<uint16_t>(field->GetFieldID())),
                            {NBToQString(field->GetShortName()), NBToQString(field->GetLongName()),
                             NBToQString(code)}});
        }
    }
    m_pFields->Model().AssignRows(std::move(rows));
    if (hadSelection) {
        m_pFields->SelectItemByData(selectedId);
    }
    // The button is set directly because a reset of a selection model sends no selectionChanged
    // signal.
    UpdateButtons();
}

void CEditEventDefinitionFieldsPage::UpdateButtons() {
    m_pEdit->setEnabled(m_pFields->GetSelectedIndex() >= 0);
}

void CEditEventDefinitionFieldsPage::OnEdit() {
    const int32_t row = m_pFields->GetSelectedIndex();
    // The cast gives null for a definition that is not an edit object, and the method then ends
    // without a message.
    auto* field = dynamic_cast<CNBFieldDefinitionEditObj*>(m_pFields->GetDefinitionAt(row));
    if (field == nullptr || m_pEvent == nullptr) {
        return;
    }
    // An inactive field is refused in view mode too, before any dialog is built.
    if (!field->IsActive()) {
        NBMessageBox(kActivateFirstText, kMbOk);
        return;
    }
    CEditEventFieldDlg dialog(this);
    dialog.Init(m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit, m_pWorkflow,
                m_pDocument, m_pEvent, field);
    // After Cancel the rows still match, because the field was either unchanged or put back.
    if (dialog.DoModal() == kIdOk) {
        Refresh();
    }
}
