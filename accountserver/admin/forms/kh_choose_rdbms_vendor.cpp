#include "accountserver/admin/forms/kh_choose_rdbms_vendor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

KHChooseRDBMSVendor::KHChooseRDBMSVendor(QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHChooseRDBMSVendor"));
    setModal(modal);

    auto* top = new QHBoxLayout(this);
    top->setObjectName(QStringLiteral("KHChooseRDBMSVendorLayout"));
    top->setContentsMargins(11, 11, 11, 11);
    top->setSpacing(6);
    top->setSizeConstraint(QLayout::SetMinimumSize);

    auto* left = new QVBoxLayout();
    left->setSpacing(6);
    m_pPixmap = new QLabel(this);
    m_pPixmap->setObjectName(QStringLiteral("m_pPixmap"));
    m_pPixmap->setScaledContents(true);
    left->addWidget(m_pPixmap);
    left->addItem(new QSpacerItem(31, 89, QSizePolicy::Minimum, QSizePolicy::Expanding));
    top->addLayout(left);

    auto* right = new QVBoxLayout();
    right->setSpacing(6);
    m_pText1 = new QLabel(this);
    m_pText1->setObjectName(QStringLiteral("m_pText1"));
    m_pText1->setMinimumSize(458, 28);
    m_pText1->setWordWrap(true);
    m_pText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right->addWidget(m_pText1);
    m_pText2 = new QLabel(this);
    m_pText2->setObjectName(QStringLiteral("m_pText2"));
    right->addWidget(m_pText2);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    m_pVendorTypeCombo = new QComboBox(this);
    m_pVendorTypeCombo->setObjectName(QStringLiteral("m_pVendorTypeCombo"));
    m_pVendorTypeCombo->setEditable(false);
    m_pVendorTypeCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pVendorTypeCombo->setMinimumWidth(201);
    row->addWidget(m_pVendorTypeCombo);
    row->addItem(new QSpacerItem(331, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    right->addLayout(row);

    m_pOKCancelLayout = new QHBoxLayout();
    m_pOKCancelLayout->setObjectName(QStringLiteral("m_pOKCancelLayout"));
    m_pOKCancelLayout->setSpacing(6);
    m_pOKCancelLayout->addItem(
        new QSpacerItem(271, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOKBtn = new QPushButton(this);
    m_pOKBtn->setObjectName(QStringLiteral("m_pOKBtn"));
    m_pOKCancelLayout->addWidget(m_pOKBtn);
    m_pCancelBtn = new QPushButton(this);
    m_pCancelBtn->setObjectName(QStringLiteral("m_pCancelBtn"));
    m_pOKCancelLayout->addWidget(m_pCancelBtn);
    m_pHelpBtn = new QPushButton(this);
    m_pHelpBtn->setObjectName(QStringLiteral("m_pHelpBtn"));
    m_pOKCancelLayout->addWidget(m_pHelpBtn);
    right->addLayout(m_pOKCancelLayout);
    top->addLayout(right);

    languageChange();
    // Room for the note wrapped at its narrowest, whatever the font.
    const QRect wrapped = m_pText1->fontMetrics().boundingRect(
        QRect(0, 0, m_pText1->minimumWidth(), 1 << 20), Qt::TextWordWrap, m_pText1->text());
    m_pText1->setMinimumHeight(qMax(28, wrapped.height()));
    resize(QSize(522, 151).expandedTo(minimumSizeHint()));
}

void KHChooseRDBMSVendor::languageChange() {
    setWindowTitle(tr("Choose RDBMS Vendor"));
    m_pText1->setText(
        tr("The selected server database does not contain any Keyholm tables. The Keyholm can "
           "create the required server database tables."));
    m_pText2->setText(tr("What type of RDBMS vendor is the connection configured for?"));
    m_pOKBtn->setText(tr("&OK"));
    m_pOKBtn->setShortcut(QKeySequence(tr("Alt+O")));
    m_pCancelBtn->setText(tr("&Cancel"));
    m_pCancelBtn->setShortcut(QKeySequence(tr("Alt+C")));
    m_pHelpBtn->setText(tr("&Help"));
    m_pHelpBtn->setShortcut(QKeySequence(tr("Alt+H")));
}
