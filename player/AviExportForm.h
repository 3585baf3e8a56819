#pragma once

#include "AviWriter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TMJpegPlayer;

// The export dialog "Экспорт в AVI": frames start..end of the player control's scene, each shown by the
// control (its picture with titles and motion overlay, without rotation, mirroring or zoom), go into an
// AVI file through the writer, FrameTime ms each, at the chosen size, colour depth, compressor and
// quality. "Отмена" during an export stops before the next frame and finishes the file with the frames
// written so far; closing the dialog otherwise drops the unfinished file (the target stays as it was).
class TfrmAviExport : public QDialog
{
    Q_OBJECT

public:
    // The quality items and their values on the writer's 0..10000 scale.
    static constexpr int kQualities[] = {10000, 9000, 8000, 6000, 4000};
    // The colour depth items' depths.
    static constexpr int kDepths[] = {1, 4, 8, 24, 32};

    TfrmAviExport(TMJpegPlayer *player, QWidget *parent = nullptr, TAviWriter_2::Options writerOptions = {});
    ~TfrmAviExport() override;

    // The target and its temporary file ("<folder>~AWTemp<name>"), and the caption "Экспорт в <name>".
    void SetTarget(const QString &fileName);
    TAviWriter_2 &Writer() { return *m_writer; }
    bool IsExporting() const { return m_exporting; }
    bool WasCancelled() const { return m_cancel; }

    QSpinBox *spnWidth;
    QSpinBox *spnHeight;
    QSpinBox *spnFrameTime;
    QComboBox *cboxPixelFormat;
    QComboBox *cboxCodec;
    QComboBox *cboxQuality;
    QPushButton *btnCompressOptions;
    QSpinBox *spnedtStartFrame;
    QSpinBox *spnedtEndFrame;
    QCheckBox *cbxOnFly;
    QCheckBox *cbxScale;
    QCheckBox *cbxShow;
    QLabel *lblProgress;
    QProgressBar *ProgressBar;
    QPushButton *btnStart;
    QPushButton *btnCancel;

    // Tests: called after each frame was written, with its number (before pending events run).
    std::function<void(int frame)> afterFrame;
    // Tests: runs the compressor set-up dialog in place of its modal loop.
    std::function<bool(QDialog &dialog)> setupDialogRun;

    void btnStartClick();
    void btnCancelClick();
    // Closing the dialog; during an export the unfinished file is dropped.
    void reject() override;

private:
    void fillCompressors();
    void cboxCodecChange();
    void cboxQualityChange();
    void cboxPixelFormatChange();
    void btnCompressOptionsClick();
    void setLocked(bool locked);
    void showPlain(const QString &text);

    TMJpegPlayer *m_player;
    std::unique_ptr<TAviWriter_2> m_writer;
    bool m_cancel = false;
    bool m_closed = false;
    bool m_exporting = false;
};

// The chosen compressor's own settings (name and value) in a small dialog; confirmed values the encoder
// accepts are kept by the writer. Nothing opens for a compressor without settings. Tests pass a run of
// their own in place of the modal one.
bool ShowCompressorSetup(TAviWriter_2 &writer, QWidget *parent, const std::function<bool(QDialog &dialog)> &run = {});
