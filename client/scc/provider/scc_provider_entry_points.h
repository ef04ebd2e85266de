#pragma once
// The layer between the provider controllers and a provider library: the
// buffers and numbers the entry points fill, loading under the safe-path
// rule, the text-output callback with its two process-wide records, and the
// mapping of every result code into a CSCCIResult.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/scc/provider/msscci_abi.h"
#include "common/nb_string.h"

class CSCCIResult;

// Program codes beside the provider's own.
inline constexpr int32_t kSccCodeLibraryNotLoaded = -1000;
inline constexpr int32_t kSccCodeEntryPointMissing = -1001;
inline constexpr int32_t kSccCodeNotInitialized = -1;
inline constexpr int32_t kSccCodeProjectNotOpen = -25;
inline constexpr int32_t kSccCodeNotSupported = -14;
inline constexpr int32_t kSccCodePerforceError = -15;

// Buffer sizes the providers write into (the terminating NUL included).
inline constexpr int32_t kSccPathBufferSize = 261;
inline constexpr int32_t kSccUserBufferSize = 32;
inline constexpr int32_t kHVUserBufferSize = 512;

// Provider texts reach the debug log cut to this many bytes.
inline constexpr int32_t kSccProviderLogTextLimit = 512;

// Slack behind each buffer handed to a provider, so one that writes a few
// bytes too many does not reach the heap next to it.
inline constexpr int32_t kSccBufferGuard = 64;

// A zeroed buffer of the size a provider writes into, with the slack behind.
class CSccGuardedBuffer {
public:
    CSccGuardedBuffer() = default;
    explicit CSccGuardedBuffer(int32_t size) { Ensure(size); }

    // Zeroed anew when the size changes.
    char* Ensure(int32_t size);
    // Null before it has a size.
    char* Data() { return m_bytes.get(); }
    // False, leaving the buffer as it was, when the text does not fit with
    // its NUL.
    bool Assign(const char* text);
    // A NUL at the last byte of the size and the slack zeroed, whatever the
    // provider wrote.
    void Terminate();
    // What the provider wrote, cut at the size.
    CNBString Text();

private:
    std::unique_ptr<char[]> m_bytes;
    int32_t m_nSize = 0;
};

class CProviderAPIDetail {
public:
    CProviderAPIDetail();
    virtual ~CProviderAPIDetail();
    CProviderAPIDetail(const CProviderAPIDetail&) = delete;
    CProviderAPIDetail& operator=(const CProviderAPIDetail&) = delete;

    virtual bool HasCapabilities(int32_t mask) const;
    virtual void* GetContext() const;
    virtual void AdoptStringArray(std::vector<CNBString> strings);
    virtual void** GetContextAddress();
    virtual char* GetProviderNameBuffer();
    virtual char* GetUserBuffer();
    virtual char* GetProjectNameBuffer();
    virtual char* GetLocalPathBuffer();
    virtual char* GetAuxPathBuffer();
    virtual void** GetOrCreateOptionsHolder();
    virtual void ReleaseOptionsHolder();
    virtual void** GetOptionsHolder() const;
    virtual int32_t* GetCapabilitiesAddress();
    virtual int32_t* GetCheckoutCommentLengthAddress();
    virtual int32_t* GetCommentLengthAddress();
    virtual int32_t* GetNewProjectFlagAddress();
    virtual int32_t GetCheckoutCommentLength() const;
    virtual int32_t GetCommentLength() const;

    // Bytes of the user buffer, its NUL included.
    virtual int32_t GetUserBufferSize() const { return kSccUserBufferSize; }

    // The options value handed to the entry points: null while none was asked for.
    void* GetOptionsValue() const;

    // Copy a text in when it fits with its NUL; otherwise false and the buffer
    // is left as it was, so an over-long text never reaches the provider cut.
    bool SetUserText(const char* text);
    bool SetProjectNameText(const char* text);
    bool SetLocalPathText(const char* text);
    bool SetAuxPathText(const char* text);

    // After every provider call: each allocated buffer ends in a NUL within its
    // size whatever the provider wrote.
    void TerminateBuffers();

    // The context is no longer valid (after SccUninitialize or a failed start).
    void ForgetContext() { m_pContext = nullptr; }

private:
    static bool CopyInto(CSccGuardedBuffer& buffer, int32_t size, const char* text);

    void* m_pContext = nullptr;
    CSccGuardedBuffer m_providerName;
    CSccGuardedBuffer m_userName;
    CSccGuardedBuffer m_projectName;
    CSccGuardedBuffer m_localPath;
    CSccGuardedBuffer m_auxPath;
    int32_t m_nCapabilities = 0;
    int32_t m_nCheckoutCommentLength = 0;
    int32_t m_nCommentLength = 0;
    int32_t m_nNewProjectFlag = 0;
    std::unique_ptr<void*> m_pOptionsHolder;
    std::vector<CNBString> m_ownedStrings;
};

// The Brasswick provider's detail: the same, with a 512-byte user buffer for
// its formatted login text.
class CHVProviderAPIDetail : public CProviderAPIDetail {
public:
    int32_t GetUserBufferSize() const override { return kHVUserBufferSize; }
};

// A loaded provider library.
class CSCCProviderModule {
public:
    CSCCProviderModule() = default;
    ~CSCCProviderModule();
    CSCCProviderModule(const CSCCProviderModule&) = delete;
    CSCCProviderModule& operator=(const CSCCProviderModule&) = delete;

    // Loads only a path that NBCheckProviderLibraryPath accepts; on failure the
    // error holds the reason or the loader's whole text.
    bool Load(const CNBString& path, CNBString* error);
    // False when the loader refused to let go; the module is forgotten either way.
    bool Unload();
    bool IsLoaded() const { return m_pHandle != nullptr; }
    // Null when the library does not export the name; the loader's text in error.
    void* Lookup(const char* name, CNBString* error = nullptr) const;
    template <typename Fn>
    Fn Find(const char* name, CNBString* error = nullptr) const {
        return reinterpret_cast<Fn>(Lookup(name, error));
    }

private:
    void* m_pHandle = nullptr;
};

// A provider library is loaded only from an absolute path naming a regular
// file owned by this user or root and writable by no one else, in a folder
// owned by this user or root that no one else may write. The resolved path
// (symbolic links followed) is opened once; the loader reads that descriptor.
bool NBCheckProviderLibraryPath(const CNBString& path, CNBString* resolved, CNBString* reason);

// The library path the machine hive names for the provider kind ("SCCServerPath"
// of the key its installed-provider entry names); empty when it names none.
// Only this path is loaded: the user hive's copy of it is not trusted.
CNBString NBProviderLibraryPath(int32_t kind);

// Text-output callback handed to SccOpenProject.
extern "C" int32_t ProviderTextOut(const char* text, int32_t messageType);

// Process-wide: the last text any provider passed out, and the last one that
// held "P4 Error:". User-interface thread only.
CNBString& LastProviderMessage();
CNBString& LastPerforceError();
void NBResetProviderMessages();

// Every result code into the result's kind; a null result is ignored.
void ReportSccResult(CSCCIResult* result, int32_t code, const char* context, const char* detail);
void ReportSccResultDetailFirst(CSCCIResult* result, int32_t code, const char* detail,
                                const char* context);

// The kind a result code reports as (the table ReportSccResult applies).
int32_t NBSccResultKindForCode(int32_t code);

// Loads the library and calls SccInitialize with the caller name; reports under
// "SCCIController::InitializeProvider" and answers the code. A load failure is
// -1000 with the reason as detail, a missing SccInitialize -1001 with the
// loader's text, both with the library unloaded again. A non-zero provider
// code leaves the library loaded: the caller may check it further, then unloads.
int32_t NBSccLoadAndInitialize(CSCCProviderModule& module, CProviderAPIDetail& detail,
                               const CNBString& path, const char* callerName, CSCCIResult* result);

// SccUninitialize when the library is loaded, reported under
// "SCCIController::UninitializeProvider"; the library is unloaded whatever the code.
int32_t NBSccUninitialize(CSCCProviderModule& module, CProviderAPIDetail& detail,
                          CSCCIResult* result);
