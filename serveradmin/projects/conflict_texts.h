#pragma once
// Texts both conflict dialogs show of a conflict's project user.
//
//     email->setText(NBFirstEmailText(conflict.GetProjectUser()));

#include <QString>

class CHVUser;

// The first address, or an empty text: nothing is added to a user without
// one, since the record goes back to the server with the resolution.
QString NBFirstEmailText(const CHVUser& user);
