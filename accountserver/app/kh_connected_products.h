#pragma once
// CKHConnectedProductList: the product servers that announced their start
// (2091), by address and product kind, with the time each was last heard
// from (2093). The list guards itself; any thread may call it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/time/date_time.h"

struct SKHConnectedProduct {
    std::string m_strAddress;
    int16_t m_nProductKind = 0;
    int32_t m_nProductVersion = 0;
    CHVDateTime m_lastHeard;
};

class CKHConnectedProductList {
public:
    using Clock = std::function<CHVDateTime()>;

    CKHConnectedProductList();

    // A new entry heard from now; false on failure.
    bool AddConnectedProduct(const char* address, int16_t kind, int32_t version);
    // False when no entry has the address and kind.
    bool DeleteConnectedProduct(const char* address, int16_t kind);
    bool UpdateConnectedProductTimeStamp(const char* address, int16_t kind);
    std::vector<SKHConnectedProduct> GetConnectedProducts();
    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    std::vector<SKHConnectedProduct>::iterator FindLocked(const char* address, int16_t kind);

    std::mutex m_mutex;
    std::vector<SKHConnectedProduct> m_products;  // under m_mutex
    Clock m_clock;
};
