/*
 * Checks a provider library's file, loads it, runs its initialize and uninitialize entry points
 * and translates their codes into results. Loading opens and checks the file first, then hands the
 * loader that same descriptor through /proc/self/fd. The provider writes into buffers and fields
 * owned by the detail object, which must therefore outlive the provider's use of them. Descriptors
 * of loaded files and the latest provider messages are kept for the whole process.
 */
#include "client/scc/provider/scc_provider_entry_points.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_result.h"
#include "platform/registry/key_store.h"

namespace {

// Off unless asked for (QT_LOGGING_RULES="nimbra.scc.provider.debug=true").
Q_LOGGING_CATEGORY(lcSccProviderTexts, "nimbra.scc.provider", QtWarningMsg)

constexpr const char kEntryInitializeContext[] = "SCCIController::InitializeProvider";
constexpr const char kEntryUninitializeContext[] = "SCCIController::UninitializeProvider";

bool EntryContains(const CNBString& text, const char* what) {
    int32_t position = 0;
    return text.Find(what, position, false);
}

// strnlen bounds both the scan and the copy, so a longer text is logged only up to the limit.
void EntryLogProviderText(const char* text) {
    CNBString cut(text, static_cast<int32_t>(strnlen(text, kSccProviderLogTextLimit)));
    qCDebug(lcSccProviderTexts, "%s", cut.GetText());
}

}  // namespace

// A call with the same size returns the same block with its contents. Another size allocates a
// zeroed block, which drops the old text and leaves earlier pointers dangling. The guard bytes lie
// beyond the size the caller asked for.
char* CSccGuardedBuffer::Ensure(int32_t size) {
    if (!m_bytes || m_nSize != size) {
        m_bytes = std::make_unique<char[]>(static_cast<size_t>(size + kSccBufferGuard));
        m_nSize = size;
    }
    return m_bytes.get();
}

// Never allocates, so Ensure has to come first. The terminator must fit too: a size of 4 takes
// "abc" but refuses "abcd", leaving the old contents. Null is stored as an empty string.
bool CSccGuardedBuffer::Assign(const char* text) {
    const char* source = text ? text : "";
    const size_t length = strlen(source);
    if (!m_bytes || length >= static_cast<size_t>(m_nSize)) {
        return false;
    }
    memcpy(m_bytes.get(), source, length + 1);
    return true;
}

// Run after foreign code has written to the block. It forces a terminator into the last byte of
// the nominal size and zeroes the guard again, so a string read stops inside the block even if
// every byte was filled.
void CSccGuardedBuffer::Terminate() {
    if (m_bytes) {
        m_bytes[static_cast<size_t>(m_nSize - 1)] = '\0';
        memset(m_bytes.get() + m_nSize, 0, kSccBufferGuard);
    }
}

CNBString CSccGuardedBuffer::Text() {
    if (!m_bytes) {
        return {};
    }
    Terminate();
    return CNBString(m_bytes.get(), static_cast<int32_t>(strnlen(m_bytes.get(), m_nSize)));
}

CProviderAPIDetail::CProviderAPIDetail() = default;

CProviderAPIDetail::~CProviderAPIDetail() {
    ReleaseOptionsHolder();
}

// Every bit of the mask must be set: capabilities 4 fail a mask of 6, and a mask of 0 always
// passes.
bool CProviderAPIDetail::HasCapabilities(int32_t mask) const {
    return (m_nCapabilities & mask) == mask;
}

void* CProviderAPIDetail::GetContext() const {
    return m_pContext;
}

// Replaces the strings adopted before, so pointers into the earlier set must no longer be in use.
void CProviderAPIDetail::AdoptStringArray(std::vector<CNBString> strings) {
    m_ownedStrings = std::move(strings);
}

// The provider stores its context through this address during initialization; GetContext later
// hands the stored value back to it.
void** CProviderAPIDetail::GetContextAddress() {
    return &m_pContext;
}

char* CProviderAPIDetail::GetProviderNameBuffer() {
    return m_providerName.Ensure(kSccPathBufferSize);
}

// If GetUserBufferSize returns another value than at the previous call, Ensure swaps the block and
// the user text is lost.
char* CProviderAPIDetail::GetUserBuffer() {
    return m_userName.Ensure(GetUserBufferSize());
}

char* CProviderAPIDetail::GetProjectNameBuffer() {
    return m_projectName.Ensure(kSccPathBufferSize);
}

char* CProviderAPIDetail::GetLocalPathBuffer() {
    return m_localPath.Ensure(kSccPathBufferSize);
}

char* CProviderAPIDetail::GetAuxPathBuffer() {
    return m_auxPath.Ensure(kSccPathBufferSize);
}

// The slot lives on the heap and starts as null. Its address stays the same across calls until
// ReleaseOptionsHolder runs.
void** CProviderAPIDetail::GetOrCreateOptionsHolder() {
    if (!m_pOptionsHolder) {
        m_pOptionsHolder = std::make_unique<void*>(nullptr);
    }
    return m_pOptionsHolder.get();
}

// Frees only the slot, not whatever the pointer stored in it refers to.
void CProviderAPIDetail::ReleaseOptionsHolder() {
    m_pOptionsHolder.reset();
}

void** CProviderAPIDetail::GetOptionsHolder() const {
    return m_pOptionsHolder.get();
}

// Null means either that there is no slot or that the slot holds null; GetOptionsHolder tells the
// two apart.
void* CProviderAPIDetail::GetOptionsValue() const {
    return m_pOptionsHolder ? *m_pOptionsHolder : nullptr;
}

int32_t* CProviderAPIDetail::GetCapabilitiesAddress() {
    return &m_nCapabilities;
}

int32_t* CProviderAPIDetail::GetCheckoutCommentLengthAddress() {
    return &m_nCheckoutCommentLength;
}

int32_t* CProviderAPIDetail::GetCommentLengthAddress() {
    return &m_nCommentLength;
}

int32_t* CProviderAPIDetail::GetNewProjectFlagAddress() {
    return &m_nNewProjectFlag;
}

int32_t CProviderAPIDetail::GetCheckoutCommentLength() const {
    return m_nCheckoutCommentLength;
}

int32_t CProviderAPIDetail::GetCommentLength() const {
    return m_nCommentLength;
}

// The length is checked before Ensure runs, so a text that is too long leaves the existing block
// and its contents as they were.
bool CProviderAPIDetail::CopyInto(CSccGuardedBuffer& buffer, int32_t size, const char* text) {
    if (strlen(text ? text : "") >= static_cast<size_t>(size)) {
        return false;
    }
    buffer.Ensure(size);
    return buffer.Assign(text);
}

bool CProviderAPIDetail::SetUserText(const char* text) {
    return CopyInto(m_userName, GetUserBufferSize(), text);
}

bool CProviderAPIDetail::SetProjectNameText(const char* text) {
    return CopyInto(m_projectName, kSccPathBufferSize, text);
}

bool CProviderAPIDetail::SetLocalPathText(const char* text) {
    return CopyInto(m_localPath, kSccPathBufferSize, text);
}

bool CProviderAPIDetail::SetAuxPathText(const char* text) {
    return CopyInto(m_auxPath, kSccPathBufferSize, text);
}

// Buffers not yet allocated are skipped by Terminate, so this may follow any provider call,
// whichever buffers it used.
void CProviderAPIDetail::TerminateBuffers() {
    for (CSccGuardedBuffer* buffer :
         {&m_providerName, &m_userName, &m_projectName, &m_localPath, &m_auxPath}) {
        buffer->Terminate();
    }
}

// Only closes the library. The provider's own uninitialize entry point is not called here, so
// NBSccUninitialize has to run before the module goes away.
CSCCProviderModule::~CSCCProviderModule() {
    Unload();
}

namespace nb_provider_loading {

// The loader's own form of a complaint about a file.
CNBString SystemText(const std::string& path, int error) {
    CNBString text(path.c_str());
    text += ": ";
    text += strerror(error);
    return text;
}

// Returns null when there is no objection, otherwise a string literal the caller need not free.
// The owner must be root or the effective user of this process.
const char* FileProblem(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return "The provider library path does not name a regular file.";
    }
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return "The provider library is owned by another user.";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "The provider library is writable by other users.";
    }
    return nullptr;
}

// Whoever may write the folder may put another library in the file's place.
const char* FolderProblem(const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return "The provider library's folder is owned by another user.";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "The provider library's folder is writable by other users.";
    }
    return nullptr;
}

// The checked library opened, its descriptor's own status checked; -1 with
// the reason otherwise.
int OpenChecked(const CNBString& path, std::string* resolved, struct stat* info,
                CNBString* reason) {
    const auto refuse = [reason](const CNBString& why) {
        if (reason) {
            *reason = why;
        }
        return -1;
    };
    if (path.IsEmpty()) {
        return refuse("No provider library is registered for this provider.");
    }
    if (path.GetAt(0) != '/') {
        return refuse("The provider library path is not an absolute path.");
    }
    char real[PATH_MAX];
    // Links are resolved first, so the folder checked below is the one that really holds the
    // library, not the one holding a link to it.
    if (realpath(path.GetText(), real) == nullptr) {
        return refuse(SystemText(path.GetText(), errno));
    }
    const std::string file = real;
    // For "/opt/p/a.so" this gives "/opt/p". For "/a.so" the slash is at 0, and the minimum length
    // of 1 keeps the folder as "/" instead of an empty string.
    const std::string folder = file.substr(0, std::max<size_t>(file.rfind('/'), 1));
    struct stat folderInfo {};
    if (stat(folder.c_str(), &folderInfo) != 0) {
        return refuse(SystemText(folder, errno));
    }
    if (const char* problem = FolderProblem(folderInfo)) {
        return refuse(problem);
    }
    // O_NOFOLLOW fails if the name has become a link since realpath. O_NONBLOCK keeps the open
    // from waiting on a FIFO, since the file type is only tested afterwards. O_CLOEXEC keeps the
    // descriptor from programs started by exec.
    const int fd = open(real, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return refuse(SystemText(file, errno));
    }
    if (fstat(fd, info) != 0) {
        // close may overwrite errno, so it is saved for the message first.
        const int error = errno;
        close(fd);
        return refuse(SystemText(file, error));
    }
    if (const char* problem = FileProblem(*info)) {
        close(fd);
        return refuse(problem);
    }
    *resolved = file;
    return fd;
}

// One open descriptor per library file loaded through /proc/self/fd, kept
// for the process: the loader knows the library by that name, which must never
// come to name another file.
std::mutex& NamesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by device and inode, so two paths to one file share an entry. The open descriptor also
// keeps the inode from being reused for another file. Access it only with NamesMutex held.
std::map<std::pair<dev_t, ino_t>, int>& Names() {
    static std::map<std::pair<dev_t, ino_t>, int> names;
    return names;
}

}  // namespace nb_provider_loading

// Runs the same checks as Load without loading anything. The resolved path is written only on
// success and the reason only on failure; either pointer may be null.
bool NBCheckProviderLibraryPath(const CNBString& path, CNBString* resolved, CNBString* reason) {
    std::string file;
    struct stat info {};
    const int fd = nb_provider_loading::OpenChecked(path, &file, &info, reason);
    if (fd < 0) {
        return false;
    }
    close(fd);
    if (resolved) {
        *resolved = file.c_str();
    }
    return true;
}

// The library held before is released first, so a failed load leaves the module empty rather than
// on its old library.
bool CSCCProviderModule::Load(const CNBString& path, CNBString* error) {
    Unload();
    std::string resolved;
    struct stat info {};
    const int fd = nb_provider_loading::OpenChecked(path, &resolved, &info, error);
    if (fd < 0) {
        return false;
    }
    // The loader reads the very file that was checked, not whatever the path
    // names a moment later.
    const std::pair<dev_t, ino_t> key{info.st_dev, info.st_ino};
    // Held through dlopen, so that the lookup, the insertion and the removal after a failure act
    // as one step for other threads.
    std::lock_guard<std::mutex> lock(nb_provider_loading::NamesMutex());
    auto& names = nb_provider_loading::Names();
    const auto known = names.find(key);
    const bool fresh = known == names.end();
    int named = fd;
    if (fresh) {
        names.emplace(key, fd);
    } else {
        // The file already has a name known to the loader. That name is reused and the new
        // descriptor closed, so each file keeps one descriptor.
        named = known->second;
        close(fd);
    }
    const std::string name = "/proc/self/fd/" + std::to_string(named);
    // Clears any older error text, so the one read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call. RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries loaded later.
    m_pHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_pHandle == nullptr) {
        const char* text = dlerror();
        // The loader's whole text, naming the file instead of its descriptor.
        std::string detail = text ? text : "";
        // The search resumes after the inserted path, so replaced text is not scanned again.
        for (size_t at = detail.find(name); at != std::string::npos;
             at = detail.find(name, at + resolved.size())) {
            detail.replace(at, name.size(), resolved);
        }
        if (error) {
            *error = detail.c_str();
        }
        // Only an entry added by this call is withdrawn. A known descriptor may still name a
        // library that another module has loaded.
        if (fresh) {
            names.erase(key);
            close(fd);
        }
        return false;
    }
    return true;
}

// Having nothing loaded counts as success. The handle is cleared even when dlclose fails, so it is
// never closed twice; the descriptor in Names stays open.
bool CSCCProviderModule::Unload() {
    if (m_pHandle == nullptr) {
        return true;
    }
    const bool closed = dlclose(m_pHandle) == 0;
    m_pHandle = nullptr;
    return closed;
}

// Without a loaded library this returns null and leaves the error text untouched, so a caller
// cannot rely on the text being filled.
void* CSCCProviderModule::Lookup(const char* name, CNBString* error) const {
    if (m_pHandle == nullptr) {
        return nullptr;
    }
    dlerror();
    void* address = dlsym(m_pHandle, name);
    if (address == nullptr && error) {
        const char* text = dlerror();
        *error = text ? text : "";
    }
    return address;
}

// A missing registry key and a missing value both give an empty path, which OpenChecked refuses as
// not registered.
CNBString NBProviderLibraryPath(int32_t kind) {
    const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
    const CNBString key = CSCCIConfiguration::FindProviderRegistryKey(name.GetText());
    if (key.IsEmpty()) {
        return {};
    }
    CNBKeyStore store(NBRegHive::kMachine);
    std::string path;
    if (!store.GetText(key.GetText(), kSCCServerPathValue, path)) {
        return {};
    }
    return CNBString(path.c_str());
}

CNBString& LastProviderMessage() {
    static CNBString text;
    return text;
}

// Keeps the latest text containing "P4 Error:". Ordinary messages that follow replace
// LastProviderMessage but not this one.
CNBString& LastPerforceError() {
    static CNBString text;
    return text;
}

// Both texts persist between operations, so without this an old Perforce error could be taken for
// a new one.
void NBResetProviderMessages() {
    LastProviderMessage().Empty();
    LastPerforceError().Empty();
}

// The text is copied before use, with null becoming empty, so nothing here depends on the
// provider's memory after the return.
extern "C" int32_t ProviderTextOut(const char* text, int32_t /*messageType*/) {
    LastProviderMessage() = text ? text : "";
    if (EntryContains(LastProviderMessage(), "P4 Error:")) {
        LastPerforceError() = LastProviderMessage();
    }
    EntryLogProviderText(LastProviderMessage().GetText());
    return 0;
}

// Several codes share one kind: -5, -6 and -12 all give 36. A code not listed falls through to 9,
// so a newly introduced code needs its own case to be told apart.
int32_t NBSccResultKindForCode(int32_t code) {
    switch (code) {
        case 0:
        case 2:
            return 0;
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            return 1;
        case -1:
            return 100;
        case -2:
        case -23:
        case -25:
            return 103;
        case -4:
            return 31;
        case -5:
        case -6:
        case -12:
            return 36;
        case -7:
            return 30;
        case -11:
            return 32;
        case -14:
            return 4;
        case -15:
        case -27:
            return 2;
        case -21:
            return 106;
        case -26:
            return 111;
        case -28:
            return 33;
        case -29:
            return 107;
        case -3:
        case -8:
        case -9:
        case -10:
        case -13:
        case -16:
        case -17:
        case -18:
        case -19:
        case -20:
        case -22:
        case -24:
            return 8;
        case kSccCodeLibraryNotLoaded:
            return 114;
        case kSccCodeEntryPointMissing:
            return 115;
        default:
            return 9;
    }
}

void ReportSccResult(CSCCIResult* result, int32_t code, const char* context, const char* detail) {
    if (result == nullptr) {
        return;
    }
    // A Perforce error text set earlier survives later reports.
    CNBString kept;
    if (result->GetCode() == 119 || result->GetCode() == 120) {
        kept = result->GetMessage();
    }
    // Code 2 counts as success: it maps to kind 0 and is also stored as 0.
    result->Set(NBSccResultKindForCode(code), code == 2 ? 0 : code, context ? context : "",
                detail ? detail : "");
    if (!kept.IsEmpty()) {
        result->SetMessage(kept.GetText());
    }
}

void ReportSccResultDetailFirst(CSCCIResult* result, int32_t code, const char* detail,
                                const char* context) {
    ReportSccResult(result, code, context, detail);
}

// Returns the provider's code, or one of two local codes when the library or its entry point is
// unavailable. In those two cases the module ends up unloaded. A failing code from the provider
// itself leaves the library loaded, so the caller still has to call NBSccUninitialize.
int32_t NBSccLoadAndInitialize(CSCCProviderModule& module, CProviderAPIDetail& detail,
                               const CNBString& path, const char* callerName, CSCCIResult* result) {
    CNBString error;
    if (!module.Load(path, &error)) {
        ReportSccResult(result, kSccCodeLibraryNotLoaded, kEntryInitializeContext, error.GetText());
        return kSccCodeLibraryNotLoaded;
    }
    auto initialize = module.Find<SccInitializeFn>(kSccInitializeName, &error);
    if (initialize == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kEntryInitializeContext,
                        error.GetText());
        module.Unload();
        return kSccCodeEntryPointMissing;
    }
    const int32_t code = initialize(
        detail.GetContextAddress(), nullptr, callerName ? callerName : "",
        detail.GetProviderNameBuffer(), detail.GetCapabilitiesAddress(), detail.GetAuxPathBuffer(),
        detail.GetCheckoutCommentLengthAddress(), detail.GetCommentLengthAddress());
    // Has to come before any of the text is read, as the provider may have filled a buffer without
    // a terminator.
    detail.TerminateBuffers();
    ReportSccResult(result, code, kEntryInitializeContext, nullptr);
    return code;
}

// With no library loaded this returns 0 and leaves the result alone, but still forgets the
// context.
int32_t NBSccUninitialize(CSCCProviderModule& module, CProviderAPIDetail& detail,
                          CSCCIResult* result) {
    int32_t code = 0;
    if (module.IsLoaded()) {
        auto uninitialize = module.Find<SccUninitializeFn>(kSccUninitializeName);
        // The context must be passed on before it is forgotten, and the library must stay mapped
        // until its function has returned. A missing entry point is reported, yet the unload still
        // happens.
        code = uninitialize ? uninitialize(detail.GetContext()) : kSccCodeEntryPointMissing;
        ReportSccResult(result, code, kEntryUninitializeContext, nullptr);
    }
    detail.ForgetContext();
    module.Unload();
    return code;
}
