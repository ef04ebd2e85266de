#pragma once
// CNBConfigSession: the end of one configuration edit session the server
// opened with a fetch (custom fields, a value list, the relationships, the
// required fields, the labels). Every way out of the dialog ends in exactly
// one save or one unlock of the session's lock: a dialog rejected, an
// exception, or OK without a change give the lock back when the guard goes.
// Once the document's connection is lost nothing is sent: the server has
// ended the session and its locks then.
//
//     CNBConfigSession session(document, NBKindCode("fldr"));
//     ... run the dialog ...
//     if (changed) {
//         session.Save([&] { return document.SaveFieldRelationships(*list); });
//     }   // else the destructor unlocks

#include <cstdint>
#include <functional>

class CHVDoc;

class CNBConfigSession {
public:
    CNBConfigSession(CHVDoc& document, int32_t lockKind, int32_t lockRecord = 0);
    ~CNBConfigSession();
    CNBConfigSession(const CNBConfigSession&) = delete;
    CNBConfigSession& operator=(const CNBConfigSession&) = delete;

    // Sends the save (the server's refusal is shown by the document's
    // request road); false when it was refused. unlockAfterRefusal: the
    // server keeps the session's locks after a refused save, so the unlock
    // follows it.
    bool Save(const std::function<bool()>& save, bool unlockAfterRefusal = false);
    // Gives the lock back now.
    void Unlock();
    bool IsEnded() const { return m_bEnded; }

private:
    CHVDoc& m_document;
    int32_t m_nLockKind;
    int32_t m_nLockRecord;
    bool m_bEnded = false;
};
