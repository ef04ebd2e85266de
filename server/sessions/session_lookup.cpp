#include "server/sessions/session_lookup.h"

#include "model/lookup/nb_lookup.h"

void NBBorrowProjectLists(CNBLookup& target, const CNBLookup& project) {
    target.ReleaseBorrowedLists();
    for (int32_t slot = 0; slot < CNBLookup::kListCount; ++slot) {
        // The state list is the session's own.
        if (slot == CNBLookup::kListStatus) {
            continue;
        }
        target.SetList(CNBLookup::ListCodeOfSlot(slot), project.GetListInSlot(slot), false);
    }
    target.SetFieldDefinitions(const_cast<CNBFieldDefinitionList*>(project.GetFieldDefinitions()),
                               false);
    target.SetRelationalFieldRecords(
        const_cast<CRelationalFieldRecordList*>(project.GetRelationalFieldRecords()), false);
    target.SetLabels(const_cast<CFieldDisplayNameList*>(project.GetLabels()), false);
    target.SetEmailTemplates(project.GetEmailTemplates(), false);
    target.SetLinkDefinitions(project.GetLinkDefinitions(), false);
    target.SetWorkflow(project.GetWorkflow());
    target.SetMapiConfigured(project.IsMapiConfigured());
    target.SetSmtpConfigured(project.IsSmtpConfigured());
    target.SetNaturalVersionOrder(project.UsesNaturalVersionOrder());
}
