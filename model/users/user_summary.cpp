// CUser::WriteHTMLSummary: the user's table on the server's item detail pages.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/files/nb_file.h"
#include "model/fields/html_cell_writer.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"

namespace {

// "count (percent%)" of the project's total; the percentage is 0 when the
// project has no issues.
CNBString CountText(int32_t count, int32_t total) {
    // The product is formed in 64 bits because count * 100 would overflow an int32_t from
    // 21,474,837 on. Division truncates: 3 of 8 gives 300 / 8 = 37.
    const int64_t percent = total < 1 ? 0 : static_cast<int64_t>(count) * 100 / total;
    CNBString text;
    text.Format(64, "%d (%lld%%)", count, static_cast<long long>(percent));
    return text;
}

}  // namespace

// Writes one table from top to bottom: name, contact data, notes, the test configuration if there
// is one, then the statistics. Customers get company and address in place of group and login, and
// a shorter set of statistics.
void CUser::WriteHTMLSummary(CNBFile* file, CHVLookup* lookup, int32_t option,
                             void* userData) const {
    // Other lookups lack the project's labels and lists.
    if (!file || !dynamic_cast<CNBLookup*>(lookup)) {
        // A null lookup ends here too, since dynamic_cast yields null for it. Nothing has been
        // written at this point, so the caller's file is unchanged.
        return;
    }
    // Both pointers are dereferenced here, so this has to stay below the check.
    CNBHtmlCellWriter out(*file, *lookup);
    const CUserStats& stats = m_stats;
    CNBString text;

    out.Put("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n");
    out.Put("<TR BGCOLOR=#FFFFFF>");
    GetFullName(text, lookup->GetNameFormat());
    // Either flag is enough for the mark: a user who is active in the project but not enabled is
    // also shown as inactive.
    out.Cell(m_bActive && m_bEnabled ? "<TD COLSPAN=2><B>Name:</B> %s</TD>"
                                     : "<TD COLSPAN=2><B>Name:</B> %s <B> (Inactive)</B></TD>",
             text);
    // NewRow closes the current row and opens the next, so the first row is opened by hand above
    // and the last one of each block is closed by hand.
    out.NewRow();
    if (m_bCustomer) {
        GetFieldValueAsString(kFieldCompany, text, lookup);
        out.Cell("<TD><B>Company:</B> %s</TD>", text);
        GetFieldValueAsString(kFieldBetaSite, text, lookup);
        out.Cell("<TD><B>Beta Site:</B> %s</TD>", text);
        out.NewRow();
        out.Cell("<TD COLSPAN=2><B>Address:</B> %s</TD>", m_strAddress);
    } else {
        CNBFieldValue group;
        group.m_nValue = m_nGroupId;
        // The group's name comes from the lookup by id. Cell encodes the value, so "Dev <ops>"
        // appears as "Dev &lt;ops&gt;".
        lookup->GetItemText(text, group, kItemKindUserGroup, false);
        out.Cell("<TD><B>Security Group:</B> %s</TD>", text);
        out.Cell("<TD><B>Login:</B> %s</TD>", m_strLoginName);
    }

    out.NewRow();
    // Both phone cells are written even when a number is empty, which keeps the row at two
    // columns.
    for (int32_t entry = 0; entry < 2; ++entry) {
        const CNBString type(CHVLookup::GetPhoneTypeName(GetPhoneType(entry), "Other"));
        const CNBString number(GetPhoneNumberText(entry));
        out.Cell("<TD><B>%s:</B> %s</TD>", {&type, &number});
    }
    out.NewRow();
    GetFieldValueAsString(kFieldEmailType, text, lookup);
    CNBString address;
    GetEmailAddress(address);
    text.Append(" - ");
    text.AppendString(address);
    out.Cell("<TD COLSPAN=2><B>Email:</B> %s</TD>", text);
    out.NewRow();
    out.Put("<TD COLSPAN=2><HR><BR><B>Notes:</B>");
    if (m_strNotes.IsEmpty()) {
        out.Put("&nbsp;");
    } else {
        // Put passes markup through as it is, so the notes are encoded here first. That is done on
        // a copy, because the stored text must stay unencoded.
        CNBString notes(m_strNotes);
        notes.EncodeHtmlChars();
        out.Put(notes);
    }
    out.Put("</TD>");
    out.Put("</TR>\n");

    if (m_pSystem) {
        CNBString heading("<TR BGCOLOR=#FFFFFF><TD ALIGN=CENTER COLSPAN=2><HR><BR>--- ");
        heading.AppendString(out.Label("%TCFG_L%"));
        heading.Append(" ---</TD></TR>");
        out.Put(heading);
        out.Put("<TR BGCOLOR=#FFFFFF><TD ALIGN=LEFT VALIGN=TOP COLSPAN=2>");
        // The configuration writes its own table into the cell opened just above, so this call
        // must stay between the opening and closing tags.
        m_pSystem->WriteHTMLSummary(file, lookup, option, userData);
        out.Put("</TD></TR>\n");
    }

    out.Put("<TR BGCOLOR=#FFFFFF><TD ALIGN=CENTER COLSPAN=2><HR><BR>--- Statistics: ---</TD></TR>");
    out.Put("<TR BGCOLOR=#FFFFFF>");
    // "Never" stands unless the date is set. The last login further down follows the same pattern,
    // but is first converted to the user's time.
    CNBString lastReported("Never");
    if (stats.m_lastReported.IsSet()) {
        stats.m_lastReported.FormatForDisplay(lastReported, true, false, false, false, false);
    }
    const int32_t total = stats.m_nTotal;
    if (m_bCustomer) {
        out.Cell("<TD><B>%DFUP_L% reported by customer:</B> %s</TD>",
                 CountText(stats.m_nReported, total));
        out.Cell("<TD><B>Last reported a %DFLS_L%:</B> %s</TD>", lastReported);
    } else {
        CNBString lastLogin("Never");
        if (stats.m_lastLogin.IsSet()) {
            CHVDateTime shown;
            lookup->ConvertToUserTime(stats.m_lastLogin, shown);
            CNBString time;
            shown.FormatDate(lastLogin);
            shown.FormatTime(time, false, false);
            lastLogin.Append(" at ");
            lastLogin.AppendString(time);
        }
        out.Cell("<TD COLSPAN=2><B>Last logged in:</B> %s</TD>", lastLogin);
        out.NewRow();
        out.Cell("<TD><B>%DFUP_L% reported by user:</B> %s</TD>",
                 CountText(stats.m_nReported, total));
        out.Cell("<TD><B>Last reported a %DFLS_L%:</B> %s</TD>", lastReported);
        out.NewRow();
        out.Cell("<TD COLSPAN=2><B>%DFUP_L% currently assigned to user:</B> %s</TD>",
                 CountText(stats.m_nAssigned, total));
        out.NewRow();
        out.Cell("<TD><B>%DFUP_L% fixed by user:</B> %s</TD>", CountText(stats.m_nFixed, total));
        CNBString hours;
        // The width of 5 pads short values on the left, so 2.5 becomes " 2.50 hrs".
        hours.Format(64, "%5.2f hrs", stats.m_dHoursFixing);
        out.Cell("<TD><B>Time user spent fixing %DFLP_L%:</B> %s</TD>", hours);
        out.NewRow();
        out.Cell("<TD COLSPAN=2><B>%DFUP_L% verified by user:</B> %s</TD>",
                 CountText(stats.m_nVerified, total));
        out.NewRow();
        out.Cell("<TD COLSPAN=2><B>%DFUP_L% closed by user:</B> %s</TD>",
                 CountText(stats.m_nClosed, total));
        out.NewRow();
        out.Cell("<TD COLSPAN=2><B>%DFUP_L% re-opened by user:</B> %s</TD>",
                 CountText(stats.m_nReopened, total));
    }
    out.NewRow();
    // The bare percent sign stays literal because the note is passed to Cell as a value for %s,
    // not as the format.
    CNBString note("Note: Percentages represent % of total ");
    note.AppendString(out.Label("%DFLP_L%"));
    CNBString count;
    count.Format(32, " (%d) in the project file.", total);
    note.AppendString(count);
    out.Cell("<TD COLSPAN=2><CENTER><I>%s</I></CENTER></TD>", note);
    out.Put("</TR>\n");
    out.Put("</TABLE>\n");
}
