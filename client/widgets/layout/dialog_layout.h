#pragma once
// Lays out a dialog's controls from a static table of rules: each row says
// how a control's left, top, right and bottom edges follow the dialog or a
// control of an earlier row. The owner keeps the table alive as long as the
// layout, calls Init once its controls exist and Apply from its resize handler.
//
//     static const CDialogLayoutRow kRows[] = {
//         // id     left          top           right         bottom
//         {1200, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},  // list stretches
//         {1,    {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},  // OK keeps the corner
//     };
//     m_layout.Init(this, nullptr, kRows, 2);
//     ...
//     void resizeEvent(QResizeEvent*) override { m_layout.Apply(); }
//
// Edge codes: 1 left, 2 top, 3 right, 4 bottom, 5 horizontal centre, 6
// vertical centre. Modes: 1 keeps the distance to the reference edge, 2 scales
// it with the reference's extent, 3 keeps the initial width (right edge), 4
// keeps the initial height (bottom edge). Reference id 0 is the dialog.
//
// After computing, a visible control whose new rectangle meets that of an
// earlier visible one is emptied. A control with the clip-siblings property
// (NBSetClipSiblings) or a hidden one neither collapses nor is collapsed.

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QRect>

class QWidget;

struct CDialogLayoutEdgeRule {
    int32_t nMode;
    int32_t nReferenceId;
    int32_t nReferenceEdge;
};

// Thirteen 32-bit numbers: the control id, then the four edge rules.
struct CDialogLayoutRow {
    int32_t nControlId;
    CDialogLayoutEdgeRule left;
    CDialogLayoutEdgeRule top;
    CDialogLayoutEdgeRule right;
    CDialogLayoutEdgeRule bottom;
};
static_assert(sizeof(CDialogLayoutRow) == 13 * sizeof(int32_t));

// Windows-style rectangle: right and bottom exclusive.
struct CDialogLayoutRect {
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nRight = 0;
    int32_t nBottom = 0;

    static CDialogLayoutRect FromQRect(const QRect& rect);
    QRect ToQRect() const;
    bool Intersects(const CDialogLayoutRect& other) const;
};

// Marks a control as clipping its siblings, which keeps it out of the overlap pass.
void NBSetClipSiblings(QWidget* control, bool clip);
bool NBGetClipSiblings(const QWidget* control);

class CDialogLayout {
public:
    CDialogLayout();
    ~CDialogLayout();
    CDialogLayout(const CDialogLayout&) = delete;
    CDialogLayout& operator=(const CDialogLayout&) = delete;

    // The reference rectangle is the dialog's client rectangle unless one is given.
    bool Init(QWidget* dialog, const QRect* reference, const CDialogLayoutRow* rows, int32_t count);
    void Apply();
    void Reset();

    // Id 0 is the dialog's client rectangle; another id the child's rectangle
    // in the dialog's coordinates (empty when the dialog has no such child).
    CDialogLayoutRect GetControlRect(int32_t id) const;
    static int32_t GetEdge(int32_t edge, const CDialogLayoutRect& rect);
    static int32_t GetExtent(int32_t edge, const CDialogLayoutRect& rect);

private:
    struct InitialEntry {
        CDialogLayoutRect rect;
        const CDialogLayoutRow* pRow = nullptr;
        QPointer<QWidget> pControl;
    };
    struct ComputedEntry {
        int32_t nControlId = 0;
        CDialogLayoutRect rect;
        bool bTakesPart = false;
        bool bOverlapped = false;
    };

    void ComputeControl(int32_t index);
    // thisEdge is the code of the edge computed (1 to 4).
    int32_t ComputeEdge(int32_t index, int32_t thisEdge, const CDialogLayoutEdgeRule& rule);
    void MoveControls();

    QPointer<QWidget> m_pDialog;
    CDialogLayoutRect m_reference;
    std::unique_ptr<InitialEntry[]> m_initial;
    int32_t m_nCount = 0;
    std::unique_ptr<ComputedEntry[]> m_computed;
    int32_t m_nComputedCount = 0;
    bool m_bReportedMissingReference = false;
};
