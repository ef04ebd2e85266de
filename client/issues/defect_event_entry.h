#pragma once
// Entering one workflow event on many issues, as the issue list's event
// commands (33075 + the event's order) do it, and the link-restriction code
// that the issue window and the list share.
//
//     const int32_t link = NBLinkRestrictionCode(allMayOpen, allMayClose);
//     NBEnterEventOnIssues(document, this, ids, command, link);

#include <cstdint>
#include <functional>

class CAdvDynamicArray;
class CDBDoc;
class QWidget;

// The first and last command of the event commands.
constexpr int32_t kDefectEventCommandFirst = 33075;
constexpr int32_t kDefectEventCommandLast = 34075;

// 0 when both moves are allowed, 1 when only opening is forbidden, 2 when
// only closing is, 3 when neither is allowed.
int32_t NBLinkRestrictionCode(bool openAllowed, bool closeAllowed);

// The event of order (command - 33075) on the ids: the relationship check
// (278; a conflict names the fields and stops), the link check (an
// informational event always passes), the event dialog in add mode with the
// parent values, the new attachments' upload and the save (29). A list
// passes selectAgain: change lists may have taken rows away while the dialog
// was open, so the save goes to the ids it gives then (ids of -1 skipped;
// none left sends nothing). The issues change through change lists. True
// when the server took the event for every issue (a locked one fails the
// answer, the others still change).
bool NBEnterEventOnIssues(CDBDoc& document, QWidget* parent, const CAdvDynamicArray& ids,
                          int32_t command, int32_t linkState,
                          const std::function<void(CAdvDynamicArray&)>& selectAgain = {});
