#include "accountserver/admin/kh_change_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QtGlobal>

CHVChangeCursor::CHVChangeCursor(Qt::CursorShape shape) {
    Push(shape);
}

CHVChangeCursor::~CHVChangeCursor() {
    while (m_iOverrideCursorCount > 0) {
        QApplication::restoreOverrideCursor();
        --m_iOverrideCursorCount;
    }
    if (m_iOverrideCursorCount != 0) {
        qWarning("CHVChangeCursor: override cursor count %d", m_iOverrideCursorCount);
    }
}

void CHVChangeCursor::Push(Qt::CursorShape shape) {
    // A program without windows has no cursor to change.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    ++m_iOverrideCursorCount;
    QApplication::setOverrideCursor(QCursor(shape));
}
