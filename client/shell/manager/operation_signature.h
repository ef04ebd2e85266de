#pragma once
// The signature gate of the operations that are signed for (renumber,
// import, history deletion, bulk change ...): the window manager asks for
// the signature, the operation's code goes into it, and a signature that
// failed too often logs the session off at once.
//
//     QPointer<QDialog> alive(this);
//     const NBSignatureAnswer answer = NBSignForOperation(document, signature, 3);
//     if (alive.isNull() || answer == NBSignatureAnswer::kRefused) { return; }
//     if (answer == NBSignatureAnswer::kLoggedOff) { reject(); return; }

#include <cstdint>

class CDBDoc;
class CElectronicSignature;

enum class NBSignatureAnswer {
    // No window manager, or the person cancelled: nothing happened.
    kRefused,
    // The attempts ran out; the logoff has been asked for, send nothing.
    kLoggedOff,
    kSigned,
};

NBSignatureAnswer NBSignForOperation(CDBDoc& document, CElectronicSignature& signature,
                                     int32_t operation);
