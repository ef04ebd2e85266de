#include "accountserver/admin/kh_progress_dlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include "client/widgets/control_text.h"
#include "common/nb_string.h"

namespace kh_progress_dlg {

constexpr int kOpenWidth = 500;

}  // namespace kh_progress_dlg

using kh_progress_dlg::kOpenWidth;

CHVProgressDlg::CHVProgressDlg(QWidget* parent, const CNBString* caption, const QString& label,
                               bool cancellable, const QString& cancelText, const QPixmap* icon)
    : QProgressDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bCancellable(cancellable),
      m_pLabel(nullptr) {
    setObjectName("CHVProgressDlg");
    setModal(true);
    if (cancellable) {
        setCancelButtonText(cancelText);
    } else {
        setCancelButton(nullptr);
    }
    setWindowTitle(caption != nullptr ? NBToQString(*caption) : QString());
    setMinimumSize(200, 50);
    setMinimumDuration(0);
    setMaximum(0);
    setValue(0);
    if (icon != nullptr) {
        setWindowIcon(QIcon(*icon));
    }
    m_pLabel = new QLabel(label, this);
    // Texts are file names and server messages.
    m_pLabel->setTextFormat(Qt::PlainText);
    m_pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setLabel(m_pLabel);
    resize(kOpenWidth, height());
}

QSize CHVProgressDlg::sizeHint() const {
    return QProgressDialog::sizeHint().expandedTo(QSize(kOpenWidth, 0));
}

void CHVProgressDlg::SetLabelTextElided(const QString& text) {
    const QFontMetrics metrics(m_pLabel->font());
    const int whole = metrics.horizontalAdvance(text);
    const int room = m_pLabel->frameRect().width();
    if (whole <= room) {
        m_pLabel->setText(text);
        return;
    }
    const auto length = static_cast<int>(text.length());
    QString shown = text.left(10) + QStringLiteral(" ... ");
    const int start = metrics.horizontalAdvance(shown);
    // Even widths of the start and the text leave nothing to share out.
    if (whole != start) {
        const long long kept =
            static_cast<long long>(room - start) * (length - 15) / (whole - start) - 2;
        // Never more of the end than follows the start.
        const int tail = static_cast<int>(std::clamp<long long>(kept, 0, std::max(0, length - 10)));
        shown += text.right(tail);
    }
    m_pLabel->setText(shown);
}

bool CHVProgressDlg::MayClose() const {
    // A reset dialog (value below the minimum) has done its work.
    return m_bCancellable || value() >= maximum() || value() < minimum();
}

void CHVProgressDlg::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QProgressDialog::closeEvent(event);
}

void CHVProgressDlg::reject() {
    // Escape is a close as well.
    if (!MayClose()) {
        return;
    }
    QProgressDialog::reject();
}
