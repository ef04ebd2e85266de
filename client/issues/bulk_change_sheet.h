#pragma once
// The bulk change of the issue list's selection: the sheet "Bulk Field
// Changes" fills a CBulkFieldChange page by page; on OK the document sends
// it for the selected issues and shows what did not go through.
//
//     if (NBRunBulkChange(document, selectedIds, this)) { ... refresh the list ... }

#include <cstdint>

class CAdvDynamicArray;
class CDBDoc;
class QWidget;

// Runs the sheet; true when the person confirmed and the change was sent
// (the caller refreshes). Nothing is sent without an id.
bool NBRunBulkChange(CDBDoc& document, const CAdvDynamicArray& ids, QWidget* parent);

// Fills the document's dialog entries of these dialogs (find, go to, the
// bulk change messages); once, at program start.
void NBRegisterBulkDialogEntries();
