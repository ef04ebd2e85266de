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
    // given); the frame then asks every rule on every pass.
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
    // One bit per table row that needs a dialog entry: present. Rows that
    // need a window have the window factory's serial instead.
    std::array<uint64_t, 2> entries{};
    uint32_t nWindowSerial = 0;
    bool bFieldItemEntry = false;
    // The searched fields are all hidden.
    bool bFindFieldsHidden = false;
    bool bMailOn = false;
    // The own record: 0 not in the cache, 1 held and its password may not
    // be changed, 2 held and it may.
    uint8_t nOwnRecord = 0;
    const void* pLabelLookup = nullptr;
    uint32_t nLabelSerial = 0;

    // Every member: one a rule reads and this leaves out goes stale.
    bool operator==(const CNBCommandInputs&) const = default;
};
