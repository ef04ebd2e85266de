#pragma once
// Pins the process time zone for the life of the object and puts the old one
// back, so a test of local-time rules passes on any machine.

#include <cstdlib>
#include <ctime>
#include <string>

class CNBScopedTimeZone {
public:
    explicit CNBScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_bHadZone = old != nullptr;
        m_strOldZone = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~CNBScopedTimeZone() {
        if (m_bHadZone) {
            setenv("TZ", m_strOldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    CNBScopedTimeZone(const CNBScopedTimeZone&) = delete;
    CNBScopedTimeZone& operator=(const CNBScopedTimeZone&) = delete;

private:
    bool m_bHadZone = false;
    std::string m_strOldZone;
};
