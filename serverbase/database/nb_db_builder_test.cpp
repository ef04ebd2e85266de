/*
 * Checks the names and the order in three lists of a CNBDbBuilder: the template tables, the data
 * tables and all tables. The expected names are typed in here, and the names of the builder's own
 * table objects are compared with them one for one. A table that is added, dropped or moved
 * therefore has to be changed here as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serverbase/database/db_builder.h"
#include "serverbase/database/db_builder_test_support.h"

namespace {

using nb_builder_test::TableNames;
using Names = std::vector<std::string>;

// The lists decide what a copy takes from a template, and their last-to-first
// walks the order tables are made in: USERGRP first.
TEST(NBDbBuilderLists, HoldTheTrackersTablesInTheirOrder) {
    CNBDbBuilder builder;
    const Names generic = {"FLDCUSTM", "RPDETL",   "RPDIST",   "EMAILTMP", "FLDCOMP",  "FLDTYPE",
                           "FLDDISPO", "DISPNAME", "FLDPRIOR", "FLDPROD",  "FIELDREL", "FLDREPRO",
                           "FLDSEVER", "FLDVERSN", "FILTER",   "FILTDISP", "RPLIST",   "WININFO",
                           "COLINFO",  "RPIDS",    "RPTREND",  "RPCHRT",   "RPFRMT"};
    // These five open the template list and close the full list in the opposite order, so a
    // last-to-first walk of the full list meets them as USERGRP, SYSCONF, USERS, USERSET,
    // FLDDFNTN.
    Names templates = {"USERGRP", "SYSCONF", "USERS", "USERSET", "FLDDFNTN"};
    templates.insert(templates.end(), generic.begin(), generic.end());
    templates.insert(templates.end(),
                     {"NBDBOPTN", "SCCPROJ", "NTFYRULE", "RULEACTN", "STATES", "EVENTS",
                      "TRANSITION", "AASGNRULE", "SPELLCHK", "LINKDFNTN", "LINKWRKFLW"});
    const Names data = {"CUSTMVAL", "ATTACHMT", "DEFECTS",    "DEFLOG",     "REPORTBY",
                        "SCCFILE",  "TASK",     "DEFECTEVTS", "CSTDEVTVAL", "AUDITLOG",
                        "HYPRLNK",  "LINKS",    "LINKITEM",   "LINKHISTRY"};
    Names all = generic;
    all.insert(all.end(),
               {"CUSTMVAL",   "ATTACHMT",   "DEFECTS",   "DEFLOG",     "REPORTBY",   "SCCFILE",
                "TASK",       "NBDBOPTN",   "SCCPROJ",   "NTFYRULE",   "RULEACTN",   "STATES",
                "EVENTS",     "TRANSITION", "AASGNRULE", "DEFECTEVTS", "CSTDEVTVAL", "AUDITLOG",
                "HYPRLNK",    "SPELLCHK",   "LINKDFNTN", "LINKWRKFLW", "LINKS",      "LINKITEM",
                "LINKHISTRY", "FLDDFNTN",   "USERSET",   "USERS",      "SYSCONF",    "USERGRP"});
    // The names come from the table objects.
    builder.CreateNativeTableObjects();
    // The sizes guard the typed lists themselves: 5 + 23 + 11 template names and 14 data names
    // make the 53 of the full list, so each table is either template or data.
    ASSERT_EQ(templates.size(), 39U);
    ASSERT_EQ(data.size(), 14U);
    ASSERT_EQ(all.size(), 53U);
    EXPECT_EQ(TableNames(builder.GetTemplateTables()), templates);
    EXPECT_EQ(TableNames(builder.GetDataTables()), data);
    EXPECT_EQ(TableNames(builder.GetAllTables()), all);
}

}  // namespace
