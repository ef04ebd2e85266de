/*
 * Keeps a mutex-guarded vector of product entries, found by address and kind through a linear
 * search, and stamps them with the time from a replaceable clock.
 */
#include "accountserver/app/kh_connected_products.h"

#include <algorithm>

CKHConnectedProductList::CKHConnectedProductList()
    : m_clock([] { return CHVDateTime(CHVBaseDateTime::kKindNow); }) {}

// The caller must hold m_mutex and keep it while using the iterator, since an add or erase can
// invalidate it. A null address matches entries stored with an empty one, as AddConnectedProduct
// stores null.
std::vector<SKHConnectedProduct>::iterator CKHConnectedProductList::FindLocked(const char* address,
                                                                               int16_t kind) {
    const std::string text = address != nullptr ? address : "";
    return std::find_if(m_products.begin(), m_products.end(), [&](const SKHConnectedProduct& p) {
        return p.m_nProductKind == kind && p.m_strAddress == text;
    });
}

// Appends without looking for an equal entry; deleting and updating act on the first match. The
// entry is built before the lock is taken, so the mutex covers only the insertion.
bool CKHConnectedProductList::AddConnectedProduct(const char* address, int16_t kind,
                                                  int32_t version) {
    try {
        SKHConnectedProduct product;
        product.m_strAddress = address != nullptr ? address : "";
        product.m_nProductKind = kind;
        product.m_nProductVersion = version;
        product.m_lastHeard = m_clock();
        std::lock_guard<std::mutex> guard(m_mutex);
        m_products.push_back(std::move(product));
        return true;
    } catch (...) {
        return false;
    }
}

bool CKHConnectedProductList::DeleteConnectedProduct(const char* address, int16_t kind) {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto found = FindLocked(address, kind);
    if (found == m_products.end()) {
        return false;
    }
    m_products.erase(found);
    return true;
}

bool CKHConnectedProductList::UpdateConnectedProductTimeStamp(const char* address, int16_t kind) {
    const CHVDateTime now = m_clock();
    std::lock_guard<std::mutex> guard(m_mutex);
    auto found = FindLocked(address, kind);
    if (found == m_products.end()) {
        return false;
    }
    found->m_lastHeard = now;
    return true;
}

// Returns a copy, so the caller can walk it without the lock while the list changes.
std::vector<SKHConnectedProduct> CKHConnectedProductList::GetConnectedProducts() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_products;
}
