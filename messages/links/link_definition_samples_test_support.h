#pragma once
// A small, valid link definition for the populator of the whole-catalogue
// tests (found by argument lookup): its behaviour lists hold themselves as
// their member list, which the populator cannot walk.

#include "common/archive_test_support.h"
#include "messages/session/logon_samples_test_support.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager_test_support.h"

inline void NBSampleFill(CLinkDefinition& definition, CNBArchivePopulator&) {
    CLinkDefinitionList sample;
    CLinkDefinition* made = nb_link_test::AddDefinition(
        sample, 2002, "Blocks", true,
        {{kLinkRelationParentRestricts, kLinkChildrenClosedBeforeParent},
         {kLinkRelationChildOrder, kLinkChildrenClosedInOrder}});
    made->SetDescription("Parent waits");
    NBFillThroughWire(definition, *made);
}
