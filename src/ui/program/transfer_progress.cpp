#include "ui/program/transfer_progress.h"

#include <algorithm>

#include <QBoxLayout>

#include "app/translator.h"
#include "link/frame.h"
#include "link/messages.h"
#include "link/transfer.h"
#include "schedule/program_table.h"
#include "ui/program/progress_parts.h"

using namespace tarvex;

namespace {

constexpr int BAR_BLOCKS = static_cast<int>(DOWNLOAD_BLOCKS);  // the bar's range, 0 to 40
// The widest resend count the bar is sized for; a longer storm still shows, cut short.
constexpr unsigned WIDEST_RESENDS = 99;
constexpr int BAR_PADDING = 24;  // room for the bar's frame around its text
// A fast line sends a block every 20 ms or so; the display is painted at most this often, its
// texts and value stay each step's.
constexpr int PAINT_PERIOD_MS = 100;

constexpr const char* PROGRESS_IDLE = QT_TRANSLATE_NOOP("CTransferProgress", "就绪");
constexpr const char* PROGRESS_CONNECTING = QT_TRANSLATE_NOOP("CTransferProgress", "联机…");
constexpr const char* PROGRESS_CLOCK = QT_TRANSLATE_NOOP("CTransferProgress", "校时…");
constexpr const char* PROGRESS_CANCELLED = QT_TRANSLATE_NOOP("CTransferProgress", "已取消");
constexpr const char* PROGRESS_DOWNLOAD_INCOMPLETE =
    QT_TRANSLATE_NOOP("CTransferProgress", "下载未完成");
constexpr const char* PROGRESS_CLOCK_INCOMPLETE =
    QT_TRANSLATE_NOOP("CTransferProgress", "校时未完成");
// After a download that did not complete: how far it got on the step line, and what the unit
// holds now on the bar, which has nothing else to show then. Together one sentence, split at its
// comma: the whole would not fit the classic window's width.
constexpr const char* UNFINISHED_AT_BLOCK = QT_TRANSLATE_NOOP("CTransferProgress", "%1：第%2/%3块");
constexpr const char* UNFINISHED_NO_BLOCK =
    QT_TRANSLATE_NOOP("CTransferProgress", "%1：还没有发送程序");
constexpr const char* UNIT_INCOMPLETE =
    QT_TRANSLATE_NOOP("CTransferProgress", "设备中的程序不完整");
constexpr const char* UNIT_UNCHANGED =
    QT_TRANSLATE_NOOP("CTransferProgress", "设备中的程序没有改变");

// "第2套程序 第3/10块": the program and block a download is sending.
QString BlockStep(unsigned program, unsigned block) {
    return QCoreApplication::translate("CTransferProgress", "第%1套程序 第%2/%3块")
        .arg(program)
        .arg(block)
        .arg(BLOCKS_PER_PROGRAM);
}

// "重新从第2套程序 第1块": the download went back to a block it had already passed; the command
// line's progress says it in the same words.
QString BackStep(unsigned program, unsigned block) {
    return QString::fromStdString(BackStepText(program, block, WindowLanguage()));
}

// Where block `block` of program `program` stands among the 40 of a download, 1 to 40.
int BlocksSoFar(unsigned program, unsigned block) {
    if (program < 1 || program > PROGRAM_COUNT || block > BLOCKS_PER_PROGRAM) {
        return 0;
    }
    return static_cast<int>((program - 1) * BLOCKS_PER_PROGRAM + block);
}

// The bar's own text: blocks out of 40, then the resends so far when there were any.
QString BarFormat(unsigned resends) {
    QString format = QStringLiteral("%v/%m");
    if (resends > 0) {
        format += QCoreApplication::translate("CTransferProgress", " 重发 %n 次", nullptr,
                                              static_cast<int>(resends));
    }
    return format;
}

}  // namespace

CTransferProgress::CTransferProgress(QWidget* parent) {
    m_text = new CStepLine(parent);
    m_text->setObjectName(QStringLiteral("downloadProgressText"));
    // No name of its own: assistive technology reads what the line shows, and the label announces
    // each new text only while it has none; what the line is for is its description.
    m_text->setAccessibleDescription(tr("下载进度"));
    const QStringList steps = StepTexts();
    int widestStep = 0;
    for (const QString& step : steps) {
        widestStep = std::max(widestStep, m_text->fontMetrics().horizontalAdvance(step));
    }
    // Painting its own background, the label repaints a new step's text without the controls
    // behind it being drawn again.
    m_text->setMinimumWidth(widestStep);
    m_text->setAutoFillBackground(true);
    m_text->SizeFor(steps + QStringList{m_idle});
    m_bar = new CStepBar(parent);
    m_bar->setObjectName(QStringLiteral("downloadProgress"));
    m_bar->setAccessibleName(tr("下载进度"));
    m_bar->setRange(0, BAR_BLOCKS);
    m_bar->setAlignment(Qt::AlignCenter);
    const QString widestBar = BarFormat(WIDEST_RESENDS)
                                  .replace(QStringLiteral("%v"), QString::number(BAR_BLOCKS))
                                  .replace(QStringLiteral("%m"), QString::number(BAR_BLOCKS));
    int widestBarText = 0;
    for (const QString& text : {widestBar, tr(UNIT_INCOMPLETE), tr(UNIT_UNCHANGED)}) {
        widestBarText = std::max(widestBarText, m_bar->fontMetrics().horizontalAdvance(text));
    }
    m_bar->setMinimumWidth(widestBarText + BAR_PADDING);
    m_paintPeriod.setSingleShot(true);
    m_paintPeriod.setInterval(PAINT_PERIOD_MS);
    QObject::connect(&m_paintPeriod, &QTimer::timeout, m_bar, [this] {
        if (m_held) {
            ReleaseHeld();
            m_paintPeriod.start();
        }
    });
    ShowIdle();
}

QVBoxLayout* CTransferProgress::MakeLayout() const {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(1);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    return layout;
}

void CTransferProgress::SetPaintPeriod(int milliseconds) {
    m_paintPeriod.setInterval(milliseconds);
}

QString CTransferProgress::IdleText() {
    return tr(PROGRESS_IDLE);
}

QStringList CTransferProgress::StepTexts() {
    return {BlockStep(PROGRAM_COUNT, BLOCKS_PER_PROGRAM),
            BackStep(PROGRAM_COUNT, BLOCKS_PER_PROGRAM),
            tr(PROGRESS_IDLE),
            tr(PROGRESS_CONNECTING),
            tr(PROGRESS_CLOCK),
            tr(PROGRESS_CANCELLED),
            tr(PROGRESS_DOWNLOAD_INCOMPLETE),
            tr(PROGRESS_CLOCK_INCOMPLETE),
            tr(UNFINISHED_AT_BLOCK)
                .arg(tr(PROGRESS_DOWNLOAD_INCOMPLETE))
                .arg(BAR_BLOCKS)
                .arg(BAR_BLOCKS),
            tr(UNFINISHED_NO_BLOCK).arg(tr(PROGRESS_DOWNLOAD_INCOMPLETE))};
}

void CTransferProgress::SetIdleText(const QString& text, bool idleNow) {
    if (text != m_idle) {
        m_text->SizeFor(StepTexts() + QStringList{text});
    }
    m_idle = text;
    if (idleNow) {
        ShowIdle();
    }
}

void CTransferProgress::ShowIdle() {
    m_resends = 0;
    ShowStep(m_idle, 0, false);
}

void CTransferProgress::ReleaseHeld() {
    m_held = false;
    m_text->Release();
    m_bar->Release();
}

void CTransferProgress::ShowStep(const QString& step, int blocks, bool counting, bool paintNow) {
    if (paintNow || !m_paintPeriod.isActive()) {
        if (m_held) {
            ReleaseHeld();
        }
        m_paintPeriod.start();
    } else if (!m_held) {
        // Painted more often than anyone could read them, the step line and the bar would cost
        // more than the rest of a download.
        m_held = true;
        m_text->Hold();
        m_bar->Hold();
    }
    m_bar->PrepareStep();
    m_text->setText(step);
    m_bar->setValue(blocks);
    // An idle bar or a clock set shows no block count; resends show whenever there were any.
    if (counting) {
        m_bar->setFormat(BarFormat(m_resends));
    } else {
        m_bar->setFormat(m_resends > 0 ? tr("重发 %n 次", nullptr, static_cast<int>(m_resends))
                                       : QString());
    }
}

void CTransferProgress::ShowUnfinished(const char* how) {
    m_resends = 0;
    if (m_blocksSent == 0) {
        ShowStep(tr(UNFINISHED_NO_BLOCK).arg(tr(how)), 0, false);
        m_bar->setFormat(tr(UNIT_UNCHANGED));
        return;
    }
    ShowStep(tr(UNFINISHED_AT_BLOCK).arg(tr(how)).arg(m_blocksSent).arg(BAR_BLOCKS), 0, false);
    m_bar->setFormat(tr(UNIT_INCOMPLETE));
}

void CTransferProgress::Follow(const TransferProgress& progress) {
    bool download = false;
    switch (progress.mode) {
        case Download:
            download = true;
            break;
        case ClockSet:
            break;
    }
    switch (progress.event) {
        case TransferEvent::Started:
            m_resends = 0;
            m_blocksSent = 0;
            ShowStep(tr(download ? PROGRESS_CONNECTING : PROGRESS_CLOCK), 0, download);
            return;
        case TransferEvent::ControlResent:
            ++m_resends;
            ShowStep(m_text->text(), m_bar->value(), download, false);
            return;
        case TransferEvent::ClockSent:
            ShowStep(tr(PROGRESS_CLOCK), 0, false);
            return;
        case TransferEvent::BlockResent:
            ++m_resends;
            [[fallthrough]];
        case TransferEvent::BlockSent:
            m_blocksSent = BlocksSoFar(progress.program, progress.block);
            ShowStep(progress.wentBack ? BackStep(progress.program, progress.block)
                                       : BlockStep(progress.program, progress.block),
                     m_blocksSent, true, false);
            return;
        case TransferEvent::Completed:
        case TransferEvent::Failed:
            ShowIdle();
            return;
        case TransferEvent::EndedEarly:
            // The unit ended it without a word; the page at least does not say all is well.
            if (download) {
                ShowUnfinished(PROGRESS_DOWNLOAD_INCOMPLETE);
                return;
            }
            m_resends = 0;
            ShowStep(tr(PROGRESS_CLOCK_INCOMPLETE), 0, false);
            return;
        case TransferEvent::Cancelled:
            if (download) {
                ShowUnfinished(PROGRESS_CANCELLED);
                return;
            }
            m_resends = 0;
            ShowStep(tr(PROGRESS_CANCELLED), 0, false);
            return;
    }
}
