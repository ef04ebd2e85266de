/*
 * Takes the entry at position 1 of the user's e-mail list, or an empty text when there is none.
 */
#include "serveradmin/projects/conflict_texts.h"

#include "client/widgets/control_text.h"
#include "model/users/hv_user.h"

QString NBFirstEmailText(const CHVUser& user) {
    const CEmail* email = user.GetEmails().GetEntry(1);
    return email != nullptr ? NBToQString(email->GetText()) : QString();
}
