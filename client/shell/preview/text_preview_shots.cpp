// A screenshot of the text preview window showing a file with lone CR line
// ends, in an MDI client of its own.

#include <fstream>
#include <memory>

#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include "client/gallery/shot_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/preview/text_preview.h"

namespace nb_text_preview_shots {

const NBShotRegistrar kLoneCr("shell", "CTextPreviewWindow", "lone-cr", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(700, 500);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        static CNBTestFrameHost* host = new CNBTestFrameHost;  // lives as long as the gallery
        host->m_pArea = area;
        NBSetFrameHost(host);
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("release.txt")).toStdString();
        std::ofstream(path, std::ios::binary)
            << "Release 4.2\r\rFixed:\r- the crane schedule lost its last row\r"
               "- caf\xE9 names print again\r\rKnown:\r- none\r";
        OpenTextPreview("Save Release Notes", "release.txt", path.c_str(), true);
    };
    return shot;
});

}  // namespace nb_text_preview_shots
