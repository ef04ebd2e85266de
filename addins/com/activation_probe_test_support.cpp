// A host without a QApplication: registers the library named on the command
// line through its exports and asks it for a class object, printing each
// result code in hex. The activation tests run it as a process of its own.
#include <unistd.h>

#include <cstdio>

#include "tests/addin_host/com_activation.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    CNBComActivation activation;
    const int32_t registered = activation.RegisterServer(argv[1]);
    void* factory = nullptr;
    const int32_t classObject =
        activation.GetClassObject(CLSID_DevStudioAddIn, IID_IClassFactory, &factory);
    std::printf("register %08X class-object %08X\n", static_cast<unsigned>(registered),
                static_cast<unsigned>(classObject));
    std::fflush(stdout);
    // Ends with the library still loaded: the libraries it brought in keep
    // their start-up allocations, which are no leak of ours.
    _exit(factory ? 1 : 0);
}
