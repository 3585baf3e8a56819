#pragma once

#include "ini/TextFont.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Шрифт": a font as the suite's files hold it, edited whole: face, size, the four styles, colour and
// character set. The character set and the colour travel with the font both ways, which a QFontDialog
// cannot do; the pitch, which nothing here shows, is kept as it came.
class TFontDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TFontDialog(const TextFont &initial, QWidget *parent = nullptr);
    ~TFontDialog() override;

    // The font as the dialog's controls hold it.
    TextFont Font() const;

    // "Набор символов": the character sets offered, by their numbers.
    static QList<int> Charsets();
    static QString CharsetName(int charset);

    // The colour button asks the colour dialog of the configurator's services.
    void btnColorClick();

private:
    void setColor(const QColor &color);
    void updateSample();

    TextFont m_initial;
    QColor m_color;
    QComboBox *m_cmbxName;
    QSpinBox *m_spnSize;
    QCheckBox *m_chkbxBold;
    QCheckBox *m_chkbxItalic;
    QCheckBox *m_chkbxUnderline;
    QCheckBox *m_chkbxStrikeOut;
    QPushButton *m_btnColor;
    QComboBox *m_cmbxCharset;
    QLabel *m_lblSample;
};
