#pragma once
// The add-in library's COM-like layer, the part both sides of the library's
// boundary use: result codes, IUnknown, IClassFactory, a minimal IDispatch
// with its variant, connection points with cookies, a counted pointer, and
// a base that counts references and supports aggregation. It is header-only
// so a host that loads the library builds on it without linking any of the
// library's code. What only the library needs (its module counts, the entry
// guard, the object map and registration) is in nb_com_module.h and
// nb_registrar.h.
//
//     class CSink : public IApplicationEvents, public CNBComObjectBase {
//     public:
//         explicit CSink(IUnknown* outer) : CNBComObjectBase(outer) {}
//         NB_COM_IUNKNOWN
//     protected:
//         void* GetInterface(const NBGUID& iid) override {
//             return iid == IID_IApplicationEvents ? static_cast<IApplicationEvents*>(this)
//                                                  : nullptr;
//         }
//     };
//     CNBComPtr<IApplicationEvents> sink;
//     NBCreateComObject<CSink>(nullptr, IID_IApplicationEvents, sink.ReceiveVoid());
//
// Interfaces are classes of pure virtual methods with a protected
// destructor: an object goes away through its last Release, never delete.
// Texts are Windows-1252 bytes, as everywhere in the system.

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "addins/com/nb_guids.h"

// Result codes: negative is a failure.
inline constexpr int32_t S_OK = 0;
inline constexpr int32_t S_FALSE = 1;
inline constexpr int32_t E_NOTIMPL = static_cast<int32_t>(0x80004001u);
inline constexpr int32_t E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t E_POINTER = static_cast<int32_t>(0x80004003u);
inline constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t CLASS_E_NOAGGREGATION = static_cast<int32_t>(0x80040110u);
inline constexpr int32_t CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t RPC_E_WRONG_THREAD = static_cast<int32_t>(0x8001010Eu);
// IDispatch: no member of that name, no member of that id, wrong number or
// types of arguments.
inline constexpr int32_t DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006u);
inline constexpr int32_t DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t DISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu);
inline constexpr int32_t DISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u);
// Connection points: an unknown cookie; a sink without the point's interface.
inline constexpr int32_t CONNECT_E_NOCONNECTION = static_cast<int32_t>(0x80040200u);
inline constexpr int32_t CONNECT_E_CANNOTCONNECT = static_cast<int32_t>(0x80040202u);

inline bool NBSucceeded(int32_t hr) {
    return hr >= 0;
}
inline bool NBFailed(int32_t hr) {
    return hr < 0;
}

class IUnknown {
public:
    // E_NOINTERFACE (and *out null) for an interface the object lacks;
    // asking for IID_IUnknown always gives the same pointer for one object.
    virtual int32_t QueryInterface(const NBGUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    // outer: the aggregating object or null; with one, iid must be
    // IID_IUnknown and *out is the new object's own (inner) unknown.
    virtual int32_t CreateInstance(IUnknown* outer, const NBGUID& iid, void** out) = 0;
    // While locked the library is not unloaded.
    virtual int32_t LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// A call argument or result. An interface in a variant is lent for the
// call: a callee that keeps it takes its own reference.
enum class NBVarType : uint8_t { kEmpty, kBool, kBoolRef, kInt32, kText, kUnknown };
struct NBVariant {
    NBVarType type = NBVarType::kEmpty;
    bool b = false;
    bool* pb = nullptr;
    int32_t n = 0;
    std::string text;
    IUnknown* punk = nullptr;

    static NBVariant Bool(bool value) {
        NBVariant v;
        v.type = NBVarType::kBool;
        v.b = value;
        return v;
    }
    static NBVariant BoolRef(bool* value) {
        NBVariant v;
        v.type = NBVarType::kBoolRef;
        v.pb = value;
        return v;
    }
    static NBVariant Int32(int32_t value) {
        NBVariant v;
        v.type = NBVarType::kInt32;
        v.n = value;
        return v;
    }
    static NBVariant Text(std::string value) {
        NBVariant v;
        v.type = NBVarType::kText;
        v.text = std::move(value);
        return v;
    }
    static NBVariant Unknown(IUnknown* value) {
        NBVariant v;
        v.type = NBVarType::kUnknown;
        v.punk = value;
        return v;
    }
};

inline constexpr int32_t kDispIdUnknown = -1;

class IDispatch : public IUnknown {
public:
    // The member's DISPID by its name (case ignored); DISP_E_UNKNOWNNAME and
    // kDispIdUnknown for none.
    virtual int32_t GetIDsOfNames(const char* name, int32_t* dispid) = 0;
    // args in the member's parameter order (the first parameter first);
    // result may be null.
    virtual int32_t Invoke(int32_t dispid, NBVariant* args, uint32_t count, NBVariant* result) = 0;

protected:
    ~IDispatch() = default;
};

class IConnectionPoint : public IUnknown {
public:
    // Keeps the sink (as the point's interface) and gives its cookie, which
    // is never 0 and never given twice by one point.
    virtual int32_t Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie the point does not hold.
    virtual int32_t Unadvise(uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    // The point whose sinks implement iid (a new reference), or E_NOINTERFACE.
    virtual int32_t FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// A counted reference: releases what it holds when it goes.
template <class T>
class CNBComPtr {
public:
    CNBComPtr() = default;
    // Takes a reference of its own.
    explicit CNBComPtr(T* p) : m_p(p) {
        if (m_p) {
            m_p->AddRef();
        }
    }
    CNBComPtr(const CNBComPtr& other) : CNBComPtr(other.m_p) {}
    CNBComPtr(CNBComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CNBComPtr& operator=(CNBComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CNBComPtr() { Reset(); }

    // Holds a reference the caller already owns.
    static CNBComPtr Adopt(T* p) {
        CNBComPtr ptr;
        ptr.m_p = p;
        return ptr;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) {
            p->Release();
        }
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    // For an out argument: releases the old reference first.
    T** Receive() {
        Reset();
        return &m_p;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

private:
    T* m_p = nullptr;
};

// QueryInterface into a counted pointer.
template <class T>
int32_t NBQuery(IUnknown* from, const NBGUID& iid, CNBComPtr<T>& to) {
    to.Reset();
    if (!from) {
        return E_POINTER;
    }
    return from->QueryInterface(iid, to.ReceiveVoid());
}

// Reference counting and aggregation for an object of several interfaces.
// A derived class answers its interfaces in GetInterface and takes its
// IUnknown methods from NB_COM_IUNKNOWN; when aggregated they go to the
// outer object, and the object's own unknown (GetInnerUnknown) is what the
// outer object holds. The object deletes itself at its last release.
class CNBComObjectBase {
public:
    // liveCount, when given, counts the objects alive (a library's module).
    explicit CNBComObjectBase(IUnknown* outer, std::atomic<int32_t>* liveCount = nullptr)
        : m_inner(this), m_pOuter(outer), m_pLiveCount(liveCount) {
        if (m_pLiveCount) {
            m_pLiveCount->fetch_add(1);
        }
    }
    virtual ~CNBComObjectBase() {
        if (m_pLiveCount) {
            m_pLiveCount->fetch_sub(1);
        }
    }
    CNBComObjectBase(const CNBComObjectBase&) = delete;
    CNBComObjectBase& operator=(const CNBComObjectBase&) = delete;

    IUnknown* GetInnerUnknown() { return &m_inner; }
    IUnknown* GetControllingUnknown() { return m_pOuter ? m_pOuter : &m_inner; }
    bool IsAggregated() const { return m_pOuter != nullptr; }

    int32_t InnerQueryInterface(const NBGUID& iid, void** out) {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        const int32_t entry = CheckEntry();
        if (NBFailed(entry)) {
            return entry;
        }
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(&m_inner);
            InnerAddRef();
            return S_OK;
        }
        void* found = GetInterface(iid);
        if (!found) {
            return E_NOINTERFACE;
        }
        *out = found;
        // Through the interface, so an aggregated object counts on its outer one.
        static_cast<IUnknown*>(found)->AddRef();
        return S_OK;
    }
    uint32_t InnerAddRef() { return m_nRefs.fetch_add(1) + 1; }
    uint32_t InnerRelease() {
        const uint32_t left = m_nRefs.fetch_sub(1) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    int32_t OuterQueryInterface(const NBGUID& iid, void** out) {
        return m_pOuter ? m_pOuter->QueryInterface(iid, out) : InnerQueryInterface(iid, out);
    }
    uint32_t OuterAddRef() { return m_pOuter ? m_pOuter->AddRef() : InnerAddRef(); }
    uint32_t OuterRelease() { return m_pOuter ? m_pOuter->Release() : InnerRelease(); }

protected:
    // The interface for iid other than IID_IUnknown (a pointer to an interface
    // class, so its AddRef can be called through it), or null.
    virtual void* GetInterface(const NBGUID& iid) = 0;
    // Asked before every QueryInterface; a failure is its answer.
    virtual int32_t CheckEntry() { return S_OK; }

private:
    class CInner final : public IUnknown {
    public:
        explicit CInner(CNBComObjectBase* object) : m_pObject(object) {}
        int32_t QueryInterface(const NBGUID& iid, void** out) override {
            return m_pObject->InnerQueryInterface(iid, out);
        }
        uint32_t AddRef() override { return m_pObject->InnerAddRef(); }
        uint32_t Release() override { return m_pObject->InnerRelease(); }

    private:
        CNBComObjectBase* m_pObject;
    };

    CInner m_inner;
    IUnknown* m_pOuter;
    std::atomic<int32_t>* m_pLiveCount;
    std::atomic<uint32_t> m_nRefs{0};
};

// The IUnknown methods of a class on CNBComObjectBase.
#define NB_COM_IUNKNOWN                                              \
    int32_t QueryInterface(const NBGUID& iid, void** out) override { \
        return OuterQueryInterface(iid, out);                        \
    }                                                                \
    uint32_t AddRef() override {                                     \
        return OuterAddRef();                                        \
    }                                                                \
    uint32_t Release() override {                                    \
        return OuterRelease();                                       \
    }

// Makes a T (constructed from the outer object and args) and answers iid
// from it. With an outer object only IID_IUnknown may be asked for, and the
// result is the object's own unknown.
template <class T, class... Args>
int32_t NBCreateComObject(IUnknown* outer, const NBGUID& iid, void** out, Args&&... args) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (outer && !(iid == IID_IUnknown)) {
        return CLASS_E_NOAGGREGATION;
    }
    T* object = new (std::nothrow) T(outer, std::forward<Args>(args)...);
    if (!object) {
        return E_FAIL;
    }
    object->InnerAddRef();
    const int32_t hr = object->InnerQueryInterface(iid, out);
    object->InnerRelease();
    return hr;
}

// A connection point for sinks of one interface: the event source's side.
// Sinks are fired in the order they were advised; firing works on a
// snapshot, so a sink may unadvise itself (or another) from its event.
class CNBConnectionPoint : public IConnectionPoint, public CNBComObjectBase {
public:
    CNBConnectionPoint(IUnknown* outer, const NBGUID& sinkIid)
        : CNBComObjectBase(outer), m_sinkIid(sinkIid) {}
    ~CNBConnectionPoint() override {
        for (Sink& sink : m_sinks) {
            sink.m_pSink->Release();
        }
    }
    NB_COM_IUNKNOWN

    // A new point, one reference held by the result.
    static CNBComPtr<CNBConnectionPoint> Create(const NBGUID& sinkIid) {
        return CNBComPtr<CNBConnectionPoint>(new CNBConnectionPoint(nullptr, sinkIid));
    }

    const NBGUID& GetSinkIid() const { return m_sinkIid; }

    int32_t Advise(IUnknown* sink, uint32_t* cookie) override {
        if (!sink || !cookie) {
            return E_POINTER;
        }
        *cookie = 0;
        void* asSink = nullptr;
        if (NBFailed(sink->QueryInterface(m_sinkIid, &asSink)) || !asSink) {
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = ++m_nLastCookie;
        m_sinks.push_back({*cookie, static_cast<IUnknown*>(asSink)});
        return S_OK;
    }
    int32_t Unadvise(uint32_t cookie) override {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->m_nCookie == cookie) {
                IUnknown* sink = it->m_pSink;
                m_sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }

    size_t GetSinkCount() const { return m_sinks.size(); }
    // Calls fire(sink) for each sink as the point's interface T.
    template <class T, class Fire>
    void FireEach(Fire&& fire) {
        std::vector<CNBComPtr<IUnknown>> snapshot;
        snapshot.reserve(m_sinks.size());
        for (const Sink& sink : m_sinks) {
            snapshot.emplace_back(sink.m_pSink);
        }
        for (const CNBComPtr<IUnknown>& sink : snapshot) {
            fire(reinterpret_cast<T*>(sink.Get()));
        }
    }

protected:
    void* GetInterface(const NBGUID& iid) override {
        return iid == IID_IConnectionPoint ? static_cast<IConnectionPoint*>(this) : nullptr;
    }

private:
    struct Sink {
        uint32_t m_nCookie;
        // Held as the point's interface, which QueryInterface gave.
        IUnknown* m_pSink;
    };
    NBGUID m_sinkIid;
    std::vector<Sink> m_sinks;
    uint32_t m_nLastCookie = 0;
};

// The library's four exports, as a host finds them with dlsym.
using NBDllCanUnloadNowFn = int32_t (*)();
using NBDllGetClassObjectFn = int32_t (*)(const NBGUID& clsid, const NBGUID& iid, void** out);
using NBDllRegisterServerFn = int32_t (*)();
using NBDllUnregisterServerFn = int32_t (*)();

// The source's connection point for sinkIid.
inline int32_t NBFindConnectionPoint(IUnknown* source, const NBGUID& sinkIid,
                                     CNBComPtr<IConnectionPoint>& point) {
    point.Reset();
    CNBComPtr<IConnectionPointContainer> container;
    const int32_t hr = NBQuery(source, IID_IConnectionPointContainer, container);
    return NBFailed(hr) ? hr : container->FindConnectionPoint(sinkIid, point.Receive());
}

// Advises sink on the source's connection point for sinkIid.
inline int32_t NBAdvise(IUnknown* source, const NBGUID& sinkIid, IUnknown* sink, uint32_t* cookie) {
    if (!cookie) {
        return E_POINTER;
    }
    *cookie = 0;
    CNBComPtr<IConnectionPoint> point;
    const int32_t hr = NBFindConnectionPoint(source, sinkIid, point);
    return NBFailed(hr) ? hr : point->Advise(sink, cookie);
}

inline int32_t NBUnadvise(IUnknown* source, const NBGUID& sinkIid, uint32_t cookie) {
    CNBComPtr<IConnectionPoint> point;
    const int32_t hr = NBFindConnectionPoint(source, sinkIid, point);
    return NBFailed(hr) ? hr : point->Unadvise(cookie);
}
