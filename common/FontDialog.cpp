#include "FontDialog.h"

#include <QCheckBox>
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

namespace {

FontDialog::Runner &runner()
{
    static FontDialog::Runner current;
    return current;
}

enum StyleIndex { Regular, Italic, Bold, BoldItalic };

const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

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

FontDialog::FontDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Шрифт"));

    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("cbxFontName"));
    m_face->setEditable(true);
    m_face->addItems(QFontDatabase::families());

    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("cbxFontStyle"));
    m_style->addItems({QStringLiteral("Обычный"), QStringLiteral("Курсив"), QStringLiteral("Полужирный"),
                       QStringLiteral("Полужирный курсив")});

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("cbxFontSize"));
    m_size->setEditable(true);
    for (int size : kSizes)
        m_size->addItem(QString::number(size));
    m_size->setValidator(new QIntValidator(1, kMaxFontSize, m_size));

    auto *effects = new QGroupBox(QStringLiteral("Видоизменение"), this);
    m_strikeOut = new QCheckBox(QStringLiteral("Зачеркнутый"), effects);
    m_strikeOut->setObjectName(QStringLiteral("chbxStrikeOut"));
    m_underline = new QCheckBox(QStringLiteral("Подчеркнутый"), effects);
    m_underline->setObjectName(QStringLiteral("chbxUnderline"));
    m_colour = new QComboBox(effects);
    m_colour->setObjectName(QStringLiteral("cbxFontColor"));
    for (const auto &[colour, name] : StandardColours()) {
        QPixmap swatch(16, 12);
        swatch.fill(colour);
        m_colour->addItem(QIcon(swatch), name, colour);
    }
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
    grid->addWidget(effects, 2, 0);
    grid->addWidget(sampleBox, 2, 1, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);

    connect(m_face, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(m_style, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    connect(m_size, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(m_strikeOut, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_colour, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    SetTextFont(m_font);
}

void FontDialog::selectColour(const QColor &color)
{
    int index = m_colour->findData(color);
    if (index < 0) {
        // A colour outside the list stays selectable, so confirming the dialog keeps it.
        QPixmap swatch(16, 12);
        swatch.fill(color);
        m_colour->addItem(QIcon(swatch), QStringLiteral("Другой"), color);
        index = m_colour->count() - 1;
    }
    m_colour->setCurrentIndex(index);
}

void FontDialog::SetTextFont(const TextFont &font)
{
    m_font = font;
    if (m_face->findText(font.name, Qt::MatchFixedString) < 0)
        m_face->addItem(font.name);
    m_face->setCurrentText(font.name);
    m_style->setCurrentIndex((font.bold ? Bold : Regular) + (font.italic ? 1 : 0));
    m_size->setCurrentText(QString::number(font.size));
    m_strikeOut->setChecked(font.strikeOut);
    m_underline->setChecked(font.underline);
    selectColour(font.color);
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
    if (ok && size >= 1 && size <= kMaxFontSize)
        font.size = size;
    font.strikeOut = m_strikeOut->isChecked();
    font.underline = m_underline->isChecked();
    const QColor colour = m_colour->currentData().value<QColor>();
    if (colour.isValid())
        font.color = colour;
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

FontDialog::Runner FontDialog::SetRunner(Runner replacement)
{
    Runner previous = std::move(runner());
    runner() = std::move(replacement);
    return previous;
}
