#pragma once
// What the connection and location dialogs read from each text field but
// the password, which is kept as typed.
//
//     record.m_strHostName = NBTrimmedText(m_pHost->GetText());

#include "common/nb_string.h"

inline CNBString NBTrimmedText(CNBString text) {
    text.Trim();
    return text;
}
