#pragma once
// One administration session from logon to exit: the logon dialog, the
// first user list, the main window and its event loop. Owns the document,
// which outlives the window.

#include <memory>

class CKHAdminDoc;

class CKHAdminWindowApp {
public:
    CKHAdminWindowApp();
    virtual ~CKHAdminWindowApp();
    CKHAdminWindowApp(const CKHAdminWindowApp&) = delete;
    CKHAdminWindowApp& operator=(const CKHAdminWindowApp&) = delete;

    // The program's exit code: 0 after the main window's session or a
    // cancelled logon, 1 when the first user list could not be fetched.
    int Run();
    CKHAdminDoc* GetDoc() const { return m_pDoc.get(); }

private:
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};
