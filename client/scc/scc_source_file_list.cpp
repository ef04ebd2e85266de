#include "client/scc/scc_source_file_list.h"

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

CSCCSourceFile::CSCCSourceFile(const char* path, const char* key)
    : m_key(key != nullptr ? key : "") {
    const std::string_view text(path != nullptr ? path : "");
    const size_t slash = text.find('/');
    const size_t backslash = text.find('\\');
    // npos of a missing "\" counts as the far left, so a path with "/" only
    // takes "/".
    if (slash != std::string_view::npos &&
        (backslash == std::string_view::npos || slash > backslash)) {
        m_separator = '/';
    }
    const size_t last = text.find_last_of("/\\");
    if (last == std::string_view::npos) {
        m_name.AssignBytes(text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    m_folder.AssignBytes(text.data(), static_cast<int32_t>(last));
    m_name.AssignBytes(text.data() + last + 1, static_cast<int32_t>(text.size() - last - 1));
    m_folder.ReplaceChar('/', '\\');
    if (m_separator != '\\') {
        m_folder.ReplaceChar('\\', m_separator);
    }
}

CSCCSourceFileList::~CSCCSourceFileList() {
    DeleteAll();
}

bool CSCCSourceFileList::AddFile(const char* path, const char* key) {
    if (path == nullptr || *path == '\0') {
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
