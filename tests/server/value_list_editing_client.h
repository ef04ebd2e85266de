#pragma once
// A logged-on client's edits of a value list over loopback, the two ways a
// client makes them:
// - whole: fetched with its lock (65), values renamed and one deleted with
//   a replacement, saved (66);
// - step by step: loaded into the session's copy (151), a value renamed and
//   moved (154), one added (156), saved (153).
// Each answers false with the client's failure noted.
//
//     nb_value_list_client::SWholeEdit edit;
//     edit.renames = {{1, "Renamed"}};
//     edit.deleteIndex = 2;          // its records take value 1
//     edit.replacementIndex = 1;
//     EditValueListWhole(client, NBKindCode("comp"), edit);

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "messages/fields/field_default_messages.h"
#include "messages/lists/item_list_messages.h"
#include "model/fields/field_item_name.h"
#include "tests/server/record_road_client.h"

namespace nb_value_list_client {

using nb_record_road_client::CClient;

struct SWholeEdit {
    // 1-based index in the fetched list and the value's new name.
    std::vector<std::pair<int32_t, std::string>> renames;
    // 0 deletes nothing.
    int32_t deleteIndex = 0;
    // The value whose order the deleted one's records take; 0 none.
    int32_t replacementIndex = 0;
};

// The fetched list, null when the lock was refused or nothing came.
inline std::unique_ptr<CFieldItemNameEditObjList> FetchValueListLocked(CClient& client,
                                                                       int32_t code) {
    CNBRequestGetFieldItemNameEditObjList get;
    get.SetCode(code);
    std::unique_ptr<CNBRequest> answer;
    if (!client.Ask(get, answer, "fetch a value list")) {
        return nullptr;
    }
    auto* got = dynamic_cast<CNBRequestGetFieldItemNameEditObjListResp*>(answer.get());
    if (got == nullptr || got->GetLock() != nullptr) {
        client.Fail("fetch a value list: locked elsewhere", answer.get());
        return nullptr;
    }
    return got->GetValues().ReleaseList();
}

// The list saved whole (66), which gives its lock back.
inline bool SaveValueList(CClient& client, int32_t code,
                          std::unique_ptr<CFieldItemNameEditObjList> list) {
    CNBRequestSaveFieldItemNameEditObjList save;
    save.GetValues().SetList(code, std::move(list));
    std::unique_ptr<CNBRequest> answer;
    return client.Ask(save, answer, "save a value list");
}

inline bool EditValueListWhole(CClient& client, int32_t code, const SWholeEdit& edit) {
    std::unique_ptr<CFieldItemNameEditObjList> list = FetchValueListLocked(client, code);
    if (list == nullptr) {
        return false;
    }
    for (const auto& [index, name] : edit.renames) {
        if (CFieldItemNameEditObj* value = list->GetEditObjAt(index)) {
            value->SetName(name.c_str());
        }
    }
    if (edit.deleteIndex != 0) {
        CFieldItemNameEditObj* deleted = list->GetEditObjAt(edit.deleteIndex);
        const CFieldItemNameEditObj* replacement =
            edit.replacementIndex != 0 ? list->GetEditObjAt(edit.replacementIndex) : nullptr;
        if (deleted == nullptr) {
            return client.Fail("delete a value: no such value", nullptr);
        }
        deleted->SetDeleted(true);
        deleted->SetReassignTo(replacement != nullptr ? replacement->GetOrder() : 0);
    }
    return SaveValueList(client, code, std::move(list));
}

struct SStepEdit {
    int32_t renameIndex = 1;
    std::string newName;
    // Where the renamed value goes (its own index keeps it in place).
    int32_t moveTo = 1;
    // Added first when not empty.
    std::string added;
};

inline bool EditValueListSteps(CClient& client, int32_t code, const SStepEdit& edit) {
    std::unique_ptr<CNBRequest> answer;
    CNBRequestLoadEditPopupList load;
    load.m_nListCode = code;
    if (!client.Ask(load, answer, "load a value list")) {
        return false;
    }
    CNBRequestMoveEditPopupList move;
    move.m_nListCode = code;
    move.m_nItem = edit.renameIndex;
    move.m_nNewIndex = edit.moveTo;
    move.m_strNewName = edit.newName.c_str();
    if (!client.Ask(move, answer, "rename a value")) {
        return false;
    }
    if (!edit.added.empty()) {
        CNBRequestAddEditPopupList add;
        add.m_nListCode = code;
        add.m_nItem = 1;
        add.m_strName = edit.added.c_str();
        if (!client.Ask(add, answer, "add a value")) {
            return false;
        }
    }
    CNBRequestSaveEditPopupList save;
    save.m_nListCode = code;
    return client.Ask(save, answer, "save the edited value list");
}

}  // namespace nb_value_list_client
