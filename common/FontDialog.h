#pragma once

#include "ini/TextFont.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

// The font dialog of the programs' settings: face, style, size, strike-out and underline, and colour,
// with a sample. It edits a TextFont whole: the pitch and the character set, which it does not show,
// come back as they went in, and so does a face that is not installed on this machine.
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

    // The sixteen colours of the colour list, in its order, with their names.
    static const QList<QPair<QColor, QString>> &StandardColours();

private:
    void updateSample();
    void selectColour(const QColor &color);

    QComboBox *m_face;
    QComboBox *m_style;
    QComboBox *m_size;
    QCheckBox *m_strikeOut;
    QCheckBox *m_underline;
    QComboBox *m_colour;
    QLabel *m_sample;
    TextFont m_font;
};
