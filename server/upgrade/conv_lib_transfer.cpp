// The copy steps of a project conversion: each reads one record kind whole
// from the source database and writes it to the destination through the
// database layer, inside the destination's one transaction. A failed read
// logs the step's sentence; a failed write is logged by the layer.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/scc_file_record.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/upgrade/conv_lib.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/db_options_tables.h"

namespace nb_conv_lib_transfer {

// Logged for either of the two workflow reads in TransferWorkflowDefinition, so the sentence alone
// does not tell which of them failed.
constexpr const char* kWorkflowReadFailed =
    "Transfering the work flow failed due to an error reading a record from the database.";
constexpr const char* kOptionsReadFailed =
    "Unable to transfer database options because the information could not be read.";

// Gives every failed read the same log level. It only logs, so the caller must still return false
// for the step to fail.
void LogStepFailure(const char* text) {
    LogServerMessage(kLogError, text);
}

// Runs one step; an exception is logged under the step's name and fails it.
template <class Step>
bool RunStep(const char* place, Step&& step) {
    // The whole step runs inside this try, and the catch takes every exception type. Nothing
    // thrown while a step reads or writes therefore leaves TransferData's chain; it arrives there
    // as a plain false, and the steps that follow are skipped.
    try {
        return step();
    } catch (...) {
        LogUnexpectedError(kLogError, place);
        return false;
    }
}

// "Writing <what> %ld of %ld" as the step shows it.
std::string CountText(const char* what, uint32_t index, uint32_t count) {
    // For example, CountText("defect", 3, 12) gives "Writing defect 3 of 12". Callers pass c_str()
    // of the returned temporary straight to SetStatusText, which is valid because the temporary
    // lives until that full statement ends.
    return std::string("Writing ") + what + " " + std::to_string(index) + " of " +
           std::to_string(count);
}

// Writes each record of the read list in list order, the step's counter
// shown: the list's records are those after the first done of total; a
// missing entry logs the step's read sentence.
template <class Record, class List, class Save>
bool SaveEachCounted(CConvLib& lib, List& list, const char* what, const char* readFailed,
                     uint32_t done, uint32_t total, Save&& save) {
    // An empty list gives count 0, so the loop body never runs and the result is true: having no
    // records of a kind counts as a successful transfer.
    const uint32_t count = list.GetCount();
    // Positions in these lists run from 1 to count inclusive, not from 0.
    for (uint32_t i = 1; i <= count; ++i) {
        // The template keyword is required because List is itself a template parameter; without it
        // the compiler would read the angle bracket as a less-than sign.
        auto* record = list.template GetRecordAt<Record>(i);
        if (record == nullptr) {
            LogStepFailure(readFailed);
            return false;
        }
        // With done = 200, total = 250 and i = 1 this shows 201 of 250, so the counter keeps
        // climbing across batches instead of starting again at 1 for each list.
        lib.SetStatusText(CountText(what, done + i, total).c_str());
        // The first failed save ends the step without a sentence from here, since the layer logs
        // its own write failures. Records saved before it are not undone here; they stay in the
        // destination's open transaction.
        if (!save(*record)) {
            return false;
        }
    }
    return true;
}

// For a list that holds all the records of its kind: nothing has been done before it, and its own
// count is the total. Only Record has to be named by the caller, as List and Save are deduced from
// the arguments.
template <class Record, class List, class Save>
bool SaveEach(CConvLib& lib, List& list, const char* what, const char* readFailed, Save&& save) {
    return SaveEachCounted<Record>(lib, list, what, readFailed, 0, list.GetCount(),
                                   std::forward<Save>(save));
}

// A user's list windows in the order the layer writes them.
constexpr int32_t kListWindowKinds[] = {NBKindCode("dfct"), NBKindCode("cust"), NBKindCode("user"),
                                        NBKindCode("ugrp"), NBKindCode("scfg"), NBKindCode("dflt"),
                                        NBKindCode("rprt"), NBKindCode("task")};

// Option 14 of a native project written before options were sealed holds
// the mail password in the clear; the reader gives it empty, so it is taken
// from the raw row and sealed by the save.
void TakeLegacyClearMailPassword(CNimbraDatabase& source, CNBDbOptions& options) {
    // Both conditions must hold before the raw row is looked at: the source is native and the
    // reader returned an empty option. A password the reader did deliver is never replaced.
    if (source.GetConnectionType() != kConnectionTypeNative ||
        !options.GetText(kOptMailImportPassword).IsEmpty()) {
        return;
    }
    // A row that cannot be read is not an error for the conversion. The option simply stays empty
    // and the options step goes on.
    CNBString stored;
    if (!source.ReadStoredProjectOption(kDbOptionMailImportPassword, stored)) {
        return;
    }
    // The text is copied into a string of its own so that it can be trimmed without touching the
    // stored value.
    std::string text(stored.GetText(), stored.GetLength());
    // Trailing spaces are dropped before the tests below, so "abc  " becomes "abc", and a value of
    // nothing but spaces becomes empty and is not taken.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // A value already in scrambled form is left alone. Taking it here would hand the sealed text
    // to the save as if it were the password itself, and it would be sealed a second time.
    if (!text.empty() && !IsScrambledForm(text.c_str())) {
        options.SetText(kOptMailImportPassword, text.c_str());
    }
}

}  // namespace nb_conv_lib_transfer

using nb_conv_lib_transfer::CountText;
using nb_conv_lib_transfer::LogStepFailure;
using nb_conv_lib_transfer::RunStep;

// Runs the steps in a fixed order and stops doing work at the first one that fails. Two places in
// the order matter: the workflow step must precede the defects, which are read with the workflow
// it leaves in m_pWorkflow, and the report steps must precede TransferReportIdRows, which looks at
// what they wrote. Nothing here commits or rolls back; the result tells the caller whether every
// step succeeded.
bool CConvLib::TransferData(CNimbraDatabase* source, CNimbraDatabase* destination,
                            bool attachmentsInDatabase, int32_t attachmentSizeLimit) {
    // Checked once here, before any step runs; the steps themselves use both pointers without a
    // test.
    if (source == nullptr || destination == nullptr) {
        return false;
    }
    using Step = bool (CConvLib::*)(CNimbraDatabase*, CNimbraDatabase*);
    // These two are called by name and not from the lists below, the options step because it takes
    // two more arguments than the Step type allows. If the workflow fails, the options are not
    // touched.
    bool ok = TransferWorkflowDefinition(source, destination) &&
              TransferNBDbOptions(source, destination, attachmentsInDatabase, attachmentSizeLimit);
    for (const Step step :
         {&CConvLib::TransferAllDefects, &CConvLib::TransferAllUserGroups,
          &CConvLib::TransferAllUsers, &CConvLib::TransferAllTasks, &CConvLib::TransferAllSystems,
          &CConvLib::TransferAllDetailReports, &CConvLib::TransferAllDistribReports,
          &CConvLib::TransferAllListReports, &CConvLib::TransferAllTrendReports}) {
        // The order of the operands matters: with ok already false the step is not called, so
        // after a failure the loop runs out without reading or writing anything more.
        ok = ok && (this->*step)(source, destination);
    }
    // One text covers all eight field item steps, because TransferFieldItems sets none of its own.
    // The later steps in this list replace it with theirs.
    SetStatusText("Transferring field item lists");
    for (const Step step :
         {&CConvLib::TransferTypeFieldItems,           &CConvLib::TransferPriorityFieldItems,
          &CConvLib::TransferSeverityFieldItems,       &CConvLib::TransferProductFieldItems,
          &CConvLib::TransferDispositionFieldItems,    &CConvLib::TransferReproducedFieldItems,
          &CConvLib::TransferComponentFieldItems,      &CConvLib::TransferVersionFieldItems,
          &CConvLib::TransferAllFieldDisplayNames,     &CConvLib::TransferAllFilters,
          &CConvLib::TransferEmailTemplates,           &CConvLib::TransferSCCIProjectPaths,
          &CConvLib::TransferFieldRelationships,       &CConvLib::TransferFieldDefintionList,
          &CConvLib::TransferNotifyRulesManagerFor,    &CConvLib::TransferAutoAssignRulesManager,
          &CConvLib::TransferDefectHyperlinks,         &CConvLib::TransferAuditLog,
          &CConvLib::TransferAllLinkDefinitions,       &CConvLib::TransferLinkManager,
          &CConvLib::TransferAllFileAttachmentArchives}) {
        ok = ok && (this->*step)(source, destination);
    }
    // Rows no step above writes: nothing of the project stays behind.
    ok = ok && TransferReportIdRows(source, destination);
    // The workflow is needed only while defects are read. It is dropped whether or not the steps
    // succeeded, so a later run on the same object cannot read its defects with this project's
    // workflow.
    m_pWorkflow.reset();
    return ok;
}

// Reads the definition twice, into two kinds of object: an edit object, which is the form the
// destination saves, and a plain workflow, which is kept in m_pWorkflow for TransferAllDefects.
bool CConvLib::TransferWorkflowDefinition(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring workflow");
    return RunStep("CConvLib::TransferWorkflowDefinition", [&] {
        CDefectWorkflowEditObj edit;
        // CreateLists has to succeed before the read, which fills the object. Failure of either is
        // logged with the same sentence.
        if (!edit.CreateLists() || !source->ReadWorkflowDefinition(&edit)) {
            LogStepFailure(nb_conv_lib_transfer::kWorkflowReadFailed);
            return false;
        }
        // Receives an answer the save call requires; the conversion does not act on it.
        bool customFieldsChanged = false;
        if (!destination->SaveWorkflowDefinition(&edit, &customFieldsChanged)) {
            return false;
        }
        // Built in a local pointer and moved to the member only when its read has succeeded, so
        // m_pWorkflow never holds a half-read workflow after a failure.
        auto workflow = std::make_unique<CDefectWorkflow>();
        if (!workflow->CreateLists() || !source->ReadWorkflowDefinition(workflow.get())) {
            LogStepFailure(nb_conv_lib_transfer::kWorkflowReadFailed);
            return false;
        }
        m_pWorkflow = std::move(workflow);
        return true;
    });
}

// Copies the options as one object, changing only what depends on the two connection types: a
// legacy mail password on the way in, and where attachments are kept on the way out.
bool CConvLib::TransferNBDbOptions(CNimbraDatabase* source, CNimbraDatabase* destination,
                                   bool attachmentsInDatabase, int32_t attachmentSizeLimit) {
    SetStatusText("Transferring project options");
    return RunStep("CConvLib::TransferNBDbOptions", [&] {
        CNBDbOptions options;
        if (!source->ReadNBDbOptions(&options)) {
            LogStepFailure(nb_conv_lib_transfer::kOptionsReadFailed);
            return false;
        }
        // Has to come after the read, since it tests whether the reader left the password empty,
        // and before the save, which writes whatever the options then hold.
        nb_conv_lib_transfer::TakeLegacyClearMailPassword(*source, options);
        // Three cases. A native destination always gets the flag cleared, whatever the caller
        // asked for. From a native source to another type, the caller's two attachment arguments
        // are used. Between two non-native databases neither branch runs, so the source's own
        // settings carry over and the caller's arguments are ignored.
        if (destination->GetConnectionType() == kConnectionTypeNative) {
            options.SetFlag(kOptAttachmentsInDatabase, false);
        } else if (source->GetConnectionType() == kConnectionTypeNative) {
            options.SetFlag(kOptAttachmentsInDatabase, attachmentsInDatabase);
            options.SetNumber(kOptAttachmentSizeLimit, attachmentSizeLimit);
        }
        return destination->SaveNBDbOptions(&options);
    });
}

// Lists all the record ids first, then reads and saves the defects in batches, so that only one
// batch is in memory at a time. Needs the workflow that TransferWorkflowDefinition stored.
bool CConvLib::TransferAllDefects(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in defects from source project");
    return RunStep("CConvLib::TransferAllDefects", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer defects because the information could not be read.";
        // A project's issues with all they hold outgrow memory: they are read
        // and written a batch of ids at a time, in id order.
        std::vector<int32_t> ids;
        // A missing workflow is reported as a failed read and stops the step before any id is
        // fetched, since every batch read below passes the workflow on. A project with no defects
        // gives an empty id list, skips the loop and succeeds.
        if (m_pWorkflow == nullptr || !source->ReadDefectRecordIds(ids)) {
            LogStepFailure(kReadFailed);
            return false;
        }
        const auto total = static_cast<uint32_t>(ids.size());
        // With a batch size of 100, for instance, 250 ids would give first = 0, 100 and 200,
        // covering positions 0-99, 100-199 and 200-249.
        for (size_t first = 0; first < ids.size(); first += kDefectBatchSize) {
            // The last batch is usually short; the min keeps end from passing the end of ids. As
            // first is below ids.size(), a batch holds at least one id, so ids[end - 1] is valid.
            const size_t end = std::min(ids.size(), first + kDefectBatchSize);
            // Declared inside the loop so that each batch is released before the next one is read.
            CDefectList defects;
            // The batch holds exactly the ids listed, or issues would be lost.
            if (!source->ReadDefectsInIdRange(&defects, m_pWorkflow.get(),
                                              {ids[first], ids[end - 1]}) ||
                defects.GetCount() != end - first) {
                LogStepFailure(kReadFailed);
                return false;
            }
            // The number already written and the overall total are passed on, so the user sees one
            // count over the whole project rather than one per batch.
            if (!nb_conv_lib_transfer::SaveEachCounted<CDefect>(
                    *this, defects, "defect", kReadFailed, static_cast<uint32_t>(first), total,
                    [&](CDefect& defect) {
                        // The save returns the record's id, with -1 meaning failure, so the
                        // comparison turns it into the true or false that SaveEachCounted expects.
                        return destination->SaveDefectRecord(&defect, false, nullptr, 0) != -1;
                    })) {
                return false;
            }
        }
        return true;
    });
}

bool CConvLib::TransferAllUserGroups(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in security groups from source project");
    return RunStep("CConvLib::TransferAllUserGroups", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer user group information because the information could not be "
            "read.";
        CUserGroupList groups;
        // The list is filled completely before the first group is written, so a failed read leaves
        // no security groups behind in the destination from this step.
        if (!source->ReadAllUserGroupsIntoUserGroupList(&groups)) {
            LogStepFailure(kReadFailed);
            return false;
        }
        return nb_conv_lib_transfer::SaveEach<CUserGroup>(
            *this, groups, "security group", kReadFailed,
            [&](CUserGroup& record) { return destination->SaveUserGroupRecord(&record) != -1; });
    });
}

// Writes each user in three parts that depend on one another: the user record, whose save yields
// the id, then the display settings under that id, then the list windows. A failure in any part
// ends the whole step.
bool CConvLib::TransferAllUsers(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in users from source project");
    return RunStep("CConvLib::TransferAllUsers", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer user information because the information could not be read.";
        CUserList users;
        if (!source->ReadAllUsersIntoUserList(&users)) {
            LogStepFailure(kReadFailed);
            return false;
        }
        return nb_conv_lib_transfer::SaveEach<CUser>(
            *this, users, "user", kReadFailed, [&](CUser& user) {
                // A user whose lexicon row was read has it written with the user.
                user.SetLexiconChanged(!user.GetLexiconInfo().IsNew());
                const int32_t userId = destination->SaveUserRecord(&user, true);
                if (userId == -1) {
                    return false;
                }
                CUserDisplaySettings& settings = user.GetDisplaySettings();
                // The settings must carry the id the destination returned before they are saved,
                // so that they are stored under the user just written.
                settings.SetRecordID(userId);
                if (!destination->SaveUserSettingRecord(&settings)) {
                    return false;
                }
                // A conversion's user save leaves the list windows out; they
                // are part of the settings the user keeps.
                for (const int32_t kind : nb_conv_lib_transfer::kListWindowKinds) {
                    // A user need not have a window of every kind. Those with no attribute are
                    // skipped, and only a failed save counts as an error.
                    const CListWindowAttribute* window = settings.GetListWindowAttribute(kind);
                    if (window != nullptr &&
                        !destination->SaveListWindowAttributeRecord(userId, kind, window)) {
                        return false;
                    }
                }
                return true;
            });
    });
}

bool CConvLib::TransferAllTasks(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in tasks from source project");
    return RunStep("CConvLib::TransferAllTasks", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer tasks because the information could not be read.";
        CTaskList tasks;
        if (!source->ReadAllTasksIntoTaskList(&tasks)) {
            LogStepFailure(kReadFailed);
            return false;
        }
        // Tasks need no follow-up rows from this step, so one save call per record is enough; -1
        // is again the failure value.
        return nb_conv_lib_transfer::SaveEach<CTask>(
            *this, tasks, "task", kReadFailed,
            [&](CTask& record) { return destination->SaveTaskRecord(&record) != -1; });
    });
}

bool CConvLib::TransferAllSystems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in test configurations from source project");
    return RunStep("CConvLib::TransferAllSystems", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer test configurations because the information could not be read.";
        CSystemList systems;
        if (!source->ReadAllSystemsIntoSystemList(&systems)) {
            LogStepFailure(kReadFailed);
            // As in the other list steps, false here makes TransferData skip everything that
            // follows, not just the test configurations.
            return false;
        }
        return nb_conv_lib_transfer::SaveEach<CSystem>(
            *this, systems, "test configuration", kReadFailed,
            [&](CSystem& record) { return destination->SaveTestConfigRecord(&record) != -1; });
    });
}

// Shared body of the four report steps. The kind only chooses the reader; the status text, the
// failure sentence and the place name come from the caller, so the log still tells the four apart.
bool CConvLib::TransferReports(CNimbraDatabase* source, CNimbraDatabase* destination,
                               int32_t reportKind, const char* stepText, const char* readFailed,
                               const char* place) {
    SetStatusText(stepText);
    return RunStep(place, [&] {
        CReportList reports;
        bool read = false;
        switch (reportKind) {
            case kReportKindDetail:
                read = source->ReadAllDetailReportsIntoReportList(&reports);
                break;
            case kReportKindDistrib:
                read = source->ReadAllDistribReportsIntoReportList(&reports);
                break;
            case kReportKindList:
                read = source->ReadAllListReportsIntoReportList(&reports);
                break;
            // Trend reports are the default case, so any kind not named above is read as trend
            // reports too. A new report kind needs a case of its own here.
            default:
                read = source->ReadAllTrendReportsIntoReportList(&reports);
                break;
        }
        if (!read) {
            LogStepFailure(readFailed);
            return false;
        }
        // Reports are walked directly rather than through SaveEach, so no per-report counter is
        // shown and the step text stays up throughout. Positions start at 1 here as well.
        for (uint32_t i = 1; i <= reports.GetCount(); ++i) {
            CReport* report = reports.GetReportAt(i);
            if (report == nullptr) {
                LogStepFailure(readFailed);
                return false;
            }
            // All report kinds go through the same save call, which returns -1 on failure.
            if (destination->SaveReportRecord(report) == -1) {
                return false;
            }
        }
        return true;
    });
}

// This wrapper and the next three differ only in what they pass on. They exist as separate methods
// so that each matches the Step signature TransferData loops over. The place text is a plain
// string, so it must be changed by hand if the method is renamed.
bool CConvLib::TransferAllDetailReports(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferReports(
        source, destination, kReportKindDetail, "Transferring detail reports",
        "Unable to transfer detail reports because the information could not be read.",
        "CConvLib::TransferAllDetailReports");
}

bool CConvLib::TransferAllDistribReports(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferReports(
        source, destination, kReportKindDistrib, "Transferring distribution reports",
        "Unable to transfer distribution reports because the information could not be read.",
        "CConvLib::TransferAllDistribReports");
}

bool CConvLib::TransferAllListReports(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferReports(
        source, destination, kReportKindList, "Transferring list reports",
        "Unable to transfer list reports because the information could not be read.",
        "CConvLib::TransferAllListReports");
}

bool CConvLib::TransferAllTrendReports(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferReports(
        source, destination, kReportKindTrend, "Transferring trend reports",
        "Unable to transfer trend reports because the information could not be read.",
        "CConvLib::TransferAllTrendReports");
}

// Shared body of the eight field item steps. The field code does two jobs: it is given to the list
// when that is built, and it selects the reader that fills the list. Both must agree, or items of
// one field would be saved under another.
bool CConvLib::TransferFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination,
                                  int32_t fieldCode, const char* readFailed, const char* place) {
    return RunStep(place, [&] {
        CFieldItemNameEditObjList items(fieldCode, 0);
        bool read = false;
        // An if chain picks the reader; the codes are compared one at a time and the first match
        // wins.
        if (fieldCode == NBKindCode("type")) {
            read = source->ReadTypeItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("prio")) {
            read = source->ReadPriorityItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("sevr")) {
            read = source->ReadSeverityItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("prod")) {
            read = source->ReadProductItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("usta")) {
            read = source->ReadDispositionItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("rpro")) {
            read = source->ReadReproducedItemsIntoList(&items);
        } else if (fieldCode == NBKindCode("comp")) {
            read = source->ReadComponentItemsIntoList(&items);
        } else {
            read = source->ReadVersionItemsIntoList(&items);
        }
        if (!read) {
            LogStepFailure(readFailed);
            return false;
        }
        // The list is written in a single call, so there is no count to show and the save's result
        // is the step's result.
        return destination->SaveFieldItemList(&items, nullptr);
    });
}

// The eight methods from here on bind one field code to its failure sentence and place name,
// giving each the signature TransferData needs. The code must be one that TransferFieldItems tests
// for, except for versions.
bool CConvLib::TransferTypeFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(source, destination, NBKindCode("type"),
                              "Unable to transfer types because the information could not be read.",
                              "CConvLib::TransferTypeFieldItems");
}

bool CConvLib::TransferPriorityFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(
        source, destination, NBKindCode("prio"),
        "Unable to transfer priorities because the information could not be read.",
        "CConvLib::TransferPriorityFieldItems");
}

bool CConvLib::TransferSeverityFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(
        source, destination, NBKindCode("sevr"),
        "Unable to transfer severities because the information could not be read.",
        "CConvLib::TransferSeverityFieldItems");
}

bool CConvLib::TransferProductFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(
        source, destination, NBKindCode("prod"),
        "Unable to transfer products because the information could not be read.",
        "CConvLib::TransferProductFieldItems");
}

bool CConvLib::TransferDispositionFieldItems(CNimbraDatabase* source,
                                             CNimbraDatabase* destination) {
    return TransferFieldItems(
        source, destination, NBKindCode("usta"),
        "Unable to transfer dispositions because the information could not be read.",
        "CConvLib::TransferDispositionFieldItems");
}

bool CConvLib::TransferReproducedFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(source, destination, NBKindCode("rpro"),
                              "Unable to transfer reproducible field list (%REPR_L%) because the "
                              "information could not be read.",
                              "CConvLib::TransferReproducedFieldItems");
}

bool CConvLib::TransferComponentFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(source, destination, NBKindCode("comp"),
                              "Unable to transfer component field list (%COMP_L%) because the "
                              "information could not be read.",
                              "CConvLib::TransferComponentFieldItems");
}

// The code passed here matches none of the tests in TransferFieldItems and reaches the version
// reader through its final else.
bool CConvLib::TransferVersionFieldItems(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return TransferFieldItems(source, destination, NBKindCode("vrsn"),
                              "Unable to transfer version field list (%VERS_L%) because the "
                              "information could not be read.",
                              "CConvLib::TransferVersionFieldItems");
}

bool CConvLib::TransferAllFieldDisplayNames(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring field display names");
    return RunStep("CConvLib::TransferAllFieldDisplayNames", [&] {
        CFieldDisplayNameList labels;
        if (!source->ReadAllFieldDisplayNamesIntoList(&labels)) {
            LogStepFailure(
                "Unable to transfer the field display names because the information could not be "
                "read.");
            return false;
        }
        // The names are handed over together as one list; no single record is given, hence the
        // null first argument.
        return destination->SaveFieldDisplayNameRecord(nullptr, &labels);
    });
}

// Unlike the other list steps, this one goes on after a failed filter and reports the failure at
// the end. TransferData still gets false and runs no further step.
bool CConvLib::TransferAllFilters(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Reading in filters from source project");
    return RunStep("CConvLib::TransferAllFilters", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer the filters list because the information could not be read.";
        CDefectFilterList filters;
        if (!source->ReadAllFiltersIntoFilterList(&filters)) {
            LogStepFailure(kReadFailed);
            return false;
        }
        // Last to first, as the list was always written; one failed filter
        // does not keep the others back.
        bool ok = true;
        const uint32_t count = filters.GetCount();
        for (uint32_t written = 1; written <= count; ++written) {
            // Turns the rising counter into a falling position: with 5 filters, written = 1 takes
            // position 5 and written = 5 takes position 1. The status text still counts upward.
            CFilter* filter = filters.GetFilterAt(count - written + 1);
            if (filter == nullptr) {
                LogStepFailure(kReadFailed);
                ok = false;
                // A missing entry is logged and passed over; the count shown for the filters after
                // it still includes its place.
                continue;
            }
            SetStatusText(CountText("filter", written, count).c_str());
            if (destination->SaveFilterRecord(filter) == -1) {
                ok = false;
            }
        }
        return ok;
    });
}

bool CConvLib::TransferEmailTemplates(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring email templates");
    return RunStep("CConvLib::TransferEmailTemplates", [&] {
        CEmailTemplateList templates;
        // The templates are read into one list and saved from it in one call, so a failed read
        // means nothing is written by this step.
        if (!source->ReadEmailTemplates(&templates)) {
            LogStepFailure(
                "Unable to transfer the e-mail template list because the information could not "
                "be read.");
            return false;
        }
        return destination->SaveEmailTemplates(&templates, nullptr);
    });
}

bool CConvLib::TransferSCCIProjectPaths(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring SCCI project paths");
    return RunStep("CConvLib::TransferSCCIProjectPaths", [&] {
        SCCIProjectPathRecordList paths;
        // An empty list is not treated as a failure here; only a false result from the read is,
        // and the list then goes to the save as it is.
        if (!source->ReadSCCIProjectPathsIntoList(&paths)) {
            LogStepFailure(
                "Unable to transfer SCCI project path list because the information could not be "
                "read.");
            return false;
        }
        return destination->SaveSCCIProjectPathList(&paths);
    });
}

bool CConvLib::TransferFieldRelationships(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring field relationships");
    return RunStep("CConvLib::TransferFieldRelationships", [&] {
        CRelationalFieldRecordList relationships;
        if (!source->ReadFieldRelationshipsIntoList(&relationships)) {
            LogStepFailure(
                "Unable to transfer field relations list because the information could not be "
                "read.");
            return false;
        }
        // The relationships are saved as a set, and the save's answer is passed on unchanged, with
        // no sentence logged here if it fails.
        return destination->SaveFieldRelationshipList(&relationships);
    });
}

bool CConvLib::TransferFieldDefintionList(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring field definitions");
    return RunStep("CConvLib::TransferFieldDefintionList", [&] {
        // Edit objects, so each pop-up field's items are written with it.
        CNBFieldDefinitionListEditObj definitions;
        if (!source->ReadFieldDefinitionList(&definitions, true)) {
            LogStepFailure(
                "Unable to transfer field definition list because the information could not be "
                "read.");
            return false;
        }
        // Another answer the save call asks for and this step does not use; the field
        // relationships have a step of their own, which TransferData runs just before this one.
        bool relationshipsUpdated = false;
        return destination->SaveCustomFieldDefsList(
            kRecordKindDefect, &definitions, -1, kFieldDefinitionAllParts, &relationshipsUpdated);
    });
}

bool CConvLib::TransferNotifyRulesManagerFor(CNimbraDatabase* source,
                                             CNimbraDatabase* destination) {
    SetStatusText("Transferring notification rules");
    return RunStep("CConvLib::TransferNotifyRulesManagerFor", [&] {
        CNotifyRulesManager rules;
        // The rules are held by a manager object, which is filled from the source and passed to
        // the save as a whole.
        if (!source->ReadNotifyRulesManagerFor(&rules, 0)) {
            LogStepFailure(
                "Unable to transfer notification rules list because the information could not be "
                "read.");
            return false;
        }
        return destination->SaveNotifyRulesManager(&rules);
    });
}

bool CConvLib::TransferAutoAssignRulesManager(CNimbraDatabase* source,
                                              CNimbraDatabase* destination) {
    SetStatusText("Transferring auto assignment rules");
    return RunStep("CConvLib::TransferAutoAssignRulesManager", [&] {
        CAutoAssignRulesManager rules;
        if (!source->ReadAutoAssignRulesManager(&rules)) {
            LogStepFailure(
                "Unable to transfer auto assign rules list because the information could not be "
                "read.");
            return false;
        }
        // Written through the save for the system's rules manager, the counterpart of the manager
        // read above.
        return destination->SaveSystemAutoAssignRulesManager(&rules);
    });
}

bool CConvLib::TransferDefectHyperlinks(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring hyperlinks");
    return RunStep("CConvLib::TransferDefectHyperlinks", [&] {
        CDefectHyperlinkList links;
        // Hyperlinks are copied in a step of their own, after all defects have been written, since
        // TransferAllDefects runs much earlier in the chain.
        if (!source->ReadDefectHyperlinks(&links)) {
            LogStepFailure(
                "Unable to transfer defect hyperlink list because the information could not be "
                "read.");
            return false;
        }
        return destination->SaveDefectHyperlinks(&links);
    });
}

// Copies the log event by event inside the read: the source hands each event to the callback,
// which writes it at once. No list of events is built here, so a long log does not have to fit in
// memory.
bool CConvLib::TransferAuditLog(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring audit log");
    return RunStep("CConvLib::TransferAuditLog", [&] {
        constexpr const char* kReadFailed =
            "Unable to transfer the audit log because the information could not be read.";
        // Lives outside the callback so that, after the walk, a failed write can be told from a
        // failed read.
        bool saved = true;
        const bool walked = source->ReadEachAuditLogEvent([&](CAuditEvent& event) {
            int32_t recordId = -1;
            // The single equals sign is an assignment: the save's result is remembered in saved
            // and at the same time returned to the walk, which needs it to know whether to
            // continue.
            return saved = destination->SaveAuditLogEvent(&event, recordId);
        });
        // If the walk failed while every save succeeded, the read was at fault and the step's
        // sentence is logged. If saved is false, the layer has already logged the write, and a
        // read sentence would mislead.
        if (!walked && saved) {
            LogStepFailure(kReadFailed);
        }
        // Only the walk's result is returned, so the step counts on ReadEachAuditLogEvent giving
        // false once the callback has returned false.
        return walked;
    });
}

// TransferData runs this step before TransferLinkManager, so the definitions are in the
// destination before the links are written.
bool CConvLib::TransferAllLinkDefinitions(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring link definitions");
    return RunStep("CConvLib::TransferAllLinkDefinitions", [&] {
        CLinkDefinitionList definitions;
        if (!source->ReadAllLinkDefinitionsIntoList(&definitions)) {
            LogStepFailure(
                "Unable to transfer link definitions because the information could not be read.");
            return false;
        }
        return destination->SaveLinkDefinitionList(&definitions);
    });
}

bool CConvLib::TransferLinkManager(CNimbraDatabase* source, CNimbraDatabase* destination) {
    SetStatusText("Transferring links");
    return RunStep("CConvLib::TransferLinkManager", [&] {
        CLinkManager links;
        if (!source->ReadLinkManager(&links)) {
            LogStepFailure("Unable to transfer links because the information could not be read.");
            return false;
        }
        // The save takes a pointer to a non-const list, hence the cast. The list belongs to the
        // local manager, which lives until the step returns, so the save must not keep the
        // pointer.
        return destination->SaveLinkList(const_cast<CLinkList*>(&links.GetLinks()));
    });
}

// The destination does the copying itself and reads from the source as it goes. This step has no
// read sentence of its own; it passes the result on and adds only RunStep's handling of
// exceptions.
bool CConvLib::TransferAllFileAttachmentArchives(CNimbraDatabase* source,
                                                 CNimbraDatabase* destination) {
    SetStatusText("Transferring file attachments");
    return RunStep("CConvLib::TransferAllFileAttachmentArchives",
                   [&] { return destination->ConvertFileAttachmentArchivesFrom(*source); });
}

// Writes the report id rows of the source whose id is not yet in the destination. It has to run
// after the four report steps, as it takes the ids already present there to be the ones they
// wrote.
bool CConvLib::TransferReportIdRows(CNimbraDatabase* source, CNimbraDatabase* destination) {
    return RunStep("CConvLib::TransferReportIdRows", [&] {
        std::vector<std::pair<int32_t, int16_t>> rows;
        std::vector<std::pair<int32_t, int16_t>> written;
        // Both sides are read before anything is written, so the comparison is against the
        // destination as the earlier steps left it.
        if (!source->ReadReportIdRows(rows) || !destination->ReadReportIdRows(written)) {
            LogStepFailure(
                "Unable to transfer the report ids because the information could not be read.");
            return false;
        }
        // The report steps wrote the ids of the reports; what is left is
        // rows no report stands behind.
        std::vector<int32_t> taken;
        taken.reserve(written.size());
        for (const auto& row : written) {
            taken.push_back(row.first);
        }
        // binary_search below needs sorted input, and the order in which the destination returns
        // its rows is not relied on.
        std::sort(taken.begin(), taken.end());
        for (const auto& [id, kind] : rows) {
            // Rows are matched by id alone; the kind is only carried along to the save. With
            // source ids 3, 7 and 9 and destination ids 3 and 9, only row 7 is written. The first
            // row that cannot be saved fails the step.
            if (!std::binary_search(taken.begin(), taken.end(), id) &&
                !destination->SaveReportIdRow(id, kind)) {
                return false;
            }
        }
        return true;
    });
}
