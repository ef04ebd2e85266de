#include "client/shell/base/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace {

int g_nDepth = 0;

}  // namespace

CNBWaitCursor::CNBWaitCursor() {
    ++g_nDepth;
    if (qApp != nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

CNBWaitCursor::~CNBWaitCursor() {
    --g_nDepth;
    if (qApp != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

int CNBWaitCursor::Depth() {
    return g_nDepth;
}
