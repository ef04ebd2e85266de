// The server administration program's factory: which class each id and
// direction builds, against its table transcribed by hand, and what the
// fallbacks keep of ids outside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "messages/factory_tables_test_support.h"
#include "messages/message_headers.inc"
#include "messages/message_registry.h"

// Named as well, since the folder's tests are built as one unit.
namespace {
namespace admin_factory_test {

// Both tables below spell their rows with this alias, which is undefined right after them. The
// folder's tests share one translation unit, so a leftover macro would reach whichever test file
// comes next.
#define NB_ROW(id, name) NB_FACTORY_ROW(id, name)

// The responses with a class of their own; 84 and 350 share those of 83
// and 288.
const NBFactoryRow kResponseRows[] = {
    NB_ROW(1, CNBRequestConnectResp),
    NB_ROW(72, CNBRequestAdminLogonResp),
    NB_ROW(77, CNBRequestUserListResp),
    NB_ROW(80, CNBRequestLogListResp),
    NB_ROW(82, CNBRequestDataBaseListResp),
    NB_ROW(83, CNBRequestAddEditDataBaseResp),
    NB_ROW(84, CNBRequestAddEditDataBaseResp),
    NB_ROW(87, CNBRequestServerDbOptionsResp),
    NB_ROW(88, CNBRequestServerMAPIOptionsResp),
    NB_ROW(89, CNBRequestServerOSTypeResp),
    NB_ROW(91, CNBRequestMailListResp),
    NB_ROW(98, CNBRequestAddDBListResp),
    NB_ROW(119, CNBRequestAdminUserWithNoPasswordResp),
    NB_ROW(121, CNBRequestGetAboutTextResp),
    NB_ROW(144, CNBRequestAdminLoadEditServerDbOptionsResp),
    NB_ROW(148, CNBRequestAdminFilteredLogListResp),
    NB_ROW(150, CNBRequestAdminServerStartupStatusResp),
    NB_ROW(242, CNBRequestAdminFindKeyholmsResp),
    NB_ROW(261, CNBRequestAdminUserChangePasswordResp),
    NB_ROW(286, CNBRequestVerifyServerDbInitedResp),
    NB_ROW(287, CNBRequestTestConnectionResp),
    NB_ROW(288, CNBRequestAdminAddEditRDBMSConnectionResp),
    NB_ROW(289, CNBRequestAdminDeleteRDBMSConnectionResp),
    NB_ROW(290, CNBRequestAdminUpdateRDBMSConnectionResp),
    NB_ROW(291, CNBRequestAdminCancelRDBMSConnectionResp),
    NB_ROW(296, CNBRequestGetAvailProjectsForRDBMSResp),
    NB_ROW(297, CNBRequestDestroyRDBMSProjectResp),
    NB_ROW(298, CNBRequestAdminAddEditProjectResp),
    NB_ROW(299, CNBRequestAdminUpdateEditProjectResp),
    NB_ROW(300, CNBRequestAdminSaveEditProjectResp),
    NB_ROW(301, CNBRequestAdminCancelEditProjectResp),
    NB_ROW(302, CNBReqAdminWebDispServerDbLocationPageResp),
    NB_ROW(304, CNBReqAdminWebEndServerDbLocationEditResp),
    NB_ROW(313, CNBRequestValidateServerDBLocationChangesResp),
    NB_ROW(314, CNBRequestAdminCreateServerDbTablesOnRDBMSResp),
    NB_ROW(315, CNBReqGetCurServDbLocationForEditResp),
    NB_ROW(317, CNBWebAdminActivateProjectsResponse),
    NB_ROW(318, CNBReqAdminBeginServDbConvDestConfigResp),
    NB_ROW(319, CNBReqAdminConvertServerDbResp),
    NB_ROW(320, CNBReqAdminGetServerDbConvertStatusResp),
    NB_ROW(321, CNBReqAdminEndServDbConvProcessResp),
    NB_ROW(323, CNBReqAdminWebDispServerDbConvDestPageResp),
    NB_ROW(324, CNBUpgradeNBProjectResponse),
    NB_ROW(325, CNBConfirmUpgradeNBProjectResponse),
    NB_ROW(326, CNBCancelUpgradeNBProjectResponse),
    NB_ROW(327, CNBContinueUpgradeNBProjectResponse),
    NB_ROW(328, CNBAdminVerifyTablesExistForRDBMSConnResponse),
    NB_ROW(329, CNBAdminCreateTablesForProjectDBResponse),
    NB_ROW(330, CNBWebAdminBeginUpgradeNBProjectResponse),
    NB_ROW(331, CNBWebAdminConfirmUpgradeNBProjectResponse),
    NB_ROW(332, CNBWebAdminContinueUpgradeNBProjectResponse),
    NB_ROW(333, CNBWebAdminGetProjectInfoForDestinationResponse),
    NB_ROW(334, CNBWebAdminSaveProjectDestinationResponse),
    NB_ROW(335, CNBWebAdminGetUserConflictListResponse),
    NB_ROW(336, CNBWebAdminGetUserConflictResponse),
    NB_ROW(337, CNBWebAdminSaveUserConflictResponse),
    NB_ROW(338, CNBWebAdminCancelUserConflictResponse),
    NB_ROW(350, CNBRequestAdminAddEditRDBMSConnectionResp),
    NB_ROW(351, CNBAdminVerifyProjectNameAndDirAreUniqueResponse),
    NB_ROW(353, CNBAdminRunAnalyzeReportHTMLResponse),
};

// The ids answered by a plain response.
const int16_t kPlainResponseIds[] = {2,   3,   73,  81,  85,  86,  90,  92,  145, 146,
                                     147, 211, 212, 217, 218, 219, 263, 303, 316, 322};

// Holds each id of the two response lists exactly once, so the request side needs no second list.
// Ids that share a response class still have request classes of their own: 84 answers with the
// class of 83 but is asked with CNBRequestDeleteDataBase, and 350 answers with the class of 288
// but is asked with CNBRequestUpdateOnRDBMSConnectionChange. A new message id needs a row here and
// an entry in one of the response lists.
const NBFactoryRow kRequestRows[] = {
    NB_ROW(1, CNBRequestConnect),
    NB_ROW(2, CNBRequestDisconnect),
    NB_ROW(3, CNBRequestHandshake),
    NB_ROW(72, CNBRequestAdminLogon),
    NB_ROW(73, CNBRequestAdminLogoff),
    NB_ROW(77, CNBRequestUserList),
    NB_ROW(80, CNBRequestLogList),
    NB_ROW(81, CNBRequestDeleteLog),
    NB_ROW(82, CNBRequestDataBaseList),
    NB_ROW(83, CNBRequestAddEditDataBase),
    NB_ROW(84, CNBRequestDeleteDataBase),
    NB_ROW(85, CNBRequestSwapDataBase),
    NB_ROW(86, CNBRequestCreateDataBase),
    NB_ROW(87, CNBRequestServerDbOptions),
    NB_ROW(88, CNBRequestServerMAPIOptions),
    NB_ROW(89, CNBRequestServerOSType),
    NB_ROW(90, CNBRequestSaveServerDbOptions),
    NB_ROW(91, CNBRequestMailList),
    NB_ROW(92, CNBRequestMailProcess),
    NB_ROW(98, CNBRequestAddDBList),
    NB_ROW(119, CNBRequestAdminUserWithNoPassword),
    NB_ROW(121, CNBRequestGetAboutText),
    NB_ROW(144, CNBRequestAdminLoadEditServerDbOptions),
    NB_ROW(145, CNBRequestAdminUpdateEditServerDbOptions),
    NB_ROW(146, CNBRequestAdminCancelEditServerDbOptions),
    NB_ROW(147, CNBRequestAdminSaveEditServerDbOptions),
    NB_ROW(148, CNBRequestAdminFilteredLogList),
    NB_ROW(150, CNBRequestAdminServerStartupStatus),
    NB_ROW(211, CNBRequestAddRemoveAdminUsers),
    NB_ROW(212, CNBRequestSaveCancelAdminUsers),
    NB_ROW(217, CNBRequestAdminCheckSuperUserPassword),
    NB_ROW(218, CNBRequestAdminIsSuperUser),
    NB_ROW(219, CNBRequestAdminTestConnection),
    NB_ROW(242, CNBRequestAdminFindKeyholms),
    NB_ROW(261, CNBRequestAdminUserChangePassword),
    NB_ROW(263, CNBRequestVerifyKeyholmConnection),
    NB_ROW(286, CNBRequestVerifyServerDbInited),
    NB_ROW(287, CNBRequestTestConnection),
    NB_ROW(288, CNBRequestAdminAddEditRDBMSConnection),
    NB_ROW(289, CNBRequestAdminDeleteRDBMSConnection),
    NB_ROW(290, CNBRequestAdminUpdateRDBMSConnection),
    NB_ROW(291, CNBRequestAdminCancelRDBMSConnection),
    NB_ROW(296, CNBRequestGetAvailProjectsForRDBMS),
    NB_ROW(297, CNBRequestDestroyRDBMSProject),
    NB_ROW(298, CNBRequestAdminAddEditProject),
    NB_ROW(299, CNBRequestAdminUpdateEditProject),
    NB_ROW(300, CNBRequestAdminSaveEditProject),
    NB_ROW(301, CNBRequestAdminCancelEditProject),
    NB_ROW(302, CNBReqAdminWebDispServerDbLocationPage),
    NB_ROW(303, CNBReqAdminWebUpdateServerDbLocation),
    NB_ROW(304, CNBReqAdminWebEndServerDbLocationEdit),
    NB_ROW(313, CNBRequestValidateServerDBLocationChanges),
    NB_ROW(314, CNBRequestAdminCreateServerDbTablesOnRDBMS),
    NB_ROW(315, CNBReqGetCurServDbLocationForEdit),
    NB_ROW(316, CNBReqSaveServerDbLocation),
    NB_ROW(317, CNBWebAdminActivateProjectsRequest),
    NB_ROW(318, CNBReqAdminBeginServDbConvDestConfig),
    NB_ROW(319, CNBReqAdminConvertServerDb),
    NB_ROW(320, CNBReqAdminGetServerDbConvertStatus),
    NB_ROW(321, CNBReqAdminEndServDbConvProcess),
    NB_ROW(322, CNBReqAdminWebUpdateServerDbConvDest),
    NB_ROW(323, CNBReqAdminWebDispServerDbConvDestPage),
    NB_ROW(324, CNBUpgradeNBProjectRequest),
    NB_ROW(325, CNBConfirmUpgradeNBProjectRequest),
    NB_ROW(326, CNBCancelUpgradeNBProjectRequest),
    NB_ROW(327, CNBContinueUpgradeNBProjectRequest),
    NB_ROW(328, CNBAdminVerifyTablesExistForRDBMSConnRequest),
    NB_ROW(329, CNBAdminCreateTablesForProjectDBRequest),
    NB_ROW(330, CNBWebAdminBeginUpgradeNBProjectRequest),
    NB_ROW(331, CNBWebAdminConfirmUpgradeNBProjectRequest),
    NB_ROW(332, CNBWebAdminContinueUpgradeNBProjectRequest),
    NB_ROW(333, CNBWebAdminGetProjectInfoForDestinationRequest),
    NB_ROW(334, CNBWebAdminSaveProjectDestinationRequest),
    NB_ROW(335, CNBWebAdminGetUserConflictListRequest),
    NB_ROW(336, CNBWebAdminGetUserConflictRequest),
    NB_ROW(337, CNBWebAdminSaveUserConflictRequest),
    NB_ROW(338, CNBWebAdminCancelUserConflictRequest),
    NB_ROW(350, CNBRequestUpdateOnRDBMSConnectionChange),
    NB_ROW(351, CNBAdminVerifyProjectNameAndDirAreUniqueRequest),
    NB_ROW(353, CNBAdminRunAnalyzeReportHTMLRequest),
};

#undef NB_ROW

// Nonzero, so a message that came back with session 0 would fail the comparisons.
constexpr int32_t kSession = 47;

// Runs one message head through the admin factory and hands the caller ownership of what was
// built. The response flag picks the direction, since the same id stands for a different class
// each way. A caller that doesn't need the reader's result can leave answer null.
std::unique_ptr<CNBRequest> Read(int16_t type, bool response, int32_t* answer = nullptr) {
    return NBReadHeadThrough(&CreateAdminMessage, type, response, kSession, answer);
}

// Compares the hand-written tables with what CreateAdminMessage builds in both directions.
TEST(AdminMessageFactory, BuildsTheAdminTableAndNothingElse) {
    // The counts catch a row lost or doubled while the tables are edited, and they stop the test
    // before a comparison against incomplete tables. They also have to add up: 60 ids with a
    // response class and 20 with a plain response make the 80 request ids. Adding a message
    // changes the last count and one of the first two.
    ASSERT_EQ(std::size(kResponseRows), 60u);
    ASSERT_EQ(std::size(kPlainResponseIds), 20u);
    ASSERT_EQ(std::size(kRequestRows), 80u);
    // The plain ids go in separately because their answers have no class to name in a row: 72 has
    // to build CNBRequestAdminLogonResp, while 73 has to build the common response class.
    NBExpectFactoryTables(&CreateAdminMessage, kResponseRows, kPlainResponseIds, kRequestRows,
                          kSession);
}

// Ids of the client's, the account server's and none: the program still
// sees the answer's status and text, and a request's session.
TEST(AdminMessageFactory, IdsOutsideTheTableFallBack) {
    // None of these ids has a row in the tables above. Some sit right beside one that does, such
    // as 4 after 3 and 210 before 211, and the list also covers zero and a negative id. All of
    // them fit the 16 bits of a message type.
    for (int16_t type : {0, 4, 7, 210, 2080, 5000, -8739}) {
        // Adds the id to every failure reported in this pass, as the checks below don't print it
        // themselves.
        SCOPED_TRACE(type);
        // Starts at a value other than the expected 0, so the check after the first read shows
        // that the reader really stored its result.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> message = Read(type, true, &answer);
        // The pointer only looks into the object that message owns. The cast would also accept a
        // class derived from the plain response, which is why the class name is compared as well.
        auto* plain = dynamic_cast<CNBRequestResponse*>(message.get());
        // Has to be an ASSERT, since the checks that follow dereference the pointer.
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(NBMessageClassName(*plain), "CNBRequestResponse");
        EXPECT_EQ(answer, 0);
        // Status 5 and the text "busy" are not set in this file; they come with the head that the
        // shared read helper supplies.
        EXPECT_EQ(plain->GetStatus(), 5);
        EXPECT_EQ(plain->GetSessionId(), kSession);
        EXPECT_STREQ(plain->GetMessageText().GetText(), "busy");
        // An unknown response keeps its id: 2080 goes in and 2080 comes out. The request half
        // below expects the opposite.
        EXPECT_EQ(plain->GetType(), type);

        // The assignment destroys the response read above, so plain dangles from here on and must
        // not be used in the rest of the loop.
        message = Read(type, false, &answer);
        ASSERT_NE(dynamic_cast<CNBRequestUndefined*>(message.get()), nullptr);
        EXPECT_EQ(answer, 0);
        // An unknown request comes back as CNBRequestUndefined with type, sequence and flags at
        // zero, whatever id was read, so 5000 gives type 0. Code that handles such a message can't
        // learn the id from it; of the four values checked here only the session survives.
        EXPECT_EQ(message->GetType(), 0);
        EXPECT_EQ(message->GetSequence(), 0);
        EXPECT_EQ(message->GetFlags(), 0);
        EXPECT_EQ(message->GetSessionId(), kSession);
    }
}

// Checks that the admin factory is a single object, distinct from the client's, and that it builds
// the same classes as a factory filled by RegisterAdminMessages alone.
TEST(AdminMessageFactory, OneFactoryServesTheProgram) {
    // Compares addresses: two calls have to return a reference to the same object, not a factory
    // made anew for each call.
    EXPECT_EQ(&GetAdminMessageFactory(), &GetAdminMessageFactory());
    EXPECT_NE(&GetAdminMessageFactory(), &GetClientMessageFactory());
    // A separate instance, so registering here leaves the program's shared factory untouched for
    // the other tests.
    CNBMessageFactory own;
    RegisterAdminMessages(own);
    // A sample of the different cases: 1 and 72 have classes both ways, 84 and 350 share a
    // response class with another id, 263 is answered by a plain response, and 4 is in no table.
    // With both directions that makes twelve comparisons.
    for (int16_t type : {1, 4, 72, 84, 263, 350}) {
        for (bool response : {true, false}) {
            std::unique_ptr<CNBRequest> a = own.Create(type, response);
            std::unique_ptr<CNBRequest> b = GetAdminMessageFactory().Create(type, response);
            // Compares only whether each factory built something. Two nulls count as agreement, so
            // the test holds whichever way Create treats an id it doesn't know.
            EXPECT_EQ(a == nullptr, b == nullptr) << type;
            // typeid applied to a dereferenced null pointer throws std::bad_typeid, so the classes
            // are compared only when both objects exist.
            if (a && b) {
                // CNBRequest has virtual functions, so typeid gives the class of the object itself
                // rather than of the pointer. A derived class in place of its base would therefore
                // fail.
                EXPECT_EQ(typeid(*a), typeid(*b)) << type;
            }
        }
    }
}

}  // namespace admin_factory_test
}  // namespace
