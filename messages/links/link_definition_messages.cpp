/*
 * Puts link definition messages back to their default members, dropping held lists, locks and page
 * values, so that an object used before starts without remains of its earlier content.
 */
#include "messages/links/link_definition_messages.h"

bool CNBRequestRetrieveLinkDefinitionListResp::Init() {
    m_bExclusive = false;
    m_bSecondFlag = false;
    m_definitions.Reset();
    m_lock.Reset();
    return true;
}

bool CNBRequestSaveLinkDefinitionList::Init() {
    m_definitions.Reset();
    return true;
}

bool CNBReqWebEditLinkDefinition::Init() {
    // Command, place and lock flags are private to the base class, so its protected helper has to
    // clear them.
    ResetPageMembers();
    m_values.RemoveAll();
    return true;
}

bool CNBReqWebEditLinkDefinitionWarningResp::Init() {
    m_strWarning.Empty();
    m_bHoldsLock = false;
    m_bExclusive = false;
    return true;
}

bool CNBReqWebDispLinkDefinitionListResp::Init() {
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_definitions.RemoveAll();
    m_nFeatureFlags = 0;
    m_bHoldsLock = false;
    m_bExclusive = false;
    m_strLockDescription.Empty();
    return true;
}

bool CNBReqWebDispLinkDefinitionResp::Init() {
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_nPlace = 0;
    m_bHoldsLock = false;
    m_bExclusive = false;
    m_definition.Reset();
    return true;
}
