#include "client/scc/scc_source_file_list.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "common/string_list.h"

namespace {

std::string_view SourceFileView(const CNBString& text) {
    return {text.GetText(), static_cast<size_t>(text.GetLength())};
}

// Without one trailing "/" or "\".
std::string_view WithoutTrailingSeparator(std::string_view text) {
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

CSCCSourceFile::CSCCSourceFile(std::string_view text, const char* key) {
    // An empty key keeps no block: most lists have no keys.
    if (key != nullptr && *key != '\0') {
        m_key = key;
    }
    constexpr size_t npos = std::string_view::npos;
    const size_t slash = text.find('/');
    const size_t backslash = text.find('\\');
    // The last separator of either kind, npos for none.
    size_t last = slash == npos ? npos : text.rfind('/');
    if (backslash != npos) {
        const size_t lastBackslash = text.rfind('\\');
        last = last == npos ? lastBackslash : std::max(last, lastBackslash);
    }
    // npos of a missing "\" counts as the far left, so a path with "/" only
    // takes "/".
    if (slash != npos && (backslash == npos || slash > backslash)) {
        m_separator = '/';
    }
    if (last == npos) {
        m_name.AssignBytes(text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    m_folder.AssignBytes(text.data(), static_cast<int32_t>(last));
    m_name.AssignBytes(text.data() + last + 1, static_cast<int32_t>(text.size() - last - 1));
    // The folder uses the one separator throughout; only the other one needs
    // a pass, and only when the folder holds it.
    const char other = m_separator == '/' ? '\\' : '/';
    const size_t firstOther = other == '/' ? slash : backslash;
    if (firstOther != npos && firstOther < last) {
        m_folder.ReplaceChar(other, m_separator);
    }
}

CSCCSourceFileList::~CSCCSourceFileList() {
    DeleteAll();
}

bool CSCCSourceFileList::AddFile(const char* path, const char* key) {
    return path != nullptr && AddFile(std::string_view(path), key);
}

bool CSCCSourceFileList::AddFile(std::string_view path, const char* key) {
    if (path.empty()) {
        return false;
    }
    auto* entry = new CSCCSourceFile(path, key);
    if (!AppendItem(reinterpret_cast<ListValue>(entry))) {
        delete entry;
        return false;
    }
    return true;
}

void CSCCSourceFileList::DeleteAll() {
    for (ArrayIndexT index = 1; index <= static_cast<ArrayIndexT>(GetCount()); ++index) {
        delete GetAt(index);
    }
    RemoveAllItems();
}

void CSCCSourceFileList::MoveAllFrom(CSCCSourceFileList& other) {
    if (&other == this) {
        return;
    }
    while (!other.IsEmpty()) {
        CSCCSourceFile* entry = other.GetAt(1);
        if (!AppendItem(reinterpret_cast<ListValue>(entry))) {
            // A locked list takes nothing: the entry stays where it was.
            return;
        }
        other.RemoveItems(1, 1);
    }
}

void CSCCSourceFileList::GetFolders(CNBStringList& folders) const {
    folders.DeleteAll();
    // The views point into the entries, which outlive this call.
    std::unordered_set<std::string_view> seen;
    for (ArrayIndexT index = 1; index <= static_cast<ArrayIndexT>(GetCount()); ++index) {
        const CSCCSourceFile* entry = GetAt(index);
        if (seen.insert(SourceFileView(entry->m_folder)).second) {
            folders.Add(new CNBString(entry->m_folder));
        }
    }
}

void CSCCSourceFileList::GetFileNamesInFolder(const char* folder, CNBStringList& names,
                                              const char* key) const {
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    names.DeleteAll();
    const std::string_view wanted = WithoutTrailingSeparator(folder);
    for (ArrayIndexT index = 1; index <= static_cast<ArrayIndexT>(GetCount()); ++index) {
        const CSCCSourceFile* entry = GetAt(index);
        if (key != nullptr && SourceFileView(entry->m_key) != std::string_view(key)) {
            continue;
        }
        if (WithoutTrailingSeparator(SourceFileView(entry->m_folder)) == wanted) {
            names.Add(new CNBString(entry->m_name));
        }
    }
}
