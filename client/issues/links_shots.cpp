// Screenshots of the find-customer dialog, of the issue window's Links page
// and of the link diagram's preview, filled by hand so that they need no
// server.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QTemporaryDir>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_link_tab.h"
#include "client/issues/defect_links_test_support.h"
#include "client/issues/defect_view.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/find_customer_dlg.h"
#include "client/reports/html_preview.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "model/defects/defect.h"
#include "model/links/link.h"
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

// The project has no spelling files here; what it would say about them
// stays out of the picture.
class CLinksShotQuietBoxes : public CNBMessageBoxSeam {
public:
    CLinksShotQuietBoxes() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CLinksShotQuietBoxes() override { NBSetMessageBoxSeam(m_pPrevious); }
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        return NBDefaultMessageBoxAnswer(style);
    }

private:
    CNBMessageBoxSeam* m_pPrevious;
};

// An issue in a view window with its three links, the Links page in front
// with every button, the first link selected: its closed issue dimmed.
const NBShotRegistrar kLinksPage("issues", "CDefectViewWindow", "links", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(860, 620);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        // Live as long as the gallery: the window shows them.
        static auto* frame = new CNBTestFrameHost;
        static CDBDoc* document = [] {
            const CLinksShotQuietBoxes quiet;
            return nb_defect_links_test::LinkProject({}).release();
        }();
        static auto* ids = new CAdvDynamicArray(4);
        if (document == nullptr) {
            return;
        }
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterIssueWindows();
        ids->RemoveAllItems();
        ids->AppendItem(static_cast<ListValue>(nb_defect_links_test::kShownId));
        CDefect issue;
        issue.SetRecordID(nb_defect_links_test::kShownId);
        issue.SetDefectNum(5);
        issue.SetSummary("Crane stalls");
        // The program's link dialog makes the page offer every button; the
        // shot opens no dialog.
        CNBDialogEntries& entries = NBGetDialogEntries();
        const auto kept = entries.m_linkDlg;
        entries.m_linkDlg = [](CDBDoc&, int32_t, std::unique_ptr<CLink>,
                               std::unique_ptr<CLinkedItemInfoList>, bool) { return false; };
        auto* window = new CDefectViewWindow(*document);
        if (!window->Open()) {
            entries.m_linkDlg = kept;
            return;
        }
        CNBRetrieveExtra extra;
        extra.m_pLinkManager = nb_defect_links_test::ThreeLinks();
        window->SetExtraData(&extra);
        window->Setup(*document, kItemModeView, ids, 1, false, &issue);
        entries.m_linkDlg = kept;
        window->PlaceWindow();
        CDefectView& view = window->View();
        auto* tabs = qobject_cast<CNBTabCtrl*>(view.GetTabCtrl());
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            if (view.GetLinksPage() != nullptr && tabs->GetPage(i) == view.GetLinksPage()) {
                view.SelectTab(i);
            }
        }
        QApplication::processEvents();
    };
    return shot;
});

// A JPEG drawn as the server's diagram of an issue and its three links is:
// the issues as boxes, each link an arrow named by its definition.
QString DrawLinkDiagramPicture(const QString& folder) {
    QImage image(560, 330, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    struct Node {
        QRect box;
        const char* text;
        bool closed;
    };
    const Node nodes[] = {
        {QRect(200, 20, 160, 50), "Defect 5\nCrane stalls", false},
        {QRect(20, 240, 160, 50), "Defect 7\nBrake sensor drifts", false},
        {QRect(200, 240, 160, 50), "Defect 9\nHoist log gaps", true},
        {QRect(380, 240, 160, 50), "Defect 12\nRow 4 power dips", false},
    };
    const char* const labels[] = {"Parent of", "Related Defects", "Duplicate of"};
    for (int i = 1; i < 4; ++i) {
        const QPoint from(nodes[0].box.center().x(), nodes[0].box.bottom());
        const QPoint to(nodes[i].box.center().x(), nodes[i].box.top());
        painter.setPen(QPen(Qt::black, 1.2));
        painter.drawLine(from, to);
        const QLineF line(to, from);
        for (const double turn : {25.0, -25.0}) {
            QLineF head = QLineF::fromPolar(10, line.angle() + turn);
            head.translate(to);
            painter.drawLine(head);
        }
        // Staggered along the arrows so that neighbouring labels stay apart.
        const double at[] = {0.5, 0.75, 0.45};
        const QPoint middle = from + (to - from) * at[i - 1];
        // Beside its arrow, never across it.
        const bool left = i == 1;
        painter.drawText(QRect(left ? middle.x() - 126 : middle.x() + 6, middle.y() - 10, 120, 20),
                         (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         QString::fromLatin1(labels[i - 1]));
    }
    for (const Node& node : nodes) {
        painter.setPen(QPen(Qt::black, 1.2));
        painter.setBrush(node.closed ? QColor(220, 220, 220) : QColor(255, 250, 205));
        painter.drawRect(node.box);
        painter.drawText(node.box, Qt::AlignCenter, QString::fromLatin1(node.text));
    }
    painter.end();
    const QString path = folder + QStringLiteral("/link-diagram.jpg");
    image.save(path, "JPEG", 92);
    return path;
}

const NBShotRegistrar kLinkDiagram("issues", "CHtmlPreviewDialog", "link-diagram", [] {
    static QTemporaryDir* folder = new QTemporaryDir;  // lives as long as the gallery
    const QByteArray path = DrawLinkDiagramPicture(folder->path()).toLocal8Bit();
    NBRegisterHtmlPreviewTemplate();
    auto dialog = std::make_unique<CHtmlPreviewDialog>("View Html - Link Diagram", "Link Diagram",
                                                       path.constData(), true, true, true, nullptr);
    dialog->OnInitDialog();
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_links_shots
