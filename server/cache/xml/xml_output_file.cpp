// The interchange writer's object: the document, record selection, field
// inclusion, the element primitives and the value texts every element uses.

#include "server/cache/xml/xml_output_file.h"

#include <cstring>
#include <exception>

#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/user.h"

namespace {

// Project records are turned into XML text and sent piece by piece to an output file. The public
// writers pick a record list and hand it to WriteSelected, which walks the selected ids, the
// report's items or the whole list and calls back for each record. Elements are put together in
// the shared buffer m_strLine and go out through WriteRaw, whose failure flag stops all later
// output once set. Report data mode adds field labels and drops the indenting, while fragment mode
// leaves out the declaration and document type. A full document needs the header first, then the
// records, then the footer.
constexpr const char kDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n";
constexpr const char kDoctype[] = "<!DOCTYPE NimbraData SYSTEM \"NimbraData.dtd\">\r\n";
constexpr const char kRootStart[] = "<NimbraData>\r\n";
constexpr const char kRootEnd[] = "</NimbraData>";

// A label's separator: one blank after punctuation (or alone), else ": ".
void AppendLabelSeparator(CNBString& label) {
    // Trimming comes first so that trailing blanks do not hide the punctuation: "Source Files: "
    // ends up with one blank again, and "Number" becomes "Number: ". The length test must precede
    // GetAt, which would otherwise read before the start of an empty label.
    label.TrimRight();
    const int32_t n = label.GetLength();
    if (n == 0 || std::strchr(":.?-!,", label.GetAt(n - 1)) != nullptr) {
        label.AppendChar(' ');
    } else {
        label.Append(": ");
    }
}

}  // namespace

// The selection, field, rights and report item pointers are all optional, and null means no
// restriction from that side. They are used while records are written, so what they point to must
// live as long as the writer. A null output file does not stop construction but sets the failure
// flag, so that the first write call already reports failure.
CXMLOutputFile::CXMLOutputFile(CNBFile* outputFile, CNBReportProject& project,
                               const CAdvDynamicArray* selectedIds, bool includeHistory,
                               CFieldSecurityList* fieldSecurity,
                               const CAdvDynamicArray* includedFields, const CSecurity* rights,
                               CItemToZazizList* reportItems, bool reportDataMode,
                               const CUser* reportUser, bool fragmentMode)
    : m_pSelectedIds(selectedIds),
      m_pOutputFile(outputFile),
      m_lookup(project.GetLookup()),
      m_bIncludeHistory(includeHistory),
      m_pFieldDefinitions(project.GetLookup().GetFieldDefinitions()),
      m_users(project.GetUserList()),
      m_testConfigs(project.GetSystemList()),
      m_defects(project.GetDefectList()),
      m_filters(project.GetFilterList()),
      m_pReports(&project.GetReportList()),
      m_pWorkbook(&project.GetTaskList()),
      m_userGroups(project.GetUserGroupList()),
      m_options(project.GetDbOptions()),
      m_pFieldSecurity(fieldSecurity),
      m_pIncludedFields(includedFields),
      m_pRights(rights),
      m_pReportItems(reportItems),
      m_bReportDataMode(reportDataMode),
      m_pWorkflow(project.GetLookup().GetWorkflow()),
      m_pReportUser(reportUser),
      m_bFragmentMode(fragmentMode),
      m_pLinkManager(project.GetLinkManager()),
      m_pLinkDefinitions(project.GetLookup().GetLinkDefinitions()),
      m_bFailed(outputFile == nullptr) {
    // Both buffers are shared by the element writers and reused for each element, so a composed
    // line has to be written before another primitive is called.
    m_strValue.Clear(kLineRoom);
    m_strLine.Clear(kLineRoom);
}

CXMLOutputFile::~CXMLOutputFile() = default;

// ---- document

bool CXMLOutputFile::WriteFileHeader() {
    // Fragment mode skips the declaration and document type but still writes the root's start tag,
    // which the footer closes. The size of each array includes the terminating null, hence the
    // minus one.
    if (!m_bFragmentMode) {
        WriteRaw(kDeclaration, static_cast<int32_t>(sizeof(kDeclaration) - 1));
        WriteRaw(kDoctype, static_cast<int32_t>(sizeof(kDoctype) - 1));
    }
    WriteRaw(kRootStart, static_cast<int32_t>(sizeof(kRootStart) - 1));
    return !m_bFailed;
}

// The result covers the whole document, not just this line, because a failure in any earlier write
// is still remembered in the flag.
bool CXMLOutputFile::WriteFileFooter() {
    WriteRaw(kRootEnd, static_cast<int32_t>(sizeof(kRootEnd) - 1));
    return !m_bFailed;
}

// ---- selection

int32_t CXMLOutputFile::WriteSelected(CItemToZazizList& list, const RecordWriter& write,
                                      int32_t& written) {
    // A writer that has already failed gives -1, which is distinct from 0, the result when no
    // record qualified.
    if (m_bFailed) {
        return -1;
    }
    // A missing record or one the callback rejects is passed over without being counted, and the
    // walk goes on. The walk ends only when output has failed, and a record whose output broke off
    // is not counted either.
    auto visit = [&](CItemToZaziz* record) {
        if (record && write(*record) && !m_bFailed) {
            ++written;
        }
        return !m_bFailed;
    };
    // Selected ids take precedence over report items. They are written in the order of the array,
    // an id listed twice is written twice, and an empty array selects nothing, unlike a null one.
    if (m_pSelectedIds) {
        for (ArrayIndexT i = 1; i <= m_pSelectedIds->GetCount(); ++i) {
            if (!visit(list.FindItemByRecordID(m_pSelectedIds->GetValue(i)))) {
                break;
            }
        }
    } else {
        // The report's items replace the project's list entirely, so the order and contents of the
        // report decide what is written.
        CItemToZazizList& source = m_pReportItems ? *m_pReportItems : list;
        for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
            if (!visit(source.GetItemAt(i))) {
                break;
            }
        }
    }
    return CountOrFailure(written);
}

int32_t CXMLOutputFile::WriteTestConfigs() {
    int32_t written = 0;
    return WriteSelected(
        m_testConfigs,
        [this](CItemToZaziz& record) {
            return WriteTestConfig(static_cast<const CSystem&>(record), true);
        },
        written);
}

// Users and customers share one list, so each of the two exports walks all of it and the callback
// rejects the other kind before anything is written. The returned count therefore covers just the
// requested kind.
int32_t CXMLOutputFile::WriteUsersOrCustomers(bool customers) {
    int32_t written = 0;
    return WriteSelected(
        m_users,
        [this, customers](CItemToZaziz& record) {
            const auto& user = static_cast<const CUser&>(record);
            return user.IsCustomer() == customers && WriteUser(user);
        },
        written);
}

int32_t CXMLOutputFile::WriteUsers() {
    return WriteUsersOrCustomers(false);
}

int32_t CXMLOutputFile::WriteCustomers() {
    return WriteUsersOrCustomers(true);
}

int32_t CXMLOutputFile::WriteDefects() {
    int32_t written = 0;
    return WriteSelected(
        m_defects,
        [this](CItemToZaziz& record) { return WriteDefect(static_cast<const CDefect&>(record)); },
        written);
}

int32_t CXMLOutputFile::WriteDefectsWithSecurity(bool ownOnly, int32_t userId, int32_t filterId) {
    // The count is declared outside the try block and passed by reference, so the handler still
    // knows how many issues were written before an exception.
    int32_t written = 0;
    try {
        // A restricting filter the project no longer holds lets nothing
        // through: exporting every issue instead would pass the restriction.
        CDefectFilter* filter = filterId != 0 ? m_filters.FindDefectFilter(filterId) : nullptr;
        if (filterId != 0 && !filter) {
            return CountOrFailure(0);
        }
        CFilterScan scan;
        // The scan is prepared once for the given user and then used for each issue. It must stay
        // in scope until WriteSelected returns, because the callback refers to it.
        if (filter) {
            scan = filter->BeginScan(userId, &m_lookup);
        }
        return WriteSelected(
            m_defects,
            [&](CItemToZaziz& record) {
                const auto& issue = static_cast<const CDefect&>(record);
                // Ownership and filter must both pass. Returning false here leaves the issue out
                // of the file and the count but does not end the walk.
                if (ownOnly && !issue.IsFoundByUser(userId)) {
                    return false;
                }
                if (filter && !scan.Matches(issue)) {
                    return false;
                }
                return WriteDefect(issue);
            },
            written);
    } catch (...) {
        // Issues written before the exception remain in the output; the handler logs the event and
        // reports on the basis of their count.
        LogServerMessage(2,
                         "Unexpected exception encountered in "
                         "CXMLOutputFile::WriteDefectsWithSecurity");
        return CountOrFailure(written);
    }
}

// Elements without a kind or field number are structural and pass unconditionally. For the others
// the field list applies to each kind of item, while field security is asked just for issues.
// FindValue gives 0 for a missing value, so an empty list excludes each numbered field.
bool CXMLOutputFile::IsFieldIncluded(int32_t kind, int32_t fieldNumber) const {
    if (kind == 0 || fieldNumber == 0) {
        return true;
    }
    if (m_pIncludedFields && m_pIncludedFields->FindValue(fieldNumber) == 0) {
        return false;
    }
    return !(m_pFieldSecurity && kind == kItemKindDefect &&
             m_pFieldSecurity->IsFieldHidden(fieldNumber));
}

// Without a rights object every command counts as granted.
bool CXMLOutputFile::IsCommandGranted(int32_t number) const {
    return !m_pRights || m_pRights->IsCommandEnabled(number) != 0;
}

// ---- output and primitives

void CXMLOutputFile::WriteRaw(const char* text, int32_t length) {
    // After the first failure nothing more reaches the file, so callers need not check after each
    // piece. An empty text is simply skipped and is not a failure.
    if (m_bFailed || length <= 0) {
        return;
    }
    // A partial write counts as a failure too, since the text would be cut in the middle of an
    // element.
    if (!m_pOutputFile || m_pOutputFile->Write(text, length) != length) {
        m_bFailed = true;
    }
}

// The caller gives the number of tabs, so neither the current depth nor report data mode affects
// this line. It ends with its line break, whereas indented elements begin with one.
void CXMLOutputFile::WriteFixedLine(int32_t tabs, const char* text) {
    m_strLine.Empty();
    m_strLine.AppendChars('\t', tabs);
    m_strLine.Append(text);
    m_strLine.Append("\r\n");
    WriteRaw(m_strLine);
}

// The break comes before the tag: at depth 1 this adds a line break and one tab. In report data
// nothing is added, so that no white space gets between elements.
void CXMLOutputFile::AppendIndent() {
    if (!m_bReportDataMode) {
        m_strLine.Append("\r\n");
        m_strLine.AppendChars('\t', m_nDepth);
    }
}

// The depth rises after the tag is written, so the tag stands at its parent's level and the
// children one tab deeper. Each call needs a matching WriteEndTag.
void CXMLOutputFile::WriteStartTag(const char* name) {
    m_strLine.Empty();
    AppendIndent();
    m_strLine.AppendChar('<');
    m_strLine.Append(name);
    m_strLine.AppendChar('>');
    WriteRaw(m_strLine);
    ++m_nDepth;
}

// The end tag gets no indent and directly follows the last content. The depth is lowered even when
// output has failed, which keeps the nesting in step.
void CXMLOutputFile::WriteEndTag(const char* name) {
    --m_nDepth;
    m_strLine.Empty();
    m_strLine.Append("</");
    m_strLine.Append(name);
    m_strLine.AppendChar('>');
    WriteRaw(m_strLine);
}

// The value is inserted as it stands, so the caller has to escape it first; a quote in it would
// end the attribute early.
void CXMLOutputFile::AppendAttribute(const char* name, const char* value) {
    m_strLine.AppendChar(' ');
    m_strLine.Append(name);
    m_strLine.Append("=\"");
    m_strLine.Append(value);
    m_strLine.AppendChar('"');
}

// A given label wins over the field's name, and its macros are replaced before use. With neither
// label nor field the text stays empty and the attribute becomes a single blank. Escaping precedes
// the separator, which contains nothing to escape.
void CXMLOutputFile::AppendFieldLabel(int32_t kind, int32_t fieldNumber, const char* label) {
    CNBString text;
    if (label) {
        text = label;
        m_lookup.ReplaceLabelMacros(text);
    } else if (kind != 0 && fieldNumber != 0) {
        m_lookup.GetFieldName(kind, fieldNumber, text, true);
    }
    EscapeAttribute(text);
    AppendLabelSeparator(text);
    AppendAttribute("field-label", text.GetText());
}

// The tag is composed without its closing bracket, since the caller decides between ">" and "/>".
// False means nothing may be written, either because the field is excluded or because, outside
// report data, there is neither text nor attribute. An attribute keeps the element even when its
// value is empty.
bool CXMLOutputFile::ComposeStartTag(const char* name, const char* text, int32_t kind,
                                     int32_t fieldNumber, const char* attribute1,
                                     const char* value1, const char* attribute2, const char* value2,
                                     const char* label) {
    if (!IsFieldIncluded(kind, fieldNumber)) {
        return false;
    }
    if (!m_bReportDataMode && (!text || *text == '\0') && !attribute1 && !attribute2) {
        return false;
    }
    m_strLine.Empty();
    AppendIndent();
    m_strLine.AppendChar('<');
    m_strLine.Append(name);
    if (m_bReportDataMode) {
        AppendFieldLabel(kind, fieldNumber, label);
    }
    if (attribute1) {
        AppendAttribute(attribute1, value1 ? value1 : "");
    }
    if (attribute2) {
        AppendAttribute(attribute2, value2 ? value2 : "");
    }
    return true;
}

// The text goes in unescaped, so it may carry nested tags, and plain text has to come through
// WriteTextElement. Null and empty text differ: null gives the short form "/>", while an empty
// text that is kept gives a start and an end tag.
bool CXMLOutputFile::WriteElement(const char* name, const char* text, int32_t kind,
                                  int32_t fieldNumber, const char* attribute1, const char* value1,
                                  const char* attribute2, const char* value2, const char* label) {
    if (!ComposeStartTag(name, text, kind, fieldNumber, attribute1, value1, attribute2, value2,
                         label)) {
        return false;
    }
    if (text) {
        m_strLine.AppendChar('>');
        m_strLine.Append(text);
        m_strLine.Append("</");
        m_strLine.Append(name);
        m_strLine.AppendChar('>');
    } else {
        m_strLine.Append("/>");
        if (!m_bReportDataMode) {
            m_strLine.Append("\r\n");
        }
    }
    WriteRaw(m_strLine);
    return true;
}

// A null value is treated as empty, so an element that is written has a start and an end tag. Just
// the value is escaped here; the attribute values must arrive escaped.
bool CXMLOutputFile::WriteTextElement(const char* name, const char* value, int32_t kind,
                                      int32_t fieldNumber, const char* attribute1,
                                      const char* value1, const char* attribute2,
                                      const char* value2, const char* label) {
    m_strValue = value ? value : "";
    m_strValue.EscapeXml();
    return WriteElement(name, m_strValue.GetText(), kind, fieldNumber, attribute1, value1,
                        attribute2, value2, label);
}

bool CXMLOutputFile::WriteHtmlTextElement(const char* name, const char* value, int32_t kind,
                                          int32_t fieldNumber, const char* label) {
    if (!m_bReportDataMode) {
        return WriteTextElement(name, value, kind, fieldNumber, nullptr, nullptr, nullptr, nullptr,
                                label);
    }
    // A separate string is used because WriteTextElement overwrites m_strValue. The text is then
    // escaped a second time as XML, so "<" goes out as "&amp;lt;" and reads as HTML again once the
    // XML has been parsed.
    CNBString html(value ? value : "");
    MakeHtml(html);
    return WriteTextElement(name, html.GetText(), kind, fieldNumber, nullptr, nullptr, nullptr,
                            nullptr, label);
}

// On true the element is left open and the depth has risen, so the caller must close it with
// WriteEndTag. On false nothing was written, and an end tag would upset both the nesting and the
// depth.
bool CXMLOutputFile::WriteOpenElement(const char* name, const char* text, int32_t kind,
                                      int32_t fieldNumber, const char* attribute1,
                                      const char* value1, const char* attribute2,
                                      const char* value2, const char* label) {
    if (!ComposeStartTag(name, text, kind, fieldNumber, attribute1, value1, attribute2, value2,
                         label)) {
        return false;
    }
    m_strLine.AppendChar('>');
    if (!m_bReportDataMode) {
        m_strLine.Append("\r\n");
    }
    if (text) {
        m_strLine.Append(text);
    }
    WriteRaw(m_strLine);
    ++m_nDepth;
    return true;
}

const CUser* CXMLOutputFile::FindUser(int32_t userId) const {
    return static_cast<const CUser*>(m_users.FindItemByRecordID(userId));
}

// Names are escaped here because WriteElement takes the result as markup. The system user, id -2,
// gets a name only if the caller allows it and report data is written. An unknown user gets two
// empty tags; as these are text, the element is not dropped as empty outside report data.
bool CXMLOutputFile::WriteUserElement(const char* name, int32_t userId, int32_t kind,
                                      int32_t fieldNumber, const char* label, bool systemUser) {
    CNBString names;
    names.Clear(kNameRoom);
    const CUser* user = FindUser(userId);
    if (user || (systemUser && m_bReportDataMode && userId == -2)) {
        CNBString last(user ? user->GetLastName().GetText() : "System");
        CNBString first(user ? user->GetFirstName().GetText() : "");
        last.EscapeXml();
        first.EscapeXml();
        names.Append("<last-name>");
        names.AppendString(last);
        names.Append("</last-name><first-name>");
        names.AppendString(first);
        names.Append("</first-name>");
    } else {
        names.Append("<last-name/><first-name/>");
    }
    return WriteElement(name, names.GetText(), kind, fieldNumber, nullptr, nullptr, nullptr,
                        nullptr, label);
}

// An unset date formats as an empty text, so its element disappears outside report data and stays
// as an empty, labelled element within it.
bool CXMLOutputFile::WriteDateElement(const char* name, const CHVBaseDateTime& date, int32_t kind,
                                      int32_t fieldNumber, const char* label) {
    CNBString text;
    FormatDate(date, text);
    return WriteTextElement(name, text.GetText(), kind, fieldNumber, nullptr, nullptr, nullptr,
                            nullptr, label);
}

bool CXMLOutputFile::WriteDateTimeElement(const char* name, const CHVBaseDateTime& when,
                                          int32_t kind, int32_t fieldNumber, const char* label) {
    CNBString text;
    FormatDateTime(when, text);
    return WriteTextElement(name, text.GetText(), kind, fieldNumber, nullptr, nullptr, nullptr,
                            nullptr, label);
}

// ---- value texts

void CXMLOutputFile::AppendFixedAttribute(CNBString& line, const char* name, const char* value) {
    // Unlike AppendAttribute, this one escapes the value itself and works on the caller's line. It
    // puts no blank in front, so the caller has to separate the attributes.
    CNBString escaped(value);
    EscapeAttribute(escaped);
    line.Append(name);
    line.Append("=\"");
    line.AppendString(escaped);
    line.AppendChar('"');
}

// The angle brackets are replaced before the line breaks; in the other order the inserted <br>
// would itself turn into &lt;br&gt;. Ampersands are left alone here, and so is a line feed without
// a carriage return.
void CXMLOutputFile::MakeHtml(CNBString& text) {
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    text.Replace("\r\n", "<br>");
}

void CXMLOutputFile::FormatDate(const CHVBaseDateTime& date, CNBString& text) const {
    text.Empty();
    if (date.IsSet()) {
        CHVDateTime(date).FormatDate(text);
    }
}

// An unset time leaves the text empty. The local form is used just in report data, and there only
// if the time zone option is not 1; exports and fragments do not depend on that option.
void CXMLOutputFile::FormatDateTime(const CHVBaseDateTime& when, CNBString& text) const {
    text.Empty();
    if (!when.IsSet()) {
        return;
    }
    const CHVDateTime value(when);
    if (m_bReportDataMode && m_options.GetNumber(kOptReportTimeZone) != 1) {
        value.FormatLocalDateTime(text, false, false);
    } else {
        value.FormatDateTime(text, false, false);
    }
}

// The lookup expects a field value, so the plain id is wrapped in one before its text is fetched
// from the given list.
void CXMLOutputFile::GetItemText(int32_t listCode, int32_t id, CNBString& text) const {
    CNBFieldValue value;
    value.m_nValue = id;
    m_lookup.GetItemText(text, value, listCode, false);
}

// ---- the detail report's writer

CXMLReportRecordWriter::CXMLReportRecordWriter(CNBFile* file, CNBReportProject& project,
                                               CItemToZazizList* items, const CUser* user,
                                               CFieldSecurityList* fieldSecurity,
                                               const CSecurity* rights)
    : m_writer(file, project, nullptr, true, fieldSecurity, nullptr, rights, items, true, user,
               false) {}
