/*
 * Puts upgrade messages back to the values the header gives a new object, so that one object can
 * be filled twice without keeping anything of its first use. Each Init covers the class's own
 * members, leaves those of the base class alone and returns true. A member added to one of these
 * classes has to be reset here too, with the same value as its initializer in the header.
 */
#include "messages/admin/upgrade_messages.h"

bool CNBWebAdminActivateProjectsRequest::Init() {
    m_projectIds.RemoveAllItems();
    m_bActive = false;
    return true;
}

bool CNBWebAdminBeginUpgradeNBProjectRequest::Init() {
    m_projectIds.RemoveAllItems();
    m_bConvert = false;
    return true;
}

bool CNBWebAdminBeginUpgradeNBProjectResponse::Init() {
    m_bChooseDestinations = false;
    m_bOlderThanVersion6 = false;
    m_bActiveProjectChosen = false;
    m_nProjectCount = 0;
    m_bNoRDBMSConnection = false;
    return true;
}

bool CNBWebAdminConfirmUpgradeNBProjectRequest::Init() {
    m_nConflictMode = kUserConflictModeNone;
    // Zero is none of the three kUserDataRule values, 1 to 3, so a reset request names no rule.
    m_nUserDataRule = 0;
    m_bAttachmentsInDatabase = false;
    // The limit goes back to 10, not to 0, so a reset request writes the same bytes as a new one.
    m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
    return true;
}

bool CNBWebAdminSaveProjectDestinationRequest::Init() {
    m_nStorageKind = 0;
    m_nConnectionId = -1;
    m_strName.Empty();
    return true;
}

bool CNBWebAdminSaveProjectDestinationResponse::Init() {
    m_bLeading = false;
    m_bOlderThanVersion6 = false;
    m_bConversion = false;
    m_bTablesExist = false;
    m_nProjectCount = 0;
    m_bNativeToRDBMS = false;
    return true;
}

bool CNBWebAdminGetUserConflictResponse::Init() {
    m_conflict.CopyFrom(CNBUserConflict());
    return true;
}

bool CNBUpgradeNBProjectRequest::Init() {
    m_sources.RemoveAll();
    m_bRefuseProjectsInUse = false;
    return true;
}

bool CNBConfirmUpgradeNBProjectRequest::Init() {
    m_sources.RemoveAll();
    m_destinations.RemoveAll();
    m_bUsersMove = false;
    m_bResolveAutomatically = false;
    m_nUserDataRule = 0;
    m_bConvert = false;
    m_bAttachmentsInDatabase = false;
    m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
    return true;
}

bool CNBContinueUpgradeNBProjectRequest::Init() {
    m_sources.RemoveAll();
    m_destinations.RemoveAll();
    m_conflicts.EmptyListAndDeleteContents();
    m_nUserDataRule = 0;
    m_bConvert = false;
    m_bAttachmentsInDatabase = false;
    m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
    return true;
}

bool CNBAdminCreateTablesForProjectDBResponse::Init() {
    m_bLeading = false;
    m_bOlderThanVersion6 = false;
    m_bConversion = false;
    m_bNativeToRDBMS = false;
    m_nProjectCount = 0;
    return true;
}
