// Activating an add-in object of the loaded library the way a host does it
// for each object (its ProgID looked up in the machine hive, the library's
// DllGetClassObject, the factory's CreateInstance, a QueryInterface and the
// releases) against the least such a path can cost: one key-store read of
// one value, a dlsym and one virtual call. Goal: within 2x.
//
// Has its own main: the library's class objects need a QApplication.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "addins/com/nb_com.h"
#include "bench/bench_ratio.h"
#include "tests/addin_host/com_activation.h"

namespace nb_addin_activation_bench {

constexpr char kProgId[] = "HalvornSoftware.NBProAddIns.DevStudioAddIn";
constexpr char kProgIdKey[] =
    "SOFTWARE\\Classes\\HalvornSoftware.NBProAddIns.DevStudioAddIn\\CLSID";

CNBComActivation* g_activation = nullptr;
void* g_handle = nullptr;

void BM_ActivateByProgId(benchmark::State& state) {
    for (auto _ : state) {
        CNBComPtr<IUnknown> object;
        if (NBFailed(g_activation->CreateInstanceByProgID(kProgId, nullptr, IID_IUnknown,
                                                          object.ReceiveVoid()))) {
            state.SkipWithError(g_activation->GetErrorText().c_str());
            break;
        }
        CNBComPtr<IDispatch> dispatch;
        NBQuery(object.Get(), IID_IDispatch, dispatch);
        benchmark::DoNotOptimize(dispatch.Get());
    }
}

struct CCall {
    virtual ~CCall() = default;
    virtual int32_t Run(const std::string& text) = 0;
};
struct CLengthCall final : CCall {
    int32_t Run(const std::string& text) override { return static_cast<int32_t>(text.size()); }
};

void BM_BaselineKeyReadDlsymCall(benchmark::State& state) {
    CLengthCall call;
    CCall* target = &call;
    benchmark::DoNotOptimize(target);
    for (auto _ : state) {
        std::string clsid;
        g_activation->GetKeyStore().GetText(kProgIdKey, "", clsid);
        void* symbol = dlsym(g_handle, "DllGetClassObject");
        benchmark::DoNotOptimize(symbol);
        benchmark::DoNotOptimize(target->Run(clsid));
    }
}

BENCHMARK(BM_ActivateByProgId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineKeyReadDlsymCall)->Unit(benchmark::kMicrosecond);

}  // namespace nb_addin_activation_bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A private machine hive and a copy of the library only its owner writes.
    std::string folder = (std::filesystem::temp_directory_path() / "nbbench_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv(kNBRegistryMachineEnv, (folder + "/registry").c_str(), 1);
    const std::string library = folder + "/libNBProAddIns.so";
    std::filesystem::copy_file(NB_ADDINS_MODULE_PATH, library);
    std::filesystem::permissions(library, std::filesystem::perms(0755));
    int status = 1;
    {
        CNBComActivation activation;
        nb_addin_activation_bench::g_activation = &activation;
        if (NBSucceeded(activation.RegisterServer(library))) {
            nb_addin_activation_bench::g_handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
            CNBRunsKept runs;
            if (NBRunKept(argc, argv, runs)) {
                runs.Ratio("addin_activation_bench", "activation_vs_key_read_dlsym_call",
                           runs.RealSeconds("BM_ActivateByProgId"),
                           runs.RealSeconds("BM_BaselineKeyReadDlsymCall"), "<", 2);
                status = 0;
            }
            if (nb_addin_activation_bench::g_handle) {
                dlclose(nb_addin_activation_bench::g_handle);
            }
        } else {
            std::fprintf(stderr, "%s\n", activation.GetErrorText().c_str());
        }
        nb_addin_activation_bench::g_activation = nullptr;
    }
    std::filesystem::remove_all(folder);
    return status;
}
