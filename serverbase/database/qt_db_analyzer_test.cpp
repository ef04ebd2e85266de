#include "serverbase/database/qt_db_analyzer.h"

#include <gtest/gtest.h>

#include <string>

#include "common/nb_string.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace {

TEST(CQtDbAnalyzerHelper, OneRecognisedKindOtherThanTheOneAsked) {
    struct Case {
        const char* name;
        CQtDbAnalyzerHelper tables;
        int32_t asked;
        int32_t expected;
    } cases[] = {
        {"server db", {true, true, true, true, false, false, 0}, 1, 2},
        {"server db asked", {true, true, true, true, false, false, 0}, 2, 0},
        {"account server", {true, true, true, false, true, false, 0}, 2, 3},
        {"projects", {true, false, true, false, false, true, 0}, 2, 1},
        {"no options table", {true, true, false, true, false, true, 0}, 1, 0},
        {"no owner lock", {false, true, true, true, false, false, 0}, 1, 0},
        {"server db without SERVERID", {true, false, true, true, false, false, 0}, 1, 0},
        {"two kinds", {true, true, true, true, false, true, 0}, 3, 0},
    };
    for (Case& c : cases) {
        c.tables.m_nKindAsked = c.asked;
        EXPECT_EQ(c.tables.GetOtherKind(), c.expected) << c.name;
    }
}

TEST(CQtDbAnalyzer, NamesTheDatabaseAnRDBMSHolds) {
    NBQtTableDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();
    CQtDbAnalyzer analyzer(&db.Connection());
    CNBString message;
    EXPECT_EQ(analyzer.Analyze(CQtDbAnalyzer::kServerDatabase, &message), 0);
    EXPECT_TRUE(message.IsEmpty());
    for (const char* sql :
         {"CREATE TABLE OWNERLCK (IDRECORD BIGINT)", "CREATE TABLE RDBMSOPTNS (IDRECORD BIGINT)",
          "CREATE TABLE KHUSER (IDRECORD BIGINT)", "CREATE TABLE SERVERID (IDRECORD BIGINT)"}) {
        ASSERT_TRUE(db.Pg().Exec(sql)) << sql;
    }
    EXPECT_TRUE(analyzer.TableExists("khuser"));
    EXPECT_FALSE(analyzer.TableExists("NBDBS"));
    EXPECT_EQ(analyzer.Analyze(CQtDbAnalyzer::kAccountServerDatabase, &message), 0);
    EXPECT_EQ(analyzer.Analyze(CQtDbAnalyzer::kServerDatabase, nullptr), 3);
    EXPECT_EQ(analyzer.Analyze(CQtDbAnalyzer::kServerDatabase, &message), 3);
    EXPECT_STREQ(message.GetText(),
                 "The specfied RDBMS already contains the Keyholm database. The Nimbra Pro server "
                 "database, the Keyholm database, and the Nimbra Pro projects cannot be stored in "
                 "the same RDBMS location.");
    EXPECT_FALSE(CQtDbAnalyzer(nullptr).TableExists("OWNERLCK"));
}

}  // namespace
