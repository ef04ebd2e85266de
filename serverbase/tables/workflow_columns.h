/*
 * Carries each record between its members and its table's columns with a single function for both
 * directions. A `Columns` function gives the archive a column number from the table's descriptor
 * together with a local holding the member; under `Ar::kReading` the locals then go back into the
 * record. States and events share `WorkflowDefinitionColumns`, and tables with an order column go
 * through `WorkflowOrderColumn`. ProjectID and idRecord are not walked here, so whoever calls
 * `Columns` has to deal with them.
 */
#pragma once
// The member lists of the workflow and link tables (workflow_tables.h), one
// for both back ends. The records keep most members behind accessors, so a
// walk goes through copies and a read hands them back through the setters:
// an order read that differs from the record's marks it modified.

#include <cstdint>
#include <cstring>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/workflow/workflow_records.h"
#include "serverbase/tables/workflow_tables.h"


// An order column: a read goes through the record's order setter.
template <class Ar>
void WorkflowOrderColumn(Ar& ar, int32_t column, COrderedItemWithDBRecordID& r) {
    // The local starts with the record's own order, so a column the archive leaves alone hands the
    // same value back to the setter.
    int32_t order = r.GetOrder();
    ar.Long(column, order);
    if constexpr (Ar::kReading) {
        r.SetOrder(order);
    }
}

// The record type, name, description, active flag and order that states and
// events share.
template <class D, class Ar>
void WorkflowDefinitionColumns(Ar& ar, CWorkflowDefinition& r) {
    // `D` must name EntityType, Name, Desc, Active and Order. Both descriptors that use this put
    // them at columns 2 to 6, but the lookup goes through `D`, so the numbers may differ between
    // tables.
    int32_t recordType = r.GetRecordType();
    CNBString name(r.GetName());
    CNBString description(r.GetDescription());
    bool active = r.IsActive();
    ar.Long(D::EntityType, recordType);
    ar.Text(D::Name, name);
    ar.Text(D::Desc, description);
    ar.Byte(D::Active, active);
    WorkflowOrderColumn(ar, D::Order, r);
    // The order is missing here because `WorkflowOrderColumn` has already put it into the record
    // during a read.
    if constexpr (Ar::kReading) {
        r.SetRecordType(recordType);
        r.SetName(name.GetText());
        r.SetDescription(description.GetText());
        r.SetActive(active);
    }
}

// After the shared columns come the three that only STATES has, at 7, 8 and 9. The shared part has
// already updated the record by the time these are read.
struct CStateDefinitionsColumns {
    template <class Ar>
    static void Columns(Ar& ar, CStateDefinition& r) {
        using D = CStateDefinitionsDesc;
        WorkflowDefinitionColumns<D>(ar, r);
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

// Walks an event in three steps: the icon and its name, the shared columns, then the event's own.
// EventIcon is column 14 yet goes first, so an archive must place values by column number and not
// by the order of the calls.
struct CEventDefinitionsColumns {
    template <class Ar>
    static void Columns(Ar& ar, CEventDefinition& r) {
        using D = CEventDefinitionsDesc;
        // The icon first: its name is written only when its bytes were.
        CNBString icon;
        // The name is copied on a read too, and what the archive leaves in the copy is set on the
        // icon at the very end.
        CNBString iconName(r.GetIcon().GetName());
        // On a write the image bytes are copied with an explicit size, since binary data may
        // contain zero bytes that would end an ordinary string early. On a read `icon` stays empty
        // until the memo column fills it.
        if constexpr (!Ar::kReading) {
            const CNBBitmap& image = r.GetIcon();
            icon.AssignBytes(reinterpret_cast<const char*>(image.GetData()), image.GetSize());
        }
        ar.MemoBytes(D::EventIcon, icon);
        // A read asks for the name whatever became of the memo, while a write skips EvtIconNm once
        // the archive is no longer Ok.
        if (Ar::kReading || ar.Ok()) {
            ar.Text(D::EvtIconNm, iconName);
        }

        WorkflowDefinitionColumns<D>(ar, r);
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
        // This list has no local and no setter below: the archive works directly on what
        // `GetResultingStates()` returns. The last argument caps the length of its text.
        ar.IdList(D::RsltStates, r.GetResultingStates(), CIdListForm::kBlank,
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
            // The bytes go in before the name, so nothing `SetIconBytes` does to the image can
            // undo the name.
            SetIconBytes(r.GetIcon(), icon);
            r.GetIcon().SetName(iconName.GetText());
        }
    }

private:
    // Replaces the image's content with the bytes read. An empty memo frees the image, so an icon
    // from an earlier read does not linger. Otherwise room for exactly `size` bytes is requested
    // and the copy is made only if that succeeds; a memo of 1200 bytes gives `Allocate(1200)` and
    // a copy of 1200.
    static void SetIconBytes(CNBBitmap& image, const CNBString& bytes) {
        const int32_t size = bytes.GetLength();
        if (size <= 0) {
            image.Free();
            return;
        }
        if (image.Allocate(size)) {
            std::memcpy(image.GetData(), bytes.GetText(), static_cast<size_t>(size));
        }
    }
};

// kIdListLength: where the id lists are cut; the native layout keeps them
// shorter (kTransitionIdListLength) than the generic 4000.
template <int32_t kIdListLength>
struct CTransitionsColumnsCut {
    template <class Ar>
    static void Columns(Ar& ar, CTransition& r) {
        using D = CTransitionsDesc;
        // These three members travel through locals, while the two id lists further down are
        // handed to the archive directly and need no setter.
        int32_t recordType = r.GetRecordType();
        int32_t stateId = r.GetStateId();
        bool isDefault = r.IsDefault();
        ar.Long(D::EntityType, recordType);
        ar.Long(D::StateRecID, stateId);
        ar.Byte(D::IsDefault, isDefault);
        // Both lists are cut at the same length. With the `CTransitionsColumns` alias that is
        // 3500; another layout picks its own by instantiating the template with a different
        // number.
        ar.IdList(D::EventIDs, r.GetAllowedEvents(), CIdListForm::kBlank, kIdListLength);
        ar.IdList(D::RsltStPrty, r.GetPriorities(), CIdListForm::kBlank, kIdListLength);
        if constexpr (Ar::kReading) {
            r.SetRecordType(recordType);
            r.SetStateId(stateId);
            r.SetDefault(isDefault);
        }
    }
};
using CTransitionsColumns = CTransitionsColumnsCut<kTransitionIdListLength>;

// Here the order goes first, as LinkOrder is column 2, ahead of the name.
struct CLinkDefinitionColumns {
    template <class Ar>
    static void Columns(Ar& ar, CLinkDefinition& r) {
        using D = CLinkDefinitionDesc;
        CNBString name(r.GetName());
        CNBString description(r.GetDescription());
        bool hasParent = r.HasParent();
        bool active = r.IsActive();
        WorkflowOrderColumn(ar, D::LinkOrder, r);
        ar.Text(D::LinkName, name);
        ar.Text(D::LinkCommnt, description);
        ar.Byte(D::LinkParent, hasParent);
        ar.Byte(D::LinkActive, active);
        if constexpr (Ar::kReading) {
            r.SetName(name);
            r.SetDescription(description);
            // The parent flag is read from the definition itself but set on its behaviours object.
            r.GetBehaviors().SetHasParent(hasParent);
            r.SetActive(active);
        }
    }
};

struct CLinkWorkflowColumns {
    // The definition id comes from the write's context.
    template <class Ar>
    static void Columns(Ar& ar, CLinkWorkflowBehavior& r) {
        using D = CLinkWorkflowDesc;
        int32_t definitionId = r.GetLinkDefinitionID();
        // Both values are narrowed to 16 bits because their columns are handled as `Short`; a
        // value outside that range would not survive a write and a read.
        int16_t relation = static_cast<int16_t>(r.GetRelation());
        int16_t option = static_cast<int16_t>(r.GetType());
        // The id passes through `Context1()`, so a write can store the parent's id from its
        // context. The setter below takes `definitionId`, so that local has to hold the id after a
        // read.
        ar.Long(D::LkDefID, ar.Context1(definitionId));
        ar.Short(D::LinkRltn, relation);
        ar.Short(D::LinkOption, option);
        if constexpr (Ar::kReading) {
            r.SetLinkDefinitionID(definitionId);
            r.SetRelation(relation);
            r.SetType(option);
        }
    }
};

// Covers the link's own row: definition, status and comment.
struct CLinksColumns {
    // The record id reaches the link's items through CLink::SetRecordID; the
    // items and history are rows of their own tables.
    template <class Ar>
    static void Columns(Ar& ar, CLink& r) {
        using D = CLinksDesc;
        int32_t definitionId = r.GetDefinitionID();
        int32_t status = r.GetStatus();
        CNBString comment(r.GetComment());
        ar.Long(D::LinkDefID, definitionId);
        ar.Long(D::LinkStatus, status);
        ar.Text(D::LinkCommnt, comment);
        if constexpr (Ar::kReading) {
            r.SetDefinitionID(definitionId);
            // The status is written as a number but comes back as a flag: `kLinkStatusBroken` sets
            // the link broken, and any other stored number makes it not broken.
            r.SetBroken(status == kLinkStatusBroken);
            r.SetComment(comment.GetText());
        }
    }
};

// A row ties one item to a link. EntityType and EntityID describe the linked item, and the two
// belong together, since the id is stored beside the type it goes with.
struct CLinkItemColumns {
    // The link id comes from the write's context.
    template <class Ar>
    static void Columns(Ar& ar, CLinkedItem& r) {
        using D = CLinkItemDesc;
        int32_t linkId = r.GetLinkId();
        int32_t itemType = r.GetItemType();
        int32_t itemId = r.GetItemID();
        // `linkId` is seeded from the record, but a write lets its context supply the parent
        // link's id.
        ar.Long(D::LinkID, ar.Context1(linkId));
        WorkflowOrderColumn(ar, D::LinkOrder, r);
        ar.Long(D::EntityType, itemType);
        ar.Long(D::EntityID, itemId);
        if constexpr (Ar::kReading) {
            r.SetLinkId(linkId);
            r.SetItemType(itemType);
            r.SetItemID(itemId);
        }
    }
};

// A row is one dated entry in a link's history, with the first and last name and an information
// text.
struct CLinkHistoryColumns {
    // The link id comes from the write's context; an unset date reads unset.
    template <class Ar>
    static void Columns(Ar& ar, CLinkHistoryItem& r) {
        using D = CLinkHistoryDesc;
        int32_t linkId = r.GetLinkId();
        // Unlike the other locals, the date is not seeded from the record on a read. If the
        // archive leaves it alone, the record gets a default date instead of keeping the one it
        // had.
        CHVDateTime when;
        if constexpr (!Ar::kReading) {
            when = r.GetDate();
        }
        CNBString firstName(r.GetFirstName());
        CNBString lastName(r.GetLastName());
        CNBString info(r.GetInfo());
        ar.Long(D::LinkID, ar.Context1(linkId));
        WorkflowOrderColumn(ar, D::HistOrder, r);
        ar.DateTime(D::HistDate, when);
        ar.Text(D::FirstName, firstName);
        ar.Text(D::LastName, lastName);
        ar.Text(D::HistInfo, info);
        if constexpr (Ar::kReading) {
            r.SetLinkId(linkId);
            r.SetDate(when);
            r.SetFirstName(firstName.GetText());
            r.SetLastName(lastName.GetText());
            r.SetInfo(info.GetText());
        }
    }
};
