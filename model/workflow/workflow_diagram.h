#pragma once
// The workflow as a Graphviz dot graph: the start state with a double green
// border, closed states with a double red one, every other state blue, and
// one labelled arrow per allowed event and resulting state (red when it
// closes, dark golden when it reopens, blue otherwise, a blue loop for an
// event that keeps the state). Only live, active states and events appear.
//
//     CNBString dot;
//     BuildDotGraph(workflow, dot);   // then render it with CNBDotRunner

class CNBString;
class CWorkflow;

// Replaces the text by the complete graph.
void BuildDotGraph(const CWorkflow& workflow, CNBString& text);
