// Screenshots of the paged tab control: four pages with icons on their
// tabs, on the first page and on the second.

#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"

namespace nb_tab_ctrl_shots {

// Serves both as the tab control's id and as the placeholder's id in Rows; if the two differed,
// AddPage would find no placeholder and add no page.
constexpr int32_t kTabsId = 1065;

// A 16 x 16 tab icon: a rounded square of the colour with a white letter.
QIcon TabIcon(const QColor& colour, const char* letter) {
    QPixmap image(16, 16);
    // A new pixmap's contents are undefined, so the corners outside the rounded square must be
    // cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letter));
    return QIcon(image);
}

// A page of label and field rows beside its placeholder, in dialog units.
void Rows(QWidget& page, std::initializer_list<std::pair<const char*, const char*>> rows,
          int32_t firstId) {
    // NBBuildTemplate sizes the page from the same widget's font, so rows and page scale together.
    const CNBDialogUnits units(page.font());
    auto* marker = new QWidget(&page);
    NBSetControlId(marker, kTabsId);
    // With the placeholder at (0, 0) each control keeps its template offset: a label at x = 6
    // lands 6 units right of the page origin.
    marker->setGeometry(units.ToPixels(QRect(0, 0, 4, 4)));
    int32_t y = 6;
    int32_t id = firstId;
    for (const auto& [label, value] : rows) {
        auto* text = new QLabel(QString::fromLatin1(label), &page);
        // A label 8 units high beside a 12-unit field is centred by dropping it (12 - 8) / 2 = 2
        // units.
        text->setGeometry(units.ToPixels(QRect(6, y + 2, 48, 8)));
        auto* edit = new QLineEdit(QString::fromLatin1(value), &page);
        // Only the fields get ids; AddPage numbers the labels itself. The callers' first ids lie
        // ten apart (1070, 1080, ...), so no id repeats across pages, which AddPage would refuse.
        NBSetControlId(edit, id++);
        edit->setGeometry(units.ToPixels(QRect(56, y, 120, 12)));
        // Three rows start at y = 6, 23 and 40, so the last field ends at 52, inside the page
        // height of 80.
        y += 17;
    }
}

void RegisterPages() {
    NBRegisterTemplate(
        160,
        {"Reported By", QSize(190, 80), [](QWidget& page) {
             Rows(page,
                  {{"Name:", "Jane Miller"}, {"Company:", "Fjordline Labs"}, {"Version:", "4.2.1"}},
                  1070);
         }});
    NBRegisterTemplate(
        161, {"Contact", QSize(190, 80), [](QWidget& page) {
                  Rows(page,
                       {{"Phone:", "555-0142"}, {"E-mail:", "jane@example.org"}, {"Fax:", ""}},
                       1080);
              }});
    NBRegisterTemplate(162, {"Address", QSize(190, 80), [](QWidget& page) {
                                 Rows(page,
                                      {{"Street:", "12 Harbour Road"},
                                       {"City:", "Portsmouth"},
                                       {"Country:", "United Kingdom"}},
                                      1090);
                             }});
    NBRegisterTemplate(
        163, {"Notes", QSize(190, 80), [](QWidget& page) {
                  Rows(page, {{"Found in:", "Nightly build 1187"}, {"Seen on:", "Linux"}}, 1100);
              }});
}

NBShotWidget FourPages(int32_t current) {
    RegisterTabCtrl();
    RegisterPages();
    auto dialog = std::make_unique<QWidget>();
    const CNBDialogUnits units(dialog->font());
    // The control spans x 18 to 208 and y 4 to 82, which leaves a margin of 4 units right, above
    // and below; the 18 on the left holds the tab strip.
    dialog->setFixedSize(units.ToPixelsX(212), units.ToPixelsY(86));
    auto* tabs = new CFTTabCtrl(dialog.get(), kTabsId, units.ToPixels(QRect(18, 4, 190, 78)));
    const QIcon icons[] = {
        TabIcon(QColor(0x2c, 0x6a, 0xb0), "R"), TabIcon(QColor(0x2e, 0x8b, 0x57), "C"),
        TabIcon(QColor(0xc0, 0x6a, 0x1b), "A"), TabIcon(QColor(0x7a, 0x4f, 0xa8), "N")};
    for (int32_t i = 0; i < 4; ++i) {
        // Pages are added to an empty control, so page 160 + i gets index i, the index its icon is
        // set on.
        tabs->AddPage(160 + i);
        tabs->SetPageIcon(i, icons[i]);
    }
    tabs->SetCurrentPage(current);
    return NBShotWidget(std::move(dialog));
}

// The registrars are constructed before main, when no QApplication exists yet for widgets and
// pixmaps; the lambda puts that work off until it is called.
const NBShotRegistrar kFour("shell", "CFTTabCtrl", "four-pages", [] { return FourPages(0); });
const NBShotRegistrar kSecond("shell", "CFTTabCtrl", "second-page", [] { return FourPages(1); });

}  // namespace nb_tab_ctrl_shots
