#pragma once
// What the document's configuration edits share: the lock answer shown to
// the person, the server's text or our own when it sent none, and the safe
// local name of a file a report run, a link diagram or a workflow graph left
// on the server.
//
//     if (lock != nullptr) {
//         NBShowConfigLock(document, std::move(lock));   // shown, then gone
//         return;
//     }

#include <memory>

#include "common/nb_string.h"

class CDBDoc;
class CRecordLock;

// The lock holder's dialog, run modally; the lock is deleted afterwards.
void NBShowConfigLock(CDBDoc& document, std::unique_ptr<CRecordLock> lock);

// The text with the exclamation icon, or the fallback when the text is empty.
void NBShowServerText(const CNBString& text, const char* fallback);

// The last component of a file name the server sent (after its last "/" or
// "\"); false, the name emptied, when that is empty, "." or "..", or when
// the text holds a NUL the name would hide.
bool NBResultFileName(const CNBString& received, CNBString& name);
