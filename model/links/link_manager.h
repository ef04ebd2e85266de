#pragma once
// The links of one project with the index of every linked item. The project
// cache keeps one per loaded project; a manager cut out for one item answers a
// client and draws that item's link diagram.
//
// Links are found by id through a hash map kept beside the list, entries by
// item through the index's own map, so loading or building a manager of n
// links costs O(n). Entries' item type and id must not change while held.
//
// Wire form: the index (CLinkedItemInfoList form), then the links (CLinkList).
//
//     auto cut = manager.CreateManagerForItem(kItemKindDefect, issueId);
//     CNBString dot;
//     if (cut) cut->WriteLinkDiagram(&definitions, 0, kItemKindDefect, issueId, dot);

#include <cstdint>
#include <memory>
#include "common/pointer_index.h"
#include "model/links/link.h"

class CLinkDefinitionList;
class CNBReqBuffer;
class CNBString;

class CLinkManager {
public:
    CLinkManager();
    virtual ~CLinkManager();
    CLinkManager(const CLinkManager&) = delete;
    CLinkManager& operator=(const CLinkManager&) = delete;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Empties the manager first; false when either list is refused, and then
    // the manager stays empty.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Room for this many more links, and as many more entries, each list and
    // map grown once: for a load that knows how many links it adds.
    void Reserve(int32_t links);
    // Takes the link (record-id order) and gives its parent and children an
    // index entry holding its id; false for a null link or an id already held.
    bool AddLink(std::unique_ptr<CLink> link);
    // The link out of the manager with its id off every entry (entries left
    // without links are deleted); null when not held.
    [[nodiscard]] std::unique_ptr<CLink> RemoveLink(int32_t linkId);
    // RemoveLink of the link's id, then the link is held when it has a parent
    // or a child (the caller updates the entries). Hands back the old link.
    [[nodiscard]] std::unique_ptr<CLink> ReplaceLink(std::unique_ptr<CLink> link);
    // The link takes the place of the held link of its id, the index left as
    // it is: for a changed copy of a held link once it is stored. Hands back
    // the old link; null, with `link` left to the caller, when none is held.
    [[nodiscard]] std::unique_ptr<CLink> ExchangeLink(std::unique_ptr<CLink>& link);

    CLink* FindLink(int32_t linkId) const;
    CLinkedItemInfo* FindItemInfo(int32_t itemType, int32_t itemId) const;
    void RemoveLinkedItemInfo(int32_t itemType, int32_t itemId);
    // For an entry marked missing: its links are set broken and their items'
    // entries get in broken link.
    void MarkLinksOfMissingItem(const CLinkedItemInfo& entry);
    // One entry per definition among the entry's links; null without links.
    [[nodiscard]] std::unique_ptr<CLinkAttributesList> GetLinkAttributesForItem(
        const CLinkedItemInfo& entry) const;
    // Copies of the entries of the link's parent and children; null when the
    // link is not held.
    [[nodiscard]] std::unique_ptr<CLinkedItemInfoList> GetItemsOfLink(int32_t linkId) const;
    // The item's links (copies) and the entries of their items; null when the
    // item has no entry.
    [[nodiscard]] std::unique_ptr<CLinkManager> CreateManagerForItem(int32_t itemType,
                                                                     int32_t itemId) const;
    // Resets every entry's flags and applies the definitions; the number of
    // links. Links are never set intact again here.
    int32_t ComputeLinkStates(const CLinkDefinitionList& definitions);

    // Dot text of the item's links: style 0 (links as clusters, edges after
    // them) or 1 (edges inside the clusters); other styles write nothing.
    // Definitions are looked up in `definitions` (none when null).
    void WriteLinkDiagram(const CLinkDefinitionList* definitions, int32_t style, int32_t itemType,
                          int32_t itemId, CNBString& output) const;

    const CLinkList& GetLinks() const { return m_links; }
    const CLinkedItemInfoList& GetIndex() const { return m_index; }
    int32_t GetLinkCount() const { return static_cast<int32_t>(m_links.GetCount()); }
    int32_t GetEntryCount() const { return m_index.GetEntryCount(); }
    // An entry for an item that has none yet (a merge survivor about to take
    // over links); false when the item has one.
    bool AddLinkedItemInfo(std::unique_ptr<CLinkedItemInfo> entry) {
        return entry && AppendEntry(std::move(entry));
    }

private:
    CLinkedItemInfo* FindEntry(const CLinkedItem* item) const {
        return item ? FindItemInfo(item->GetItemType(), item->GetItemID()) : nullptr;
    }
    // The entry for the item, appended with just its type and id when missing.
    CLinkedItemInfo* EnsureEntry(int32_t itemType, int32_t itemId);
    bool AppendEntry(std::unique_ptr<CLinkedItemInfo> entry);
    bool HoldLink(std::unique_ptr<CLink> link);
    void RebuildLinkMap();
    void Clear();

    void WriteDiagramStyle0(const CLinkDefinitionList* definitions, const CLinkedItemInfo& center,
                            CNBString& output) const;
    void WriteDiagramStyle1(const CLinkDefinitionList* definitions, const CLinkedItemInfo& center,
                            CNBString& output) const;

    // Destroyed after the index, as the members are declared.
    CLinkList m_links;
    CLinkedItemInfoList m_index;
    CPointerIndex<int32_t, CLink> m_linkById;
};
