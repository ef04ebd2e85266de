#include "accountserver/admin/forms/kh_server_log.h"

#include <algorithm>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/widgets/control_text.h"
#include "common/time/date_time.h"

namespace kh_server_log_form {

QLabel* LogFormLabel(QWidget* parent, const char* name, QSizePolicy::Policy horizontal,
                     QSizePolicy::Policy vertical, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setSizePolicy(horizontal, vertical);
    label->setAlignment(alignment);
    return label;
}

QLineEdit* LogFormLineEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Wide enough for the text in the edit's own font, with its frame.
int LogFormTextWidth(const QLineEdit* edit, const QString& text) {
    return edit->fontMetrics().horizontalAdvance(text) + 14;
}

QPushButton* LogFormButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(true);
    return button;
}

QComboBox* LogFormCombo(QWidget* parent, const char* name, int minimumWidth) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setMinimumWidth(minimumWidth);
    return combo;
}

}  // namespace kh_server_log_form

using namespace kh_server_log_form;

KHServerLog::KHServerLog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? name : "KHServerLog");
    setModal(modal);
    setEnabled(true);
    setMinimumSize(0, 0);
    setSizeGripEnabled(true);

    KHServerLogLayout = new QVBoxLayout(this);
    KHServerLogLayout->setObjectName("KHServerLogLayout");
    KHServerLogLayout->setContentsMargins(11, 11, 11, 11);
    KHServerLogLayout->setSpacing(15);

    m_playoutFilter = new QHBoxLayout();
    m_playoutFilter->setObjectName("m_playoutFilter");
    m_playoutFilter->setSpacing(6);
    m_labelFilter = LogFormLabel(this, "m_labelFilter", QSizePolicy::Fixed, QSizePolicy::Preferred,
                                 Qt::AlignRight | Qt::AlignVCenter);
    m_playoutFilter->addWidget(m_labelFilter);
    m_comboFilter = LogFormCombo(this, "m_comboFilter", 30);
    m_comboFilter->setEnabled(true);
    m_playoutFilter->addWidget(m_comboFilter);
    m_comboFilterModifier = LogFormCombo(this, "m_comboFilterModifier", 40);
    m_playoutFilter->addWidget(m_comboFilterModifier);
    m_labelHas = LogFormLabel(this, "m_labelHas", QSizePolicy::Fixed, QSizePolicy::Preferred,
                              Qt::AlignRight | Qt::AlignVCenter);
    m_playoutFilter->addWidget(m_labelHas);
    m_lineeditRecords = LogFormLineEdit(this, "m_lineeditRecords");
    m_lineeditRecords->setEnabled(false);
    m_lineeditRecords->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Room for a count of eight digits; the filter boxes get the rest.
    m_lineeditRecords->setFixedWidth(
        m_lineeditRecords->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 14);
    m_playoutFilter->addWidget(m_lineeditRecords);
    m_labelEntries = LogFormLabel(this, "m_labelEntries", QSizePolicy::Fixed,
                                  QSizePolicy::Preferred, Qt::AlignLeft | Qt::AlignVCenter);
    m_playoutFilter->addWidget(m_labelEntries);
    KHServerLogLayout->addLayout(m_playoutFilter);

    m_listviewLogs = new QTreeWidget(this);
    m_listviewLogs->setObjectName("m_listviewLogs");
    m_listviewLogs->setEnabled(true);
    m_listviewLogs->setColumnCount(5);
    m_listviewLogs->setRootIsDecorated(false);
    m_listviewLogs->setAllColumnsShowFocus(true);
    m_listviewLogs->setUniformRowHeights(true);
    m_listviewLogs->header()->setSortIndicatorShown(true);
    m_listviewLogs->header()->setSectionsClickable(true);
    m_listviewLogs->header()->setSectionResizeMode(QHeaderView::Interactive);
    KHServerLogLayout->addWidget(m_listviewLogs);

    m_groupSelectedLogEntry = new QGroupBox(this);
    m_groupSelectedLogEntry->setObjectName("m_groupSelectedLogEntry");
    m_groupSelectedLogEntry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pgroupLayout = new QGridLayout(m_groupSelectedLogEntry);
    m_pgroupLayout->setObjectName("m_pgroupLayout");
    m_pgroupLayout->setContentsMargins(11, 11, 11, 11);
    m_pgroupLayout->setSpacing(6);
    auto* columns = new QHBoxLayout();
    columns->setSpacing(6);
    auto* left = new QVBoxLayout();
    left->setSpacing(6);
    auto* right = new QVBoxLayout();
    right->setSpacing(6);
    QWidget* group = m_groupSelectedLogEntry;
    m_labelLogDate = LogFormLabel(group, "m_labelLogDate", QSizePolicy::Preferred,
                                  QSizePolicy::Fixed, Qt::AlignLeft | Qt::AlignVCenter);
    left->addWidget(m_labelLogDate);
    m_labelLogMessage = LogFormLabel(group, "m_labelLogMessage", QSizePolicy::Preferred,
                                     QSizePolicy::Preferred, Qt::AlignLeft | Qt::AlignVCenter);
    m_labelLogMessage->setMaximumHeight(56);
    m_labelLogMessage->setTextFormat(Qt::RichText);
    left->addWidget(m_labelLogMessage);
    m_labelUser = LogFormLabel(group, "m_labelUser", QSizePolicy::Preferred, QSizePolicy::Fixed,
                               Qt::AlignLeft | Qt::AlignVCenter);
    left->addWidget(m_labelUser);

    auto* firstRow = new QHBoxLayout();
    firstRow->setSpacing(6);
    m_lineeditLogDate = LogFormLineEdit(group, "m_lineeditLogDate");
    {
        // The widest of a late day's hours, whatever the zone.
        int dateWidth = 0;
        for (int16_t hour = 0; hour < 24; ++hour) {
            CHVDateTime sample;
            sample.SetDateTime(2000, 12, 28, hour, 58, 58);
            CNBString text;
            sample.FormatLocalDateTime(text, false, false);
            dateWidth = std::max(dateWidth, LogFormTextWidth(m_lineeditLogDate, NBToQString(text)));
        }
        m_lineeditLogDate->setMinimumWidth(dateWidth);
    }
    firstRow->addWidget(m_lineeditLogDate);
    m_labelLogLevel = new QLabel(group);
    m_labelLogLevel->setObjectName("m_labelLogLevel");
    firstRow->addWidget(m_labelLogLevel);
    m_lineeditLogLevel = LogFormLineEdit(group, "m_lineeditLogLevel");
    firstRow->addWidget(m_lineeditLogLevel);
    m_labelErrorNum = new QLabel(group);
    m_labelErrorNum->setObjectName("m_labelErrorNum");
    m_labelErrorNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    firstRow->addWidget(m_labelErrorNum);
    m_lineeditErrorNum = LogFormLineEdit(group, "m_lineeditErrorNum");
    // 45 at the usual font; five digits at any.
    const int errorWidth = LogFormTextWidth(m_lineeditErrorNum, QStringLiteral("00000"));
    m_lineeditErrorNum->setMinimumWidth(errorWidth);
    m_lineeditErrorNum->setMaximumWidth(std::max(45, errorWidth));
    firstRow->addWidget(m_lineeditErrorNum);
    right->addLayout(firstRow);
    m_texteditLogMessage = new QTextEdit(group);
    m_texteditLogMessage->setObjectName("m_texteditLogMessage");
    m_texteditLogMessage->setMaximumHeight(56);
    m_texteditLogMessage->setAcceptRichText(false);
    right->addWidget(m_texteditLogMessage);
    m_lineeditUser = LogFormLineEdit(group, "m_lineeditUser");
    right->addWidget(m_lineeditUser);
    columns->addLayout(left);
    columns->addLayout(right);
    m_pgroupLayout->addLayout(columns, 0, 0);
    KHServerLogLayout->addWidget(m_groupSelectedLogEntry);

    m_labelDescription = LogFormLabel(this, "m_labelDescription", QSizePolicy::Preferred,
                                      QSizePolicy::Preferred, Qt::AlignLeft | Qt::AlignVCenter);
    KHServerLogLayout->addWidget(m_labelDescription);

    m_playoutButtons = new QHBoxLayout();
    m_playoutButtons->setObjectName("m_playoutButtons");
    m_playoutButtons->setSpacing(6);
    m_buttonDeleteAll = LogFormButton(this, "m_buttonDeleteAll");
    m_playoutButtons->addWidget(m_buttonDeleteAll);
    m_buttonDeleteByDate = LogFormButton(this, "m_buttonDeleteByDate");
    m_playoutButtons->addWidget(m_buttonDeleteByDate);
    m_buttonExportLog = new QPushButton(this);
    m_buttonExportLog->setObjectName("m_buttonExportLog");
    m_playoutButtons->addWidget(m_buttonExportLog);
    m_playoutButtons->addItem(
        new QSpacerItem(250, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonClose = LogFormButton(this, "m_buttonClose");
    m_buttonClose->setMinimumSize(80, 25);
    m_buttonClose->setFocusPolicy(Qt::WheelFocus);
    m_playoutButtons->addWidget(m_buttonClose);
    KHServerLogLayout->addLayout(m_playoutButtons);

    languageChange();
    resize(QSize(623, 424).expandedTo(minimumSizeHint()));

    connect(m_buttonClose, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(m_comboFilter, m_comboFilterModifier);
    setTabOrder(m_comboFilterModifier, m_lineeditRecords);
    setTabOrder(m_lineeditRecords, m_listviewLogs);
    setTabOrder(m_listviewLogs, m_lineeditLogDate);
    setTabOrder(m_lineeditLogDate, m_lineeditLogLevel);
    setTabOrder(m_lineeditLogLevel, m_lineeditErrorNum);
    setTabOrder(m_lineeditErrorNum, m_texteditLogMessage);
    setTabOrder(m_texteditLogMessage, m_lineeditUser);
    setTabOrder(m_lineeditUser, m_buttonDeleteAll);
    setTabOrder(m_buttonDeleteAll, m_buttonDeleteByDate);
    setTabOrder(m_buttonDeleteByDate, m_buttonExportLog);
    setTabOrder(m_buttonExportLog, m_buttonClose);
}

void KHServerLog::languageChange() {
    setWindowTitle(tr("Log"));
    m_labelFilter->setText(tr("Log Filter:"));
    m_labelHas->setText(tr("has"));
    m_labelEntries->setText(tr("logged entries"));
    m_listviewLogs->setHeaderLabels(
        {tr("Date*"), tr("Level"), tr("Error #"), tr("Message"), tr("User")});
    m_groupSelectedLogEntry->setTitle(tr("Selected Log Entry"));
    m_labelLogDate->setText(tr("Log Date:"));
    m_labelLogMessage->setText(tr("<p align=\"center\">Log Message:</p>"));
    m_labelUser->setText(tr("User:"));
    m_labelLogLevel->setText(tr("Log Level:"));
    m_labelErrorNum->setText(tr("Error #:"));
    m_labelDescription->setText(tr("* The date is displayed in the local time of this computer."));
    m_buttonDeleteAll->setText(tr("&Delete All"));
    m_buttonDeleteAll->setShortcut(QKeySequence(tr("Alt+D")));
    m_buttonDeleteByDate->setText(tr("D&elete by Date"));
    m_buttonDeleteByDate->setShortcut(QKeySequence(tr("Alt+E")));
    m_buttonExportLog->setText(tr("Export Log"));
    m_buttonClose->setText(tr("&Close"));
    m_lineeditLogDate->clear();
    m_lineeditLogLevel->clear();
    m_lineeditErrorNum->clear();
    m_texteditLogMessage->clear();
}

KHDeleteLogByDate::KHDeleteLogByDate(QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? name : "KHDeleteLogByDate");
    setModal(modal);

    KHDeleteLogByDateLayout = new QVBoxLayout(this);
    KHDeleteLogByDateLayout->setObjectName("KHDeleteLogByDateLayout");
    KHDeleteLogByDateLayout->setContentsMargins(11, 11, 11, 11);
    KHDeleteLogByDateLayout->setSpacing(6);

    m_labelDeleteOlderThan = new QLabel(this);
    m_labelDeleteOlderThan->setObjectName("m_labelDeleteOlderThan");
    KHDeleteLogByDateLayout->addWidget(m_labelDeleteOlderThan);

    auto* dateRow = new QHBoxLayout();
    dateRow->setSpacing(6);
    m_datetimeDeleteOlderThan = new QDateTimeEdit(this);
    m_datetimeDeleteOlderThan->setObjectName("m_datetimeDeleteOlderThan");
    m_datetimeDeleteOlderThan->setMinimumWidth(200);
    dateRow->addWidget(m_datetimeDeleteOlderThan);
    dateRow->addItem(new QSpacerItem(20, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    KHDeleteLogByDateLayout->addLayout(dateRow);

    m_playoutOkCancel = new QHBoxLayout();
    m_playoutOkCancel->setObjectName("m_playoutOkCancel");
    m_playoutOkCancel->setSpacing(6);
    m_playoutOkCancel->addItem(
        new QSpacerItem(21, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonOk = new QPushButton(this);
    m_buttonOk->setObjectName("m_buttonOk");
    m_buttonOk->setAutoDefault(true);
    m_buttonOk->setDefault(true);
    m_playoutOkCancel->addWidget(m_buttonOk);
    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName("m_buttonCancel");
    m_buttonCancel->setAutoDefault(true);
    m_playoutOkCancel->addWidget(m_buttonCancel);
    KHDeleteLogByDateLayout->addLayout(m_playoutOkCancel);

    m_labelDeleteOlderThan->setBuddy(m_datetimeDeleteOlderThan);

    languageChange();
    resize(QSize(231, 105).expandedTo(minimumSizeHint()));

    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttonOk, &QPushButton::clicked, this, &QDialog::accept);
}

void KHDeleteLogByDate::languageChange() {
    setWindowTitle(tr("Delete by Date"));
    m_labelDeleteOlderThan->setText(tr("&Delete log entries older than:"));
    m_buttonOk->setText(tr("&OK"));
    m_buttonCancel->setText(tr("&Cancel"));
}
