#include "accountserver/admin/forms/kh_xml_import.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

KHXMLImport::KHXMLImport(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHXMLImport"));
    setModal(modal);

    KHXMLImportLayout = new QVBoxLayout(this);
    KHXMLImportLayout->setObjectName(QStringLiteral("KHXMLImportLayout"));
    KHXMLImportLayout->setContentsMargins(11, 11, 11, 11);
    KHXMLImportLayout->setSpacing(6);

    m_groupImportFile = new QGroupBox(this);
    m_groupImportFile->setObjectName(QStringLiteral("m_groupImportFile"));
    auto* grid = new QGridLayout(m_groupImportFile);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->setAlignment(Qt::AlignTop);
    layout100 = new QHBoxLayout();
    layout100->setObjectName(QStringLiteral("layout100"));
    layout100->setContentsMargins(0, 0, 0, 0);
    layout100->setSpacing(6);
    m_labelFile = new QLabel(m_groupImportFile);
    m_labelFile->setObjectName(QStringLiteral("m_labelFile"));
    // A path from the file dialog, never markup.
    m_labelFile->setTextFormat(Qt::PlainText);
    layout100->addWidget(m_labelFile);
    spacer1 = new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout100->addItem(spacer1);
    m_buttonBrowse = new QPushButton(m_groupImportFile);
    m_buttonBrowse->setObjectName(QStringLiteral("m_buttonBrowse"));
    layout100->addWidget(m_buttonBrowse);
    grid->addLayout(layout100, 0, 0);
    KHXMLImportLayout->addWidget(m_groupImportFile);

    spacer2 = new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Expanding);
    KHXMLImportLayout->addItem(spacer2);

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName(QStringLiteral("m_playoutOkCancel"));
    m_playoutOkCancel->setContentsMargins(0, 0, 0, 0);
    m_playoutOkCancel->setSpacing(6);
    m_buttonValidate = new QPushButton(this);
    m_buttonValidate->setObjectName(QStringLiteral("m_buttonValidate"));
    m_playoutOkCancel->addWidget(m_buttonValidate);
    spacer3 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_playoutOkCancel->addItem(spacer3);
    m_buttonImport = new QPushButton(this);
    m_buttonImport->setObjectName(QStringLiteral("m_buttonImport"));
    m_playoutOkCancel->addWidget(m_buttonImport);
    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("m_buttonCancel"));
    m_playoutOkCancel->addWidget(m_buttonCancel);
    KHXMLImportLayout->addLayout(m_playoutOkCancel);

    languageChange();
    resize(QSize(489, 128).expandedTo(minimumSizeHint()));

    connect(m_buttonImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_buttonBrowse, m_buttonValidate);
    setTabOrder(m_buttonValidate, m_buttonImport);
    setTabOrder(m_buttonImport, m_buttonCancel);
}

void KHXMLImport::languageChange() {
    setWindowTitle(QStringLiteral("XML Import"));
    m_groupImportFile->setTitle(QStringLiteral("Import File:"));
    m_labelFile->setText(QStringLiteral("Click Browse to select a file to import"));
    m_buttonBrowse->setText(QStringLiteral("&Browse..."));
    m_buttonValidate->setText(QStringLiteral("&Validate XML File"));
    m_buttonImport->setText(QStringLiteral("&Import"));
    m_buttonCancel->setText(QStringLiteral("&Cancel"));
}
