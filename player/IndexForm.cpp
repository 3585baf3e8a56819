#include "IndexForm.h"

#include "CaptionRoom.h"
#include "PlayerTexts.h"
#include "VistaFuncs.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace {

// The counter follows the worker at this pace rather than once per picture, which could flood the
// window with thousands of updates a second.
constexpr int kCounterIntervalMs = 50;

QLabel *centredLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TfrmIndex::TfrmIndex(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_counter(new QTimer(this))
{
    setObjectName(QStringLiteral("frmIndex"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(Text(PlayerText::RebuildCaption));
    SetIconTitleFont(this);
    lblIndex1 = centredLabel(this, QStringLiteral("lblIndex1"), Text(PlayerText::RebuildPleaseWait));
    QFont bold = lblIndex1->font();
    bold.setBold(true);
    lblIndex1->setFont(bold);
    lblIndex2 = centredLabel(this, QStringLiteral("lblIndex2"), Text(PlayerText::RebuildRunning));
    lblIndex3 = centredLabel(this, QStringLiteral("lblIndex3"), Text(PlayerText::RebuildCounterStart));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblIndex1);
    layout->addWidget(lblIndex2);
    layout->addWidget(lblIndex3);
    setFixedSize(300, 90);
    setModal(true);
    m_counter->setInterval(kCounterIntervalMs);
    connect(m_counter, &QTimer::timeout, this, &TfrmIndex::showCount);
}

TfrmIndex::~TfrmIndex() = default;

IndexRebuild::Result TfrmIndex::RebuildIndex(const QString &dataFileName, const IndexRebuild::Options &options)
{
    if (m_rebuild)
        return IndexRebuild::Result::Failed;
    m_rebuild = std::make_unique<IndexRebuild>(dataFileName, options);
    m_done = false;
    IndexRebuild::Result result = IndexRebuild::Result::Failed;
    std::thread worker([this, &result] {
        result = m_rebuild->Run();
        QMetaObject::invokeMethod(this, [this] {
            m_done = true;
            accept();
        }, Qt::QueuedConnection);
    });
    m_counter->start();
    exec();
    // The window only closes once the worker has reported; the join is then immediate.
    worker.join();
    m_counter->stop();
    showCount();
    m_rebuild.reset();
    return result;
}

void TfrmIndex::Cancel()
{
    if (m_rebuild)
        m_rebuild->Cancel();
}

void TfrmIndex::reject()
{
    // Escape and the window's close request do not end the rebuild: only its end closes the window.
    if (m_done)
        QDialog::reject();
}

void TfrmIndex::showCount()
{
    if (!m_rebuild || m_rebuild->Count() == 0)
        return;
    lblIndex3->setText(Text(PlayerText::RebuildCounter).arg(m_rebuild->Count()));
}
