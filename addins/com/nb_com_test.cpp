/*
 * Exercises the COM-like layer from the bottom up: identifier text, reference counts and
 * aggregation, connection points, factories and unload counts, the entry guard and name lookup in
 * the type library. Small probe, sink, source and outer classes play the parts of add-in objects
 * and hosts, while the module tests create the real classes through the NBComDll functions. Those
 * tests share process-wide counts, so their fixture demands that nothing is alive or locked before
 * and after each one. They also need a running QApplication and must run on the thread that loaded
 * the library, or class requests are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "addins/com/nb_com.h"
#include "addins/com/nb_com_module.h"
#include "addins/com/nb_registrar.h"
#include "common/log_hook.h"

namespace nb_com_test {

// Printing gives upper-case digits in braces, while reading takes lower case as well.
TEST(NBGuidTest, TextRoundTripsAndMalformedTextIsRefused) {
    EXPECT_EQ(NBGUIDToString(CLSID_DevStudioAddIn), "{119EB997-DE33-4C36-9DE2-E33B3E970ACC}");
    NBGUID read{};
    ASSERT_TRUE(NBGUIDFromString("{119eb997-de33-4c36-9de2-e33b3e970acc}", read));
    EXPECT_EQ(read, CLSID_DevStudioAddIn);
    // After the first entry, each text breaks one rule: no braces, a digit short, a digit too
    // many, a plus in place of a hyphen, and a G among the hex digits.
    const char* bad[] = {"",
                         "119EB997-DE33-4C36-9DE2-E33B3E970ACC",
                         "{119EB997-DE33-4C36-9DE2-E33B3E970AC}",
                         "{119EB997-DE33-4C36-9DE2-E33B3E970ACCC}",
                         "{119EB997+DE33-4C36-9DE2-E33B3E970ACC}",
                         "{119EB997-DE33-4C36-9DE2-E33B3E970AGC}"};
    for (const char* text : bad) {
        // Starts from a real identifier, so a reader that stores some fields before it notices the
        // error would be caught.
        NBGUID untouched = CLSID_VBAddIn;
        EXPECT_FALSE(NBGUIDFromString(text, untouched)) << text;
        EXPECT_EQ(untouched, CLSID_VBAddIn) << text;
    }
    // Every identifier the library owns is its own.
    const NBGUID* all[] = {&IID_IUnknown,
                           &IID_IClassFactory,
                           &IID_IDispatch,
                           &IID_IConnectionPoint,
                           &IID_IConnectionPointContainer,
                           &CLSID_DevStudioAddIn,
                           &CLSID_VBAddIn,
                           &CLSID_DotNetAddIn,
                           &IID_IDevStudioAddIn,
                           &IID_IVBAddIn,
                           &IID_IDotNetAddIn,
                           &LIBID_NBPROADDINSLib};
    for (const NBGUID* a : all) {
        for (const NBGUID* b : all) {
            // The left side compares addresses and the right side values, so two different names
            // with the same value fail here. Of the 144 pairs, just the 12 of an identifier with
            // itself may be equal.
            EXPECT_EQ(a == b, *a == *b) << NBGUIDToString(*a);
        }
    }
}

// An object of one interface that records its own destruction.
class CProbe : public IDispatch, public CNBComObjectBase {
public:
    // The flag is written by the destructor alone, so the caller must set it to false first and
    // keep it alive longer than the probe.
    CProbe(IUnknown* outer, bool* destroyed) : CNBComObjectBase(outer), m_pDestroyed(destroyed) {}
    ~CProbe() override { *m_pDestroyed = true; }
    NB_COM_IUNKNOWN
    int32_t GetIDsOfNames(const char*, int32_t* dispid) override {
        *dispid = kDispIdUnknown;
        return DISP_E_UNKNOWNNAME;
    }
    int32_t Invoke(int32_t, NBVariant*, uint32_t, NBVariant*) override { return S_OK; }

protected:
    // Names only the interfaces the class adds; queries for IUnknown succeed without being listed
    // here. The cast to IDispatch must come before the change to void*, because with two base
    // classes the address of that part need not be the object's own.
    void* GetInterface(const NBGUID& iid) override {
        return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    bool* m_pDestroyed;
};

// An outer object that aggregates a CProbe and exposes its IDispatch as
// its own.
class COuter : public IUnknown {
public:
    // Keeps the identity to itself by answering IUnknown directly. Any other interface is counted
    // and passed to the inner object's own unknown, which answers without coming back here.
    int32_t QueryInterface(const NBGUID& iid, void** out) override {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        ++m_nDelegated;
        return m_pInner ? m_pInner->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_nRefs; }
    // The object lives on the test's stack, so reaching zero deletes nothing; the count is only
    // there to be inspected.
    uint32_t Release() override { return --m_nRefs; }

    // A plain pointer that holds one reference, which the test must release by hand.
    IUnknown* m_pInner = nullptr;
    uint32_t m_nRefs = 1;
    int m_nDelegated = 0;
};

TEST(NBComObjectTest, ReferencesAndIdentityOfAPlainObject) {
    bool destroyed = false;
    CNBComPtr<IDispatch> dispatch;
    ASSERT_EQ(NBCreateComObject<CProbe>(nullptr, IID_IDispatch, dispatch.ReceiveVoid(), &destroyed),
              S_OK);
    CNBComPtr<IUnknown> one;
    CNBComPtr<IUnknown> two;
    ASSERT_EQ(NBQuery(dispatch.Get(), IID_IUnknown, one), S_OK);
    ASSERT_EQ(NBQuery(one.Get(), IID_IUnknown, two), S_OK);
    // COM identity rule: a query for IUnknown gives the same pointer whichever interface it starts
    // from, so hosts can compare objects by it.
    EXPECT_EQ(one.Get(), two.Get());
    CNBComPtr<IUnknown> none;
    EXPECT_EQ(NBQuery(dispatch.Get(), IID_IClassFactory, none), E_NOINTERFACE);
    EXPECT_FALSE(none);
    EXPECT_EQ(dispatch->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    // Three references are held at this point: dispatch, one and two. The probe must outlive the
    // first two resets and go with the third.
    dispatch.Reset();
    one.Reset();
    EXPECT_FALSE(destroyed);
    two.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(NBComObjectTest, AnAggregatedObjectDelegatesToItsOuterObject) {
    bool destroyed = false;
    COuter outer;
    // Only its own unknown may be asked for when aggregated.
    void* refused = &outer;
    // The pointer starts out non-null, so the check after the call proves that a refusal clears
    // it. The flag still being false shows that no probe was built and then thrown away.
    EXPECT_EQ(NBCreateComObject<CProbe>(&outer, IID_IDispatch, &refused, &destroyed),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    EXPECT_FALSE(destroyed);

    // Asking for IUnknown with an outer object gives the inner object's own unknown, whose count
    // is separate from the outer one.
    ASSERT_EQ(NBCreateComObject<CProbe>(&outer, IID_IUnknown,
                                        reinterpret_cast<void**>(&outer.m_pInner), &destroyed),
              S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // The inner interface counts on the outer object and answers for it.
    EXPECT_EQ(outer.m_nRefs, 2u);
    void* identity = nullptr;
    // The query on the inner interface goes to the outer object, which answers IUnknown itself.
    // Its count rises from 2 to 3, while m_nDelegated stays at 1 from the earlier IDispatch query.
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, &identity), S_OK);
    EXPECT_EQ(identity, &outer);
    EXPECT_EQ(outer.m_nDelegated, 1);
    // These two releases bring the outer count from 3 back to 1, and the probe is still alive
    // through m_pInner.
    dispatch->Release();
    static_cast<IUnknown*>(identity)->Release();
    EXPECT_EQ(outer.m_nRefs, 1u);
    EXPECT_FALSE(destroyed);
    // Drops the reference on the inner object's own unknown, which destroys the probe although the
    // outer count is still 1.
    outer.m_pInner->Release();
    EXPECT_TRUE(destroyed);
}

// A sink of IDispatch events that counts its calls and may unadvise
// itself from its event.
class CSink : public IDispatch, public CNBComObjectBase {
public:
    explicit CSink(IUnknown* outer) : CNBComObjectBase(outer) {}
    NB_COM_IUNKNOWN
    int32_t GetIDsOfNames(const char*, int32_t*) override { return DISP_E_UNKNOWNNAME; }
    int32_t Invoke(int32_t dispid, NBVariant*, uint32_t, NBVariant*) override {
        // Recorded before the sink unadvises itself, so the call is counted even when it is the
        // sink's last.
        m_calls.push_back(dispid);
        if (m_pUnadviseFrom) {
            m_pUnadviseFrom->Unadvise(m_nCookie);
        }
        return S_OK;
    }

    std::vector<int32_t> m_calls;
    // Not counted: the point has to outlive any event that makes the sink use it.
    IConnectionPoint* m_pUnadviseFrom = nullptr;
    uint32_t m_nCookie = 0;

protected:
    void* GetInterface(const NBGUID& iid) override {
        return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    }
};

TEST(NBConnectionPointTest, CookiesAdviceAndFiringInOrder) {
    CNBComPtr<CNBConnectionPoint> point = CNBConnectionPoint::Create(IID_IDispatch);
    CNBComPtr<IDispatch> first;
    CNBComPtr<IDispatch> second;
    ASSERT_EQ(NBCreateComObject<CSink>(nullptr, IID_IDispatch, first.ReceiveVoid()), S_OK);
    ASSERT_EQ(NBCreateComObject<CSink>(nullptr, IID_IDispatch, second.ReceiveVoid()), S_OK);
    // The cast back is valid because both objects were created as CSink just above; it gives the
    // test access to the recorded calls.
    auto* firstSink = static_cast<CSink*>(first.Get());
    auto* secondSink = static_cast<CSink*>(second.Get());

    uint32_t cookie1 = 0;
    uint32_t cookie2 = 0;
    ASSERT_EQ(point->Advise(first.Get(), &cookie1), S_OK);
    ASSERT_EQ(point->Advise(second.Get(), &cookie2), S_OK);
    EXPECT_NE(cookie1, 0u);
    EXPECT_NE(cookie1, cookie2);
    // The first unadvises itself from its event; the second still hears it.
    firstSink->m_pUnadviseFrom = point.Get();
    firstSink->m_nCookie = cookie1;
    // The first sink leaves the list while the point is still going through it. Both sinks must
    // end with one call of 7, and the sink count falls from 2 to 1.
    point->FireEach<IDispatch>([](IDispatch* sink) { sink->Invoke(7, nullptr, 0, nullptr); });
    EXPECT_EQ(firstSink->m_calls, std::vector<int32_t>{7});
    EXPECT_EQ(secondSink->m_calls, std::vector<int32_t>{7});
    EXPECT_EQ(point->GetSinkCount(), 1u);
    // The event already removed this cookie, so a second removal finds nothing. Zero is refused
    // too, as it is not given out as a cookie.
    EXPECT_EQ(point->Unadvise(cookie1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    // A cookie is never given again.
    uint32_t cookie3 = 0;
    // The same sink may be advised again after its removal, but it comes back under a new cookie.
    ASSERT_EQ(point->Advise(first.Get(), &cookie3), S_OK);
    EXPECT_NE(cookie3, cookie1);
    EXPECT_NE(cookie3, cookie2);
    EXPECT_EQ(point->Unadvise(cookie2), S_OK);
    EXPECT_EQ(point->Unadvise(cookie3), S_OK);
    EXPECT_EQ(point->GetSinkCount(), 0u);
}

TEST(NBConnectionPointTest, ASinkWithoutThePointsInterfaceIsRefused) {
    // The point wants IClassFactory, which a CSink does not offer, so advising must fail when the
    // point queries the sink.
    CNBComPtr<CNBConnectionPoint> point = CNBConnectionPoint::Create(IID_IClassFactory);
    CNBComPtr<IDispatch> sink;
    ASSERT_EQ(NBCreateComObject<CSink>(nullptr, IID_IDispatch, sink.ReceiveVoid()), S_OK);
    // Preset to a non-zero value to show that a failed Advise sets the cookie to 0.
    uint32_t cookie = 99;
    EXPECT_EQ(point->Advise(sink.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(point->GetSinkCount(), 0u);
}

// An event source with one connection point for IDispatch sinks.
class CSource : public IConnectionPointContainer, public CNBComObjectBase {
public:
    // The point is made together with the source, and m_point holds a reference to it for as long
    // as the source lives.
    explicit CSource(IUnknown* outer)
        : CNBComObjectBase(outer), m_point(CNBConnectionPoint::Create(IID_IDispatch)) {}
    NB_COM_IUNKNOWN
    int32_t FindConnectionPoint(const NBGUID& iid, IConnectionPoint** out) override {
        *out = nullptr;
        // The source has a single point, so any interface but the point's own is refused, with the
        // result already cleared.
        if (!(iid == m_point->GetSinkIid())) {
            return E_NOINTERFACE;
        }
        *out = m_point.Get();
        // This reference belongs to the caller. Without it the caller's release would take away
        // the one held by m_point.
        m_point->AddRef();
        return S_OK;
    }
    CNBComPtr<CNBConnectionPoint> m_point;

protected:
    void* GetInterface(const NBGUID& iid) override {
        return iid == IID_IConnectionPointContainer ? static_cast<IConnectionPointContainer*>(this)
                                                    : nullptr;
    }
};

TEST(NBConnectionPointTest, AdviceThroughTheSourcesContainer) {
    CNBComPtr<IConnectionPointContainer> source;
    ASSERT_EQ(
        NBCreateComObject<CSource>(nullptr, IID_IConnectionPointContainer, source.ReceiveVoid()),
        S_OK);
    CNBComPtr<IDispatch> sink;
    ASSERT_EQ(NBCreateComObject<CSink>(nullptr, IID_IDispatch, sink.ReceiveVoid()), S_OK);
    uint32_t cookie = 0;
    ASSERT_EQ(NBAdvise(source.Get(), IID_IDispatch, sink.Get(), &cookie), S_OK);
    // Borrowed without a reference; it stays valid because source is held until the test ends.
    CNBConnectionPoint* point = static_cast<CSource*>(source.Get())->m_point.Get();
    EXPECT_EQ(point->GetSinkCount(), 1u);
    uint32_t other = 5;
    // The container finds no point for this interface, and the preset 5 must come back as 0.
    EXPECT_EQ(NBAdvise(source.Get(), IID_IClassFactory, sink.Get(), &other), E_NOINTERFACE);
    EXPECT_EQ(other, 0u);
    // A source that is no container.
    EXPECT_EQ(NBAdvise(sink.Get(), IID_IDispatch, sink.Get(), &other), E_NOINTERFACE);
    // Unadvising goes through the container again, so the interface and the cookie together name
    // the connection. The second attempt reports that it is gone.
    EXPECT_EQ(NBUnadvise(source.Get(), IID_IDispatch, cookie), S_OK);
    EXPECT_EQ(NBUnadvise(source.Get(), IID_IDispatch, cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->GetSinkCount(), 0u);
}

// The module counts and factories through the functions the exports call.
class NBComModuleTest : public ::testing::Test {
protected:
    // A count left over from an earlier test would make the checks below meaningless, so the fatal
    // assertion keeps the test body from running.
    void SetUp() override { ASSERT_EQ(NBComDllCanUnloadNow(), S_OK); }
    void TearDown() override { EXPECT_EQ(NBComDllCanUnloadNow(), S_OK); }

    // Fatal assertions need a function returning void, so a failure here is only recorded and the
    // factory may come back null. Callers that go on to use it should check it first.
    CNBComPtr<IClassFactory> Factory(const NBGUID& clsid) {
        CNBComPtr<IClassFactory> factory;
        EXPECT_EQ(NBComDllGetClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        return factory;
    }
};

// The lock count goes 1 for the held factory, 2 after LockServer, 1 after the factory is dropped,
// 2 when it is fetched again, 1 after the unlock and 0 at the end. The object is counted
// separately, so each S_FALSE has its own cause.
TEST_F(NBComModuleTest, CanUnloadNowIsFalseWhileAnObjectALockOrAHeldFactoryLives) {
    CNBComPtr<IClassFactory> factory = Factory(CLSID_DevStudioAddIn);
    ASSERT_TRUE(factory);
    EXPECT_EQ(NBComDllCanUnloadNow(), S_FALSE);
    CNBComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.ReceiveVoid()), S_OK);
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.Reset();
    EXPECT_EQ(NBComDllCanUnloadNow(), S_FALSE);
    object.Reset();
    EXPECT_EQ(NBComDllCanUnloadNow(), S_FALSE);  // still locked
    // LockServer is a factory method, so a host that let its factory go must fetch one again to
    // undo the lock.
    factory = Factory(CLSID_DevStudioAddIn);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(NBComDllCanUnloadNow(), S_FALSE);  // the factory is held
    factory.Reset();
    EXPECT_EQ(NBComDllCanUnloadNow(), S_OK);
}

TEST_F(NBComModuleTest, AggregationFollowsTheObjectMap) {
    struct Case {
        const NBGUID* clsid;
        // The interface the class itself implements, used for both the plain and the aggregated
        // query.
        const NBGUID* own;
        bool aggregatable;
    };
    const Case cases[] = {{&CLSID_DevStudioAddIn, &IID_IDevStudioAddIn, true},
                          {&CLSID_VBAddIn, &IID_IVBAddIn, true},
                          {&CLSID_DotNetAddIn, &IID_IDotNetAddIn, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(NBGUIDToString(*c.clsid));
        CNBComPtr<IClassFactory> factory = Factory(*c.clsid);
        ASSERT_TRUE(factory);
        CNBComPtr<IUnknown> plain;
        // Without an outer object the flag plays no part, so DotNetAddIn must be created here as
        // well.
        ASSERT_EQ(factory->CreateInstance(nullptr, *c.own, plain.ReceiveVoid()), S_OK);
        COuter outer;
        void* inner = &outer;
        EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &inner),
                  c.aggregatable ? S_OK : CLASS_E_NOAGGREGATION);
        // A refusal must clear the pointer, which was preset to a non-null address.
        EXPECT_EQ(inner != nullptr, c.aggregatable);
        if (inner) {
            outer.m_pInner = static_cast<IUnknown*>(inner);
            CNBComPtr<IUnknown> own;
            // Goes through the outer object to the inner one, as a host would reach the add-in's
            // interface.
            EXPECT_EQ(NBQuery(&outer, *c.own, own), S_OK);
            // Dropped before the inner object, because the pointer leads into the inner object and
            // would dangle after its release.
            own.Reset();
            outer.m_pInner->Release();
        }
        // Aggregated, only the object's own unknown may be asked for.
        void* refused = &outer;
        // Refused in all three rounds, but for different causes: the first two classes because of
        // the interface asked for, DotNetAddIn because it takes no outer object at all.
        EXPECT_EQ(factory->CreateInstance(&outer, *c.own, &refused), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(refused, nullptr);
    }
}

TEST_F(NBComModuleTest, UnknownClassesAndInterfacesOfTheFactory) {
    // Points at itself merely to start out non-null, so that clearing it can be seen.
    void* out = &out;
    // An interface identifier serves as a class identifier that is surely not in the object map.
    EXPECT_EQ(NBComDllGetClassObject(IID_IDispatch, IID_IClassFactory, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(NBComDllGetClassObject(CLSID_VBAddIn, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(NBComDllGetClassObject(CLSID_VBAddIn, IID_IClassFactory, nullptr), E_POINTER);
    CNBComPtr<IClassFactory> factory = Factory(CLSID_VBAddIn);
    // The object is asked for an interface that its factory has and it does not, so the creator's
    // refusal must reach the caller unchanged.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(NBComModuleTest, ACallFromAnotherThreadAnswersWrongThread) {
    CNBComPtr<IClassFactory> factory = Factory(CLSID_DevStudioAddIn);
    CNBComPtr<IDispatch> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.ReceiveVoid()), S_OK);
    std::vector<int32_t> answers;
    // Captures by reference, so the other thread takes no references of its own and only makes the
    // guarded calls.
    std::thread other([&] {
        void* out = nullptr;
        answers.push_back(NBComDllGetClassObject(CLSID_DevStudioAddIn, IID_IClassFactory, &out));
        answers.push_back(NBComDllCanUnloadNow());
        answers.push_back(factory->CreateInstance(nullptr, IID_IUnknown, &out));
        answers.push_back(factory->LockServer(true));
        answers.push_back(object->QueryInterface(IID_IUnknown, &out));
        answers.push_back(NBComEntry("test entry", [] { return S_OK; }));
    });
    // The answers are read only after the join, so the two threads never use the vector at the
    // same time.
    other.join();
    EXPECT_EQ(answers, std::vector<int32_t>(6, RPC_E_WRONG_THREAD));
    // A LockServer call that was refused but still counted would make this 2.
    EXPECT_EQ(NBComModule().GetLockCount(), 1);  // only this thread's factory
}

// The hook is a plain function pointer and cannot carry a capture, so the test hands over its list
// through this variable.
std::vector<std::string>* g_loggedLines = nullptr;
void RecordLogLine(int32_t, const char* text, int32_t, const char*, const char*) {
    if (g_loggedLines) {
        g_loggedLines->push_back(text ? text : "");
    }
}

TEST(NBComEntryTest, AnExceptionEndsAsFailWithALogLine) {
    std::vector<std::string> lines;
    g_loggedLines = &lines;
    const NBLogHook previous = SetLogServerMessageHook(&RecordLogLine);
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void, which the guard cannot pass on as a result code.
    EXPECT_EQ(NBComEntry("NBProConnectMethod",
                         []() -> int32_t { throw std::runtime_error("no socket"); }),
              E_FAIL);
    // An int is not a std::exception, so it takes the catch-all branch and its log line has no
    // text after a colon.
    EXPECT_EQ(NBComEntry("OnConnection", []() -> int32_t { throw 5; }), E_FAIL);
    EXPECT_FALSE(NBComEntryVoid("timer tick", [] { throw std::logic_error("late"); }));
    EXPECT_TRUE(NBComEntryVoid("timer tick", [] {}));
    // S_FALSE must pass through the guard unchanged and unlogged, as it is an answer and not an
    // error.
    EXPECT_EQ(NBComEntry("NBProAbout", [] { return S_FALSE; }), S_FALSE);
    // Restored before the fatal size check, which could leave the test early with the hook still
    // set and the list already destroyed.
    SetLogServerMessageHook(previous);
    g_loggedLines = nullptr;
    // Five calls are made and three of them throw, hence three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "The add-in library's NBProConnectMethod ended in an exception: no socket.");
    EXPECT_EQ(lines[1], "The add-in library's OnConnection ended in an exception.");
    EXPECT_EQ(lines[2], "The add-in library's timer tick ended in an exception: late.");
}

TEST(NBTypeLibTest, MethodNamesGiveTheirDispIds) {
    const NBTypeLib& lib = NBAddInsTypeLib();
    const struct {
        const char* name;
        // The ids do not follow the order of the list: NBProCreateTask has 8, after NBProAbout
        // with 7. The last row shows that case is ignored.
        int32_t dispid;
    } cases[] = {{"NBProConnectMethod", 1}, {"NBProDisconnectMethod", 2}, {"NBProDefectList", 3},
                 {"NBProCreateDefect", 4},  {"NBProTaskList", 5},         {"NBProAddInOptions", 6},
                 {"NBProAbout", 7},         {"NBProCreateTask", 8},       {"nbproabout", 7}};
    for (const auto& c : cases) {
        int32_t dispid = 0;
        EXPECT_EQ(NBTypeLibGetIDsOfNames(lib, IID_IDevStudioAddIn, c.name, &dispid), S_OK)
            << c.name;
        EXPECT_EQ(dispid, c.dispid) << c.name;
    }
    int32_t dispid = 0;
    // Only a full name matches; this one is merely the beginning of NBProConnectMethod. The id
    // must be overwritten with kDispIdUnknown.
    EXPECT_EQ(NBTypeLibGetIDsOfNames(lib, IID_IDevStudioAddIn, "NBProConnect", &dispid),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispid, kDispIdUnknown);
    // The lookup is bound to the interface: IDevStudioAddIn has this name, IVBAddIn does not.
    EXPECT_EQ(NBTypeLibGetIDsOfNames(lib, IID_IVBAddIn, "NBProAbout", &dispid), DISP_E_UNKNOWNNAME);
    // A null name is answered like an unknown one and not with E_POINTER.
    EXPECT_EQ(NBTypeLibGetIDsOfNames(lib, IID_IDevStudioAddIn, nullptr, &dispid),
              DISP_E_UNKNOWNNAME);
}

}  // namespace nb_com_test
