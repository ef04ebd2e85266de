// CReportedByRecord: wire form, copy, defaults and the two detail texts.

#include "model/items/reported_by.h"

#include <cstring>
#include <initializer_list>

#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/html_cell_writer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/tracked_item.h"

namespace {

// Issue field ids the report's parts belong to.
constexpr int32_t kReportedFieldDateFound = 8;
constexpr int32_t kReportedFieldFoundBy = 9;
constexpr int32_t kReportedFieldReproducible = 11;
constexpr int32_t kReportedFieldVersionFound = 12;
constexpr int32_t kReportedFieldTestConfig = 13;
constexpr int32_t kReportedFieldAttachments = 45;
constexpr int32_t kReportedFieldDescription = 54;
constexpr int32_t kReportedFieldSteps = 58;
constexpr int32_t kReportedFieldOtherHwSw = 64;

constexpr int32_t kDateFoundToday = 1;
// Used in the plain text form only, where the found-by text and the date share one line.
constexpr int32_t kFoundByWidth = 40;

// Without a security list no field is hidden.
bool IsHidden(const CFieldSecurityList* security, int32_t field) {
    return security != nullptr && security->IsFieldHidden(field);
}

// The lookup's text of an item id of a kind; empty without a lookup.
CNBString ItemText(const CHVLookup* lookup, int32_t kind, int32_t id) {
    CNBString text;
    if (lookup) {
        CNBFieldValue value;
        value.m_nValue = id;
        lookup->GetItemText(text, value, kind, false);
    }
    return text;
}

// An unset date gives an empty text, as a missing lookup does.
CNBString DateText(const CHVLookup* lookup, const CHVDate& date) {
    CNBString text;
    if (lookup && date.IsSet()) {
        CNBFieldValue value;
        value.m_date = date;
        lookup->GetItemText(text, value, 25, false);
    }
    return text;
}

// The fallback serves three cases: no lookup, a label the lookup does not find, and a label that
// is found but empty.
CNBString LabelText(const CHVLookup* lookup, int32_t id, const char* fallback) {
    CNBString text;
    if (!lookup || !lookup->GetFieldLabel(text, id, 0) || text.IsEmpty()) {
        text.Assign(fallback);
    }
    return text;
}

// Id 0 means that no configuration is chosen, so it gets a label and is never looked up as an
// item.
CNBString ConfigName(const CHVLookup* lookup, int32_t id) {
    if (id == 0) {
        return LabelText(lookup, kLabelIdNotSet, "<not set>");
    }
    return ItemText(lookup, kItemKindSystem, id);
}

}  // namespace

// The attachments follow the plain members, and ReadMembersFromReqBuffer relies on that order. If
// the members fail, no attachments are written.
bool CReportedByRecord::WriteAllMembersToReqBuffer(CNBReqBuffer& buffer) const {
    if (!NBWriteMembers(*this, buffer)) {
        return false;
    }
    return m_attachments.WriteToReqBuffer(buffer);
}

bool CReportedByRecord::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Emptied before anything is read, so attachments from earlier contents do not stay behind
    // even when reading the members fails.
    m_attachments.EmptyListAndDeleteContents();
    if (!NBReadMembers(*this, buffer)) {
        return false;
    }
    return m_attachments.ReadFromReqBuffer(buffer);
}

// Copies member by member into a default record, so a member added to the class must be added here
// as well or the copy silently keeps its default.
std::unique_ptr<CReportedByRecord> CReportedByRecord::CreateCopy() const {
    auto copy = std::make_unique<CReportedByRecord>();
    copy->SetRecordID(m_nRecordId);
    copy->m_bModified = m_bModified;
    copy->m_bDeleted = m_bDeleted;
    copy->m_nOrder = m_nOrder;
    copy->m_nFoundBy = m_nFoundBy;
    copy->m_strContact = m_strContact;
    copy->m_dateFound = m_dateFound;
    copy->m_strVersionFound = m_strVersionFound;
    copy->m_strDescription = m_strDescription;
    copy->m_nReproducedId = m_nReproducedId;
    copy->m_strSteps = m_strSteps;
    copy->m_strOtherHwSw = m_strOtherHwSw;
    copy->m_nConfigType = m_nConfigType;
    copy->m_nConfigId = m_nConfigId;
    copy->m_attachments.CopyFrom(m_attachments);
    return copy;
}

// Takes today's date once and passes it on; the other overload does the work and depends on the
// date it is given, not on the clock.
bool CReportedByRecord::ApplyFieldDefaults(CHVLookup* lookup, int32_t currentUserId) {
    CHVDate today;
    today.SetToday();
    return ApplyFieldDefaults(lookup, currentUserId, today);
}

bool CReportedByRecord::ApplyFieldDefaults(CHVLookup* lookup, int32_t currentUserId,
                                           const CHVDate& today) {
    // Having no lookup counts as success and leaves the record as it is.
    if (!lookup) {
        return true;
    }
    // The default of a fixed issue field, when its definition takes one.
    auto defaultOf = [lookup](int32_t field, int32_t& value) {
        const CNBFieldDefinition* definition =
            lookup->FindFieldDefinition(kRecordKindDefect, 0, field);
        // On false, value is left untouched and the caller skips the field, so a field whose
        // definition takes no default keeps what the record already holds.
        if (!definition || !definition->GetAllowDeflt()) {
            return false;
        }
        value = definition->GetDefaultVal();
        return true;
    };
    int32_t value = 0;
    if (defaultOf(kReportedFieldFoundBy, value)) {
        // The only default that names a user is the current one; with any other value the field is
        // reset to -1. With current user 12, the record gets 12 or -1.
        m_nFoundBy = value == kFieldDefaultCurrentUser ? currentUserId : -1;
    }
    if (defaultOf(kReportedFieldDateFound, value)) {
        // Any value other than 1 clears the date, even one that was set before.
        if (value == kDateFoundToday) {
            m_dateFound = today;
        } else {
            m_dateFound.Clear();
        }
    }
    if (defaultOf(kReportedFieldVersionFound, value)) {
        if (value != 0) {
            // The default is an item id, but the record keeps the version as text, so the id is
            // turned into its name now. A later renaming of the item does not reach this record.
            m_strVersionFound = ItemText(lookup, NBKindCode("vrsn"), value);
        } else {
            m_strVersionFound.Empty();
        }
    }
    if (defaultOf(kReportedFieldReproducible, value)) {
        m_nReproducedId = value;
    }
    if (defaultOf(kReportedFieldTestConfig, value)) {
        // One default sets both members: the special own-configuration id selects the type, and
        // the same value is stored as the id. A default of 0 therefore gives the standard type
        // with id 0, which is shown as not set.
        m_nConfigType = value == kOwnConfigId ? kConfigOwn : kConfigStandard;
        m_nConfigId = value;
    }
    return true;
}

// Writes the parts in a fixed order and leaves out each hidden one together with its label. The
// lookup may be null here: names and dates then come out empty and labels use their fallback text.
void CReportedByRecord::WriteDetailText(CNBFile* file, CHVLookup* lookup, int32_t,
                                        const CFieldSecurityList* security) const {
    if (!file) {
        return;
    }
    const CNBString none = LabelText(lookup, kLabelIdNone, "None");
    auto line = [file](const char* label, const CNBString& text, const char* end) {
        CNBString out(label);
        out.AppendString(text);
        out.Append(end);
        file->WritePaddedString(out, 0);
    };
    // Applied to the free text parts only, so an empty description reads as the none label while
    // an empty version leaves its line blank after the label.
    auto orNone = [&none](const CNBString& text) { return text.IsEmpty() ? none : text; };

    if (!IsHidden(security, kReportedFieldFoundBy)) {
        CNBString out("Found by: ");
        out.AppendString(ItemText(lookup, kItemKindUser, m_nFoundBy));
        // No line end is added, so the date found continues on the same line after the padded
        // column.
        file->WritePaddedString(out, kFoundByWidth);
    }
    if (!IsHidden(security, kReportedFieldDateFound)) {
        line("Date Found: ", DateText(lookup, m_dateFound), "\r\n");
    }
    if (!IsHidden(security, kReportedFieldVersionFound)) {
        line("Version Found: ", m_strVersionFound, "\r\n");
    }
    if (!IsHidden(security, kReportedFieldDescription)) {
        line("Description: ", orNone(m_strDescription), "\r\n");
    }
    if (!IsHidden(security, kReportedFieldReproducible)) {
        line("Reproduced: \r\n", ItemText(lookup, NBKindCode("rpro"), m_nReproducedId), "\r\n");
    }
    if (!IsHidden(security, kReportedFieldSteps)) {
        line("Steps to Reproduce: ", orNone(m_strSteps), "\r\n\r\n");
    }
    if (!IsHidden(security, kReportedFieldTestConfig)) {
        // Every type other than the standard one is shown as the user's own computer, without a
        // name.
        if (m_nConfigType == kConfigStandard) {
            line("Standard Test Configuration: ", ConfigName(lookup, m_nConfigId), "\r\n");
        } else {
            line("User's Computer Configuration", CNBString(), "\r\n");
        }
    }
    if (!IsHidden(security, kReportedFieldOtherHwSw)) {
        line("Other Hardware and Software: ", orNone(m_strOtherHwSw), "\r\n\r\n");
    }
    if (!IsHidden(security, kReportedFieldAttachments)) {
        CNBString out("Attachments: ");
        // The list is built as one string and written once. With files a.txt and b.txt, the label
        // is followed by two indented lines, one for each name; with no files the none label
        // stands right after it.
        if (GetFileAttachmentCount() == 0) {
            out.AppendString(none);
        }
        for (int32_t i = 1; i <= GetFileAttachmentCount(); ++i) {
            out.Append("\r\n  ");
            out.AppendString(GetFileAttachment(i)->GetFileName());
        }
        out.Append("\r\n");
        file->WritePaddedString(out, 0);
    }
}

// Unlike the plain text form, this one needs the lookup, because the cell writer is built on it;
// without it nothing is written at all.
void CReportedByRecord::WriteHTMLDetail(CNBFile* file, CHVLookup* lookup, int32_t,
                                        const CFieldSecurityList* security) const {
    if (!file || !lookup) {
        return;
    }
    CNBHtmlCellWriter out(*file, *lookup);
    out.Put("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n");
    out.Put("<TR BGCOLOR=#FFFFFF>");
    if (IsHidden(security, kReportedFieldFoundBy)) {
        // The first row has two cells side by side, so a hidden one is replaced by a blank cell.
        // Leaving it out would move the date into the first column.
        out.Put("<TD>&nbsp;</TD>");
    } else {
        out.Cell("<TD><B>%FNDB_L%:</B> %s</TD>", ItemText(lookup, kItemKindUser, m_nFoundBy));
    }
    if (IsHidden(security, kReportedFieldDateFound)) {
        out.Put("<TD>&nbsp;</TD>");
    } else {
        out.Cell("<TD><B>%FNDD_L%:</B> %s</TD>", DateText(lookup, m_dateFound));
    }
    out.NewRow();
    // From here on each part fills a row of its own across both columns, so a hidden part can be
    // dropped together with its NewRow call.
    if (!IsHidden(security, kReportedFieldVersionFound)) {
        out.Cell("<TD><B>%FNDV_L%:</B> %s</TD>", m_strVersionFound);
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldDescription)) {
        out.TextCell("<TD COLSPAN=2><B>%DESC_L%:</B> ", m_strDescription);
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldReproducible)) {
        out.Cell("<TD COLSPAN=2><B>%REPR_L%:</B> %s</TD>",
                 ItemText(lookup, NBKindCode("rpro"), m_nReproducedId));
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldSteps)) {
        out.TextCell("<TD COLSPAN=2><B>%STEP_L%:</B> ", m_strSteps);
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldTestConfig)) {
        if (m_nConfigType == kConfigStandard) {
            out.Cell("<TD COLSPAN=2><B>Standard %TCFG_L%:</B> %s</TD>",
                     ConfigName(lookup, m_nConfigId));
        } else {
            out.Cell("<TD COLSPAN=2><B>User's %TCFG_L%:</B></TD>");
        }
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldOtherHwSw)) {
        out.TextCell("<TD COLSPAN=2><B>%HWSW_L%:</B> ", m_strOtherHwSw);
        out.NewRow();
    }
    if (!IsHidden(security, kReportedFieldAttachments)) {
        out.Put("<TD COLSPAN=2><B>Attachments: </B> ");
        if (GetFileAttachmentCount() == 0) {
            out.Put("<BR>&nbsp;&nbsp;none");
        }
        for (int32_t i = 1; i <= GetFileAttachmentCount(); ++i) {
            out.Cell("<BR>&nbsp;&nbsp;%s", GetFileAttachment(i)->GetFileName());
        }
        out.Put("</TD>");
    }
    // Closes the row that is still open, which is why the attachments above are not followed by
    // NewRow.
    out.Put("</TR>\n</TABLE>\n");
}

// Returns the 1-based position the record ended up at, or 0 when nothing was inserted. On 0 the
// record is destroyed with the parameter, so the caller does not get it back.
int32_t CReportedByRecordList::InsertAt(int32_t position,
                                        std::unique_ptr<CReportedByRecord> record) {
    if (!record) {
        return 0;
    }
    // Any position outside the list means the end. With 3 entries, 0, -1 and 9 all become 4.
    if (position < 1 || position > GetEntryCount()) {
        position = GetEntryCount() + 1;
    }
    const auto value = reinterpret_cast<ListValue>(record.get());
    const ArrayIndexT at = InsertItems(1, static_cast<ArrayIndexT>(position), &value);
    if (at == 0) {
        return 0;
    }
    // Only now does the list own the record; releasing it before the check above would leak it on
    // a failed insert.
    record.release();
    return static_cast<int32_t>(at);
}
