/*
 * Shows a TextFont in controls and gives back the edited one. The constructor fills the controls
 * from the initial font and only then connects them to updateSample, which redraws the sample from
 * Font(). Font() starts from the initial font and lays the controls over it, so a field without a
 * control passes through unchanged. The colour has no control that holds it: it lives in m_color,
 * and setColor keeps the button's swatch and the sample in step with it.
 */
#include "services/FontDialog.h"

#include "services/UiServices.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One entry of the character set list; the number is what the font stores and what the combo box
// keeps as item data, the name is only shown.
struct Charset
{
    int number;
    const char *name;
};

// The character sets of the suite's font texts, as the system's font dialog names them.
constexpr Charset kCharsets[] = {
    {0, "Западноевропейский"}, {1, "По умолчанию"}, {2, "Символьный"}, {128, "Японский"},
    {129, "Корейский"}, {134, "Китайский (упрощенное письмо)"}, {136, "Китайский (традиционное письмо)"},
    {161, "Греческий"}, {162, "Турецкий"}, {163, "Вьетнамский"}, {177, "Иврит"}, {178, "Арабский"},
    {186, "Балтийский"}, {204, "Кириллица"}, {222, "Тайский"}, {238, "Центральноевропейский"}, {255, "OEM"},
};

QCheckBox *styleBox(const char *name, const char *text, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

} // namespace

TFontDialog::TFontDialog(const TextFont &initial, QWidget *parent)
    : QDialog(parent)
    , m_initial(initial)
    , m_cmbxName(new QComboBox(this))
    , m_spnSize(new QSpinBox(this))
    , m_chkbxBold(styleBox("chkbxBold", "Полужирный", initial.bold, this))
    , m_chkbxItalic(styleBox("chkbxItalic", "Курсив", initial.italic, this))
    , m_chkbxUnderline(styleBox("chkbxUnderline", "Подчеркнутый", initial.underline, this))
    , m_chkbxStrikeOut(styleBox("chkbxStrikeOut", "Зачеркнутый", initial.strikeOut, this))
    , m_btnColor(new QPushButton(QStringLiteral("Цвет..."), this))
    , m_cmbxCharset(new QComboBox(this))
    , m_lblSample(new QLabel(QStringLiteral("AaBbYyZz АаБбЯя"), this))
{
    setObjectName(QStringLiteral("frmFont"));
    setWindowTitle(QStringLiteral("Шрифт"));

    // A face that this machine lacks stays the font's face: the files are shared with other machines.
    m_cmbxName->setObjectName(QStringLiteral("cmbxName"));
    m_cmbxName->setEditable(true);
    // Keeps a face that was typed and confirmed with Enter from being added to the list.
    m_cmbxName->setInsertPolicy(QComboBox::NoInsert);
    m_cmbxName->addItems(QFontDatabase::families());
    // Must follow addItems: the first item added to an empty combo box becomes current and would
    // replace the font's face in the edit field.
    m_cmbxName->setEditText(initial.name);

    m_spnSize->setObjectName(QStringLiteral("spnSize"));
    m_spnSize->setRange(1, kMaxFontSize);
    // Font() reads the size from this box, so a size outside the range comes back as its nearest
    // end even if nobody touches it: 0 becomes 1.
    m_spnSize->setValue(std::clamp(initial.size, 1, kMaxFontSize));

    m_btnColor->setObjectName(QStringLiteral("btnColor"));
    connect(m_btnColor, &QPushButton::clicked, this, &TFontDialog::btnColorClick);

    m_cmbxCharset->setObjectName(QStringLiteral("cmbxCharset"));
    for (const int number : Charsets())
        m_cmbxCharset->addItem(CharsetName(number), number);
    // A character set missing from the table gets an item of its own, named by its number, so that
    // 77 shows as "77" and is returned as 77. Without it nothing would be selected, and Font()
    // would turn the empty item data into 0.
    if (m_cmbxCharset->findData(initial.charset) < 0)
        m_cmbxCharset->addItem(CharsetName(initial.charset), initial.charset);
    m_cmbxCharset->setCurrentIndex(m_cmbxCharset->findData(initial.charset));

    m_lblSample->setObjectName(QStringLiteral("lblSample"));
    m_lblSample->setMinimumSize(260, 60);
    m_lblSample->setAlignment(Qt::AlignCenter);
    m_lblSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Шрифт:"), m_cmbxName);
    form->addRow(QStringLiteral("Размер:"), m_spnSize);
    auto *styles = new QGroupBox(QStringLiteral("Начертание"), this);
    auto *stylesLayout = new QVBoxLayout(styles);
    for (QCheckBox *box : {m_chkbxBold, m_chkbxItalic, m_chkbxUnderline, m_chkbxStrikeOut})
        stylesLayout->addWidget(box);
    form->addRow(styles);
    form->addRow(QStringLiteral("Цвет:"), m_btnColor);
    form->addRow(QStringLiteral("Набор символов:"), m_cmbxCharset);
    form->addRow(QStringLiteral("Образец:"), m_lblSample);

    auto *buttons = new QDialogButtonBox(this);
    // The buttons are added by text and role to carry the suite's own captions; the roles still
    // make the box emit accepted and rejected.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Comes after the controls are filled, because it ends in updateSample, which reads all of
    // them through Font(). The change signals are connected after it, so filling the controls does
    // not redraw the sample each time.
    setColor(initial.color);
    connect(m_cmbxName, &QComboBox::editTextChanged, this, &TFontDialog::updateSample);
    connect(m_spnSize, &QSpinBox::valueChanged, this, &TFontDialog::updateSample);
    for (QCheckBox *box : {m_chkbxBold, m_chkbxItalic, m_chkbxUnderline, m_chkbxStrikeOut})
        connect(box, &QCheckBox::toggled, this, &TFontDialog::updateSample);
}

TFontDialog::~TFontDialog() = default;

// The order of the table is the order in which the combo box offers the sets.
QList<int> TFontDialog::Charsets()
{
    QList<int> numbers;
    for (const Charset &c : kCharsets)
        numbers << c.number;
    return numbers;
}

QString TFontDialog::CharsetName(int charset)
{
    for (const Charset &c : kCharsets) {
        if (c.number == charset)
            return QString::fromUtf8(c.name);
    }
    // An unknown number serves as its own name, which the constructor relies on for a set outside
    // the table.
    return QString::number(charset);
}

TextFont TFontDialog::Font() const
{
    // Starting from the initial font carries over what has no control here, such as the pitch. A
    // face left blank, or holding only spaces, also keeps the initial one.
    TextFont font = m_initial;
    const QString name = m_cmbxName->currentText().trimmed();
    if (!name.isEmpty())
        font.name = name;
    font.size = m_spnSize->value();
    font.bold = m_chkbxBold->isChecked();
    font.italic = m_chkbxItalic->isChecked();
    font.underline = m_chkbxUnderline->isChecked();
    font.strikeOut = m_chkbxStrikeOut->isChecked();
    font.color = m_color;
    font.charset = m_cmbxCharset->currentData().toInt();
    return font;
}

void TFontDialog::btnColorClick()
{
    // A cancelled colour dialog gives no value and leaves the colour as it was.
    if (const std::optional<QColor> chosen = UiServices::current().ChooseColor(this, m_color))
        setColor(*chosen);
}

// Change m_color only through here, or the swatch and the sample will show the old colour.
void TFontDialog::setColor(const QColor &color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    m_btnColor->setIcon(QIcon(swatch));
    updateSample();
}

void TFontDialog::updateSample()
{
    // A QFont holds no colour, so the label gets the font and the text colour separately, the
    // latter through its palette.
    m_lblSample->setFont(Font().toQFont());
    QPalette palette = m_lblSample->palette();
    palette.setColor(QPalette::WindowText, m_color);
    m_lblSample->setPalette(palette);
}
