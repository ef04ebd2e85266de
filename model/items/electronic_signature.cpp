/*
 * Copies and compares signatures, makes the text that identifies one, and takes a signature out of
 * its list by that text. MakeElectronicSignatureText draws a random nonce, and
 * SignatureTextFromNonce turns it, the login and the time into hexadecimal digits of a keyed hash.
 * The nonce is not handed back, so a text cannot be recomputed for checking later; TakeSignature
 * compares it with the stored ones instead. A match leaves the list, so each entry can be used
 * once.
 */
#include "model/items/electronic_signature.h"

#include "common/crypto/link_token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

#include "common/crypto/system_random.h"
#include "model/items/wire_copy.h"

// Only what Members lists travels to the copy; a new field missing there would arrive with its
// default. Renewing the date does not remake the signature text.
std::unique_ptr<CElectronicSignature> CElectronicSignature::CreateCopy(bool renewDate) const {
    std::unique_ptr<CElectronicSignature> copy = NBCopyThroughWire(*this);
    if (copy && renewDate) {
        copy->m_dateSigned.SetNow();
    }
    return copy;
}

bool CElectronicSignature::IsSameAs(const CElectronicSignature& other) const {
    // Set state and raw value must both agree, so a copy with a renewed date normally no longer
    // compares equal.
    return m_dateSigned.IsSet() == other.m_dateSigned.IsSet() &&
           m_dateSigned.GetValue() == other.m_dateSigned.GetValue() &&
           m_strSignatureText == other.m_strSignatureText && m_nRecordKind == other.m_nRecordKind &&
           m_nRecord == other.m_nRecord && m_strSigner == other.m_strSigner &&
           m_strMeaning == other.m_strMeaning && m_nCompletionFlag == other.m_nCompletionFlag &&
           m_nReservedB == other.m_nReservedB;
}

namespace nb_internal {

bool SignatureTextFromNonce(const CNBString& serverSecret, const CNBString& login,
                            const CHVBaseDateTime& signedAt, const uint8_t* nonce,
                            size_t nonceLength, CNBString& text) {
    // Emptied first so that no failure leaves an old text behind. For that reason text must not be
    // the same object as the secret or the login.
    text.Empty();
    if (serverSecret.IsEmpty()) {
        return false;
    }
    CNBString storageTime;
    signedAt.GetStorageText(storageTime);
    std::vector<uint8_t> message;
    message.reserve(static_cast<size_t>(login.GetLength() + storageTime.GetLength()) + nonceLength);
    // The order login, time, nonce is part of the result: swapping any two gives other digits for
    // the same input.
    message.insert(message.end(), login.GetText(), login.GetText() + login.GetLength());
    message.insert(message.end(), storageTime.GetText(),
                   storageTime.GetText() + storageTime.GetLength());
    message.insert(message.end(), nonce, nonce + nonceLength);

    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    // SHA-256 yields 32 bytes, or 64 digits, and the text takes 32 digits from the first 16 bytes.
    // The length check keeps the loop below from reading past a shorter digest.
    if (HMAC(EVP_sha256(), serverSecret.GetText(), serverSecret.GetLength(), message.data(),
             message.size(), mac, &macLength) == nullptr ||
        macLength * 2 < CElectronicSignature::kSignatureTextLength) {
        return false;
    }
    static const char kDigits[] = "0123456789abcdef";
    char hex[CElectronicSignature::kSignatureTextLength];
    for (int32_t i = 0; i < CElectronicSignature::kSignatureTextLength / 2; ++i) {
        // High half first: a byte 0xA7 becomes "a7".
        hex[2 * i] = kDigits[mac[i] >> 4];
        hex[2 * i + 1] = kDigits[mac[i] & 0x0F];
    }
    // A plain memset on an array about to go out of scope may be optimized away; this call is not.
    OPENSSL_cleanse(mac, sizeof(mac));
    // The digits carry no terminating zero, so the length has to be passed.
    text.AssignBytes(hex, CElectronicSignature::kSignatureTextLength);
    return true;
}

}  // namespace nb_internal

bool MakeElectronicSignatureText(const CNBString& serverSecret, const CNBString& login,
                                 const CHVBaseDateTime& signedAt, CNBString& text) {
    text.Empty();
    // Fresh bytes give the same login two different texts even at the same signing time.
    uint8_t nonce[16];
    if (serverSecret.IsEmpty() || !GetSystemRandomBytes(nonce, sizeof(nonce))) {
        return false;
    }
    return nb_internal::SignatureTextFromNonce(serverSecret, login, signedAt, nonce, sizeof(nonce),
                                               text);
}

// --- CElectronicSignatureList -----------------------------------------------

std::unique_ptr<CElectronicSignature> CElectronicSignatureList::TakeSignature(
    const CNBString& text) {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CElectronicSignature* signature = GetAt(i);
        // A signature text is a credential: compared in constant time.
        if (signature && LinkTokensEqual(signature->GetSignatureText().GetText(), text.GetText())) {
            // Removal shifts the list, which is harmless only because the loop ends here.
            return TakeAt(i);
        }
    }
    return nullptr;
}
