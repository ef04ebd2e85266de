/*
 * Checks the dot text of WriteLinkDiagram on small managers. The first test compares whole
 * outputs, so a change in whitespace, line ends or statement order fails it; the second searches
 * for fragments. Links are added before numbers and titles are set, because AddLink creates the
 * entries that FindItemInfo returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/nb_string.h"
#include "model/links/link_manager.h"
#include "model/links/link_manager_test_support.h"

namespace nb_link_diagram_test {

using namespace nb_link_test;

// Starts from an empty string on each call, so an empty result means that nothing at all was
// appended.
std::string Diagram(const CLinkManager& manager, const CLinkDefinitionList& definitions,
                    int32_t style, int32_t center) {
    CNBString text;
    manager.WriteLinkDiagram(&definitions, style, kDfct, center, text);
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

TEST(LinkDiagram, ParentCenterWritesChildEdgesAfterClustersInStyle0AndInsideInStyle1) {
    CLinkDefinitionList definitions;
    AddDefinition(definitions, 2001, "Dep", true, {});
    CLinkManager manager;
    manager.AddLink(ParentLink(1, 2001, 10, {20}));
    manager.FindItemInfo(kDfct, 10)->SetNumber(1);
    manager.FindItemInfo(kDfct, 10)->SetTitle("Top");
    manager.FindItemInfo(kDfct, 20)->SetNumber(2);
    manager.FindItemInfo(kDfct, 20)->SetTitle("Sub");
    const std::string head =
        "digraph link_graph \r\n{\r\n\tnode [shape=box, color=black, fixedsize=false, "
        "width=.75, height=.75, fontsize=10, style=rounded, peripheries=2];\n";
    const std::string child =
        " [label = \"Child\", fontsize=10, color=green, style=solid, arrowhead=normal, "
        "arrowtail=none];\n";
    // Item 10 is the center and has number 1, hence the bare D1; its child is D2L1, named after
    // link 1.
    EXPECT_EQ(Diagram(manager, definitions, 0, 10),
              head +
                  "\tD1 [label=\"#1\\nTop\"];\n\n\tnode [peripheries=1];\n"
                  "\tD2L1 [label=\"#2\\nSub\"];\n\n"
                  "\tsubgraph cluster_link1\n\t{\n\t\tlabel = \"Dep\\n\";\n\t\tD2L1;\n\t}\n\n"
                  "\t{\n\t\tD1;\n\t}\n\tD1 -> D2L1" +
                  child + "}\n");
    // The same link, with the center now as its copy D1G1.
    EXPECT_EQ(Diagram(manager, definitions, 1, 10),
              head +
                  "\tD1G1 [label=\"#1\\nTop\"];\n\n\tnode [peripheries=1];\n"
                  "\tD2L1 [label=\"#2\\nSub\"];\n"
                  "\tsubgraph cluster_link1\n\t{\n\t\tlabel = \"Dep\\n\";\n\t\tD1G1 -> D2L1" +
                  child + "\t}\n}\n");
    // An unknown style must not leave even the header behind.
    EXPECT_EQ(Diagram(manager, definitions, 2, 10), "");
}

TEST(LinkDiagram, UnnumberedItemsAreNamedByIdAndTitlesStayQuoted) {
    CLinkDefinitionList definitions;
    AddDefinition(definitions, 2001, "Seq", false,
                  {{kLinkRelationChildOrder, kLinkChildrenClosedInOrder},
                   {kLinkRelationChildOrder, kLinkChildrenReopenedInReverse}});
    CLinkManager manager;
    auto link = PeerLink(1, {30, 31, 32});
    // The chain edges depend on the definition's behaviors, so the peer link has to point at
    // definition 2001.
    link->SetDefinitionID(2001);
    manager.AddLink(std::move(link));
    manager.FindItemInfo(kDfct, 31)->SetNotFound();
    manager.FindItemInfo(kDfct, 32)->SetNotFound();
    manager.FindItemInfo(kDfct, 30)->SetNumber(4);
    // The quote in the title would end the label early if it were not escaped.
    manager.FindItemInfo(kDfct, 30)->SetTitle("x\" ]; image=\"any file");
    const std::string text = Diagram(manager, definitions, 0, 30);
    EXPECT_NE(text.find("\tDI31L1 [label=\"Defect not found in database\"];\n"), std::string::npos);
    EXPECT_NE(text.find("\tDI32L1 [label="), std::string::npos);
    // 4294967294 is -2 read as unsigned, the form a sentinel would take if it were printed as a
    // number.
    EXPECT_EQ(text.find("4294967294"), std::string::npos);
    EXPECT_NE(text.find("[label=\"#4\\nx\\\" ]; image=\\\"any file\"];"), std::string::npos);
    // The center, item 30, stays first in the chain without a link suffix.
    EXPECT_NE(text.find("\t\tD4 -> DI31L1 -> DI32L1 [label = \" Close next \""), std::string::npos);
    EXPECT_NE(text.find("\t\tD4 -> DI31L1 -> DI32L1 [label = \" Reopen next \""),
              std::string::npos);
}

}  // namespace nb_link_diagram_test
