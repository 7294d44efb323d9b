#include "ui/program/record_line.h"

#include <sys/stat.h>

#include <QEvent>
#include <QFile>

#include "ui/common/schedule_window.h"

using namespace tarvex;

namespace {

constexpr int POLL_MS = 1000;

// The journal's size and time of change together, to see that someone appended to it.
long long JournalStamp(const CRecord& record) {
    struct stat st {};
    if (::stat(record.JournalPath().c_str(), &st) != 0) {
        return 0;
    }
    return static_cast<long long>(st.st_size) * 1000003LL + st.st_mtim.tv_sec * 1000LL +
           st.st_mtim.tv_nsec / 1000000;
}

// "2026-12-31T04:30:00+01:00" as "2026-12-31 04:30:00".
QString ShownTime(const std::string& time) {
    QString text = QString::fromStdString(time.substr(0, 19));
    return text.replace(QLatin1Char('T'), QLatin1Char(' '));
}

}  // namespace

CTransferRecorder::CTransferRecorder(IScheduleWindow& window, QObject* parent)
    : QObject(parent), m_window(window) {}

void CTransferRecorder::OnProgress(const TransferProgress& progress) {
    m_count.Follow(progress);
    RecordOutcome outcome = RecordOutcome::Failed;
    switch (progress.event) {
        case TransferEvent::Started:
            // What goes out is the table as it stands now; an edit during the transfer is not
            // what the unit gets.
            m_sent = m_window.Schedule();
            m_address = m_window.UnitAddress();
            m_file = QFile::encodeName(m_window.ScheduleFileName()).toStdString();
            return;
        case TransferEvent::BlockSent:
        case TransferEvent::BlockResent:
        case TransferEvent::ControlResent:
        case TransferEvent::ClockSent:
            return;
        case TransferEvent::Completed:
            outcome = RecordOutcome::Completed;
            break;
        case TransferEvent::EndedEarly:
        case TransferEvent::Failed:
            outcome = RecordOutcome::Failed;
            break;
        case TransferEvent::Cancelled:
            outcome = RecordOutcome::Cancelled;
            break;
    }
    RecordEntry entry;
    entry.time = RecordTimeNow();
    entry.host = RecordHostName();
    entry.address = m_address;
    switch (m_count.Mode()) {
        case Download:
            entry.kind = RecordKind::Download;
            break;
        case ClockSet:
            entry.kind = RecordKind::ClockSet;
            break;
    }
    entry.outcome = outcome;
    entry.blocks = m_count.Blocks();
    entry.resends = m_count.Resends();
    if (entry.kind == RecordKind::Download) {
        entry.file = m_file;
        entry.sha256 = TableSha256(m_sent);
    }
    std::string error;
    const CRecord record(DefaultRecordDirectory());
    record.Append(entry, &m_sent, error);
    emit Recorded(QString::fromStdString(error));
}

CRecordLine::CRecordLine(IScheduleWindow& window, QWidget* parent)
    : QLabel(parent), m_window(window) {
    setObjectName(QStringLiteral("recordLine"));
    setAccessibleName(tr("下载记录"));
    setTextFormat(Qt::PlainText);
    // The line takes the room the page has; it never widens the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_poll.setInterval(POLL_MS);
    connect(&m_poll, &QTimer::timeout, this, &CRecordLine::RefreshIfChanged);
    KeepLineHeight();
}

void CRecordLine::KeepLineHeight() {
    // The line says nothing until the record is read, once the window is up; it is as tall as
    // its texts make it (the Chinese glyphs come from a taller font) from the start, so that
    // nothing on the page moves when the text comes. The line of a recorded download holds
    // every kind of character the line of none does (letters, digits, Chinese, full-width
    // punctuation), so its height is that of both.
    QLabel probe(tr("%1 上次完成的下载：%2，%3")
                     .arg(QStringLiteral("COM1"), ShownTime("2026-12-31T04:30:00+01:00"),
                          tr("与当前程序不同")));
    probe.setFont(font());
    setMinimumHeight(probe.sizeHint().height());
}

void CRecordLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        KeepLineHeight();
    }
}

void CRecordLine::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    m_readOnPaint = true;
    m_poll.start();
}

void CRecordLine::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (m_readOnPaint) {
        m_readOnPaint = false;
        // Reading the record (the whole journal, and a first hash that starts the crypto
        // library) waits until the line is on the screen, so that it never holds back the
        // window's first paint; the line says what it found a moment later.
        QTimer::singleShot(0, this, &CRecordLine::Refresh);
    }
}

void CRecordLine::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    m_poll.stop();
}

void CRecordLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Say(m_full);
}

void CRecordLine::Say(const QString& text) {
    m_full = text;
    setToolTip(text);
    setText(fontMetrics().elidedText(text, Qt::ElideRight, width()));
}

void CRecordLine::RefreshIfChanged() {
    const CRecord record(DefaultRecordDirectory());
    if (m_window.UnitAddress() != m_address || TableSha256(m_window.Schedule()) != m_tableSha ||
        JournalStamp(record) != m_journalStamp) {
        Refresh();
    }
}

void CRecordLine::Refresh() {
    const CRecord record(DefaultRecordDirectory());
    m_address = m_window.UnitAddress();
    m_tableSha = TableSha256(m_window.Schedule());
    m_journalStamp = JournalStamp(record);
    std::vector<std::string> warnings;  // a damaged line is only left out here
    const std::optional<RecordEntry> last =
        record.FindLastCompleted("", m_address, RecordKind::Download, warnings);
    const QString unit = QString::fromStdString(m_address);
    if (!last) {
        Say(tr("%1：记录中没有完成的下载").arg(unit));
        return;
    }
    const QString same = last->sha256 == m_tableSha ? tr("与当前程序相同") : tr("与当前程序不同");
    Say(tr("%1 上次完成的下载：%2，%3").arg(unit, ShownTime(last->time), same));
}
