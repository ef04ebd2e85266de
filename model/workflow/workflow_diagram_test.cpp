/*
 * Checks the dot text for a small hand-built workflow, first by exact comparison and then by
 * running the real dot program on it. The shared sample mixes live, inactive and informational
 * records, so one expected text covers both what is drawn and what is left out. The later tests
 * build smaller workflows for node line order and long names, and the last one extends the sample
 * with a name full of dot syntax.
 */
#include "model/workflow/workflow_diagram.h"

#include <string>

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/nb_string.h"
#include "common/test_support.h"
#include "model/workflow/workflow_test_fixture.h"
#include "platform/graphviz/dot_runner.h"

namespace {

constexpr const char* kDiagramHead = "digraph finite_state_machine {\r\n";
// Includes the rankdir line, since the builder writes it straight after the blue default.
constexpr const char* kBlueNodes =
    "\tnode [shape=box, color=steelblue, width=.75, height=.75, fontsize=10, style=rounded, "
    "peripheries=1];\r\n\trankdir=LR;\r\n";

// New (start) -Ask-> Awaiting Customer Reply -Close-> Closed -Reopen-> New,
// an informational Comment, an inactive event and an inactive state.
void FillSample(CWorkflowBuilder& b) {
    // State 4 and event 14 are inactive. Archive leads to {4, 3}, so only its edge to Closed may
    // appear, and the Reopen allowed from state 4 must give no edge.
    b.State(1, "New");
    b.State(2, "Awaiting Customer Reply");
    b.State(3, "Closed", kStateAttributeClosed);
    b.State(4, "Old", kStateAttributeOpen, false);
    b.Event(10, "Ask", {2});
    b.Event(11, "Close", {3});
    b.Event(12, "Reopen", {1});
    b.Event(13, "Comment", {0});
    b.Event(14, "Retired", {1})->SetActive(false);
    b.Event(15, "Archive", {4, 3});
    b.Transition(1, {10, 13, 14, 15}, true);
    b.Transition(2, {11});
    b.Transition(3, {12});
    b.Transition(4, {12});
}

TEST(BuildDotGraph, WritesNodesAndColouredEdges) {
    CWorkflowBuilder b;
    FillSample(b);
    // Starts with old text to prove that the builder replaces it and does not append.
    CNBString dot("stale");
    BuildDotGraph(b.Workflow(), dot);
    // Edges follow the transitions, then the allowed events, then the resulting states. New allows
    // {10, 13, 14, 15}, which yields Ask, Comment and Archive, with Retired skipped.
    const std::string expected =
        std::string(kDiagramHead) +
        "\tnode [shape=box, color=springgreen3, width=.75, height=.75, fontsize=10, "
        "style=rounded, peripheries=2];  \"New\";\r\n"
        "\tnode [shape=box, color=firebrick, width=.75, height=.75, fontsize=10, "
        "style=rounded, peripheries=2];  \"Closed\";\r\n" +
        kBlueNodes +
        "\t\"New\" -> \"Awaiting\\nCustomer Reply\" [label = \"Ask\", fontsize=10, "
        "color=steelblue];\r\n"
        "\t\"New\" -> \"New\" [label = \"Comment\", fontsize=10, color=steelblue];\r\n"
        "\t\"New\" -> \"Closed\" [label = \"Archive\", fontsize=10, color=firebrick];\r\n"
        "\t\"Awaiting\\nCustomer Reply\" -> \"Closed\" [label = \"Close\", fontsize=10, "
        "color=firebrick];\r\n"
        "\t\"Closed\" -> \"New\" [label = \"Reopen\", fontsize=10, color=darkgoldenrod3];\r\n"
        "}";
    EXPECT_EQ(Text(dot), expected);
}

TEST(BuildDotGraph, NodeLinesFollowDefaultAndClosedStates) {
    {
        CWorkflowBuilder b;
        b.State(1, "Open");
        // No default flag, so there is no start state and no green line. The open state has no
        // edge either, so its name does not occur in the text.
        b.Transition(1, {});
        CNBString dot;
        BuildDotGraph(b.Workflow(), dot);
        EXPECT_EQ(Text(dot), std::string(kDiagramHead) + kBlueNodes + "}");
    }
    {
        CWorkflowBuilder b;
        b.State(1, "Done", kStateAttributeClosed);
        b.State(2, "Shelved", kStateAttributeClosed);
        // The start state is closed as well, so "Done" is expected in both the green and the red
        // line.
        b.Transition(1, {}, true);
        CNBString dot;
        BuildDotGraph(b.Workflow(), dot);
        const std::string text = Text(dot);
        const size_t green = text.find(
            "springgreen3, width=.75, height=.75, fontsize=10, "
            "style=rounded, peripheries=2];  \"Done\";\r\n");
        const size_t red = text.find(
            "firebrick, width=.75, height=.75, fontsize=10, "
            "style=rounded, peripheries=2];  \"Done\" \"Shelved\";\r\n");
        ASSERT_NE(green, std::string::npos) << text;
        ASSERT_NE(red, std::string::npos) << text;
        // The order matters as much as the content: dot keeps the style under which it first meets
        // a node, so green has to come first for "Done".
        EXPECT_LT(green, red);
    }
}

// A fixed-size line would cut these names and leave a quote open.
TEST(BuildDotGraph, LongNamesAreWrittenWhole) {
    // The names have no spaces, so the preparation has nowhere to put a line break and the text
    // can be compared directly.
    CWorkflowBuilder b;
    const std::string from(400, 'f');
    const std::string to(400, 't');
    b.State(1, from.c_str());
    b.State(2, to.c_str());
    b.Event(10, "Go", {2});
    b.Transition(1, {10});
    CNBString dot;
    BuildDotGraph(b.Workflow(), dot);
    EXPECT_NE(Text(dot).find("\t\"" + from + "\" -> \"" + to +
                             "\" [label = \"Go\", fontsize=10, color=steelblue];\r\n"),
              std::string::npos);
}

TEST(BuildDotGraph, RendersWithRealDotAndHostileNamesStayInTheirLabels) {
    // Rendering depends on the installed program, so a machine without jpg output skips the test
    // instead of failing it.
    if (!CNBDotRunner().HasJpegOutput()) {
        GTEST_SKIP() << "/usr/bin/dot is missing or lists no jpg output format "
                        "(install graphviz with its gd plugin)";
    }
    CWorkflowBuilder b;
    FillSample(b);
    // If the quote in this name were written as it is, it would end the node name and turn the
    // rest into an attribute.
    b.State(5, "x\" ]; image=\"any file");
    b.Event(16, "Odd", {5});
    b.Transition(5, {12});
    // Adds Odd to the events of the second transition, the one of state 2. The name is then used
    // as the target of an edge as well as the source of one.
    AppendIds(b.Workflow().GetTransitionList()->GetTransitionAt(2)->GetAllowedEvents(), {16});
    CNBString dot;
    BuildDotGraph(b.Workflow(), dot);

    CNBDotRunner runner;
    std::string jpeg;
    // The diagram text is in code page 1252, while dot reads its input as UTF-8 by default.
    ASSERT_EQ(runner.RenderJpeg(Cp1252ToUtf8(Text(dot)), jpeg), CNBDotRunner::Status::Ok)
        << runner.GetErrorText();
    // These three bytes open a JPEG stream, so dot produced a picture and not just a success
    // status.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");

    std::string canon;
    // The canonical format prints the graph as dot parsed it, which shows where each name ended.
    ASSERT_EQ(runner.Render(Cp1252ToUtf8(Text(dot)), CNBDotRunner::Format::Canon, canon),
              CNBDotRunner::Status::Ok);
    EXPECT_NE(canon.find("\"x\\\" ];\\nimage=\\\"any file\""), std::string::npos) << canon;
    // An unescaped quote after image= would mean that part of the name had become an attribute.
    EXPECT_EQ(canon.find("image=\"any"), std::string::npos) << canon;
}

}  // namespace
