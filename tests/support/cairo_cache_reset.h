#pragma once
// Cairo keeps the fonts the charts loaded for the life of the process;
// freeing them when a test program ends keeps the leak checker to our own
// allocations. Including this header registers the reset once per program.

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

class CCairoCacheReset : public ::testing::Environment {
public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        // Fontconfig comes in through Cairo, so it is looked up rather than linked.
        if (void* pFini = dlsym(RTLD_DEFAULT, "FcFini")) {
            reinterpret_cast<void (*)()>(pFini)();
        }
    }
};

inline const ::testing::Environment* const g_pCairoCacheReset =
    ::testing::AddGlobalTestEnvironment(new CCairoCacheReset);
