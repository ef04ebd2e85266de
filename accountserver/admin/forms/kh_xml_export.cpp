#include "accountserver/admin/forms/kh_xml_export.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

KHXMLExport::KHXMLExport(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHXMLExport"));
    setModal(modal);

    KHXMLExportLayout = new QVBoxLayout(this);
    KHXMLExportLayout->setObjectName(QStringLiteral("KHXMLExportLayout"));
    KHXMLExportLayout->setContentsMargins(11, 11, 11, 11);
    KHXMLExportLayout->setSpacing(6);

    m_groupOptions = new QGroupBox(this);
    m_groupOptions->setObjectName(QStringLiteral("m_groupOptions"));
    auto* grid = new QGridLayout(m_groupOptions);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->setAlignment(Qt::AlignTop);
    m_checkEncrpyPasswd = new QCheckBox(m_groupOptions);
    m_checkEncrpyPasswd->setObjectName(QStringLiteral("m_checkEncrpyPasswd"));
    m_checkEncrpyPasswd->setChecked(true);
    grid->addWidget(m_checkEncrpyPasswd, 0, 0);
    KHXMLExportLayout->addWidget(m_groupOptions);

    spacer1 = new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Expanding);
    KHXMLExportLayout->addItem(spacer1);

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    m_playoutOkCancel->setContentsMargins(0, 0, 0, 0);
    m_playoutOkCancel->setSpacing(6);
    spacer2 = new QSpacerItem(71, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_playoutOkCancel->addItem(spacer2);
    m_buttonExport = new QPushButton(this);
    m_buttonExport->setObjectName(QStringLiteral("m_buttonExport"));
    m_playoutOkCancel->addWidget(m_buttonExport);
    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("m_buttonCancel"));
    m_playoutOkCancel->addWidget(m_buttonCancel);
    KHXMLExportLayout->addLayout(m_playoutOkCancel);

    languageChange();
    resize(QSize(271, 119).expandedTo(minimumSizeHint()));

    connect(m_buttonExport, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void KHXMLExport::languageChange() {
    setWindowTitle(QStringLiteral("XML Export"));
    m_groupOptions->setTitle(QStringLiteral("Export Options:"));
    m_checkEncrpyPasswd->setText(QStringLiteral("Encrypt &Passwords"));
    m_buttonExport->setText(QStringLiteral("&Export"));
    m_buttonCancel->setText(QStringLiteral("&Cancel"));
}
