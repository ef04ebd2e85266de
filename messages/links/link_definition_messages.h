#pragma once
// Editing a project's link definitions: the desktop client fetches the whole
// list with the lock 'ldfn' (record id 1) and sends it back (293 to 295);
// the web gateway edits the session's copy page by page (305 to 312): the
// list page (307), the page of one definition (309), the warning that only
// adding and re-ordering are allowed (306) and the end of editing (312).
//
//     CNBRequestRetrieveLinkDefinitionListResp response(request);
//     response.LendDefinitions(&project.GetLinkDefinitions());   // not for editing
//     response.PrepareBuffer();                                  // under the cache lock
//
// Every page carries the two lock flags (holds lock, exclusive) and every
// request of a page sends them back unchanged.

#include <cstdint>
#include <memory>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/lent_objects.h"
#include "messages/message_members.h"
#include "messages/web/web_page_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"

enum : int16_t {
    kMsgTypeRetrieveLinkDefinitionList = 293,
    kMsgTypeUnlockLinkDefinitionList = 294,
    kMsgTypeSaveLinkDefinitionList = 295,
    kMsgTypeWebBeginEditLinkDefinitionList = 305,
    kMsgTypeWebEditLinkDefinitionWarning = 306,
    kMsgTypeWebDispLinkDefinitionList = 307,
    kMsgTypeWebEditLinkDefinitionList = 308,
    kMsgTypeWebDispLinkDefinition = 309,
    kMsgTypeWebEditLinkDefinition = 310,
    kMsgTypeWebViewLinkDefinition = 311,
    kMsgTypeWebEndEditLinkDefinitionList = 312,
};

// The record lock of a project's link definitions, always on record id 1.
inline constexpr int32_t kLockTypeLinkDefinitions = NBKindCode("ldfn");
inline constexpr int32_t kLinkDefinitionsLockRecordId = 1;

// The buttons of the list page (308); any other command has no handler.
enum : int32_t {
    kLinkListCmdRedisplay = 1,
    kLinkListCmdSave = 2,
    kLinkListCmdCancel = 3,
    kLinkListCmdAdd = 4,
    kLinkListCmdEdit = 5,
    kLinkListCmdDelete = 6,
    kLinkListCmdToggleActive = 7,
    kLinkListCmdMoveUp = 8,
    kLinkListCmdMoveDown = 9,
};

// The OK button of the definition page (310); any other leaves the list.
inline constexpr int32_t kLinkDefinitionCmdOk = 1;

// The value codes of the definition page, in reading order on the wire
// (first letter in the lowest byte).
inline constexpr int32_t kLinkValueName = NBWireOrderCode("NAME");
inline constexpr int32_t kLinkValueDescription = NBWireOrderCode("DESC");
inline constexpr int32_t kLinkValueHasParent = NBWireOrderCode("BPAR");
inline constexpr int32_t kLinkValueRestriction = NBWireOrderCode("BRAD");

// 'BRAD': which side restricts the workflow.
enum : int32_t {
    kLinkRestrictionParent = 1,
    kLinkRestrictionChild = 2,
};

// A workflow behaviour the page switches by the presence of its code.
struct NBLinkBehaviorCode {
    int32_t nCode;
    int32_t nRelation;
    int32_t nWorkflowType;
};
inline constexpr NBLinkBehaviorCode kLinkBehaviorCodes[] = {
    {NBWireOrderCode("PPFC"), kLinkRelationParentRestricts, kLinkChildrenClosedBeforeParent},
    {NBWireOrderCode("PCFR"), kLinkRelationParentRestricts, kLinkChildrenStayClosedWithParent},
    {NBWireOrderCode("PCFC"), kLinkRelationChildrenRestrict, kLinkParentClosedBeforeChildren},
    {NBWireOrderCode("PPFR"), kLinkRelationChildrenRestrict, kLinkParentStaysClosedWithChild},
    {NBWireOrderCode("CLIO"), kLinkRelationChildOrder, kLinkChildrenClosedInOrder},
    {NBWireOrderCode("RPIO"), kLinkRelationChildOrder, kLinkChildrenReopenedInReverse},
};

namespace nb_links {

// Holds lock ('ldfn', so the session may edit), exclusive (the session is
// the project's only one).
template <class Ar>
void LockFlags(Ar& ar, bool& holdsLock, bool& exclusive) {
    ar.Byte(holdsLock);
    ar.Byte(exclusive);
}

}  // namespace nb_links

// ---- types 293 to 295 -------------------------------------------------------

// For editing takes the lock and answers a copy the session also keeps.
class CNBRequestRetrieveLinkDefinitionList
    : public CNBRequestWithFlag<kMsgTypeRetrieveLinkDefinitionList> {
public:
    bool GetForEditing() const { return m_bFlag; }
    void SetForEditing(bool on) { m_bFlag = on; }
};

// The list when the session may have it, else the other session's lock.
// Without for editing the server lends the project's own list; a copy made
// for editing, and whatever a response read, the response owns.
class CNBRequestRetrieveLinkDefinitionListResp : public CNBRequestResponse {
public:
    CNBRequestRetrieveLinkDefinitionListResp()
        : CNBRequestResponse(kMsgTypeRetrieveLinkDefinitionList) {}
    explicit CNBRequestRetrieveLinkDefinitionListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return NBAnyLent(m_definitions, m_lock); }

    // The session now holds the project exclusively.
    bool GetExclusive() const { return m_bExclusive; }
    void SetExclusive(bool exclusive) { m_bExclusive = exclusive; }
    // Travels; the issue server leaves it 0.
    bool GetSecondFlag() const { return m_bSecondFlag; }
    const CLinkDefinitionList* GetDefinitions() const { return m_definitions.Get(); }
    void LendDefinitions(const CLinkDefinitionList* list) { m_definitions.Lend(list); }
    void SetDefinitions(std::unique_ptr<CLinkDefinitionList> list) {
        m_definitions.Own(std::move(list));
    }
    std::unique_ptr<CLinkDefinitionList> ReleaseDefinitions() { return m_definitions.Release(); }
    const CRecordLock* GetLock() const { return m_lock.Get(); }
    void SetLock(std::unique_ptr<CRecordLock> lock) { m_lock.Own(std::move(lock)); }
    std::unique_ptr<CRecordLock> ReleaseLock() { return m_lock.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bExclusive);
        ar.Byte(m_bSecondFlag);
        ar.Optional(m_definitions);
        ar.Optional(m_lock);
    }

private:
    bool m_bExclusive = false;
    bool m_bSecondFlag = false;
    NBHeld<CLinkDefinitionList> m_definitions;
    NBHeld<CRecordLock> m_lock;
};

// Drops the session's copy and releases the lock and the exclusive hold.
using CNBRequestUnlockLinkDefinitionList =
    CNBRequestWithoutMembers<kMsgTypeUnlockLinkDefinitionList>;

// The edited list, which the session takes over from the request.
class CNBRequestSaveLinkDefinitionList : public CNBRequest {
public:
    CNBRequestSaveLinkDefinitionList() : CNBRequest(kMsgTypeSaveLinkDefinitionList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    const CLinkDefinitionList* GetDefinitions() const { return m_definitions.Get(); }
    void SetDefinitions(std::unique_ptr<CLinkDefinitionList> list) {
        m_definitions.Own(std::move(list));
    }
    std::unique_ptr<CLinkDefinitionList> ReleaseDefinitions() { return m_definitions.Release(); }
    // The caller keeps the list.
    void LendDefinitions(const CLinkDefinitionList* list) { m_definitions.Lend(list); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_definitions);
    }

private:
    NBHeld<CLinkDefinitionList> m_definitions;
};

// ---- web requests -----------------------------------------------------------

// Edit asks for the lock.
class CNBReqWebBeginEditLinkDefinitionList
    : public CNBRequestWithFlag<kMsgTypeWebBeginEditLinkDefinitionList> {
public:
    bool GetEdit() const { return m_bFlag; }
    void SetEdit(bool edit) { m_bFlag = edit; }
};

// A command on the definition at a place (1-based, deleted ones counted; 0
// a new one), with the lock flags as the page received them.
class CNBLinkDefinitionPageRequest : public CNBRequest {
public:
    bool IsValid() override { return true; }

    int32_t GetCommand() const { return m_nCommand; }
    void SetCommand(int32_t command) { m_nCommand = command; }
    int32_t GetPlace() const { return m_nPlace; }
    void SetPlace(int32_t place) { m_nPlace = place; }
    bool GetHoldsLock() const { return m_bHoldsLock; }
    bool GetExclusive() const { return m_bExclusive; }
    void SetLockFlags(bool holdsLock, bool exclusive) {
        m_bHoldsLock = holdsLock;
        m_bExclusive = exclusive;
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nCommand);
        ar.Long(m_nPlace);
        nb_links::LockFlags(ar, m_bHoldsLock, m_bExclusive);
    }

protected:
    explicit CNBLinkDefinitionPageRequest(int16_t type) : CNBRequest(type) {}
    void ResetPageMembers() {
        m_nCommand = 0;
        m_nPlace = 0;
        m_bHoldsLock = false;
        m_bExclusive = false;
    }

private:
    int32_t m_nCommand = 0;
    int32_t m_nPlace = 0;
    bool m_bHoldsLock = false;
    bool m_bExclusive = false;
};

// The buttons of the list page (kLinkListCmd...).
class CNBReqWebEditLinkDefinitionList : public CNBLinkDefinitionPageRequest {
public:
    CNBReqWebEditLinkDefinitionList()
        : CNBLinkDefinitionPageRequest(kMsgTypeWebEditLinkDefinitionList) {}

    bool Init() override {
        ResetPageMembers();
        return true;
    }
    NB_MESSAGE_IO
};

// OK or Cancel of the definition page, with the page's values (the value
// codes above).
class CNBReqWebEditLinkDefinition : public CNBLinkDefinitionPageRequest {
public:
    CNBReqWebEditLinkDefinition() : CNBLinkDefinitionPageRequest(kMsgTypeWebEditLinkDefinition) {}

    bool Init() override;
    NB_MESSAGE_IO

    CNBDropdownData& GetValues() { return m_values; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBLinkDefinitionPageRequest::Members(ar);
        NBFreshList(ar, m_values);
    }

private:
    CNBDropdownData m_values;
};

// A read-only page of the project's definition with this record id.
class CNBReqWebViewLinkDefinition : public CNBRequestWithLong<kMsgTypeWebViewLinkDefinition> {
public:
    CNBReqWebViewLinkDefinition() { m_nValue = -1; }
    bool Init() override {
        m_nValue = -1;
        return true;
    }

    int32_t GetDefinitionId() const { return m_nValue; }
    void SetDefinitionId(int32_t id) { m_nValue = id; }
};

// ---- web pages --------------------------------------------------------------

// Only adding and re-ordering while other users are logged on.
class CNBReqWebEditLinkDefinitionWarningResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {kMsgTypeWebEditLinkDefinitionWarning,
                                           kMsgTypeWebBeginEditLinkDefinitionList};

    CNBReqWebEditLinkDefinitionWarningResp()
        : CNBWebPageResponse(kMsgTypeWebEditLinkDefinitionWarning, kAnswers) {}
    explicit CNBReqWebEditLinkDefinitionWarningResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebEditLinkDefinitionWarning, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CNBString& GetWarning() { return m_strWarning; }
    bool GetHoldsLock() const { return m_bHoldsLock; }
    bool GetExclusive() const { return m_bExclusive; }
    void SetLockFlags(bool holdsLock, bool exclusive) {
        m_bHoldsLock = holdsLock;
        m_bExclusive = exclusive;
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strWarning);
        nb_links::LockFlags(ar, m_bHoldsLock, m_bExclusive);
    }

private:
    CNBString m_strWarning;
    bool m_bHoldsLock = false;
    bool m_bExclusive = false;
};

// The list page: the definitions not deleted (item id = place), the place
// worked on selected; without the lock, who holds it and since when.
class CNBReqWebDispLinkDefinitionListResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {
        kMsgTypeWebDispLinkDefinitionList, kMsgTypeWebBeginEditLinkDefinitionList,
        kMsgTypeWebEditLinkDefinitionList, kMsgTypeWebEditLinkDefinition};

    CNBReqWebDispLinkDefinitionListResp()
        : CNBWebPageResponse(kMsgTypeWebDispLinkDefinitionList, kAnswers) {}
    explicit CNBReqWebDispLinkDefinitionListResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebDispLinkDefinitionList, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    CNBDropdownData& GetDefinitions() { return m_definitions; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    bool GetHoldsLock() const { return m_bHoldsLock; }
    bool GetExclusive() const { return m_bExclusive; }
    void SetLockFlags(bool holdsLock, bool exclusive) {
        m_bHoldsLock = holdsLock;
        m_bExclusive = exclusive;
    }
    CNBString& GetLockDescription() { return m_strLockDescription; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBFreshList(ar, m_fieldDisplayNames);
        NBFreshList(ar, m_definitions);
        ar.Short(m_nFeatureFlags);
        nb_links::LockFlags(ar, m_bHoldsLock, m_bExclusive);
        ar.Text(m_strLockDescription);
    }

private:
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    CNBDropdownData m_definitions;
    int16_t m_nFeatureFlags = 0;
    bool m_bHoldsLock = false;
    bool m_bExclusive = false;
    CNBString m_strLockDescription;
};

// The page of one definition; place 0 for a new one or one opened by 311.
class CNBReqWebDispLinkDefinitionResp : public CNBWebPageResponse {
public:
    // Not its own type id.
    static constexpr int16_t kAnswers[] = {kMsgTypeWebEditLinkDefinitionList,
                                           kMsgTypeWebViewLinkDefinition};

    CNBReqWebDispLinkDefinitionResp()
        : CNBWebPageResponse(kMsgTypeWebDispLinkDefinition, kAnswers) {}
    explicit CNBReqWebDispLinkDefinitionResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebDispLinkDefinition, kAnswers, request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    int32_t GetPlace() const { return m_nPlace; }
    void SetPlace(int32_t place) { m_nPlace = place; }
    bool GetHoldsLock() const { return m_bHoldsLock; }
    bool GetExclusive() const { return m_bExclusive; }
    void SetLockFlags(bool holdsLock, bool exclusive) {
        m_bHoldsLock = holdsLock;
        m_bExclusive = exclusive;
    }
    CLinkDefinition& GetDefinition() { return m_definition; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        ar.Long(m_nPlace);
        nb_links::LockFlags(ar, m_bHoldsLock, m_bExclusive);
        ar.Record(m_definition);
    }

private:
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    int32_t m_nPlace = 0;
    bool m_bHoldsLock = false;
    bool m_bExclusive = false;
    CLinkDefinition m_definition;
};

// Editing ended (saved or cancelled).
class CNBReqWebEndEditLinkDefinitionListResp : public CNBWebPageResponse {
public:
    static constexpr int16_t kAnswers[] = {kMsgTypeWebEditLinkDefinitionList};

    CNBReqWebEndEditLinkDefinitionListResp()
        : CNBWebPageResponse(kMsgTypeWebEndEditLinkDefinitionList, kAnswers) {}
    explicit CNBReqWebEndEditLinkDefinitionListResp(const CNBRequest& request)
        : CNBWebPageResponse(kMsgTypeWebEndEditLinkDefinitionList, kAnswers, request) {}

    bool Init() override { return true; }
    NB_MESSAGE_IO
};
