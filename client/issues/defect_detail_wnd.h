#pragma once
// CDefectDetailWnd: the Detail page of the issue window (template 157). It
// shows one reported-by record of the issue at a time, on four inner pages
// (160-163) of the client's page-tab control 1065, and passes its
// controls' notices to the view; without a view it does nothing.

#include <utility>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "client/issues/defect_pages.h"
#include "client/widgets/layout/nb_location.h"

class CDefectDetailWnd : public QWidget, public CNBLocation, public CDefectPageLink {
    Q_OBJECT

public:
    explicit CDefectDetailWnd(QWidget* parent = nullptr);
    // Connects the page's controls to the view once it is bound.
    void ConnectControls();
    // The attachment table's selection changed.
    void NotifyAttachmentSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The inner pages and their texts and table take what the page grows by
    // past its template, so a large window shows larger fields, not grey.
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_laidOutSize;
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_stretched;
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_moved;
};

// The templates of the Detail page and its inner pages.
void NBRegisterDefectDetailTemplates();
