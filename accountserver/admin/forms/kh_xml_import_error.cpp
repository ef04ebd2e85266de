#include "accountserver/admin/forms/kh_xml_import_error.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

KHXMLImportError::KHXMLImportError(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(QString::fromLatin1(name != nullptr ? name : "KHXMLImportError"));
    setModal(modal);

    KHXMLImportErrorLayout = new QVBoxLayout(this);
    KHXMLImportErrorLayout->setObjectName(QStringLiteral("KHXMLImportErrorLayout"));
    KHXMLImportErrorLayout->setContentsMargins(11, 11, 11, 11);
    KHXMLImportErrorLayout->setSpacing(6);

    m_textErrors = new QTextEdit(this);
    m_textErrors->setObjectName(QStringLiteral("m_textErrors"));
    m_textErrors->setReadOnly(true);
    m_textErrors->setAcceptRichText(false);
    KHXMLImportErrorLayout->addWidget(m_textErrors);

    layout2 = new QHBoxLayout();
    layout2->setObjectName(QStringLiteral("layout2"));
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);
    m_buttonSaveAs = new QPushButton(this);
    m_buttonSaveAs->setObjectName(QStringLiteral("m_buttonSaveAs"));
    layout2->addWidget(m_buttonSaveAs);
    spacer1 = new QSpacerItem(304, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout2->addItem(spacer1);
    m_buttonClose = new QPushButton(this);
    m_buttonClose->setObjectName(QStringLiteral("m_buttonClose"));
    layout2->addWidget(m_buttonClose);
    KHXMLImportErrorLayout->addLayout(layout2);

    languageChange();
    resize(QSize(504, 281).expandedTo(minimumSizeHint()));

    connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::close);
    connect(m_buttonSaveAs, &QPushButton::clicked, this, &QDialog::accept);
}

void KHXMLImportError::languageChange() {
    setWindowTitle(QStringLiteral("XML Import Warnings and Errors"));
    m_buttonSaveAs->setText(QStringLiteral("&Save As..."));
    m_buttonSaveAs->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    m_buttonClose->setText(QStringLiteral("&Close"));
}
