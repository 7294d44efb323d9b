/*
 * Words the clock page's status line from the transfer's progress reports. Follow drops reports of
 * downloads, counts resends itself and hands one finished sentence to Show for each event that
 * changes the line. The count starts again with Started, so a run's reports must arrive in order
 * for it to be right.
 */
#include "ui/clock/clock_status.h"

#include <QBoxLayout>
#include <QLabel>

#include "link/transfer.h"

using namespace tarvex;

namespace {

// Monday comes first, matching weekday bytes 1 to 7 less one. The texts are only marked for
// translation here; ClockText looks them up at each call, in the language then installed.
const char* const WEEKDAYS[] = {
    QT_TRANSLATE_NOOP("CClockStatus", "星期一"), QT_TRANSLATE_NOOP("CClockStatus", "星期二"),
    QT_TRANSLATE_NOOP("CClockStatus", "星期三"), QT_TRANSLATE_NOOP("CClockStatus", "星期四"),
    QT_TRANSLATE_NOOP("CClockStatus", "星期五"), QT_TRANSLATE_NOOP("CClockStatus", "星期六"),
    QT_TRANSLATE_NOOP("CClockStatus", "星期日")};

// "2026-12-31 16:20:05 星期四": the clock bytes as the unit reads them.
QString ClockText(const ClockBytes& clock) {
    QString text = QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", 2000u + clock[0],
                                     unsigned{clock[1]}, unsigned{clock[2]}, unsigned{clock[3]},
                                     unsigned{clock[4]}, unsigned{clock[5]});
    // Keeps the index inside WEEKDAYS. With any other weekday byte the date and time are shown
    // alone.
    if (clock[6] >= 1 && clock[6] <= 7) {
        text +=
            QLatin1Char(' ') + QCoreApplication::translate("CClockStatus", WEEKDAYS[clock[6] - 1]);
    }
    return text;
}

}  // namespace

CClockStatus::CClockStatus(QWidget* parent) {
    // A row of its own: the page's own labels each name the control beside them, this one names
    // none.
    m_line = new QWidget(parent);
    m_line->setObjectName(QStringLiteral("clockStatusLine"));
    auto* row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(m_line);
    row->addWidget(m_label);
    m_label->setObjectName(QStringLiteral("clockStatus"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setAccessibleName(tr("校时状态"));
}

void CClockStatus::Show(const QString& text) {
    m_label->setText(text);
    m_label->setAccessibleDescription(text);
}

void CClockStatus::Follow(const TransferProgress& progress) {
    switch (progress.mode) {
        case ClockSet:
            break;
        case Download:
            return;
    }
    // An all-zero clock is taken to mean that no time has gone out yet; a real one has at least
    // month 1.
    const bool clockSent = progress.clock != ClockBytes{};
    // Holds the count from before this event, and is empty at zero so that a smooth run shows no
    // brackets.
    const QString resends = m_resends > 0 ? tr("（重发 %1 次）").arg(m_resends) : QString();
    switch (progress.event) {
        case TransferEvent::Started:
            m_resends = 0;
            Show(tr("正在校时：联机…"));
            return;
        case TransferEvent::ClockSent:
            Show(tr("正在校时：已发送 %1%2").arg(ClockText(progress.clock), resends));
            return;
        case TransferEvent::ControlResent:
        case TransferEvent::BlockResent: {
            // Counted before the text is made, so `resends` above is one behind here: after two
            // earlier resends it says 2 and `again` says 3. Whether the clock has gone out decides
            // if the line shows the time or still says it is connecting.
            ++m_resends;
            const QString again = tr("（重发 %1 次）").arg(m_resends);
            Show(clockSent ? tr("正在校时：已发送 %1%2").arg(ClockText(progress.clock), again)
                           : tr("正在校时：联机…%1").arg(again));
            return;
        }
        case TransferEvent::BlockSent:
            return;
        case TransferEvent::Completed:
            Show(tr("校时完成：设备时间已设为 %1").arg(ClockText(progress.clock)));
            return;
        case TransferEvent::EndedEarly:
        case TransferEvent::Failed:
            // After a cut frame or the resends ran out the unit may or may not have the clock;
            // after its own end out of turn it has not.
            Show(progress.event == TransferEvent::Failed
                     ? tr("校时未完成：设备没有确认%1").arg(resends)
                     : tr("校时未完成：设备提前结束了校时"));
            return;
        case TransferEvent::Cancelled:
            Show(tr("校时已取消"));
            return;
    }
}
