#pragma once
// An electronic signature: the server accepts a user's signature, keeps it in
// the session's list and answers a copy; the client sends that copy along
// with the change it signs, and the server takes the match out of the list.
//
//     CNBString text;
//     if (MakeElectronicSignatureText(secret, login, signedAt, text)) {
//         signature.SetSignatureText(text);
//     }
//
// The number after the third text is the completion flag (1 once the
// signature step has been passed; the server's audit log reads it as the
// change's source); the reserved number after it is the kind of operation
// signed (2 event, 3 renumber, 4 bulk change, 5 merge, 6 duplicate, 7 delete,
// 8 history deletion, 10 and 11 XML and text import, 12 bug files, 16 assign
// numbers).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

// Kinds of operation a signature is given for (reserved B).
enum : int32_t {
    kSignedOperationEvent = 2,
    kSignedOperationRenumber = 3,
    kSignedOperationBulkChange = 4,
    kSignedOperationMerge = 5,
    kSignedOperationDuplicate = 6,
    kSignedOperationDelete = 7,
    kSignedOperationHistoryDeletion = 8,
    kSignedOperationXmlImport = 10,
    kSignedOperationTextImport = 11,
    kSignedOperationBugFiles = 12,
    kSignedOperationAssignNumbers = 16,
};

class CElectronicSignature {
public:
    static constexpr int32_t kSignatureTextLength = 32;

    CElectronicSignature() = default;
    virtual ~CElectronicSignature() = default;
    CElectronicSignature(const CElectronicSignature&) = default;
    CElectronicSignature& operator=(const CElectronicSignature&) = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        NBDateMember(ar, m_dateSigned);
        ar.Text(m_strSignatureText);
        ar.Long(m_nRecordKind);
        ar.Long(m_nRecord);
        ar.Text(m_strSigner);
        ar.Text(m_strMeaning);
        ar.Long(m_nCompletionFlag);
        ar.Long(m_nReservedB);
    }

    // A copy made through the wire form. With renewDate the copy's signing
    // time is set to now (the server answers such a copy); otherwise it is
    // the original's. Null when no copy can be made.
    std::unique_ptr<CElectronicSignature> CreateCopy(bool renewDate) const;

    const CHVDateTime& GetDateSigned() const { return m_dateSigned; }
    void SetDateSigned(const CHVBaseDateTime& when) { m_dateSigned.Assign(when); }
    const CNBString& GetSignatureText() const { return m_strSignatureText; }
    void SetSignatureText(const char* text) { m_strSignatureText.Assign(text); }
    int32_t GetRecordKind() const { return m_nRecordKind; }
    void SetRecordKind(int32_t kind) { m_nRecordKind = kind; }
    int32_t GetRecord() const { return m_nRecord; }
    void SetRecord(int32_t record) { m_nRecord = record; }
    const CNBString& GetSigner() const { return m_strSigner; }
    void SetSigner(const char* login) { m_strSigner.Assign(login); }
    const CNBString& GetMeaning() const { return m_strMeaning; }
    void SetMeaning(const char* meaning) { m_strMeaning.Assign(meaning); }
    // 1 once the signature step has been passed.
    int32_t GetCompletionFlag() const { return m_nCompletionFlag; }
    void SetCompletionFlag(int32_t value) { m_nCompletionFlag = value; }
    int32_t GetReservedB() const { return m_nReservedB; }
    void SetReservedB(int32_t value) { m_nReservedB = value; }

    // Member for member.
    bool IsSameAs(const CElectronicSignature& other) const;

private:
    CHVDateTime m_dateSigned;
    CNBString m_strSignatureText;
    int32_t m_nRecordKind = 0;
    int32_t m_nRecord = -1;
    CNBString m_strSigner;
    CNBString m_strMeaning;
    int32_t m_nCompletionFlag = 0;
    int32_t m_nReservedB = 0;
};

// A signature text nobody without the server's secret can recompute: 32
// lower-case hexadecimal digits of HMAC-SHA256 keyed with the secret over the
// signer's login, the signing time in storage form and 16 fresh random
// bytes. Same length and alphabet as the digest peers expect. False, and an
// empty text, for an empty secret or when the random source fails.
bool MakeElectronicSignatureText(const CNBString& serverSecret, const CNBString& login,
                                 const CHVBaseDateTime& signedAt, CNBString& text);

namespace nb_internal {
// The maker with a given nonce, so tests can check it against known values.
bool SignatureTextFromNonce(const CNBString& serverSecret, const CNBString& login,
                            const CHVBaseDateTime& signedAt, const uint8_t* nonce,
                            size_t nonceLength, CNBString& text);
}  // namespace nb_internal

// Owned signatures in insertion order.
class CElectronicSignatureList : public NBOwningList<CElectronicSignature> {
public:
    CElectronicSignatureList() = default;

    // Ownership passes to the list; false for null.
    bool AddSignature(std::unique_ptr<CElectronicSignature> signature) {
        return Append(std::move(signature));
    }
    // The first signature whose text equals the text byte for byte (in a
    // time that does not depend on the characters), taken out of the list;
    // null when none matches.
    std::unique_ptr<CElectronicSignature> TakeSignature(const CNBString& text);
};
