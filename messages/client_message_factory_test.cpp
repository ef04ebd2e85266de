// The desktop client's factory: which class each id and direction builds,
// against the client's tables transcribed by hand, what the fallbacks keep,
// answers cut short and members refused, and a refused member failing the
// receive on a real socket.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "common/wire_test_builder.h"
#include "messages/factory_tables_test_support.h"
#include "messages/message_headers.inc"
#include "messages/message_registry.h"
#include "messages/message_wire_test_support.h"

// Named as well, since the folder's tests are built as one unit.
namespace {
namespace client_factory_test {

using NBRow = NBFactoryRow;

// Shortens the row macro for the tables below. The same id can stand in both directions with
// different classes: 1 is CNBRequestConnectResp as an answer and CNBRequestConnect as a request.
// Some ids go one way only: 2 has just a request row and 224 just a response row, while 140 and
// 141 share one request class. Response names follow no single pattern (133 starts with
// CNBResponse, 341 ends in Response), so each row spells its class out. A new message needs its
// row here and a higher count in the first test.
#define NB_ROW(id, name) NB_FACTORY_ROW(id, name)

// The responses with a class of their own.
const NBRow kResponseRows[] = {
    NB_ROW(1, CNBRequestConnectResp),
    NB_ROW(4, CNBRequestLogonResp),
    NB_ROW(6, CNBRequestWorkDefectsResp),
    NB_ROW(7, CNBRequestGetRecordListResp),
    NB_ROW(8, CNBRequestLoadEditDefectResp),
    NB_ROW(11, CNBRequestLoadEditUserResp),
    NB_ROW(12, CNBRequestLoadEditUserGroupResp),
    NB_ROW(14, CNBRequestLoadEditCustomerResp),
    NB_ROW(19, CNBRequestGetListAvailFlagsAndFieldLookupListResp),
    NB_ROW(21, CNBRequestLoadEditColumnHeadingsResp),
    NB_ROW(24, CNBRequestAddRemoveReportedByResp),
    NB_ROW(26, CNBReqGetGotoDefectInfoResp),
    NB_ROW(27, CNBRequestLoadAddDefectActionResp),
    NB_ROW(28, CNBRequestEditDefectActionResp),
    NB_ROW(34, CNBRequestLoadEditSystemConfigResp),
    NB_ROW(35, CNBRequestLoadEditPrefsResp),
    NB_ROW(37, CNBRequestFindDefectsResp),
    NB_ROW(38, CNBRequestLoadEditFilterResp),
    NB_ROW(39, CNBRequestLoadEditReportResp),
    NB_ROW(42, CNBRequestRunReportHTMLResp),
    NB_ROW(43, CNBRequestLoadEditToDoResp),
    NB_ROW(44, CNBRequestMergeDefectsResp),
    NB_ROW(46, CNBRequestLoadRenumberResp),
    NB_ROW(49, CNBRequestReportBugScreenResp),
    NB_ROW(52, CNBRequestDownloadAttachmentResp),
    NB_ROW(53, CNBRequestArchiveFileResp),
    NB_ROW(54, CNBRequestRetrieveArchivedFileResp),
    NB_ROW(55, CNBRequestGetSessionSecurityListResp),
    NB_ROW(56, CNBRequestGetLookupObjectResp),
    NB_ROW(57, CNBRequestGetDisplaySettingsResp),
    NB_ROW(60, CNBRequestGetSCCIConfigurationDataResp),
    NB_ROW(62, CNBRequestGetItemToZazizResp),
    NB_ROW(64, CNBRequestGetItemToZazizListResp),
    NB_ROW(65, CNBRequestGetFieldItemNameEditObjListResp),
    NB_ROW(68, CNBRequestGetChangeNotificationsResp),
    NB_ROW(69, CNBRequestGetNBDbOptionsResp),
    NB_ROW(71, CNBRequestGetReportDataResp),
    NB_ROW(93, CNBRequestGetActiveSessionsResp),
    NB_ROW(94, CNBRequestTimeoutSessionsResp),
    NB_ROW(96, CNBRequestGetEmailTemplateListResp),
    NB_ROW(99, CNBRequestGetCustomFieldDefinitionEditObjListResp),
    NB_ROW(101, CNBRequestGetExportRecordListResp),
    NB_ROW(107, CNBRequestGetNextPrevSelectedResp),
    NB_ROW(108, CNBRequestDynamicReportHTMLResp),
    NB_ROW(112, CNBRequestAddEditInsertFilterRestrictionResp),
    NB_ROW(114, CNBRequestValidateEditingFilterResp),
    NB_ROW(121, CNBRequestGetAboutTextResp),
    NB_ROW(122, CNBRequestExportRecordsResp),
    NB_ROW(125, CNBRequestGetAllowedReportTypesResp),
    NB_ROW(127, CNBRequestGetFieldRelationshipsResp),
    NB_ROW(129, CNBRequestLoadEditEmailTemplatesResp),
    NB_ROW(133, CNBResponseLoadEditFieldDefaultList),
    NB_ROW(137, CNBRequestLoadFormFieldRelationshipsResp),
    NB_ROW(138, CNBRequestLoadEditFieldRelationshipsResp),
    NB_ROW(139, CNBRequestReportFieldRelationshipsResp),
    NB_ROW(151, CNBResponseLoadEditPopupList),
    NB_ROW(158, CNBResponseDeleteCheckPopupList),
    NB_ROW(160, CNBRequestFilterReportListByHiddenFieldsResp),
    NB_ROW(161, CNBRequestAddFieldRelationshipsResp),
    NB_ROW(162, CNBRequestGenerateReleaseNotesResp),
    NB_ROW(163, CNBResponseLoadEditCustomFields),
    NB_ROW(167, CNBResponseAddCustomField),
    NB_ROW(169, CNBRequestLoadReleaseNotesResp),
    NB_ROW(170, CNBRequestLoadEditNBDbOptionsResp),
    NB_ROW(176, CNBRequestGetFieldDisplayNameListResp),
    NB_ROW(178, CNBRequestLoadEditFieldDisplayNameListResp),
    NB_ROW(179, CNBRequestGetSessionSecurityAndRenamableFieldsResp),
    NB_ROW(180, CNBRequestSoapInfoResp),
    NB_ROW(181, CNBRequestFindTaskBySummaryResp),
    NB_ROW(182, CNBRequestFindDefectBySummaryOrIDResp),
    NB_ROW(183, CNBRequestGetSoapRecordListResp),
    NB_ROW(195, CNBRequestRunReportHTMLFilesResp),
    NB_ROW(196, CNBRequestReportResultFileResp),
    NB_ROW(197, CNBReqFindCustomerResp),
    NB_ROW(198, CNBRequestGetGraphicFileResp),
    NB_ROW(199, CNBRequestLoadEditBulkFieldChangesResp),
    NB_ROW(203, CNBRequestLoadEditWorkflowResp),
    NB_ROW(205, CNBRequestSaveEditWorkflowResp),
    NB_ROW(207, CNBRequestDefectWorkflowDefinitionResp),
    NB_ROW(209, CNBRequestLoadEditPromoteUserResp),
    NB_ROW(210, CNBRequestKHUserListResp),
    NB_ROW(213, CNBRequestLoadEditAddGlobalUserResp),
    NB_ROW(215, CNBRequestGetFieldDefListForReqFldsDefValsEditResp),
    NB_ROW(223, CNBReqDispConfigWorkflowDlgResp),
    NB_ROW(224, CNBReqConfigWorkflowWarningResp),
    NB_ROW(225, CNBReqEvaluateWorkflowEditObjResp),
    NB_ROW(227, CNBReqGetStateDefinitionEditObjResp),
    NB_ROW(230, CNBReqDispStateTransitionDlgResp),
    NB_ROW(231, CNBReqDispWorkflowAssignRulesDlgResp),
    NB_ROW(235, CNBReqDispEventDefinitionDlgResp),
    NB_ROW(237, CNBReqDispEventDefFieldEditDlgResp),
    NB_ROW(240, CNBReqEditCustomFieldResp),
    NB_ROW(243, CNBReqGetNotifyRulesManagerForEditResp),
    NB_ROW(248, CNBRequestDownloadEventAttachmentResp),
    NB_ROW(257, CNBReqEditAutoAssignRulesManagerResp),
    NB_ROW(260, CNBRequestRunWorkflowGraphResp),
    NB_ROW(262, CNBRequestUserChangePasswordResp),
    NB_ROW(267, CNBRequestCheckSpellingResp),
    NB_ROW(268, CNBRequestAddWordsToUserLexiconResp),
    NB_ROW(269, CNBRequestLoadAddEditLexiconWordsResp),
    NB_ROW(270, CNBRequestUpdateLexiconWordsResp),
    NB_ROW(271, CNBRequestCancelEditLexiconWordsResp),
    NB_ROW(272, CNBRequestSaveEditLexiconWordsResp),
    NB_ROW(273, CNBReqGetDefectHyperlinkListResp),
    NB_ROW(274, CNBRequestValidateSignatureResp),
    NB_ROW(275, CNBReqDeleteDefectHyperlinkResp),
    NB_ROW(278, CNBRequestRelationalParentFieldValuesResp),
    NB_ROW(280, CNBReqGetEventDropdownFieldDefForItemListEditResp),
    NB_ROW(282, CNBRequestLoadEditElectronicSignatureResp),
    NB_ROW(292, CNBRequestGetUsernameResp),
    NB_ROW(293, CNBRequestRetrieveLinkDefinitionListResp),
    NB_ROW(340, CNBRequestRetrieveLinkedItemInfoResp),
    NB_ROW(341, CNBRequestRetrieveLinkedItemInfoForFilterResponse),
    NB_ROW(347, CNBRequestGenerateLinkDiagramResp),
    NB_ROW(352, CNBRequestRetrieveLinkManagerResp),
    NB_ROW(354, CNBRequestGetProjectListResponse),
    NB_ROW(355, CNBRequestHasDefectEditRecordChangedResp),
    NB_ROW(1025, CNBRequestServerDetailReportResp),
    NB_ROW(1026, CNBRequestServerDefectAddResp),
    NB_ROW(-8739, CNBRequestTestingResp),
};

// The responses whose row names the plain response.
const int16_t kPlainResponseIds[] = {118, 204, 206, 208, 214, 221, 222, 226, 228,
                                     229, 232, 233, 234, 236, 238, 263, 265, 281};

// The requests.
const NBRow kRequestRows[] = {
    NB_ROW(1, CNBRequestConnect),
    NB_ROW(2, CNBRequestDisconnect),
    NB_ROW(3, CNBRequestHandshake),
    NB_ROW(4, CNBRequestLogon),
    NB_ROW(5, CNBRequestLogoff),
    NB_ROW(6, CNBRequestWorkDefects),
    NB_ROW(7, CNBRequestGetRecordList),
    NB_ROW(8, CNBRequestLoadEditDefect),
    NB_ROW(9, CNBRequestUpdateDefect),
    NB_ROW(10, CNBRequestCancelEditDefect),
    NB_ROW(11, CNBRequestLoadEditUser),
    NB_ROW(12, CNBRequestLoadEditUserGroup),
    NB_ROW(13, CNBRequestAddRemoveUsers),
    NB_ROW(14, CNBRequestLoadEditCustomer),
    NB_ROW(15, CNBRequestUpdateRecord),
    NB_ROW(16, CNBRequestCancelEditRecord),
    NB_ROW(17, CNBRequestSaveEditRecord),
    NB_ROW(18, CNBRequestDeleteRecords),
    NB_ROW(19, CNBRequestGetListAvailFlagsAndFieldLookupList),
    NB_ROW(20, CNBRequestUseFilter),
    NB_ROW(21, CNBRequestLoadEditColumnHeadings),
    NB_ROW(22, CNBRequestSaveColumnHeadings),
    NB_ROW(23, CNBRequestSortOnColumn),
    NB_ROW(24, CNBRequestAddRemoveReportedBy),
    NB_ROW(25, CNBRequestAddRemoveNotifyUser),
    NB_ROW(26, CNBReqGetGotoDefectInfo),
    NB_ROW(27, CNBRequestLoadAddDefectAction),
    NB_ROW(28, CNBRequestEditDefectAction),
    NB_ROW(29, CNBRequestSaveDefectAction),
    NB_ROW(30, CNBRequestDeleteDefectAction),
    NB_ROW(31, CNBRequestDuplicateRecords),
    NB_ROW(32, CNBRequestToggleUserCustomer),
    NB_ROW(33, CNBRequestChangeActivation),
    NB_ROW(34, CNBRequestLoadEditSystemConfig),
    NB_ROW(35, CNBRequestLoadEditPrefs),
    NB_ROW(36, CNBRequestSaveEditPrefs),
    NB_ROW(37, CNBRequestFindDefects),
    NB_ROW(38, CNBRequestLoadEditFilter),
    NB_ROW(39, CNBRequestLoadEditReport),
    NB_ROW(40, CNBRequestModifyReportField),
    NB_ROW(41, CNBRequestUpdateReport),
    NB_ROW(42, CNBRequestRunReportHTML),
    NB_ROW(43, CNBRequestLoadEditToDo),
    NB_ROW(44, CNBRequestMergeDefects),
    NB_ROW(45, CNBRequestNumberDefects),
    NB_ROW(46, CNBRequestLoadRenumber),
    NB_ROW(47, CNBRequestRenumberDefects),
    NB_ROW(48, CNBRequestReportBug),
    NB_ROW(49, CNBRequestReportBugScreen),
    NB_ROW(50, CNBRequestAddAttachment),
    NB_ROW(51, CNBRequestRemoveAttachment),
    NB_ROW(52, CNBRequestDownloadAttachment),
    NB_ROW(53, CNBRequestArchiveFile),
    NB_ROW(54, CNBRequestRetrieveArchivedFile),
    NB_ROW(55, CNBRequestGetSessionSecurityList),
    NB_ROW(56, CNBRequestGetLookupObject),
    NB_ROW(57, CNBRequestGetDisplaySettings),
    NB_ROW(58, CNBRequestSaveDisplaySettings),
    NB_ROW(59, CNBRequestSaveSCCIConfigurationData),
    NB_ROW(60, CNBRequestGetSCCIConfigurationData),
    NB_ROW(62, CNBRequestGetItemToZaziz),
    NB_ROW(63, CNBRequestSaveItemToZaziz),
    NB_ROW(64, CNBRequestGetItemToZazizList),
    NB_ROW(65, CNBRequestGetFieldItemNameEditObjList),
    NB_ROW(66, CNBRequestSaveFieldItemNameEditObjList),
    NB_ROW(67, CNBRequestUnlockItemToZaziz),
    NB_ROW(68, CNBRequestGetChangeNotifications),
    NB_ROW(69, CNBRequestGetNBDbOptions),
    NB_ROW(70, CNBRequestSaveNBDbOptions),
    NB_ROW(71, CNBRequestGetReportData),
    NB_ROW(93, CNBRequestGetActiveSessions),
    NB_ROW(94, CNBRequestTimeoutSessions),
    NB_ROW(95, CNBRequestSendEmail),
    NB_ROW(96, CNBRequestGetEmailTemplateList),
    NB_ROW(97, CNBRequestSaveEmailTemplateList),
    NB_ROW(99, CNBRequestGetCustomFieldDefinitionEditObjList),
    NB_ROW(100, CNBRequestSaveCustomFieldDefinitionEditObjList),
    NB_ROW(101, CNBRequestGetExportRecordList),
    NB_ROW(102, CNBRequestImportDefect),
    NB_ROW(103, CNBRequestImportFenlarkFile),
    NB_ROW(104, CNBRequestPerformServerImport),
    NB_ROW(105, CNBRequestImportUserOrCustomer),
    NB_ROW(106, CNBRequestSaveSelectedList),
    NB_ROW(107, CNBRequestGetNextPrevSelected),
    NB_ROW(108, CNBRequestDynamicReportHTML),
    NB_ROW(111, CNBRequestUpdateMainFilterView),
    NB_ROW(112, CNBRequestAddEditInsertFilterRestriction),
    NB_ROW(113, CNBRequestSaveFilterRestriction),
    NB_ROW(114, CNBRequestValidateEditingFilter),
    NB_ROW(115, CNBRequestExecuteAdvancedSearch),
    NB_ROW(116, CNBRequestClearFilterRestrictions),
    NB_ROW(117, CNBRequestConvertAdvancedSearchToFilter),
    NB_ROW(118, CNBRequestAdvancedFindDefects),
    NB_ROW(120, CNBRequestImportXMLFile),
    NB_ROW(121, CNBRequestGetAboutText),
    NB_ROW(122, CNBRequestExportRecords),
    NB_ROW(123, CNBRequestDeleteDefectHistoryLog),
    NB_ROW(124, CNBRequestSetDefectHistorySortColumn),
    NB_ROW(125, CNBRequestGetAllowedReportTypes),
    NB_ROW(127, CNBRequestGetFieldRelationships),
    NB_ROW(128, CNBRequestSaveFieldRelationships),
    NB_ROW(129, CNBRequestLoadEditEmailTemplates),
    NB_ROW(130, CNBRequestUpdateEmailTemplates),
    NB_ROW(131, CNBRequestSaveEditEmailTemplates),
    NB_ROW(132, CNBRequestCancelEditEmailTemplates),
    NB_ROW(133, CNBRequestLoadEditFieldDefaultList),
    NB_ROW(134, CNBRequestUpdateFieldDefaultList),
    NB_ROW(135, CNBRequestSaveEditFieldDefaultList),
    NB_ROW(136, CNBRequestCancelEditFieldDefaultList),
    NB_ROW(137, CNBRequestLoadFormFieldRelationships),
    NB_ROW(138, CNBRequestLoadEditFieldRelationships),
    NB_ROW(139, CNBRequestReportFieldRelationships),
    NB_ROW(140, CNBRequestUpdateFieldValueRelationships),
    NB_ROW(141, CNBRequestUpdateFieldValueRelationships),
    NB_ROW(142, CNBRequestSaveEditFieldRelationships),
    NB_ROW(143, CNBRequestCancelEditFieldRelationships),
    NB_ROW(151, CNBRequestLoadEditPopupList),
    NB_ROW(152, CNBRequestCancelEditPopupList),
    NB_ROW(153, CNBRequestSaveEditPopupList),
    NB_ROW(154, CNBRequestMoveEditPopupList),
    NB_ROW(155, CNBRequestSortEditPopupList),
    NB_ROW(156, CNBRequestAddEditPopupList),
    NB_ROW(157, CNBRequestDeleteEditPopupList),
    NB_ROW(158, CNBRequestDeleteCheckPopupList),
    NB_ROW(159, CNBRequestCancelTempFieldRelationships),
    NB_ROW(160, CNBRequestFilterReportListByHiddenFields),
    NB_ROW(161, CNBRequestAddFieldRelationships),
    NB_ROW(162, CNBRequestGenerateReleaseNotes),
    NB_ROW(163, CNBRequestLoadEditCustomFields),
    NB_ROW(164, CNBRequestCancelEditCustomFields),
    NB_ROW(165, CNBRequestSaveEditCustomFields),
    NB_ROW(166, CNBRequestMoveEditCustomFields),
    NB_ROW(167, CNBRequestAddCustomField),
    NB_ROW(168, CNBRequestDeleteEditCustomFields),
    NB_ROW(169, CNBRequestLoadReleaseNotes),
    NB_ROW(170, CNBRequestLoadEditNBDbOptions),
    NB_ROW(171, CNBRequestUpdateEditNBDbOptions),
    NB_ROW(172, CNBRequestSaveEditNBDbOptions),
    NB_ROW(173, CNBRequestCancelEditNBDbOptions),
    NB_ROW(175, CNBRequestServerAttachSCMFileToDefectActions),
    NB_ROW(176, CNBRequestGetFieldDisplayNameList),
    NB_ROW(177, CNBRequestSaveFieldDisplayNameList),
    NB_ROW(178, CNBRequestLoadEditFieldDisplayNameList),
    NB_ROW(179, CNBRequestGetSessionSecurityAndRenamableFields),
    NB_ROW(180, CNBRequestSoapInfo),
    NB_ROW(181, CNBRequestFindTaskBySummary),
    NB_ROW(182, CNBRequestFindDefectBySummaryOrID),
    NB_ROW(183, CNBRequestGetSoapRecordList),
    NB_ROW(195, CNBRequestRunReportHTMLFiles),
    NB_ROW(196, CNBRequestReportResultFile),
    NB_ROW(197, CNBReqFindCustomer),
    NB_ROW(198, CNBRequestGetGraphicFile),
    NB_ROW(199, CNBRequestLoadEditBulkFieldChanges),
    NB_ROW(200, CNBRequestUpdateEditBulkFieldChanges),
    NB_ROW(201, CNBRequestSaveEditBulkFieldChanges),
    NB_ROW(202, CNBRequestCancelEditBulkFieldChanges),
    NB_ROW(203, CNBRequestLoadEditWorkflow),
    NB_ROW(204, CNBRequestCancelEditWorkflow),
    NB_ROW(205, CNBRequestSaveEditWorkflow),
    NB_ROW(207, CNBRequestDefectWorkflowDefinition),
    NB_ROW(208, CNBRequestPromoteUser),
    NB_ROW(209, CNBRequestLoadEditPromoteUser),
    NB_ROW(210, CNBRequestKHUserList),
    NB_ROW(213, CNBRequestLoadEditAddGlobalUser),
    NB_ROW(214, CNBRequestSaveAddGlobalUsers),
    NB_ROW(215, CNBRequestGetFieldDefListForReqFldsDefValsEdit),
    NB_ROW(216, CNBRequestSaveReqFldsDefValsEdit),
    NB_ROW(221, CNBReqBeginConfigWorkflow),
    NB_ROW(222, CNBReqEndConfigWorkflow),
    NB_ROW(223, CNBReqDispConfigWorkflowDlg),
    NB_ROW(225, CNBReqEvaluateWorkflowEditObj),
    NB_ROW(226, CNBReqCfgWfTabPageAction),
    NB_ROW(228, CNBReqAddCommitEditStateDefinition),
    NB_ROW(229, CNBReqEditStateTransition),
    NB_ROW(232, CNBReqEditWorkflowAssignRules),
    NB_ROW(233, CNBReqUpdateEventDefinitionEdit),
    NB_ROW(234, CNBReqEventDefinitionEditAction),
    NB_ROW(236, CNBReqUploadEventDefWinIconFile),
    NB_ROW(238, CNBReqEventDefFieldEditAction),
    NB_ROW(239, CNBRequestUpdateCustomFieldsOptions),
    NB_ROW(240, CNBReqEditCustomField),
    NB_ROW(241, CNBReqEndCustomFieldEdit),
    NB_ROW(243, CNBReqGetNotifyRulesManagerForEdit),
    NB_ROW(244, CNBReqEndEditOfNotifyRulesManager),
    NB_ROW(245, CNBRequestCancelAddEditDefectAction),
    NB_ROW(246, CNBRequestAddEventAttachment),
    NB_ROW(247, CNBRequestRemoveEventAttachment),
    NB_ROW(248, CNBRequestDownloadEventAttachment),
    NB_ROW(257, CNBReqEditAutoAssignRulesManager),
    NB_ROW(258, CNBReqSaveCancelAutoAssignRulesManager),
    NB_ROW(259, CNBRequestUpdateEditPrefs),
    NB_ROW(260, CNBRequestRunWorkflowGraph),
    NB_ROW(262, CNBRequestUserChangePassword),
    NB_ROW(263, CNBRequestVerifyKeyholmConnection),
    NB_ROW(265, CNBReqWebResetWorkflowEditObj),
    NB_ROW(267, CNBRequestCheckSpelling),
    NB_ROW(268, CNBRequestAddWordsToUserLexicon),
    NB_ROW(269, CNBRequestLoadAddEditLexiconWords),
    NB_ROW(270, CNBRequestUpdateLexiconWords),
    NB_ROW(271, CNBRequestCancelEditLexiconWords),
    NB_ROW(272, CNBRequestSaveEditLexiconWords),
    NB_ROW(273, CNBReqGetDefectHyperlinkList),
    NB_ROW(274, CNBRequestValidateSignature),
    NB_ROW(275, CNBReqDeleteDefectHyperlink),
    NB_ROW(278, CNBRequestRelationalParentFieldValues),
    NB_ROW(280, CNBReqGetEventDropdownFieldDefForItemListEdit),
    NB_ROW(281, CNBReqSaveEventDropdownFieldDefItemList),
    NB_ROW(282, CNBRequestLoadEditElectronicSignature),
    NB_ROW(286, CNBRequestVerifyServerDbInited),
    NB_ROW(292, CNBRequestGetUsername),
    NB_ROW(293, CNBRequestRetrieveLinkDefinitionList),
    NB_ROW(294, CNBRequestUnlockLinkDefinitionList),
    NB_ROW(295, CNBRequestSaveLinkDefinitionList),
    NB_ROW(340, CNBRequestRetrieveLinkedItemInfo),
    NB_ROW(341, CNBRequestRetrieveLinkedItemInfoForFilter),
    NB_ROW(347, CNBRequestGenerateLinkDiagram),
    NB_ROW(352, CNBRequestRetrieveLinkManager),
    NB_ROW(354, CNBRequestGetProjectList),
    NB_ROW(355, CNBRequestHasDefectEditRecordChanged),
    NB_ROW(1024, CNBRequestServerLogon),
    NB_ROW(1025, CNBRequestServerDetailReport),
    NB_ROW(1026, CNBRequestServerDefectAdd),
    NB_ROW(-8739, CNBRequestTesting),
};

// Not 0, so that a session id that was really read differs from one that was never there: the
// short buffers below must report 0.
constexpr int32_t kSession = 31;

// Header, session id and, for a response, the common body.
std::unique_ptr<CNBRequest> Read(int16_t type, bool response, int32_t* answer = nullptr) {
    // Builds a message head for the id and direction and passes it through CreateClientMessage,
    // the path under test. For a response the helper also writes the common body, whose status 5
    // and text "busy" the tests below expect to find again. A caller that wants the result code of
    // the read passes answer; the others leave it null.
    return NBReadHeadThrough(&CreateClientMessage, type, response, kSession, answer);
}

// The table helper goes through the ids in both directions, so this test fails for a class
// registered under a wrong id as well as for a message that is registered but has no row here.
TEST(ClientMessageFactory, BuildsTheClientsTablesAndNothingElse) {
    // The counts catch a row lost or doubled while editing the tables. Whoever adds or removes a
    // message has to change the row and the number together, which makes an accidental change
    // visible.
    ASSERT_EQ(std::size(kResponseRows), 120u);
    // These ids are kept apart from the class rows because they are expected to build the plain
    // response by registration, whereas an id in neither table gets the same class as a fallback.
    ASSERT_EQ(std::size(kPlainResponseIds), 18u);
    ASSERT_EQ(std::size(kRequestRows), 223u);
    // Every id in both directions: a class of the tables, else the plain
    // response or the undefined request.
    NBExpectFactoryTables(&CreateClientMessage, kResponseRows, kPlainResponseIds, kRequestRows,
                          kSession);
}

TEST(ClientMessageFactory, UnknownAnswersKeepStatusSessionAndText) {
    // Two kinds of id meet here: 0, 2, 3 and 5000 have no response row at all, while 206 and 238
    // are listed as plain responses. Both must end in a readable plain response, so a client that
    // does not know an answer can still show its status and text.
    for (int16_t type : {0, 2, 3, 5000, 206, 238}) {
        SCOPED_TRACE(type);
        // Starts at -1, so the 0 expected below can only come from the call having written it.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> message = Read(type, true, &answer);
        auto* plain = dynamic_cast<CNBRequestResponse*>(message.get());
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(plain->GetStatus(), 5);
        EXPECT_EQ(plain->GetSessionId(), kSession);
        EXPECT_STREQ(plain->GetMessageText().GetText(), "busy");
        // The fallback keeps the id that arrived, even an unknown one such as 5000. An undefined
        // request, tested next, reports 0 instead.
        EXPECT_EQ(plain->GetType(), type);
    }
    // 0xDDDD on the wire is the testing id.
    std::unique_ptr<CNBRequest> testing = Read(static_cast<int16_t>(0xDDDD), true);
    // As a signed 16-bit number 0xDDDD is 56797 - 65536 = -8739, the id in the last row of both
    // class tables. The id must therefore stay signed on its way to the lookup; widened as an
    // unsigned value it would be 56797 and match no row.
    EXPECT_EQ(NBMessageClassName(*testing), "CNBRequestTestingResp");
}

TEST(ClientMessageFactory, UnknownRequestsAndShortBuffersAreUndefined) {
    // Gaps in the request table: 61 lies between 60 and 62, 98 between 97 and 99, 119 between 118
    // and 120, and 2000 is beyond the last positive id. If one of these gets a request class, it
    // has to be replaced here.
    for (int16_t type : {61, 98, 119, 2000}) {
        SCOPED_TRACE(type);
        std::unique_ptr<CNBRequest> message = Read(type, false);
        ASSERT_NE(dynamic_cast<CNBRequestUndefined*>(message.get()), nullptr);
        // The header carried the type, 61 for instance, but an undefined request does not pass it
        // on: type, sequence and flags all read 0. The session id is the one thing kept, so the
        // message can still be tied to its session.
        EXPECT_EQ(message->GetType(), 0);
        EXPECT_EQ(message->GetSequence(), 0);
        EXPECT_EQ(message->GetFlags(), 0);
        EXPECT_EQ(message->GetSessionId(), kSession);
    }
    // Shorter than a header, even one whose flags would say response: the
    // header reads as 0 and there is no session id to read.
    const std::vector<uint8_t> head = NBResponseHead(7, kMsgFlagResponse, 9, kSession).Bytes();
    // Tries each length from one byte to one short of a full header. At kHeaderSize the header
    // would be complete and the type would count, so the loop has to stop before it.
    for (int32_t n = 1; n < CNBReqBuffer::kHeaderSize; ++n) {
        SCOPED_TRACE(n);
        CNBReqBuffer buffer;
        // PrepareReceive makes room for n bytes and returns where to put them; CommitReceived then
        // makes them count as received. The copy has to come between the two, as it does when a
        // socket fills the buffer.
        std::memcpy(buffer.PrepareReceive(n), head.data(), static_cast<size_t>(n));
        buffer.CommitReceived(n);
        std::unique_ptr<CNBRequest> message = CreateClientMessage(buffer);
        ASSERT_NE(dynamic_cast<CNBRequestUndefined*>(message.get()), nullptr);
        // Type 7 is a known id in both directions, and some of the longer pieces contain its
        // bytes. It must still read as 0: a header that is not whole is not used in part.
        EXPECT_EQ(message->GetType(), 0);
        // Here the session id is 0, unlike kSession in the loop above, because the bytes end
        // before it.
        EXPECT_EQ(message->GetSessionId(), 0);
    }
}

TEST(ClientMessageFactory, OneFactoryServesTheProcess) {
    // Compares addresses, not contents: both calls must return the same object, so the tables are
    // not built again for each caller.
    EXPECT_EQ(&GetClientMessageFactory(), &GetClientMessageFactory());
    // A second factory, filled by the same registration function, serves as the yardstick for the
    // shared one. If the shared factory were set up in some other way, the two would disagree
    // below.
    CNBMessageFactory own;
    RegisterClientMessages(own);
    // A sample is enough, since the full tables are checked in the first test. Id 141 has a
    // request row but no response row, so the loop also covers a direction without a class of its
    // own, and -8739 covers a negative id.
    for (int16_t type : {1, 4, 7, 62, 141, -8739}) {
        for (bool response : {true, false}) {
            std::unique_ptr<CNBRequest> a = own.Create(type, response);
            std::unique_ptr<CNBRequest> b = GetClientMessageFactory().Create(type, response);
            // Create may return null, so the two factories must first agree on whether there is a
            // message at all.
            EXPECT_EQ(a == nullptr, b == nullptr) << type;
            // typeid on a dereferenced null pointer throws std::bad_typeid, so the classes are
            // compared only when both messages exist. With both present, typeid sees the dynamic
            // class behind the CNBRequest pointer.
            if (a && b) {
                EXPECT_EQ(typeid(*a), typeid(*b)) << type;
            }
        }
    }
}

// The electronic-signature settings: the common body, then two flags and
// two counts.
NBWireBuilder SignatureAnswer() {
    // Returns a new builder on each call, so every case below can add its own ending without
    // touching the others. The text "ok" belongs to the common body and must be readable even when
    // nothing follows it.
    return NBResponseHead(282, kMsgFlagResponse, 9, kSession, 0, "ok");
}

// An answer that ends between two members is accepted: the members that arrived are kept and the
// rest stay at false or 0. This lets a client read an answer with fewer members than it knows, so
// new members can be added only at the end of a message.
TEST(ClientMessageFactory, AnAnswerThatStopsEarlyKeepsWhatArrived) {
    struct Case {
        const char* name;
        NBWireBuilder wire;
        bool full;
        bool meaning;
        int32_t failed;
        int32_t most;
    };
    // The order on the wire is full signature, meaning, failed attempts, most attempts. In the
    // last case the bytes 0 and 1 and the long 3 arrive, giving false, true and 3, and the fourth
    // member stays 0. In the third case only the first flag arrives, so the first is true and the
    // others keep their defaults.
    const Case cases[] = {
        {"whole", SignatureAnswer().Byte(1).Byte(1).Long(3).Long(5), true, true, 3, 5},
        {"after the common body", SignatureAnswer(), false, false, 0, 0},
        {"after the first flag", SignatureAnswer().Byte(1), true, false, 0, 0},
        {"after the first count", SignatureAnswer().Byte(0).Byte(1).Long(3), false, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer buffer;
        // Loads the bytes straight into the buffer as if they had been received, without a frame
        // or a socket, so this test is about reading members and nothing else.
        buffer.LoadReceived(c.wire.Bytes().data(), static_cast<int32_t>(c.wire.Bytes().size()));
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> message = CreateClientMessage(buffer, &answer);
        auto* read = dynamic_cast<CNBRequestLoadEditElectronicSignatureResp*>(message.get());
        ASSERT_NE(read, nullptr);
        // Stopping early is not an error, so the result is 0 just as for the whole answer. A
        // caller cannot tell from it that members were missing.
        EXPECT_EQ(answer, 0);
        // The common body precedes the members, so its text must be intact in all four cases,
        // however early the rest stops.
        EXPECT_STREQ(read->GetMessageText().GetText(), "ok");
        EXPECT_EQ(read->m_bFullSignatureRequired, c.full);
        EXPECT_EQ(read->m_bMeaningRequired, c.meaning);
        EXPECT_EQ(read->m_nFailedAttempts, c.failed);
        EXPECT_EQ(read->m_nMaxAttempts, c.most);
    }
}

// Frames the bytes as a peer would, the checksum counted here.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& body) {
    // The checksum is the number of odd bytes in the body, since b & 1 is 1 for an odd byte and 0
    // for an even one. A body of 1, 2, 3 gives 2. The tags and the length are not counted.
    int32_t odd = 0;
    for (uint8_t b : body) {
        odd += b & 1;
    }
    NBWireBuilder frame;
    // The frame opens with a four-letter tag, the body length, the checksum and a second tag: 16
    // bytes. The body follows, then 12 bytes made of the first tag in lower case, the same
    // checksum again and the second tag in lower case. A body of 10 bytes thus makes a frame of
    // 38. The length counts the body alone.
    frame.Byte('T').Byte('E').Byte('S').Byte('T').Long(static_cast<int32_t>(body.size())).Long(odd);
    frame.Byte('B').Byte('R').Byte('A').Byte('E');
    frame.Append(body);
    frame.Byte('t').Byte('e').Byte('s').Byte('t').Long(odd).Byte('b').Byte('r').Byte('a').Byte('e');
    return frame.Bytes();
}

// The counterpart of the early stop above: running out of bytes between members is accepted, but a
// value that cannot be right is refused, and the refusal has to reach the caller of
// ReceiveRequest. It goes through a real socket because the error kind belongs to CNBSocket, not
// to the factory.
TEST(ClientMessageFactory, ARefusedMemberFailsTheReceiveWithTheFormatError) {
    struct Case {
        const char* name;
        NBWireBuilder wire;
    };
    // The first case writes the common body by hand, because its last long is a text length of
    // INT32_MAX with no text behind it, far more than the answer holds. In the second the common
    // body is well formed and the fault lies in the first member after it, a presence flag that is
    // neither 0 nor 1.
    const Case cases[] = {
        {"a text longer than the answer",
         NBMessageHead(282, kMsgFlagResponse, 9, kSession).Byte(0).Long(kSession).Long(INT32_MAX)},
        {"a presence flag of 2", NBResponseHead(274, kMsgFlagResponse, 9, kSession).Byte(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        // A connected pair inside the process stands in for client and server, so no port or
        // second thread is needed. Each case opens its own pair, so leftover bytes or an error
        // state from one cannot affect the next.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // The socket is given the client factory, and ReceiveRequest uses it to turn the received
        // bytes into a message. That is how a refused member becomes a failed receive.
        CNBSocket near(&GetClientMessageFactory());
        near.Attach(fds[0]);
        const std::vector<uint8_t> frame = Framed(c.wire.Bytes());
        // The whole frame is written before the receive starts, so one thread can play both sides;
        // a frame this small fits in the socket's buffer and the write does not block. The size is
        // asserted because a partial frame would make the receive fail for a different reason than
        // the one tested.
        ASSERT_EQ(write(fds[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        std::unique_ptr<CNBRequest> received;
        // The frame itself is correct in tags, length and checksum, so the failure has to come
        // from reading the members.
        EXPECT_FALSE(near.ReceiveRequest(received, 5, false));
        // The frame was whole: the message comes with the error.
        EXPECT_NE(received, nullptr);
        // The kind matters as much as the failure: a format error says that the bytes arrived but
        // made no sense, as opposed to a lost connection or a timeout. The socket's own text is
        // printed if the kind differs.
        EXPECT_EQ(near.GetErrorKind(), kSocketErrorFormat) << near.GetErrorText().GetText();
        // The test closes the peer's end itself; the other descriptor was handed to near by
        // Attach.
        close(fds[1]);
    }
}

}  // namespace client_factory_test
}  // namespace
