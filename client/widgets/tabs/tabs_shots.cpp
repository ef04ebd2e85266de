// Screenshots of the tab control: normal, disabled, and on its second page
// with a bitmap on that tab.

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "client/gallery/shot_registry.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"

namespace nb_tabs_shots {

// The bitmap id written for the shot: a red square on the mask colour.
constexpr int32_t kLinkBitmap = 9101;

// Writes 9101.png into a temporary folder and makes that folder findable under the "nbbitmap:"
// prefix. The folder is static because QTemporaryDir deletes its directory when destroyed: a local
// one would take the file away before the control could load it. If the folder or the file can't
// be made, no search path is added.
void WriteBitmap() {
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        return;
    }
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(CCustomTabCtrl::kMaskColour));
    // Covers pixels 3 to 12 both ways: a 10 by 10 square with a 3-pixel border of mask colour on
    // each side.
    for (int y = 3; y < 13; ++y) {
        for (int x = 3; x < 13; ++x) {
            image.setPixelColor(x, y, QColor(200, 30, 30));
        }
    }
    if (image.save(folder.filePath(QStringLiteral("%1.png").arg(kLinkBitmap)))) {
        QDir::addSearchPath(QStringLiteral("nbbitmap"), folder.path());
    }
}

// The control makes its pages here so that they die with it.
void FillLinkPage(QWidget* page) {
    // Constructing the layout on the page installs it there, and the fields are parented to the
    // page, so nothing here needs deleting.
    auto* form = new QFormLayout(page);
    auto* type = new QComboBox(page);
    type->addItems({QStringLiteral("Duplicate"), QStringLiteral("Related")});
    form->addRow(QStringLiteral("Link Type:"), type);
    form->addRow(QStringLiteral("Issue:"), new QLineEdit(QStringLiteral("NB-1042"), page));
    form->addRow(QStringLiteral("Comment:"),
                 new QLineEdit(QStringLiteral("Same crash on saving"), page));
}

void FillHistoryPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("3/4/2024  Ada Lovelace linked NB-1042\n"
                                                "3/7/2024  Bob Stone removed NB-0977"),
                                 page));
    layout->addStretch();
}

enum class Look { kNormal, kDisabled, kSecondPage };

NBShotWidget Tabs(Look look) {
    auto owner = std::make_unique<QWidget>();
    owner->setFixedSize(360, 160);
    auto* tabs = new CCustomTabCtrl(owner.get());
    tabs->setGeometry(0, 0, 360, 160);
    FillLinkPage(tabs->AddPage(523, "Linked Items"));
    auto* history = static_cast<CCustomTabCtrlPage*>(tabs->AddPage(524, "Link History"));
    FillHistoryPage(history);
    tabs->setEnabled(look != Look::kDisabled);
    // Only the unique_ptr moves, not the widget it holds, so tabs and history still point at live
    // objects below.
    NBShotWidget shot(std::move(owner));
    if (look == Look::kSecondPage) {
        // The file and its search path have to be in place before the tab is given the id.
        WriteBitmap();
        history->SetBitmap(kLinkBitmap);
        // Captures the pointer by value, since the local variable is gone by the time the callback
        // runs.
        shot.afterShow = [tabs](QWidget&) { tabs->GetTabBar()->setCurrentIndex(1); };
    }
    return shot;
}

// The registrars are built during static initialisation, before a QApplication exists. Each one
// therefore gets a lambda, and no widget is created until it is called.
const NBShotRegistrar kNormal("widgets", "CCustomTabCtrl", "normal",
                              [] { return Tabs(Look::kNormal); });
const NBShotRegistrar kDisabled("widgets", "CCustomTabCtrl", "disabled",
                                [] { return Tabs(Look::kDisabled); });
const NBShotRegistrar kSecond("widgets", "CCustomTabCtrl", "second-page-bitmap",
                              [] { return Tabs(Look::kSecondPage); });

}  // namespace nb_tabs_shots
