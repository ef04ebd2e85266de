#pragma once
// TView: the view a record window hosts, built from a template of the
// registry (client/shell/base/template_registry.h), so that its controls,
// their ids, texts and tab order are those of the template. It acts as a
// dialog: Tab and Shift+Tab go round its own controls, Enter presses the
// default button and Escape its button 2, while the shortcuts of the main
// window still come first. TDialogView is the same view under the name the
// modal windows use.
//
//     class CUserView : public TView {
//         void AttachToFrame(TViewFrame* frame) override { m_pWindow = ...; }
//     };
//     if (!m_view.CreateById(160, this, TView::kStretch, TView::kStretch)) { ... }

#include <cstdint>
#include <string>

#include <QSize>
#include <QWidget>

#include "client/shell/bases/command_target.h"

class QPainter;
class TViewFrame;

class TView : public QWidget, public CNBCommandTarget {
public:
    // How a view follows its frame's width and height; any other value
    // keeps that edge fixed.
    enum : int32_t {
        kStretch = 0,
        kFixed = 1,
        kMoveHorizontal = 2,
        kMoveVertical = 4,
    };

    TView();
    ~TView() override;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Builds the controls of the template named by the id, or by the name
    // when one is given, into this widget, a child of the parent (none when
    // null). False, with the id and name cleared, when no template of that
    // id or name is registered.
    virtual bool CreateFromTemplate(int32_t id, const char* name, QWidget* parent,
                                    int32_t horizontalAnchor, int32_t verticalAnchor);
    // Fills the controls; views build theirs here. The frame's Open runs it.
    virtual void InitializeView() {}
    // Record the template and the frame, then create in the frame's client.
    virtual bool CreateByName(const char* name, TViewFrame* frame, int32_t horizontalAnchor,
                              int32_t verticalAnchor);
    virtual bool CreateById(int32_t id, TViewFrame* frame, int32_t horizontalAnchor,
                            int32_t verticalAnchor);
    virtual void SetFrame(TViewFrame* frame) { m_pFrame = frame; }
    virtual TViewFrame* GetFrame() const { return m_pFrame; }
    // Paints over the background; the base draws nothing.
    virtual void OnDraw(QPainter& painter) { (void)painter; }
    virtual void Redraw();
    virtual QSize GetClientSize() const { return size(); }
    virtual QRect GetClientRect() const { return rect(); }
    virtual int32_t Reserved(int32_t a, int32_t b, int32_t c) {
        (void)a, (void)b, (void)c;
        return 0;
    }
    // The frame became active or inactive.
    virtual void OnFrameActivate(bool active) { (void)active; }
    // The concrete view records the window that owns it.
    virtual void AttachToFrame(TViewFrame* frame) = 0;

    int32_t GetTemplateId() const { return m_nTemplateId; }
    const std::string& GetTemplateName() const { return m_strTemplateName; }
    int32_t GetHorizontalAnchor() const { return m_nHorizontalAnchor; }
    int32_t GetVerticalAnchor() const { return m_nVerticalAnchor; }
    // The size right after creation.
    QSize GetNaturalSize() const { return m_naturalSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes round the view's own controls, as in a dialog.
    bool focusNextPrevChild(bool next) override;

private:
    // Enter: the focused push button, else the default button, else button 1.
    void PressDefaultButton();

    std::string m_strTemplateName;
    int32_t m_nTemplateId = 0;
    int32_t m_nHorizontalAnchor = kStretch;
    int32_t m_nVerticalAnchor = kStretch;
    TViewFrame* m_pFrame = nullptr;
    QSize m_naturalSize;
};

// The view of a modal record window: TView under its own name.
class TDialogView : public TView {};
