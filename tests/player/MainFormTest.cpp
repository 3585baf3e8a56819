/*
 * Runs a main window offscreen against scenes recorded into a temporary folder and compares what
 * it shows with fixed expectations. Control enters through actions, OpenFile, drops, posted events
 * or mouse and key input on the position bar, and comes back as label texts, bar values, the
 * player's position and the number read out of the displayed picture. Message boxes and file
 * dialogs are answered in advance, so an answer has to be set before the call that raises the box.
 * Options go to the window when it is constructed, which is why tests that change them build the
 * window again or fill them in before the first one. The rebuild tests at the end use a pair of
 * semaphores to stop the index rebuild at a known point while events go on being handled.
 */
#include "CaptionRoom.h"
#include "DelphiFormat.h"
#include "DropFiles.h"
#include "FakeClock.h"
#include "image/CamImage.h"
#include "IndexForm.h"
#include "MainFormFixture.h"
#include "PlayerTexts.h"
#include "Printers.h"
#include "RecordingOpener.h"
#include "SceneReader.h"
#include "TempExeDir.h"
#include "util/FilesUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QStatusBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>

using playertest::ReadAll;
using playertest::WriteAll;

namespace {

TEST(PlayerTexts, EveryTextAsTheProgramShowsIt)
{
    // Rows follow the order of the enumerators, because the loop compares row i with
    // PlayerText(i). A new text needs its row at the same place as its enumerator. StartTime and
    // ClosedTime are separate rows that differ by one space between date and time.
    const struct { PlayerText id; const char16_t *text; } table[] = {
        {PlayerText::ErrorCaption, u"Ошибка"},
        {PlayerText::WarningCaption, u"Предупреждение"},
        {PlayerText::InvalidFormat, u"Файл имеет неверный формат или файл поврежден!"},
        {PlayerText::IndexMissing, u"Не найдел индексный файл или файл индексов поврежден!\nВосстановить индексный файл?"},
        {PlayerText::DataMissing, u"Не найдел файл видеозаписи! Воспроизведение невозможно!"},
        {PlayerText::CannotOpen, u"Невозможно открыть файл!\nВозможно файл поврежден или имеет неверный формат."},
        {PlayerText::NoPrinter, u"Принтер не установлен!"},
        {PlayerText::BmpSaveFailed, u"Ошибка сохранения BMP файла!"},
        {PlayerText::JpegSaveFailed, u"Ошибка сохранения JPEG файла!"},
        {PlayerText::HelpMissing, u"Не найден файл справки!"},
        {PlayerText::HelpMissingCaption, u"Файл не найден"},
        {PlayerText::TotalSize, u"Всего: "},
        {PlayerText::StartTime, u"00.00.0000  00:00:00.000"},
        {PlayerText::StartProgress, u"[0/0] 0%"},
        {PlayerText::ClosedTime, u"00.00.0000 00:00:00.000"},
        {PlayerText::ClosedProgress, u"[0/0]"},
        {PlayerText::ClosedCaption, u"Проигрыватель видеоархива"},
        {PlayerText::MainCaption, u"Reelwatcher"},
        {PlayerText::ApplicationTitle, u"Kestrol Vane Reelwatcher"},
        {PlayerText::InstanceName, u"Reelwatcher"},
        {PlayerText::RecordTimeFormat, u"dd.mm.yyyy hh.nn.ss.zzz"},
        {PlayerText::FrameTimeFormat, u"dd.mm.yyyy hh:nn:ss.zzz"},
        {PlayerText::SaveNameFormat, u"dd-mm-yyyy-hh-nn-ss(zzz)"},
        {PlayerText::OpenFilter, u"Файлы видеоархива (*.dat)|*.dat|Все файлы (*.*)|*.*"},
        {PlayerText::SaveFilter, u"Точечный рисунок (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg"},
        {PlayerText::AviFilter, u"Видеозапись (*.avi)|*.avi"},
        {PlayerText::AviDefaultName, u"output.avi"},
        {PlayerText::RebuildCaption, u"Восстановление индексов"},
        {PlayerText::RebuildPleaseWait, u"Пожалуйста, подождите"},
        {PlayerText::RebuildRunning, u"Идет восстановление индексов"},
        {PlayerText::RebuildCounterStart, u"Обработано:"},
        {PlayerText::RebuildCounter, u"Обработано %1 кадров"},
        {PlayerText::ExportCaption, u"Экспорт в "},
        {PlayerText::ExportReplace, u"Файл существует, заменить?"},
        {PlayerText::ExportStartFailed, u"Ошибка инициализации видео!"},
        {PlayerText::ExportFrameFailed, u"Ошибка экспорта видео!"},
        {PlayerText::ExportFinishFailed, u"Ошибка записи файла!"},
        {PlayerText::ExportProgress, u"Ход выполнения:"},
        {PlayerText::ExportInitialising, u"Ход выполнения: Инициализация видео"},
        {PlayerText::ExportAdding, u"Ход выполнения: Добавление кадров"},
        {PlayerText::ExportAddingFrame, u"Ход выполнения: Добавление кадров [%1/%2]"},
        {PlayerText::ExportWriting, u"Ход выполнения: Запись файла"},
        {PlayerText::ExportDone, u"Ход выполнения: Готово!"},
    };
    // Count equals the number of texts as long as it stays the last enumerator. The test stops
    // here on a mismatch: with a longer table the loop would go on to ask for the text of ids past
    // the last one.
    ASSERT_EQ(std::size(table), size_t(PlayerText::Count));
    for (size_t i = 0; i < std::size(table); ++i) {
        // A swapped pair of rows fails here by its id, which is easier to read than two texts that
        // do not match.
        EXPECT_EQ(table[i].id, PlayerText(i));
        EXPECT_EQ(Text(table[i].id), QString::fromUtf16(table[i].text)) << i;
    }
}

class MainFormTest : public MainFormFixture
{
protected:
    // The base SetUp has to come first: it creates the settings object and puts it into the
    // options that makeForm hands to the window.
    void SetUp() override
    {
        MainFormFixture::SetUp();
        makeForm();
    }

    // Names the enabled ones among the ten actions that need an open scene, in the order of the
    // list here and not of the menus. A result of ten entries therefore means that the whole group
    // is on, and an empty one that it is off.
    QStringList enabledSceneActions() const
    {
        QStringList enabled;
        for (QAction *a : {form->APlay, form->APlayBack, form->AStop, form->ARepeat, form->AShowMotion, form->ASave,
                           form->ACopyToClipboard, form->AExport, form->APrint, form->APrintSetup})
            if (a->isEnabled())
                enabled << a->objectName();
        return enabled;
    }

    // What the window shows of the open scene, one line each, but the picture.
    QStringList shownScene() const
    {
        // The last two entries come from the player and the others mostly from the window, so a
        // player that moved on while the labels stayed, or the reverse, changes the list. For a
        // scene of five frames standing at the third it contains "scroll bar 1..5 at 3" and "frame
        // 3 of 5". Tests take it before and after a step and compare the two.
        return {form->windowTitle(), QCoreApplication::applicationName(), text("lblStart"), text("lblEnd"),
                text("lblTime"), text("lblProgress"), form->StatusPanel(0)->text(), form->StatusPanel(1)->text(),
                QStringLiteral("scroll bar %1..%2 at %3")
                    .arg(form->scrlbrProgress->minimum())
                    .arg(form->scrlbrProgress->maximum())
                    .arg(form->scrlbrProgress->value()),
                enabledSceneActions().join(QLatin1Char(' ')), form->Player()->DataFileName(),
                QStringLiteral("frame %1 of %2").arg(form->Player()->Position()).arg(form->Player()->NumFrames())};
    }
};

TEST_F(MainFormTest, ActionsAtStartAfterOpenAndAfterClose)
{
    // The enabled column is the state before any scene is opened. Its ten false rows are the same
    // ten actions that enabledSceneActions looks at, so a new action that depends on a scene
    // belongs in both places.
    const struct { QAction *action; const char *name; const char16_t *caption; QKeySequence shortcut; bool enabled;
                   const char16_t *hint; bool checkable; } table[] = {
        {form->AOpen, "AOpen", u"Открыть файл", QKeySequence(QStringLiteral("Ctrl+O")), true, u"Открыть файл", false},
        {form->ACloseFile, "ACloseFile", u"Закрыть", QKeySequence(QStringLiteral("Ctrl+X")), true, u"Закрыть", false},
        {form->APlay, "APlay", u"Воспроизведение вперед", QKeySequence(QStringLiteral("Ctrl+F")), false, u"Начать воспроизведение", false},
        {form->APlayBack, "APlayBack", u"Воспроизведение назад", QKeySequence(QStringLiteral("Ctrl+B")), false, u"Воспроизведение назад", false},
        {form->AStop, "AStop", u"Стоп", QKeySequence(QStringLiteral("Ctrl+Q")), false, u"Остановить воспроизведение", false},
        {form->ARepeat, "ARepeat", u"Повторять", QKeySequence(QStringLiteral("Ctrl+R")), false, u"Повторять", true},
        {form->AShowMotion, "AShowMotion", u"Детектор движения", QKeySequence(QStringLiteral("Ctrl+M")), false, u"Детектор движения", true},
        {form->ASave, "ASave", u"Сохранить изображение", QKeySequence(QStringLiteral("Ctrl+S")), false, u"Сохранить изображение", false},
        {form->ACopyToClipboard, "ACopyToClipboard", u"Копировать", QKeySequence(QStringLiteral("Ctrl+C")), false, u"Копировать в буфер обмена", false},
        {form->AExport, "AExport", u"Экспорт в AVI ...", QKeySequence(QStringLiteral("Shift+Ctrl+R")), false, u"Сохранить в AVI", false},
        {form->APrintSetup, "APrintSetup", u"Настройка печати", QKeySequence(), false, u"Настройка печати", false},
        {form->APrint, "APrint", u"Печать", QKeySequence(QStringLiteral("Ctrl+P")), false, u"Печать", false},
        {form->AExit, "AExit", u"Выход", QKeySequence(QStringLiteral("Alt+X")), true, u"Выход", false},
        {form->AFlipHorizontal, "AFlipHorizontal", u"Отразить по горизонтали", QKeySequence(), true, u"Отразить по горизонтали", true},
        {form->AFlipVertical, "AFlipVertical", u"Отразить по вертикали", QKeySequence(), true, u"Отразить по вертикали", true},
        {form->ARotate0, "ARotate0", u"Исходное положение", QKeySequence(), true, u"Исходное положение", true},
        {form->ARotate90, "ARotate90", u"Повернуть на 90 гр.", QKeySequence(), true, u"Повернуть на 90 гр.", true},
        {form->ARotate180, "ARotate180", u"Повернуть на 180 гр.", QKeySequence(), true, u"Повернуть на 180 гр.", true},
        {form->ARotate270, "ARotate270", u"Повернуть на 270 гр.", QKeySequence(), true, u"Повернуть на 270 гр.", true},
        {form->ATitlesSettings, "ATitlesSettings", u"Настройки титров...", QKeySequence(), true, u"Настройки титров...", false},
        {form->AHelp, "AHelp", u"Помощь...", QKeySequence(QStringLiteral("F1")), true, u"Помощь...", false},
        {form->AGoSite, "AGoSite", u"Сайт программы...", QKeySequence(QStringLiteral("Ctrl+Alt+S")), true, u"Сайт программы...", false},
        {form->AAbout, "AAbout", u"О Программе...", QKeySequence(QStringLiteral("Ctrl+Alt+A")), true, u"О Программе...", false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.action->objectName(), QLatin1String(row.name));
        EXPECT_EQ(row.action->text(), QString::fromUtf16(row.caption));
        EXPECT_EQ(row.action->shortcut(), row.shortcut);
        EXPECT_EQ(row.action->isEnabled(), row.enabled);
        EXPECT_EQ(row.action->toolTip(), QString::fromUtf16(row.hint));
        EXPECT_EQ(row.action->isCheckable(), row.checkable);
    }
    // The rotation actions exclude one another, and a turn reaches the player even though no scene
    // is open yet.
    EXPECT_TRUE(form->ARotate0->isChecked());
    form->ARotate90->trigger();
    EXPECT_FALSE(form->ARotate0->isChecked());
    EXPECT_EQ(form->Player()->RotateAngle(), 90);

    form->OpenFile(scene(QStringLiteral("a"), 3));
    // Ten is the length of the list in enabledSceneActions, so opening has to switch on the whole
    // group, printing and export included.
    EXPECT_EQ(enabledSceneActions().size(), 10);
    form->ACloseFile->trigger();
    EXPECT_TRUE(enabledSceneActions().isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Проигрыватель видеоархива"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Проигрыватель видеоархива"));
    for (const char *name : {"lblTime", "lblStart", "lblEnd"})
        EXPECT_EQ(text(name), QStringLiteral("00.00.0000 00:00:00.000")) << name;
    // The closed state has its own texts: no percentage here and a single space in the times
    // above, while a window that has just started shows "[0/0] 0%" and two spaces.
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[0/0]"));
}

TEST_F(MainFormTest, WindowMenusAndToolbarAtStart)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwatcher"));
    // 330 x 404, or as wide as the menu bar needs where the desktop's font is wider.
    EXPECT_EQ(form->size(), QSize(qMax(330, CaptionRoom::MenuBarWidth(form->menuBar())), 404));
    // Lower bounds and not exact sizes, because the window may grow with the width of the menu
    // bar.
    EXPECT_GE(form->Player()->width(), 320);
    EXPECT_GE(form->Player()->height(), 240);
    for (const char *name : {"lblTime", "lblStart", "lblEnd"})
        EXPECT_EQ(text(name), QStringLiteral("00.00.0000  00:00:00.000")) << name;
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[0/0] 0%"));
    EXPECT_EQ(form->lblTime->toolTip(), QStringLiteral("Дата и время записи текущего кадра"));
    EXPECT_EQ(form->lblStart->toolTip(), QStringLiteral("Время начала записи"));
    EXPECT_EQ(form->lblEnd->toolTip(), QStringLiteral("Время окончания записи"));
    EXPECT_EQ(form->lblProgress->toolTip(), QStringLiteral("Номер текущего кадра / Всего кадров"));
    EXPECT_EQ(form->scrlbrProgress->toolTip(), QStringLiteral("Шкала воспроизведения"));
    // The bar stays off until a scene is open, since there is no frame to seek to.
    EXPECT_FALSE(form->scrlbrProgress->isEnabled());
    EXPECT_EQ(form->StatusPanel(0)->width(), 150);
    EXPECT_EQ(form->StatusPanel(1)->width(), 50);

    // The checked button is marked with a star, so one list comparison covers the captions, their
    // order and the speed chosen at start.
    QStringList speeds, hints;
    for (QRadioButton *button : form->SpeedButtons) {
        speeds << button->text() + (button->isChecked() ? QStringLiteral("*") : QString());
        hints << button->toolTip();
    }
    EXPECT_EQ(speeds, (QStringList{QStringLiteral("x 0,5"), QStringLiteral("x 1*"), QStringLiteral("x 2"),
                                   QStringLiteral("x 4"), QStringLiteral("x 8"), QStringLiteral("x 16")}));
    EXPECT_EQ(hints.first(), QStringLiteral("Скорость воспроизведения 0.5"));
    EXPECT_EQ(hints.last(), QStringLiteral("Скорость воспроизведения 16"));
    // Index 3 is the fourth button, "x 4", hence a step of 4.
    form->SpeedButtons[3]->click();
    EXPECT_EQ(form->Player()->Step(), 4.0);
    // A negative step plays backwards. A speed button replaces the size of the step and keeps its
    // sign: from -4, the "x 0,5" button gives -0.5 and not 0.5.
    form->Player()->SetStep(-4);
    form->SpeedButtons[0]->click();
    EXPECT_EQ(form->Player()->Step(), -0.5);

    // Turns a list of actions into one line: a bar for a separator, the caption for a submenu and
    // the object name for a plain action. Separators have to be tested first, as they have neither
    // a menu nor a name worth printing.
    const auto names = [](const QList<QAction *> &actions) {
        QStringList list;
        for (const QAction *a : actions)
            list << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->text() : a->objectName());
        return list.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(form->menuBar()->actions()), QStringLiteral("Файл Правка Воспроизведение Вид Справка"));
    const QList<QAction *> menus = form->menuBar()->actions();
    EXPECT_EQ(names(menus[0]->menu()->actions()), QStringLiteral("AOpen ACloseFile | ASave AExport | APrintSetup APrint | AExit"));
    EXPECT_EQ(names(menus[1]->menu()->actions()), QStringLiteral("ACopyToClipboard"));
    EXPECT_EQ(names(menus[2]->menu()->actions()), QStringLiteral("APlay APlayBack AStop ARepeat"));
    EXPECT_EQ(names(menus[3]->menu()->actions()), QStringLiteral("AShowMotion Отразить Повернуть ATitlesSettings"));
    // Entries 1 and 2 of the fourth menu are themselves submenus, so their contents are reached
    // through one more menu() call.
    EXPECT_EQ(names(menus[3]->menu()->actions()[1]->menu()->actions()), QStringLiteral("AFlipHorizontal AFlipVertical"));
    EXPECT_EQ(names(menus[3]->menu()->actions()[2]->menu()->actions()), QStringLiteral("ARotate0 ARotate90 ARotate180 ARotate270"));
    EXPECT_EQ(names(menus[4]->menu()->actions()), QStringLiteral("AHelp AGoSite AAbout"));
    EXPECT_EQ(names(form->tbMain->actions()), QStringLiteral("AOpen | APlayBack AStop APlay | ARepeat AShowMotion ASave ACopyToClipboard AExport APrint"));
    EXPECT_EQ(names(form->pmScreen->actions()), QStringLiteral("APlay APlayBack AStop ARepeat AShowMotion"));
}

TEST_F(MainFormTest, OpeningScenes)
{
    // The name contains spaces and brackets, so the caption check below also covers a file name
    // with such characters.
    const QString good = scene(QStringLiteral("10-00-00 (000)"), 5);
    const QString scenes = dir.filePath(QStringLiteral("scenes/"));
    // Only the index of a scene whose data file is missing.
    WriteAll(scenes + QStringLiteral("lost.idx"), ReadAll(SceneFilePair(good).indexFileName));
    // A data file without an index; an index of half a record.
    WriteAll(scenes + QStringLiteral("noindex.dat"), ReadAll(good));
    // An index record takes 16 bytes, so the 8 bytes written next do not make up a single frame.
    WriteAll(scenes + QStringLiteral("short.dat"), ReadAll(good));
    WriteAll(scenes + QStringLiteral("short.idx"), QByteArray(8, 'x'));
    // The same bytes as noindex.dat and also without an index, but with the extension in capitals.
    // The table expects the wrong-format message for it and the offer to rebuild for the other, so
    // the spelling of the extension decides before the index is looked for.
    WriteAll(scenes + QStringLiteral("SCENE.DAT"), ReadAll(good));
    // A folder with a scene's name: the path exists, so this is not the case of missing data, yet
    // there is nothing to read. It is tried by both names of the pair, with a good index beside
    // it.
    QDir().mkpath(scenes + QStringLiteral("folder.dat"));
    WriteAll(scenes + QStringLiteral("folder.idx"), ReadAll(SceneFilePair(good).indexFileName));
    // An index that is a folder; an empty index.
    WriteAll(scenes + QStringLiteral("idxfolder.dat"), ReadAll(good));
    QDir().mkpath(scenes + QStringLiteral("idxfolder.idx"));
    WriteAll(scenes + QStringLiteral("empty.dat"), ReadAll(good));
    // An index that exists but is empty is reported as a file that cannot be opened. The offer to
    // rebuild is expected for the scene that has no index at all.
    WriteAll(scenes + QStringLiteral("empty.idx"), QByteArray());

    form->OpenFile(good);
    ASSERT_EQ(boxes.Count(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("10-00-00 (000).dat"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("10-00-00 (000).dat"));
    // The start and end labels separate the time with dots, the label of the current frame with
    // colons; they use two different formats. Five frames 40 ms apart put the last one at 4 * 40 =
    // 160 ms.
    EXPECT_EQ(text("lblStart"), QStringLiteral("11.03.2024 10.00.00.000"));
    EXPECT_EQ(text("lblEnd"), QStringLiteral("11.03.2024 10.00.00.160"));
    EXPECT_EQ(text("lblTime"), QStringLiteral("11.03.2024 10:00:00.000"));
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[1/5] 20%"));
    EXPECT_EQ(form->StatusPanel(0)->text(), QStringLiteral("Всего: ") + FormatByteSize(QFileInfo(good).size()));
    EXPECT_TRUE(form->StatusPanel(0)->text().startsWith(QStringLiteral("Всего: ")));
    EXPECT_EQ(form->StatusPanel(1)->text(), QStringLiteral("64x48"));

    const QString error = QStringLiteral("Ошибка");
    // One row for each refused file, with the answer to give and the box expected. The row for the
    // missing index is the one with a question, and it is answered No here so that nothing gets
    // rebuilt.
    const struct { QString file; MessageBox::Answer answer; QString text; MessageBox::Icon icon; } cases[] = {
        {scenes + QStringLiteral("SCENE.DAT"), MessageBox::Answer::Ok, Text(PlayerText::InvalidFormat), MessageBox::Icon::Error},
        {scenes + QStringLiteral("lost.idx"), MessageBox::Answer::Ok, Text(PlayerText::DataMissing), MessageBox::Icon::Error},
        {scenes + QStringLiteral("noindex.dat"), MessageBox::Answer::No, Text(PlayerText::IndexMissing), MessageBox::Icon::Question},
        {scenes + QStringLiteral("short.idx"), MessageBox::Answer::Ok, Text(PlayerText::CannotOpen), MessageBox::Icon::Error},
        {scenes + QStringLiteral("folder.idx"), MessageBox::Answer::Ok, Text(PlayerText::CannotOpen), MessageBox::Icon::Error},
        {scenes + QStringLiteral("folder.dat"), MessageBox::Answer::Ok, Text(PlayerText::CannotOpen), MessageBox::Icon::Error},
        {scenes + QStringLiteral("idxfolder.dat"), MessageBox::Answer::Ok, Text(PlayerText::CannotOpen), MessageBox::Icon::Error},
        {scenes + QStringLiteral("empty.dat"), MessageBox::Answer::Ok, Text(PlayerText::CannotOpen), MessageBox::Icon::Error},
        {scenes + QStringLiteral("scene.txt"), MessageBox::Answer::Ok, Text(PlayerText::InvalidFormat), MessageBox::Icon::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Each refused file leaves the open scene as it was: its picture, labels, caption and actions.
        form->OpenFile(good);
        // Frame 3 and not frame 1, because opening shows frame 1: a refused file that reopened or
        // rewound the scene would otherwise go unnoticed.
        form->Player()->SetPosition(3);
        const QStringList before = shownScene();
        const QImage picture = form->Player()->Bitmap()->ToQImage();
        ASSERT_EQ(playertest::PictureNumber(*form->Player()->Bitmap()), 3);
        // Set before OpenFile, which raises the box while it runs.
        boxes.Answer(c.answer);
        form->OpenFile(c.file);
        EXPECT_EQ(shownScene(), before);
        EXPECT_EQ(form->Player()->Bitmap()->ToQImage(), picture);
        // Exactly one box: the good scene opened without any, and the refused file is reported
        // once.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Requests().back().text, c.text);
        EXPECT_EQ(boxes.Requests().back().title, error);
        EXPECT_EQ(boxes.Requests().back().icon, c.icon);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("10-00-00 (000).dat"));
        // Emptied after each row so that the count of one above refers to that row's file alone.
        const_cast<std::vector<MessageBox::Request> &>(boxes.Requests()).clear();
    }
    EXPECT_EQ(boxes.Requests().size(), 0u);
    // Answering No must not leave an index behind.
    EXPECT_FALSE(QFileInfo::exists(scenes + QStringLiteral("noindex.idx")));

    // Yes rebuilds the index and opens the scene.
    boxes.Answer(MessageBox::Answer::Yes);
    form->OpenFile(scenes + QStringLiteral("noindex.dat"));
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Requests().back().buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("noindex.dat"));
    EXPECT_EQ(form->Player()->NumFrames(), 5);
    // The rebuilt index holds one 16-byte record for each of the five frames, 80 bytes in all.
    EXPECT_EQ(ReadAll(scenes + QStringLiteral("noindex.idx")).size(), 5 * 16);
}

TEST_F(MainFormTest, ProgressCounter)
{
    // With a hundred frames the percentage equals the frame number, which makes the expected texts
    // easy to read.
    form->OpenFile(scene(QStringLiteral("hundred"), 100));
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[1/100] 1%"));
    EXPECT_EQ(form->scrlbrProgress->minimum(), 1);
    EXPECT_EQ(form->scrlbrProgress->maximum(), 100);
    form->Player()->SetPosition(37);
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[37/100] 37%"));
    EXPECT_EQ(form->scrlbrProgress->value(), 37);

    form->OpenFile(scene(QStringLiteral("eight"), 8));
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[1/8] 12%"));  // 12.5 rounds to even
    form->Player()->SetPosition(3);
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[3/8] 38%"));  // 37.5 rounds to even
    // Frame 3 is two intervals of 40 ms after the start, hence .080.
    EXPECT_EQ(text("lblTime"), QStringLiteral("11.03.2024 10:00:00.080"));

    // Positions past the count (records appended since the open) and no frames at all.
    form->Progress(12, 8);
    // The bar is held to its maximum of 8 while the label shows the position as given: 12 of 8 is
    // 150%.
    EXPECT_EQ(form->scrlbrProgress->value(), 8);
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[12/8] 150%"));
    form->Progress(1, 0);
    // With a count of zero there is nothing to divide by. The label shows 0 for the position as
    // well, although 1 was passed.
    EXPECT_EQ(text("lblProgress"), QStringLiteral("[0/0] 0%"));
    EXPECT_EQ(form->scrlbrProgress->maximum(), 0);
}

namespace {

// Where the position bar's handle is now.
QRect handleRect(QScrollBar *bar)
{
    // The style computes the handle's place from an option that describes the bar. QScrollBar
    // keeps its own function for filling that option protected, so the fields are copied here by
    // hand; one left out would make the rectangle differ from what is drawn.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    // The slider position is where the handle stands, which during a drag can differ from the
    // value when tracking is off.
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // The option's state flags tell the style the direction too; initFrom does not set this one.
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    // The rectangle is in the bar's own coordinates, so its points can be passed straight to the
    // mouse functions of QTest.
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// A left click on the bar, as the user makes it.
void click(QScrollBar *bar, const QPoint &at)
{
    // Press and release belong together: without the release the bar would still count as being
    // dragged in the steps that follow.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST_F(MainFormTest, ThePositionBarSeeksByClickDragAndKeys)
{
    QScrollBar *bar = form->scrlbrProgress;
    form->OpenFile(scene(QStringLiteral("hundred"), 100));
    ASSERT_TRUE(bar->isEnabled());
    // Checks that the picture, the label and the bar agree with the player's position and returns
    // that position. It holds for this scene of a hundred frames only: frame n shows picture n,
    // and n of 100 is also n percent.
    const auto shown = [&] {
        const int n = form->Player()->Position();
        EXPECT_EQ(playertest::PictureNumber(*form->Player()->Bitmap()), n) << "the picture of the frame";
        EXPECT_EQ(text("lblProgress"), QStringLiteral("[%1/100] %2%").arg(n).arg(n));
        EXPECT_EQ(bar->value(), n);
        return n;
    };

    // A click on the bar puts the position where it points, and gives the bar the focus.
    const QPoint threeQuarters(bar->width() * 3 / 4, bar->height() / 2);
    click(bar, threeQuarters);
    const int clicked = shown();
    // A wide range, because the width of the handle and of any arrow buttons depends on the style.
    // The exact frame is kept in a variable and the key steps are measured from it.
    EXPECT_GT(clicked, 60);
    EXPECT_LT(clicked, 90);
    EXPECT_EQ(form->focusWidget(), bar);

    // The keys step while it has the focus: the arrows a frame, the page keys a tenth of the scene.
    QTest::keyClick(bar, Qt::Key_Right);
    // If the click landed on 75, the steps run 76 after Right, 74 after Left twice, 64 after Page
    // Down and 74 again after Page Up. Page Down goes towards the start here. A page is 10 frames,
    // a tenth of the hundred.
    EXPECT_EQ(shown(), clicked + 1);
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(shown(), clicked - 1);
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(shown(), clicked - 11);
    QTest::keyClick(bar, Qt::Key_PageUp);
    EXPECT_EQ(shown(), clicked - 1);
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(shown(), 100);
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(shown(), 1);

    // A drag of the handle follows the mouse.
    const QPoint handle = handleRect(bar).center();
    // Home has just put the handle at frame 1, so its place is worked out anew before it is
    // grabbed.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseMove(bar, QPoint(bar->width() / 2, handle.y()));
    EXPECT_TRUE(bar->isSliderDown());
    // Read while the button is still down: the player has to follow the drag and not wait for the
    // release. The check after the release then makes sure that letting go does not move it again.
    const int halfway = form->Player()->Position();
    EXPECT_GT(halfway, 35);
    EXPECT_LT(halfway, 65);
    EXPECT_EQ(playertest::PictureNumber(*form->Player()->Bitmap()), halfway);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, handle.y()));
    EXPECT_EQ(shown(), halfway);

    // Closed, the bar is off again.
    form->ACloseFile->trigger();
    EXPECT_FALSE(bar->isEnabled());
}

TEST_F(MainFormTest, ThePositionBarSeeksDuringPlaybackAndAfterItsEnd)
{
    QScrollBar *bar = form->scrlbrProgress;
    form->OpenFile(scene(QStringLiteral("hundred"), 100));
    // Waiting in the playback thread only moves this clock forward, so the scene plays without
    // real pauses. The clock and the hook are used by reference from playback, so playback has to
    // be over before the test returns; both waits for IsPlaying to become false see to that.
    FakeClock clock;
    TPlayThread::Options play;
    play.clock = &clock;
    play.sleepHook = [&](int ms) { clock.advanceMs(ms); };
    form->Player()->SetPlayOptions(play);

    // A click while frame 3 is shown: playback goes on from where it points.
    std::vector<int> frames;
    int target = 0;
    // The form is the context object, so the handler runs in the window's thread, where it is
    // allowed to send mouse events to the bar.
    QObject::connect(form->Player(), &TMJpegPlayer::OnNewFrame, form.get(), [&](TMJpegPlayer *p, const uchar *, int) {
        frames.push_back(p->Position());
        // The zero target makes the click happen once. Without that condition the second playback
        // below would jump as well when it comes to frame 3.
        if (p->Position() == 3 && target == 0) {
            const QPoint at(bar->width() * 3 / 4, bar->height() / 2);
            click(bar, at);
            target = bar->value();
        }
    });
    form->APlay->trigger();
    ASSERT_TRUE(waitFor([&] { return !form->Player()->IsPlaying(); }));
    // Confirms that the click took place and landed well ahead of frame 3; otherwise the list
    // built from the target would prove nothing.
    ASSERT_GT(target, 60);
    // Frames 1 to 3, then the target and everything up to 100. For a target of 75 that is 3 + 26 =
    // 29 entries. The target stands in the list once, so a seek must neither show its frame twice
    // nor skip it.
    std::vector<int> expected = {1, 2, 3};
    for (int n = target; n <= 100; ++n)
        expected.push_back(n);
    EXPECT_EQ(frames, expected);

    // Once playback has reached the end, the bar takes it back.
    EXPECT_EQ(form->Player()->Position(), 100);
    // Half a handle's width plus 20 pixels from the left edge: near the start of the bar, whatever
    // width the style gives the handle.
    const QPoint start(handleRect(bar).width() / 2 + 20, bar->height() / 2);
    click(bar, start);
    const int back = form->Player()->Position();
    EXPECT_LT(back, 20);
    EXPECT_EQ(playertest::PictureNumber(*form->Player()->Bitmap()), back);
    // Drops what the first run and the click have collected, so the size below counts the second
    // playback alone.
    frames.clear();
    form->APlay->trigger();
    ASSERT_TRUE(waitFor([&] { return !form->Player()->IsPlaying(); }));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), back);
    // Playback starts at the frame the bar was put on and includes both ends: from frame 5 that
    // would be 96 frames.
    EXPECT_EQ(frames.size(), size_t(100 - back + 1));
}

TEST_F(MainFormTest, AJumpByThePositionBarIsNotComparedByTheMotionOverlay)
{
    // The block moves by 25 between neighbouring frames, from 10 to 185, so any two frames
    // compared with each other differ and give red pixels. A count of zero therefore means that no
    // comparison was made.
    std::vector<playertest::RecordedFrame> moving;
    for (int n = 0; n < 8; ++n)
        moving.push_back({1, 100 * n, {}, 1, playertest::BlockJpeg(10 + 25 * n)});
    form->OpenFile(playertest::WriteScene(dir.filePath(QStringLiteral("scenes")), QStringLiteral("moving"), moving));
    form->AShowMotion->trigger();
    // Frame 2 comes first so that the move to frame 3 is a plain step between neighbours with the
    // overlay already on.
    form->Player()->SetPosition(2);
    form->Player()->SetPosition(3);
    ASSERT_GT(playertest::RedPixels(*form->Player()->Bitmap()), 0) << "stepping compares";
    QScrollBar *bar = form->scrlbrProgress;
    const QPoint end(bar->width() - handleRect(bar).width() / 2 - 20, bar->height() / 2);
    click(bar, end);
    // The position before the click was 3, so a result above 5 proves a real jump and not a step
    // to the next frame.
    EXPECT_GT(form->Player()->Position(), 5);
    EXPECT_EQ(playertest::RedPixels(*form->Player()->Bitmap()), 0) << "a jump by the bar does not";
    // The comparison is left out for the frame jumped to and no longer: one step back from there
    // is compared again.
    form->Player()->SetPosition(form->Player()->Position() - 1);
    EXPECT_GT(playertest::RedPixels(*form->Player()->Bitmap()), 0);
}

TEST_F(MainFormTest, DropsAndHandOversOpenTheFirstFile)
{
    const QString first = scene(QStringLiteral("first"), 2), second = scene(QStringLiteral("second"), 2);
    QMimeData mime;
    // Two files are dropped and the first one is opened; the second is not opened after it, as the
    // title shows.
    mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(form->acceptDrops());
    EXPECT_TRUE(form->DropFiles(&mime));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("first.dat"));

    // The order is reversed here, so the title has to change for the test to pass. The event queue
    // takes ownership of a posted event and delivers it later, hence the wait.
    QCoreApplication::postEvent(form.get(), new DropFilesEvent({second, first}));
    EXPECT_TRUE(waitFor([&] { return form->windowTitle() == QStringLiteral("second.dat"); }));
}

TEST_F(MainFormTest, SavingTheFrame)
{
    form->OpenFile(scene(QStringLiteral("save"), 2));
    const QString folder = dir.filePath(QStringLiteral("pictures/"));
    QDir().mkpath(folder);
    // The second argument is the index of the chosen filter: 0 for BMP, 1 for JPEG, in the order
    // of the filter text checked below.
    files.Choose(folder + QStringLiteral("one.bmp"), 0);
    form->ASave->trigger();
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].kind, FileDialog::Kind::Save);
    // The suggested name is the time of the frame shown, here the first one at 10:00:00.000, and
    // carries no extension; the default extension is passed separately.
    EXPECT_EQ(files.Requests()[0].fileName, QStringLiteral("11-03-2024-10-00-00(000)"));
    EXPECT_EQ(files.Requests()[0].filter, QStringLiteral("Точечный рисунок (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg"));
    EXPECT_EQ(files.Requests()[0].defaultExtension, QStringLiteral("bmp"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("one.bmp")), form->Player()->Bitmap()->BitmapFileBytes());

    // The JPEG filter under a name ending in .bmp writes the same name ending in .jpg.
    files.Choose(folder + QStringLiteral("two.bmp"), 1);
    form->ASave->trigger();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("two.bmp")));
    // FF D8 is the marker that begins a JPEG file, so the content has followed the filter and not
    // merely the name.
    EXPECT_TRUE(ReadAll(folder + QStringLiteral("two.jpg")).startsWith("\xFF\xD8"));

    // Failures: a folder that does not exist, a symbolic link in the picture's place.
    WriteAll(folder + QStringLiteral("kept.txt"), "kept");
    // The link points at an existing file with known content, so writing through it would show.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("kept.txt"), folder + QStringLiteral("link.jpg")));
    // The failure message follows the chosen filter, so the missing folder is tried with both.
    const struct { QString name; int filter; PlayerText message; } failures[] = {
        {folder + QStringLiteral("missing/x.bmp"), 0, PlayerText::BmpSaveFailed},
        {folder + QStringLiteral("missing/x.jpg"), 1, PlayerText::JpegSaveFailed},
        {folder + QStringLiteral("link.jpg"), 1, PlayerText::JpegSaveFailed},
    };
    for (const auto &f : failures) {
        files.Choose(f.name, f.filter);
        boxes.Answer(MessageBox::Answer::Ok);
        form->ASave->trigger();
        EXPECT_EQ(boxes.Requests().back().text, Text(f.message)) << f.name.toStdString();
        EXPECT_EQ(boxes.Requests().back().title, QStringLiteral("Ошибка"));
        EXPECT_EQ(boxes.Requests().back().icon, MessageBox::Icon::Error);
    }
    // The save has neither written through the link nor put a picture in its place.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("kept.txt")), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("link.jpg")).isSymLink());
}

TEST_F(MainFormTest, HelpWebPageAndTitles)
{
    // Stands in for the program's folder. It has no help file at first, which is what brings up
    // the box below.
    TempExeDir exeDir;
    RecordingOpener opener;
    boxes.Answer(MessageBox::Answer::Ok);
    form->AHelp->trigger();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("Не найден файл справки!"));
    EXPECT_EQ(boxes.Requests()[0].title, QStringLiteral("Файл не найден"));
    EXPECT_EQ(boxes.Requests()[0].icon, MessageBox::Icon::Error);
    const QString help = exeDir.write(QStringLiteral("player.chm"), "help");
    form->AHelp->trigger();
    // Written after the window was built, so the address has to be read when the action is
    // triggered.
    exeDir.write(QStringLiteral("installation.ini"), "[Links]\nSite=https://example.invalid/player/\n");
    form->AGoSite->trigger();
    // Two calls in all: the first press of Help, with the file missing, must not have tried to
    // open anything.
    EXPECT_EQ(opener.calls, (QStringList{QStringLiteral("document ") + help,
                                         QStringLiteral("address https://example.invalid/player/")}));

    // Confirmed titles settings are saved and reach the control.
    form = nullptr;
    // Takes the place of the user in the dialog: it fills in the fields and returns true for a
    // confirmed dialog. The old window is dropped first because the hook has to be in the options
    // when the window is made.
    options.titlesDialogRun = [](TfrmTitlesSettings &dialog) {
        dialog.chbxShowTitles->setChecked(false);
        dialog.edtX->setText(QStringLiteral("5"));
        dialog.edtY->setText(QStringLiteral("7"));
        dialog.edtWidth->setText(QStringLiteral("100"));
        dialog.edtHeight->setText(QStringLiteral("50"));
        return true;
    };
    makeForm();
    form->ATitlesSettings->trigger();
    EXPECT_FALSE(form->Player()->ShowTitles());
    // The dialog asks for a width and a height, the rectangle stores edges: 5 + 100 = 105 on the
    // right and 7 + 50 = 57 at the bottom.
    EXPECT_EQ(form->Player()->TitlesRect(), (EdgeRect{5, 7, 105, 57}));
    EXPECT_TRUE(ReadAll(settings->IniPath()).contains("TitlesRect=[5,7,105,57]"));
}

TEST_F(MainFormTest, ATitlesSettingsSaveThatFailsSaysSo)
{
    form = nullptr;
    // Changes one field and confirms, enough to tell below whether the new value reached the
    // control in spite of the failed write.
    options.titlesDialogRun = [](TfrmTitlesSettings &dialog) {
        dialog.edtX->setText(QStringLiteral("9"));
        return true;
    };
    makeForm();
    form->OpenFile(scene(QStringLiteral("saved"), 2));
    // A folder in the settings file's place: every write fails, also after its retries.
    ASSERT_TRUE(QDir().mkpath(settings->IniPath()));
    boxes.Answer(MessageBox::Answer::Ok);
    form->ATitlesSettings->trigger();
    ASSERT_EQ(boxes.Count(), 1);
    const MessageBox::Request &box = boxes.Requests().front();
    // The text names the operation first and the path last. Just the two ends are compared, so the
    // steps named between them may change.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("TIniFileEx.WriteString -> "))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral(" -> Unable to write to ") + settings->IniPath())) << box.text.toStdString();
    // The box carries the name of the open scene as its title, unlike the boxes for files that
    // cannot be opened, which say "Ошибка".
    EXPECT_EQ(box.title, QStringLiteral("saved.dat"));
    EXPECT_EQ(box.icon, MessageBox::Icon::Error);
    EXPECT_EQ(box.buttons, MessageBox::Buttons::Ok);
    EXPECT_EQ(box.owner, form.get());
    // The settings still take effect for this run.
    EXPECT_EQ(form->Player()->TitlesRect().left, 9);
    // The failed save must not have removed or replaced what stands in the file's place.
    EXPECT_TRUE(QFileInfo(settings->IniPath()).isDir());
}

// A rebuild held after its first picture until the test lets it go.
class SlowRebuildTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // Called after a picture has been processed. The first semaphore tells the test that the
        // rebuild has got there, the second stops it until the test allows it to go on. The hook
        // has to be set before makeForm, as the window receives the options on construction.
        options.rebuild.afterPicture = [this](qint64) {
            held.release();
            go.acquire();
        };
        makeForm();
        QByteArray data;
        // Bare pictures one after another, with no index written beside them: the window has to
        // offer the rebuild, and the rebuild has to find the four frames by itself.
        for (int i = 1; i <= 4; ++i)
            data += playertest::NumberedJpeg(i);
        slow = dir.filePath(QStringLiteral("scenes/slow.dat"));
        QDir().mkpath(dir.filePath(QStringLiteral("scenes")));
        WriteAll(slow, data);
    }

    // If a check fails before the rebuild has been let go, this frees it. Otherwise it would still
    // be waiting when the window and the semaphores are destroyed.
    void TearDown() override { go.release(100); }

    // Runs `during` while the rebuild is held, then lets it finish.
    void whileRebuilding(std::function<void()> during)
    {
        // Has to be called before OpenFile. The timer merely queues the work, and the events
        // handled while OpenFile waits for the rebuild run it. Started afterwards, it would find
        // the rebuild over or never be reached.
        QTimer::singleShot(0, form.get(), [this, during] {
            // Tries and waits in turns instead of blocking, so the window can go on handling
            // events, such as the progress counter, until the first picture is done.
            ASSERT_TRUE(waitFor([&] { return held.tryAcquire(); }));
            during();
            // A hundred permits are far more than the four pictures need, so the rebuild runs to
            // its end without stopping again.
            go.release(100);
        });
    }

    // Counts pictures that are done; the window's rebuild releases it and the test takes from it.
    // Both semaphores go away before the window, which belongs to the base class, so no rebuild
    // may be left running by then.
    QSemaphore held;
    QSemaphore go;
    QString slow;
};

TEST_F(SlowRebuildTest, NothingReachesTheWindowUntilItEndsThenTheLastFileOpens)
{
    // Different frame counts and names, so the title alone tells which of the waiting files was
    // opened in the end.
    const QString dropped = scene(QStringLiteral("dropped"), 2), handed = scene(QStringLiteral("handed"), 3);
    boxes.Answer(MessageBox::Answer::Yes);
    whileRebuilding([&] {
        ASSERT_TRUE(form->IsBusy());
        ASSERT_NE(form->IndexWindow(), nullptr);
        EXPECT_TRUE(form->IndexWindow()->isVisible());
        EXPECT_TRUE(form->IndexWindow()->isModal());
        EXPECT_EQ(form->IndexWindow()->windowTitle(), QStringLiteral("Восстановление индексов"));
        EXPECT_EQ(form->IndexWindow()->lblIndex1->text(), QStringLiteral("Пожалуйста, подождите"));
        EXPECT_TRUE(form->IndexWindow()->lblIndex1->font().bold());
        EXPECT_EQ(form->IndexWindow()->lblIndex2->text(), QStringLiteral("Идет восстановление индексов"));
        // Exactly one picture is counted, since the hook holds the rebuild after the first. The
        // text arrives through events, so it is waited for.
        EXPECT_TRUE(waitFor([&] { return form->IndexWindow()->lblIndex3->text() == QStringLiteral("Обработано 1 кадров"); }));
        // A drop, the open action (its dialog would fail the test), a hand-over, another rebuild.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        // The drop is accepted at once, although the file is not opened: the title checked next is
        // still the one from the start.
        EXPECT_TRUE(form->DropFiles(&mime));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwatcher"));
        form->AOpen->trigger();
        form->OpenFile(dir.filePath(QStringLiteral("scenes/other.dat")));
        // The last request made while the window is busy, and therefore the one that has to win.
        // processEvents delivers it now, so the checks below see its effect during the rebuild.
        QCoreApplication::postEvent(form.get(), new DropFilesEvent({handed}));
        QCoreApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwatcher"));
        EXPECT_EQ(boxes.Count(), 1);
    });
    // Returns after the rebuild has ended and the rebuilt scene is open, so the two checks that
    // follow need no waiting.
    form->OpenFile(slow);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("slow.dat"));
    EXPECT_EQ(form->Player()->NumFrames(), 4);
    // The waiting file is opened later from the event loop. Of the three requests just the last is
    // carried out; a try at other.dat, which does not exist, would have added a second box.
    EXPECT_TRUE(waitFor([&] { return form->windowTitle() == QStringLiteral("handed.dat"); }));
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(files.Requests().empty());
}

TEST_F(SlowRebuildTest, ClosingTheWindowEndsTheRebuildFirst)
{
    boxes.Answer(MessageBox::Answer::Yes);
    // Closes the window from inside the rebuild that OpenFile is waiting for; OpenFile must still
    // return.
    whileRebuilding([&] { form->close(); });
    form->OpenFile(slow);
    EXPECT_FALSE(form->isVisible());
    // A rebuild that was cut short must not leave an index, as a partial one would pass for the
    // whole scene the next time.
    EXPECT_FALSE(QFileInfo::exists(SceneFilePair(slow).indexFileName));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwatcher"));
    // Hidden files are listed too, so a temporary file left behind by the rebuild would also be
    // found.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("scenes"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("slow.dat")});
    // Destroys the window here, while the semaphores used by its hook still exist.
    form.reset();
}

} // namespace
