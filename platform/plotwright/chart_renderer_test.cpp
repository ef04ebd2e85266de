/*
 * Draws charts through NBRenderChartPng or NBRenderChartPngBytes, decodes the PNG with Cairo and
 * judges the picture by counting pixels of exact colours inside chosen boxes. MakeChart supplies a
 * chart of five categories and two series that a test then alters; Render encodes it in memory and
 * Decode turns the bytes into a CImage, which does the measuring. NBPlotSeriesColor ties a pixel
 * to its series or slice, so the checks rest on areas painted in the pure colour, not on blended
 * edges. The name lookups at the end draw nothing.
 */
#include "platform/plotwright/chart_renderer.h"

#include <cairo.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cairo_cache_reset.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Written as 0xRRGGBB, the form CImage::At returns. It differs from white, so a canvas left white
// would not pass as background.
constexpr uint32_t kBackground = 0xFFFFE0;

// Cairo's PNG loaders report failure through an error surface, not a null pointer, so a SurfacePtr
// from them is set even then and Ok() must be asked before pixels are read.
struct CSurfaceDeleter {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CSurfaceDeleter>;

// Half-open, so {0, 24, 150, 300} and {150, 24, 300, 300} split an image without sharing column
// 150. Nothing clips a box to the image: callers must keep it inside.
struct CBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};

// A decoded PNG with pixel queries.
class CImage {
public:
    explicit CImage(SurfacePtr pSurface) : m_pSurface(std::move(pSurface)) {}
    bool Ok() const { return cairo_surface_status(m_pSurface.get()) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_pSurface.get()); }
    int Height() const { return cairo_image_surface_get_height(m_pSurface.get()); }
    CBox All() const { return {0, 0, Width(), Height()}; }
    // Does no bounds check; x and y must lie inside a surface that loaded successfully.
    uint32_t At(int x, int y) const {
        // The stride is the length of a row in bytes and may include padding, so it must come from
        // Cairo rather than from 4 * width.
        const unsigned char* pRow = cairo_image_surface_get_data(m_pSurface.get()) +
                                    y * cairo_image_surface_get_stride(m_pSurface.get());
        // Cairo keeps such a pixel as one 32-bit number in host byte order, so copying it whole
        // gives the same value on little- and big-endian machines.
        uint32_t n;
        std::memcpy(&n, pRow + 4 * x, 4);
        // The top byte holds alpha or is unused; dropping it lets the result be compared with a
        // plain 0xRRGGBB colour.
        return n & 0xFFFFFF;
    }
    size_t Count(uint32_t nColor, const CBox& box) const {
        size_t n = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) n += At(x, y) == nColor;
        }
        return n;
    }
    // Takes the box's area less the matching pixels: {0, 0, 320, 20} has 6400, so a result above
    // 50 means that at most 6349 are still background.
    size_t CountOther(uint32_t nColor, const CBox& box) const {
        return static_cast<size_t>(box.x1 - box.x0) * (box.y1 - box.y0) - Count(nColor, box);
    }
    // Rows of the topmost and lowest pixel of the colour in the box; -1 when none.
    std::pair<int, int> Rows(uint32_t nColor, const CBox& box) const {
        int nTop = -1, nLow = -1;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                if (At(x, y) != nColor)
                    continue;
                // Rows are scanned downwards, so the first hit fixes the top while each later one
                // moves the low end. Both ends are inclusive: hits in rows 40 to 59 give {40, 59},
                // a height of 59 - 40 + 1 = 20.
                if (nTop < 0)
                    nTop = y;
                nLow = y;
            }
        }
        return {nTop, nLow};
    }

private:
    SurfacePtr m_pSurface;
};

// Borrows the bytes, so the vector must outlive the reader. nPos never passes the vector's size.
struct CReader {
    const std::vector<unsigned char>* pBytes;
    size_t nPos;
};

// Cairo's read callback must deliver exactly nLength bytes or fail; there are no short reads.
// Empty or truncated data thus ends in an error surface.
cairo_status_t ReadBytes(void* pClosure, unsigned char* pData, unsigned int nLength) {
    auto* pReader = static_cast<CReader*>(pClosure);
    // Subtracting first cannot wrap, since nPos is at most the size. With 100 bytes and nPos at
    // 90, a request for 16 fails because only 10 remain.
    if (pReader->pBytes->size() - pReader->nPos < nLength)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(pData, pReader->pBytes->data() + pReader->nPos, nLength);
    pReader->nPos += nLength;
    return CAIRO_STATUS_SUCCESS;
}

// The reader may live on the stack because Cairo reads the whole stream before this call returns.
CImage Decode(const std::vector<unsigned char>& vBytes) {
    CReader reader{&vBytes, 0};
    return CImage(SurfacePtr(cairo_image_surface_create_from_png_stream(ReadBytes, &reader)));
}

// Each series has one value per category. Tests that replace one of the two lists may leave them
// with different lengths.
CPlotChart MakeChart(int32_t nType, int32_t nWidth = 320, int32_t nHeight = 240) {
    CPlotChart chart;
    chart.m_nType = nType;
    chart.m_nWidth = nWidth;
    chart.m_nHeight = nHeight;
    chart.m_nBackgroundColor = kBackground;
    chart.m_strTitle = "Issues by state";
    chart.m_strXAxisTitle = "State";
    chart.m_strYAxisTitle = "Count";
    chart.m_vstrCategories = {"Open", "Fixed", "Verified", "Closed", "Reopened"};
    chart.m_vSeries = {{"Week 1", {5, 12, 3, 8, 1}}, {"Week 2", {7, 4, 2, 9, 3}}};
    return chart;
}

// Uses EXPECT because a fatal ASSERT needs a void function. After a failure it still decodes
// whatever bytes there are, so callers check Ok() before measuring.
CImage Render(const CPlotChart& chart) {
    std::vector<unsigned char> vBytes;
    std::string strError;
    EXPECT_TRUE(NBRenderChartPngBytes(chart, vBytes, strError)) << strError;
    return Decode(vBytes);
}

// Pies take a colour per category and the other types one per series, which changes how many
// colours a test may expect.
bool IsPieType(int32_t nType) {
    return nType == NB_CHART_PIE || nType == NB_CHART_3DPIE;
}

// Listed one by one because the codes are not contiguous: 5 is among those refused further down.
constexpr int32_t kAllTypes[] = {NB_CHART_PIE,  NB_CHART_3DPIE,  NB_CHART_BAR,  NB_CHART_3DBAR,
                                 NB_CHART_AREA, NB_CHART_3DAREA, NB_CHART_LINE, NB_CHART_3DLINE};

class ChartRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes to a folder
        // that was not created.
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Root();
    }
    NBTempFolder m_temp;
    fs::path m_dir;
};

// Every type gives a PNG of the asked size, on its background, with each
// series (a pie: each slice) drawn below the title.
TEST_F(ChartRendererTest, EveryTypeDrawsItsSeriesIntoAPngFile) {
    for (int32_t nType : kAllTypes) {
        SCOPED_TRACE("type " + std::to_string(nType));
        const fs::path path = m_dir / ("chart" + std::to_string(nType) + ".png");
        std::string strError;
        ASSERT_TRUE(NBRenderChartPng(MakeChart(nType), path.string(), strError)) << strError;

        // Loads the file from disk instead of using Render, so this covers the path-writing entry
        // point from end to end.
        CImage image(SurfacePtr(cairo_image_surface_create_from_png(path.c_str())));
        ASSERT_TRUE(image.Ok());
        EXPECT_EQ(image.Width(), 320);
        EXPECT_EQ(image.Height(), 240);
        EXPECT_EQ(image.At(0, 0), kBackground);
        EXPECT_EQ(image.At(319, 239), kBackground);

        const CBox below{0, 24, 320, 240};
        // The standard chart has five categories and two series: five slice colours for a pie, two
        // series colours otherwise.
        const size_t nShapes = IsPieType(nType) ? 5 : 2;
        for (size_t i = 0; i < nShapes; ++i) {
            EXPECT_GE(image.Count(NBPlotSeriesColor(i), below), 20u) << "series/slice " << i;
            // Series colours must stay out of the title band. Rows 20 to 23 lie between the two
            // boxes and are not checked.
            EXPECT_EQ(image.Count(NBPlotSeriesColor(i), {0, 0, 320, 20}), 0u);
        }
        // The title is drawn in the band above.
        EXPECT_GT(image.CountOther(kBackground, {0, 0, 320, 20}), 50u);
    }
}

// Slices without labels are named by a legend below the pie.
TEST_F(ChartRendererTest, PieWithoutLabelsHasALegend) {
    CPlotChart chart = MakeChart(NB_CHART_PIE, 320, 300);
    chart.m_bPieLabels = false;
    // Magenta marks the label text, so finding it in the bottom strip shows that the legend's
    // names are drawn as well as its swatches.
    chart.m_nPieLabelColor = 0xFF00FF;
    CImage image = Render(chart);
    ASSERT_TRUE(image.Ok());
    const CBox legend{0, 250, 320, 300};
    EXPECT_GT(image.Count(0xFF00FF, legend), 0u);
    for (size_t i = 0; i < 5; ++i) EXPECT_GE(image.Count(NBPlotSeriesColor(i), legend), 20u) << i;
}

// No data draws an empty chart that still carries its title.
TEST_F(ChartRendererTest, EmptyDataGivesTheTitleAlone) {
    for (int32_t nType : kAllTypes) {
        SCOPED_TRACE("type " + std::to_string(nType));
        CPlotChart none = MakeChart(nType);
        none.m_vstrCategories.clear();
        none.m_vSeries.clear();
        // One series without values, while the five categories remain.
        CPlotChart emptySeries = MakeChart(nType);
        emptySeries.m_vSeries = {{"Week 1", {}}};
        // Every value is present but they sum to zero, so there is no total to divide a pie by and
        // no value range to scale an axis by.
        CPlotChart zeros = MakeChart(nType);
        zeros.m_vSeries = {{"Week 1", {0, 0, 0, 0, 0}}};
        for (const CPlotChart& chart : {none, emptySeries, zeros}) {
            CImage image = Render(chart);
            ASSERT_TRUE(image.Ok());
            EXPECT_EQ(image.At(0, 0), kBackground);
            EXPECT_GT(image.CountOther(kBackground, {0, 0, 320, 20}), 50u);
            // Colour 1 would mean a second series or a second slice, and none of these charts has
            // one to show. Colour 0 is left unchecked.
            EXPECT_EQ(image.Count(NBPlotSeriesColor(1), image.All()), 0u);
        }
    }
}

// A negative bar hangs below the zero line, a positive one stands on it.
TEST_F(ChartRendererTest, NegativeBarsHangBelowZero) {
    for (int32_t nType : {NB_CHART_BAR, NB_CHART_3DBAR}) {
        CPlotChart chart = MakeChart(nType, 300, 300);
        chart.m_vstrCategories = {"Down", "Up"};
        chart.m_vSeries = {{"", {-10, 10}}};
        chart.m_nBarDensity = 40;  // keeps each bar inside its half of the image
        CImage image = Render(chart);
        ASSERT_TRUE(image.Ok());
        const uint32_t nColor = NBPlotSeriesColor(0);
        const auto left = image.Rows(nColor, {0, 24, 150, 300});
        const auto right = image.Rows(nColor, {150, 24, 300, 300});
        ASSERT_GE(left.first, 0);
        ASSERT_GE(right.first, 0);
        // Rows grow downwards, so the negative bar must begin where the positive one ends. The 1
        // allows a small overlap at the zero line: if the right bar ends at row 160, the left may
        // start at 159.
        EXPECT_GE(left.first, right.second - 1);
        // Equal magnitudes give equal heights.
        EXPECT_NEAR(left.second - left.first, right.second - right.first, 2);
    }
}

// Bar heights keep their proportion for huge values; values a double cannot
// place (infinities, NaN, the largest and the denormal ones) never break the
// drawing.
TEST_F(ChartRendererTest, HugeAndOddValuesScaleOrAreSkipped) {
    CPlotChart chart = MakeChart(NB_CHART_BAR, 300, 300);
    chart.m_vstrCategories = {"A", "B"};
    chart.m_vSeries = {{"", {1e12, 3e12}}};
    CImage image = Render(chart);
    ASSERT_TRUE(image.Ok());
    const auto left = image.Rows(NBPlotSeriesColor(0), {0, 24, 150, 300});
    const auto right = image.Rows(NBPlotSeriesColor(0), {150, 24, 300, 300});
    ASSERT_GE(left.first, 0);
    ASSERT_GE(right.first, 0);
    // Adding 1 turns inclusive rows into heights. Bars of 58 and 180 rows give 0.322 and pass; 66
    // and 180 give 0.367 and fail. The ratio holds only if the axis starts at zero.
    EXPECT_NEAR(
        static_cast<double>(left.second - left.first + 1) / (right.second - right.first + 1),
        1.0 / 3, 0.03);

    const double kInf = std::numeric_limits<double>::infinity();
    // In the first pair each value is finite but their difference, 2e308, overflows a double. The
    // denormal pair has a range so small that dividing by it can overflow.
    const std::vector<std::vector<double>> vOdd = {
        {1e308, -1e308}, {kInf, 1, -kInf}, {NAN, 2}, {5e-324, 1e-320}, {1e-300, -1e-300}};
    for (int32_t nType : kAllTypes) {
        for (const auto& vValues : vOdd) {
            CPlotChart odd = MakeChart(nType);
            odd.m_vSeries = {{"x", vValues}};
            // Only success and a readable PNG are required; where such values land is not checked.
            // The lists are also shorter than the five categories.
            EXPECT_TRUE(Render(odd).Ok()) << "type " << nType;
        }
    }
}

// A hundred categories still fit: every bar and every point is drawn, and the
// x labels stay below the plot instead of piling onto it.
TEST_F(ChartRendererTest, HundredCategoriesAreDrawn) {
    for (int32_t nType : kAllTypes) {
        SCOPED_TRACE("type " + std::to_string(nType));
        CPlotChart chart = MakeChart(nType, 400, 300);
        chart.m_nXLabelColor = 0xFF00FF;
        chart.m_vstrCategories.clear();
        chart.m_vSeries = {{"Count", {}}};
        // Values run from 10 to 109, so no bar or slice is empty.
        for (int i = 0; i < 100; ++i) {
            chart.m_vstrCategories.push_back("Category number " + std::to_string(i));
            chart.m_vSeries[0].m_vdValues.push_back(10 + i);
        }
        CImage image = Render(chart);
        ASSERT_TRUE(image.Ok());
        EXPECT_EQ(image.At(0, 0), kBackground);
        EXPECT_GE(image.Count(NBPlotSeriesColor(0), image.All()), 100u);
        if (!IsPieType(nType)) {
            // Labels are stood upright below the plot: none in its upper half.
            EXPECT_EQ(image.Count(0xFF00FF, {0, 24, 400, 150}), 0u);
            // Without this check the zero count above would also pass if no labels were drawn at
            // all.
            EXPECT_GT(image.Count(0xFF00FF, {0, 150, 400, 300}), 0u);
        }
    }
}

TEST_F(ChartRendererTest, SizesOutsideTheRangeAndUnknownTypesAreRefused) {
    // Covers zero, a negative size, one past the upper limit on either side, and unknown type
    // codes.
    const struct {
        int32_t nType, nWidth, nHeight;
    } kRefused[] = {{NB_CHART_BAR, 0, 400},
                    {NB_CHART_BAR, 400, 0},
                    {NB_CHART_PIE, -5, 5},
                    {NB_CHART_LINE, 2001, 400},
                    {NB_CHART_AREA, 400, 2001},
                    {5, 400, 400},
                    {0, 400, 400},
                    {11, 400, 400}};
    for (const auto& c : kRefused) {
        SCOPED_TRACE(std::to_string(c.nType) + " " + std::to_string(c.nWidth) + "x" +
                     std::to_string(c.nHeight));
        const CPlotChart chart = MakeChart(c.nType, c.nWidth, c.nHeight);
        std::vector<unsigned char> vBytes;
        std::string strError;
        EXPECT_FALSE(NBRenderChartPngBytes(chart, vBytes, strError));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(strError.rfind("Unable to draw the chart because", 0), 0u) << strError;
        EXPECT_TRUE(vBytes.empty());
        const fs::path path = m_dir / "refused.png";
        // Cleared so that the message checked next can only come from the second call.
        strError.clear();
        EXPECT_FALSE(NBRenderChartPng(chart, path.string(), strError));
        EXPECT_FALSE(strError.empty());
        EXPECT_FALSE(fs::exists(path));
    }
    // Both ends of the accepted range. At 1 by 1 there is no room for titles or axes, yet an image
    // of that size must come out.
    for (int32_t nSide : {1, 2000}) {
        for (int32_t nType : {NB_CHART_3DPIE, NB_CHART_3DBAR}) {
            CImage image = Render(MakeChart(nType, nSide, nSide));
            ASSERT_TRUE(image.Ok());
            EXPECT_EQ(image.Width(), nSide);
            EXPECT_EQ(image.Height(), nSide);
        }
    }
}

// Report texts may come in an 8-bit character set; Cairo would refuse them
// and stop drawing.
TEST_F(ChartRendererTest, TextsThatAreNotUtf8AreStillDrawn) {
    for (int32_t nType : {NB_CHART_PIE, NB_CHART_BAR}) {
        CPlotChart chart = MakeChart(nType);
        // A Latin-1 letter, a stray continuation byte and a lead byte with nothing after it: three
        // different ways to break UTF-8.
        chart.m_strTitle = "Caf\xE9 \x80 \xC3";
        chart.m_strXAxisTitle = "\xFF\xFE";
        // The literal is split because a hex escape takes every hex digit that follows, so the "e"
        // would otherwise join \xDF. The final \x01 is valid UTF-8 but a control character.
        chart.m_vstrCategories[0] =
            "Gr\xFC\xDF"
            "e\x01";
        // These bytes have the shape of a three-byte sequence but encode the surrogate U+D800,
        // which UTF-8 forbids.
        chart.m_vSeries[0].m_strName = "\xED\xA0\x80";
        CImage image = Render(chart);
        ASSERT_TRUE(image.Ok());
        EXPECT_GT(image.CountOther(kBackground, {0, 0, 320, 20}), 50u);
        // A Cairo context that has met an error ignores later drawing, so the series colour shows
        // that the bad texts did not stop it.
        EXPECT_GE(image.Count(NBPlotSeriesColor(0), image.All()), 20u);
    }
}

TEST_F(ChartRendererTest, UnwritablePathFailsWithAText) {
    std::string strError;
    // The parent folders do not exist, and the renderer is expected to report that rather than
    // create them.
    EXPECT_FALSE(
        NBRenderChartPng(MakeChart(NB_CHART_BAR), (m_dir / "no/such/dir.png").string(), strError));
    EXPECT_NE(strError.find("Unable to write the chart image"), std::string::npos);
}

TEST(ChartNames, XmlNamesMapToCodes) {
    // Names match exactly, including case: "large" gives 4 but "Large" gives 0, the code for an
    // unknown name.
    const std::pair<const char*, int32_t> kSizes[] = {{"x-small", 1}, {"small", 2},   {"medium", 3},
                                                      {"large", 4},   {"x-large", 5}, {"", 0},
                                                      {"Large", 0},   {"xx-large", 0}};
    for (const auto& [pszName, nCode] : kSizes) {
        EXPECT_EQ(NBPlotChartSizeFromName(pszName), nCode) << pszName;
    }
    // The codes jump from 4 to 7, and the space matters: "3D Pie" is 2 while "3DPie" is unknown.
    const std::pair<const char*, int32_t> kTypes[] = {
        {"Pie", 1},     {"3D Pie", 2}, {"Bar", 3},      {"3D Bar", 4}, {"Area", 7},
        {"3D Area", 8}, {"Line", 9},   {"3D Line", 10}, {"3DPie", 0},  {"", 0}};
    for (const auto& [pszName, nType] : kTypes) {
        EXPECT_EQ(NBPlotChartTypeFromName(pszName), nType) << pszName;
    }
}

}  // namespace
