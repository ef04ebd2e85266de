#pragma once
// The client's texts name issue fields through label macros ("%DFUS_L%" and
// the like). With a project open its lookup gives the project's names;
// without one, 17 built-in texts stand in ("_LL" macros then stay as they
// are).

class CHVAppDocument;
class CHVLookup;
class CNBString;

// The built-in texts, every occurrence, macro by macro in their fixed order.
void ExpandDefaultFieldLabels(CNBString& text);
// The lookup's names when there is a lookup, else the built-in texts.
void ExpandFieldLabelsWith(const CHVLookup* lookup, CNBString& text);
// The document's lookup when there is a document with one, else the
// built-in texts.
void ExpandDocFieldLabels(const CHVAppDocument* document, CNBString& text);
