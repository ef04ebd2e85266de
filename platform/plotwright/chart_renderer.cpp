/*
 * Draws a chart description with cairo into an RGB image and encodes it as PNG, into memory or on
 * to a file. The type and size are checked first; then background and title are painted, and the
 * remaining area goes either to a grid of pies or to a framed graph with bars, areas or lines.
 * Layout is measured before it is drawn, often by the same function in two passes, so both must
 * see the same font and width. The cairo context carries font, colour and path from one helper to
 * the next, so a caller sets the font before it measures or draws text. Cairo keeps its first
 * error, which is why drawing code doesn't test for one and the status is read once at the end.
 */
#include "platform/plotwright/chart_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
// In pixels: the margin round the whole chart, and also the gap below the title and the legend.
constexpr double kPad = 6.0;
// Values beyond this are clamped so that spans and tick steps stay finite.
constexpr double kValueLimit = 1e300;
// Longest label measured; longer texts are cut before fitting.
constexpr size_t kMaxLabelChars = 200;

// These deleters let unique_ptr release cairo objects on every return path, including the early
// error returns.
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* pSurface) const { cairo_surface_destroy(pSurface); }
};
struct CairoDeleter {
    void operator()(cairo_t* pCr) const { cairo_destroy(pCr); }
};

// Pixel rectangle with y growing downwards, so Bottom() is the larger y. Width and height may turn
// negative while space is being taken away; the drawing code tests for that before it uses them.
struct CRect {
    double x = 0, y = 0, w = 0, h = 0;
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
};

// Sizes run from 1 to 5; anything else, such as the 0 that NBPlotChartSizeFromName gives for an
// unknown name, takes the default. Size 0 with default 2 gives 11 pixels. nDefault isn't checked
// and must itself be 1 to 5.
double FontPixels(int32_t nSize, int32_t nDefault) {
    static constexpr double kPixels[] = {9.0, 11.0, 13.0, 16.0, 20.0};
    if (nSize < 1 || nSize > 5)
        nSize = nDefault;
    return kPixels[nSize - 1];
}

// nColor is 0xRRGGBB. A factor up to 1 darkens by scaling; above 1 it moves each channel towards
// white by the excess. A channel of 0.4 becomes 0.24 at factor 0.6, and 0.4 + 0.6 * 0.35 = 0.61 at
// 1.35. Useful factors lie between 0 and 2.
void SetColor(cairo_t* pCr, uint32_t nColor, double dFactor = 1.0) {
    auto channel = [&](int nShift) {
        const double d = ((nColor >> nShift) & 0xFF) / 255.0;
        return dFactor <= 1.0 ? d * dFactor : d + (1.0 - d) * (dFactor - 1.0);
    };
    cairo_set_source_rgb(pCr, channel(16), channel(8), channel(0));
}

// Cairo refuses invalid UTF-8 and then stops drawing altogether; report texts
// may arrive in an 8-bit character set, so such bytes become '?'.
std::string SafeText(const std::string& str) {
    std::string out;
    size_t nChars = 0;
    // The limit counts characters, not bytes, so a long text is never cut inside a multi-byte
    // sequence.
    for (size_t i = 0; i < str.size() && nChars < kMaxLabelChars; ++nChars) {
        const unsigned char c = static_cast<unsigned char>(str[i]);
        size_t nLen = 0;
        // The lead byte gives the sequence length. Continuation bytes, 0xC0 and 0xC1 (overlong
        // forms) and 0xF5 upwards (past the last code point) leave nLen at 0 and so count as
        // invalid.
        if (c < 0x80) {
            nLen = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            nLen = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nLen = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nLen = 4;
        }
        // The length test comes first, so the loop and the second-byte checks below never read
        // past the end of the string.
        bool bValid = nLen > 0 && i + nLen <= str.size();
        for (size_t k = 1; bValid && k < nLen; ++k) {
            bValid = (static_cast<unsigned char>(str[i + k]) & 0xC0) == 0x80;
        }
        if (bValid && nLen == 3) {
            const unsigned char c1 = static_cast<unsigned char>(str[i + 1]);
            // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one from
            // 0xA0 up would be a UTF-16 surrogate. Both are invalid UTF-8 even though the bit
            // pattern looks right.
            bValid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        } else if (bValid && nLen == 4) {
            const unsigned char c1 = static_cast<unsigned char>(str[i + 1]);
            // The same for four bytes: 0xF0 needs at least 0x90 to avoid an overlong form, and
            // 0xF4 must stay below 0x90 to remain within U+10FFFF.
            bValid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (!bValid) {
            out += '?';
            // Only the bad byte is passed over, so reading picks up again at the next one: 0xE9
            // followed by "t" gives "?t" and the letter survives.
            ++i;
        } else if (nLen == 1 && c < 0x20) {
            // Line breaks, tabs and zero bytes become blanks. A zero byte left in would end the
            // text early, since it is handed to cairo as a C string.
            out += ' ';
            ++i;
        } else {
            out.append(str, i, nLen);
            i += nLen;
        }
    }
    return out;
}

// The font stays set on the context. TextWidth, LineHeight, Ascent, FitText and DrawText all work
// with whichever font was set last, so measuring and drawing need the same call before them.
void SetFont(cairo_t* pCr, double dPixels, bool bBold = false) {
    cairo_select_font_face(pCr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(pCr, dPixels);
}

double TextWidth(cairo_t* pCr, const std::string& str) {
    cairo_text_extents_t ext;
    cairo_text_extents(pCr, str.c_str(), &ext);
    // The advance, not the ink width, so blanks count and whatever follows can be placed right
    // after the text.
    return ext.x_advance;
}

double LineHeight(cairo_t* pCr) {
    cairo_font_extents_t ext;
    cairo_font_extents(pCr, &ext);
    return ext.ascent + ext.descent;
}

double Ascent(cairo_t* pCr) {
    cairo_font_extents_t ext;
    cairo_font_extents(pCr, &ext);
    return ext.ascent;
}

// Shortens an already safe text with an ellipsis until it fits.
std::string FitText(cairo_t* pCr, std::string str, double dMaxWidth) {
    if (TextWidth(pCr, str) <= dMaxWidth)
        return str;
    static const std::string kEllipsis = "\xE2\x80\xA6";
    while (!str.empty()) {
        // Steps back over continuation bytes to the start of the last character, so a whole
        // character is removed. Half a sequence would be invalid UTF-8, which puts the cairo
        // context in an error state.
        size_t n = str.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(str[n]) & 0xC0) == 0x80) --n;
        str.erase(n);
        if (TextWidth(pCr, str + kEllipsis) <= dMaxWidth)
            return str + kEllipsis;
    }
    // Reached when even the ellipsis alone is too wide, as with a zero or negative width. DrawText
    // draws nothing for an empty string, so callers needn't test for it.
    return std::string();
}

// Draws text with its top-left corner at (x, y), or its top-centre / top-right
// for nAlign 1 / 2.
void DrawText(cairo_t* pCr, const std::string& str, double x, double y, int nAlign = 0) {
    if (str.empty())
        return;
    const double w = TextWidth(pCr, str);
    if (nAlign == 1)
        x -= w / 2;
    if (nAlign == 2)
        x -= w;
    // Cairo places text by its baseline, while callers here give the top edge; the ascent is the
    // distance between the two.
    cairo_move_to(pCr, x, y + Ascent(pCr));
    cairo_show_text(pCr, str.c_str());
    cairo_new_path(pCr);  // no current point may leak into the next path
}

bool IsPie(int32_t nType) {
    return nType == NB_CHART_PIE || nType == NB_CHART_3DPIE;
}
bool Is3D(int32_t nType) {
    return nType == NB_CHART_3DPIE || nType == NB_CHART_3DBAR || nType == NB_CHART_3DAREA ||
           nType == NB_CHART_3DLINE;
}

// The gate for chart types: DrawChart sends any type it has no case for to the line drawing, so an
// unknown one has to be refused before that. A new type needs an entry here as well as in
// DrawChart.
bool KnownType(int32_t nType) {
    switch (nType) {
        case NB_CHART_PIE:
        case NB_CHART_3DPIE:
        case NB_CHART_BAR:
        case NB_CHART_3DBAR:
        case NB_CHART_AREA:
        case NB_CHART_3DAREA:
        case NB_CHART_LINE:
        case NB_CHART_3DLINE:
            return true;
        default:
            return false;
    }
}

// A value that can be drawn, clamped; NaN for none.
double ValueAt(const CPlotChartSeries& series, size_t i) {
    // Series may be shorter than the category list; a missing tail reads as "no value" and not as
    // zero, so each chart kind can decide what to do with the gap.
    if (i >= series.m_vdValues.size())
        return NAN;
    const double d = series.m_vdValues[i];
    if (std::isnan(d))
        return NAN;
    // Infinities are clamped too, so the distance between the lowest and highest value is at most
    // 2e300, which a double still holds.
    return std::clamp(d, -kValueLimit, kValueLimit);
}

std::string CategoryAt(const CPlotChart& chart, size_t i) {
    // Values beyond the last name get an empty label. The text comes back already passed through
    // SafeText, so it can go straight to FitText or DrawText.
    return i < chart.m_vstrCategories.size() ? SafeText(chart.m_vstrCategories[i]) : std::string();
}

// The longest list decides: three names and a series of five values give five categories, the last
// two without a label.
size_t CategoryCount(const CPlotChart& chart) {
    size_t n = chart.m_vstrCategories.size();
    for (const CPlotChartSeries& series : chart.m_vSeries)
        n = std::max(n, series.m_vdValues.size());
    return n;
}

// Title band at the top; answers the area left below it.
CRect DrawTitle(cairo_t* pCr, const CPlotChart& chart) {
    // A side shorter than twice the padding gives a negative size here; DrawChart tests for that
    // after this call.
    CRect area{kPad, kPad, chart.m_nWidth - 2 * kPad, chart.m_nHeight - 2 * kPad};
    if (chart.m_strTitle.empty())
        return area;
    SetFont(pCr, FontPixels(chart.m_nTitleSize, 4), true);
    SetColor(pCr, chart.m_nTitleColor);
    const std::string str = FitText(pCr, SafeText(chart.m_strTitle), area.w);
    DrawText(pCr, str, chart.m_nWidth / 2.0, area.y, 1);
    // Measured while the bold title font is still set; a later SetFont would give the wrong band
    // height.
    const double h = LineHeight(pCr) + kPad;
    area.y += h;
    area.h -= h;
    return area;
}

// A colour box and a name per entry, wrapped over at most three lines.
struct CLegend {
    // The position in this list also picks the colour, so an unnamed entry must keep its place as
    // an empty string.
    std::vector<std::string> vNames;  // empty: no legend
    double dFont = 0;
    uint32_t nTextColor = 0;
};

// Answers the legend's height, and draws it from (x, y) when asked.
double LegendHeight(cairo_t* pCr, const CLegend& legend, double dWidth, bool bDraw, double x,
                    double y) {
    // Measuring and drawing share one loop, so the lines wrap at the same places in both passes as
    // long as the legend and dWidth are the same. Except for an empty legend, the call leaves the
    // legend's font set on the context.
    if (legend.vNames.empty())
        return 0;
    SetFont(pCr, legend.dFont);
    const double dLine = LineHeight(pCr) + 2;
    const double dBox = dLine * 0.7;
    double cx = 0;
    int nLines = 1;
    for (size_t i = 0; i < legend.vNames.size(); ++i) {
        const std::string str = FitText(pCr, SafeText(legend.vNames[i]), dWidth - dBox - 4);
        // Box, a gap of 4, the name, and 12 pixels before the next entry.
        const double w = dBox + 4 + TextWidth(pCr, str) + 12;
        // The cx > 0 test keeps an entry that is too wide for any line at the start of the current
        // one, instead of leaving an empty line above it. Once the third line is full, the
        // remaining entries are left out.
        if (cx > 0 && cx + w > dWidth) {
            if (nLines == 3)
                break;  // a legend may not crowd out the chart
            ++nLines;
            cx = 0;
        }
        if (bDraw) {
            const double ly = y + (nLines - 1) * dLine;
            SetColor(pCr, NBPlotSeriesColor(i));
            cairo_rectangle(pCr, x + cx, ly + (dLine - dBox) / 2, dBox, dBox);
            cairo_fill(pCr);
            SetColor(pCr, legend.nTextColor);
            DrawText(pCr, str, x + cx + dBox + 4, ly);
        }
        cx += w;
    }
    return nLines * dLine + kPad;
}

// ---------------------------------------------------------------- pie

void DrawOnePie(cairo_t* pCr, const CPlotChart& chart, const CPlotChartSeries& series,
                const CRect& cell, size_t nCategories) {
    const bool b3D = chart.m_nType == NB_CHART_3DPIE;
    // Position 0 puts the labels outside the pie; any other value puts them inside the slices.
    const bool bOutside = chart.m_nPieLabelPosition == 0;
    const bool bAnyLabel = chart.m_bPieLabels || chart.m_bPiePercents;
    CRect area = cell;

    // With a single series its name isn't shown, and the pie gets that height.
    if (chart.m_vSeries.size() > 1 && !series.m_strName.empty()) {
        SetFont(pCr, FontPixels(chart.m_nPieLabelSize, 2), true);
        SetColor(pCr, chart.m_nPieLabelColor);
        DrawText(pCr, FitText(pCr, SafeText(series.m_strName), area.w), area.x + area.w / 2, area.y,
                 1);
        area.y += LineHeight(pCr) + 2;
        area.h -= LineHeight(pCr) + 2;
    }

    double dTotal = 0;
    for (size_t i = 0; i < nCategories; ++i) {
        const double d = ValueAt(series, i);
        // Only positive values have a share. Negative ones count as nothing, and NaN fails the
        // comparison too; the slice loop below uses the same test, so the shares add up to a full
        // turn.
        if (d > 0)
            dTotal += d;
    }

    SetFont(pCr, FontPixels(chart.m_nPieLabelSize, 2));
    const double dLabelH = LineHeight(pCr);
    double dMarginX = 0, dMarginY = 0;
    if (bAnyLabel && bOutside) {
        double dMaxW = 0;
        // Room is kept for the widest category name plus " 100%", even if percentages are off, so
        // the margin doesn't depend on the values.
        for (size_t i = 0; i < nCategories; ++i) {
            dMaxW = std::max(dMaxW, TextWidth(pCr, CategoryAt(chart, i) + " 100%"));
        }
        // At most a quarter of the width on each side, so long names can't squeeze the pie below
        // half of it; FitText shortens them later.
        dMarginX = std::min(dMaxW + kPad, area.w * 0.25);
        dMarginY = dLabelH + kPad;
    }
    const double dTilt = b3D ? 0.55 : 1.0;
    // The drawn height is the radius times the tilt, so the height limit is divided by it. In 3D
    // the depth comes from this first radius, and the radius is then reduced to make room. For 200
    // x 100 without labels: radius 90.9, depth 13.6, then (100 - 13.6) / 2 / 0.55 = 78.5.
    double dRadius = std::min((area.w - 2 * dMarginX) / 2, (area.h - 2 * dMarginY) / 2 / dTilt);
    double dDepth = b3D ? std::max(3.0, dRadius * 0.15) : 0;
    if (b3D)
        dRadius = std::min(dRadius, ((area.h - 2 * dMarginY - dDepth) / 2) / dTilt);
    if (dRadius < 2)
        return;
    const double cx = area.x + area.w / 2;
    // Raised by half the depth so that the face and the rim below it are centred together.
    const double cy = area.y + area.h / 2 - dDepth / 2;

    if (dTotal <= 0) {
        // Nothing to share out: the pie's outline only.
        cairo_save(pCr);
        cairo_new_path(pCr);
        cairo_translate(pCr, cx, cy);
        cairo_scale(pCr, 1, dTilt);
        cairo_arc(pCr, 0, 0, dRadius, 0, 2 * M_PI);
        // Restored before the stroke: the path survives a restore, but the pen would otherwise be
        // squashed with the circle and the line would be uneven.
        cairo_restore(pCr);
        SetColor(pCr, 0x808080);
        cairo_set_line_width(pCr, 1);
        cairo_stroke(pCr);
        return;
    }

    struct CSlice {
        double a0, a1;
        uint32_t nColor;
        size_t nIndex;
    };
    std::vector<CSlice> vSlices;
    // Starts at twelve o'clock and runs clockwise, since y grows downwards. Values 1 and 3 give a
    // slice from -90 to 0 degrees and one from 0 to 270.
    double a = -M_PI / 2;
    for (size_t i = 0; i < nCategories; ++i) {
        const double d = ValueAt(series, i);
        if (!(d > 0))
            continue;
        const double aNext = a + 2 * M_PI * (d / dTotal);
        // The colour follows the category index, not the slice number, so skipped categories don't
        // shift the colours away from the legend or from the other pies.
        vSlices.push_back({a, aNext, NBPlotSeriesColor(i), i});
        a = aNext;
    }

    // Builds a path in the tilted coordinates of the pie, where the ellipse is a plain circle
    // round (0, 0). The scale is gone again when the caller fills or strokes, so line widths stay
    // in pixels.
    auto ellipsePath = [&](auto&& build) {
        cairo_save(pCr);
        cairo_new_path(pCr);
        cairo_translate(pCr, cx, cy);
        cairo_scale(pCr, 1, dTilt);
        build();
        cairo_restore(pCr);
    };

    if (b3D) {
        // The rim: the part of every slice that faces the viewer (angles 0..pi).
        for (const CSlice& slice : vSlices) {
            // The viewer's side is 0 to pi and repeats every full turn. Slices lie between -pi/2
            // and 3pi/2, so the pass with k = 0 is the one that finds a visible part: a slice from
            // -pi/2 to pi/2 gets a rim from 0 to pi/2.
            for (double k = -2; k <= 2; k += 2) {
                const double s0 = std::max(slice.a0, k * M_PI);
                const double s1 = std::min(slice.a1, k * M_PI + M_PI);
                if (s1 <= s0)
                    continue;
                ellipsePath([&] {
                    cairo_arc(pCr, 0, 0, dRadius, s0, s1);
                    // The vertical scale applies to this offset as well, so dividing by the tilt
                    // makes the rim exactly dDepth pixels high.
                    cairo_arc_negative(pCr, 0, dDepth / dTilt, dRadius, s1, s0);
                    cairo_close_path(pCr);
                });
                SetColor(pCr, slice.nColor, 0.65);
                cairo_fill(pCr);
            }
        }
    }
    // The faces come after all the rims and cover their upper edges.
    for (const CSlice& slice : vSlices) {
        ellipsePath([&] {
            cairo_move_to(pCr, 0, 0);
            cairo_arc(pCr, 0, 0, dRadius, slice.a0, slice.a1);
            cairo_close_path(pCr);
        });
        SetColor(pCr, slice.nColor);
        cairo_fill_preserve(pCr);
        SetColor(pCr, chart.m_nBackgroundColor);
        cairo_set_line_width(pCr, vSlices.size() > 1 ? 1 : 0);
        // Slices are parted by a line in the background colour. A lone slice gets none, because
        // the line would show as a cut from the centre to the top of a full disc.
        if (vSlices.size() > 1)
            cairo_stroke(pCr);
        // Without the stroke the path kept by fill_preserve is still there and would join the next
        // one.
        cairo_new_path(pCr);
    }

    if (!bAnyLabel)
        return;
    SetFont(pCr, FontPixels(chart.m_nPieLabelSize, 2));
    SetColor(pCr, chart.m_nPieLabelColor);
    for (const CSlice& slice : vSlices) {
        // A slice too thin to carry a label would only pile texts on its neighbours.
        if ((slice.a1 - slice.a0) * dRadius < dLabelH * 0.9)
            continue;
        const double dMid = (slice.a0 + slice.a1) / 2;
        std::string str;
        if (chart.m_bPieLabels)
            str = CategoryAt(chart, slice.nIndex);
        if (chart.m_bPiePercents) {
            char szPct[32];
            // Worked out from the angle and rounded for each slice on its own, so the figures need
            // not add up to 100: three equal slices show 33% each.
            std::snprintf(szPct, sizeof szPct, "%.0f%%", 100 * (slice.a1 - slice.a0) / (2 * M_PI));
            if (!str.empty()) {
                str += ' ';
            }
            str += szPct;
        }
        const double dR = bOutside ? dRadius + 4 : dRadius * 0.6;
        const double lx = cx + std::cos(dMid) * dR;
        double ly = cy + std::sin(dMid) * dR * dTilt;
        // Labels on the viewer's side would land on the rim, so they move down by its height.
        if (bOutside && b3D && std::sin(dMid) > 0)
            ly += dDepth;
        if (bOutside) {
            // Text grows away from the pie: to the right on the right half, to the left on the
            // other. The room for it reaches to within 2 pixels of the image edge, not of this
            // pie's cell.
            const bool bRight = std::cos(dMid) >= 0;
            const double dRoom = bRight ? chart.m_nWidth - lx - 2 : lx - 2;
            str = FitText(pCr, str, dRoom);
            const double dTop = std::sin(dMid) >= 0 ? ly : ly - dLabelH;
            // Near the horizontal, where |sin| is below 0.3, the label is centred on its point;
            // elsewhere it stands above the upper half or below the lower half, clear of the pie.
            DrawText(pCr, str, lx, std::abs(std::sin(dMid)) < 0.3 ? ly - dLabelH / 2 : dTop,
                     bRight ? 0 : 2);
        } else {
            str = FitText(pCr, str, dRadius);
            DrawText(pCr, str, lx, ly - dLabelH / 2, 1);
        }
    }
}

void DrawPies(cairo_t* pCr, const CPlotChart& chart, CRect area) {
    const size_t nSeries = chart.m_vSeries.size();
    if (nSeries == 0)
        return;
    // One count for all the series, so a category keeps the same colour in each pie and one legend
    // serves them all.
    const size_t nCategories = CategoryCount(chart);
    // Without labels on the slices the legend names them.
    CLegend legend;
    if (!chart.m_bPieLabels) {
        for (size_t i = 0; i < nCategories; ++i) legend.vNames.push_back(CategoryAt(chart, i));
        legend.dFont = FontPixels(chart.m_nPieLabelSize, 2);
        legend.nTextColor = chart.m_nPieLabelColor;
    }
    // The legend is measured first, because the pies get only what it leaves; it's drawn once that
    // is known to be enough.
    const double dLegendH = LegendHeight(pCr, legend, area.w, false, 0, 0);
    area.h -= dLegendH;
    if (area.h < 2)
        return;
    LegendHeight(pCr, legend, area.w, true, area.x, area.Bottom() + 2);
    // A nearly square grid: five series give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows, the
    // last one partly empty.
    const size_t nCols = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nSeries))));
    const size_t nRows = (nSeries + nCols - 1) / nCols;
    const double w = area.w / nCols, h = area.h / nRows;
    for (size_t i = 0; i < nSeries; ++i) {
        const CRect cell{area.x + (i % nCols) * w, area.y + (i / nCols) * h, w, h};
        DrawOnePie(pCr, chart, chart.m_vSeries[i], cell, nCategories);
    }
}

// ---------------------------------------------------------------- axes

struct CValueAxis {
    double dMin = 0, dMax = 1, dStep = 1;
    std::vector<double> Ticks() const {
        // The rounded quotient gives whole steps despite floating-point error, and the clamp
        // bounds the list whatever the axis holds. Axes from MakeAxis stay below 20, as rounding
        // outwards adds at most one step at each end to a target of up to 10.
        const long nSteps = std::clamp<long>(std::lround((dMax - dMin) / dStep), 1, 20);
        std::vector<double> v;
        // Multiplied out each time instead of adding up, so errors don't grow from tick to tick.
        for (long i = 0; i <= nSteps; ++i) v.push_back(dMin + i * dStep);
        return v;
    }
};

// Round tick steps (1, 2 or 5 times a power of ten) over a range that
// always includes zero.
CValueAxis MakeAxis(double dLow, double dHigh, int nTargetTicks) {
    CValueAxis axis;
    dLow = std::min(dLow, 0.0);
    dHigh = std::max(dHigh, 0.0);
    // With no values, or nothing but zeros, the span would be 0 and the logarithm below would
    // fail; the axis then runs from 0 to 1.
    if (dHigh - dLow <= 0)
        dHigh = 1;
    nTargetTicks = std::clamp(nTargetTicks, 2, 10);
    // For 0 to 87 with 5 ticks: raw step 17.4, power of ten 10, ratio 1.74, rounded up to 2, so
    // the step is 20. Both ends then move outwards to whole steps, giving 0 to 100; a low of -3
    // would start the axis at -20.
    const double dRaw = (dHigh - dLow) / nTargetTicks;
    const double dMag = std::pow(10.0, std::floor(std::log10(dRaw)));
    const double dNorm = dRaw / dMag;
    const double dNice = dNorm <= 1 ? 1 : dNorm <= 2 ? 2 : dNorm <= 5 ? 5 : 10;
    axis.dStep = dNice * dMag;
    axis.dMin = std::floor(dLow / axis.dStep) * axis.dStep;
    axis.dMax = std::ceil(dHigh / axis.dStep) * axis.dStep;
    if (!std::isfinite(axis.dStep) || axis.dStep <= 0 || !std::isfinite(axis.dMin) ||
        !std::isfinite(axis.dMax) || axis.dMax <= axis.dMin) {
        // Spans too small for doubles to step through: values draw as zero.
        return CValueAxis{0, 1, 0.2};
    }
    return axis;
}

std::string TickText(double d, double dStep) {
    // Ticks are computed, so the one at zero can carry a rounding rest: -0.3 + 3 * 0.1 is about
    // 5.6e-17 and would otherwise print with decimals or a minus sign.
    if (std::abs(d) < dStep * 1e-9)
        return "0";
    char sz[64];
    if (std::abs(d) >= 1e15 || dStep >= 1e15) {
        std::snprintf(sz, sizeof sz, "%.3g", d);
        return sz;
    }
    // Long runs of zeros are hard to read on an axis: thousands get a suffix.
    static const struct {
        double dScale;
        const char* pszSuffix;
    } kScales[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e4, "k"}};
    double dScale = 1;
    const char* pszSuffix = "";
    for (const auto& scale : kScales) {
        // The step chooses the suffix, not the value, so all labels on an axis share one unit. A
        // step of 2000 reaches 1e4 / 10 and prints 4000 as "4k"; a step of 500 gets no suffix.
        if (dStep >= scale.dScale / 10) {
            // The 1e4 entry only moves the threshold up to steps of 1000; "k" still divides by a
            // thousand.
            dScale = scale.dScale == 1e4 ? 1e3 : scale.dScale;
            pszSuffix = scale.pszSuffix;
            break;
        }
    }
    // Just enough decimals to tell neighbouring ticks apart: a scaled step of 0.02 gives 2, and
    // one of 2 gives 0. The small addend keeps exact powers such as 0.1 from falling to the next
    // lower integer through rounding.
    const int nDecimals =
        std::clamp(static_cast<int>(-std::floor(std::log10(dStep / dScale) + 1e-9)), 0, 10);
    std::snprintf(sz, sizeof sz, "%.*f%s", nDecimals, d / dScale, pszSuffix);
    return sz;
}

// Geometry shared by the frame and the series drawing, filled by DrawGraphFrame. Both map values
// and categories through it, which keeps the series lined up with ticks and labels.
struct CGraphLayout {
    CRect plot;         // the front face of the plot area
    double dDepth = 0;  // 3D offset to the right and up
    CValueAxis axis;
    size_t nCategories = 0;
    double Slot() const { return nCategories ? plot.w / nCategories : plot.w; }
    // Turns the value axis over, as pixels grow downwards: dMin lands on Bottom() and dMax on
    // plot.y. Needs dMax above dMin, which MakeAxis ensures.
    double Y(double d) const {
        return plot.Bottom() - (d - axis.dMin) / (axis.dMax - axis.dMin) * plot.h;
    }
    double XCentre(size_t i) const { return plot.x + (i + 0.5) * Slot(); }
};

struct CXLabels {
    bool bRotated = false;
    // Every n-th category gets a label. DrawAxisLabels uses this as its loop step, so it must be
    // at least 1.
    size_t nEvery = 1;
    double dHeight = 0;
};

CXLabels PlanXLabels(cairo_t* pCr, const CPlotChart& chart, size_t nCategories, double dSlot,
                     double dMaxHeight) {
    CXLabels plan;
    if (!chart.m_bAxisLabels || nCategories == 0)
        return plan;
    SetFont(pCr, FontPixels(chart.m_nXLabelSize, 2));
    // A spacing outside 0 to 200 pixels is pulled back to that range.
    const double dGap = std::clamp<double>(chart.m_nLabelSpacing, 0, 200);
    const double dLine = LineHeight(pCr);
    double dMaxW = 0;
    for (size_t i = 0; i < nCategories; ++i) {
        dMaxW = std::max(dMaxW, TextWidth(pCr, CategoryAt(chart, i)));
    }
    if (dMaxW + dGap <= dSlot) {
        plan.dHeight = dLine + 2;
        return plan;
    }
    // Too wide side by side: stand the labels upright and thin them until
    // neighbours keep the spacing.
    plan.bRotated = true;
    // Upright labels take one line height of width each. With a line of 13, a gap of 4 and slots
    // of 5 pixels, 17 / 5 = 3.4 rounds up to every fourth label.
    plan.nEvery = std::max<size_t>(1, static_cast<size_t>(std::ceil((dLine + dGap) / dSlot)));
    // Upright, the text width becomes height. It is capped so that long names can't use up the
    // plot, and DrawAxisLabels cuts the texts to this height less the 2 pixels of gap.
    plan.dHeight = std::min(dMaxW, dMaxHeight) + 2;
    return plan;
}

double YLabelWidth(cairo_t* pCr, const CPlotChart& chart, const CValueAxis& axis) {
    if (!chart.m_bAxisLabels)
        return 0;
    SetFont(pCr, FontPixels(chart.m_nYLabelSize, 2));
    double w = 0;
    for (double d : axis.Ticks()) {
        w = std::max(w, TextWidth(pCr, TickText(d, axis.dStep)));
    }
    // The 4 pixels are the gap DrawAxisLabels leaves between a label and the plot.
    return w + 4;
}

void DrawRotatedTitle(cairo_t* pCr, const std::string& str, double x, double yCentre) {
    cairo_save(pCr);
    // After the quarter turn the text reads upwards and its line height runs to the right, so x is
    // the left edge and alignment 1 centres it on yCentre.
    cairo_translate(pCr, x, yCentre);
    cairo_rotate(pCr, -M_PI / 2);
    DrawText(pCr, str, 0, 0, 1);
    cairo_restore(pCr);
}

void DrawGridAndAxes(cairo_t* pCr, const CPlotChart& chart, const CGraphLayout& layout) {
    const CRect& plot = layout.plot;
    const double d = layout.dDepth;
    // Grid on the back wall; with depth, the floor and the left wall join it.
    if (chart.m_bShowGrid) {
        SetColor(pCr, chart.m_nGridColor);
        cairo_set_line_width(pCr, 1);
        for (double v : layout.axis.Ticks()) {
            // The half pixel puts a one-pixel line in the middle of a pixel row; on the border
            // between two rows it would be smeared over both.
            const double y = std::round(layout.Y(v)) + 0.5;
            if (d > 0) {
                // The slanted piece runs along the left wall and joins the tick at the front to
                // its line on the back wall.
                cairo_move_to(pCr, plot.x, y);
                cairo_line_to(pCr, plot.x + d, y - d);
            }
            cairo_move_to(pCr, plot.x + d, y - d);
            cairo_line_to(pCr, plot.Right() + d, y - d);
        }
        cairo_stroke(pCr);
    }
    if (chart.m_bShowYAxis) {
        SetColor(pCr, chart.m_nYAxisColor);
        cairo_set_line_width(pCr, 1);
        const double x = std::round(plot.x) + 0.5;
        cairo_move_to(pCr, x, plot.y);
        cairo_line_to(pCr, x, plot.Bottom());
        cairo_stroke(pCr);
    }
    if (chart.m_bShowXAxis) {
        SetColor(pCr, chart.m_nXAxisColor);
        cairo_set_line_width(pCr, 1);
        const double y = std::round(plot.Bottom()) + 0.5;
        cairo_move_to(pCr, plot.x, y);
        cairo_line_to(pCr, plot.Right(), y);
        if (d > 0)
            cairo_line_to(pCr, plot.Right() + d, y - d);
        if (layout.axis.dMin < 0) {
            // Negative values: the zero line marks where the bars start.
            const double y0 = std::round(layout.Y(0)) + 0.5;
            cairo_move_to(pCr, plot.x, y0);
            cairo_line_to(pCr, plot.Right(), y0);
        }
        cairo_stroke(pCr);
    }
}

void DrawAxisLabels(cairo_t* pCr, const CPlotChart& chart, const CGraphLayout& layout,
                    const CXLabels& xplan) {
    if (!chart.m_bAxisLabels)
        return;
    const CRect& plot = layout.plot;
    SetFont(pCr, FontPixels(chart.m_nYLabelSize, 2));
    SetColor(pCr, chart.m_nYLabelColor);
    const double dYLine = LineHeight(pCr);
    for (double v : layout.axis.Ticks()) {
        // Right-aligned 4 pixels left of the plot and raised by half a line, so the middle of the
        // text is level with its tick.
        DrawText(pCr, TickText(v, layout.axis.dStep), plot.x - 4, layout.Y(v) - dYLine / 2, 2);
    }
    SetFont(pCr, FontPixels(chart.m_nXLabelSize, 2));
    SetColor(pCr, chart.m_nXLabelColor);
    const double dXLine = LineHeight(pCr);
    for (size_t i = 0; i < layout.nCategories; i += xplan.nEvery) {
        const double x = layout.XCentre(i);
        const double y = plot.Bottom() + 2;
        if (xplan.bRotated) {
            const std::string str = FitText(pCr, CategoryAt(chart, i), xplan.dHeight - 2);
            cairo_save(pCr);
            // Half a line to the left centres the turned text under its category. Alignment 2 then
            // puts the end of the text at the axis, so labels of different length all hang from
            // it.
            cairo_translate(pCr, x - dXLine / 2, y);
            cairo_rotate(pCr, -M_PI / 2);
            DrawText(pCr, str, 0, 0, 2);
            cairo_restore(pCr);
        } else {
            DrawText(pCr, CategoryAt(chart, i), x, y, 1);
        }
    }
}

// Lays out the graph area and draws grid, axes, titles, labels and legend.
bool DrawGraphFrame(cairo_t* pCr, const CPlotChart& chart, const CRect& area,
                    CGraphLayout& layout) {
    layout.nCategories = CategoryCount(chart);
    // Starting from zero keeps the base line of bars and areas within the range, even when all
    // values lie on one side.
    double dLow = 0, dHigh = 0;
    for (const CPlotChartSeries& series : chart.m_vSeries) {
        for (size_t i = 0; i < series.m_vdValues.size(); ++i) {
            const double d = ValueAt(series, i);
            if (std::isnan(d))
                continue;
            dLow = std::min(dLow, d);
            dHigh = std::max(dHigh, d);
        }
    }
    double dYTitleW = 0, dXTitleH = 0;
    std::string strXTitle, strYTitle;
    if (!chart.m_strYAxisTitle.empty()) {
        SetFont(pCr, FontPixels(chart.m_nYAxisTitleSize, 3), true);
        // The title stands upright, so it is fitted against the height and not the width.
        strYTitle = FitText(pCr, SafeText(chart.m_strYAxisTitle), std::max(0.0, area.h - 2 * kPad));
        dYTitleW = LineHeight(pCr) + 4;
    }
    if (!chart.m_strXAxisTitle.empty()) {
        SetFont(pCr, FontPixels(chart.m_nXAxisTitleSize, 3), true);
        strXTitle = FitText(pCr, SafeText(chart.m_strXAxisTitle), area.w);
        dXTitleH = LineHeight(pCr) + 4;
    }
    CLegend legend;
    for (const CPlotChartSeries& series : chart.m_vSeries) {
        // One named series is enough for a legend. All the series are then listed, unnamed ones
        // too, so that positions and colours still match.
        if (!series.m_strName.empty()) {
            for (const CPlotChartSeries& named : chart.m_vSeries)
                legend.vNames.push_back(named.m_strName);
            break;
        }
    }
    legend.dFont = FontPixels(chart.m_nXLabelSize, 2);
    legend.nTextColor = chart.m_nXLabelColor;
    const double dLegendH = LegendHeight(pCr, legend, area.w, false, 0, 0);
    SetFont(pCr, FontPixels(chart.m_nYLabelSize, 2));
    const double dYLabelLine = LineHeight(pCr);

    const double dBottomFixed = dXTitleH + dLegendH;
    // The exact plot height isn't known yet: it depends on the x labels, these on the slot width,
    // that on the y labels, and those on the axis itself. This estimate breaks the circle.
    const double dPlotHGuess = std::max(1.0, area.h - dBottomFixed - 2 * dYLabelLine);
    // About one tick per two and a half label lines: 200 pixels with a line of 13 asks for 200 /
    // 32.5, so 6. MakeAxis keeps the number between 2 and 10.
    layout.axis = MakeAxis(dLow, dHigh, static_cast<int>(dPlotHGuess / (dYLabelLine * 2.5)));
    const double dYLabelW = YLabelWidth(pCr, chart, layout.axis);

    const bool b3D = Is3D(chart.m_nType);
    CRect plot;
    plot.x = area.x + dYTitleW + dYLabelW + 2;
    plot.w = area.Right() - plot.x - dYLabelLine / 2;  // room for the last x label's overhang
    plot.y = area.y + dYLabelLine / 2;                 // the top tick label sits on the edge
    layout.dDepth = b3D ? std::clamp(std::min(plot.w, area.h) * 0.06, 3.0, 20.0) : 0;
    // The back wall sits up and to the right, so the front face gives up that much at the right
    // and at the top.
    plot.w -= layout.dDepth;
    plot.y += layout.dDepth;

    const double dSlot = layout.nCategories ? plot.w / layout.nCategories : plot.w;
    const CXLabels xplan =
        PlanXLabels(pCr, chart, layout.nCategories, dSlot, std::max(0.0, area.h * 0.35));
    // Taken last, when everything below the plot has its height. x labels, x title and legend
    // follow downwards from Bottom() in that order.
    plot.h = area.Bottom() - dBottomFixed - xplan.dHeight - plot.y;
    layout.plot = plot;
    // Too small for a graph: nothing of the frame is drawn, and DrawChart leaves the image with
    // background and title.
    if (plot.w < 2 || plot.h < 2)
        return false;

    DrawGridAndAxes(pCr, chart, layout);
    DrawAxisLabels(pCr, chart, layout, xplan);
    const double dBelow = plot.Bottom() + xplan.dHeight;
    if (!strXTitle.empty()) {
        SetFont(pCr, FontPixels(chart.m_nXAxisTitleSize, 3), true);
        SetColor(pCr, chart.m_nXAxisTitleColor);
        DrawText(pCr, strXTitle, plot.x + plot.w / 2, dBelow + 2, 1);
    }
    if (!strYTitle.empty()) {
        SetFont(pCr, FontPixels(chart.m_nYAxisTitleSize, 3), true);
        SetColor(pCr, chart.m_nYAxisTitleColor);
        DrawRotatedTitle(pCr, strYTitle, area.x, plot.y + plot.h / 2);
    }
    // Same legend and width as in the measuring call, so it fits the space kept for it.
    LegendHeight(pCr, legend, area.w, true, area.x, dBelow + dXTitleH + 2);
    return true;
}

// ---------------------------------------------------------------- series

// A face of a box seen at an angle: from (x, y) along the depth d, then
// to (x2, y2) and back along the depth.
void FillDepthFace(cairo_t* pCr, double x, double y, double x2, double y2, double d,
                   uint32_t nColor, double shade) {
    cairo_move_to(pCr, x, y);
    cairo_line_to(pCr, x + d, y - d);
    cairo_line_to(pCr, x2 + d, y2 - d);
    cairo_line_to(pCr, x2, y2);
    cairo_close_path(pCr);
    SetColor(pCr, nColor, shade);
    cairo_fill(pCr);
}

void FillBox3D(cairo_t* pCr, double x0, double y0, double x1, double y1, double d,
               uint32_t nColor) {
    // Negative values put the far end below the zero line, so the two ends are sorted before the
    // box is built.
    const double yTop = std::min(y0, y1), yLow = std::max(y0, y1);
    if (d > 0) {
        // The right side is darkened and the top lightened, and the front is drawn last over their
        // shared edges.
        FillDepthFace(pCr, x1, yTop, x1, yLow, d, nColor, 0.6);
        FillDepthFace(pCr, x0, yTop, x1, yTop, d, nColor, 1.35);
    }
    cairo_rectangle(pCr, x0, yTop, x1 - x0, yLow - yTop);
    SetColor(pCr, nColor);
    cairo_fill(pCr);
}

void DrawBars(cairo_t* pCr, const CPlotChart& chart, const CGraphLayout& layout) {
    const size_t nSeries = chart.m_vSeries.size();
    if (nSeries == 0 || layout.nCategories == 0)
        return;
    // The percentage of a slot that its group of bars fills; outside 1 to 100 it becomes 80. A
    // slot of 50 pixels with two series then has a group of 40, bars of 20 and 5 pixels free at
    // each side.
    const int32_t nDensity =
        chart.m_nBarDensity >= 1 && chart.m_nBarDensity <= 100 ? chart.m_nBarDensity : 80;
    const double dGroup = layout.Slot() * nDensity / 100.0;
    const double dBar = dGroup / nSeries;
    // No deeper than a bar is wide, so that the sides of thin bars don't spread over their
    // neighbours.
    const double dDepth = std::min(layout.dDepth, std::max(dBar, 1.0));
    const double y0 = layout.Y(0);
    for (size_t c = 0; c < layout.nCategories; ++c) {
        const double xStart = layout.XCentre(c) - dGroup / 2;
        for (size_t s = 0; s < nSeries; ++s) {
            const double v = ValueAt(chart.m_vSeries[s], c);
            // A missing value leaves its place in the group empty; the other bars don't move up.
            if (std::isnan(v))
                continue;
            const double x0 = xStart + s * dBar;
            // Whole pixels keep thin bars crisp; a bar is at least one pixel wide.
            const double xa = std::round(x0), xb = std::max(xa + 1, std::round(x0 + dBar));
            FillBox3D(pCr, xa, std::round(y0), xb, std::round(layout.Y(v)), dDepth,
                      NBPlotSeriesColor(s));
        }
    }
}

// Series points along the categories; a single category spans the slot.
std::vector<std::pair<double, double>> SeriesPoints(const CGraphLayout& layout,
                                                    const CPlotChartSeries& series,
                                                    bool bMissingAsZero) {
    // Each category adds at least one point, so the result isn't empty when there are categories;
    // the area drawing relies on that for front() and back().
    std::vector<std::pair<double, double>> v;
    for (size_t c = 0; c < layout.nCategories; ++c) {
        double d = ValueAt(series, c);
        if (std::isnan(d)) {
            if (!bMissingAsZero) {
                // The NaN stays in the list as a marker, so the line drawing knows where to lift
                // the pen.
                v.emplace_back(layout.XCentre(c), NAN);
                continue;
            }
            d = 0;
        }
        if (layout.nCategories == 1) {
            // One point has no length to draw, so the value becomes a level stretch ending one
            // pixel inside each edge of the plot.
            v.emplace_back(layout.plot.x + 1, layout.Y(d));
            v.emplace_back(layout.plot.Right() - 1, layout.Y(d));
        } else {
            v.emplace_back(layout.XCentre(c), layout.Y(d));
        }
    }
    return v;
}

// Back-to-front drawing order for 3D: series 0 is frontmost. 2D areas are
// drawn largest first so that smaller ones stay visible in front.
std::vector<size_t> DrawOrder(const CPlotChart& chart, bool b3D, bool bArea) {
    std::vector<size_t> vOrder(chart.m_vSeries.size());
    // Last series first: three series give 2, 1, 0, so series 0 ends up on top.
    for (size_t i = 0; i < vOrder.size(); ++i) vOrder[i] = vOrder.size() - 1 - i;
    if (!b3D && bArea) {
        std::vector<double> vSize(vOrder.size(), 0);
        for (size_t s = 0; s < vOrder.size(); ++s) {
            for (size_t c = 0; c < chart.m_vSeries[s].m_vdValues.size(); ++c) {
                const double d = ValueAt(chart.m_vSeries[s], c);
                // The mean absolute value stands for the size of an area. Each value is divided
                // before it is added, so that huge ones don't overflow the sum.
                if (!std::isnan(d))
                    vSize[s] += std::abs(d) / chart.m_vSeries[s].m_vdValues.size();
            }
        }
        // Stable, so areas of equal size keep the reversed order and the earlier series stays in
        // front.
        std::stable_sort(vOrder.begin(), vOrder.end(),
                         [&](size_t a, size_t b) { return vSize[a] > vSize[b]; });
    }
    return vOrder;
}

void DrawAreasOrLines(cairo_t* pCr, const CPlotChart& chart, const CGraphLayout& layout,
                      bool bArea) {
    const size_t nSeries = chart.m_vSeries.size();
    if (nSeries == 0 || layout.nCategories == 0)
        return;
    const bool b3D = Is3D(chart.m_nType);
    // The depth is shared out evenly, one lane for each series.
    const double dStep = b3D ? layout.dDepth / nSeries : 0;
    const double dMarker = std::clamp(layout.Slot() * 0.5, 3.0, 7.0);
    for (size_t s : DrawOrder(chart, b3D, bArea)) {
        const uint32_t nColor = NBPlotSeriesColor(s);
        // In 3D every series has its own lane, the first one in front.
        const double dz = dStep * s;
        // Areas take missing values as zero, because their outline must be one closed path without
        // NaN. Lines keep the gaps.
        const auto vPts = SeriesPoints(layout, chart.m_vSeries[s], bArea);
        cairo_save(pCr);
        cairo_translate(pCr, dz, -dz);
        if (bArea) {
            const double y0 = layout.Y(0);
            if (b3D) {
                // The upper surface, one four-sided piece per segment, reaching back as far as the
                // lane. The front face is drawn after it and covers the shared edge.
                for (size_t i = 0; i + 1 < vPts.size(); ++i) {
                    cairo_move_to(pCr, vPts[i].first, vPts[i].second);
                    cairo_line_to(pCr, vPts[i].first + dStep, vPts[i].second - dStep);
                    cairo_line_to(pCr, vPts[i + 1].first + dStep, vPts[i + 1].second - dStep);
                    cairo_line_to(pCr, vPts[i + 1].first, vPts[i + 1].second);
                    cairo_close_path(pCr);
                }
                SetColor(pCr, nColor, 1.35);
                cairo_fill(pCr);
            }
            // The outline drops to the zero line at both ends, so negative values fill downwards
            // from it.
            cairo_move_to(pCr, vPts.front().first, y0);
            for (const auto& pt : vPts) cairo_line_to(pCr, pt.first, pt.second);
            cairo_line_to(pCr, vPts.back().first, y0);
            cairo_close_path(pCr);
            SetColor(pCr, nColor);
            cairo_fill_preserve(pCr);
            SetColor(pCr, nColor, 0.6);
            cairo_set_line_width(pCr, 1);
            cairo_stroke(pCr);
        } else {
            if (b3D) {
                // At least 3 pixels deep, so that a ribbon stays visible when many series share
                // the depth.
                const double dRibbon = std::max(dStep, 3.0);
                for (size_t i = 0; i + 1 < vPts.size(); ++i) {
                    // A segment needs both its ends; with one missing there is a gap instead of a
                    // line drawn across it.
                    if (std::isnan(vPts[i].second) || std::isnan(vPts[i + 1].second))
                        continue;
                    cairo_move_to(pCr, vPts[i].first, vPts[i].second);
                    cairo_line_to(pCr, vPts[i].first + dRibbon, vPts[i].second - dRibbon);
                    cairo_line_to(pCr, vPts[i + 1].first + dRibbon, vPts[i + 1].second - dRibbon);
                    cairo_line_to(pCr, vPts[i + 1].first, vPts[i + 1].second);
                    cairo_close_path(pCr);
                    SetColor(pCr, nColor);
                    cairo_fill_preserve(pCr);
                    SetColor(pCr, nColor, 0.6);
                    cairo_set_line_width(pCr, 1);
                    cairo_stroke(pCr);
                }
            }
            // Says whether the path has a point to go on from. After a gap the next value starts a
            // new piece, so 1, none, 3, 4 draws a line only from 3 to 4; in 2D the lone first
            // value still shows through its marker.
            bool bPen = false;
            for (const auto& pt : vPts) {
                if (std::isnan(pt.second)) {
                    bPen = false;
                    continue;
                }
                bPen ? cairo_line_to(pCr, pt.first, pt.second)
                     : cairo_move_to(pCr, pt.first, pt.second);
                bPen = true;
            }
            SetColor(pCr, nColor, b3D ? 0.6 : 1.0);
            cairo_set_line_width(pCr, b3D ? 1 : 2);
            cairo_set_line_join(pCr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(pCr);
            if (!b3D) {
                SetColor(pCr, nColor);
                for (const auto& pt : vPts) {
                    if (std::isnan(pt.second))
                        continue;
                    // Squares on whole pixels keep sharp edges. They are collected in one path and
                    // filled together.
                    cairo_rectangle(pCr, std::round(pt.first - dMarker / 2),
                                    std::round(pt.second - dMarker / 2), std::round(dMarker),
                                    std::round(dMarker));
                }
                cairo_fill(pCr);
            }
        }
        cairo_restore(pCr);
    }
}

void DrawChart(cairo_t* pCr, const CPlotChart& chart) {
    SetColor(pCr, chart.m_nBackgroundColor);
    cairo_paint(pCr);
    const CRect area = DrawTitle(pCr, chart);
    // The padding and title may have used up the image; it then keeps what has been painted so far
    // and still counts as a success.
    if (area.w < 2 || area.h < 2)
        return;
    if (IsPie(chart.m_nType)) {
        DrawPies(pCr, chart, area);
        return;
    }
    CGraphLayout layout;
    if (!DrawGraphFrame(pCr, chart, area, layout))
        return;
    cairo_save(pCr);
    // Keeps the series off the labels and titles. The box is widened upwards and to the right by
    // the 3D depth, plus one pixel for edges that fall on the border.
    cairo_rectangle(pCr, layout.plot.x, layout.plot.y - layout.dDepth,
                    layout.plot.w + layout.dDepth + 1, layout.plot.h + layout.dDepth + 1);
    cairo_clip(pCr);
    switch (chart.m_nType) {
        case NB_CHART_BAR:
        case NB_CHART_3DBAR:
            DrawBars(pCr, chart, layout);
            break;
        case NB_CHART_AREA:
        case NB_CHART_3DAREA:
            DrawAreasOrLines(pCr, chart, layout, true);
            break;
        default:
            DrawAreasOrLines(pCr, chart, layout, false);
            break;
    }
    cairo_restore(pCr);
}

// Cairo hands over the PNG in pieces, in order, and calls this for each; pClosure is the byte
// vector given to the write call.
cairo_status_t AppendPng(void* pClosure, const unsigned char* pData, unsigned int nLength) {
    auto* pBytes = static_cast<std::vector<unsigned char>*>(pClosure);
    pBytes->insert(pBytes->end(), pData, pData + nLength);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Gives the 1 to 5 that FontPixels expects. Names must match exactly, case included; 0 for any
// other makes FontPixels use its default.
int32_t NBPlotChartSizeFromName(const std::string& strName) {
    static const char* const kNames[] = {"x-small", "small", "medium", "large", "x-large"};
    for (int32_t i = 0; i < 5; ++i) {
        if (strName == kNames[i])
            return i + 1;
    }
    return 0;
}

// The match is exact, so "3d pie" isn't found. An unknown name gives 0.
int32_t NBPlotChartTypeFromName(const std::string& strName) {
    static const struct {
        const char* pszName;
        int32_t nType;
    } kTypes[] = {{"Pie", NB_CHART_PIE},   {"3D Pie", NB_CHART_3DPIE},
                  {"Bar", NB_CHART_BAR},   {"3D Bar", NB_CHART_3DBAR},
                  {"Area", NB_CHART_AREA}, {"3D Area", NB_CHART_3DAREA},
                  {"Line", NB_CHART_LINE}, {"3D Line", NB_CHART_3DLINE}};
    for (const auto& type : kTypes) {
        if (strName == type.pszName)
            return type.nType;
    }
    return 0;
}

uint32_t NBPlotSeriesColor(size_t nIndex) {
    static constexpr uint32_t kPalette[] = {
        0x3366CC, 0xDC3912, 0xFF9900, 0x109618, 0x990099, 0x0099C6, 0xDD4477, 0x66AA00,
        0xB82E2E, 0x316395, 0x994499, 0x22AA99, 0xAAAA11, 0x6633CC, 0xE67300, 0x8B0707};
    // Sixteen colours, then round again: index 16 looks like index 0. Legends, slices and series
    // all ask here, which keeps them in agreement.
    return kPalette[nIndex % (sizeof kPalette / sizeof kPalette[0])];
}

bool NBRenderChartPngBytes(const CPlotChart& chart, std::vector<unsigned char>& vBytes,
                           std::string& strError) {
    // Emptied first, so that a failed call doesn't leave the caller with bytes of an earlier
    // chart.
    vBytes.clear();
    if (!KnownType(chart.m_nType)) {
        strError = "Unable to draw the chart because its type " + std::to_string(chart.m_nType) +
                   " is not known.";
        return false;
    }
    if (chart.m_nWidth < NB_CHART_MIN_SIDE || chart.m_nWidth > NB_CHART_MAX_SIDE ||
        chart.m_nHeight < NB_CHART_MIN_SIDE || chart.m_nHeight > NB_CHART_MAX_SIDE) {
        strError = "Unable to draw the chart because its size " + std::to_string(chart.m_nWidth) +
                   "x" + std::to_string(chart.m_nHeight) + " is outside 1 to 2000 pixels.";
        return false;
    }
    std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> pSurface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, chart.m_nWidth, chart.m_nHeight));
    // Cairo reports a failed creation through the status of the surface and not through a null
    // pointer.
    if (cairo_surface_status(pSurface.get()) != CAIRO_STATUS_SUCCESS) {
        strError = std::string("Unable to draw the chart because ") +
                   cairo_status_to_string(cairo_surface_status(pSurface.get())) + ".";
        return false;
    }
    {
        // The inner block ends the context's life before the surface is encoded.
        std::unique_ptr<cairo_t, CairoDeleter> pCr(cairo_create(pSurface.get()));
        DrawChart(pCr.get(), chart);
        const cairo_status_t status = cairo_status(pCr.get());
        if (status != CAIRO_STATUS_SUCCESS) {
            strError = std::string("Unable to draw the chart because ") +
                       cairo_status_to_string(status) + ".";
            return false;
        }
    }
    cairo_surface_flush(pSurface.get());
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(pSurface.get(), AppendPng, &vBytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The encoder may have delivered part of the image before it failed; a partial PNG must
        // not reach the caller.
        vBytes.clear();
        strError =
            std::string("Unable to draw the chart because ") + cairo_status_to_string(status) + ".";
        return false;
    }
    return true;
}

bool NBRenderChartPng(const CPlotChart& chart, const std::string& strPath, std::string& strError) {
    std::vector<unsigned char> vBytes;
    // The chart is complete in memory before the file is opened, so a drawing error leaves an
    // existing file at that path as it was.
    if (!NBRenderChartPngBytes(chart, vBytes, strError))
        return false;
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr) {
        strError = "Unable to write the chart image " + strPath + " because it cannot be created.";
        return false;
    }
    const bool bWritten = std::fwrite(vBytes.data(), 1, vBytes.size(), pFile) == vBytes.size();
    // Buffered bytes may reach the disk only now, so a full disk can show up here even though
    // fwrite succeeded. The file is closed whatever fwrite returned.
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bWritten || !bClosed) {
        // Removes the incomplete file so that nobody takes it for a finished image; whatever stood
        // there before was already lost when it was opened for writing.
        std::remove(strPath.c_str());
        strError = "Unable to write the chart image " + strPath + " because the disk refused it.";
        return false;
    }
    return true;
}
