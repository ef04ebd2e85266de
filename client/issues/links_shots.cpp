// Screenshots of the find-customer dialog and of the issue window's Links
// page, filled by hand so that they need no server.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/issues/find_customer_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"

namespace nb_links_shots {

CUser* Customer(int32_t id, const char* first, const char* last, const char* company) {
    auto* person = new CUser;
    person->SetRecordID(id);
    person->SetFirstName(first);
    person->SetLastName(last);
    person->SetCompany(company);
    person->SetCustomer(true);
    return person;
}

// Lives as long as the gallery: the dialog names people in its order.
CNBLookup& LastFirstLookup() {
    static CNBLookup* lookup = [] {
        auto* made = new CNBLookup;
        made->SetNameFormat(kNameOrderLastFirst);
        return made;
    }();
    return *lookup;
}

const NBShotRegistrar kFindResults("issues", "CFindCustomerDlg", "results", [] {
    auto dialog = std::make_unique<CFindCustomerDlg>(nullptr);
    dialog->Init(nullptr, &LastFirstLookup(), "Select", true, false);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& find = static_cast<CFindCustomerDlg&>(shown);
        qobject_cast<CNBEdit*>(NBFindControl(&shown, CFindCustomerDlg::kIdCompany))
            ->SetText("Harbour");
        CUserList people;
        people.AddItem(Customer(31, "Ann", "Lee", "Harbour Works"));
        people.AddItem(Customer(32, "Bo", "Ng", "Harbour Works"));
        people.AddItem(Customer(33, "Carla", "Ortiz", "Harbourside Freight"));
        find.ShowResults(people);
    };
    return shot;
});

}  // namespace nb_links_shots
