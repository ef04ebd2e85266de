/*
 * Describes each table as compile-time data that generic table code can be instantiated with: its
 * name, columns, tags and, where needed, differing relational column names. The `Column` values
 * double as indexes into `kColumns`, so the enum and the array must keep the same order and
 * length. ProjectID and idRecord come first in each table. Tables whose rows are found by a parent
 * also name a `kParentTag`, which indexes `kTags`. At the end, `CLinkWorkflowTblMgr` passes typed
 * calls on to the interface a back end implements for LINKWRKFLW.
 */
#pragma once
// A project's workflow and link tables, as both back ends store them: STATES,
// EVENTS and TRANSITION (a record type's workflow, found by its EntityType),
// LINKDFNTN (link definitions), LINKWRKFLW (their workflow behaviours, found
// by LkDefID), LINKS with LINKITEM and LINKHISTRY (found by LinkID). Only
// LINKWRKFLW has an interface and a manager of its own; the others are
// reached through CTblMgr.
//
//     CLinkWorkflowTblMgr behaviours;        // given its table by the database
//     bool found = false;
//     behaviours.SeekByParentID(definitionId, found);
//     while (found) {
//         behaviours.ReadCurrentRecord(&behaviour);   // or GetLinkDefID()
//         behaviours.SeekToNextByParentID(definitionId, found);
//     }

#include <cstdint>

#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

// The id lists of a transition are cut shorter than the generic 4000.
inline constexpr int32_t kTransitionIdListLength = 3500;

// States, events and transitions are found by the record type they serve.
inline constexpr CTableTagDesc kEntityTypeTags[] = {{"tRecordId", "idRecord", true},
                                                    {"tEntityType", "EntityType", false}};

// One row per state. The columns up to Order have the same names and positions as in EVENTS, which
// lets `WorkflowDefinitionColumns` serve both.
struct CStateDefinitionsDesc {
    static constexpr char kTableName[] = "STATES";
    // State ids run from 1 to 65535, the largest value an unsigned 16-bit number holds.
    static constexpr int32_t kMinRecordId = 1;
    static constexpr int32_t kMaxRecordId = 65535;
    // `kColumnCount` comes out as 10, the number of `kColumns` entries. A new column needs a name
    // here and an entry at the same position there, or the columns after it are described wrongly.
    enum Column {
        ProjectID,
        idRecord,
        EntityType,
        Name,
        Desc,
        Active,
        Order,
        Attrib,
        OnlyAssign,
        MultiRule,
        kColumnCount
    };
    // The tag values follow the order of `kEntityTypeTags`: `tRecordId` is 0 and `tEntityType` 1,
    // so `kParentTag` selects the non-unique search by record type.
    enum Tag { tRecordId, tEntityType, kParentTag = tEntityType };
    // An entry gives name, type letter, width and decimals. The letters match the archive calls in
    // the column lists: 'C' goes with `Text`, 'L' with `Byte`, 'N' with `Long` and `Short`, 'M'
    // with id lists and byte memos, 'T' with `DateTime`.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"EntityType", 'N', 10, 0},
        {"Name", 'C', 32, 0},      {"Desc", 'C', 255, 0},    {"Active", 'L', 1, 0},
        {"Order", 'N', 10, 0},     {"Attrib", 'N', 2, 0},    {"OnlyAssign", 'L', 1, 0},
        {"MultiRule", 'N', 2, 0}};
    // DESC and ORDER are SQL keywords, so these two columns carry other names in the relational
    // database. SQL written against STATES has to use StateDesc and StateOrder.
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "StateDesc"},
                                                         {Order, "StateOrder"}};
    // A reference to the shared array and not a copy, so a change to `kEntityTypeTags` reaches
    // states, events and transitions together.
    static constexpr const auto& kTags = kEntityTypeTags;
};

// One row per event, 18 columns in all. The icon is spread over two of them that are not adjacent:
// its bytes in EventIcon and its name in EvtIconNm.
struct CEventDefinitionsDesc {
    static constexpr char kTableName[] = "EVENTS";
    static constexpr int32_t kMinRecordId = 1;
    // Event ids have a much smaller range than state ids: 1 to 1000.
    static constexpr int32_t kMaxRecordId = 1000;
    enum Column {
        ProjectID,
        idRecord,
        EntityType,
        Name,
        Desc,
        Active,
        Order,
        Inform,
        AllowAttch,
        TimeTrk,
        TimeTrkOpt,
        AssignEff,
        RsltStates,
        QkLinkIcon,
        EventIcon,
        IncEvtIcon,
        EvtIconNm,
        EvtIncRel,
        kColumnCount
    };
    enum Tag { tRecordId, tEntityType, kParentTag = tEntityType };
    // RsltStates and EventIcon are memos because an id list or an image can outgrow a character
    // column of 255.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},    {"EntityType", 'N', 10, 0},
        {"Name", 'C', 32, 0},       {"Desc", 'C', 255, 0},       {"Active", 'L', 1, 0},
        {"Order", 'N', 10, 0},      {"Inform", 'L', 1, 0},       {"AllowAttch", 'L', 1, 0},
        {"TimeTrk", 'L', 1, 0},     {"TimeTrkOpt", 'N', 2, 0},   {"AssignEff", 'N', 2, 0},
        {"RsltStates", 'M', 10, 0}, {"QkLinkIcon", 'C', 255, 0}, {"EventIcon", 'M', 10, 0},
        {"IncEvtIcon", 'L', 1, 0},  {"EvtIconNm", 'C', 255, 0},  {"EvtIncRel", 'L', 1, 0}};
    // The same two keywords as in STATES, but with the prefix Event.
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "EventDesc"},
                                                         {Order, "EventOrder"}};
    static constexpr const auto& kTags = kEntityTypeTags;
};

// One row per transition, tied to its state by StateRecID. No record id range is declared here,
// unlike for states and events.
struct CTransitionsDesc {
    static constexpr char kTableName[] = "TRANSITION";
    enum Column {
        ProjectID,
        idRecord,
        EntityType,
        StateRecID,
        IsDefault,
        EventIDs,
        RsltStPrty,
        kColumnCount
    };
    enum Tag { tRecordId, tEntityType, kParentTag = tEntityType };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0}, {"EntityType", 'N', 10, 0},
        {"StateRecID", 'N', 10, 0}, {"IsDefault", 'L', 1, 0}, {"EventIDs", 'M', 10, 0},
        {"RsltStPrty", 'M', 10, 0}};
    // The relational column is spelled RstlStPrty, with the middle letters in another order than
    // in the native name. SQL has to use exactly this spelling.
    static constexpr CTableColumnRename kRdbmsNames[] = {{RsltStPrty, "RstlStPrty"}};
    static constexpr const auto& kTags = kEntityTypeTags;
};

// Link definitions are top-level rows: there is no parent column, hence a single tag and no
// `kParentTag`.
struct CLinkDefinitionDesc {
    static constexpr char kTableName[] = "LINKDFNTN";
    // The range 2001 to 3000 leaves room for 1000 definitions and does not overlap the event ids,
    // which end at 1000.
    static constexpr int32_t kMinRecordId = 2001;
    static constexpr int32_t kMaxRecordId = 3000;
    enum Column {
        ProjectID,
        idRecord,
        LinkOrder,
        LinkName,
        LinkCommnt,
        LinkParent,
        LinkActive,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},    {"LinkOrder", 'N', 10, 0},
        {"LinkName", 'C', 32, 0},  {"LinkCommnt", 'C', 255, 0}, {"LinkParent", 'L', 1, 0},
        {"LinkActive", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// One behaviour row of a link definition, found through the non-unique `tLinkDefId` tag, so a
// definition may have several.
struct CLinkWorkflowDesc {
    static constexpr char kTableName[] = "LINKWRKFLW";
    enum Column { ProjectID, idRecord, LkDefID, LinkRltn, LinkOption, kColumnCount };
    enum Tag { tRecordId, tLinkDefId, kParentTag = tLinkDefId };
    // Relation and option are 16-bit values; a width of 5 fits the digits of the largest, 32767.
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"LkDefID", 'N', 10, 0},
                                                    {"LinkRltn", 'N', 5, 0},
                                                    {"LinkOption", 'N', 5, 0}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{LkDefID, "LinkDefID"}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tLinkDefId", "LkDefID", false}};
};

// Like LINKDFNTN, this table has the record id as its one tag, so finding the links of a
// definition by LinkDefID has no tag to use.
struct CLinksDesc {
    static constexpr char kTableName[] = "LINKS";
    enum Column { ProjectID, idRecord, LinkDefID, LinkStatus, LinkCommnt, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"LinkDefID", 'N', 10, 0},
                                                    {"LinkStatus", 'N', 5, 0},
                                                    {"LinkCommnt", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CLinkItemDesc {
    static constexpr char kTableName[] = "LINKITEM";
    enum Column { ProjectID, idRecord, LinkID, LinkOrder, EntityType, EntityID, kColumnCount };
    enum Tag { tRecordId, tLinkId, kParentTag = tLinkId };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},   {"LinkID", 'N', 10, 0},
        {"LinkOrder", 'N', 10, 0}, {"EntityType", 'N', 10, 0}, {"EntityID", 'N', 10, 0}};
    // LinkOrder is ItemOrder in the relational database for this table, whereas the LinkOrder
    // column of LINKDFNTN keeps its name.
    static constexpr CTableColumnRename kRdbmsNames[] = {{LinkOrder, "ItemOrder"}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tLinkId", "LinkID", false}};
};

// History rows hang on a link through LinkID, as items do. HistDate is the one date column among
// these tables.
struct CLinkHistoryDesc {
    static constexpr char kTableName[] = "LINKHISTRY";
    enum Column {
        ProjectID,
        idRecord,
        LinkID,
        HistOrder,
        HistDate,
        FirstName,
        LastName,
        HistInfo,
        kColumnCount
    };
    enum Tag { tRecordId, tLinkId, kParentTag = tLinkId };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"LinkID", 'N', 10, 0},
        {"HistOrder", 'N', 10, 0}, {"HistDate", 'T', 8, 0},  {"FirstName", 'C', 32, 0},
        {"LastName", 'C', 32, 0},  {"HistInfo", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tLinkId", "LinkID", false}};
};

// On the current LINKWRKFLW row.
class CLinkWorkflowTblGeneric {
public:
    // Virtual, so that a back end's implementation can be destroyed through this interface.
    virtual ~CLinkWorkflowTblGeneric() = default;
    // The link definition the behaviour belongs to.
    virtual int32_t GetLinkDefID() = 0;
};

class CLinkWorkflowTblMgr : public CTypedTblMgr<CLinkWorkflowTblGeneric> {
public:
    // Forwards to the back end's interface, with the method's name for identification and -1 as
    // the fallback value. The braces give the fallback the same type as the method's return value.
    int32_t GetLinkDefID() {
        return ForwardTyped("CLinkWorkflowTblMgr::GetLinkDefID", int32_t{-1},
                            &CLinkWorkflowTblGeneric::GetLinkDefID);
    }
};
