#pragma once
// CNBCommandInputs: everything the main frame's, the application's and the
// command handler's update rules read, read once per update pass. Those
// rules are a function of these values alone, so two passes with equal
// inputs give every command they decide the same state, and the frame
// skips the second. A rule that starts reading something new must add it
// here, or a skipped pass leaves its command stale.
//
// The active window's own rules read its own state (selection, focus,
// clipboard); they are asked on every pass it is active.

#include <array>
#include <cstdint>

struct CNBCommandInputs {
    // False: some rule's inputs cannot be read (another command handler was
    // given); such inputs equal nothing, not even themselves.
    bool bKnown = false;
    // ---- the frame's
    bool bHasActiveChild = false;
    const void* pChildTarget = nullptr;
    bool bEventToolbarVisible = false;
    // ---- the application's
    const void* pAppDocument = nullptr;
    bool bConnected = false;
    // ---- the command handler's
    const void* pDocument = nullptr;
    uint32_t nDocumentSerial = 0;
    const void* pSecurity = nullptr;
    // The person's command rights, index = right number.
    std::array<uint8_t, 143> rights{};
    // One bit per table row that needs a dialog or window entry: present.
    std::array<uint64_t, 2> entries{};
    bool bFieldItemEntry = false;
    // The searched fields are all hidden.
    bool bFindFieldsHidden = false;
    bool bMailOn = false;
    // The own record: 0 not in the cache, 1 held and its password may not
    // be changed, 2 held and it may.
    uint8_t nOwnRecord = 0;
    const void* pLabelLookup = nullptr;
    uint32_t nLabelSerial = 0;

    bool operator==(const CNBCommandInputs& other) const {
        return bKnown && other.bKnown && bHasActiveChild == other.bHasActiveChild &&
               pChildTarget == other.pChildTarget &&
               bEventToolbarVisible == other.bEventToolbarVisible &&
               pAppDocument == other.pAppDocument && bConnected == other.bConnected &&
               pDocument == other.pDocument && nDocumentSerial == other.nDocumentSerial &&
               pSecurity == other.pSecurity && rights == other.rights && entries == other.entries &&
               bFieldItemEntry == other.bFieldItemEntry &&
               bFindFieldsHidden == other.bFindFieldsHidden && bMailOn == other.bMailOn &&
               nOwnRecord == other.nOwnRecord && pLabelLookup == other.pLabelLookup &&
               nLabelSerial == other.nLabelSerial;
    }
};
