#pragma once
// Every sample filler of the classes that messages carry without a member
// list of their own. Tests that fill messages include this one header, so
// every test program sees the same fillers.
#include "accountserver/protocol/account_samples_test_support.h"
#include "common/archive_test_support.h"
#include "messages/admin/admin_samples_test_support.h"
#include "messages/bulk/bulk_samples_test_support.h"
#include "messages/common_samples_test_support.h"
#include "messages/edit/edit_samples_test_support.h"
#include "messages/fields/fields_samples_test_support.h"
#include "messages/files/file_samples_test_support.h"
#include "messages/hyperlinks/hyperlink_samples_test_support.h"
#include "messages/links/link_definition_samples_test_support.h"
#include "messages/links/link_samples_test_support.h"
#include "messages/lists/item_list_samples_test_support.h"
#include "messages/lists/record_list_samples_test_support.h"
#include "messages/peer/peer_samples_test_support.h"
#include "messages/projects/project_samples_test_support.h"
#include "messages/relations/relation_samples_test_support.h"
#include "messages/rules/rule_samples_test_support.h"
#include "messages/session/logon_samples_test_support.h"
#include "messages/spelling/spelling_samples_test_support.h"
#include "messages/workflow/workflow_samples_test_support.h"
