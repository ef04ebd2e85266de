// Screenshots of the bug reporter customisation dialogs over a project built
// here: the Windows dialog with a program taken up, the Palm OS dialog
// starting from the project's settings. They need no server.

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

#include "client/config/fenlark/customize_fenlark_dlg.h"
#include "client/config/fenlark/customize_palm_fenlark_dlg.h"
#include "client/config/files/fenlark_settings_block.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "common/files/nb_file.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_fenlark_shots {

CDBDoc* FenlarkShotDocument() {
    static CDBDoc* document = [] {
        CDBDoc* made = nb_defect_links_test::LinkProject({}).release();
        made->GetLookup()->SetList(
            NBKindCode("type"),
            nb_lookup_test::MakeValueList(NBKindCode("type"), {"Defect", "Enhancement", "Task"}),
            true);
        return made;
    }();
    return document;
}

// A program of a version-4 block with the default values, in a private
// folder for the gallery's run.
std::string FenlarkShotProgram() {
    static QTemporaryDir folder;
    const std::string path =
        QDir(folder.path()).filePath(QStringLiteral("fenlark.exe")).toStdString();
    NBFenlarkConfig config;
    NBLoadFenlarkDefaultValues(config);
    NBLoadFenlarkDefaultFieldSettings(config);
    config.m_strTitle = "Report a Problem";
    config.m_strInstructions = NBFenlarkDefaultInstructions();
    config.m_strPrefix = "BUG";
    std::string block;
    BuildFenlarkSettingsBlock(config, 4, 4096, block);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(512, 'M') << block;
    return path;
}

const NBShotRegistrar kWindows("config", "CCustomizeFenlarkDlg", "", [] {
    auto dialog = std::make_unique<CCustomizeFenlarkDlg>();
    dialog->SetDocument(FenlarkShotDocument());
    dialog->SelectProgram(FenlarkShotProgram().c_str());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kPalm("config", "CCustomizePalmFenlarkDlg", "", [] {
    auto dialog = std::make_unique<CCustomizePalmFenlarkDlg>();
    dialog->SetDocument(FenlarkShotDocument());
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& palm = static_cast<CCustomizePalmFenlarkDlg&>(shown);
        palm.StartFromProject();
    };
    return shot;
});

}  // namespace nb_fenlark_shots
