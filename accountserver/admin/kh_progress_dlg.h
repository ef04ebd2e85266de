#pragma once
// The progress dialog of a long piece of work. Without a cancel button it
// cannot be closed before the work is done. Its label shortens a long text
// in the middle.
//
//     CHVProgressDlg progress(this, &caption, "Importing...", false, QString(), nullptr);
//     progress.setMaximum(count);
//     for (...) { progress.setValue(++done); QCoreApplication::processEvents(); }

#include <QProgressDialog>
#include <QString>

class CNBString;
class QLabel;
class QPixmap;

class CHVProgressDlg : public QProgressDialog {
    Q_OBJECT

public:
    CHVProgressDlg(QWidget* parent, const CNBString* caption, const QString& label,
                   bool cancellable, const QString& cancelText, const QPixmap* icon);

    // The first ten characters, " ... " and as many of the last ones as
    // fit, when the text is wider than the label.
    virtual void SetLabelTextElided(const QString& text);

    QLabel* GetLabel() const { return m_pLabel; }
    // At least the opening width: Qt sizes the dialog to its hint when
    // the first progress shows it.
    QSize sizeHint() const override;
    bool IsCancellable() const { return m_bCancellable; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether a dialog without a cancel button may go yet.
    bool MayClose() const;

    bool m_bCancellable;
    QLabel* m_pLabel;
};
