/*
 * Builds the export dialog and runs the whole export inside the handler of the start button. For
 * each frame the player is moved, its picture goes to the writer, and pending events are
 * processed, so that cancelling or closing can set m_cancel or m_closed, which the loop reads
 * before the next frame. The writer is taken through StartVideo, WriteVideoFrame, CloseFrameInput
 * and FinishVideo in that order, or to Abort when a frame fails or the dialog is closed. SetTarget
 * has to come before the start, because the file names are read from the writer. m_exporting is
 * true while this runs and guards against a second start and against changes of size.
 */
#include "AviExportForm.h"

#include "CaptionRoom.h"
#include "image/CamImage.h"
#include "MessageBox.h"
#include "MJpegPlayer.h"
#include "NewFile.h"
#include "Opener.h"
#include "PlayerTexts.h"
#include "VistaFuncs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Only the limit of the input boxes; btnStartClick brings the numbers within the scene's real
// length.
constexpr int kMaxFrameNumber = 1000000000;

// The range has to be set before the value: a new QSpinBox runs from 0 to 99 and would cut a width
// of 640 down to 99. A value outside the given range is pulled to its nearer end. The parent owns
// the box.
QSpinBox *spin(QWidget *parent, const QString &name, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// The boxes made here start ticked.
QCheckBox *check(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

QComboBox *list(QWidget *parent, const QString &name, const QStringList &items, int current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

} // namespace

// The player is not owned, must outlive the dialog, and needs a picture already, since its size is
// read here for the first values.
TfrmAviExport::TfrmAviExport(TMJpegPlayer *player, QWidget *parent, TAviWriter_2::Options writerOptions)
    : QDialog(parent), m_player(player), m_writer(std::make_unique<TAviWriter_2>(std::move(writerOptions)))
{
    setObjectName(QStringLiteral("frmAviExport"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("Экспорт в AVI"));
    SetIconTitleFont(this);

    const TCamImage *bitmap = m_player->Bitmap();
    auto *frame = new QGroupBox(this);
    spnWidth = spin(frame, QStringLiteral("spnWidth"), 4, 10000, bitmap->Width());
    spnHeight = spin(frame, QStringLiteral("spnHeight"), 4, 10000, bitmap->Height());
    // 50 ms a frame makes 20 frames a second.
    spnFrameTime = spin(frame, QStringLiteral("spnFrameTime"), 5, 10000, 50);
    // The items stand in the order of kDepths, because cboxPixelFormatChange uses the index for
    // both; index 3 is 24 bits.
    cboxPixelFormat = list(frame, QStringLiteral("cboxPixelFormat"),
                           {QStringLiteral("  1 Bit "), QStringLiteral("  4 Bit  "), QStringLiteral("  8 Bit"),
                            QStringLiteral("24 Bit"), QStringLiteral("32 Bit")},
                           3);
    cboxCodec = new QComboBox(frame);
    cboxCodec->setObjectName(QStringLiteral("cboxCodec"));
    // The order is that of kQualities; index 2, "High", stands for 8000.
    cboxQuality = list(frame, QStringLiteral("cboxQuality"),
                       {QStringLiteral("Highest"), QStringLiteral("Very High"), QStringLiteral("High"),
                        QStringLiteral("Medium"), QStringLiteral("Low")},
                       2);
    btnCompressOptions = new QPushButton(QStringLiteral("Параметры сжатия"), frame);
    btnCompressOptions->setObjectName(QStringLiteral("btnCompressOptions"));
    // The range offered first runs from the frame now shown to the end of the scene.
    spnedtStartFrame = spin(frame, QStringLiteral("spnedtStartFrame"), 1, kMaxFrameNumber, m_player->Position());
    spnedtEndFrame = spin(frame, QStringLiteral("spnedtEndFrame"), 1, kMaxFrameNumber, m_player->NumFrames());
    cbxOnFly = check(frame, QStringLiteral("cbxOnFly"), QStringLiteral("Компрессия \"на лету\""));
    cbxScale = check(frame, QStringLiteral("cbxScale"), QStringLiteral("Масштабировать кадры"));
    cbxShow = check(frame, QStringLiteral("cbxShow"), QStringLiteral("Просмотреть после осуществления сжатия"));
    lblProgress = new QLabel(Text(PlayerText::ExportProgress), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The upper end is at least 1, because QProgressBar takes the range 0..0 as a request for its
    // endless busy display.
    ProgressBar->setRange(0, qMax(1, m_player->NumFrames()));
    ProgressBar->setValue(0);
    btnStart = new QPushButton(QStringLiteral("Старт"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(frame);
    int row = 0;
    // Uses and advances the shared `row`; the rows without a label below advance it themselves, so
    // the order of these calls is the order on screen.
    const auto addRow = [&](const QString &label, QWidget *field) {
        grid->addWidget(new QLabel(label, frame), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(QStringLiteral("Ширина:"), spnWidth);
    addRow(QStringLiteral("Высота:"), spnHeight);
    addRow(QStringLiteral("Пауза (мсек)"), spnFrameTime);
    addRow(QStringLiteral("Глубина цвета"), cboxPixelFormat);
    addRow(QStringLiteral("Программа сжатия:"), cboxCodec);
    addRow(QStringLiteral("Качество:"), cboxQuality);
    grid->addWidget(btnCompressOptions, row++, 1);
    addRow(QStringLiteral("Номер начального кадра:"), spnedtStartFrame);
    addRow(QStringLiteral("Номер конечного кадра:"), spnedtEndFrame);
    grid->addWidget(cbxOnFly, row++, 0, 1, 2);
    grid->addWidget(cbxScale, row++, 0, 1, 2);
    grid->addWidget(cbxShow, row++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(lblProgress);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);

    // The writer needs the size before fillCompressors asks it for the list, as the list depends
    // on it.
    m_writer->Width = spnWidth->value();
    m_writer->Height = spnHeight->value();
    m_writer->FrameTime = spnFrameTime->value();
    m_writer->SetVideoQuality(kQualities[cboxQuality->currentIndex()]);
    fillCompressors();

    // Connected only after the first values are in place, so that filling the boxes runs none of
    // the handlers.
    connect(cboxCodec, &QComboBox::currentIndexChanged, this, &TfrmAviExport::cboxCodecChange);
    connect(cboxQuality, &QComboBox::currentIndexChanged, this, &TfrmAviExport::cboxQualityChange);
    connect(cboxPixelFormat, &QComboBox::currentIndexChanged, this, &TfrmAviExport::cboxPixelFormatChange);
    connect(btnCompressOptions, &QPushButton::clicked, this, &TfrmAviExport::btnCompressOptionsClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmAviExport::btnStartClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAviExport::btnCancelClick);
    // The compressors on offer are those that open for the frame size: a new size may change them.
    for (QSpinBox *box : {spnWidth, spnHeight, spnFrameTime}) {
        // editingFinished comes on Enter or when the box loses focus, not with each key, so the
        // list is not rebuilt for half-typed numbers.
        connect(box, &QSpinBox::editingFinished, this, [this] {
            // setLocked leaves these boxes enabled during an export, so this test is what keeps
            // the writer's size from changing in the middle of a file.
            if (m_exporting)
                return;
            m_writer->Width = spnWidth->value();
            m_writer->Height = spnHeight->value();
            m_writer->FrameTime = spnFrameTime->value();
            fillCompressors();
        });
    }
}

TfrmAviExport::~TfrmAviExport() = default;

// For "/video/a.avi" the last slash is at 6: the folder is "/video/", the temporary file
// "/video/~AWTempa.avi", and the caption ends in "a.avi". Without a slash lastIndexOf gives -1,
// the folder part is empty and the whole text is the name. The temporary file thus lies in the
// target's own folder.
void TfrmAviExport::SetTarget(const QString &fileName)
{
    m_writer->FileName = fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    m_writer->WorkFileName = fileName.left(slash + 1) + QStringLiteral("~AWTemp") + fileName.mid(slash + 1);
    setWindowTitle(Text(PlayerText::ExportCaption) + fileName.mid(slash + 1));
}

// Asks the writer for the list again and keeps the chosen entry if it is still there.
void TfrmAviExport::fillCompressors()
{
    const QString current = cboxCodec->currentText();
    // Clearing and refilling change the current index; without the blocker cboxCodecChange would
    // run in between, choose other compressors and perhaps show an error.
    const QSignalBlocker blocker(cboxCodec);
    cboxCodec->clear();
    cboxCodec->addItems(m_writer->ListVideoCompressors());
    // findText gives -1 for a name no longer listed, and qMax turns that into 0, the entry that
    // stands for no compressor.
    const int kept = current.isEmpty() ? 0 : qMax(0, cboxCodec->findText(current));
    cboxCodec->setCurrentIndex(kept);
    // The list names the compressor in use: one that fell out of it is no longer chosen.
    QString error;
    // The first four characters of an entry are the code the writer is given, so entries have to
    // begin with it; entry 0 is passed as an empty text. A refusal falls back to entry 0 without a
    // message, since the user did not pick anything here.
    if (!m_writer->ChooseCompressor(kept == 0 ? QString() : cboxCodec->currentText().left(4), &error)) {
        cboxCodec->setCurrentIndex(0);
        m_writer->ChooseCompressor(QString());
    }
}

void TfrmAviExport::cboxCodecChange()
{
    const int index = cboxCodec->currentIndex();
    QString error;
    // Index -1, an empty list, is treated like entry 0.
    if (m_writer->ChooseCompressor(index <= 0 ? QString() : cboxCodec->currentText().left(4), &error))
        return;
    MessageBox::Show(this, error, Text(PlayerText::ErrorCaption), MessageBox::Icon::Error, MessageBox::Buttons::Ok);
    // Going back to the first entry must not run this handler again.
    const QSignalBlocker blocker(cboxCodec);
    cboxCodec->setCurrentIndex(0);
}

void TfrmAviExport::cboxQualityChange()
{
    const int index = cboxQuality->currentIndex();
    // A combo box reports -1 when nothing is selected. Index 3, "Medium", sets 6000.
    if (index >= 0 && index < int(std::size(kQualities)))
        m_writer->SetVideoQuality(kQualities[index]);
}

void TfrmAviExport::cboxPixelFormatChange()
{
    const int index = cboxPixelFormat->currentIndex();
    if (index >= 0 && index < int(std::size(kDepths)))
        m_writer->SetPixelFormat(kDepths[index]);
    // The list is asked for again at the new depth, and a choice the writer now refuses is
    // dropped.
    fillCompressors();
}

void TfrmAviExport::btnCompressOptionsClick()
{
    // Entry 0 is no compressor and so has nothing to set up.
    if (cboxCodec->currentIndex() > 0)
        ShowCompressorSetup(*m_writer, this, setupDialogRun);
}

// btnCancel stays enabled so that an export can be stopped. The other fields stay enabled as well:
// their values are read before the first frame, except cbxShow, which is read at the end, so
// changing it during the export still counts.
void TfrmAviExport::setLocked(bool locked)
{
    btnStart->setEnabled(!locked);
    for (QWidget *control : {static_cast<QWidget *>(cboxCodec), static_cast<QWidget *>(cboxQuality),
                             static_cast<QWidget *>(cboxPixelFormat), static_cast<QWidget *>(btnCompressOptions)})
        control->setEnabled(!locked);
}

void TfrmAviExport::showPlain(const QString &text)
{
    MessageBox::Show(this, text, QCoreApplication::applicationName(), MessageBox::Icon::None, MessageBox::Buttons::Ok);
}

void TfrmAviExport::btnStartClick()
{
    // Events are processed during the export and this method is public, so a second call can
    // arrive while the first is still running.
    if (m_exporting)
        return;
    // Clears what an earlier run left behind; WasCancelled would otherwise still report that one.
    m_cancel = false;
    m_closed = false;
    const QString target = m_writer->FileName;
    // Asked before anything is changed: any answer but Yes leaves the player and the writer as
    // they were.
    if (PathTaken(target)
        && MessageBox::Show(this, Text(PlayerText::ExportReplace), Text(PlayerText::WarningCaption),
                            MessageBox::Icon::Warning, MessageBox::Buttons::YesNo)
            != MessageBox::Answer::Yes)
        return;
    // Playback has to stop, because the loop below moves the position itself and exports whatever
    // picture the player then holds.
    m_player->Stop();
    // Read again here, since a box passes its value on only with editingFinished, and the two
    // options below are set nowhere else in the dialog.
    m_writer->Width = spnWidth->value();
    m_writer->Height = spnHeight->value();
    m_writer->FrameTime = spnFrameTime->value();
    m_writer->Stretch = cbxScale->isChecked();
    m_writer->CompressWhileAdding = cbxOnFly->isChecked();

    const int count = m_player->NumFrames();
    m_exporting = true;
    setLocked(true);
    // From here on every way out has to call end(), or the controls stay locked and m_exporting
    // turns down each later start.
    const auto end = [this] {
        m_exporting = false;
        setLocked(false);
    };
    ProgressBar->setRange(0, qMax(1, count));
    ProgressBar->setValue(1);
    lblProgress->setText(Text(PlayerText::ExportInitialising));
    // No events are processed until the first frame is written, so the label has to be painted at
    // once to be seen.
    lblProgress->repaint();

    QString error;
    if (!m_writer->StartVideo(&error)) {
        showPlain(Text(PlayerText::ExportStartFailed));
        end();
        return;
    }
    lblProgress->setText(Text(PlayerText::ExportAdding));
    // With 100 frames, a start of 500 becomes 100. The inner qMax keeps the upper bound from
    // falling below the lower one, which qBound requires.
    int first = qBound(1, spnedtStartFrame->value(), qMax(1, count));
    int last = qBound(1, spnedtEndFrame->value(), qMax(1, count));
    // Numbers entered the wrong way round, such as 80 to 20, export 20 to 80, in forward order.
    if (last < first)
        std::swap(first, last);
    // The flags are looked at between frames only, so a frame once begun is written whole.
    for (int i = first; i <= last && !m_cancel && !m_closed; ++i) {
        // Bitmap() is the picture at the current position, so the position has to be set before
        // the write.
        m_player->SetPosition(i);
        if (!m_writer->WriteVideoFrame(*m_player->Bitmap(), &error)) {
            m_writer->Abort();
            showPlain(Text(PlayerText::ExportFrameFailed));
            end();
            return;
        }
        if (afterFrame)
            afterFrame(i);
        // Both displays show the frame's number in the scene, not the number of frames written:
        // exporting 20 to 80 of 100 starts at 20.
        lblProgress->setText(Text(PlayerText::ExportAddingFrame).arg(i).arg(count));
        ProgressBar->setValue(i);
        // Lets the clicks on cancel and close through; without it the window would freeze and
        // neither flag could change before the last frame.
        QApplication::processEvents();
    }
    // Tested ahead of the normal ending, so closing wins over cancelling. It also holds when the
    // dialog is closed just after the last frame: the file is dropped although all frames were
    // written.
    if (m_closed) {
        // The dialog was closed in the middle: nothing of the unfinished file stays.
        m_writer->Abort();
        end();
        return;
    }
    // A cancelled run comes through here too and is finished like a full one, only with fewer
    // frames.
    m_writer->CloseFrameInput();
    lblProgress->setText(Text(PlayerText::ExportWriting));
    lblProgress->repaint();
    if (!m_writer->FinishVideo(&error)) {
        showPlain(Text(PlayerText::ExportFinishFailed));
        end();
        return;
    }
    lblProgress->setText(Text(PlayerText::ExportDone));
    ProgressBar->setValue(0);
    end();
    // After a cancel the dialog is already accepted and the file is not opened. With the box
    // unticked the dialog stays open, ready for another export.
    if (cbxShow->isChecked() && !m_cancel) {
        Opener::current().OpenDocument(target);
        accept();
    }
}

// Ends in accept() like a successful export, so only WasCancelled tells the two apart. During an
// export the dialog is hidden at once while btnStartClick still has the file to finish, so the
// object has to live until that returns.
void TfrmAviExport::btnCancelClick()
{
    m_cancel = true;
    accept();
}

void TfrmAviExport::reject()
{
    // Escape and the window's close button end up here. The flag makes the export loop, still
    // running further up the stack, abort the file once control returns to it.
    if (m_exporting)
        m_closed = true;
    QDialog::reject();
}

// Returns true once the dialog is confirmed, even if the writer then refuses some of the values;
// false when there are no settings or the user cancels.
bool ShowCompressorSetup(TAviWriter_2 &writer, QWidget *parent, const std::function<bool(QDialog &dialog)> &run)
{
    const QList<TAviWriter_2::CompressorOption> options = writer.CompressorOptions();
    if (options.isEmpty())
        return false;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgCompressorSetup"));
    dialog.setWindowTitle(writer.CompressorEncoder());
    auto *table = new QTableWidget(int(options.size()), 2, &dialog);
    table->setObjectName(QStringLiteral("tblOptions"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setHorizontalHeaderLabels({QString(), QString()});
    table->horizontalHeader()->hide();
    for (int row = 0; row < options.size(); ++row) {
        auto *name = new QTableWidgetItem(options[row].name);
        // Without the editable flag the name is only for reading; the value beside it keeps the
        // default flags and can be edited.
        name->setFlags(Qt::ItemIsEnabled);
        name->setToolTip(options[row].help);
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(options[row].value));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(420, 320);
    // The dialog is a local object and stays alive after closing, so the table can still be read
    // below. An empty `run` means the usual modal loop.
    const bool confirmed = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        return false;
    for (int row = 0; row < options.size(); ++row) {
        const QString value = table->item(row, 1)->text();
        // Rows match `options` by index, and only values that differ from those shown at opening
        // are sent to the writer.
        if (value == options[row].value)
            continue;
        QString error;
        // A refused value is reported and the loop goes on: if the second of three changes fails,
        // the first and third are still passed on.
        if (!writer.SetCompressorOption(options[row].name, value, &error))
            MessageBox::Show(parent, options[row].name + QStringLiteral(": ") + error, Text(PlayerText::ErrorCaption),
                             MessageBox::Icon::Error, MessageBox::Buttons::Ok);
    }
    return true;
}
