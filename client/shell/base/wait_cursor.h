#pragma once
// The wait cursor for as long as a scope runs. Scopes nest: the arrow comes
// back when the outermost one ends, on every path out of it.
//
//     CNBWaitCursor wait;
//     backend.Transact(request, response, 10);

class CNBWaitCursor {
public:
    CNBWaitCursor();
    ~CNBWaitCursor();
    CNBWaitCursor(const CNBWaitCursor&) = delete;
    CNBWaitCursor& operator=(const CNBWaitCursor&) = delete;

    // How many scopes are open now; tests read the cursor through this, as
    // the offscreen platform shows none.
    static int Depth();
};
