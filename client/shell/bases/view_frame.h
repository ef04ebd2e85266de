#pragma once
// TViewFrame: what the record window (TWindow, an MDI child) and the modal
// record window (TDialogWindow) share: the views they host and move by the
// views' anchors, their track sizes, the owner's open flag, the help topic,
// the stored position and the command route through the views.

#include <cstdint>
#include <string>
#include <vector>

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "client/shell/bases/command_target.h"
#include "common/nb_string.h"

class QWidget;
class TView;
struct CNBWindowPosition;

class TViewFrame : public CNBCommandTarget {
public:
    // Command ids the frames answer.
    enum : int32_t {
        kIdCloseWindow = 32776,
        kIdHelp = 57670,
    };
    // A track size without a limit.
    static constexpr int32_t kNoLimit = -1;

    // The frame's own widget, to which sizes and the title apply.
    explicit TViewFrame(QWidget* frame) : m_pFrameWidget(frame) {}
    ~TViewFrame() override;
    TViewFrame(const TViewFrame&) = delete;
    TViewFrame& operator=(const TViewFrame&) = delete;

    // The widget the views are children of, in whose coordinates they sit.
    virtual QWidget* GetViewParent() = 0;
    // The concrete window's hosted view.
    virtual TView* GetView() = 0;
    // A view asks its frame to carry out a command (a list's Enter key);
    // the base ignores it.
    virtual void OnViewCommand(int32_t code, int32_t value) { (void)code, (void)value; }

    // Appends a view (null: nothing) and makes this its frame.
    virtual void AddView(TView* view);
    const std::vector<TView*>& GetViews() const { return m_views; }
    // -1 in a coordinate: no limit that way.
    virtual void SetZazizSizes(QPoint minimum, QPoint maximum);
    virtual void GetZazizSizes(QPoint& minimum, QPoint& maximum) const;
    // The owner's flag: 1 while the window is placed, 0 once it closed.
    virtual void SetOpenFlag(int32_t* flag) { m_pOpenFlag = flag; }
    int32_t* GetOpenFlag() const { return m_pOpenFlag; }
    virtual int32_t GetCloseGuard() const { return m_nCloseGuard; }
    virtual void SetCloseGuard(int32_t guard) { m_nCloseGuard = guard; }
    // The help page opened by Help; empty opens the contents.
    virtual void SetHelpTopic(const char* topic) { m_strHelpTopic = topic != nullptr ? topic : ""; }
    virtual const char* GetHelpTopic() const { return m_strHelpTopic.c_str(); }
    virtual int32_t GetSystemCommand() const { return m_nSystemCommand; }
    virtual void SetSystemCommand(int32_t command) { m_nSystemCommand = command; }
    virtual void SetStoredFlag(int32_t flag) { m_nStoredFlag = flag; }
    virtual int32_t GetStoredFlag() const { return m_nStoredFlag; }
    virtual void Reserved(int32_t a, int32_t b, int32_t c) { (void)a, (void)b, (void)c; }
    // Resizes without moving, within the track sizes; the third value is
    // not read.
    virtual void SetWindowSize(int32_t cx, int32_t cy, int32_t unused = 0);
    virtual void BringToTop();
    virtual void SetTitle(const char* title);
    virtual CNBString GetTitle() const;
    virtual void Redraw();

    // Writes the position (visible, state, normal rectangle) under the
    // value name; a store that cannot be written keeps the old one.
    void SaveWindowPosition() const;
    // The position SaveWindowPosition writes, for whoever writes several
    // windows' positions in one change.
    CNBWindowPosition GetWindowPosition() const;

    // The value under the client's key that holds the position.
    void SetPositionValueName(const char* name) { m_strPositionName = name != nullptr ? name : ""; }
    const std::string& GetPositionValueName() const { return m_strPositionName; }
    // The template of the first view.
    void SetViewTemplateId(int32_t id) { m_nViewTemplateId = id; }
    int32_t GetViewTemplateId() const { return m_nViewTemplateId; }
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    const QIcon& GetIcon() const { return m_icon; }
    // Where the window goes back to from maximised or minimised.
    QRect GetNormalRect() const { return m_normalRect; }

    // The id to each view in turn, then to the frame's own OnCommand.
    bool RouteCommand(int32_t id);
    bool RouteUpdateCommand(int32_t id, CNBCommandRule& rule);
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

protected:
    // Creates and attaches the first view in the view parent and makes the
    // frame its size plus the border allowance; false when the view's
    // template is not registered.
    bool CreateFirstView(QSize borderAllowance);
    // Each view's "initial update", then the frame's icon.
    void InitialUpdate();
    // The views follow a new client size by their anchors. A first size
    // (no earlier one) moves nothing. Stores the size unless told not to.
    void MoveViews(QSize clientSize, bool storeSize = true);
    void ForgetClientSize() { m_lastClientSize = QSize(0, 0); }
    // Stores 0 or 1 through the owner's flag, when there is one.
    void StoreOpenFlag(int32_t value);
    void TrackNormalRect(const QRect& rect) { m_normalRect = rect; }
    // Opens the help topic, or the contents without one.
    void ShowHelp() const;
    QWidget* GetFrameWidget() const { return m_pFrameWidget; }
    // A window run inside a dialog hands the dialog its sizes and title.
    void SetFrameWidget(QWidget* frame) { m_pFrameWidget = frame; }
    // The stored position under the client's key; false when there is none
    // of the right size.
    bool ReadStoredPosition(CNBWindowPosition& position) const;
    void WriteStoredPosition(const CNBWindowPosition& position) const;

    QPoint m_minTrack{kNoLimit, kNoLimit};
    QPoint m_maxTrack{kNoLimit, kNoLimit};

private:
    QWidget* m_pFrameWidget;
    std::vector<TView*> m_views;
    QSize m_lastClientSize{0, 0};
    int32_t* m_pOpenFlag = nullptr;
    int32_t m_nCloseGuard = 0;
    std::string m_strHelpTopic;
    int32_t m_nStoredFlag = 1;
    int32_t m_nSystemCommand = 0xF020;
    std::string m_strPositionName;
    int32_t m_nViewTemplateId = 0;
    QIcon m_icon;
    QRect m_normalRect;
};
