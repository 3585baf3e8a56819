#pragma once

#include "button/ButtonFile.h"
#include "button/ButtonHold.h"
#include "button/CommandSenders.h"

#include <QImage>
#include <QPushButton>

#include <memory>

class TCamImage;

// A push button with a glyph and a caption that drives a device by HTTP: a press sends command set 1,
// the release command set 2, and while it is held set 1 can go again at a fixed period. Any mouse
// button and any key press it. Its settings are a command-button file (.btn). Sends go out on sender
// threads of the program's TCommandSenders; the button never learns how they went.
//
// It is a push button of its own, not a design-mode control: in a view it is hosted by a container,
// which is the one that moves and sizes in design mode.
class THTTPButton : public QPushButton
{
    Q_OBJECT

public:
    explicit THTTPButton(QWidget *owner = nullptr);
    // Tests: a sender that records, a timer ticked by hand.
    THTTPButton(QWidget *owner, std::unique_ptr<TCommandSender> sender, std::unique_ptr<TRepeatTimer> timer);
    // A button destroyed while held sends command set 2 first; its senders run on.
    ~THTTPButton() override;

    // False, with nothing changed, when the file cannot be read (see ButtonFile::Read).
    bool LoadFromFile(const QString &path);
    bool SaveToFile(const QString &path) const;

    // All settings as the file holds them, the caption and size as they stand on the button.
    TButtonSettings Settings() const;
    void ApplySettings(const TButtonSettings &settings);

    const TCommandSet &CommandSet1() const { return m_hold.CommandSet1(); }
    const TCommandSet &CommandSet2() const { return m_hold.CommandSet2(); }
    void SetCommandSets(const TCommandSet &set1, const TCommandSet &set2) { m_hold.SetCommandSets(set1, set2); }
    bool RepeatCommand() const { return m_hold.RepeatCommand(); }
    void SetRepeatCommand(bool on) { m_hold.SetRepeatCommand(on); }
    int RepeatInterval() const { return m_hold.RepeatInterval(); }
    void SetRepeatInterval(int ms) { m_hold.SetRepeatInterval(ms); }
    bool Pressed() const { return m_hold.Pressed(); }

    QString GlyphFileName() const { return m_glyphFileName; }
    // A changed path is stored and, when it names a readable bitmap, loaded as the glyph; a failed load
    // keeps the glyph there was.
    void SetGlyphFileName(const QString &path);
    // The glyph as shown; null before one was loaded.
    QImage Glyph() const { return m_glyph; }

    void SendCommand1() { m_hold.SendCommand1(); }
    void SendCommand2() { m_hold.SendCommand2(); }

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    std::unique_ptr<TCommandSender> m_sender;
    std::unique_ptr<TRepeatTimer> m_timer;
    TButtonHold m_hold;
    QString m_glyphFileName;
    QImage m_glyph;
};

// The glyph a bitmap file gives a bitmap button: a picture two to four times as wide as high holds that
// many glyphs side by side, of which the first is shown; the colour of the bottom-left pixel is
// transparent.
QImage GlyphFromBitmap(const TCamImage &bitmap);

// A view's live container hosting a button: the button is created in the container, loads its file and
// sits at 0,0 with the size the file gives it.
THTTPButton *CreateCommandButtonControl(QWidget *container, const QString &filePath);
