/*
 * Holds the record of one report style sheet, finds style sheet files on disk and keeps lists of
 * such records. A sheet builds its path from directory, name and scope, loads the text within a
 * size limit, and derives its report kind and data provider by searching that text for marker
 * words. NBFindStyleSheetFile works from a base folder, a report kind and a file name to a checked
 * path. The lists count from 1, store sheet pointers as integer values and travel through a
 * request buffer as a count followed by the sheets.
 */
#include "model/reports/style_sheet.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

#include "common/compare.h"
#include "common/files/fs_helpers.h"
#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

namespace {

struct ProviderName {
    // The double quotes are part of the searched text, so the entry for user does not match inside
    // "user_group".
    const char* quoted;
    int16_t provider;
};

// Searched in this order; the first found wins, so "customer" outranks "user"
// and "user_group" is tried before the bare "user".
constexpr ProviderName kProviderNames[] = {
    {"\"workbook\"", kStyleProviderTasks},
    {"\"report\"", kStyleProviderReports},
    {"\"defect\"", kStyleProviderDefects},
    {"\"filter\"", kStyleProviderFilters},
    {"\"user_group\"", kStyleProviderUserGroups},
    {"\"customer\"", kStyleProviderCustomers},
    {"\"user\"", kStyleProviderUsers},
    {"\"test-config\"", kStyleProviderTestConfigs},
};

}  // namespace

// The base part is default-constructed rather than copied; only the five members named in CopyFrom
// come from the other sheet.
CStyleSheet::CStyleSheet(const CStyleSheet& other) : CItemToZaziz() {
    CopyFrom(other);
}

bool CStyleSheet::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CStyleSheet::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

int32_t CStyleSheet::SetFieldFromImportCode(int32_t, const CNBString& text) {
    return text.GetLength() == 0 ? 3 : 0;
}

const char* CStyleSheet::GetDisplayName(CNBString& text) const {
    // The caller's string provides the storage, so the returned pointer is good only while that
    // string lives unchanged.
    text = m_strStyleName;
    return text.GetText();
}

std::unique_ptr<CItemToZaziz> CStyleSheet::Clone() const {
    return CloneSheet();
}

std::unique_ptr<CStyleSheet> CStyleSheet::CloneSheet() const {
    return NBCopyThroughWire(*this);
}

void CStyleSheet::CopyFrom(const CStyleSheet& other) {
    if (&other == this) {
        return;
    }
    m_strStyleName = other.m_strStyleName;
    m_strStyleDir = other.m_strStyleDir;
    m_nReportKind = other.m_nReportKind;
    m_nScope = other.m_nScope;
    m_nDataProvider = other.m_nDataProvider;
}

bool CStyleSheet::IsSameAs(const CStyleSheet& other) const {
    if (!m_strStyleName.Equals(other.m_strStyleName) || m_nReportKind != other.m_nReportKind ||
        m_nScope != other.m_nScope || m_nDataProvider != other.m_nDataProvider) {
        return false;
    }
    // The directory counts only in the kStyleScopeWithData scope. Two server sheets with equal
    // name, kind and provider are the same sheet even if their directories differ.
    return m_nScope != kStyleScopeWithData || m_strStyleDir.Equals(other.m_strStyleDir);
}

const char* CStyleSheet::GetKindFolderName(int16_t reportKind) {
    switch (reportKind) {
        case kStyleReportDetail:
            return "Detail";
        case kStyleReportDistrib:
            return "Distribution";
        case kStyleReportList:
            return "List";
        case kStyleReportTrend:
            return "Trend";
        default:
            // An unknown kind gives an empty text, not null, so callers can test the first
            // character; NBFindStyleSheetFile refuses such a kind that way.
            return "";
    }
}

const char* CStyleSheet::GetKindFolderName() const {
    return GetKindFolderName(m_nReportKind);
}

void CStyleSheet::GetFilePath(CNBString& path) const {
    // Emptied first, so a refused name leaves an empty path, which LoadFileText takes as a
    // failure.
    path.Empty();
    // The name comes from a stored record; it must not climb out of its folder.
    if (HasParentReference(m_strStyleName.GetText())) {
        return;
    }
    if (m_nScope == kStyleScopeServer || m_nScope == kStyleScopeProject) {
        JoinPath(m_strStyleDir.GetText(), m_strStyleName.GetText(), path);
        return;
    }
    // No separator is added in the other scopes, so the directory must end in one: "data/" and
    // "a.xslt" give "data/a.xslt", but "data" would give "dataa.xslt".
    path = m_strStyleDir;
    path += m_strStyleName;
}

bool CStyleSheet::LoadFileText(CNBString& text) const {
    CNBString path;
    GetFilePath(path);
    struct stat status {};
    // Everything is checked before the load: a missing file, a folder or other special file, and a
    // size above the limit are turned down. A file of exactly kMaxFileBytes still passes.
    if (path.GetLength() == 0 || ::stat(path.GetText(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxFileBytes) {
        return false;
    }
    return text.LoadFromPath(path.GetText());
}

bool CStyleSheet::DetectDataProvider() {
    CNBString text;
    // The provider keeps its old value when the file cannot be loaded or names none of the known
    // providers.
    return LoadFileText(text) && SetDataProviderFromText(text);
}

bool CStyleSheet::DetectReportKind(const CNBString& text) {
    int32_t position = -1;
    // Tested first, so a text that contains both markers counts as a list sheet. With neither
    // marker the kind is left as it was.
    if (text.Find("HalvornReport", position, true)) {
        m_nReportKind = kStyleReportList;
        return true;
    }
    if (text.Find("NimbraData", position, true)) {
        m_nReportKind = kStyleReportDetail;
        return true;
    }
    return false;
}

void CStyleSheet::DetectFromText(const CNBString& text) {
    // The return value is not needed here. If no marker is found, the earlier kind decides, so a
    // sheet already set to detail still gets its provider searched; for other kinds the provider
    // stays unchanged.
    DetectReportKind(text);
    if (m_nReportKind == kStyleReportDetail) {
        SetDataProviderFromText(text);
    }
}

void CStyleSheet::DetectFromFile() {
    CNBString text;
    if (LoadFileText(text)) {
        DetectFromText(text);
    }
}

bool CStyleSheet::SetDataProviderFromText(const CNBString& text) {
    for (const ProviderName& name : kProviderNames) {
        // Set anew for each name, so every search starts from the same place. The order of the
        // table decides, not the order in the text: with "user" early and "report" late, the
        // provider is reports.
        int32_t position = -1;
        if (text.Find(name.quoted, position, true)) {
            m_nDataProvider = name.provider;
            return true;
        }
    }
    return false;
}

namespace {

bool IsPlainFileName(const char* name) {
    // Both kinds of slash are refused, so a name such as "sub/a.xslt" cannot select another
    // folder. The null and empty tests come first because the string functions need a real text.
    return name && *name && std::strpbrk(name, "/\\") == nullptr && std::strcmp(name, ".") != 0 &&
           !HasParentReference(name);
}

// Whether path, with its links resolved, is a regular file directly inside
// folder (also resolved).
bool LiesInside(const char* folder, const char* path) {
    char realFolder[PATH_MAX];
    char realPath[PATH_MAX];
    if (!::realpath(folder, realFolder) || !::realpath(path, realPath)) {
        return false;
    }
    const size_t n = std::strlen(realFolder);
    // The character after the prefix must be a slash, or a sibling folder would pass. For the
    // folder "/s/List" n is 7: "/s/List/a.xslt" passes, "/s/ListOld/a.xslt" fails on the O at
    // index 7, and "/s/List/x/a.xslt" fails on its further slash.
    return std::strncmp(realFolder, realPath, n) == 0 && realPath[n] == '/' &&
           std::strchr(realPath + n + 1, '/') == nullptr && IsRegularFile(realPath, 'r');
}

}  // namespace

bool NBFindStyleSheetFile(const char* baseFolder, int16_t reportKind, const char* name,
                          CNBString& path) {
    // The path is filled only on success; every refusal below leaves it empty.
    path.Empty();
    const char* kindFolder = CStyleSheet::GetKindFolderName(reportKind);
    if (!baseFolder || !*kindFolder || !IsPlainFileName(name)) {
        return false;
    }
    CNBString sheets;
    CNBString folder;
    if (JoinPath(baseFolder, "StyleSheets", sheets) == 0 ||
        JoinPath(sheets.GetText(), kindFolder, folder) == 0) {
        return false;
    }
    CNBString candidate;
    JoinPath(folder.GetText(), name, candidate);
    // An exact name wins. Only if there is no such file is the folder scanned without regard to
    // case, so "weekly.XSLT" can find "Weekly.xslt"; among several such entries the first one
    // scanned is taken.
    if (!IsRegularFile(candidate.GetText(), 'r')) {
        candidate.Empty();
        CNBString entry;
        bool isFolder = false;
        nb_scandirExtHandle* scan = ScanFolderOpen(folder.GetText(), entry, isFolder);
        // ScanFolderOpen already delivers the first entry, so the body runs before the first
        // ScanFolderNext. A folder that cannot be opened skips the loop and leaves the candidate
        // empty.
        for (bool more = scan != nullptr; more; more = ScanFolderNext(scan, entry, isFolder)) {
            if (!isFolder && CompareTextICmp(entry.GetText(), name) == 0) {
                JoinPath(folder.GetText(), entry.GetText(), candidate);
                break;
            }
        }
        ScanFolderClose(scan);
    }
    // A plain name can still be a link, so the resolved target is checked too, for exact and
    // scanned matches alike. The caller receives the unresolved path.
    if (candidate.GetLength() == 0 || !LiesInside(folder.GetText(), candidate.GetText())) {
        return false;
    }
    path = candidate;
    return true;
}

CStyleSheetList::CStyleSheetList(int32_t itemKind, int32_t ownerValue)
    : CItemToZazizList(itemKind, ownerValue) {}

CStyleSheetList::~CStyleSheetList() {
    RemoveAll();
}

std::unique_ptr<CItemToZazizList> CStyleSheetList::CreateEmptyList() const {
    return std::make_unique<CStyleSheetList>(m_nItemKind, m_nOwnerValue);
}

int32_t CStyleSheetList::CompareValues(ListValue a, ListValue b) const {
    // List values are sheet pointers stored as integers, so they are cast back before comparing.
    return CompareByName(reinterpret_cast<const CStyleSheet*>(a),
                         reinterpret_cast<const CStyleSheet*>(b));
}

int32_t CStyleSheetList::CompareByName(const CStyleSheet* first, const CStyleSheet* second) {
    if (!first || !second) {
        // A null sorts before any sheet, and two nulls are equal, which keeps the order consistent
        // for lists with gaps.
        return first ? 1 : (second ? -1 : 0);
    }
    return CompareSign(first->GetStyleName().CompareString(second->GetStyleName()));
}

bool CStyleSheetList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    bool complete = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CStyleSheet* sheet = GetSheetAt(i);
        if (!sheet) {
            complete = false;
            continue;
        }
        sheet->WriteMembersToReqBuffer(buffer);
    }
    return complete;
}

bool CStyleSheetList::WriteToReqBuffer(const CStyleSheetList* list, CNBReqBuffer& buffer) {
    if (!list) {
        // A count of -1 stands for no list at all, as distinct from 0 for an empty one.
        // ReadFromReqBuffer answers it with false and an empty list.
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CStyleSheetList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    RemoveAll();
    const int32_t count = buffer.ReadLong();
    // The count comes from the buffer, so it is checked against the smallest size an item can take
    // there before Reserve turns it into memory.
    if (count == -1 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CStyleSheet> sheet(static_cast<CStyleSheet*>(CreateItem()));
        if (!sheet || !sheet->ReadMembersFromReqBuffer(buffer) ||
            !InsertAtFront(std::move(sheet))) {
            RemoveAll();
            return false;
        }
    }
    return true;
}

void CStyleSheetList::CopyTo(CStyleSheetList& other) const {
    // Without this test, copying a list to itself would empty the source in the RemoveAll below.
    if (&other == this) {
        return;
    }
    other.RemoveAll();
    other.Reserve(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // Empty entries are skipped, so the copy can be shorter than its source. Each copy belongs
        // to the other list once appended and is deleted here if that fails.
        if (const CStyleSheet* sheet = GetSheetAt(i)) {
            auto* copy = new CStyleSheet(*sheet);
            if (!other.AppendItem(reinterpret_cast<ListValue>(copy))) {
                delete copy;
            }
        }
    }
}

bool CStyleSheetList::ContainsName(const char* name) const {
    return FindByName(name) != nullptr;
}

bool CStyleSheetList::Contains(const CStyleSheet& sheet) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CStyleSheet* entry = GetSheetAt(i);
        if (entry && entry->IsSameAs(sheet)) {
            return true;
        }
    }
    return false;
}

CStyleSheet* CStyleSheetList::FindByName(const char* name) const {
    const CNBString wanted(name ? name : "");
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CStyleSheet* entry = GetSheetAt(i);
        if (entry && entry->GetStyleName().Equals(wanted)) {
            // The first match is returned and remains in the list, so the caller must not delete
            // it.
            return entry;
        }
    }
    return nullptr;
}

CStyleSheet* CStyleSheetList::FindByPosition(int32_t position) const {
    // Positions count from 1: with three sheets, 1 to 3 are valid while 0 and 4 give null.
    if (position < 1 || static_cast<uint32_t>(position) > GetCount()) {
        return nullptr;
    }
    return GetSheetAt(static_cast<ArrayIndexT>(position));
}

bool CStyleSheetList::InsertAtFront(std::unique_ptr<CStyleSheet> sheet) {
    if (!sheet) {
        return false;
    }
    const ListValue value = reinterpret_cast<ListValue>(sheet.get());
    if (InsertItems(1, 1, &value, sizeof(value)) == 0) {
        return false;
    }
    // Ownership passes to the list only after the insertion succeeded. On the failure path above,
    // the unique_ptr still holds the sheet and destroys it.
    sheet.release();
    return true;
}

bool CStyleSheetList::AddSheet(std::unique_ptr<CStyleSheet> sheet) {
    // AddItem chooses the place, unlike InsertAtFront. A refused sheet is destroyed with the
    // parameter, so the caller loses it in either case.
    if (!sheet || AddItem(sheet.get()) == 0) {
        return false;
    }
    sheet.release();
    return true;
}

// Each derived list overrides this so that an empty list made through the base pointer has the
// same concrete type, along with the same item kind and owner value.
std::unique_ptr<CItemToZazizList> CDetailStyleSheetList::CreateEmptyList() const {
    return std::make_unique<CDetailStyleSheetList>(m_nItemKind, m_nOwnerValue);
}

std::unique_ptr<CItemToZazizList> CTrendStyleSheetList::CreateEmptyList() const {
    return std::make_unique<CTrendStyleSheetList>(m_nItemKind, m_nOwnerValue);
}

std::unique_ptr<CItemToZazizList> CDistribStyleSheetList::CreateEmptyList() const {
    return std::make_unique<CDistribStyleSheetList>(m_nItemKind, m_nOwnerValue);
}

std::unique_ptr<CItemToZazizList> CListStyleSheetList::CreateEmptyList() const {
    return std::make_unique<CListStyleSheetList>(m_nItemKind, m_nOwnerValue);
}
