#pragma once
// Whole item lists and value lists: fetching a list (64), fetching and saving
// the editable values of a pop-up field (65, 66), and duplicating records
// (31; the request form deleting records shares).
//
//     CNBRequestGetItemToZazizListResp response(request);
//     response.LendList(kItemKindDefect, &cachedIssues);   // the cache keeps it
//     response.PrepareBuffer();                            // under the cache lock

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/adv_dynamic_array.h"
#include "common/held_object.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "model/fields/field_item_name.h"
#include "model/items/electronic_signature.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"

enum : int16_t {
    kMsgTypeDuplicateRecords = 31,
    kMsgTypeGetItemToZazizList = 64,
    kMsgTypeGetFieldItemNameEditObjList = 65,
    kMsgTypeSaveFieldItemNameEditObjList = 66,
};

// The list class a received item list of the kind is read into; null for a
// kind without one, whose list is not read.
std::unique_ptr<CItemToZazizList> MakeItemListForKind(int32_t kind);

// A list kind, the ids of the records it names and, when the project asks
// for one, the electronic signature that allows the change.
class CNBRecordSelectionRequest : public CNBRequest {
public:
    explicit CNBRecordSelectionRequest(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    CAdvDynamicArray& GetIds() { return m_ids; }
    const CElectronicSignature* GetSignature() const { return m_signature.Get(); }
    void SetSignature(std::unique_ptr<CElectronicSignature> signature) {
        m_signature.Own(std::move(signature));
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.List(&m_ids);
        ar.Optional(m_signature);
    }

private:
    int32_t m_nKind = 0;
    CAdvDynamicArray m_ids{4};
    NBHeld<CElectronicSignature> m_signature;
};

class CNBRequestDuplicateRecords : public CNBRecordSelectionRequest {
public:
    CNBRequestDuplicateRecords() : CNBRecordSelectionRequest(kMsgTypeDuplicateRecords) {}
};

class CNBRequestGetItemToZazizList : public CNBRequest {
public:
    CNBRequestGetItemToZazizList() : CNBRequest(kMsgTypeGetItemToZazizList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    // A list kind or a value-list code.
    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    // Empty: the whole list.
    CAdvDynamicArray& GetIds() { return m_ids; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.List(&m_ids);
    }

private:
    int32_t m_nKind = 0;
    CAdvDynamicArray m_ids{4};
};

// The list is the session's cached one (lent) or a list made for the answer
// (owned); a read response owns the list it made.
class CNBRequestGetItemToZazizListResp : public CNBRequestResponse {
public:
    CNBRequestGetItemToZazizListResp() : CNBRequestResponse(kMsgTypeGetItemToZazizList) {}
    explicit CNBRequestGetItemToZazizListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_list && !m_list.IsOwned(); }

    // The kind of the list that follows; 0 for none. A received kind without
    // a list class keeps its value and holds no list.
    int32_t GetKind() const { return m_nKind; }
    const CItemToZazizList* GetList() const { return m_list.Get(); }
    // The owned list, handed over; null when lent or none.
    std::unique_ptr<CItemToZazizList> ReleaseList() { return m_list.Release(); }
    // A null list sends none (kind 0).
    void LendList(int32_t kind, const CItemToZazizList* list);
    void OwnList(int32_t kind, std::unique_ptr<CItemToZazizList> list);

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Kind(m_nKind,
                {NBKindCode("comp"), NBKindCode("fres"), NBKindCode("prio"), NBKindCode("prod"),
                 NBKindCode("reso"), NBKindCode("rpro"), NBKindCode("sevr"), NBKindCode("stat"),
                 NBKindCode("type"), NBKindCode("usta"), kItemKindCustomer, kItemKindUser,
                 kItemKindDefect, kItemKindDefectFilter, kItemKindReport, kItemKindSystem,
                 kItemKindTask, kItemKindUserGroup});
        if constexpr (Ar::kReading) {
            m_list.Reset();
        }
        if (!NBGuardedBy(ar, m_nKind)) {
            return;
        }
        if constexpr (Ar::kReading) {
            // Another kind's list is left unread, not refused.
            std::unique_ptr<CItemToZazizList> made = MakeItemListForKind(m_nKind);
            if (!made) {
                return;
            }
            ar.Chosen(m_list, [&made] { return std::move(made); });
        } else if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            if (!WritePeopleForClient(ar.Buffer())) {
                ar.Chosen(m_list, [] { return std::unique_ptr<CItemToZazizList>(); });
            }
        } else {
            ar.Chosen(m_list, [] { return std::unique_ptr<CItemToZazizList>(); });
        }
    }

private:
    // Users and customers go in their client form, so stored passwords stay
    // on the server; false for any other list.
    bool WritePeopleForClient(CNBReqBuffer& buffer) const;

    int32_t m_nKind = 0;
    NBHeld<CItemToZazizList> m_list;
};

class CNBRequestGetFieldItemNameEditObjList
    : public CNBRequestWithLong<kMsgTypeGetFieldItemNameEditObjList> {
public:
    int32_t GetCode() const { return m_nValue; }
    void SetCode(int32_t code) { m_nValue = code; }
};

// A value-list code and, when not 0, the editable values of that list.
class CNBEditValueList {
public:
    int32_t GetCode() const { return m_nCode; }
    const CFieldItemNameEditObjList* GetList() const { return m_list.Get(); }
    CFieldItemNameEditObjList* GetOwnedList() const { return m_list.GetOwned(); }
    // A null list sends none (code 0).
    void SetList(int32_t code, std::unique_ptr<CFieldItemNameEditObjList> list);
    // Sends the caller's list, which must outlive the message.
    void LendList(int32_t code, const CFieldItemNameEditObjList* list) {
        m_nCode = list != nullptr ? code : 0;
        m_list.Lend(list);
    }
    std::unique_ptr<CFieldItemNameEditObjList> ReleaseList() { return m_list.Release(); }
    void Reset() { SetList(0, nullptr); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nCode);
        if constexpr (Ar::kReading) {
            m_list.Reset();
        }
        if (NBGuardedBy(ar, m_nCode)) {
            ar.Object(m_list);
        }
    }

private:
    int32_t m_nCode = 0;
    NBHeld<CFieldItemNameEditObjList> m_list;
};

// The values when the session got the lock, else the other session's lock.
class CNBRequestGetFieldItemNameEditObjListResp : public CNBRequestResponse {
public:
    CNBRequestGetFieldItemNameEditObjListResp()
        : CNBRequestResponse(kMsgTypeGetFieldItemNameEditObjList) {}
    explicit CNBRequestGetFieldItemNameEditObjListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    // Set only for the project's only session: then each value says whether
    // records use it; otherwise every value is marked used.
    bool GetExactUseMarks() const { return m_bExactUseMarks; }
    void SetExactUseMarks(bool exact) { m_bExactUseMarks = exact; }
    CNBEditValueList& GetValues() { return m_values; }
    const CRecordLock* GetLock() const { return m_lock.Get(); }
    void SetLock(std::unique_ptr<CRecordLock> lock) { m_lock.Own(std::move(lock)); }
    std::unique_ptr<CRecordLock> ReleaseLock() { return m_lock.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bExactUseMarks);
        m_values.Members(ar);
        ar.Optional(m_lock);
    }

private:
    bool m_bExactUseMarks = false;
    CNBEditValueList m_values;
    NBHeld<CRecordLock> m_lock;
};

class CNBRequestSaveFieldItemNameEditObjList : public CNBRequest {
public:
    CNBRequestSaveFieldItemNameEditObjList() : CNBRequest(kMsgTypeSaveFieldItemNameEditObjList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    CNBEditValueList& GetValues() { return m_values; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        m_values.Members(ar);
    }

private:
    CNBEditValueList m_values;
};
