// The "Charting" page: its template, the list of the report's charts and the
// selected chart's controls. Every edit goes into the report's own chart
// objects; the list box's item data is the chart itself.

#include "client/reports/report_chart_tab.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "client/reports/report_sorting_tabs.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"

namespace {

// In dialog units, as are the rectangles in BuildChartPage. The rightmost controls end at 370 + 50
// = 420 and the group box at 2 + 190 = 192, which leaves a small margin inside 425 by 196.
const QSize kChartPageSize(425, 196);

// The item data role of the chart list's rows: the chart itself.
constexpr int kChartRole = Qt::UserRole;

// Any other value counts as an axis chart, including the -1 that stands for no selection.
bool IsPieType(int32_t type) {
    return type == kChartTypePie || type == kChartType3DPie;
}

// Controls shown for pie charts only, and for axis charts only.
constexpr int32_t kPieControls[] = {
    kIdChartPieLabels,        kIdChartPiePercents,        kIdChartPieLabelSizeLabel,
    kIdChartPieLabelSize,     kIdChartPieLabelColorLabel, kIdChartPieLabelColor,
    kIdChartPiePositionLabel, kIdChartPiePosition,        kIdChartPiePositionUnit,
};
// The axis controls are taken as one unbroken run of ids, both ends included. A new axis control
// needs an id inside this run to be shown and hidden with the others, while a pie control has to
// be added to the list above.
constexpr int32_t kFirstAxisControl = kIdChartXTitleLabel;
constexpr int32_t kLastAxisControl = kIdChartYColor;

// Creates the controls with the page as their parent, which therefore owns them. The ids given
// here are what FindControls later looks up, so a control whose class changes here needs its
// member's type changed too.
void BuildChartPage(QWidget& page) {
    const CNBDialogUnits units(page.font());
    // Rectangles are written in dialog units and turned into pixels with the page's font, so the
    // layout grows with the font.
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    const auto label = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBStatic(&page);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
    };
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&page);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
    };
    const auto check = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new QCheckBox(&page);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
    };
    const auto edit = [&](int32_t id, QRect rect) { place(new QLineEdit(&page), id, rect); };
    const auto popup = [&](int32_t id, QRect rect) {
        place(new CNBDropdownDataMenu(&page), id, rect);
    };

    auto* group = new CNBGroupBox(&page);
    group->setTitle(QStringLiteral("Charts In Report"));
    place(group, kIdChartGroup, QRect(5, 2, 100, 190));
    place(new QListWidget(&page), kIdChartList, QRect(10, 14, 90, 142));
    button(kIdChartNew, "New Chart", QRect(10, 160, 44, 13));
    button(kIdChartDelete, "Delete Chart", QRect(56, 160, 44, 13));
    button(kIdChartUp, "Up", QRect(10, 175, 44, 13));
    button(kIdChartDown, "Down", QRect(56, 175, 44, 13));

    // Columns of the settings beside the list.
    constexpr int32_t kLabelX = 112;
    constexpr int32_t kLabelW = 58;
    constexpr int32_t kBoxX = 172;
    constexpr int32_t kPopupW = 56;
    // Centres an 8 unit high label against a 12 unit high box: (12 - 8) / 2 = 2 units below the
    // box's top.
    const auto row = [](int32_t y) { return y + 2; };
    // A title box with its size and colour: six controls with ids in a row.
    const auto titleRow = [&](int32_t firstId, const char* text, int32_t y) {
        // The offsets fix the order of the ids: label, text box, size label, size pop-up, colour
        // label, colour pop-up. An id inserted between them would give the controls after it the
        // wrong numbers.
        label(firstId, text, QRect(kLabelX, row(y), kLabelW, 8));
        edit(firstId + 1, QRect(kBoxX, y, 88, 12));
        label(firstId + 2, "Size:", QRect(264, row(y), 22, 8));
        popup(firstId + 3, QRect(288, y, kPopupW, 12));
        label(firstId + 4, "Color:", QRect(348, row(y), 22, 8));
        popup(firstId + 5, QRect(370, y, 50, 12));
    };

    label(kIdChartTypeLabel, "Type:", QRect(kLabelX, row(6), kLabelW, 8));
    popup(kIdChartType, QRect(kBoxX, 6, 60, 12));
    label(kIdChartDataLabel, "Data to Chart:", QRect(238, row(6), 54, 8));
    // The one pop-up that takes several checks; ShowSelectedChart and OnTypeChanged switch it to a
    // single choice for pie charts.
    place(new CNBMultiSelectDropdownDataMenu(&page), kIdChartData, QRect(294, 6, 126, 12));

    titleRow(kIdChartTitleLabel, "Title:", 22);

    label(kIdChartHeightLabel, "Height:", QRect(kLabelX, row(38), kLabelW, 8));
    edit(kIdChartHeight, QRect(kBoxX, 38, 30, 12));
    label(kIdChartWidthLabel, "Width:", QRect(208, row(38), 26, 8));
    edit(kIdChartWidth, QRect(236, 38, 30, 12));
    label(kIdChartBackgroundLabel, "Background Color:", QRect(290, row(38), 78, 8));
    popup(kIdChartBackground, QRect(370, 38, 50, 12));

    // Axis charts.
    titleRow(kIdChartXTitleLabel, "X Axis Title:", 58);
    titleRow(kIdChartYTitleLabel, "Y Axis Title:", 74);
    check(kIdChartAxisLabels, "Show Labels", QRect(kLabelX, 92, 80, 10));
    label(kIdChartXAxisLabel, "X Axis", QRect(kLabelX, row(106), 30, 8));
    label(kIdChartXLabelSizeLabel, "Size:", QRect(146, row(106), 22, 8));
    popup(kIdChartXLabelSize, QRect(kBoxX, 106, kPopupW, 12));
    label(kIdChartSpacingLabel, "Spacing:", QRect(234, row(106), 34, 8));
    edit(kIdChartSpacing, QRect(270, 106, 24, 12));
    label(kIdChartSpacingUnit, "pixels", QRect(297, row(106), 26, 8));
    label(kIdChartXLabelColorLabel, "Color:", QRect(348, row(106), 22, 8));
    popup(kIdChartXLabelColor, QRect(370, 106, 50, 12));
    label(kIdChartYAxisLabel, "Y Axis", QRect(kLabelX, row(122), 30, 8));
    label(kIdChartYLabelSizeLabel, "Size:", QRect(146, row(122), 22, 8));
    popup(kIdChartYLabelSize, QRect(kBoxX, 122, kPopupW, 12));
    label(kIdChartDensityLabel, "Density:", QRect(234, row(122), 34, 8));
    edit(kIdChartDensity, QRect(270, 122, 24, 12));
    label(kIdChartDensityUnit, "%", QRect(297, row(122), 12, 8));
    label(kIdChartYLabelColorLabel, "Color:", QRect(348, row(122), 22, 8));
    popup(kIdChartYLabelColor, QRect(370, 122, 50, 12));
    check(kIdChartShowGrid, "Show Grid", QRect(kLabelX, 142, 80, 10));
    label(kIdChartGridColorLabel, "Color:", QRect(196, row(142), 22, 8));
    popup(kIdChartGridColor, QRect(220, 142, 50, 12));
    check(kIdChartShowX, "Show X Axis", QRect(kLabelX, 158, 80, 10));
    label(kIdChartXColorLabel, "Color:", QRect(196, row(158), 22, 8));
    popup(kIdChartXColor, QRect(220, 158, 50, 12));
    check(kIdChartShowY, "Show Y Axis", QRect(kLabelX, 174, 80, 10));
    label(kIdChartYColorLabel, "Color:", QRect(196, row(174), 22, 8));
    popup(kIdChartYColor, QRect(220, 174, 50, 12));

    // Pie charts, in the same place.
    check(kIdChartPieLabels, "Show Labels", QRect(kLabelX, 58, 80, 10));
    // The pie controls start at the same height as the axis controls, 58, so the two sets overlap
    // until ShowControlsForType hides one of them.
    check(kIdChartPiePercents, "Show Percents", QRect(196, 58, 80, 10));
    label(kIdChartPieLabelSizeLabel, "Label Size:", QRect(kLabelX, row(74), kLabelW, 8));
    popup(kIdChartPieLabelSize, QRect(kBoxX, 74, kPopupW, 12));
    label(kIdChartPieLabelColorLabel, "Color:", QRect(234, row(74), 22, 8));
    popup(kIdChartPieLabelColor, QRect(258, 74, 50, 12));
    label(kIdChartPiePositionLabel, "Label Position:", QRect(kLabelX, row(90), kLabelW, 8));
    edit(kIdChartPiePosition, QRect(kBoxX, 90, 24, 12));
    label(kIdChartPiePositionUnit, "pixels", QRect(199, row(90), 26, 8));
}

void SetNumberText(QLineEdit* box, int32_t value) {
    box->setText(QString::number(value));
}

// For example 70000 becomes 32767, where a plain cast would give 70000 - 65536 = 4464, a number
// that could pass for a real size.
int16_t ToChartShort(int64_t value) {
    // Past the 16 bits the value stays out of every range instead of
    // wrapping into one.
    return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// A pop-up without a selection (a value none of its entries has) leaves
// the chart's value as it was.
void CollectId(const CNBDropdownDataMenu* popup, int32_t current,
               void (CReportChart::*set)(int32_t), CReportChart& chart) {
    // A negative id means no selection, so the setter gets back the value the caller has just read
    // from the chart. An old or unknown colour in a report therefore survives being shown and
    // collected.
    const int32_t id = popup->GetSelectedId();
    (chart.*set)(id >= 0 ? id : current);
}

// Appends a line for a value out of range and nothing for one inside; both limits are allowed
// values. The value stays at 64 bits, so a huge entry is compared as it was typed.
void AddRangeLine(CNBString& lines, const char* line, int64_t value, int32_t low, int32_t high) {
    if (value >= low && value <= high) {
        return;
    }
    // Works on a copy, as the template's %s1 and %s2 are filled with the lower and upper limit for
    // this one use.
    CNBString text(line);
    text.Replace("%s1", CNBString().Format(16, "%d", low).GetText());
    text.Replace("%s2", CNBString().Format(16, "%d", high).GetText());
    lines += text;
}

}  // namespace

// Reads the leading number and ignores what follows it: " 40 px" gives 40, and empty text gives 0.
// With negatives not allowed, the minus sign ends the reading at once, so "-5" gives 0 as well.
int64_t NBReadChartNumber(const CNBString& text, bool allowNegative) {
    const char* p = text.GetText();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (allowNegative && *p == '-') {
        negative = true;
        ++p;
    }
    // 18 digits always fit; a 19th may not, and no chart number is near.
    constexpr int32_t kMostDigits = 18;
    int64_t value = 0;
    int32_t digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Counts every digit, leading zeros included, before the multiplication, so the value
        // cannot overflow.
        if (++digits > kMostDigits) {
            // The extreme of the typed sign is returned, which the range check then reports like
            // any other number out of range.
            return negative ? std::numeric_limits<int64_t>::min()
                            : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// The key is the one the page's constructor passes on, which ties the page to this title, size and
// builder.
void NBRegisterReportChartTemplate() {
    NBRegisterTemplate(kReportChartTemplate, {"Charting", kChartPageSize, BuildChartPage});
}

// ---------------------------------------------------------------- the page

CReport_ChartTab::CReport_ChartTab() : CReportTab(kReportChartTemplate) {}

CReport_ChartTab::~CReport_ChartTab() = default;

// Null until FindControls has run and found the control.
CNBMultiSelectDropdownDataMenu* CReport_ChartTab::DataPopup() const {
    return m_pData;
}

void CReport_ChartTab::LoadControls() {
    FindControls();
}

// Does its work once, and a list already found is the sign that it has. A second run would connect
// each signal twice and double the two visibility lists. The other methods test m_pList in the
// same way before touching any control.
void CReport_ChartTab::FindControls() {
    if (m_pList != nullptr) {
        return;
    }
    const CNBControlIndex controls(this);
    // The member's own type picks the cast, so an id that is absent or belongs to a control of
    // another class leaves the member null.
    const auto find = [&controls]<class T>(T*& member, int32_t id) {
        member = qobject_cast<T*>(controls.Find(id));
    };
    find(m_pList, kIdChartList);
    if (m_pList == nullptr) {
        // Without the list nothing else is looked up and no signal is connected, so the page stays
        // inert.
        return;
    }
    find(m_pNew, kIdChartNew);
    find(m_pDelete, kIdChartDelete);
    find(m_pUp, kIdChartUp);
    find(m_pDown, kIdChartDown);
    find(m_pType, kIdChartType);
    find(m_pData, kIdChartData);
    find(m_pTitle, kIdChartTitle);
    find(m_pHeight, kIdChartHeight);
    find(m_pWidth, kIdChartWidth);
    find(m_pXTitle, kIdChartXTitle);
    find(m_pYTitle, kIdChartYTitle);
    find(m_pSpacing, kIdChartSpacing);
    find(m_pDensity, kIdChartDensity);
    find(m_pPosition, kIdChartPiePosition);
    find(m_pTitleSize, kIdChartTitleSize);
    find(m_pXTitleSize, kIdChartXTitleSize);
    find(m_pYTitleSize, kIdChartYTitleSize);
    find(m_pXLabelSize, kIdChartXLabelSize);
    find(m_pYLabelSize, kIdChartYLabelSize);
    find(m_pPieLabelSize, kIdChartPieLabelSize);
    find(m_pTitleColor, kIdChartTitleColor);
    find(m_pBackground, kIdChartBackground);
    find(m_pXTitleColor, kIdChartXTitleColor);
    find(m_pYTitleColor, kIdChartYTitleColor);
    find(m_pXLabelColor, kIdChartXLabelColor);
    find(m_pYLabelColor, kIdChartYLabelColor);
    find(m_pGridColor, kIdChartGridColor);
    find(m_pXColor, kIdChartXColor);
    find(m_pYColor, kIdChartYColor);
    find(m_pPieLabelColor, kIdChartPieLabelColor);
    find(m_pAxisLabels, kIdChartAxisLabels);
    find(m_pShowGrid, kIdChartShowGrid);
    find(m_pShowX, kIdChartShowX);
    find(m_pShowY, kIdChartShowY);
    find(m_pPieLabels, kIdChartPieLabels);
    find(m_pPiePercents, kIdChartPiePercents);
    // Shown and hidden on every chart shown: found once, not searched for each time.
    for (int32_t id : kPieControls) {
        if (QWidget* control = controls.Find(id)) {
            m_pieControls.push_back(control);
        }
    }
    // Ids in the run that have no control on the page are skipped.
    for (int32_t id = kFirstAxisControl; id <= kLastAxisControl; ++id) {
        if (QWidget* control = controls.Find(id)) {
            m_axisControls.push_back(control);
        }
    }
    // Comes last, because connecting needs the members found above.
    ConnectControls();
}

// The type, the data and the title are acted on at once. Edits in the other boxes raise no handler
// here and wait for CollectSelectedChart to read them.
void CReport_ChartTab::ConnectControls() {
    // By the time this signal arrives the row has already changed, so ShowSelectedChart relies on
    // m_pShownChart, not on the row, to know which chart the boxes still belong to.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { ShowSelectedChart(); });
    connect(m_pNew, &QPushButton::clicked, this, [this] { OnNewChart(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDeleteChart(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnMoveChart(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnMoveChart(1); });
    // Qt sends this for changes made by code as well as by the user, which is why the handler
    // checks m_bLoading.
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(m_pData, &CNBMultiSelectDropdownDataMenu::selectionChanged, this,
            [this] { OnDataChanged(); });
    connect(m_pTitle, &QLineEdit::textChanged, this, [this] { OnTitleChanged(); });
}

// ---------------------------------------------------------------- pop-ups

void CReport_ChartTab::InitControls() {
    FindControls();
    if (m_pList == nullptr) {
        return;
    }
    // The previous value is kept and put back at the end instead of false. When one loading method
    // calls another, the inner one then does not let the handlers loose while the outer one is
    // still filling controls.
    const bool wasLoading = std::exchange(m_bLoading, true);
    // Emptied first, so a second InitControls does not list every entry twice; the same goes for
    // the sizes and colours.
    m_typeData.RemoveAll();
    for (const NBChartValueName& type : kChartTypeNames) {
        m_typeData.InsertItem(-1, type.value, type.name);
    }
    m_sizeData.RemoveAll();
    for (const NBChartValueName& size : kChartSizeNames) {
        m_sizeData.InsertItem(-1, size.value, size.name);
    }
    m_colorData.RemoveAll();
    for (const NBReportColor& color : kReportColors) {
        m_colorData.InsertItem(-1, color.value, color.name);
    }
    m_pType->LoadDropdownData(&m_typeData);
    // The six size pop-ups are loaded from one table, and the ten colour pop-ups below from
    // another, so a change to a table reaches them at the next load.
    for (CNBDropdownDataMenu* size : {m_pTitleSize, m_pXTitleSize, m_pYTitleSize, m_pXLabelSize,
                                      m_pYLabelSize, m_pPieLabelSize}) {
        size->LoadDropdownData(&m_sizeData);
    }
    for (CNBDropdownDataMenu* color :
         {m_pTitleColor, m_pBackground, m_pXTitleColor, m_pYTitleColor, m_pXLabelColor,
          m_pYLabelColor, m_pGridColor, m_pXColor, m_pYColor, m_pPieLabelColor}) {
        color->LoadDropdownData(&m_colorData);
    }
    m_bLoading = wasLoading;
}

void CReport_ChartTab::FillDataValues(CNBDropdownData& data, int32_t field, int32_t selectedId,
                                      bool withTotals, bool withNotSet) {
    const CNBLookup* lookup = GetLookup();
    // Without lookups the data stays as the caller emptied it, and the pop-up is loaded without
    // entries.
    if (lookup == nullptr) {
        return;
    }
    if (field == kReportStatusField) {
        const CDBDoc* document = GetDocument();
        // Without a document there are no options, and inactive states are then left out of the
        // status list.
        const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
        lookup->FillStatusDropdownWithTotals(
            data, selectedId, options != nullptr && options->GetFlag(kOptShowInactiveStates),
            withTotals, withNotSet);
        return;
    }
    // "<not set>", the totals, then the values: people, groups, lists.
    lookup->FillDistributionFieldDropdown(data, field, selectedId, withTotals, withNotSet);
}

// The pie flag is handed on as withNotSet, so the "<not set>" entry is asked for with pie charts
// only, while the totals follow m_bAllowTotals. The reload does not bring the checks back: callers
// set them afterwards, and hold m_bLoading so that OnDataChanged does not take the reload for an
// edit.
void CReport_ChartTab::LoadDataPopup(bool pie) {
    m_valueData.RemoveAll();
    FillDataValues(m_valueData, m_nDataField, 0, m_bAllowTotals, pie);
    m_pData->ResetContent();
    m_pData->LoadDropdownData(&m_valueData);
}

void CReport_ChartTab::CheckShownChartData() {
    // A chart made for another data field shows nothing checked: its ids
    // are not values of this one.
    if (m_pShownChart != nullptr && m_pShownChart->GetDataFieldID() == m_nDataField) {
        m_pData->SetChecksByIds(*m_pShownChart->GetDataProviderList(), true, true);
    }
}

// Rebuilds the entries for the current field and checks again what the shown chart holds. Nothing
// the user checked is lost, because OnDataChanged has already put it into the chart.
void CReport_ChartTab::FillDataDropdown() {
    if (m_pData == nullptr) {
        return;
    }
    const bool wasLoading = std::exchange(m_bLoading, true);
    // Taken from the type pop-up and not from the chart, whose stored type stays behind until the
    // next collection.
    const bool pie = IsPieTypeSelected();
    m_pData->SetMultiSelect(!pie);
    LoadDataPopup(pie);
    CheckShownChartData();
    m_bLoading = wasLoading;
}

void CReport_ChartTab::SetAllowTotals(bool allow) {
    // Raised only while the pop-up is refilled and only when the setting really changes.
    // DropShownChartDataOnChange reads it to tell this refill from others.
    m_bTotalsChanging = allow != m_bAllowTotals;
    m_bAllowTotals = allow;
    FillDataDropdown();
    m_bTotalsChanging = false;
}

// Moves the shown chart to the current data field with no values, when the field or the totals
// setting has changed under it. CheckChart then reports its data as missing until values are
// chosen.
void CReport_ChartTab::DropShownChartDataOnChange() {
    const auto* report = dynamic_cast<const CGraphingReport*>(GetEditedReport());
    CReportChart* chart = m_pShownChart;
    // The chart is touched only if the page's list is the edited report's own. Otherwise the
    // pointer may belong to another report, so the list test has to stand before the chart is
    // read.
    if (chart != nullptr && report != nullptr && m_pCharts == &report->GetChartList() &&
        (chart->GetDataFieldID() != m_nDataField || m_bTotalsChanging)) {
        chart->SetDataFieldID(m_nDataField);
        chart->EmptyDataProviderList();
    }
}

// ---------------------------------------------------------------- showing

CReportChart* CReport_ChartTab::ChartAtRow(int32_t row) const {
    // Qt returns no item for a row out of range, so the -1 of an empty selection ends as a null
    // chart, which callers have to expect.
    const QListWidgetItem* item = m_pList != nullptr ? m_pList->item(row) : nullptr;
    // The row holds a bare address and does not own the chart. A row must therefore go no later
    // than its chart.
    return item != nullptr
               ? reinterpret_cast<CReportChart*>(item->data(kChartRole).value<quintptr>())
               : nullptr;
}

// Signals are blocked, so this does not show the chart; callers follow it with ShowSelectedChart.
// A row of -1 clears the selection.
void CReport_ChartTab::SelectRow(int32_t row) {
    const QSignalBlocker blocker(m_pList);
    m_pList->setCurrentRow(row);
}

int32_t CReport_ChartTab::SelectedTypeId() const {
    return m_pType != nullptr ? m_pType->GetSelectedId() : -1;
}

// Describes what the pop-up shows now, which may differ from the chart's stored type. No selection
// counts as an axis chart.
bool CReport_ChartTab::IsPieTypeSelected() const {
    return IsPieType(SelectedTypeId());
}

// Replaces the page's content with the given report's charts and selects the first. Edits still in
// the boxes are not collected, so a caller that wants them has to call CollectReport before this.
void CReport_ChartTab::ShowReport(CReport* report) {
    FindControls();
    if (m_pList == nullptr) {
        return;
    }
    const bool wasLoading = std::exchange(m_bLoading, true);
    // The charts shown so far may belong to a report already gone.
    m_pShownChart = nullptr;
    {
        // Clearing changes the current row, and the signal would start ShowSelectedChart in the
        // middle of the rebuild.
        const QSignalBlocker blocker(m_pList);
        m_pList->clear();
    }
    // A null report and one without charts both end as a null list, and OnNewChart then does
    // nothing.
    auto* graphing = dynamic_cast<CGraphingReport*>(report);
    m_pCharts = graphing != nullptr ? &graphing->GetChartList() : nullptr;
    if (m_pCharts != nullptr) {
        const QSignalBlocker blocker(m_pList);
        // Positions count from one. A position without a chart is passed over, so there may be
        // fewer rows than the count.
        for (ArrayIndexT i = 1; i <= m_pCharts->GetCount(); ++i) {
            if (CReportChart* chart = m_pCharts->FindChartAtPosition(static_cast<int32_t>(i))) {
                auto* item = new QListWidgetItem(NBToQString(chart->GetTitle()));
                item->setData(kChartRole, QVariant::fromValue(reinterpret_cast<quintptr>(chart)));
                m_pList->addItem(item);
            }
        }
    }
    SelectRow(m_pList->count() > 0 ? 0 : -1);
    ShowSelectedChart();
    EnableControls();
    // Needed for an empty list too, where ShowSelectedChart returns before reaching this step;
    // with no type selected, the axis controls are shown.
    ShowControlsForType();
    m_bLoading = wasLoading;
}

// Lets go of the report without reading or writing its charts. With no shown chart left, a later
// CollectSelectedChart returns at once instead of writing through an old pointer.
void CReport_ChartTab::ForgetReport() {
    m_pShownChart = nullptr;
    m_pCharts = nullptr;
    // The rows carry pointers to the charts too.
    if (m_pList != nullptr) {
        const QSignalBlocker blocker(m_pList);
        m_pList->clear();
    }
}

// Sweeps the controls by class, so a new pop-up, check box or text box is cleared without being
// named here. The flag matters because m_pShownChart may still point to a chart, and OnDataChanged
// would otherwise empty that chart's values.
void CReport_ChartTab::ClearChartControls() {
    const bool wasLoading = std::exchange(m_bLoading, true);
    for (QComboBox* popup : findChildren<CNBDropdownDataMenu*>()) {
        popup->setCurrentIndex(-1);
    }
    m_pData->SetAllChecks(false);
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        box->setChecked(false);
    }
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->clear();
    }
    m_bLoading = wasLoading;
}

void CReport_ChartTab::ClearControls() {
    FindControls();
    if (m_pList == nullptr) {
        return;
    }
    const bool wasLoading = std::exchange(m_bLoading, true);
    // Dropped before the boxes are emptied, so the blank boxes cannot be collected into the chart
    // they used to show.
    m_pShownChart = nullptr;
    {
        const QSignalBlocker blocker(m_pList);
        m_pList->clear();
    }
    ClearChartControls();
    m_bLoading = wasLoading;
}

void CReport_ChartTab::ShowSelectedChart() {
    if (m_pList == nullptr) {
        return;
    }
    // Stores the boxes into the chart shown until now, before they are overwritten. Edits to a
    // chart are kept this way when another row is selected.
    CollectSelectedChart();
    CReportChart* chart = ChartAtRow(m_pList->currentRow());
    // No row is selected: the controls are blanked and nothing remains to collect into.
    if (chart == nullptr) {
        ClearChartControls();
        m_pShownChart = nullptr;
        return;
    }
    const bool wasLoading = std::exchange(m_bLoading, true);
    const bool pie = IsPieType(chart->GetChartType());
    // The mode and the entries depend on the chart's type and have to be in place before any value
    // is checked.
    m_pData->SetMultiSelect(!pie);
    LoadDataPopup(pie);
    m_pType->SelectId(chart->GetChartType());
    // The same test as in CheckShownChartData, which cannot be used here because m_pShownChart
    // still names the previous chart.
    if (chart->GetDataFieldID() == m_nDataField) {
        m_pData->SetChecksByIds(*chart->GetDataProviderList(), true, true);
    }
    m_pTitle->setText(NBToQString(chart->GetTitle()));
    m_pTitleSize->SelectId(chart->GetTitleSize());
    m_pTitleColor->SelectId(chart->GetTitleColor());
    SetNumberText(m_pHeight, chart->GetHeight());
    SetNumberText(m_pWidth, chart->GetWidth());
    m_pBackground->SelectId(chart->GetBackgroundColor());
    // Reads the type pop-up, so it has to come after the type has been selected above.
    ShowControlsForType();
    m_pXTitle->setText(NBToQString(chart->GetBarXTitle()));
    m_pXTitleSize->SelectId(chart->GetBarXTitleSize());
    m_pXTitleColor->SelectId(chart->GetBarXTitleColor());
    m_pYTitle->setText(NBToQString(chart->GetBarYTitle()));
    m_pYTitleSize->SelectId(chart->GetBarYTitleSize());
    m_pYTitleColor->SelectId(chart->GetBarYTitleColor());
    m_pAxisLabels->setChecked(chart->GetBarAxisLabels());
    m_pXLabelSize->SelectId(chart->GetBarXLabelSize());
    SetNumberText(m_pSpacing, chart->GetBarLabelSpacing());
    m_pXLabelColor->SelectId(chart->GetBarXLabelColor());
    m_pYLabelSize->SelectId(chart->GetBarYLabelSize());
    SetNumberText(m_pDensity, chart->GetBarDensity());
    m_pYLabelColor->SelectId(chart->GetBarYLabelColor());
    m_pShowGrid->setChecked(chart->GetBarShowGrid());
    m_pGridColor->SelectId(chart->GetBarGridColor());
    m_pShowX->setChecked(chart->GetBarShowX());
    m_pXColor->SelectId(chart->GetBarXColor());
    m_pShowY->setChecked(chart->GetBarShowY());
    m_pYColor->SelectId(chart->GetBarYColor());
    m_pPieLabels->setChecked(chart->GetPieLabels());
    m_pPiePercents->setChecked(chart->GetPieShowPercents());
    m_pPieLabelSize->SelectId(chart->GetPieLabelSize());
    m_pPieLabelColor->SelectId(chart->GetPieLabelColor());
    SetNumberText(m_pPosition, chart->GetPieLabelPosition());
    // Set only once every box holds this chart's values, so a collection can never mix two charts.
    m_pShownChart = chart;
    m_bLoading = wasLoading;
}

// Hides controls without clearing them. Both sets are loaded and collected whatever the type, so
// going from a bar chart to a pie and back keeps the axis settings.
void CReport_ChartTab::ShowControlsForType() {
    if (m_pList == nullptr) {
        return;
    }
    const bool pie = IsPieTypeSelected();
    for (QWidget* control : m_pieControls) {
        control->setVisible(pie);
    }
    for (QWidget* control : m_axisControls) {
        control->setVisible(!pie);
    }
}

// ---------------------------------------------------------------- collecting

CReport_ChartTab::Numbers CReport_ChartTab::ReadNumbers() const {
    // Only the label position may be negative. The numbers stay at 64 bits, so that Validate can
    // judge them before they are cut down to the chart's 16.
    const auto read = [](const QLineEdit* box, bool allowNegative) {
        return NBReadChartNumber(NBFromQString(box->text()), allowNegative);
    };
    // The order has to match the members of Numbers: height, width, position, spacing, density.
    return {read(m_pHeight, false), read(m_pWidth, false), read(m_pPosition, true),
            read(m_pSpacing, false), read(m_pDensity, false)};
}

// Copies every control into the shown chart without judging it; Validate does that. It can run
// again at any time, since the same boxes give the same chart.
void CReport_ChartTab::CollectSelectedChart() {
    CReportChart* chart = m_pShownChart;
    if (chart == nullptr || m_pList == nullptr) {
        return;
    }
    CollectId(m_pType, chart->GetChartType(), &CReportChart::SetChartType, *chart);
    if (chart->GetDataFieldID() == m_nDataField) {
        // A chart of another data field keeps its field and ids until it is
        // given values of this one (OnDataChanged).
        CAdvDynamicArray* ids = chart->GetDataProviderList();
        // Emptied first, so that values no longer checked do not stay in the chart.
        ids->RemoveAllItems();
        m_pData->GetCheckedIds(*ids);
    }
    chart->SetTitle(NBFromQString(m_pTitle->text()));
    CollectId(m_pTitleSize, chart->GetTitleSize(), &CReportChart::SetTitleSize, *chart);
    CollectId(m_pTitleColor, chart->GetTitleColor(), &CReportChart::SetTitleColor, *chart);
    const Numbers numbers = ReadNumbers();
    // Numbers out of range are stored as well, clamped, so a chart that is left unfinished is
    // still caught when Validate comes to it later.
    chart->SetHeight(ToChartShort(numbers.height));
    chart->SetWidth(ToChartShort(numbers.width));
    CollectId(m_pBackground, chart->GetBackgroundColor(), &CReportChart::SetBackgroundColor,
              *chart);
    chart->SetBarXTitle(NBFromQString(m_pXTitle->text()));
    CollectId(m_pXTitleSize, chart->GetBarXTitleSize(), &CReportChart::SetBarXTitleSize, *chart);
    CollectId(m_pXTitleColor, chart->GetBarXTitleColor(), &CReportChart::SetBarXTitleColor, *chart);
    chart->SetBarYTitle(NBFromQString(m_pYTitle->text()));
    CollectId(m_pYTitleSize, chart->GetBarYTitleSize(), &CReportChart::SetBarYTitleSize, *chart);
    CollectId(m_pYTitleColor, chart->GetBarYTitleColor(), &CReportChart::SetBarYTitleColor, *chart);
    chart->SetBarAxisLabels(m_pAxisLabels->isChecked());
    CollectId(m_pXLabelSize, chart->GetBarXLabelSize(), &CReportChart::SetBarXLabelSize, *chart);
    CollectId(m_pXLabelColor, chart->GetBarXLabelColor(), &CReportChart::SetBarXLabelColor, *chart);
    chart->SetBarLabelSpacing(ToChartShort(numbers.spacing));
    CollectId(m_pYLabelSize, chart->GetBarYLabelSize(), &CReportChart::SetBarYLabelSize, *chart);
    CollectId(m_pYLabelColor, chart->GetBarYLabelColor(), &CReportChart::SetBarYLabelColor, *chart);
    chart->SetBarDensity(ToChartShort(numbers.density));
    chart->SetBarShowGrid(m_pShowGrid->isChecked());
    chart->SetBarShowX(m_pShowX->isChecked());
    chart->SetBarShowY(m_pShowY->isChecked());
    CollectId(m_pGridColor, chart->GetBarGridColor(), &CReportChart::SetBarGridColor, *chart);
    CollectId(m_pXColor, chart->GetBarXColor(), &CReportChart::SetBarXColor, *chart);
    CollectId(m_pYColor, chart->GetBarYColor(), &CReportChart::SetBarYColor, *chart);
    chart->SetPieLabels(m_pPieLabels->isChecked());
    chart->SetPieShowPercents(m_pPiePercents->isChecked());
    CollectId(m_pPieLabelSize, chart->GetPieLabelSize(), &CReportChart::SetPieLabelSize, *chart);
    CollectId(m_pPieLabelColor, chart->GetPieLabelColor(), &CReportChart::SetPieLabelColor, *chart);
    chart->SetPieLabelPosition(ToChartShort(numbers.position));
}

// One chart is enough: the others were collected when the selection left them, and the page edits
// the report's own objects. The result is always 0.
int32_t CReport_ChartTab::CollectReport(CReport* report) {
    (void)report;
    CollectSelectedChart();
    return 0;
}

// ---------------------------------------------------------------- handlers

void CReport_ChartTab::OnNewChart() {
    if (m_pCharts == nullptr || m_pList == nullptr || IsReadOnly()) {
        return;
    }
    auto made = std::make_unique<CReportChart>();
    // Kept before the move below, which leaves the unique_ptr empty; the row and the title still
    // need the address.
    CReportChart* chart = made.get();
    CNBString title;
    m_pCharts->MakeNewChartTitle(title);
    chart->SetTitle(title);
    // The list takes the chart over. If it refuses, no row is added, so a row cannot point to a
    // chart that is gone.
    if (!m_pCharts->AddChart(std::move(made))) {
        return;
    }
    {
        // Adding a row may move the current one, and the new chart is to be shown only after the
        // numbering is done.
        const QSignalBlocker blocker(m_pList);
        auto* item = new QListWidgetItem(NBToQString(title));
        item->setData(kChartRole, QVariant::fromValue(reinterpret_cast<quintptr>(chart)));
        m_pList->addItem(item);
    }
    RenumberCharts();
    SelectRow(m_pList->count() - 1);
    // Stores the edits of the chart shown before, then fills the boxes from the new one.
    ShowSelectedChart();
    EnableControls();
    m_pType->setFocus();
}

void CReport_ChartTab::OnDeleteChart() {
    if (m_pCharts == nullptr || m_pList == nullptr || IsReadOnly()) {
        return;
    }
    const int32_t row = m_pList->currentRow();
    CReportChart* chart = ChartAtRow(row);
    if (chart == nullptr) {
        return;
    }
    // Nothing is collected into a chart once deleted; a new one is
    // destroyed by the list.
    if (chart == m_pShownChart) {
        m_pShownChart = nullptr;
    }
    {
        const QSignalBlocker blocker(m_pList);
        // takeItem hands the item to the caller, so it has to be deleted here. The row goes before
        // its chart, so no row is left with a dead pointer.
        delete m_pList->takeItem(row);
    }
    m_pCharts->DeleteChart(chart);
    // The row that moved up is selected, or the new last one: deleting row 2 of three gives min(2,
    // 1) = 1. Deleting the only row gives min(0, -1) = -1, no selection.
    SelectRow(std::min(row, m_pList->count() - 1));
    ShowSelectedChart();
    EnableControls();
    // Closes the gap left in the positions, which ShowReport would otherwise pass over.
    RenumberCharts();
}

// The step is -1 for up and 1 for down. At either end of the list, or with nothing selected, the
// call does nothing.
void CReport_ChartTab::OnMoveChart(int32_t step) {
    if (m_pList == nullptr || IsReadOnly()) {
        return;
    }
    const int32_t row = m_pList->currentRow();
    const int32_t target = row + step;
    if (row < 0 || target < 0 || target >= m_pList->count()) {
        return;
    }
    // Keeps the list from being painted while the row is out of it.
    m_pList->setUpdatesEnabled(false);
    {
        // The selected chart stays the same and its boxes are still right, so the row changes in
        // between must not start ShowSelectedChart.
        const QSignalBlocker blocker(m_pList);
        QListWidgetItem* item = m_pList->takeItem(row);
        item->setText(m_pTitle->text());
        m_pList->insertItem(target, item);
        m_pList->setCurrentRow(target);
    }
    m_pList->setUpdatesEnabled(true);
    // The order of the rows is made the order of the report here: moving the third of three charts
    // up gives it position 2 and its neighbour 3.
    RenumberCharts();
}

// Positions follow the rows and start at one, the way ShowReport looks charts up. Every change to
// the order or number of rows has to be followed by this.
void CReport_ChartTab::RenumberCharts() {
    if (m_pList == nullptr) {
        return;
    }
    for (int32_t row = 0; row < m_pList->count(); ++row) {
        if (CReportChart* chart = ChartAtRow(row)) {
            chart->SetPosition(row + 1);
        }
    }
}

// Keeps the row's text in step while the user types. The chart itself gets the title at the next
// collection.
void CReport_ChartTab::OnTitleChanged() {
    if (m_bLoading || m_pList == nullptr) {
        return;
    }
    if (QListWidgetItem* item = m_pList->currentItem()) {
        item->setText(m_pTitle->text());
    }
}

// Refits the data pop-up and the visible controls to the new type. The type itself is not stored
// here but by the next CollectSelectedChart.
void CReport_ChartTab::OnTypeChanged() {
    if (m_bLoading || m_pData == nullptr) {
        return;
    }
    const bool wasLoading = std::exchange(m_bLoading, true);
    const bool pie = IsPieTypeSelected();
    // A pie takes a single value, and with several checked none is preferred, so the chart's data
    // is emptied and the user chooses again. A single checked value is kept. The count has to be
    // read before the pop-up is reloaded.
    if (pie && m_pData->CountChecked() > 1 && m_pShownChart != nullptr) {
        m_pShownChart->EmptyDataProviderList();
    }
    m_pData->SetMultiSelect(!pie);
    LoadDataPopup(pie);
    CheckShownChartData();
    ShowControlsForType();
    m_bLoading = wasLoading;
}

void CReport_ChartTab::OnDataChanged() {
    if (m_bLoading || m_pShownChart == nullptr) {
        return;
    }
    // Choosing values is what moves a chart to the current field. The field and the ids are
    // changed together, because ids mean something only within their own field.
    m_pShownChart->SetDataFieldID(m_nDataField);
    CAdvDynamicArray* ids = m_pShownChart->GetDataProviderList();
    ids->RemoveAllItems();
    m_pData->GetCheckedIds(*ids);
}

// ---------------------------------------------------------------- the page's life

void CReport_ChartTab::OnLookupsChanged(int32_t change, CReport* report) {
    (void)report;
    // Changes to other lists leave the pop-up alone. After a refill the checks come back from the
    // chart's ids.
    if (NBReportFieldListChanged(m_nDataField, change)) {
        FillDataDropdown();
    }
}

// Switches everything off unless a chart is selected and the report can be edited, then makes
// exceptions, so the sweep has to come first. The list stays on for a read-only report, so that
// its charts can still be looked through.
void CReport_ChartTab::EnableControls() {
    if (m_pList == nullptr) {
        return;
    }
    const bool editable = !IsReadOnly();
    const bool selected = editable && m_pList->currentRow() >= 0;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setEnabled(selected);
    }
    m_pList->setEnabled(true);
    if (QWidget* group = NBFindControl(this, kIdChartGroup)) {
        group->setEnabled(true);
    }
    // New Chart needs no selection, or the first chart could not be made.
    m_pNew->setEnabled(editable);
}

// A chart made for the old field keeps its field and ids here and shows nothing checked, so going
// back to that field brings its values back.
void CReport_ChartTab::OnReportOnChanged(int32_t value) {
    if (value == m_nDataField) {
        return;
    }
    m_nDataField = value;
    FillDataDropdown();
}

// Sets the checks again from the shown chart's ids, since they may have been changed while another
// page was in front. A chart of another field ends with nothing checked.
void CReport_ChartTab::OnEnterPage() {
    if (m_pList == nullptr || m_pList->currentRow() < 0) {
        return;
    }
    m_pData->SetAllChecks(false);
    CheckShownChartData();
}

// ---------------------------------------------------------------- validating

CNBString CReport_ChartTab::CheckChart(const CReportChart& chart, const Numbers& numbers) const {
    // Gathers a line for every rule the chart breaks, so the user sees them together; an empty
    // result means that the chart is valid. The numbers come separately because the chart holds
    // them already clamped.
    CNBString lines;
    AddRangeLine(lines, kChartHeightRange, numbers.height, kChartMinHeight, kChartMaxHeight);
    AddRangeLine(lines, kChartWidthRange, numbers.width, kChartMinWidth, kChartMaxWidth);
    // Only the numbers of the chart's own type are judged, as the boxes of the other type are
    // hidden and could not be corrected.
    if (IsPieType(chart.GetChartType())) {
        AddRangeLine(lines, kChartPositionRange, numbers.position, kChartMinLabelPosition,
                     kChartMaxLabelPosition);
    } else {
        AddRangeLine(lines, kChartSpacingRange, numbers.spacing, kChartMinLabelSpacing,
                     kChartMaxLabelSpacing);
        AddRangeLine(lines, kChartDensityRange, numbers.density, kChartMinLabelDensity,
                     kChartMaxLabelDensity);
    }
    const CAdvDynamicArray& ids = *chart.GetDataProviderList();
    const bool hasTotals =
        ids.FindValue(kReportRowTotals) != 0 || ids.FindValue(kReportColumnTotals) != 0;
    // Three states give one message, as the remedy is the same: values of another field, no
    // values, or totals that the report no longer allows.
    if (chart.GetDataFieldID() != m_nDataField || ids.GetCount() == 0 ||
        (!m_bAllowTotals && hasTotals)) {
        lines += kChartDataMissing;
    }
    // Column totals must be the chart's only value; row totals may stand beside others.
    if (ids.GetCount() > 1 && ids.FindValue(kReportColumnTotals) != 0) {
        lines += kChartColumnTotalsAlone;
    }
    if (ids.GetCount() > kChartMaxDataValues) {
        lines += CNBString().Format(256, kChartTooManyValues, kChartMaxDataValues);
    }
    return lines;
}

// Stops at the first chart with a broken rule, brings it up and names it in a message. A page
// whose controls were not found has nothing to check and passes.
bool CReport_ChartTab::Validate() {
    if (m_pList == nullptr) {
        return true;
    }
    // The shown chart is checked as its boxes read, before any narrowing.
    CollectSelectedChart();
    for (int32_t row = 0; row < m_pList->count(); ++row) {
        CReportChart* chart = ChartAtRow(row);
        if (chart == nullptr) {
            continue;
        }
        // The shown chart's numbers come from the boxes at full size, the other charts' from what
        // was stored. A height of 40000 in a chart left earlier arrives here as 32767.
        const Numbers numbers =
            chart == m_pShownChart
                ? ReadNumbers()
                : Numbers{chart->GetHeight(), chart->GetWidth(), chart->GetPieLabelPosition(),
                          chart->GetBarLabelSpacing(), chart->GetBarDensity()};
        const CNBString lines = CheckChart(*chart, numbers);
        if (lines.IsEmpty()) {
            continue;
        }
        SelectSelf();
        // The chart already on show is not loaded again, which leaves its boxes as typed for the
        // user to correct.
        if (row != m_pList->currentRow()) {
            SelectRow(row);
            ShowSelectedChart();
        }
        CNBString text;
        // Leaves 64 characters beyond the longest title for the words around it; the lines are
        // appended afterwards and do not count against this.
        text.Format(kReportTitleLimit + 64, kChartNotValid, chart->GetTitle().GetText());
        text += lines;
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}
