// The workflow events on the Workflow page.

#include <QPlainTextEdit>

#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The status field.
constexpr int32_t kDefectEventsStatusField = 6;

// The notes box shows a stored text's CR LF line ends as plain line ends.
QString DefectNotesText(const CNBString& notes) {
    QString text = NBToQString(notes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

}  // namespace

void CDefectView::RefreshEventList() {
    CDefect* defect = GetDefect();
    if (m_pNotes != nullptr) {
        m_pNotes->clear();
    }
    if (m_pEventTable != nullptr) {
        m_pEventTable->SetSettingKind(m_nSettingKind);
        m_pEventTable->FillEvents(defect);
        const CHVEvent* last = m_pEventTable->GetEventAt(m_pEventTable->GetItemCount() - 1);
        if (last != nullptr) {
            const bool shown = IsEventNotesVisible(last);
            if (m_pNotesLabel != nullptr) {
                m_pNotesLabel->setVisible(shown);
            }
            if (m_pNotes != nullptr) {
                m_pNotes->setVisible(shown);
                if (shown) {
                    m_pNotes->setPlainText(DefectNotesText(last->GetNotes()));
                }
            }
        }
    }
    // After an event change the whole status shows, uncut; the next full
    // display of the issue cuts it to the static again.
    if (m_pStatus != nullptr && defect != nullptr) {
        CNBString status;
        CDBDoc* document = GetDBDoc();
        defect->GetFieldValueAsStringForProject(kDefectEventsStatusField, status,
                                                document ? document->GetLookup() : nullptr);
        m_pStatus->setText(NBToQString(status));
    }
}

bool CDefectView::IsEventNotesVisible(const CHVEvent* event) const {
    if (event == nullptr) {
        return false;
    }
    const CDBDoc* document = GetDBDoc();
    const CFieldSecurityList* security = document ? document->GetFieldSecurity() : nullptr;
    return security == nullptr ||
           security->GetAccessLevel(MakeFieldKey(event->GetEventDefinitionID(), kEventFieldNotes),
                                    m_nSettingKind) != kFieldAccessHidden;
}
