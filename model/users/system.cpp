/*
 * Describes a test configuration, meaning a machine's hardware and software, and its light base
 * that carries the record ID and name. Most access goes by field number: a table gives the kind,
 * width and import code of a field, and GetFieldText gives the string behind it. Display values,
 * list rows, import and sorting build on these two, with the multiple-monitors flag and the four
 * device fields handled apart. The HTML summary reads the members directly. The full list can also
 * be sent in the form of the light list.
 */
#include "model/users/system.h"

#include "model/users/list_helpers.h"

#include "common/compare.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "model/fields/field_display_name.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Labels of the project's common words.
constexpr int32_t kLabelYes = 24700;
constexpr int32_t kLabelNo = 24701;

// One row of the field table: field number, import code, value kind and greatest text length.
struct SystemTextField {
    int32_t m_nField;
    int32_t m_nImportCode;
    int32_t m_nValueKind;
    int32_t m_nWidth;
};

// Fields 1-17 by number; 13 is the multiple-monitors flag.
constexpr SystemTextField kSystemFields[] = {
    {1, NBKindCode("NAME"), kValueKindText, 32},
    {2, NBKindCode("BRND"), kValueKindText, 128},
    {3, NBKindCode("MODL"), kValueKindText, 128},
    {4, NBKindCode("CPUT"), kValueKindText, 32},
    {5, NBKindCode("CPUS"), kValueKindCpuSpeed, 32},
    {6, NBKindCode("OSTP"), kValueKindText, 32},
    {7, NBKindCode("OSVR"), kValueKindText, 32},
    {8, NBKindCode("RAMS"), kValueKindMemorySize, 32},
    {9, NBKindCode("ROMS"), kValueKindMemorySize, 32},
    {10, NBKindCode("HDTP"), kValueKindText, 128},
    {11, NBKindCode("HDSZ"), kValueKindMemorySize, 128},
    {12, NBKindCode("VIDC"), kValueKindText, 32},
    {13, NBKindCode("MMON"), kValueKindYesNo, 4},
    {14, NBKindCode("CDMD"), kValueKindText, 32},
    {15, NBKindCode("SCMD"), kValueKindText, 32},
    {16, NBKindCode("MDMD"), kValueKindText, 32},
    {17, NBKindCode("PRMD"), kValueKindText, 32},
};

// Device fields 14 to 17 map to device index 0 to 3 by subtracting this number. The table rows,
// the flag codes below and the device arrays must therefore keep the same order.
constexpr int32_t kFirstDeviceField = 14;
constexpr int32_t kMultipleMonitorsField = 13;

// Device flags by import code, in device order.
constexpr int32_t kDeviceFlagCodes[CSystem::kDeviceCount] = {
    NBKindCode("CDCK"), NBKindCode("SCCK"), NBKindCode("MDCK"), NBKindCode("PRCK")};

// Takes the row at field - 1 without searching, so the table must stay in field order with no
// gaps: field 13 is row 12. Numbers outside 1 to 17 give null.
const SystemTextField* FindField(int32_t field) {
    if (field < 1 || field > 17) {
        return nullptr;
    }
    return &kSystemFields[field - 1];
}

bool IsDeviceField(int32_t field) {
    return field >= kFirstDeviceField && field < kFirstDeviceField + CSystem::kDeviceCount;
}

// A project label, or the new project's text when the project has none.
CNBString LabelOrDefault(const CHVLookup& lookup, int32_t id, const char* fallback) {
    // Falls back both when the lookup knows no such label and when the label is there but empty.
    CNBString text;
    if (!lookup.GetFieldLabel(text, id, 0) || text.IsEmpty()) {
        text.Assign(fallback);
    }
    return text;
}

// Writes pieces of HTML to a file it merely refers to, so the file must outlive the writer.
class CSummaryWriter {
public:
    explicit CSummaryWriter(CNBFile& file) : m_file(file) {}

    void Put(const char* text) {
        CNBString s(text);
        Put(s);
    }
    void Put(const CNBString& text) {
        // An empty text causes no write at all.
        if (text.GetLength() > 0) {
            m_file.Write(text.GetText(), text.GetLength());
        }
    }
    // One cell: the pattern's %s gets the value, HTML-encoded, and the suffix.
    void Cell(const char* pattern, const CNBString& value, const char* suffix = "") {
        // Works on a copy, because the encoding changes the text in place and the value belongs to
        // the record.
        CNBString encoded(value);
        encoded.EncodeHtmlChars();
        // The suffix goes on after the encoding, so it lands in the page as it stands.
        encoded.Append(suffix);
        CNBString cell;
        // The pattern must hold exactly one %s. The value is passed as an argument, so a percent
        // sign in it is not taken as a format.
        cell.Format(512, pattern, encoded.GetText());
        Put(cell);
    }
    // Closes the current row and opens the next. The caller therefore opens the first row and
    // closes the last one itself.
    void NewRow() { Put("</TR>\n<TR BGCOLOR=#FFFFFF>"); }

private:
    CNBFile& m_file;
};

}  // namespace

// ---------------------------------------------------------------- base

const char* CSystemBase::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    // The pointer belongs to the caller's text and is good for as long as that text is unchanged.
    return text.GetText();
}

std::unique_ptr<CSystemBase> CSystemBase::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

// Looks at the record ID and the name, the two members the light form is about.
bool CSystemBase::DiffersFrom(const CSystemBase& other) const {
    return m_nRecordId != other.m_nRecordId || !m_strName.Equals(other.m_strName);
}

// ---------------------------------------------------------------- configuration

const CNBString* CSystem::GetFieldText(int32_t field) const {
    switch (field) {
        case 1:
            return &m_strName;
        case 2:
            return &m_strBrand;
        case 3:
            return &m_strModel;
        case 4:
            return &m_strCpuType;
        case 5:
            return &m_strCpuSpeed;
        case 6:
            return &m_strOsName;
        case 7:
            return &m_strOsVersion;
        case 8:
            return &m_strRamSize;
        case 9:
            return &m_strRomSize;
        case 10:
            return &m_strHardDiskType;
        case 11:
            return &m_strHardDiskSize;
        case 12:
            return &m_strVideo;
        default:
            break;
    }
    if (IsDeviceField(field)) {
        // The model text is returned whether or not the device is present; GetFieldValue makes
        // that distinction. Field 16, for example, is index 2.
        return &m_strDeviceModel[field - kFirstDeviceField];
    }
    return nullptr;
}

int32_t CSystem::GetFieldMaxLength(int32_t field) {
    const SystemTextField* entry = FindField(field);
    // An unknown field has the width 0.
    return entry ? entry->m_nWidth : 0;
}

int32_t CSystem::GetFieldValueKind(int32_t field) {
    const SystemTextField* entry = FindField(field);
    return entry ? entry->m_nValueKind : kValueKindText;
}

// There are three layouts. The monitors flag is a bare number 1 or 0, a text field is the byte 1
// followed by the text, and an unknown field is the byte 0 with the answer false and valueKind
// left as it was.
bool CSystem::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                         CHVLookup*, int32_t maxLength) const {
    if (field == kMultipleMonitorsField) {
        valueKind = kValueKindYesNo;
        buffer.WriteLong(m_bMultipleMonitors ? 1 : 0);
        return true;
    }
    const CNBString* text = GetFieldText(field);
    if (!text) {
        buffer.WriteByte(0);
        return false;
    }
    valueKind = GetFieldValueKind(field);
    buffer.WriteByte(1);
    // With a width of 10, a text of 13 characters goes as its first 7 and "...". A width of 3 or
    // less sends the text whole.
    NBWriteListText(buffer, *text, maxLength);
    return true;
}

std::unique_ptr<CItemToZaziz> CSystem::Clone() const {
    // Goes through CreateCopy, so both ways of copying give the same result.
    return CreateCopy();
}

std::unique_ptr<CSystem> CSystem::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

bool CSystem::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                            CHVLookup*) const {
    // Must come before the text lookup, which gives null for this field and would make it look
    // unknown.
    if (field == kMultipleMonitorsField) {
        value.m_nValue = m_bMultipleMonitors ? 1 : 0;
        valueKind = kValueKindYesNo;
        return true;
    }
    const CNBString* text = GetFieldText(field);
    if (!text) {
        return false;
    }
    valueKind = GetFieldValueKind(field);
    // An absent device has no value, whatever model text it keeps.
    if (IsDeviceField(field) && !m_bHasDevice[field - kFirstDeviceField]) {
        value.m_nValue = 0;
        value.m_strText.Empty();
        // Still true, since the field exists and merely has no value; false is kept for unknown
        // field numbers.
        return true;
    }
    value.m_strText.AssignString(*text);
    return true;
}

bool CSystem::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    // Without a lookup the text comes back empty and the answer is false, even for a known field.
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

// Answers 0 when the text was taken, 3 when the code is known but the text is empty, and 1 for an
// unknown code. An empty text is still stored, so it clears the field or switches the flag off.
int32_t CSystem::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const int32_t answer = text.IsEmpty() ? 3 : 0;
    for (const SystemTextField& entry : kSystemFields) {
        if (entry.m_nImportCode != code) {
            continue;
        }
        if (entry.m_nField == kMultipleMonitorsField) {
            // The first character decides: "1" and "10" switch the flag on, while "yes" and an
            // empty text switch it off.
            m_bMultipleMonitors = NBImportFlag(text);
        } else {
            GetFieldText(entry.m_nField)->AssignString(text);
        }
        return answer;
    }
    // Presence and model of a device have separate codes and are set independently: importing a
    // model does not switch the device on.
    for (int32_t i = 0; i < kDeviceCount; ++i) {
        if (kDeviceFlagCodes[i] == code) {
            m_bHasDevice[i] = NBImportFlag(text);
            return answer;
        }
    }
    // This text has no field number, so it is not in the table and needs its own branch.
    if (code == NBKindCode("HWSW")) {
        m_strOtherHardware.AssignString(text);
        return answer;
    }
    return 1;
}

// Group 1 is the monitors flag and group 2 the device flags; other numbers change nothing. The
// model texts are kept, but GetFieldValue hides them while the flag is off.
void CSystem::ClearFieldGroup(int32_t group) {
    if (group == 1) {
        m_bMultipleMonitors = false;
    } else if (group == 2) {
        for (bool& has : m_bHasDevice) {
            has = false;
        }
    }
}

bool CSystem::Validate(CNBString& message, int32_t, int32_t, int32_t) const {
    // The name is the one thing checked here. The message is written only on failure, so a valid
    // record leaves the caller's text alone.
    if (m_strName.IsEmpty()) {
        message.Assign(
            "Please enter a unique name for this test configuration to distinguish it from other "
            "configurations.");
        return false;
    }
    return true;
}

void CSystem::WriteHTMLSummary(CNBFile* file, CHVLookup* lookup, int32_t, void*) const {
    // Other lookups lack the project's labels and lists.
    if (!file || !dynamic_cast<CNBLookup*>(lookup)) {
        return;
    }
    CSummaryWriter out(*file);
    const CNBString none = LabelOrDefault(*lookup, kLabelIdNone, "None");
    // Gives the model for a device that is present and the "None" label otherwise, so a model text
    // kept for an absent device does not reach the page.
    auto device = [&](Device which) -> CNBString {
        return m_bHasDevice[which] ? m_strDeviceModel[which] : none;
    };

    out.Put("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n");
    out.Put("<TR BGCOLOR=#FFFFFF>");
    out.Cell("<TD COLSPAN=2><B>Name:</B> %s</TD>", m_strName);
    out.NewRow();
    out.Cell("<TD><B>Model:</B> %s</TD>", m_strModel);
    out.Cell("<TD><B>Brand:</B> %s</TD>", m_strBrand);
    out.NewRow();
    out.Cell("<TD><B>Operating System:</B> %s</TD>", m_strOsName);
    out.Cell("<TD><B>Version:</B> %s</TD>", m_strOsVersion);
    out.NewRow();
    out.Cell("<TD><B>CPU Type:</B> %s</TD>", m_strCpuType);
    // The unit follows the value without a space: "2400" becomes "2400MHz", and an empty speed
    // shows the unit alone.
    out.Cell("<TD><B>CPU Speed:</B> %s</TD>", m_strCpuSpeed, "MHz");
    out.NewRow();
    out.Cell("<TD><B>RAM:</B> %s</TD>", m_strRamSize, "MB");
    out.Cell("<TD><B>ROM:</B> %s</TD>", m_strRomSize, "MB");
    out.NewRow();
    out.Cell("<TD><B>Video Controller:</B> %s</TD>", m_strVideo);
    out.Cell("<TD><B>Multiple Monitors:</B> %s</TD>",
             m_bMultipleMonitors ? LabelOrDefault(*lookup, kLabelYes, "Yes")
                                 : LabelOrDefault(*lookup, kLabelNo, "No"));
    out.NewRow();
    out.Cell("<TD><B>Hard Disk Type:</B> %s</TD>", m_strHardDiskType);
    out.Cell("<TD><B>Hard Disk Size:</B> %s</TD>", m_strHardDiskSize);
    out.NewRow();
    out.Cell("<TD><B>CD-ROM:</B> %s</TD>", device(kCdRom));
    out.Cell("<TD><B>Printer:</B> %s</TD>", device(kPrinter));
    out.NewRow();
    out.Cell("<TD><B>Modem:</B> %s</TD>", device(kModem));
    out.Cell("<TD><B>Scanner:</B> %s</TD>", device(kScanner));
    // Opens the row that the label and the other hardware text fill below; it is closed by hand
    // after them.
    out.NewRow();

    // The label is the project's text: it is expanded alone and encoded like
    // a value, never used as part of a format.
    CNBString label("%HWSW_L%");
    // Replaces the macro in place, so the encoding has to come afterwards to cover the project's
    // own text.
    lookup->ReplaceLabelMacros(label);
    label.EncodeHtmlChars();
    CNBString other(m_strOtherHardware);
    other.EncodeHtmlChars();
    out.Put("<TD COLSPAN=2><B>");
    out.Put(label);
    out.Put(":</B> ");
    out.Put(other);
    out.Put("</TD>");
    out.Put("</TR>\n");
    // A last row of blank cells with fixed widths, which gives the two columns their size.
    out.Put("<TR BGCOLOR=#FFFFFF><TD WIDTH=200>&nbsp;</TD><TD WIDTH=200>&nbsp;</TD></TR>");
    out.Put("</TABLE>\n");
}

int32_t CSystem::CompareByName(const CSystem* a, const CSystem* b) {
    if (!a || !b) {
        // A missing item sorts first: null against a configuration gives -1, the reverse gives 1,
        // and two nulls are equal.
        return (a != nullptr) - (b != nullptr);
    }
    return CompareStringsNoCase(&a->m_strName, &b->m_strName);
}

// ---------------------------------------------------------------- lists

CSystemList::CSystemList(int32_t ownerValue) : CNBItemToZazizList(kItemKindSystem, ownerValue) {
    // A new list is sorted by name unless the caller chooses another field.
    m_nPrimarySortField = 1;
}

CItemToZaziz* CSystemList::CreateItem() const {
    // The caller receives a new object and has to take ownership of it.
    return new CSystem;
}

std::unique_ptr<CItemToZazizList> CSystemList::CreateEmptyList() const {
    // The owner value goes along to the new list; sort settings are not passed on here.
    return std::make_unique<CSystemList>(m_nOwnerValue);
}

int32_t CSystemList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                         const CItemToZaziz* b) const {
    // The casts are unchecked, so both items must be configurations and not null.
    const auto* x = static_cast<const CSystem*>(a);
    const auto* y = static_cast<const CSystem*>(b);
    switch (field) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 10:
        case 12:
            return CompareStringsNoCase(x->GetFieldText(field), y->GetFieldText(field));
        case 5:
        case 8:
        case 9:
        case 11:
            // Speeds and sizes are kept as text but compared as numbers, so "512" comes before
            // "1024"; as text it would come after.
            return CompareNumberTexts(x->GetFieldText(field)->GetText(),
                                      y->GetFieldText(field)->GetText());
        case kMultipleMonitorsField:
            return CompareLongs(x->HasMultipleMonitors(), y->HasMultipleMonitors());
        case kSortByRecordId:
            return CompareLongs(x->GetRecordID(), y->GetRecordID());
        default:
            break;
    }
    if (!IsDeviceField(field)) {
        // An unknown field makes the items equal, leaving their order to other criteria.
        return 0;
    }
    const auto device = static_cast<CSystem::Device>(field - kFirstDeviceField);
    const bool hasX = x->HasDevice(device);
    const bool hasY = y->HasDevice(device);
    // The models count when both have the device. Otherwise presence decides: a configuration
    // without the device comes before one that has it, and two without it are equal whatever model
    // text they keep.
    if (hasX && hasY) {
        return CompareStringsNoCase(&x->GetDeviceModel(device), &y->GetDeviceModel(device));
    }
    return CompareLongs(hasX, hasY);
}

bool CSystemList::WriteAsBaseList(const CSystemList* list, CNBReqBuffer& buffer) {
    // An empty light list that lends its item kind to the header. The list may be null, in which
    // case the owner value is 0 and the count -1 is all that gets written.
    CSystemBaseList header(list ? list->GetOwnerValue() : 0);
    return NBWriteAsBaseList<CSystem>(list, header, buffer,
                                      [](const CSystem& system, CNBReqBuffer& out) {
                                          // Naming the base class calls its writer directly, so
                                          // just the light members go out. A plain call on the
                                          // configuration would send the full record, which a
                                          // reader of the light list could not follow.
                                          system.CSystemBase::WriteMembersToReqBuffer(out);
                                      });
}

CSystemBaseList::CSystemBaseList(int32_t ownerValue)
    : CNBItemToZazizList(kItemKindSystemBase, ownerValue) {
    m_nPrimarySortField = 1;
}

CItemToZaziz* CSystemBaseList::CreateItem() const {
    return new CSystemBase;
}

std::unique_ptr<CItemToZazizList> CSystemBaseList::CreateEmptyList() const {
    return std::make_unique<CSystemBaseList>(m_nOwnerValue);
}

int32_t CSystemBaseList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                             const CItemToZaziz* b) const {
    // The light record has no other sortable text, so further fields count as equal.
    if (field != 1) {
        return 0;
    }
    return CompareStringsNoCase(&static_cast<const CSystemBase*>(a)->GetName(),
                                &static_cast<const CSystemBase*>(b)->GetName());
}
