/*
 * Checks printing from the size calculation to the finished page. PrintTargetRect is tried alone
 * over many resolutions; the other tests open a scene of colour bars in the main form, trigger its
 * print actions and render the resulting PDF back into pixels to measure it. One test replaces the
 * dialogs with PdfPrinter, the other drives Qt's own print dialog from a timer. In both, the scene
 * and its settings are prepared before makeForm, and whatever answers a dialog is in place before
 * the action is triggered.
 */
#include "control/CamPicture.h"
#include "image/CamImage.h"
#include "MainFormFixture.h"
#include "PlayerTexts.h"
#include "PrinterAccess.h"
#include "PrintLayout.h"
#include "Printers.h"
#include "ScopedEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>

namespace {

TEST(PrintTargetRect, ScalesByTheRealRatioAndFitsThePage)
{
    const QRect a4(0, 0, 4800, 6800);  // about A4 inside its margins at 600 dpi
    for (const double printer : {72.0, 96.0, 300.0, 600.0}) {
        for (const double screen : {72.0, 96.0, 300.0, 600.0}) {
            for (const QSize frame : {QSize(320, 240), QSize(640, 480), QSize(1920, 1080), QSize(1, 1), QSize(4000, 100)}) {
                // The same sheet in the dots of this printer: 4800 x 6800 at 600 dpi becomes 576 x
                // 816 at 72 dpi.
                const QRect page(QPoint(0, 0), QSize(int(a4.width() * printer / 600), int(a4.height() * printer / 600)));
                const QRect target = PrintTargetRect(frame, printer, printer, screen, screen, page);
                SCOPED_TRACE(testing::Message() << printer << " dpi on " << screen << " dpi, " << frame.width() << "x"
                                                << frame.height());
                // The 1 x 1 frame at 72 dpi on a 600 dpi screen comes to 0.12 of a dot, and must
                // still cover at least one.
                EXPECT_FALSE(target.isEmpty());
                EXPECT_TRUE(page.contains(target));
                // The picture starts at the page's corner and is not centred.
                EXPECT_EQ(target.topLeft(), page.topLeft());
                // 640 pixels on a 96 dpi screen become 2000 dots at 300 dpi, which fit the 2400
                // dots of that page.
                const double wanted = frame.width() * printer / screen;
                if (wanted <= page.width() && frame.height() * printer / screen <= page.height()) {
                    // Fits: as large as on the screen.
                    EXPECT_NEAR(target.width(), wanted, 1.0);
                } else {
                    // Shrunk to the page with its proportions.
                    EXPECT_TRUE(target.width() == page.width() || target.height() == page.height());
                    // Proportions kept up to the rounding of either side.
                    const double ratio = double(frame.width()) / frame.height();
                    // One dot of rounding in the height moves the width by the ratio, and the
                    // width has its own rounding. For 4000 x 100 on a page 576 wide the height is
                    // 14.4; rounded to 14 it predicts a width of 560, 16 off and within the 41
                    // allowed.
                    EXPECT_NEAR(target.width(), target.height() * ratio, ratio + 1);
                }
            }
        }
    }
    // A printer of lower resolution than the screen: a smaller picture, not an empty one.
    EXPECT_EQ(PrintTargetRect({320, 240}, 72, 72, 96, 96, QRect(10, 20, 500, 700)), QRect(10, 20, 240, 180));
    // An empty page gives an empty target, the one case here where nothing is left to print on.
    EXPECT_TRUE(PrintTargetRect({320, 240}, 96, 96, 96, 96, QRect()).isEmpty());
}

// A PDF file as the only printer; the dialogs confirm at once.
class PdfPrinter final : public PrinterAccess
{
public:
    // Registers itself as the current printer access for as long as it lives, so it must exist
    // before an action is triggered. The destructor clears the registration, and only one can be
    // current at a time.
    explicit PdfPrinter(QString file) : m_file(std::move(file)) { PrinterAccess::setCurrent(this); }
    ~PdfPrinter() override { PrinterAccess::setCurrent(nullptr); }

    bool HasPrinter() override { return installed; }
    bool PrintDialog(QPrinter &printer, QWidget *) override
    {
        ++dialogs;
        // The caller's printer is turned towards the file before the dialog is confirmed, so the
        // printing that follows lands there.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        return true;
    }
    bool PageSetupDialog(QPrinter &, QWidget *) override
    {
        ++setups;
        return true;
    }

    // Can be switched off between two triggers to play a machine without a printer.
    bool installed = true;
    int dialogs = 0;
    int setups = 0;

private:
    QString m_file;
};

class PrintTest : public MainFormFixture
{
protected:
    // A scene whose picture is the colour bars, shown without titles.
    QString barsScene()
    {
        TCamImage bars;
        bars.SetSize(320, 240);
        CamPicture::DrawColourBars(bars);
        QByteArray jpeg;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(EncodeJpegBgrBottomUp(bars.Bits(), 320, 240, bars.Stride(), 100, &jpeg));
        // Titles would be drawn over the bars and spoil the colour samples.
        options.settings->ShowTitles = false;
        // Both frames hold the same picture, so it does not matter which one the form shows when
        // it prints.
        return playertest::WriteScene(dir.filePath(QStringLiteral("scenes")), QStringLiteral("bars"),
                                      {{1, 0, {}, 1, jpeg}, {2, 40, {}, 1, jpeg}});
    }

    // The printed page, rendered back at the screen's resolution, shows the picture as large as on the
    // screen, with its seven bars.
    void expectBarsPrinted(const QString &pdf)
    {
        QProcess render;
        // The name has no extension: pdftoppm adds .png itself, and -singlefile keeps a page
        // number out of it.
        const QString png = dir.filePath(QStringLiteral("page"));
        // Rendering at the form's own resolution undoes the scaling from screen to printer, so a
        // picture of 320 x 240 must come out as 320 x 240 again.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                  QString::number(form->logicalDpiX()), QStringLiteral("-singlefile"), pdf, png});
        ASSERT_TRUE(render.waitForFinished(60000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // Grows into the smallest rectangle around all pixels that are not white. This works
        // because the bars contain no white and nothing else is expected on the page.
        QRect picture;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255))
                    picture |= QRect(x, y, 1, 1);
        EXPECT_NEAR(picture.width(), 320, 3);
        EXPECT_NEAR(picture.height(), 240, 3);
        const QColor expected[] = {Qt::blue, Qt::cyan, Qt::yellow, Qt::green, QColor(255, 128, 64), Qt::red, Qt::magenta};
        for (int i = 0; i < 7; ++i) {
            // Samples the middle of bar i, at (2i + 1) / 14 of the width: for 320 pixels, x 22 for
            // the first bar and 297 for the last, well away from the blurred edges.
            const QRgb seen = page.pixel(picture.left() + picture.width() * (2 * i + 1) / 14, picture.center().y());
            EXPECT_NEAR(qRed(seen), expected[i].red(), 24) << "bar " << i;
            EXPECT_NEAR(qGreen(seen), expected[i].green(), 24) << "bar " << i;
            EXPECT_NEAR(qBlue(seen), expected[i].blue(), 24) << "bar " << i;
        }
    }
};

TEST_F(PrintTest, ThePrintedPageShowsTheColourBars)
{
    const QString dat = barsScene();
    makeForm();
    form->OpenFile(dat);
    // The title shows that the scene did open; without it a later failure could be mistaken for
    // one of printing.
    ASSERT_EQ(form->windowTitle(), QStringLiteral("bars.dat"));

    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    PdfPrinter printer(pdf);
    form->APrint->trigger();
    EXPECT_EQ(printer.dialogs, 1);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    expectBarsPrinted(pdf);

    form->APrintSetup->trigger();
    EXPECT_EQ(printer.setups, 1);
    // Without a printer.
    printer.installed = false;
    // Both answers are queued beforehand, one for each action.
    boxes.Answer(MessageBox::Answer::Ok);
    boxes.Answer(MessageBox::Answer::Ok);
    form->APrint->trigger();
    form->APrintSetup->trigger();
    ASSERT_EQ(boxes.Count(), 2);
    for (const MessageBox::Request &box : boxes.Requests()) {
        EXPECT_EQ(box.text, QStringLiteral("Принтер не установлен!"));
        EXPECT_EQ(box.title, QStringLiteral("Ошибка"));
        EXPECT_EQ(box.icon, MessageBox::Icon::Error);
    }
    // Still the one dialog of the first print: without a printer the action stops before it gets
    // there.
    EXPECT_EQ(printer.dialogs, 1);
}

TEST_F(PrintTest, WithoutAPrintServerAFrameIsPrintedIntoAPdfFile)
{
    // No print server to ask: the client library finds none at this address.
    ScopedEnv noServer("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("no-print-server.sock"))));
    const QString dat = barsScene();
    makeForm();
    form->OpenFile(dat);
    ASSERT_EQ(form->windowTitle(), QStringLiteral("bars.dat"));

    // The system's own print dialog, answered as a user does: the PDF file as the printer, its name.
    const QString pdf = dir.filePath(QStringLiteral("frame.pdf"));
    QString dialogError;
    // The trigger below does not return while the modal dialog is open, so the timer is started
    // first and its code runs inside the dialog's own event loop.
    QTimer::singleShot(0, form.get(), [&] {
        QPrintDialog *dialog = nullptr;
        if (!waitFor([&] { return (dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) != nullptr; })) {
            dialogError = QStringLiteral("no print dialog");
            return;
        }
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // The two widgets are found by the object names Qt gives them. If either is missing the
        // dialog is rejected, or the trigger would wait for ever.
        if (!printers || !fileName) {
            dialogError = QStringLiteral("the dialog has no printer list or file name");
            dialog->reject();
            return;
        }
        // The PDF file comes last, after the server's printers (none here).
        printers->setCurrentIndex(printers->count() - 1);
        fileName->setText(pdf);
        dialog->accept();
    });
    form->APrint->trigger();
    EXPECT_TRUE(dialogError.isEmpty()) << dialogError.toStdString();
    // No box means the form did not report a missing printer.
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    expectBarsPrinted(pdf);

    // The printer set-up works on the PDF file too.
    QTimer::singleShot(0, form.get(), [&] {
        // Any modal window will do here; it is closed without a choice, since only the absence of
        // an error box is checked.
        QWidget *dialog = nullptr;
        if (waitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }))
            dialog->close();
    });
    form->APrintSetup->trigger();
    EXPECT_EQ(boxes.Count(), 0);
}

} // namespace
