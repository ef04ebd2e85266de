#pragma once
// The steps every record save and deletion of a project cache shares. A save
// works on a copy the caller made: the intention-to-write lock for the
// checks, the session's record lock, the validation, then the write lock and
// the database mutex for the write and the cached list. The copy takes the
// stored record's place (or is appended); apply adds what else changes and
// the notifications, which go out once the guard is gone.
//
//     CNBRecordSave save;
//     save.lockType = kItemKindSystem;
//     save.list = &systems;
//     save.write = [&](CItemToZaziz& item) { return db.SaveTestConfigRecord(...); };
//     save.apply = [&](CItemToZaziz& item, CItemToZaziz* previous, auto& list) { ... };
//     return NBRunRecordSave(cache, std::move(copy), sessionId, &id, save);

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CChangeNotificationList;
class CHalvornDbCache;
class CItemToZaziz;
class CItemToZazizList;

struct CNBRecordSave {
    // The record lock an existing record's session must hold.
    int32_t lockType = 0;
    CItemToZazizList* list = nullptr;
    // Optional; stored is null for a new record. Non-zero ends the save.
    std::function<int32_t(CItemToZaziz& copy, CItemToZaziz* stored)> validate;
    // The stored record id, -1 when the database failed.
    std::function<int32_t(CItemToZaziz& copy)> write;
    // After the copy is in the list; previous is null for a new record.
    std::function<void(CItemToZaziz& saved, CItemToZaziz* previous,
                       CChangeNotificationList& notifications)>
        apply;
};

// 0 (idOut the id); 1 a deleted or missing record, or a lock not had; 4 the
// session lacks the lock; the validation's answer; else the database status.
int32_t NBRunRecordSave(CHalvornDbCache& cache, std::unique_ptr<CItemToZaziz> copy,
                        int32_t sessionId, int32_t* idOut, const CNBRecordSave& save);

// Tries name.1, name.2, ... (cut to 32) up to 9999 while save answers 6.
int32_t NBSaveUnderUniqueNames(const char* baseName,
                               const std::function<int32_t(const char* name)>& save);

struct CNBRecordDeletion {
    int32_t lockType = 0;
    CItemToZazizList* list = nullptr;
    // (id, kind, 3) for each kind not 0, after the guard.
    std::array<int32_t, 2> kinds{};
    // The database's deletion; false when it failed.
    std::function<bool(int32_t id)> remove;
    // Optional, after the record left the list.
    std::function<void(CItemToZaziz& removed, CChangeNotificationList& notifications)> apply;
};

// 0; 1 for id -1, a record the cache does not hold or a lock not had; 2
// while a session holds the record; else the database status.
int32_t NBRunRecordDeletion(CHalvornDbCache& cache, int32_t recordId,
                            const CNBRecordDeletion& deletion);
