/*
 * Ties the members of state, event, transition and link records to the columns of their rows. One
 * Columns function per table serves both directions: it copies members into locals, passes each
 * local with its column to the archive and, when Ar::kReading is set, gives the locals back to the
 * record. CCbDbTblWorkflowRows adds the id range, the parent tag and the column groups that
 * several tables share. A new column usually needs all three steps, the copy, the archive call and
 * the setter, or its value is lost in one direction.
 */
#pragma once
// The native workflow and link tables (server/tables/workflow_tables.h), each
// a member list over its description. The records keep most members behind
// accessors, so a walk goes through copies and a read hands them back through
// the setters: an order read that differs from the record's marks it modified.

#include <cstdint>

#include "common/time/date_time.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/workflow/workflow_records.h"
#include "server/codebase/cb_row_archive.h"
#include "server/tables/workflow_tables.h"

// A table of records of class R whose description may narrow the record-id
// range (kMinRecordId, kMaxRecordId) and may name a parent tag (kParentTag):
// the rows of one parent are found through it, rows marked deleted passed over.
template <class D>
constexpr int32_t CbWorkflowParentTag() {
    // The test is made at compile time, so a description without kParentTag still compiles. A
    // misspelt tag name in a description would likewise give -1 and no compile error.
    if constexpr (requires { D::kParentTag; }) {
        return D::kParentTag;
    } else {
        return -1;  // no such tag: the parent seeks answer false
    }
}

// Table is the deriving class itself: each class below passes its own name. The parent tag goes to
// the base as a template argument and so is fixed per table at compile time.
template <class D, class R, class Table>
class CCbDbTblWorkflowRows : public CCbDbTblParentRows<D, R, Table, CbWorkflowParentTag<D>()> {
public:
    CCbDbTblWorkflowRows() {
        // Only the minimum is tested. A description that names kMinRecordId must also name
        // kMaxRecordId, or this does not compile; one that names only the maximum keeps the range
        // set by the base.
        if constexpr (requires { D::kMinRecordId; }) {
            // The this-> is needed because the base depends on template parameters, so a bare
            // member name would not be looked up there.
            this->m_nMinRecId = D::kMinRecordId;
            this->m_nMaxRecId = D::kMaxRecordId;
        }
    }

protected:
    // An order column: a read goes through the record's order setter.
    template <class Ar>
    static void OrderColumn(Ar& ar, int32_t column, COrderedItemWithDBRecordID& r) {
        // The column is a parameter because its name differs by table: Order, LinkOrder or
        // HistOrder. For example, a record with order 3 that reads a 5 is marked modified by the
        // setter, while one that reads a 3 is not.
        int32_t order = r.GetOrder();
        ar.Long(column, order);
        if constexpr (Ar::kReading) {
            r.SetOrder(order);
        }
    }
    // The record type, name, description, active flag and order that states
    // and events share.
    template <class Ar>
    static void DefinitionColumns(Ar& ar, CWorkflowDefinition& r) {
        // The column names are taken from D, so a description used with this function must have
        // all five of them. The body is only compiled for tables that call it, which lets the
        // other tables do without these columns.
        int32_t recordType = r.GetRecordType();
        CNBString name(r.GetName());
        CNBString description(r.GetDescription());
        bool active = r.IsActive();
        ar.Long(D::EntityType, recordType);
        ar.Text(D::Name, name);
        ar.Text(D::Desc, description);
        ar.Byte(D::Active, active);
        // On a read this sets the order at once, before the record type, name, description and
        // active flag are set below.
        OrderColumn(ar, D::Order, r);
        if constexpr (Ar::kReading) {
            r.SetRecordType(recordType);
            r.SetName(name.GetText());
            r.SetDescription(description.GetText());
            r.SetActive(active);
        }
    }
};

class CbDbTblStateDefinitions : public CCbDbTblWorkflowRows<CStateDefinitionsDesc, CStateDefinition,
                                                            CbDbTblStateDefinitions> {
public:
    using D = CStateDefinitionsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CStateDefinition& r) {
        DefinitionColumns(ar, r);
        // Attribute and multi-assign rule go through Short and are held in 16-bit locals to match;
        // the flag between them goes through Byte from a bool.
        int16_t attribute = r.GetStateAttribute();
        bool onlyAssigned = r.IsOnlyAssignedUsers();
        int16_t multiRule = r.GetMultiAssignRule();
        ar.Short(D::Attrib, attribute);
        ar.Byte(D::OnlyAssign, onlyAssigned);
        ar.Short(D::MultiRule, multiRule);
        if constexpr (Ar::kReading) {
            r.SetStateAttribute(attribute);
            r.SetOnlyAssignedUsers(onlyAssigned);
            r.SetMultiAssignRule(multiRule);
        }
    }
};

class CbDbTblEventDefinitions : public CCbDbTblWorkflowRows<CEventDefinitionsDesc, CEventDefinition,
                                                            CbDbTblEventDefinitions> {
public:
    using D = CEventDefinitionsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CEventDefinition& r) {
        // The icon first: its name is written only when its bytes were.
        CNBString icon;
        CNBString iconName(r.GetIcon().GetName());
        // Image data may contain zero bytes, so it is passed with its size and not as
        // zero-terminated text. On a read this step is skipped and icon starts out empty, ready
        // for what MemoBytes delivers.
        if constexpr (!Ar::kReading) {
            const CNBBitmap& image = r.GetIcon();
            icon.AssignBytes(reinterpret_cast<const char*>(image.GetData()), image.GetSize());
        }
        ar.MemoBytes(D::EventIcon, icon);
        // A read takes the name whatever the state of the archive. Ok() is known only at run time,
        // so this is a plain if and not an if constexpr.
        if (Ar::kReading || ar.Ok()) {
            ar.Text(D::EvtIconNm, iconName);
        }

        DefinitionColumns(ar, r);
        bool informational = r.IsInformational();
        bool attachments = r.IsAllowAttachments();
        bool timeTracking = r.IsTimeTracking();
        int16_t timeOption = r.GetTimeTrackingOption();
        int16_t assignEffect = r.GetAssignmentEffect();
        CNBString quickLinkIcon(r.GetQuickLinkIconPath());
        bool includeIcon = r.IsIncludeEventIcon();
        bool releaseNotes = r.IsIncludeInReleaseNotes();
        ar.Byte(D::Inform, informational);
        ar.Byte(D::AllowAttch, attachments);
        ar.Byte(D::TimeTrk, timeTracking);
        ar.Short(D::TimeTrkOpt, timeOption);
        ar.Short(D::AssignEff, assignEffect);
        // The record's own list is passed and not a copy, which is why the reading block below has
        // no setter for it. The last argument bounds the length of the list's text.
        ar.IdList(D::RsltStates, r.GetResultingStates(), CbIdListForm::kBlank,
                  CTblGeneric::kMaxIdListTextLength);
        ar.Text(D::QkLinkIcon, quickLinkIcon);
        ar.Byte(D::IncEvtIcon, includeIcon);
        ar.Byte(D::EvtIncRel, releaseNotes);
        if constexpr (Ar::kReading) {
            r.SetInformational(informational);
            r.SetAllowAttachments(attachments);
            r.SetTimeTracking(timeTracking);
            r.SetTimeTrackingOption(timeOption);
            r.SetAssignmentEffect(assignEffect);
            r.SetQuickLinkIconPath(quickLinkIcon.GetText());
            r.SetIncludeEventIcon(includeIcon);
            r.SetIncludeInReleaseNotes(releaseNotes);
            // Called even when the memo was empty: the image is then freed, so a record object
            // used again does not keep the picture of an earlier row.
            SetIconBytes(r.GetIcon(), icon);
            r.GetIcon().SetName(iconName.GetText());
        }
    }

private:
    // The length of bytes, not a terminating zero, decides how much is allocated and copied. A
    // length of 0 frees the image, and if Allocate fails nothing is copied.
    static void SetIconBytes(CNBBitmap& image, const CNBString& bytes);
};

class CbDbTblTransitions
    : public CCbDbTblWorkflowRows<CTransitionsDesc, CTransition, CbDbTblTransitions> {
public:
    using D = CTransitionsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CTransition& r) {
        int32_t recordType = r.GetRecordType();
        int32_t stateId = r.GetStateId();
        bool isDefault = r.IsDefault();
        ar.Long(D::EntityType, recordType);
        ar.Long(D::StateRecID, stateId);
        ar.Byte(D::IsDefault, isDefault);
        // Both lists are passed directly, as in the event table, so a read needs no setters for
        // them. They share a length limit of their own, kTransitionIdListLength, and not the one
        // used for an event's resulting states.
        ar.IdList(D::EventIDs, r.GetAllowedEvents(), CbIdListForm::kBlank, kTransitionIdListLength);
        ar.IdList(D::RsltStPrty, r.GetPriorities(), CbIdListForm::kBlank, kTransitionIdListLength);
        if constexpr (Ar::kReading) {
            r.SetRecordType(recordType);
            r.SetStateId(stateId);
            r.SetDefault(isDefault);
        }
    }
};

class CCbDbTblLinkDefinition
    : public CCbDbTblWorkflowRows<CLinkDefinitionDesc, CLinkDefinition, CCbDbTblLinkDefinition> {
public:
    using D = CLinkDefinitionDesc;

    template <class Ar>
    static void Columns(Ar& ar, CLinkDefinition& r) {
        CNBString name(r.GetName());
        CNBString description(r.GetDescription());
        bool hasParent = r.HasParent();
        bool active = r.IsActive();
        // On a read the order is set here, ahead of the name, description and flags.
        OrderColumn(ar, D::LinkOrder, r);
        ar.Text(D::LinkName, name);
        ar.Text(D::LinkCommnt, description);
        ar.Byte(D::LinkParent, hasParent);
        ar.Byte(D::LinkActive, active);
        if constexpr (Ar::kReading) {
            r.SetName(name);
            r.SetDescription(description);
            // The flag is read from the record itself but set on its behaviors object, the one
            // setter here that takes this detour.
            r.GetBehaviors().SetHasParent(hasParent);
            r.SetActive(active);
        }
    }
};

class CCbDbTblLinkWorkflow
    : public CCbDbTblWorkflowRows<CLinkWorkflowDesc, CLinkWorkflowBehavior, CCbDbTblLinkWorkflow>,
      public CLinkWorkflowTblGeneric {
public:
    using D = CLinkWorkflowDesc;

    // The definition id comes from the write's context.
    template <class Ar>
    static void Columns(Ar& ar, CLinkWorkflowBehavior& r) {
        // On a read the id is given back to the record below, unlike the owner of a notify rule,
        // which its table reads and drops.
        int32_t definitionId = r.GetLinkDefinitionID();
        // Relation and type are narrowed to 16 bits without a check, so their values must lie
        // between -32768 and 32767. A value of 40000 would be stored as -25536.
        int16_t relation = static_cast<int16_t>(r.GetRelation());
        int16_t option = static_cast<int16_t>(r.GetType());
        ar.Long(D::LkDefID, ar.Context1(definitionId));
        ar.Short(D::LinkRltn, relation);
        ar.Short(D::LinkOption, option);
        if constexpr (Ar::kReading) {
            r.SetLinkDefinitionID(definitionId);
            r.SetRelation(relation);
            r.SetType(option);
        }
    }

    int32_t GetLinkDefID() override;
};

class CCbDbTblLinks : public CCbDbTblWorkflowRows<CLinksDesc, CLink, CCbDbTblLinks> {
public:
    using D = CLinksDesc;

    // The record id reaches the link's items through CLink::SetRecordID; the
    // items and history are rows of their own tables.
    template <class Ar>
    static void Columns(Ar& ar, CLink& r) {
        int32_t definitionId = r.GetDefinitionID();
        int32_t status = r.GetStatus();
        CNBString comment(r.GetComment());
        ar.Long(D::LinkDefID, definitionId);
        ar.Long(D::LinkStatus, status);
        ar.Text(D::LinkCommnt, comment);
        if constexpr (Ar::kReading) {
            r.SetDefinitionID(definitionId);
            // The stored status is reduced to a yes or no: whatever differs from kLinkStatusBroken
            // counts as not broken, and the exact number is not handed to the record.
            r.SetBroken(status == kLinkStatusBroken);
            r.SetComment(comment.GetText());
        }
    }
};

class CCbDbTblLinkItem : public CCbDbTblWorkflowRows<CLinkItemDesc, CLinkedItem, CCbDbTblLinkItem> {
public:
    using D = CLinkItemDesc;

    // The link id comes from the write's context.
    template <class Ar>
    static void Columns(Ar& ar, CLinkedItem& r) {
        int32_t linkId = r.GetLinkId();
        // Type and id belong together and are read and set as a pair; changing only one of them
        // would make the row name a different item.
        int32_t itemType = r.GetItemType();
        int32_t itemId = r.GetItemID();
        ar.Long(D::LinkID, ar.Context1(linkId));
        // Keeps the item's position in LinkOrder. Being an order column, it is set on the record
        // here and has no line in the reading block.
        OrderColumn(ar, D::LinkOrder, r);
        ar.Long(D::EntityType, itemType);
        ar.Long(D::EntityID, itemId);
        if constexpr (Ar::kReading) {
            r.SetLinkId(linkId);
            r.SetItemType(itemType);
            r.SetItemID(itemId);
        }
    }
};

class CCbDbTblLinkHistory
    : public CCbDbTblWorkflowRows<CLinkHistoryDesc, CLinkHistoryItem, CCbDbTblLinkHistory> {
public:
    using D = CLinkHistoryDesc;

    // The link id comes from the write's context; a blank date reads unset.
    template <class Ar>
    static void Columns(Ar& ar, CLinkHistoryItem& r) {
        int32_t linkId = r.GetLinkId();
        // Unlike the other locals, this one is not filled from the record on a read. Otherwise a
        // blank column could leave the record's earlier date standing as if it had been read.
        CHVDateTime when;
        if constexpr (!Ar::kReading) {
            when = r.GetDate();
        }
        CNBString firstName(r.GetFirstName());
        CNBString lastName(r.GetLastName());
        CNBString info(r.GetInfo());
        ar.Long(D::LinkID, ar.Context1(linkId));
        OrderColumn(ar, D::HistOrder, r);
        ar.DateTime(D::HistDate, when);
        ar.Text(D::FirstName, firstName);
        ar.Text(D::LastName, lastName);
        ar.Text(D::HistInfo, info);
        if constexpr (Ar::kReading) {
            r.SetLinkId(linkId);
            // Runs for an unset date too, which clears a date the record held before.
            r.SetDate(when);
            r.SetFirstName(firstName.GetText());
            r.SetLastName(lastName.GetText());
            r.SetInfo(info.GetText());
        }
    }
};
