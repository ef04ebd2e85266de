/*
 * Turns a workflow into Graphviz dot text in two passes over the same data: node lines first, then
 * edges. Each node line sets a drawing style that dot applies to the nodes it meets from there on,
 * so the order of the lines decides the colours. Names in nodes, edges and labels go through the
 * same preparation, which makes an edge find the node declared earlier. The body is gathered in a
 * growing string and then wrapped in the graph's opening and closing text.
 */
#include "model/workflow/workflow_diagram.h"

#include "common/nb_string.h"
#include "model/workflow/diagram_text.h"
#include "model/workflow/workflow.h"

namespace {

constexpr const char* kNodeStyleHead = "\tnode [shape=box, color=";
// Ends right after "peripheries=", so each caller adds the border count and the closing bracket.
constexpr const char* kNodeStyleTail =
    ", width=.75, height=.75, fontsize=10, style=rounded, peripheries=";

// Null counts as hidden, so the result of a Find call can be passed in directly.
bool IsShown(const CWorkflowDefinition* definition) {
    return definition && !definition->IsDeleted() && definition->IsActive();
}

void AppendQuotedName(CNBString& body, const CNBString& name) {
    CNBString prepared;
    MakeDiagramNodeName(prepared, name);
    body.Append(" \"").AppendString(prepared).Append("\"");
}

// Only a change between open and closed gets its own colour. In the test data, New (open) to
// Closed gives firebrick and the way back gives darkgoldenrod3; any other pair falls through to
// blue.
const char* EdgeColour(const CStateDefinition& from, const CStateDefinition& to) {
    const int16_t fromAttribute = from.GetStateAttribute();
    const int16_t toAttribute = to.GetStateAttribute();
    if (fromAttribute == kStateAttributeClosed && toAttribute == kStateAttributeOpen) {
        return "darkgoldenrod3";
    }
    if (fromAttribute == kStateAttributeOpen && toAttribute == kStateAttributeClosed) {
        return "firebrick";
    }
    return "steelblue";
}

// Built by appending, so long names are never cut (a fixed room would cut
// the line and leave an unclosed quote).
void AppendEdge(CNBString& body, const CNBString& from, const CNBString& to, const CNBString& event,
                const char* colour) {
    // One buffer serves all three names because each is appended before the next call refills it.
    CNBString name;
    body.Append("\t\"");
    MakeDiagramNodeName(name, from);
    body.AppendString(name).Append("\" -> \"");
    MakeDiagramNodeName(name, to);
    body.AppendString(name).Append("\" [label = \"");
    MakeDiagramNodeName(name, event);
    body.AppendString(name).Append("\", fontsize=10, color=").Append(colour).Append("];\r\n");
}

void AppendNodeLines(const CWorkflow& workflow, CNBString& body) {
    const CStateDefinition* start = workflow.FindStateDefinition(workflow.GetDefaultStateID());
    if (IsShown(start)) {
        body.Append(kNodeStyleHead).Append("springgreen3").Append(kNodeStyleTail).Append("2]; ");
        AppendQuotedName(body, start->GetName());
        body.Append(";\r\n");
    }
    // A closed start state is listed here again, but dot created it under the green line, so it
    // stays green.
    const CStateDefinitionList* states = workflow.GetStateList();
    bool closedLine = false;
    for (int32_t i = 1; states && i <= static_cast<int32_t>(states->GetCount()); ++i) {
        const CStateDefinition* state = states->GetAt(i);
        if (!IsShown(state) || state->GetStateAttribute() != kStateAttributeClosed) {
            continue;
        }
        // The style is written only once the first shown closed state turns up; a workflow without
        // one gets no red line at all.
        if (!closedLine) {
            body.Append(kNodeStyleHead).Append("firebrick").Append(kNodeStyleTail).Append("2]; ");
            closedLine = true;
        }
        AppendQuotedName(body, state->GetName());
    }
    if (closedLine) {
        body.Append(";\r\n");
    }
    // Must come last: it stays the default for the nodes that the edges create.
    body.Append(kNodeStyleHead).Append("steelblue").Append(kNodeStyleTail).Append("1];\r\n");
}

void AppendEdges(const CWorkflow& workflow, CNBString& body) {
    const CTransitionList* transitions = workflow.GetTransitionList();
    for (int32_t t = 1; transitions && t <= static_cast<int32_t>(transitions->GetCount()); ++t) {
        const CTransition* transition = transitions->GetTransitionAt(t);
        if (!transition || transition->IsDeleted()) {
            continue;
        }
        // A hidden source state drops its whole transition, whatever events it allows.
        const CStateDefinition* from = workflow.FindStateDefinition(transition->GetStateId());
        if (!IsShown(from)) {
            continue;
        }
        const CStateAllowedEventList& allowed = transition->GetAllowedEvents();
        for (ArrayIndexT e = 1; e <= allowed.GetCount(); ++e) {
            const CEventDefinition* event = workflow.FindEventDefinition(allowed.GetValue(e));
            if (!IsShown(event)) {
                continue;
            }
            const CResultingStatesList& results = event->GetResultingStates();
            for (ArrayIndexT r = 1; r <= results.GetCount(); ++r) {
                const int32_t resultId = results.GetValue(r);
                // Zero means that the state does not change, so it is drawn before any lookup by
                // id is tried.
                if (resultId == 0) {
                    AppendEdge(body, from->GetName(), from->GetName(), event->GetName(),
                               "steelblue");
                    continue;
                }
                const CStateDefinition* to = workflow.FindStateDefinition(resultId);
                if (IsShown(to)) {
                    AppendEdge(body, from->GetName(), to->GetName(), event->GetName(),
                               EdgeColour(*from, *to));
                }
            }
        }
    }
}

}  // namespace

void BuildDotGraph(const CWorkflow& workflow, CNBString& text) {
    CNBGrowString body;
    AppendNodeLines(workflow, body);
    body.Append("\trankdir=LR;\r\n");
    AppendEdges(workflow, body);
    // Assign discards what the caller's string held; the appends after it complete the graph.
    text.Assign("digraph finite_state_machine {\r\n");
    text.AppendString(body).Append("}");
}
