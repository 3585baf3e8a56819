#pragma once

#include <QDialog>

#include <functional>

class FontDialog;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TSettingsManager;

// The titles dialog "Настройки титров": whether recorded titles are shown, the rectangle they are drawn
// in (X, Y, width, height in frame pixels, up to 4 digits each) and their font, with a sample.
class TfrmTitlesSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTitlesSettings(QWidget *parent = nullptr);

    // The controls from the settings: X, Y from the rectangle's left and top, the width and height
    // from its sides; the font dialog's and the sample's font from the titles font.
    void LoadFrom(const TSettingsManager &settings);
    // The confirmed values into the settings: the rectangle (X, Y, X + width, Y + height), each edit
    // read as an integer, 0 when empty or unreadable.
    void StoreTo(TSettingsManager &settings) const;

    QCheckBox *chbxShowTitles;
    QLineEdit *edtX;
    QLineEdit *edtY;
    QLineEdit *edtWidth;
    QLineEdit *edtHeight;
    QPushButton *btnSelectFont;
    FontDialog *dlgFontTitles;
    QFrame *pnlTitlesSample;
    QLabel *lblTitlesSample;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    // Only the digits, Backspace and Enter reach the four edits; every other typed character is dropped.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnSelectFontClick();
    void showSample();
};

// Runs the titles dialog over the settings and stores the confirmed values in them (the caller then
// saves them and passes them to the player control): true on OK; false, with nothing changed, on
// Cancel. Tests pass a run of their own in place of the modal one.
using TitlesDialogRun = std::function<bool(TfrmTitlesSettings &dialog)>;
bool ShowTitlesSettings(TSettingsManager &settings, QWidget *parent = nullptr, const TitlesDialogRun &run = {});
bool ShowTitlesSettings(QWidget *parent = nullptr);
