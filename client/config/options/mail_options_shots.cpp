// Screenshots of the project options sheet opened on its mail, mail import,
// Fenlark, Postrill and dictionary pages, over options built here. They
// need no server.

#include <memory>

#include "client/config/options/db_options_sheet.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/lexicon_languages.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"

namespace nb_mail_options_shots {

CDBDoc* MailShotDocument() {
    static CDBDoc* document = [] {
        CDBDoc* made = nb_mail_options_test::MailProject({}).release();
        // The program's dictionaries, as the application lends them.
        static NBSpellLanguageList languages;
        made->SetSpellLanguages(&languages);
        return made;
    }();
    return document;
}

// The sheet over options of its own, on the page given.
NBShotWidget MailOptionsShot(int32_t page) {
    auto* options = new CNBDbOptions;
    nb_mail_options_test::FillMailOptions(*options);
    options->SetNumber(kOptMailImportAckTemplate, nb_mail_options_test::kNoticeTemplate);
    for (const char* word : {"Nimbra", "Fenlark", "Postrill", "daemon", "kernel", "nbcgi"}) {
        options->GetLexiconInfo().GetWords().AddWord(word);
    }
    // Two fields whose relationships the Postrill page leaves out.
    CNBDropdownData fields;
    MailShotDocument()->GetLookup()->FillPopupFieldDropdown(fields, false, true);
    auto hidden = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t row : {3, 6}) {
        hidden->AddUnique(fields.GetItemId(row));
    }
    options->SetHidePostrillFieldReltnList(hidden.release());
    auto sheet = std::make_unique<CDBOptionsSheet>(MailShotDocument());
    sheet->SetOptions(options, false, kConfigModeEdit);
    sheet->Prepare();
    sheet->SetActivePage(page);
    // The options go with the sheet.
    QObject::connect(sheet.get(), &QObject::destroyed, [options] { delete options; });
    return NBShotWidget(std::move(sheet));
}

const NBShotRegistrar kSendMail("config", "CDBOptionsSheet", "send-mail",
                                [] { return MailOptionsShot(2); });
const NBShotRegistrar kImportMail("config", "CDBOptionsSheet", "import-mail",
                                  [] { return MailOptionsShot(4); });
const NBShotRegistrar kFenlark("config", "CDBOptionsSheet", "fenlark",
                               [] { return MailOptionsShot(5); });
const NBShotRegistrar kPostrill("config", "CDBOptionsSheet", "postrill",
                                [] { return MailOptionsShot(6); });
const NBShotRegistrar kDictionary("config", "CDBOptionsSheet", "dictionary",
                                  [] { return MailOptionsShot(9); });

}  // namespace nb_mail_options_shots
