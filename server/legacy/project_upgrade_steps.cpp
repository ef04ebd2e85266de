// The row-by-row conversion steps of the project upgrade and the steps that
// read whole tables.

#include <memory>
#include <vector>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/defect_filter.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/scc_file_record.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/legacy/old_options_table.h"
#include "server/legacy/pro_db_reader.h"
#include "server/legacy/project_upgrade_walk.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"

namespace nb_project_upgrade_steps {

using nb_project_upgrade_walk::NBAfterFailure;
using nb_project_upgrade_walk::WalkOldTable;

// Runs a step, turning an exception into the unexpected-error line and false.
template <class Step>
bool Guarded(CVerIndependentNimbraProDB& driver, const char* place, Step&& step) {
    // Everything thrown in the step, and anything from a row callback that gets this far, ends
    // here, so a caller sees an exception and an ordinary failure as the same false. The driver is
    // needed only for its directory, which goes into the log line beside the place name.
    try {
        return step();
    } catch (...) {
        LogUnexpectedError(kLogError, place, 0, driver.GetDirectory().GetText());
        return false;
    }
}

// A save answers -1 (or false) on a failure the database layer has logged.
bool Saved(int32_t result) {
    return result != -1;
}

// The settings row goes with the user: the user settings step overwrites it
// from the old row where there is one, and a user read back without one
// would come without its own computer.
bool SaveConvertedUser(CNimbraDatabase* target, CUser& user) {
    // The user row has to be saved first, because the id its save returns is the one the settings
    // row is stored under.
    const int32_t id = target->SaveUserRecord(&user, false);
    if (!Saved(id)) {
        return false;
    }
    // The settings object carries a record id of its own. If the save returns 12, the settings are
    // written as record 12; without this line they would go out under whatever id they held
    // before.
    user.GetDisplaySettings().SetRecordID(id);
    return target->SaveUserSettingRecord(&user.GetDisplaySettings());
}

}  // namespace nb_project_upgrade_steps

namespace {
using namespace nb_project_upgrade_steps;
}  // namespace

// Reads the old workflow into the member m_pWorkflow, not into a local, and saves it from there.
// ConvertAllAutoAssignments saves the same object again when rule conversion has changed it, so
// what is read here must stay whole after this step. m_pWorkflow must already point to an object
// on entry.
bool CVerIndependentNimbraProDB::ConvertAllWorkflowInformation(CNimbraDatabase* target) {
    try {
        // All three tables have to be open before the read begins; one missing table ends the step
        // with nothing written.
        if (m_pTblStates == nullptr || m_pTblEventDefinitions == nullptr ||
            m_pTblTransitions == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Upgrading the workflow failed due to a NULL table pointer.");
            return false;
        }
        if (!ReadWorkflowDefinition(*m_pWorkflow)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading the workflow failed due to an error reading a record from "
                              "the database");
            return false;
        }
        // The save needs somewhere to report this flag. The upgrade does not act on it, and
        // success is judged by the return value alone.
        bool customFieldsChanged = false;
        return target->SaveWorkflowDefinition(m_pWorkflow.get(), &customFieldsChanged);
    } catch (...) {
        LogUpgradeMessage(kLogError, "CVerIndependentNimbraProDB::ConvertAllWorkflowInformation");
        return false;
    }
}

// Builds the new options in layers: the values read from the old table, then values for fields the
// old project did not have, then the attachment choice passed in by the caller. Nothing is written
// until all the layers are in place, so a failure on the way leaves the target's options as they
// were.
bool CVerIndependentNimbraProDB::ConvertAllProjectSettings(CNimbraDatabase* target,
                                                           bool attachmentsInDatabase,
                                                           int32_t attachmentSizeLimit) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllProjectSettings", [&] {
        SetStatusText("Upgrading project settings");
        CConversionNBDbOptions options;
        if (!m_pOptions->ReadAllOptions(options)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading project setting failed due to an error reading from the "
                              "database");
            return false;
        }
        // This gets the old options table as well as the options already read, so it has to follow
        // ReadAllOptions and come before the attachment override below, which must have the last
        // word.
        if (!SetNewProjectOptionValues(this, options, m_pOptions.get())) {
            LogUpgradeMessage(kLogError,
                              "Upgrading project setting failed due to an error setting values for "
                              "new fields");
            return false;
        }
        const int16_t type = target->GetConnectionType();
        // The caller's attachment arguments count only for ODBC and Oracle targets, and only when
        // the flag is true. With true and a limit of 500 on an Oracle target, the options are
        // saved with the flag set and 500 as the limit. On another connection type, or with false,
        // both options keep the values they had from the two calls above.
        if ((type == kConnectionTypeODBC || type == kConnectionTypeOracle) &&
            attachmentsInDatabase) {
            options.SetFlag(kOptAttachmentsInDatabase, true);
            options.SetNumber(kOptAttachmentSizeLimit, attachmentSizeLimit);
        }
        return target->SaveNBDbOptions(&options);
    });
}

// Converts one popup list per call. The caller pairs the old table with the list code its items
// are saved under, and nothing here checks that the two match, so a wrong pair would file the
// items under another list.
bool CVerIndependentNimbraProDB::ConvertAllFieldItems(CNimbraDatabase* target, int32_t listCode,
                                                      CTblGeneric* popupTable, const char* name) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllFieldItems", [&] {
        // The texts are built from the list's name and must outlive the walk, since both the
        // progress format and the failure line are used through pointers into this object.
        const nb_project_upgrade_walk::CPopupWalkTexts texts(name);
        // The null pointer stands where most row steps pass their line for a missing table.
        return WalkOldTable(*this, popupTable, texts.progress.GetText(), nullptr,
                            NBAfterFailure::kStop, [&](bool) {
                                CFieldItemName item;
                                if (!ReadFieldItemRecord(popupTable, item)) {
                                    LogUpgradeMessage(kLogError, texts.failure.GetText());
                                    return false;
                                }
                                return target->SaveFieldItemNameRecord(&item, listCode);
                            });
    });
}

// Reads the group and logs a failure in one place, so a caller only has to pass the false on and
// must not log it a second time.
bool CVerIndependentNimbraProDB::ReadOldUserGroup(CConversionUserGroup& group) {
    if (!ReadUserGroupRecord(group)) {
        LogUpgradeMessage(kLogError,
                          "Upgrading security group failed due to an error reading a record from "
                          "the database");
        return false;
    }
    return true;
}

// Converts the groups row by row. A group that cannot be read or saved returns false to the walk,
// which is run with kContinue here, not the kStop used for users and defects.
bool CVerIndependentNimbraProDB::ConvertAllUserGroups(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllUserGroups", [&] {
        return WalkOldTable(*this, m_pTblUserGroups, "Upgrading security group %ld of %ld",
                            "Upgrading security group table failed due to a NULL table pointer.",
                            NBAfterFailure::kContinue, [&](bool) {
                                CConversionUserGroup group;
                                if (!ReadOldUserGroup(group)) {
                                    return false;
                                }
                                // This works on the group as read, so it must come after the read,
                                // and before the save or its changes would not reach the new
                                // project.
                                SetNewGroupSecurityItems(group);
                                return Saved(target->SaveUserGroupRecord(&group));
                            });
    });
}

// Converts the test configurations row by row, with a third outcome besides saved and failed: the
// reader can ask for a row to be left out.
bool CVerIndependentNimbraProDB::ConvertAllSystemConfigurations(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllSystemConfigurations", [&] {
        return WalkOldTable(
            *this, m_pTblTestConfigs, "Upgrading test configuration %ld of %ld",
            "Upgrading test configuration table failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CSystem configuration;
                // Starts at 0 so that a reader that leaves it alone gets the row saved.
                int32_t skip = 0;
                if (!ReadSystemConfigurationRecord(configuration, &skip)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading test configuration failed due to an error "
                                      "reading a record from the database");
                    return false;
                }
                // A row left out counts as a success. With skip at 1 the save is not called and
                // the walk gets true; with skip at 0 the result depends on the save.
                return skip == 1 || Saved(target->SaveTestConfigRecord(&configuration));
            });
    });
}

// Converts users in two passes. The walk saves each user that has no new computer attached and
// sets the others aside; the loop after it saves those. If resolvedUsers is given, a user found
// there by its old id takes over the resolved user's data but keeps that id.
bool CVerIndependentNimbraProDB::ConvertAllUsers(CNimbraDatabase* target,
                                                 CHVUserList* resolvedUsers) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllUsers", [&] {
        // A user without a computer of its own gets a new row; saved after
        // the walk, it cannot take an id that a later user's own computer
        // keeps from the old project.
        std::vector<std::unique_ptr<CUser>> withoutComputer;
        const bool walked = WalkOldTable(
            *this, m_pTblUsers, "Upgrading user %ld of %ld",
            "Upgrading user table failed due to a NULL table pointer.", NBAfterFailure::kStop,
            [&](bool) {
                // Allocated on the heap so that a user set aside can outlive its callback by
                // moving the pointer into withoutComputer.
                auto user = std::make_unique<CUser>();
                if (!ReadUserRecord(*user)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading user failed due to an error reading a record "
                                      "from the database");
                    return false;
                }
                // The id is taken before CopyFrom can replace it. It serves both as the key for
                // the lookup and as the value put back afterwards.
                const int32_t id = user->GetRecordID();
                // A null list means there is nothing to resolve, and each user is then converted
                // as read. The cast requires that the list holds CHVUser items.
                auto* resolved = resolvedUsers != nullptr
                                     ? static_cast<CHVUser*>(resolvedUsers->FindItemByRecordID(id))
                                     : nullptr;
                // If old user 7 was resolved to a record with id 12, the copy can bring the 12
                // along, and the line after it sets the id back to 7. A user not found in the list
                // goes on unchanged.
                if (resolved != nullptr) {
                    user->CopyFrom(*resolved);
                    // The project's references stay on the old id.
                    user->SetRecordID(id);
                }
                // Tested after the copy, so it is the resolved user's computer that counts where
                // there is one. A user with no system object at all is saved at once, like one
                // whose computer is not new.
                if (user->GetSystem() != nullptr && user->GetSystem()->IsNew()) {
                    // The pointer is empty after this move, so the callback must not touch the
                    // user again. Returning true tells the walk that the row is done, although its
                    // save is still to come and can still fail the step.
                    withoutComputer.push_back(std::move(user));
                    return true;
                }
                return SaveConvertedUser(target, *user);
            });
        // A failed walk ends the step before the second pass, so the users set aside are not
        // written.
        if (!walked) {
            return false;
        }
        // The order in which the users were set aside is kept, and the first one that cannot be
        // saved ends the loop.
        for (const std::unique_ptr<CUser>& user : withoutComputer) {
            if (!SaveConvertedUser(target, *user)) {
                return false;
            }
        }
        return true;
    });
}

// Unlike the steps that save row by row, this one collects the converted templates in a list and
// writes them with a single call. A failure during the walk therefore leaves the target's
// templates untouched.
bool CVerIndependentNimbraProDB::ConvertAllEmailTemplates(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllEmailTemplates", [&] {
        CEmailTemplateList templates;
        const bool walked = WalkOldTable(
            *this, m_pTblEmailTemplates, "Upgrading email templates %ld of %ld", nullptr,
            NBAfterFailure::kStop, [&](bool) {
                auto emailTemplate = std::make_unique<CEmailTemplate>();
                if (!ReadEmailTemplateRecord(*emailTemplate)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading email templates failed due to an error reading "
                                      "from the database");
                    return false;
                }
                // No log line is added here when the conversion fails; the false is only passed
                // on.
                if (!ConvertEmailTemplate(*emailTemplate)) {
                    return false;
                }
                // Up to this point the unique_ptr frees the template on an early return. The
                // release hands it over to the list, so nothing in the callback may delete it
                // afterwards.
                templates.AddItem(emailTemplate.release());
                return true;
            });
        if (!walked) {
            return false;
        }
        if (!target->SaveEmailTemplates(&templates, nullptr)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading email templates failed due to an error writing to the "
                              "database");
            return false;
        }
        return true;
    });
}

// Converts defects row by row under kStop. Each defect lives only for its own callback, so the
// step never holds more than one of them at a time.
bool CVerIndependentNimbraProDB::ConvertAllDefects(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllDefects", [&] {
        return WalkOldTable(*this, m_pTblDefects, "Upgrading defect %ld of %ld",
                            "Upgrading defects table failed due to a NULL table pointer.",
                            NBAfterFailure::kStop, [&](bool) {
                                CDefect issue;
                                // The reader gets the target database as well as this driver, so
                                // reading a defect is not limited to the old project, and the
                                // target must be usable before the walk starts.
                                if (!ReadDefectRecord(issue, this, target)) {
                                    LogUpgradeMessage(
                                        kLogError,
                                        "Upgrading defect failed due to an error reading a record "
                                        "from the database");
                                    return false;
                                }
                                return Saved(target->SaveDefectRecord(&issue, false, nullptr, 0));
                            });
    });
}

// Reads and saves one task at a time, with no conversion between the two. A task that fails is
// reported to the walk under kContinue.
bool CVerIndependentNimbraProDB::ConvertAllTasks(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllTasks", [&] {
        return WalkOldTable(*this, m_pTblTasks, "Upgrading task %ld of %ld",
                            "Upgrading workbook task table failed due to a NULL table pointer.",
                            NBAfterFailure::kContinue, [&](bool) {
                                CTask task;
                                if (!ReadTaskRecord(task)) {
                                    LogUpgradeMessage(
                                        kLogError,
                                        "Upgrading task failed due to an error reading a record "
                                        "from the database");
                                    return false;
                                }
                                return Saved(target->SaveTaskRecord(&task));
                            });
    });
}

// A filter is stored in two parts in the old project, the record and its display lines. Both are
// read into the same object before the save, so a filter whose lines cannot be read is not saved
// without them.
bool CVerIndependentNimbraProDB::ConvertAllFilters(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllFilters", [&] {
        return WalkOldTable(
            *this, m_pTblFilters, "Upgrading defect filter %ld of %ld",
            "Upgrading defect filter table failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CDefectFilter filter;
                if (!ReadFilterRecord(filter)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading defect filter failed due to an error reading a "
                                      "record from the database");
                    return false;
                }
                // Works on the filter just filled by ReadFilterRecord, so the two reads cannot
                // change places. It has its own log line, which tells the two failures apart.
                if (!ReadFilterDisplayLines(filter)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading defect filter display line failed due to an "
                                      "error reading a record from the database");
                    return false;
                }
                return Saved(target->SaveFilterRecord(&filter));
            });
    });
}

// This is the one step that runs its walk with kReadOn and the one callback that looks at its
// flag. When the flag is false the report is still read and its sorting converted, so read errors
// are still logged, but nothing is written.
bool CVerIndependentNimbraProDB::ConvertAllDetailReports(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllDetailReports", [&] {
        return WalkOldTable(*this, m_pTblDetailReports, "Upgrading detail report %ld of %ld",
                            "Upgrading detail report table failed due to a NULL table pointer.",
                            NBAfterFailure::kReadOn, [&](bool save) {
                                CDetailReport report;
                                if (!ReadDetailReportRecord(report)) {
                                    LogUpgradeMessage(
                                        kLogError,
                                        "Upgrading detail report failed due to an error reading a "
                                        "record from the database");
                                    return false;
                                }
                                // Sorting is converted only for reports whose type to show is 0.
                                // Other reports, and those without a sorting object, keep what was
                                // read.
                                if (report.GetTypeToShow() == 0 && report.GetSorting() != nullptr) {
                                    ConvertReportSorting(*report.GetSorting());
                                }
                                // With save false, the row returns true without calling the
                                // target; with save true, the result of the write decides.
                                return !save || Saved(target->SaveReportRecord(&report));
                            });
    });
}

// Each report passes through three stages before it is saved: its record, its charts and its
// action. Each stage has its own failure line, and a report that fails one is not written.
bool CVerIndependentNimbraProDB::ConvertAllDistribReports(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllDistribReports", [&] {
        return WalkOldTable(
            *this, m_pTblDistribReports, "Upgrading distribution report %ld of %ld",
            "Upgrading distribution report table failed due to a NULL table pointer.",
            NBAfterFailure::kStop, [&](bool) {
                CDistribReport report;
                if (!ReadDistribReportRecord(report)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading distribution report failed due to an error "
                                      "reading a record from the database");
                    return false;
                }
                if (!ReadReportCharts(report)) {
                    LogUpgradeMessage(kLogError, "Error reading charts during upgrade/conversion.");
                    return false;
                }
                // A false here is logged as an invalid sorting value, not as a read error, because
                // the record and charts have been read by this point.
                if (!ConvertDistribReportAction(report)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading distribution report failed due to an invalid "
                                      "sorting value.");
                    return false;
                }
                return Saved(target->SaveReportRecord(&report));
            });
    });
}

// Converts list reports row by row under kContinue, saving a report only once its record, column
// formats and conversion have all succeeded.
bool CVerIndependentNimbraProDB::ConvertAllListReports(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllListReports", [&] {
        return WalkOldTable(
            *this, m_pTblListReports, "Upgrading list report %ld of %ld",
            "Upgrading list report table failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CListReport report;
                // The order matters: the column formats are read into the report that the first
                // call filled, and the conversion needs both. The first failure stops the chain,
                // and one log line stands for all three stages, so it also appears when the
                // conversion is what failed.
                if (!ReadListReportRecord(report) || !ReadReportColumnFormats(report) ||
                    !ConvertListReport(report)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading list report failed due to an error reading a "
                                      "record from the database");
                    return false;
                }
                return Saved(target->SaveReportRecord(&report));
            });
    });
}

// Takes the same path as the distribution reports, record, charts, conversion and save, but runs
// its walk with kContinue instead of kStop.
bool CVerIndependentNimbraProDB::ConvertAllTrendReports(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllTrendReports", [&] {
        return WalkOldTable(
            *this, m_pTblTrendReports, "Upgrading trend report %ld of %ld",
            "Upgrading trend report table failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CTrendReport report;
                if (!ReadTrendReportRecord(report)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading trend report failed due to an error reading a "
                                      "record from the database");
                    return false;
                }
                if (!ReadReportCharts(report)) {
                    LogUpgradeMessage(kLogError, "Error reading charts during upgrade/conversion.");
                    return false;
                }
                if (!ConvertTrendReport(report)) {
                    LogUpgradeMessage(kLogError,
                                      "Error upgrading trend report during upgrade/conversion.");
                    return false;
                }
                return Saved(target->SaveReportRecord(&report));
            });
    });
}

// Converts each user's display settings, list windows and notification rules together, then the
// system-wide notification rules once at the end. It has to run after ConvertAllUsers, which
// writes a settings row for each user it saves; run the other way round, those rows would replace
// the ones converted here.
bool CVerIndependentNimbraProDB::ConvertAllUserSettings(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllUserSettings", [&] {
        const bool walked = WalkOldTable(
            *this, m_pTblUserSettings, "Upgrading user settings %ld of %ld",
            "Upgrading user settings table failed due to a NULL table pointer.",
            NBAfterFailure::kStop, [&](bool) {
                CConversionUserDisplaySettings settings;
                // Created afresh for each row, so rules read for one user cannot carry over to the
                // next.
                CNotifyRulesManager rules;
                if (!ReadUserSettingsRecord(settings)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading user setting failed due to an error reading a "
                                      "record from the database");
                    return false;
                }
                // A settings row has the same id as its user, so this one number finds the user's
                // list windows and notification rules and is also the key for saving the list
                // windows.
                const int32_t userId = settings.GetRecordID();
                // The list windows are read into the settings before these are converted, so the
                // conversion sees the complete set. Both failures share the log line below.
                if (!ReadListWindowSettings(userId, settings) ||
                    !ConvertUserDisplaySettings(settings)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading user setting failed due to an error reading a "
                                      "list window settings record from the database");
                    return false;
                }
                // The rules are written before the settings. If the conversion or the write fails,
                // neither the settings nor the list windows of this user are saved by this step.
                if (!ConvertNotificationRules(userId, settings, rules) ||
                    !target->SaveNotifyRulesManager(&rules)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading user notifications failed during conversion of "
                                      "user settings.");
                    return false;
                }
                // The list windows are saved only after the settings record has gone in. No line
                // is logged here if either save fails.
                return target->SaveUserSettingRecord(&settings) &&
                       target->SaveUserListWindowSettings(&settings, userId);
            });
        if (!walked) {
            return false;
        }
        // Owner id 0 stands for the system's own rules instead of a user's. No settings row leads
        // to them, so they are handled outside the walk, and only when the walk has succeeded.
        CNotifyRulesManager systemRules;
        systemRules.SetOwnerId(0);
        if (!ReadNotifyRulesManagerFor(systemRules, 0) ||
            !target->SaveNotifyRulesManager(&systemRules)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading system notifications failed during conversion.");
            return false;
        }
        return true;
    });
}

// Chooses a path by the old project's generation. Generation 6 has its rules read straight into
// the manager; generations 2 to 5 have defect action rules that must first be converted into it;
// for any other generation nothing is written and the step succeeds.
bool CVerIndependentNimbraProDB::ConvertAllAutoAssignments(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllAutoAssignments", [&] {
        static constexpr char kFailure[] =
            "Upgrading auto-assignment rules failed due to an error setting values for new fields";
        CAutoAssignRulesManager manager;
        // This branch returns in every case, so the range test below does not have to allow for 6.
        if (m_nGeneration == 6) {
            if (!ReadAutoAssignRulesManager(manager)) {
                LogUpgradeMessage(kLogError, kFailure);
                return false;
            }
            return target->SaveSystemAutoAssignRulesManager(&manager);
        }
        // Generation 1, for example, leaves here with true and without a status text, while
        // generation 4 goes on to the conversion.
        if (m_nGeneration < 2 || m_nGeneration > 5) {
            return true;
        }
        SetStatusText("Upgrading auto-assignment rules");
        CConversionDefectActionRules rules;
        bool workflowChanged = false;
        // Reading the action rules also takes the old options table, so m_pOptions must be open by
        // now. The conversion fills the manager and reports through workflowChanged whether the
        // workflow has to be saved again.
        if (!ReadDefectActionRules(rules, m_pOptions.get()) ||
            !ConvertAutoAssignmentRules(rules, manager, &workflowChanged)) {
            LogUpgradeMessage(kLogError, kFailure);
            return false;
        }
        // The rules are saved first; if that fails, the changed workflow is not written either.
        if (!target->SaveSystemAutoAssignRulesManager(&manager)) {
            return false;
        }
        bool customFieldsChanged = false;
        // An unchanged workflow ends the step with true and no second write. Otherwise the whole
        // of m_pWorkflow is saved, not just the changed part.
        return !workflowChanged ||
               target->SaveWorkflowDefinition(m_pWorkflow.get(), &customFieldsChanged);
    });
}

// Reads all relationships into one list and writes them with one call, so a read failure leaves
// the target as it was. An empty list that was read without error is still passed to the save.
bool CVerIndependentNimbraProDB::ConvertAllFieldRelationships(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllFieldRelationships", [&] {
        SetStatusText("Upgrading field relationships");
        CRelationalFieldRecordList list;
        // Returns without a log line, unlike the failed write below.
        if (!ReadFieldRelationshipsIntoList(list)) {
            return false;
        }
        if (!target->SaveFieldRelationshipList(&list)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading field relationships failed due to an error writing to "
                              "the database");
            return false;
        }
        return true;
    });
}

// Works like ConvertAllFieldRelationships: one list, one write, and a log line here only when the
// write fails.
bool CVerIndependentNimbraProDB::ConvertAllSCCIProjects(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllSCCIProjects", [&] {
        SetStatusText("Upgrading SCCI project paths");
        SCCIProjectPathRecordList list;
        if (!ReadSCCIProjectsIntoList(list)) {
            return false;
        }
        if (!target->SaveSCCIProjectPathList(&list)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading SCCI project paths failed due to an error writing to the "
                              "database");
            return false;
        }
        return true;
    });
}

// Lays the old project's labels over those already in the target and saves the result together
// with the starting state. For generations 2 to 5 it then reads the target's field definitions and
// workflow again, so that later work does not go on with what was read before the labels changed.
bool CVerIndependentNimbraProDB::ConvertAllFieldLabels(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllFieldLabels", [&] {
        SetStatusText("Upgrading renameable field labels");
        bool ok = true;
        // Both lists are filled from the target, but only the second is changed. The save needs
        // the untouched one beside it, so a single list could not serve for both.
        CFieldDisplayNameList before;
        CFieldDisplayNameList labels;
        if (!target->ReadAllFieldDisplayNamesIntoList(&before) ||
            !target->ReadAllFieldDisplayNamesIntoList(&labels)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading renameable field labels failed due to an error reading "
                              "from the database");
            // A failed read is remembered but does not end the step. The labels are still
            // converted and saved, yet the step returns false and skips the reread at the end.
            ok = false;
        }
        if (!ReadFieldDisplayNamesIntoList(labels)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading renameable field labels failed due to an error setting "
                              "values for new fields");
            return false;
        }
        if (!target->SaveFieldDisplayNameRecord(&before, &labels)) {
            LogUpgradeMessage(kLogError,
                              "Upgrading renameable field labels failed due to an error writing "
                              "to the database");
            return false;
        }
        // This must follow the save, or the reread would bring back the old labels. The range is
        // the same one in which ConvertAllAutoAssignments converts action rules. The workflow is
        // read only if the field definitions were.
        if (ok && m_nGeneration >= 2 && m_nGeneration <= 5) {
            ok = RereadTargetFieldDefinitions(target) && ReadTargetWorkflow(target);
        }
        return ok;
    });
}

// Converts the audit log row by row under kContinue, so the step does not need to hold the whole
// log in memory.
bool CVerIndependentNimbraProDB::ConvertAllAuditLogs(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllAuditLogs", [&] {
        return WalkOldTable(*this, m_pTblAuditLog, "Upgrading audit log %ld of %ld",
                            "Upgrading the Audit Log table failed due to a NULL table pointer.",
                            NBAfterFailure::kContinue, [&](bool) {
                                CAuditEvent event;
                                if (!ReadAuditLogRecord(event)) {
                                    LogUpgradeMessage(
                                        kLogError,
                                        "Upgrading audit log failed due to an error reading a "
                                        "record from the database");
                                    return false;
                                }
                                // The event's own id is passed beside the event, so the save is
                                // given the number the entry had in the old project.
                                int32_t id = event.GetRecordID();
                                return target->SaveAuditLogEvent(&event, id);
                            });
    });
}

// Converts hyperlinks one row at a time under kContinue. The result of the save goes to the walk
// as it is, without the test for -1 that the steps working with returned ids use.
bool CVerIndependentNimbraProDB::ConvertAllHyperLinks(CNimbraDatabase* target) {
    return Guarded(*this, "CVerIndependentNimbraProDB::ConvertAllHyperLinks", [&] {
        return WalkOldTable(
            *this, m_pTblHyperlinks, "Upgrading defect hyperlink %ld of %ld",
            "Upgrading the Defect HyperLinks table failed due to a NULL table pointer.",
            NBAfterFailure::kContinue, [&](bool) {
                CDefectHyperlink link;
                if (!ReadHyperlinkRecord(link)) {
                    LogUpgradeMessage(kLogError,
                                      "Upgrading defect hyperlink failed due to an error reading "
                                      "a record from the database");
                    return false;
                }
                return target->SaveDefectHyperlink(&link);
            });
    });
}
