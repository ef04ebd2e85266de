/*
 * Runs the p4 command line tool and turns its text output into strings, lists and result codes.
 * CNBPerforceApi finds the tool through the registry and keeps one CSCCPerforceDataParser for
 * fstat, info and depots, while folder, file list and sync calls build a short-lived parser around
 * the same command. Parsers get p4's output as file paths, read them into text and cut values out
 * by searching for labels. Where p4's error output matters, CheckOutput and JudgeOutput turn it
 * into a CSCCIResult. The constructor must set the tool command first, since every parser is built
 * from it.
 */
#include "client/scc/tools/perforce_api.h"

#include <iterator>
#include <string>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "common/string_list.h"
#include "platform/registry/key_store.h"

namespace nb_perforce_api {

constexpr char kPerforceKey[] = "Software\\Perforce\\environment";

// The value after `label` at `start` (where the label was found): from one
// character past the label to the next label or the end of its line,
// whichever comes first, trimmed. Ending at the line keeps a label p4 writes
// between two of ours out of the value.
CNBString ValueAfter(const CNBString& text, int32_t start, const char* label,
                     const char* nextLabel) {
    // The extra 1 skips the blank after the label. For "... headRev 7\n" found at 0 the label is
    // 11 long, so from is 12, the line ends at 13 and the value is "7".
    const int32_t from = start + static_cast<int32_t>(std::char_traits<char>::length(label)) + 1;
    int32_t end = text.GetLength();
    int32_t position = 0;
    if (text.FindFrom("\n", from, position, false)) {
        end = position;
    }
    // The next label also matters when a label has no value: from then lands on the start of the
    // next line, and a next label found right there makes end equal to from, which gives an empty
    // value.
    if (nextLabel != nullptr && text.FindFrom(nextLabel, from, position, false) && position < end) {
        end = position;
    }
    CNBString value;
    if (from < end) {
        text.CopyMid(value, from, end - from, false);
    }
    value.Trim();
    return value;
}

// The position of needle from start, or fallback when there is none.
int32_t FindOr(const CNBString& text, const char* needle, int32_t start, int32_t fallback) {
    int32_t position = 0;
    return text.FindFrom(needle, start, position, false) ? position : fallback;
}

// Gives the first hit anywhere in the text, not only at a line start, and matches case exactly,
// unlike ContainsNoCase. The labels therefore have to be spelled just as p4 prints them.
bool FindLabel(const CNBString& text, const char* label, int32_t& position) {
    return text.Find(label, position, false);
}

bool ContainsNoCase(const CNBString& text, const char* needle) {
    int32_t position = 0;
    return text.Find(needle, position, true);
}

// The trimmed line of `text` that holds `position`.
CNBString LineAt(const CNBString& text, int32_t position) {
    // Walks back to the character after the previous newline, or to 0, and then forward to the
    // next newline or the end of the text, so first and last lines need no special handling.
    int32_t begin = position;
    while (begin > 0 && text.GetAt(begin - 1) != '\n') {
        --begin;
    }
    int32_t end = position;
    while (end < text.GetLength() && text.GetAt(end) != '\n') {
        ++end;
    }
    CNBString line;
    text.CopyMid(line, begin, end - begin, false);
    line.Trim();
    return line;
}

}  // namespace nb_perforce_api

// ---- fstat, info, depots ----------------------------------------------------

CSCCPerforceDataParser::CSCCPerforceDataParser(const CNBString& toolCommand,
                                               CNBSCCProviderApi* owner)
    : CSCCProviderDataParser(toolCommand, {}, owner) {}

CSCCPerforceDataParser::~CSCCPerforceDataParser() = default;

// True means only that the output could be read; the text may still be empty. GetFileStatus
// rejects empty text itself, while the number readers turn it into their "not found" values, 0 or
// -1.
bool CSCCPerforceDataParser::ReadFileStatus(const CNBString& path, CNBString* text) {
    const CNBString outputPath = RunToolCommandForOutput({"fstat", path});
    return !outputPath.IsEmpty() && ReadOutputFile(&outputPath, text);
}

void CSCCPerforceDataParser::ParseFileStatus(const CNBString& text, CNBString* depotFile,
                                             CNBString* clientFile, CNBString* headAction,
                                             CNBString* headType, CNBString* headTime) {
    // One label more than there are outputs: each label's successor is its stop mark, so "...
    // headRev" is here only to end headTime. Keep the order in step with outs, and keep the extra
    // last entry, or kLabels[i + 1] reads past the array.
    static const char* const kLabels[] = {"... depotFile", "... clientFile", "... headAction",
                                          "... headType",  "... headTime",   "... headRev"};
    CNBString* const outs[] = {depotFile, clientFile, headAction, headType, headTime};
    for (size_t i = 0; i < std::size(outs); ++i) {
        int32_t position = 0;
        // Callers pass null for fields they don't want. A label missing from the text leaves its
        // output as it was, so callers start with empty strings.
        if (outs[i] != nullptr && nb_perforce_api::FindLabel(text, kLabels[i], position)) {
            *outs[i] = nb_perforce_api::ValueAfter(text, position, kLabels[i], kLabels[i + 1]);
        }
    }
}

bool CSCCPerforceDataParser::GetFileStatus(const CNBString& path, CNBString* depotFile,
                                           CNBString* clientFile, CNBString* headAction,
                                           CNBString* headType, CNBString* headTime) {
    CNBString text;
    // p4 reports an unknown file on its error output and leaves the normal output empty, so empty
    // text counts as failure and no output is touched.
    if (!ReadFileStatus(path, &text) || text.IsEmpty()) {
        return false;
    }
    ParseFileStatus(text, depotFile, clientFile, headAction, headType, headTime);
    return true;
}

// values must hold eleven entries in the order of kLabels; null entries are skipped. Index 3 is
// the client root, which the check after the loop relies on.
void CSCCPerforceDataParser::ParseInfo(const CNBString& text, CNBString* const values[11]) {
    static const char* const kLabels[] = {
        "User name:",         "Client name:",    "Client host:",    "Client root:",
        "Current directory:", "Client address:", "Server address:", "Server root:",
        "Server date:",       "Server version:", "Server license:"};
    constexpr size_t kCount = std::size(kLabels);
    for (size_t i = 0; i < kCount; ++i) {
        int32_t position = 0;
        if (values[i] == nullptr || !nb_perforce_api::FindLabel(text, kLabels[i], position)) {
            continue;
        }
        *values[i] = nb_perforce_api::ValueAfter(text, position, kLabels[i],
                                                 i + 1 < kCount ? kLabels[i + 1] : nullptr);
    }
    // p4 names a client without a root "null".
    if (values[3] != nullptr && values[3]->Compare("null", true) == 0) {
        values[3]->Empty();
    }
}

bool CSCCPerforceDataParser::GetInfo(CNBString* userName, CNBString* clientName,
                                     CNBString* clientHost, CNBString* clientRoot,
                                     CNBString* currentDirectory, CNBString* clientAddress,
                                     CNBString* serverAddress, CNBString* serverRoot,
                                     CNBString* serverDate, CNBString* serverVersion,
                                     CNBString* serverLicense) {
    const CNBString outputPath = RunToolCommandForOutput({"info"});
    CNBString text;
    // Only a failed run or read makes this false. A label absent from the text leaves its string
    // unchanged and the call still succeeds.
    if (outputPath.IsEmpty() || !ReadOutputFile(&outputPath, &text)) {
        return false;
    }
    CNBString* const values[11] = {userName,         clientName,    clientHost,    clientRoot,
                                   currentDirectory, clientAddress, serverAddress, serverRoot,
                                   serverDate,       serverVersion, serverLicense};
    ParseInfo(text, values);
    return true;
}

// Takes the word after each "Depot". With "Depot main 2020/01/02" the hit is at 0, from is 6, the
// blank is found at 10, the name is "main" and the search goes on at 11. The match is case
// sensitive, so "depot" in a path does not start an entry.
void CSCCPerforceDataParser::ParseDepots(const CNBString& text, CNBStringList* depots) {
    constexpr int32_t kWordLength = 5;  // "Depot"
    int32_t start = 0;
    int32_t position = 0;
    while (start < text.GetLength() && text.FindFrom("Depot", start, position, false)) {
        const int32_t from = position + kWordLength + 1;
        if (from >= text.GetLength()) {
            break;
        }
        // Searching from from + 1 keeps at least one character in the slice. When no blank
        // follows, the name runs to the end of the text and the loop stops after adding it.
        const int32_t blank = nb_perforce_api::FindOr(text, " ", from + 1, text.GetLength());
        const bool hasBlank = blank < text.GetLength();
        CNBString name;
        text.CopyMid(name, from, blank - from, false);
        name.Trim();
        if (!name.IsEmpty()) {
            // The list takes pointers, so each name needs its own heap copy; the local string is
            // gone after this pass.
            depots->Add(new CNBString(name));
        }
        if (!hasBlank) {
            break;
        }
        start = blank + 1;
    }
}

bool CSCCPerforceDataParser::GetDepots(CNBStringList* depots) {
    // Cleared before the run, so a failure leaves an empty list rather than names from an earlier
    // call.
    depots->DeleteAll();
    const CNBString outputPath = RunToolCommandForOutput({"depots"});
    CNBString text;
    if (outputPath.IsEmpty() || !ReadOutputFile(&outputPath, &text)) {
        return false;
    }
    ParseDepots(text, depots);
    return true;
}

// Returns 0 when the label is absent. Perforce revisions start at 1, so 0 can't be mistaken for a
// real one, and GetFileRevision treats it as failure.
int32_t CSCCPerforceDataParser::ParseHeadRevision(const CNBString& text) {
    int32_t position = 0;
    if (!nb_perforce_api::FindLabel(text, "... headRev", position)) {
        return 0;
    }
    return nb_perforce_api::ValueAfter(text, position, "... headRev", nullptr).ToLong();
}

// Three kinds of answer: -1 when fstat shows no open change, 0 for the default changelist,
// otherwise the number. "... change default" gives 0 and "... change 1234" gives 1234.
int32_t CSCCPerforceDataParser::ParseChangelist(const CNBString& text) {
    int32_t position = 0;
    if (!nb_perforce_api::FindLabel(text, "... change", position)) {
        return -1;
    }
    const CNBString value = nb_perforce_api::ValueAfter(text, position, "... change", nullptr);
    return value == "default" ? 0 : value.ToLong();
}

int32_t CSCCPerforceDataParser::GetHeadRevision(const CNBString& path) {
    CNBString text;
    return ReadFileStatus(path, &text) ? ParseHeadRevision(text) : 0;
}

// A failed run and a file that isn't open both come back as -1; callers can't tell them apart.
int32_t CSCCPerforceDataParser::GetFileChangelist(const CNBString& path) {
    CNBString text;
    return ReadFileStatus(path, &text) ? ParseChangelist(text) : -1;
}

// ---- dirs -------------------------------------------------------------------

CSCCIPerforceDirectoryListParser::CSCCIPerforceDirectoryListParser(const CNBString& toolCommand,
                                                                   CNBSCCProviderApi* owner)
    : CSCCProviderDataParser(toolCommand, {}, owner) {}

CNBString CSCCIPerforceDirectoryListParser::FolderPattern(const CNBString& folderPath) {
    // This test has to come first, since the slash check below reads the character at length - 1.
    if (folderPath.IsEmpty()) {
        return CNBString("//*");
    }
    CNBString pattern(folderPath);
    pattern +=
        folderPath == "//" || folderPath.GetAt(folderPath.GetLength() - 1) == '/' ? "*" : "/*";
    return pattern;
}

bool CSCCIPerforceDirectoryListParser::RunListCommand(const CNBString& folderPath,
                                                      CNBStringList* folders, CSCCIResult* result) {
    CNBString outputPath;
    CNBString errorPath;
    RunToolCommand({"dirs", FolderPattern(folderPath)}, &outputPath, &errorPath);
    CNBString text;
    const bool read = !outputPath.IsEmpty() && ReadOutputFile(&outputPath, &text);
    CSCCIResult own;
    // Judging the error text is the job of CNBPerforceApi, so the cast yields null for a missing
    // owner or one of another type, and the fallback below takes over.
    auto* owner = dynamic_cast<CNBPerforceApi*>(GetOwner());
    bool listed = false;
    if (owner != nullptr && owner->CheckOutput(outputPath, errorPath, &own)) {
        listed = ParseOutputFileToStrings(&outputPath, folders);
    } else if (own.GetCode() == 0) {
        // Reached when nothing was judged. folders is not filled on this path; the return value
        // only tells whether p4 printed anything. A nonzero code skips this and leaves listed
        // false.
        listed = read && !text.IsEmpty();
    }
    if (result != nullptr) {
        *result = own;
    }
    return listed;
}

// ---- files ------------------------------------------------------------------

CSCCIPerforceFileListParser::CSCCIPerforceFileListParser(const CNBString& toolCommand,
                                                         CNBSCCProviderApi* owner)
    : CSCCProviderDataParser(toolCommand, {}, owner) {}

CNBString CSCCIPerforceFileListParser::FilePattern(const CNBString& root, int32_t optionValue) {
    CNBString pattern(root);
    if (optionValue == 0) {
        pattern += "...";
    } else if (optionValue == 1) {
        pattern += "/*.*";
    }
    return pattern;
}

// For "//depot/a.txt#3 - edit change 12 (text)" the hash is at 13, " - " is found at 15, start is
// 18 and the next blank is at 22, giving "edit". Starting at the hash keeps a " - " inside the
// path from being taken for the separator.
CNBString CSCCIPerforceFileListParser::GetActionAt(const CNBString& line, int32_t hashPosition) {
    CNBString action;
    int32_t dash = 0;
    if (!line.FindFrom(" - ", hashPosition, dash, false)) {
        return action;
    }
    const int32_t start = dash + 3;
    const int32_t end = nb_perforce_api::FindOr(line, " ", start + 1, line.GetLength());
    if (start < end) {
        line.CopyMid(action, start, end - start, false);
    }
    action.Trim();
    return action;
}

void CSCCIPerforceFileListParser::ParseFilesOutput(const CNBString& text,
                                                   CSCCSourceFileList* files) {
    // Line by line, so a line without "#" (a warning p4 mixes in) never joins
    // the next line's path.
    int32_t start = 0;
    while (start < text.GetLength()) {
        const int32_t end = nb_perforce_api::FindOr(text, "\n", start, text.GetLength());
        CNBString line;
        text.CopyMid(line, start, end - start, false);
        int32_t hash = 0;
        // p4 writes a "#" within a file name as %23, so the first one on the line begins the
        // revision and everything before it is the path.
        if (line.Find("#", hash, false)) {
            CNBString path;
            line.CopyMid(path, 0, hash, false);
            path.Trim();
            // Files deleted at their head revision are left out. The comparison is with the whole
            // word "delete"; a line without " - " has an empty action and its path is kept.
            if (!path.IsEmpty() && GetActionAt(line, hash) != "delete") {
                files->AddFile(path.GetText(), "");
            }
        }
        // Steps over the newline. On a last line without one, end is the text length, so start
        // passes it and the loop ends.
        start = end + 1;
    }
}

bool CSCCIPerforceFileListParser::ListFiles(const CNBStringList& roots, int32_t optionValue,
                                            CSCCSourceFileList* files) {
    if (roots.GetCount() == 0) {
        return false;
    }
    // The list counts from 1. files is only added to, so if a later root fails, the call returns
    // false with the entries of earlier roots still in it.
    for (ArrayIndexT i = 1; i <= roots.GetCount(); ++i) {
        CNBString outputPath;
        CNBString errorPath;
        RunToolCommand({"files", FilePattern(*roots.GetAt(i), optionValue)}, &outputPath,
                       &errorPath);
        CNBString text;
        if (outputPath.IsEmpty() || !ReadOutputFile(&outputPath, &text)) {
            return false;
        }
        ParseFilesOutput(text, files);
    }
    return true;
}

// ---- the wrapper ------------------------------------------------------------

CNBPerforceApi::CNBPerforceApi() : m_strToolCommand(BuildToolCommand()) {
    m_pParser = std::make_unique<CSCCPerforceDataParser>(m_strToolCommand, this);
    m_pParser->GetInfo(&m_strUserName, &m_strClientName, nullptr, &m_strClientRoot, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CNBStringList depots;
    m_pParser->GetDepots(&depots);
    for (ArrayIndexT i = 1; i <= depots.GetCount(); ++i) {
        DepotEntry entry;
        entry.m_strName = *depots.GetAt(i);
        m_depots.push_back(entry);
    }
}

CNBPerforceApi::~CNBPerforceApi() = default;

// An empty string means no usable install folder was found. The result is kept in m_strToolCommand
// and handed to every parser.
CNBString CNBPerforceApi::BuildToolCommand() {
    CNBKeyStore store(NBRegHive::kMachine);
    std::string folder;
    // A relative folder would name a program below whatever folder the run
    // starts in.
    if (!store.GetText(nb_perforce_api::kPerforceKey, "P4INSTROOT", folder) || folder.empty() ||
        folder[0] != '/') {
        return CNBString();
    }
    return NBSCCToolInFolder(CNBString(folder.c_str()), "p4");
}

// Any output wins over error text, and silence on both sides also counts as success, as a command
// may have nothing to list. Otherwise the error text picks the code, and result may be null.
bool CNBPerforceApi::JudgeOutput(bool outputHasBytes, const CNBString& errorText,
                                 CSCCIResult* result) {
    if (outputHasBytes || errorText.IsEmpty()) {
        return true;
    }
    int32_t code = kSCCResultPerforceError;
    CNBString message;
    int32_t position = 0;
    // The order of the tests matters. This phrase contains the shorter "not under client's root"
    // tested further down, so "is not under client's root" must be caught here to become
    // kSCCResultFileNotInProvider instead of kSCCResultInvalidFilePath.
    if (nb_perforce_api::ContainsNoCase(errorText, "is not under client's root") ||
        nb_perforce_api::ContainsNoCase(errorText, "no such file(s)") ||
        nb_perforce_api::ContainsNoCase(errorText, "file(s) not on client") ||
        nb_perforce_api::ContainsNoCase(errorText, "The system cannot find the file specified")) {
        code = kSCCResultFileNotInProvider;
    } else if (errorText.Find("P4 Error:", position, true)) {
        // Keeps just the line with the marker as the message; the code stays
        // kSCCResultPerforceError.
        message = nb_perforce_api::LineAt(errorText, position);
    } else if (nb_perforce_api::ContainsNoCase(errorText, "not under client's root")) {
        code = kSCCResultInvalidFilePath;
    } else {
        message.Format(static_cast<int32_t>(errorText.GetLength() + 64),
                       "Perforce error encountered: %s", errorText.GetText());
    }
    if (result != nullptr) {
        result->Set(code, code, "", nullptr);
        // Only the general Perforce error carries text. The two file codes leave message empty and
        // speak for themselves.
        if (!message.IsEmpty()) {
            result->SetMessage(message.GetText());
        }
    }
    return false;
}

// False has two meanings. Without an output path or parser nothing is judged and result is left
// untouched; otherwise JudgeOutput has set a code. RunListCommand looks at the code to tell them
// apart.
bool CNBPerforceApi::CheckOutput(const CNBString& outputPath, const CNBString& errorPath,
                                 CSCCIResult* result) {
    if (outputPath.IsEmpty() || !m_pParser) {
        return false;
    }
    CNBString output;
    int32_t outputBytes = 0;
    // The error file is read only when the output is unreadable or has no bytes, so warnings
    // beside real output don't turn into failures.
    if (m_pParser->ReadOutputFile(&outputPath, &output, &outputBytes) && outputBytes > 0) {
        return true;
    }
    CNBString errorText;
    if (!errorPath.IsEmpty()) {
        m_pParser->ReadOutputFile(&errorPath, &errorText);
    }
    return JudgeOutput(false, errorText, result);
}

// False also covers an empty path and a failed fstat, so it doesn't prove that the file is text.
bool CNBPerforceApi::IsBinaryFile(const CNBString* file) {
    if (CNBString::IsEmpty(file) || !m_pParser) {
        return false;
    }
    CNBString headType;
    if (!m_pParser->GetFileStatus(*file, nullptr, nullptr, nullptr, &headType, nullptr)) {
        return false;
    }
    int32_t position = 0;
    // A substring search, so types with modifiers or prefixes such as "binary+l" and "xbinary"
    // count as well.
    return headType.Find("binary", position, false);
}

bool CNBPerforceApi::GetProjectTree(const CNBString*, CNBStringList*, CSCCIResult*) {
    return false;
}

bool CNBPerforceApi::GetFileList(const CNBString*, CSCCSourceFileList* files, CSCCIResult*) {
    CNBStringList roots;
    if (GetOptionValue() == 0) {
        // With option 0, FilePattern turns this root into "//...", which covers every depot.
        roots.AddText("//");
    } else if (GetOptionValue() == 1) {
        GetProjectTree(nullptr, &roots, nullptr);
    }
    CSCCIPerforceFileListParser parser(m_strToolCommand, this);
    return parser.ListFiles(roots, GetOptionValue(), files);
}

bool CNBPerforceApi::GetSubProjects(const CNBString* folderPath, CNBStringList* folders,
                                    CSCCIResult* result) {
    CSCCIPerforceDirectoryListParser parser(m_strToolCommand, this);
    return parser.RunListCommand(folderPath != nullptr ? *folderPath : CNBString(), folders,
                                 result);
}

// revision is written only on success and may be null when the caller just wants to know whether a
// head revision exists.
bool CNBPerforceApi::GetFileRevision(const CNBString* file, CNBString* revision) {
    if (CNBString::IsEmpty(file) || !m_pParser) {
        return false;
    }
    const int32_t head = m_pParser->GetHeadRevision(*file);
    if (head <= 0) {
        return false;
    }
    if (revision != nullptr) {
        revision->SetInt(head);
    }
    return true;
}

bool CNBPerforceApi::IsConfigurationValid(CSCCIResult* result) {
    CSCCIResult own;
    // The verdict is read back from the code, so a local result stands in when the caller passes
    // none.
    CSCCIResult* judged = result != nullptr ? result : &own;
    CNBString outputPath;
    CNBString errorPath;
    if (m_pParser) {
        m_pParser->RunToolCommand({"clients"}, &outputPath, &errorPath);
    }
    CheckOutput(outputPath, errorPath, judged);
    return judged->GetCode() == 0;
}

bool CNBPerforceApi::GetClientFile(const CNBString* depotPath, CNBString* clientPath,
                                   CSCCIResult*) {
    // Cleared ahead of every early return, so a failed call never leaves an old path behind. If
    // fstat answers without a clientFile label, the call returns true with this still empty.
    if (clientPath != nullptr) {
        clientPath->Empty();
    }
    if (CNBString::IsEmpty(depotPath) || !m_pParser) {
        return false;
    }
    CNBString client;
    if (!m_pParser->GetFileStatus(*depotPath, nullptr, &client, nullptr, nullptr, nullptr)) {
        return false;
    }
    if (clientPath != nullptr) {
        *clientPath = client;
    }
    return true;
}

bool CNBPerforceApi::ForceSync(const CNBString* file) {
    if (CNBString::IsEmpty(file)) {
        return false;
    }
    CSCCProviderDataParser parser(m_strToolCommand, {}, this);
    // The -f flag makes p4 fetch the file again even if the client already has that revision. True
    // means the run gave an output path; what p4 wrote there is not examined.
    return !parser.RunToolCommandForOutput({"sync", "-f", *file}).IsEmpty();
}

// Passes on the answers of ParseChangelist: 0 is the default changelist, so test for -1, not for
// zero, to find files that aren't open.
int32_t CNBPerforceApi::GetChangelistNumber(const CNBString* file) {
    if (CNBString::IsEmpty(file) || !m_pParser) {
        return -1;
    }
    return m_pParser->GetFileChangelist(*file);
}
