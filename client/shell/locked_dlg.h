#pragma once
// CLockedDlg: who holds a lock and since when. A lock on one of the
// project's configuration tables names the table in a message; a record
// lock, or no document, shows only the holder, date and time in a compact
// form without the icon and the message.
//
//     CLockedDlg locked(&document, lock, document.GetUserID(), window);
//     NBRunModal(locked);

#include <cstdint>

#include <QDialog>

class CHVDoc;
class CRecordLock;
class QLabel;

class CLockedDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdIcon = 2161;
    static constexpr int32_t kIdMessage = 2160;
    static constexpr int32_t kIdLockedByLabel = 2162;
    static constexpr int32_t kIdDateLabel = 2164;
    static constexpr int32_t kIdTimeLabel = 2163;
    static constexpr int32_t kIdLockedBy = 2157;
    static constexpr int32_t kIdDate = 2159;
    static constexpr int32_t kIdTime = 2158;
    static constexpr int32_t kIdOwnSession = 2199;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kLockIcon = 166;

    // Width and height of the template, in dialog units.
    static constexpr int32_t kWidthUnits = 195;
    static constexpr int32_t kHeightUnits = 101;

    // The document and the lock may be null; the lock is read here only.
    CLockedDlg(const CHVDoc* document, const CRecordLock* lock, int32_t userId,
               QWidget* parent = nullptr);

    // The table name of the message for a configuration table's code; null
    // for any other code (a record's kind).
    static const char* GetLockedTableName(int32_t code);

private:
    void OnInitDialog(const CHVDoc* document, const CRecordLock* lock, int32_t userId);
    void MakeCompact();
};
