#pragma once
// Texts written inside double quotes of a Graphviz dot graph: names of
// workflow nodes and labels of link-diagram nodes and clusters. Every text
// from a user goes through one of these, so no name or title can end the
// quoted string and add attributes of its own.
//
//     CNBString name;
//     MakeDiagramNodeName(name, state->GetName());
//     body.Append("\t\"").AppendString(name).Append("\"");

#include <cstdint>

class CNBString;

// The name trimmed; over 16 characters, the blank nearest the middle (left
// before right, position 0 never) becomes a line break; then escaped.
void MakeDiagramNodeName(CNBString& text, const CNBString& name);

// The text trimmed, cut to 128 characters ending in "..."; over 64 characters
// the first blank from the middle leftwards (position 0 never) becomes a line
// break; then escaped.
void FormatLabel(CNBString& output, const CNBString& text);

// Backslash, double quote and apostrophe get a backslash before them, line
// breaks become backslash-n (CRLF pairs, or only when there is none, single
// line feeds). A blank is appended when the byte at `checkPosition` of the
// escaped text is above 0x7F, so a high byte never stands right before the
// closing quote.
void EscapeDiagramText(CNBString& text, int32_t checkPosition);
