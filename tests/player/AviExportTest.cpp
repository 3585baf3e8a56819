/*
 * Runs the AVI export dialog over a short recorded scene and judges it by its controls, by the
 * file it writes and by what is left in the output folder. An export runs to its end inside the
 * start button's handler, so a test can act during it only through the hook called after a frame,
 * which records pictures, cancels or closes the dialog. Questions and error messages are answered
 * from a queue filled before the step that asks. The last test comes in through the main window's
 * action instead, with the file choice scripted and the dialog handed to a function.
 */
#include "AviExportForm.h"
#include "AviProbe.h"
#include "FakeMessageBox.h"
#include "MainFormFixture.h"
#include "PlayerFixture.h"
#include "PlayerTexts.h"
#include "Printers.h"
#include "RecordingOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using avitest::DecodesWhole;
using avitest::ProbeFile;
using playertest::PictureNumber;

namespace {

class AviExportTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        std::vector<playertest::RecordedFrame> frames;
        // Ten frames numbered from 1, with times 0, 40 and so on up to 360.
        for (int i = 1; i <= 10; ++i)
            frames.emplace_back(i, (i - 1) * 40);
        ASSERT_TRUE(player->Open(playertest::WriteScene(dir.filePath(QStringLiteral("scene")), QStringLiteral("s"), frames)));
        // The target folder is apart from the scene, so listing it shows only what an export left
        // there.
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
    }

    // Gives a dialog with its target set and viewing switched off, so a finished video is opened
    // only in tests that ask for it.
    std::unique_ptr<TfrmAviExport> dialog(const QString &name, TAviWriter_2::Options options = {})
    {
        auto d = std::make_unique<TfrmAviExport>(player.get(), nullptr, std::move(options));
        d->SetTarget(target(name));
        d->cbxShow->setChecked(false);
        // The number is read from the picture the player holds, not from the frame index passed
        // in, so a wrong picture under a right index is noticed.
        d->afterFrame = [this, raw = d.get()](int) { exported << PictureNumber(*player->Bitmap()); };
        return d;
    }
    QString target(const QString &name) const { return dir.filePath(QStringLiteral("out/") + name); }
    // Names that begin with a dot are left out unless Hidden is given, and a leftover file of that
    // kind should be seen too.
    QStringList outFiles() const { return QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }

    // Grows over all exports of one test, so a test that runs several must clear it before each.
    QList<int> exported;
    FakeMessageBox boxes;
};

TEST_F(AviExportTest, ControlsTheirDefaultsAndLimits)
{
    // Moving off the first frame shows where the range comes from: the start box takes the
    // position, 4, and the end box the last frame, 10.
    player->SetPosition(4);
    auto d = dialog(QStringLiteral("out.avi"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Экспорт в out.avi"));
    EXPECT_EQ(d->Writer().WorkFileName, target(QStringLiteral("~AWTempout.avi")));
    // The limits of the two frame boxes are far wider than the ten frames of the scene, so the
    // boxes alone do not keep a range inside it.
    const struct { QSpinBox *box; int value, minimum, maximum; } spins[] = {
        {d->spnWidth, 64, 4, 10000}, {d->spnHeight, 48, 4, 10000}, {d->spnFrameTime, 50, 5, 10000},
        {d->spnedtStartFrame, 4, 1, 1000000000}, {d->spnedtEndFrame, 10, 1, 1000000000},
    };
    for (const auto &s : spins) {
        EXPECT_EQ(s.box->value(), s.value) << s.box->objectName().toStdString();
        EXPECT_EQ(s.box->minimum(), s.minimum) << s.box->objectName().toStdString();
        EXPECT_EQ(s.box->maximum(), s.maximum) << s.box->objectName().toStdString();
    }
    QStringList depths, qualities;
    for (int i = 0; i < d->cboxPixelFormat->count(); ++i)
        depths << d->cboxPixelFormat->itemText(i);
    for (int i = 0; i < d->cboxQuality->count(); ++i)
        qualities << d->cboxQuality->itemText(i);
    EXPECT_EQ(depths, (QStringList{QStringLiteral("  1 Bit "), QStringLiteral("  4 Bit  "), QStringLiteral("  8 Bit"),
                                   QStringLiteral("24 Bit"), QStringLiteral("32 Bit")}));
    EXPECT_EQ(d->cboxPixelFormat->currentText(), QStringLiteral("24 Bit"));
    EXPECT_EQ(qualities, (QStringList{QStringLiteral("Highest"), QStringLiteral("Very High"), QStringLiteral("High"),
                                      QStringLiteral("Medium"), QStringLiteral("Low")}));
    EXPECT_EQ(d->cboxQuality->currentText(), QStringLiteral("High"));
    EXPECT_EQ(d->Writer().VideoQuality(), 8000);
    d->cboxQuality->setCurrentIndex(0);
    EXPECT_EQ(d->Writer().VideoQuality(), 10000);
    EXPECT_EQ(d->cboxCodec->itemText(0), QStringLiteral("No Compression"));
    EXPECT_EQ(d->cboxCodec->currentIndex(), 0);
    // Entry 0 is "No Compression", so MJPG must be at 1 or later; findText gives -1 when it is
    // missing.
    EXPECT_GE(d->cboxCodec->findText(QStringLiteral("MJPG mjpeg")), 1);
    EXPECT_EQ(d->cbxOnFly->text(), QStringLiteral("Компрессия \"на лету\""));
    for (QCheckBox *box : {d->cbxOnFly, d->cbxScale})
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(d->cbxScale->text(), QStringLiteral("Масштабировать кадры"));
    EXPECT_EQ(d->cbxShow->text(), QStringLiteral("Просмотреть после осуществления сжатия"));
    EXPECT_EQ(d->lblProgress->text(), QStringLiteral("Ход выполнения:"));
    EXPECT_EQ(d->btnStart->text(), QStringLiteral("Старт"));
    EXPECT_TRUE(d->btnStart->isDefault());
    EXPECT_EQ(d->btnCancel->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(d->btnCompressOptions->text(), QStringLiteral("Параметры сжатия"));
    // A spin box pulls a value to its nearest limit instead of refusing it: 1 becomes 5, and 20000
    // below becomes 10000.
    d->spnFrameTime->setValue(1);
    EXPECT_EQ(d->spnFrameTime->value(), 5);
    d->spnWidth->setValue(20000);
    EXPECT_EQ(d->spnWidth->value(), 10000);
}

TEST_F(AviExportTest, TheRangeIsHeldToTheSceneAndPutInOrder)
{
    // The 0 already turns into 1 in the spin box, whose minimum is 1. The range 9 to 4 is swapped
    // to 4 to 9, and 99 is cut to the last frame, 10.
    const struct { int start, end; QList<int> frames; } cases[] = {
        {0, 3, {1, 2, 3}}, {9, 4, {4, 5, 6, 7, 8, 9}}, {8, 99, {8, 9, 10}},
    };
    for (const auto &c : cases) {
        exported.clear();
        auto d = dialog(QStringLiteral("range.avi"));
        d->spnedtStartFrame->setValue(c.start);
        d->spnedtEndFrame->setValue(c.end);
        d->spnFrameTime->setValue(40);
        boxes.Answer(MessageBox::Answer::Yes);  // the second and third replace the first video
        d->btnStartClick();
        EXPECT_EQ(exported, c.frames) << c.start << ".." << c.end;
        const avitest::Probe probe = ProbeFile(target(QStringLiteral("range.avi")));
        EXPECT_EQ(probe.frames, c.frames.size());
        // 40 ms a frame gives 1000 / 40 = 25 frames a second.
        EXPECT_EQ(probe.frameRate, QStringLiteral("25/1"));
        EXPECT_EQ(d->lblProgress->text(), QStringLiteral("Ход выполнения: Готово!"));
        EXPECT_EQ(d->ProgressBar->value(), 0);
        EXPECT_TRUE(d->btnStart->isEnabled());
    }
    // Three answers were queued but only two questions came: the first round found no file to
    // replace, so one answer is still waiting at the end.
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("Файл существует, заменить?"));
    EXPECT_EQ(boxes.Requests()[0].icon, MessageBox::Icon::Warning);
    EXPECT_EQ(boxes.Requests()[0].buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("range.avi")});
}

TEST_F(AviExportTest, MjpegFromTheWorkFileShownWhenDone)
{
    RecordingOpener opener;
    auto d = dialog(QStringLiteral("show.avi"));
    d->cbxShow->setChecked(true);
    // The only export here with this box cleared; the others run with its default, checked.
    d->cbxOnFly->setChecked(false);
    d->spnedtStartFrame->setValue(1);
    d->cboxCodec->setCurrentIndex(d->cboxCodec->findText(QStringLiteral("MJPG mjpeg")));
    EXPECT_EQ(d->Writer().Compressor(), QStringLiteral("MJPG"));
    bool locked = false;
    // This replaces the recording hook from dialog(), so exported stays empty. The lock has to be
    // looked at from here, because the controls are free again once the handler returns.
    d->afterFrame = [&](int) {
        locked = !d->btnStart->isEnabled() && !d->cboxCodec->isEnabled() && !d->cboxQuality->isEnabled()
            && !d->cboxPixelFormat->isEnabled();
    };
    d->btnStartClick();
    EXPECT_TRUE(locked);
    const avitest::Probe probe = ProbeFile(target(QStringLiteral("show.avi")));
    EXPECT_EQ(probe.codecTag, QStringLiteral("MJPG"));
    EXPECT_EQ(probe.frames, 10);
    // The frame time is still the default 50 ms, so the rate is 1000 / 50 = 20 and ten frames last
    // 10 * 0.05 = 0.5 s.
    EXPECT_EQ(probe.frameRate, QStringLiteral("20/1"));
    EXPECT_NEAR(probe.duration, 0.5, 0.0005);
    EXPECT_TRUE(DecodesWhole(target(QStringLiteral("show.avi"))));
    EXPECT_EQ(opener.calls, QStringList{QStringLiteral("document ") + target(QStringLiteral("show.avi"))});
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("show.avi")});
}

TEST_F(AviExportTest, ACancelFinishesTheFramesWrittenSoFar)
{
    RecordingOpener opener;
    auto d = dialog(QStringLiteral("cancel.avi"));
    d->cbxShow->setChecked(true);
    d->spnedtStartFrame->setValue(1);
    // The click arrives while the start handler is still running. The export stops after frame 3,
    // and those three frames become a complete video under the target name.
    d->afterFrame = [&](int frame) {
        if (frame == 3)
            d->btnCancel->click();
    };
    // Without this the visibility check below would hold even if the cancel closed nothing.
    d->show();
    d->btnStartClick();
    EXPECT_EQ(ProbeFile(target(QStringLiteral("cancel.avi"))).frames, 3);
    EXPECT_TRUE(DecodesWhole(target(QStringLiteral("cancel.avi"))));
    // Viewing was switched on, but a cancelled export does not open its file.
    EXPECT_TRUE(opener.calls.isEmpty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("cancel.avi")});
}

TEST_F(AviExportTest, ClosingTheDialogOrAFailureKeepsTheEarlierTarget)
{
    // The content need not be a video: it only has to be found unchanged after all the unfinished
    // exports below.
    playertest::WriteAll(target(QStringLiteral("kept.avi")), "earlier");
    {
        // "No" to replacing changes nothing.
        auto d = dialog(QStringLiteral("kept.avi"));
        boxes.Answer(MessageBox::Answer::No);
        d->btnStartClick();
        EXPECT_EQ(d->lblProgress->text(), QStringLiteral("Ход выполнения:"));
    }
    {
        // Closed in the middle.
        auto d = dialog(QStringLiteral("kept.avi"));
        d->spnedtStartFrame->setValue(1);
        // Closing differs from the cancel button: cancel keeps the frames written so far as the
        // target, while this drops all four and leaves the earlier file, although replacing it was
        // agreed to.
        d->afterFrame = [&](int frame) {
            if (frame == 4)
                d->reject();
        };
        boxes.Answer(MessageBox::Answer::Yes);
        d->btnStartClick();
    }
    // A full disk at the header, at the first frame, once every frame is in.
    enum class Stage { Header, Frame, Finish };
    const struct { Stage stage; PlayerText message; } failures[] = {
        {Stage::Header, PlayerText::ExportStartFailed},
        {Stage::Frame, PlayerText::ExportFrameFailed},
        {Stage::Finish, PlayerText::ExportFinishFailed},
    };
    for (const auto &f : failures) {
        // Declared before the dialog so that it outlives the writer's function, which refers to
        // it.
        bool framesIn = false;
        // The function gets the amount written so far, and returning true makes the write fail.
        // Header fails from the first call, Frame lets calls through while the amount is still 0,
        // and Finish waits until the hook has seen frame 10, the last one.
        auto d = dialog(QStringLiteral("kept.avi"), {[&](qint64 written) {
            return f.stage == Stage::Header || (f.stage == Stage::Frame && written > 0) || (f.stage == Stage::Finish && framesIn);
        }});
        d->spnedtStartFrame->setValue(1);
        d->afterFrame = [&](int frame) { framesIn = frame == 10; };
        // Two answers a round, in the order they are asked for: Yes to replacing the file, then Ok
        // to the failure message.
        boxes.Answer(MessageBox::Answer::Yes);
        boxes.Answer(MessageBox::Answer::Ok);
        d->btnStartClick();
        EXPECT_EQ(boxes.Requests().back().text, Text(f.message));
        EXPECT_EQ(boxes.Requests().back().icon, MessageBox::Icon::None);
        EXPECT_TRUE(d->btnStart->isEnabled());
        EXPECT_TRUE(d->cboxCodec->isEnabled());
    }
    // One No, one Yes and three pairs make eight answers, all used, so no failure went by without
    // its message.
    EXPECT_TRUE(boxes.ScriptUsed());
    EXPECT_EQ(playertest::ReadAll(target(QStringLiteral("kept.avi"))), QByteArray("earlier"));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("kept.avi")});
}

TEST_F(AviExportTest, TheCompressorListFollowsDepthAndSize)
{
    auto d = dialog(QStringLiteral("list.avi"));
    d->cboxCodec->setCurrentIndex(d->cboxCodec->findText(QStringLiteral("MJPG mjpeg")));
    // A change of depth keeps the chosen compressor as long as the list still offers it.
    d->cboxPixelFormat->setCurrentIndex(0);  // 1 bit
    EXPECT_EQ(d->Writer().PixelFormat(), 1);
    EXPECT_EQ(d->cboxCodec->currentText(), QStringLiteral("MJPG mjpeg"));
    EXPECT_EQ(d->Writer().Compressor(), QStringLiteral("MJPG"));

    // An encoder of 4:2:0 pictures goes when the size turns odd; the list and the writer return to none.
    d->cboxCodec->setCurrentIndex(d->cboxCodec->findText(QStringLiteral("WMV1 wmv1")));
    ASSERT_EQ(d->Writer().Compressor(), QStringLiteral("WMV1"));
    d->spnWidth->setValue(65);
    // Qt sends this signal when the user presses Enter or leaves the box, not on setValue, so the
    // test has to send it.
    emit d->spnWidth->editingFinished();
    EXPECT_EQ(d->cboxCodec->findText(QStringLiteral("WMV1 wmv1")), -1);
    EXPECT_EQ(d->cboxCodec->currentIndex(), 0);
    EXPECT_TRUE(d->Writer().Compressor().isEmpty());

    // A compressor that cannot take the frame format: its error, and the list names none.
    d->cboxCodec->addItem(QStringLiteral("ABCD nothing"));
    // Queued before the selection, because choosing the entry tries the compressor at once and the
    // error appears before setCurrentIndex returns.
    boxes.Answer(MessageBox::Answer::Ok);
    d->cboxCodec->setCurrentIndex(d->cboxCodec->count() - 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("No compressor for ABCD available"));
    EXPECT_EQ(d->cboxCodec->currentIndex(), 0);
    EXPECT_TRUE(d->Writer().Compressor().isEmpty());

    // The compressor's own settings.
    d->cboxCodec->setCurrentIndex(d->cboxCodec->findText(QStringLiteral("MJPG mjpeg")));
    // Takes the place of a user in the settings dialog: it looks up the option by its name in
    // column 0 and changes the value in column 1. It returns true once the table is found, and the
    // edit then reaches the writer.
    d->setupDialogRun = [](QDialog &setup) {
        auto *table = setup.findChild<QTableWidget *>(QStringLiteral("tblOptions"));
        for (int row = 0; table && row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == QLatin1String("huffman"))
                table->item(row, 1)->setText(QStringLiteral("default"));
        return table != nullptr;
    };
    d->btnCompressOptions->click();
    const auto options = d->Writer().CompressorOptions();
    EXPECT_TRUE(std::any_of(options.begin(), options.end(), [](const auto &o) {
        return o.name == QLatin1String("huffman") && o.value == QLatin1String("default");
    }));
}

class ExportFromMainWindowTest : public MainFormFixture
{
};

TEST_F(ExportFromMainWindowTest, TheActionAsksForTheTargetAndShowsTheDialog)
{
    // Shows that the function below ran; if the dialog never came up, its checks would be skipped
    // without a failure.
    bool shown = false;
    // The checks sit in here because the form is busy only while the dialog runs; after the action
    // IsBusy is false again.
    options.exportDialogRun = [&](TfrmAviExport &d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Экспорт в clip.avi"));
        EXPECT_EQ(d.Writer().FileName, dir.filePath(QStringLiteral("clip.avi")));
        EXPECT_EQ(d.Writer().WorkFileName, dir.filePath(QStringLiteral("~AWTempclip.avi")));
        EXPECT_EQ(d.spnWidth->value(), 64);
        EXPECT_EQ(d.spnHeight->value(), 48);
        EXPECT_TRUE(form->IsBusy());
    };
    makeForm();
    form->OpenFile(scene(QStringLiteral("e"), 3));
    // The choice must be ready before the trigger, which asks for the file and runs the dialog
    // before it returns.
    files.Choose(dir.filePath(QStringLiteral("clip.avi")));
    form->AExport->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(files.Requests().size(), 1u);
    // output.avi is only the name proposed to the user; the dialog above got the chosen clip.avi.
    EXPECT_EQ(files.Requests()[0].fileName, QStringLiteral("output.avi"));
    EXPECT_EQ(files.Requests()[0].filter, QStringLiteral("Видеозапись (*.avi)|*.avi"));
    EXPECT_FALSE(form->IsBusy());
}

} // namespace
