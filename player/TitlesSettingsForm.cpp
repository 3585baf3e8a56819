/*
 * Lets the user edit the titles' visibility, rectangle and font on a copy held in the dialog's
 * controls. ShowTitlesSettings fills the controls with LoadFrom, runs the dialog, and calls
 * StoreTo only after a confirmed run, so cancelling leaves the settings as they were. The chosen
 * font lives in the child font dialog, which LoadFrom sets, the font button changes, and both the
 * sample and StoreTo read. An event filter on the four number edits decides which key presses
 * reach them.
 */
#include "TitlesSettingsForm.h"

#include "CaptionRoom.h"
#include "DelphiFormat.h"
#include "FontDialog.h"
#include "SettingsManager.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kEditDigits = 4;

QLineEdit *makeEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // This limit also bounds what StoreTo adds up: the largest entry is 9999, so a right or bottom
    // edge is at most 9999 + 9999 = 19998.
    edit->setMaxLength(kEditDigits);
    edit->setFixedWidth(56);
    return edit;
}

int editValue(const QLineEdit *edit)
{
    return StrToIntDef(edit->text(), 0);
}

} // namespace

// Builds the controls without values. Until LoadFrom runs the edits are empty and the box is
// unchecked, so a StoreTo at that point would write a rectangle of zeros and switch the titles
// off.
TfrmTitlesSettings::TfrmTitlesSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTitlesSettings"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("Настройки титров"));

    auto *group = new QGroupBox(QStringLiteral("Настройки вывода титров"), this);
    chbxShowTitles = new QCheckBox(QStringLiteral("Отображать титры"), group);
    chbxShowTitles->setObjectName(QStringLiteral("chbxShowTitles"));
    auto *placeLabel = new QLabel(QStringLiteral("Положение и размеры окна для вывода титров: "), group);
    edtX = makeEdit(group, QStringLiteral("edtX"));
    edtY = makeEdit(group, QStringLiteral("edtY"));
    edtWidth = makeEdit(group, QStringLiteral("edtWidth"));
    edtHeight = makeEdit(group, QStringLiteral("edtHeight"));
    btnSelectFont = new QPushButton(QStringLiteral("Шрифт..."), group);
    btnSelectFont->setObjectName(QStringLiteral("btnSelectFont"));
    // Lives as long as this dialog rather than for one font choice, because it holds the current
    // titles font between LoadFrom and StoreTo.
    dlgFontTitles = new FontDialog(this);
    dlgFontTitles->setObjectName(QStringLiteral("dlgFontTitles"));
    auto *sampleLabel = new QLabel(QStringLiteral("Образец шрифта:"), group);

    // The sample panel paints its own grey background, whatever the desktop's style would draw.
    pnlTitlesSample = new QFrame(group);
    pnlTitlesSample->setObjectName(QStringLiteral("pnlTitlesSample"));
    pnlTitlesSample->setFrameShape(QFrame::StyledPanel);
    pnlTitlesSample->setAutoFillBackground(true);
    QPalette grey = pnlTitlesSample->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    pnlTitlesSample->setPalette(grey);
    pnlTitlesSample->setMinimumSize(300, 60);
    lblTitlesSample = new QLabel(pnlTitlesSample);
    lblTitlesSample->setObjectName(QStringLiteral("lblTitlesSample"));
    lblTitlesSample->setAlignment(Qt::AlignCenter);
    auto *sampleLayout = new QVBoxLayout(pnlTitlesSample);
    sampleLayout->addWidget(lblTitlesSample);

    auto *edits = new QGridLayout;
    const std::pair<QString, QLineEdit *> labelled[] = {{QStringLiteral("X:"), edtX},
                                                        {QStringLiteral("Y:"), edtY},
                                                        {QStringLiteral("Ширина:"), edtWidth},
                                                        {QStringLiteral("Высота:"), edtHeight}};
    int column = 0;
    // Each pair takes two columns of the single row: X uses 0 and 1, Y 2 and 3, up to the height
    // in 6 and 7. An edit added here also gets the key filter, but eventFilter names the edits it
    // checks, so a new one must be added there too.
    for (const auto &[text, edit] : labelled) {
        auto *label = new QLabel(text, group);
        label->setBuddy(edit);
        edits->addWidget(label, 0, column++);
        edits->addWidget(edit, 0, column++);
        edit->installEventFilter(this);
    }
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(chbxShowTitles);
    groupLayout->addWidget(placeLabel);
    groupLayout->addLayout(edits);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(sampleLabel);
    fontRow->addStretch();
    fontRow->addWidget(btnSelectFont);
    groupLayout->addLayout(fontRow);
    groupLayout->addWidget(pnlTitlesSample);

    btnOk = new QPushButton(QStringLiteral("ОК"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter passes the key filter and the edit leaves it to the dialog, so pressing it in a number
    // edit confirms with this button.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A fixed dialog in the middle of the screen.
    adjustSize();
    // The dialog must have its final size by now, since rect() supplies half of it. On a free area
    // of 1920 x 1080 at (0, 0), a 400 x 300 dialog goes to (959 - 199, 539 - 149) = (760, 390).
    // With no screen at all it is not moved.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectFont, &QPushButton::clicked, this, &TfrmTitlesSettings::btnSelectFontClick);
}

void TfrmTitlesSettings::LoadFrom(const TSettingsManager &settings)
{
    chbxShowTitles->setChecked(settings.ShowTitles);
    const EdgeRect &rect = settings.TitlesRect;
    edtX->setText(QString::number(rect.left));
    edtY->setText(QString::number(rect.top));
    // The subtraction is done in 64 bits, so edges far apart cannot overflow int. A left of 100
    // and a right of 740 show as 640, and StoreTo turns 100 and 640 back into 740.
    edtWidth->setText(QString::number(qint64(rect.right) - rect.left));
    edtHeight->setText(QString::number(qint64(rect.bottom) - rect.top));
    dlgFontTitles->SetTextFont(settings.TitlesFont);
    showSample();
}

void TfrmTitlesSettings::StoreTo(TSettingsManager &settings) const
{
    settings.ShowTitles = chbxShowTitles->isChecked();
    // Taken from the font dialog, not from the sample label, whose QFont does not carry the
    // colour.
    settings.TitlesFont = dlgFontTitles->Font();
    const int x = editValue(edtX);
    const int y = editValue(edtY);
    // The edits hold at most 4 characters, so the sums stay far inside the integer range.
    settings.TitlesRect = {x, y, x + editValue(edtWidth), y + editValue(edtHeight)};
}

void TfrmTitlesSettings::btnSelectFontClick()
{
    // StoreTo reads the font dialog whether or not its last run was confirmed, so a cancelled run
    // must put the earlier font back. The sample needs no refresh then, as it still shows that
    // font.
    const TextFont before = dlgFontTitles->Font();
    if (dlgFontTitles->Execute())
        showSample();
    else
        dlgFontTitles->SetTextFont(before);
}

void TfrmTitlesSettings::showSample()
{
    const TextFont font = dlgFontTitles->Font();
    lblTitlesSample->setFont(font.toQFont());
    QPalette palette = lblTitlesSample->palette();
    // A QFont has no colour, so the text colour goes through the label's own palette and leaves
    // the panel's grey alone.
    palette.setColor(QPalette::WindowText, font.color);
    lblTitlesSample->setPalette(palette);
    // For a font named Arial of size 12 the sample reads "Arial, 12".
    lblTitlesSample->setText(font.name + QStringLiteral(", ") + QString::number(font.size));
}

bool TfrmTitlesSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Everything but key presses in the four edits goes to the base class, so the filter can be
    // installed on other objects without restricting them.
    if (event->type() != QEvent::KeyPress
        || (watched != edtX && watched != edtY && watched != edtWidth && watched != edtHeight))
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Keys that type nothing (arrows, Delete, Tab and the like) are no characters and pass as they do
    // in any edit; of the characters only digits, Backspace and Enter do.
    if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
        return false;
    const QChar c = text.at(0);
    // Backspace and Enter are tested by key code because their text is a control character, not a
    // digit. A key press that yields several characters at once is refused even if all are digits.
    const bool accepted = text.size() == 1
        && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || key->key() == Qt::Key_Backspace
            || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    // True stops the event before the edit sees it, hence the negation: "7" gives false and is
    // typed, "a" gives true and is dropped.
    return !accepted;
}

bool ShowTitlesSettings(TSettingsManager &settings, QWidget *parent, const TitlesDialogRun &run)
{
    TfrmTitlesSettings dialog(parent);
    dialog.LoadFrom(settings);
    // An empty run means the modal loop; a given one decides the result itself and may change the
    // controls before StoreTo reads them.
    const bool confirmed = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (confirmed)
        dialog.StoreTo(settings);
    return confirmed;
}

bool ShowTitlesSettings(QWidget *parent)
{
    // The reference goes straight on, so a confirmed dialog changes the very object that
    // SettingsManager() returns.
    return ShowTitlesSettings(SettingsManager(), parent);
}
