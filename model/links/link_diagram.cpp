// Dot text of one item's links (CLinkManager::WriteLinkDiagram). Every user
// text goes through FormatLabel, which escapes it for a quoted dot string.

#include <string>
#include <vector>

#include "common/nb_string.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/workflow/diagram_text.h"

namespace {

// Builds a Graphviz digraph around one center item. WriteLinkDiagram emits the header and the
// closing brace and hands the middle to one of two writers, which gather their text in a string
// and append it to the output at the end. Both declare nodes first, then a cluster per link they
// draw, and tell copies of an item apart by the link's 1-based position. Style 0 has a single
// center node and holds the edges back until the clusters are closed; style 1 gives the center a
// copy per link and writes the edges inside. Names built by the writers must match those from
// WriteOtherItemNodes, or dot would invent plain extra nodes.
constexpr const char* kParentEdge =
    " [label = \"Parent\", fontsize=10, color=red, style=solid, arrowhead=none, "
    "arrowtail=normal];\n";
constexpr const char* kChildEdge =
    " [label = \"Child\", fontsize=10, color=green, style=solid, arrowhead=normal, "
    "arrowtail=none];\n";
constexpr const char* kCloseNextEdge =
    " [label = \" Close next \", fontsize=10, color=blue, style=dashed, arrowhead=normal, "
    "arrowtail=dot];\n";
constexpr const char* kReopenNextEdge =
    " [label = \" Reopen next \", fontsize=10, color=orange, style=dashed, arrowhead=odot, "
    "arrowtail=normal];\n";

// Both sentinels must be ruled out first, because callers cast the number to uint32_t: a value of
// -2 would then show up as 4294967294 in names and labels.
bool HasNumber(const CLinkedItemInfo& entry) {
    return entry.GetNumber() != kLinkedItemNoNumber && entry.GetNumber() != kLinkedItemNotFound;
}

// A prefix and a number, built by appending: gcc 12 at -O3 warns falsely
// (-Wrestrict) on a literal + std::to_string temporary.
std::string Numbered(const char* prefix, uint32_t number) {
    std::string text(prefix);
    text.append(std::to_string(number));
    return text;
}

// "D" and the number; items without a number are named by item id ("DI" and
// the id), so two unnumbered items never merge into one node.
std::string NodeName(const CLinkedItemInfo& entry) {
    // Number 4 gives "D4"; an item without a number and with id 31 gives "DI31".
    if (HasNumber(entry)) {
        return Numbered("D", static_cast<uint32_t>(entry.GetNumber()));
    }
    return Numbered("DI", static_cast<uint32_t>(entry.GetItemID()));
}

std::string Label(const CNBString& text) {
    CNBString label;
    FormatLabel(label, text);
    return std::string(label.GetText(), static_cast<size_t>(label.GetLength()));
}

std::string LabelBody(const CLinkedItemInfo& entry) {
    std::string body;
    // Number 1 with the title Top gives #1\nTop; without a number the label is the title alone.
    if (HasNumber(entry)) {
        body += Numbered("#", static_cast<uint32_t>(entry.GetNumber()));
        // Backslash and n as two characters, which dot turns into a line break. They are added
        // outside Label, so the escaping there does not touch them.
        body += "\\n";
    }
    return body + Label(entry.GetTitle());
}

// One node statement; the closed colour wraps it.
void NodeStatement(std::string& out, const CLinkedItemInfo& entry, const std::string& name) {
    if (!entry.IsOpen()) {
        out += "\tnode [color=red];\n";
    }
    out += "\t" + name + " [label=\"" + LabelBody(entry) + "\"];\n";
    // A bare node statement changes the default for nodes created after it, so black has to come
    // back or the open items that follow would be red as well.
    if (!entry.IsOpen()) {
        out += "\tnode [color=black];\n";
    }
}

// Opens the subgraph and leaves it open: the caller writes the contents and the closing brace. The
// name has to begin with "cluster", since dot boxes and labels a subgraph by that prefix. The
// label is put between quotes as it is, so it must already be escaped.
void ClusterHead(std::string& out, int32_t linkNumber, const std::string& label) {
    out += "\tsubgraph cluster_link" + std::to_string(linkNumber) + "\n\t{\n";
    out += "\t\tlabel = \"" + label + "\";\n";
}

// What drawing a link needs from its definition. Without a definition both flags stay false, so no
// chain is drawn.
struct LinkFacts {
    const CLinkDefinition* m_pDefinition = nullptr;
    bool m_bCloseNext = false;
    bool m_bReopenNext = false;
};

LinkFacts GetFacts(const CLinkDefinitionList* definitions, const CLink& link) {
    LinkFacts facts;
    if (!definitions) {
        return facts;
    }
    facts.m_pDefinition = definitions->FindDefinition(link.GetDefinitionID());
    if (facts.m_pDefinition) {
        const CLinkBehaviorSet& set = facts.m_pDefinition->GetBehaviors();
        facts.m_bCloseNext = set.FindBehavior(kLinkBehaviorClassWorkflow, kLinkRelationChildOrder,
                                              kLinkChildrenClosedInOrder) != nullptr;
        facts.m_bReopenNext = set.FindBehavior(kLinkBehaviorClassWorkflow, kLinkRelationChildOrder,
                                               kLinkChildrenReopenedInReverse) != nullptr;
    }
    return facts;
}

// Type and id are compared together, as an id is looked up only along with its type. A null item
// matches nothing, so a link without a parent never counts the center as its parent.
bool IsItem(const CLinkedItem* item, const CLinkedItemInfo& entry) {
    return item && item->GetItemType() == entry.GetItemType() &&
           item->GetItemID() == entry.GetItemID();
}

}  // namespace

void CLinkManager::WriteLinkDiagram(const CLinkDefinitionList* definitions, int32_t style,
                                    int32_t itemType, int32_t itemId, CNBString& output) const {
    // Checked before anything is appended, so an unknown style leaves the output as it was.
    if (style != 0 && style != 1) {
        return;
    }
    output.Append("digraph link_graph \r\n{\r\n");
    // peripheries=2 gives the center, declared first, a double outline; the writers lower the
    // default to 1 before the other nodes.
    output.Append(
        "\tnode [shape=box, color=black, fixedsize=false, width=.75, height=.75, fontsize=10, "
        "style=rounded, peripheries=2];\n");
    // Without the center's entry there is nothing to draw around it.
    if (const CLinkedItemInfo* center = FindItemInfo(itemType, itemId)) {
        if (style == 0) {
            WriteDiagramStyle0(definitions, *center, output);
        } else {
            WriteDiagramStyle1(definitions, *center, output);
        }
    }
    // Written without a center too, which makes the result an empty but complete graph.
    output.Append("}\n");
}

// Node statements of every link's items other than the center, suffix "L".
static void WriteOtherItemNodes(const CLinkManager& manager, const CLinkedItemInfo& center,
                                std::string& out) {
    const CLinkList& links = manager.GetLinks();
    for (ArrayIndexT i = 1; i <= links.GetCount(); ++i) {
        const CLink* link = links.GetLinkAt(i);
        // The position in the list, not the record id: item number 2 in links 1 and 3 becomes D2L1
        // and D2L3, and the writers arrive at the same names by walking the same list.
        const std::string suffix = Numbered("L", static_cast<uint32_t>(i));
        const CLinkedItem* parent = link->GetParent();
        if (parent && !IsItem(parent, center)) {
            if (const CLinkedItemInfo* entry =
                    manager.FindItemInfo(parent->GetItemType(), parent->GetItemID())) {
                NodeStatement(out, *entry, NodeName(*entry) + suffix);
            }
        }
        const CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
            const CLinkedItem* child = children.GetLinkedItemAt(k);
            if (IsItem(child, center)) {
                continue;
            }
            // An item without an entry gets no node. The writers drop such items as well, so no
            // edge refers to a node that was not declared.
            if (const CLinkedItemInfo* entry =
                    manager.FindItemInfo(child->GetItemType(), child->GetItemID())) {
                NodeStatement(out, *entry, NodeName(*entry) + suffix);
            }
        }
    }
}

void CLinkManager::WriteDiagramStyle0(const CLinkDefinitionList* definitions,
                                      const CLinkedItemInfo& center, CNBString& output) const {
    const std::string c = NodeName(center);
    std::string out;
    NodeStatement(out, center, c);
    // Has to follow the center's statement, or the center would lose its double outline.
    out += "\n\tnode [peripheries=1];\n";
    WriteOtherItemNodes(*this, center, out);
    out += "\n";

    // Edges wait here until the clusters are closed. In dot, naming a node inside a subgraph makes
    // it a member, so an edge written there would pull the shared center into that link's cluster.
    std::vector<std::string> kept;
    for (ArrayIndexT i = 1; i <= m_links.GetCount(); ++i) {
        const CLink* link = m_links.GetLinkAt(i);
        const LinkFacts facts = GetFacts(definitions, *link);
        // A link without a known definition gets neither cluster nor edges in this style, and with
        // a null definition list that goes for every link. Skipped links still use up their
        // position, which keeps the suffixes in step with the node statements.
        if (!facts.m_pDefinition) {
            continue;
        }
        const std::string suffix = Numbered("L", static_cast<uint32_t>(i));
        ClusterHead(out, static_cast<int32_t>(i),
                    Label(facts.m_pDefinition->GetName()) + "\\n" + Label(link->GetComment()));
        const bool centerIsParent = IsItem(link->GetParent(), center);
        if (!centerIsParent) {
            if (const CLinkedItemInfo* parent = FindEntry(link->GetParent())) {
                const std::string name = NodeName(*parent) + suffix;
                out += "\t\t" + name + ";\n";
                // Only the center is joined to the parent. Its siblings are listed in the cluster
                // without a parent edge.
                kept.push_back("\t\t" + name + " -> " + c + kParentEdge);
            }
        }
        const bool chained = facts.m_bCloseNext || facts.m_bReopenNext;
        std::vector<std::string> chain;
        const CLinkedItemList& children = link->GetChildren();
        for (ArrayIndexT k = 1; k <= children.GetCount(); ++k) {
            const CLinkedItem* item = children.GetLinkedItemAt(k);
            if (IsItem(item, center)) {
                // The center keeps its place in the order but goes in under its bare name. With
                // children 30 (the center, number 4), 31 and 32, the latter two unnumbered, link 1
                // gives D4 -> DI31L1 -> DI32L1.
                if (chained && !centerIsParent) {
                    chain.push_back(c);
                }
                continue;
            }
            const CLinkedItemInfo* child = FindEntry(item);
            if (!child) {
                continue;
            }
            const std::string name = NodeName(*child) + suffix;
            out += "\t\t" + name + ";\n";
            if (centerIsParent) {
                kept.push_back("\t" + c + " -> " + name + kChildEdge);
            }
            if (chained) {
                chain.push_back(name);
            }
        }
        // A chain with no item would be a statement without a node.
        if (!chain.empty()) {
            std::string line = "\t\t";
            for (size_t n = 0; n < chain.size(); ++n) {
                line += (n ? " -> " : "") + chain[n];
            }
            // Both behaviors use the same line in the same order, so a link with both gets two
            // statements that differ in label, color and arrows.
            if (facts.m_bCloseNext) {
                kept.push_back(line + kCloseNextEdge);
            }
            if (facts.m_bReopenNext) {
                kept.push_back(line + kReopenNextEdge);
            }
        }
        out += "\t}\n\n";
    }
    // An unnamed block, which dot does not box, places the center outside the clusters before the
    // held edges mention it.
    out += "\t{\n\t\t" + c + ";\n\t}\n";
    for (const std::string& edge : kept) {
        out += edge;
    }
    output.AppendText(out.data(), static_cast<int32_t>(out.size()));
}

void CLinkManager::WriteDiagramStyle1(const CLinkDefinitionList* definitions,
                                      const CLinkedItemInfo& center, CNBString& output) const {
    const std::string c = NodeName(center);
    std::string out;
    // One pair of color switches brackets all copies of the center, so NodeStatement, which would
    // write a pair per copy, is not used. With two links, D1 becomes D1G1 and D1G2.
    if (!center.IsOpen()) {
        out += "\tnode [color=red];\n";
    }
    for (ArrayIndexT i = 1; i <= m_links.GetCount(); ++i) {
        out += "\t" + c + "G" + std::to_string(i) + " [label=\"" + LabelBody(center) + "\"];\n";
    }
    if (!center.IsOpen()) {
        out += "\tnode [color=black];\n";
    }
    out += "\n\tnode [peripheries=1];\n";
    WriteOtherItemNodes(*this, center, out);

    for (ArrayIndexT i = 1; i <= m_links.GetCount(); ++i) {
        const CLink* link = m_links.GetLinkAt(i);
        const LinkFacts facts = GetFacts(definitions, *link);
        const std::string number = std::to_string(i);
        std::string label;
        if (facts.m_pDefinition) {
            label = Label(facts.m_pDefinition->GetName()) + "\\n";
        }
        ClusterHead(out, static_cast<int32_t>(i), label + Label(link->GetComment()));
        // Tells the center by address, not by type and id. This works because the center passed in
        // is the manager's own index entry; a clone of it would be named with "L" and miss its
        // declared nodes.
        auto name = [&](const CLinkedItemInfo& entry) {
            return NodeName(entry) + (&entry == &center ? "G" : "L") + number;
        };
        std::vector<const CLinkedItemInfo*> children;
        const CLinkedItemList& items = link->GetChildren();
        for (ArrayIndexT k = 1; k <= items.GetCount(); ++k) {
            if (const CLinkedItemInfo* child = FindEntry(items.GetLinkedItemAt(k))) {
                children.push_back(child);
            }
        }
        const CLinkedItemInfo* parent = FindEntry(link->GetParent());
        const bool chained = facts.m_bCloseNext || facts.m_bReopenNext;
        // With a parent entry, every child gets an edge from it, not just the center as in style
        // 0. Without a parent, the children are listed bare so that they land in the cluster,
        // unless a chain below names them anyway.
        if (parent) {
            const char* edge = parent == &center ? kChildEdge : kParentEdge;
            for (const CLinkedItemInfo* child : children) {
                out += "\t\t" + name(*parent) + " -> " + name(*child) + edge;
            }
        } else if (!link->HasParent() && !chained) {
            for (const CLinkedItemInfo* child : children) {
                out += "\t\t" + name(*child) + ";\n";
            }
        }
        // Chains can stay inside the cluster here, since each node named belongs to this link
        // alone, the center's copy included.
        if (chained && !children.empty()) {
            std::string line = "\t\t";
            for (size_t n = 0; n < children.size(); ++n) {
                line += (n ? " -> " : "") + name(*children[n]);
            }
            if (facts.m_bCloseNext) {
                out += line + kCloseNextEdge;
            }
            if (facts.m_bReopenNext) {
                out += line + kReopenNextEdge;
            }
        }
        out += "\t}\n";
    }
    output.AppendText(out.data(), static_cast<int32_t>(out.size()));
}
