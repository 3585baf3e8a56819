#pragma once

#include "ini/TextFont.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

// "Шрифт": the programs' font dialog. It edits a TextFont whole: face, style, size, strike-out and
// underline, colour and character set, with a sample. The pitch, which it does not show, comes back as it
// went in, and so does a face that is not installed on this machine: the files are shared with others.
class FontDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontDialog(QWidget *parent = nullptr);

    void SetTextFont(const TextFont &font);
    // The font as the controls show it; a size that is no number in range keeps the last good one.
    TextFont Font() const;

    // Runs the dialog modally; true when confirmed with OK. Goes through the runner in place.
    bool Execute();

    // Who runs the dialog: a test puts its own in place to set the controls and answer without a modal
    // loop. Returns the runner it replaces; an empty one restores the modal run.
    using Runner = std::function<bool(FontDialog &dialog)>;
    static Runner SetRunner(Runner runner);

    // Asked when "Другой" is chosen in the colour list, with this dialog as owner and the colour shown:
    // the colour chosen, or nothing when cancelled. A program whose colour dialogs go through a service
    // of its own puts it in place; an empty picker restores the desktop's colour dialog.
    using ColourPicker = std::function<std::optional<QColor>(QWidget *owner, const QColor &initial)>;
    void SetColourPicker(ColourPicker picker);

    // The sixteen colours of the colour list, in its order, with their names.
    static const QList<QPair<QColor, QString>> &StandardColours();

    // "Набор символов": the character sets offered, by their numbers, and their names; a number not
    // offered is named by itself.
    static QList<int> Charsets();
    static QString CharsetName(int charset);

private:
    void selectColour(const QColor &color);
    void colourActivated(int index);
    void selectCharset(int charset);
    void updateSample();

    QComboBox *m_face;
    QComboBox *m_style;
    QComboBox *m_size;
    QCheckBox *m_strikeOut;
    QCheckBox *m_underline;
    QComboBox *m_colour;
    QComboBox *m_charset;
    QLabel *m_sample;
    ColourPicker m_picker;
    TextFont m_font;
    QColor m_color;
};
