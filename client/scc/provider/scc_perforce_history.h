#pragma once
// The rows of a Perforce provider's file history as it passes it out:
//
//     //depot/src/a.c
//     ... #2 change 12 edit on 2003/01/02 by joe@ws (text) 'fix the build '
//     ... #1 change 10 add on 2003/01/01 by joe@ws (text) 'first '

#include <vector>

#include "common/nb_string.h"

struct CSCCPerforceHistoryRow {
    CNBString revision;
    CNBString user;
    CNBString date;
    CNBString action;
    CNBString comment;
};

// The first line, trimmed, is the title; each entry starts at "\n...". The
// date is shown in the program's date format (as given when it is no
// "yyyy/mm/dd" date).
void NBParsePerforceHistory(const CNBString& text, CNBString* title,
                            std::vector<CSCCPerforceHistoryRow>* rows);
