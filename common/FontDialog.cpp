/*
 * Builds a dialog whose controls hold a TextFont and reads the font back from them. SetTextFont
 * stores the incoming font in m_font and spreads it over the controls; the connected control
 * signals lead to updateSample, which calls Font() and paints the result. Font() starts from
 * m_font and overlays what the controls hold, so a value with no control or no usable entry comes
 * back unchanged. The colour is kept apart in m_color, because the last row of the colour list has
 * no fixed colour. Execute gives the dialog to a runner shared by the whole process if one is set,
 * and otherwise calls exec().
 */
#include "FontDialog.h"

#include "CaptionRoom.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The static is built on first use, so a SetRunner call made during static initialisation still
// finds it ready. Returning a reference lets SetRunner replace the runner that Execute reads.
FontDialog::Runner &runner()
{
    static FontDialog::Runner current;
    return current;
}

// The values are row numbers of m_style and must follow the order of its addItems call.
// SetTextFont also relies on each italic style coming right after its upright one: Bold is 2,
// BoldItalic is 3.
enum StyleIndex { Regular, Italic, Bold, BoldItalic };

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The name is held as UTF-8 bytes, so its readers convert it with QString::fromUtf8. The number is
// what a TextFont carries and what m_charset keeps as item data.
struct Charset
{
    int number;
    const char *name;
};

// The character sets a font text may name, as the desktop's font dialogs call them.
constexpr Charset kCharsets[] = {
    {0, "Западноевропейский"}, {1, "По умолчанию"}, {2, "Символьный"}, {128, "Японский"},
    {129, "Корейский"}, {134, "Китайский (упрощенное письмо)"}, {136, "Китайский (традиционное письмо)"},
    {161, "Греческий"}, {162, "Турецкий"}, {163, "Вьетнамский"}, {177, "Иврит"}, {178, "Арабский"},
    {186, "Балтийский"}, {204, "Кириллица"}, {222, "Тайский"}, {238, "Центральноевропейский"}, {255, "OEM"},
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

// A colour's position here is also its row in m_colour, and the size, 16, is the row of "Другой".
// The constructor must therefore fill the list in this order and add "Другой" directly after it.
const QList<QPair<QColor, QString>> &FontDialog::StandardColours()
{
    static const QList<QPair<QColor, QString>> colours = {
        {QColor(0, 0, 0), QStringLiteral("Черный")},          {QColor(128, 0, 0), QStringLiteral("Бордовый")},
        {QColor(0, 128, 0), QStringLiteral("Зеленый")},       {QColor(128, 128, 0), QStringLiteral("Оливковый")},
        {QColor(0, 0, 128), QStringLiteral("Темно-синий")},   {QColor(128, 0, 128), QStringLiteral("Фиолетовый")},
        {QColor(0, 128, 128), QStringLiteral("Сине-зеленый")}, {QColor(128, 128, 128), QStringLiteral("Серый")},
        {QColor(192, 192, 192), QStringLiteral("Серебряный")}, {QColor(255, 0, 0), QStringLiteral("Красный")},
        {QColor(0, 255, 0), QStringLiteral("Лайм")},          {QColor(255, 255, 0), QStringLiteral("Желтый")},
        {QColor(0, 0, 255), QStringLiteral("Синий")},         {QColor(255, 0, 255), QStringLiteral("Фуксия")},
        {QColor(0, 255, 255), QStringLiteral("Морская волна")}, {QColor(255, 255, 255), QStringLiteral("Белый")},
    };
    return colours;
}

QList<int> FontDialog::Charsets()
{
    QList<int> numbers;
    for (const Charset &c : kCharsets)
        numbers << c.number;
    return numbers;
}

QString FontDialog::CharsetName(int charset)
{
    for (const Charset &c : kCharsets) {
        if (c.number == charset)
            return QString::fromUtf8(c.name);
    }
    return QString::number(charset);
}

FontDialog::FontDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Шрифт"));
    CaptionRoom::KeepWhole(this);

    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("cbxFontName"));
    m_face->setEditable(true);
    // Without NoInsert, pressing Enter on a typed face would add it to the list. The typed text
    // still counts, because Font() reads the edit text and not the selected row.
    m_face->setInsertPolicy(QComboBox::NoInsert);
    m_face->addItems(QFontDatabase::families());

    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("cbxFontStyle"));
    m_style->addItems({QStringLiteral("Обычный"), QStringLiteral("Курсив"), QStringLiteral("Полужирный"),
                       QStringLiteral("Полужирный курсив")});

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("cbxFontSize"));
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kSizes)
        m_size->addItem(QString::number(size));
    // The validator restrains typing only: an empty field is still possible while editing, and
    // text set by code is not checked. Font() therefore tests the same range again.
    m_size->setValidator(new QIntValidator(1, kMaxFontSize, m_size));

    auto *effects = new QGroupBox(QStringLiteral("Видоизменение"), this);
    m_strikeOut = new QCheckBox(QStringLiteral("Зачеркнутый"), effects);
    m_strikeOut->setObjectName(QStringLiteral("chbxStrikeOut"));
    m_underline = new QCheckBox(QStringLiteral("Подчеркнутый"), effects);
    m_underline->setObjectName(QStringLiteral("chbxUnderline"));
    m_colour = new QComboBox(effects);
    m_colour->setObjectName(QStringLiteral("cbxFontColor"));
    for (const auto &[colour, name] : StandardColours())
        m_colour->addItem(swatch(colour), name, colour);
    // The last entry asks the colour picker; it then holds the colour chosen there.
    m_colour->addItem(QStringLiteral("Другой"));
    auto *effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_strikeOut);
    effectsLayout->addWidget(m_underline);
    effectsLayout->addWidget(new QLabel(QStringLiteral("Цвет:"), effects));
    effectsLayout->addWidget(m_colour);

    auto *sampleBox = new QGroupBox(QStringLiteral("Образец"), this);
    m_sample = new QLabel(QStringLiteral("АаБбYyZz"), sampleBox);
    m_sample->setObjectName(QStringLiteral("lblSample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(160, 48);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(m_sample);

    m_charset = new QComboBox(this);
    m_charset->setObjectName(QStringLiteral("cmbxCharset"));
    for (const Charset &c : kCharsets)
        m_charset->addItem(QString::fromUtf8(c.name), c.number);
    auto *charsetLabel = new QLabel(QStringLiteral("Набор символов:"), this);
    charsetLabel->setBuddy(m_charset);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Шрифт:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Начертание:"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Размер:"), this), 0, 2);
    grid->addWidget(m_face, 1, 0);
    grid->addWidget(m_style, 1, 1);
    grid->addWidget(m_size, 1, 2);
    grid->addWidget(effects, 2, 0, 3, 1);
    grid->addWidget(sampleBox, 2, 1, 1, 2);
    grid->addWidget(charsetLabel, 3, 1, 1, 2);
    grid->addWidget(m_charset, 4, 1, 1, 2);
    grid->addWidget(buttons, 5, 0, 1, 3);

    // Connected only after every control exists and is filled. The first addItem on an empty combo
    // box already changes its current row, and updateSample reads nearly all the controls, so an
    // earlier connection would reach pointers not yet set.
    connect(m_face, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(m_style, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    connect(m_size, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(m_strikeOut, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_colour, &QComboBox::currentIndexChanged, this, [this](int index) {
        // "Другой" counts only once the picker has given it a colour (see colourActivated).
        if (index < StandardColours().size())
            m_color = m_colour->itemData(index).value<QColor>();
        updateSample();
    });
    // Unlike currentIndexChanged, activated fires only on a user's choice, and also when the
    // current row is chosen again. So selectColour can move to "Другой" without opening the
    // picker, and the user can reopen it from there.
    connect(m_colour, &QComboBox::activated, this, &FontDialog::colourActivated);
    SetTextFont(m_font);
}

// Finds the row by RGB alone, ignoring alpha, and falls back to row 16, "Другой", when nothing
// matches. Red (255, 0, 0) gives row 9; (10, 20, 30) gives row 16, which then stores that colour.
// An invalid colour reports the RGB of black and lands on row 0, but m_color stays invalid, so
// Font() keeps the colour of m_font.
void FontDialog::selectColour(const QColor &color)
{
    const QList<QPair<QColor, QString>> &standard = StandardColours();
    qsizetype index = 0;
    while (index < standard.size() && standard[index].first.rgb() != color.rgb())
        ++index;
    if (index == standard.size()) {
        // A colour outside the list stays selectable, so confirming the dialog keeps it.
        m_colour->setItemIcon(index, swatch(color));
        m_colour->setItemData(index, color);
    }
    m_colour->setCurrentIndex(int(index));
    // Set after the row, because a row change may already have written the list's own colour into
    // m_color. The explicit updateSample is needed when the row stays the same, as when one colour
    // outside the list replaces another.
    m_color = color;
    updateSample();
}

void FontDialog::colourActivated(int index)
{
    if (index != StandardColours().size())
        return;
    // Still the colour from before the click: the currentIndexChanged handler leaves m_color alone
    // for this row.
    const QColor previous = m_color;
    const QColor held = m_colour->itemData(index).value<QColor>();
    // The picker opens on the colour "Другой" last held, or on the current one while it holds
    // none. With red selected and "Другой" still empty, it opens on red, and cancelling goes back
    // to row 9.
    const QColor initial = held.isValid() ? held : previous;
    std::optional<QColor> chosen;
    if (m_picker) {
        chosen = m_picker(this, initial);
    } else if (const QColor picked = QColorDialog::getColor(initial, this); picked.isValid()) {
        chosen = picked;
    }
    // Cancelled: the list shows the colour that was chosen before.
    selectColour(chosen && chosen->isValid() ? *chosen : previous);
}

void FontDialog::SetColourPicker(ColourPicker picker)
{
    m_picker = std::move(picker);
}

// Selects the row by its number, adding a row for a number not in the table. For 77 a row named
// "77" is added at index 17; a later call with 204 first removes it and then selects row 13.
void FontDialog::selectCharset(int charset)
{
    // Only the font's own character set may stand beside the offered ones.
    while (m_charset->count() > int(std::size(kCharsets)))
        m_charset->removeItem(m_charset->count() - 1);
    int index = m_charset->findData(charset);
    if (index < 0) {
        m_charset->addItem(CharsetName(charset), charset);
        index = m_charset->count() - 1;
    }
    m_charset->setCurrentIndex(index);
}

// Setting the controls one by one fires updateSample on half-updated values. This is harmless,
// since Font() only reads, and the final call paints the finished state. m_font must be set first,
// as Font() falls back on it.
void FontDialog::SetTextFont(const TextFont &font)
{
    m_font = font;
    // The match ignores case, so a face that differs only in case adds no second row. The edit
    // text still gets the name exactly as given.
    if (m_face->findText(font.name, Qt::MatchFixedString) < 0)
        m_face->addItem(font.name);
    m_face->setCurrentText(font.name);
    m_style->setCurrentIndex((font.bold ? Bold : Regular) + (font.italic ? 1 : 0));
    m_size->setCurrentText(QString::number(font.size));
    m_strikeOut->setChecked(font.strikeOut);
    m_underline->setChecked(font.underline);
    selectColour(font.color);
    selectCharset(font.charset);
    updateSample();
}

TextFont FontDialog::Font() const
{
    TextFont font = m_font;
    const QString face = m_face->currentText().trimmed();
    if (!face.isEmpty())
        font.name = face;
    const int style = m_style->currentIndex();
    font.bold = style == Bold || style == BoldItalic;
    font.italic = style == Italic || style == BoldItalic;
    bool ok = false;
    const int size = m_size->currentText().trimmed().toInt(&ok);
    // The fallback is the size last passed to SetTextFont, not the last one typed: with 12 passed
    // in, typing 20 and then clearing the field gives 12.
    if (ok && size >= 1 && size <= kMaxFontSize)
        font.size = size;
    font.strikeOut = m_strikeOut->isChecked();
    font.underline = m_underline->isChecked();
    if (m_color.isValid())
        font.color = m_color;
    font.charset = m_charset->currentData().toInt();
    return font;
}

void FontDialog::updateSample()
{
    const TextFont font = Font();
    m_sample->setFont(font.toQFont());
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, font.color);
    m_sample->setPalette(palette);
}

bool FontDialog::Execute()
{
    if (runner())
        return runner()(*this);
    return exec() == QDialog::Accepted;
}

// The old runner is returned so that a caller can put it back afterwards.
FontDialog::Runner FontDialog::SetRunner(Runner replacement)
{
    Runner previous = std::move(runner());
    runner() = std::move(replacement);
    return previous;
}
