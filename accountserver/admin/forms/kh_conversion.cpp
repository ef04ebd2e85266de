#include "accountserver/admin/forms/kh_conversion.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

ConfirmServerDBConversion::ConfirmServerDBConversion(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "ConfirmServerDBConversion"));
    setModal(modal);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    top->setSizeConstraint(QLayout::SetMinimumSize);

    m_labelMessage = new QLabel(this);
    m_labelMessage->setObjectName(QStringLiteral("m_labelMessage"));
    m_labelMessage->setMinimumHeight(42);
    m_labelMessage->setWordWrap(true);
    m_labelMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(m_labelMessage);

    m_checkUseNew = new QCheckBox(this);
    m_checkUseNew->setObjectName(QStringLiteral("m_checkUseNew"));
    top->addWidget(m_checkUseNew);

    // The note sits under the check box's text.
    auto* noteRow = new QHBoxLayout();
    noteRow->setSpacing(6);
    noteRow->addItem(new QSpacerItem(38, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_labelNote = new QLabel(this);
    m_labelNote->setObjectName(QStringLiteral("m_labelNote"));
    m_labelNote->setMinimumSize(530, 30);
    m_labelNote->setWordWrap(true);
    m_labelNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noteRow->addWidget(m_labelNote);
    noteRow->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addLayout(noteRow);

    auto* questionRow = new QHBoxLayout();
    questionRow->setSpacing(6);
    m_labelBegin = new QLabel(this);
    m_labelBegin->setObjectName(QStringLiteral("m_labelBegin"));
    questionRow->addWidget(m_labelBegin);
    questionRow->addItem(new QSpacerItem(341, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addLayout(questionRow);

    top->addItem(new QSpacerItem(20, 110, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(6);
    buttonRow->addItem(new QSpacerItem(250, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonYes = new QPushButton(this);
    m_buttonYes->setObjectName(QStringLiteral("m_buttonYes"));
    buttonRow->addWidget(m_buttonYes);
    m_buttonNo = new QPushButton(this);
    m_buttonNo->setObjectName(QStringLiteral("m_buttonNo"));
    buttonRow->addWidget(m_buttonNo);
    top->addLayout(buttonRow);

    languageChange();
    resize(QSize(605, 199).expandedTo(minimumSizeHint()));
    // The wrapped texts take the height their lines need at this width.
    const int needed = top->totalHeightForWidth(width());
    if (needed > height()) {
        resize(width(), needed);
    }

    connect(m_buttonYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonNo, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmServerDBConversion::languageChange() {
    setWindowTitle(tr("Conversion Confirmation"));
    m_labelMessage->setText(
        tr("The keyholm database will be converted. Users cannot login to the keyholm, Nimbra "
           "Pro, or Brasswick SCM during the conversion. This process may take several minutes "
           "to complete."));
    m_checkUseNew->setText(tr("Use the converted database "));
    m_labelNote->setText(
        tr("Note: If you choose to use the converted database your admin session will end after "
           "the database is successfully converted. Users will also not be able to login to the "
           "server until it is manually restarted."));
    m_labelBegin->setText(tr("Begin the conversion?"));
    m_buttonYes->setText(tr("Yes"));
    m_buttonNo->setText(tr("No"));
}

ConversionStatus::ConversionStatus(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "ConversionStatus"));
    setModal(modal);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->setSizeConstraint(QLayout::SetMinimumSize);

    m_labelNotes = new QLabel(this);
    m_labelNotes->setObjectName(QStringLiteral("m_labelNotes"));
    grid->addWidget(m_labelNotes, 0, 0);

    m_editNotes = new QTextEdit(this);
    m_editNotes->setObjectName(QStringLiteral("m_editNotes"));
    grid->addWidget(m_editNotes, 1, 0);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(6);
    buttonRow->addItem(new QSpacerItem(530, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonClose = new QPushButton(this);
    m_buttonClose->setObjectName(QStringLiteral("m_buttonClose"));
    buttonRow->addWidget(m_buttonClose);
    grid->addLayout(buttonRow, 2, 0);

    languageChange();
    resize(QSize(613, 390).expandedTo(minimumSizeHint()));
}

void ConversionStatus::languageChange() {
    setWindowTitle(tr("Conversion Status"));
    m_labelNotes->setText(tr("Conversion Notes:"));
    m_buttonClose->setText(tr("Close"));
}
