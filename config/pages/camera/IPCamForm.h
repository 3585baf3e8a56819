#pragma once

#include "archive/Sheduler.h"
#include "control/CamSettings.h"
#include "ini/TextFont.h"
#include "pages/ConfigPage.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class TCamFileSettings;
class TDVRShedulerBar;

// The camera editor: one camera file on ten tabs. The page keeps no camera: showing it reads the file
// into a camera file object and copies every setting into the controls; "Применить" checks the fields,
// reads the file as it is at that moment, sets every value the page shows over it (keys no control
// shows keep theirs), and writes it whole, under a new name when the name was changed. The week
// schedule is edited on the page's own schedule with the schedule bar and written with the file.
class TfrmIPCam final : public TConfigPage
{
    Q_OBJECT

public:
    explicit TfrmIPCam(QWidget *parent = nullptr);
    ~TfrmIPCam() override;

    // The tree renamed the file: the name field takes the new name.
    void FileRenamed(const QString &fileName, const QString &name) override;

    // Reads the page's file into the controls (runs each time the page is shown).
    void FormShow();
    // "Применить".
    void btbtnApplyClick();

    // The page's schedule, drawn on the bar and written with the file.
    TSheduler &Sheduler() { return *m_sheduler; }
    TDVRShedulerBar *ShedulerBar() const { return m_shedulerBar; }
    // The page could not read its file and writes nothing.
    bool IsReadOnly() const { return m_readOnly; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildConnectionTab(QWidget *tab);
    void buildViewTab(QWidget *tab);
    void buildArchiveTab(QWidget *tab);
    void buildMotionTab(QWidget *tab);
    void buildPtzTab(QWidget *tab);
    void buildOutputsTab(QWidget *tab);
    void buildPresetsTab(QWidget *tab);
    void buildOtherTab(QWidget *tab);
    void buildShedulerTab(QWidget *tab);
    void buildTitlesTab(QWidget *tab);
    QLineEdit *commandField(CommandProperty property, QWidget *parent, const char *name, int x, int y, int width);

    void loadFrom(TCamFileSettings &cam);
    // Step 9 of "Применить": every value the page shows into the camera file object. False, after its
    // message, when a number field does not convert.
    bool applyTo(TCamFileSettings &cam);
    void write(TCamFileSettings &cam, const QString &name);
    void refuse(const QString &text, QWidget *focus);
    void setProxyControlsEnabled(bool enabled);
    void btnFontClick();
    void btnColorClick();
    void btbtnRecordDirClick();
    void btnSelectFontClick();
    void showTitlesFont();
    void updateSegmentLabels();

    std::unique_ptr<TSheduler> m_sheduler;
    bool m_readOnly = false;
    // What the dialogs hold between the load and "Применить".
    TextFont m_captionFont;
    int m_captionBkColor = 0;
    TextFont m_titlesFont;

    QPushButton *m_btbtnApply;
    QTabWidget *m_pgctrlAddCam;

    // "Соединение"
    QLineEdit *m_edtCamName;
    QCheckBox *m_chkbxAutostart;
    QLineEdit *m_edtHost;
    QLineEdit *m_edtPort;
    QLineEdit *m_edtURI;
    QComboBox *m_cmbxHTTPVersion;
    QScrollBar *m_scrlbrFramePause;
    QLabel *m_lblFramePauseValue;
    QCheckBox *m_chkbxDropFrames;
    QLineEdit *m_edtTimeOut;
    QComboBox *m_cmbxResponseType;
    QCheckBox *m_chkbxUseAuth;
    QLineEdit *m_edtUserName;
    QLineEdit *m_edtPassword;
    QCheckBox *m_chkbxUseProxy;
    QLineEdit *m_edtProxyHost;
    QLineEdit *m_edtProxyPort;
    QCheckBox *m_chkbxUseProxyAuth;
    QLineEdit *m_edtProxyUserName;
    QLineEdit *m_edtProxyPassword;
    std::array<QLabel *, 5> m_proxyLabels{};

    // "Вид"
    QCheckBox *m_chkbxShowCaption;
    QLineEdit *m_edtCaption;
    QComboBox *m_cmbxPosition;
    QComboBox *m_cmbxAlign;
    QCheckBox *m_chkbxTransp;
    QCheckBox *m_chkbxShowDateTime;
    QComboBox *m_cmbxDateTimeFormat;
    QCheckBox *m_chkbxShowFPS;
    QCheckBox *m_chkbxFlipVertical;
    QCheckBox *m_chkbxFlipHorizontal;
    QComboBox *m_cmbxRotate;

    // "Параметры записи"
    QCheckBox *m_chkbxEnableRecording;
    QLineEdit *m_edtRecordDir;
    QScrollBar *m_scrlbrRecordFrame;
    QCheckBox *m_chkbxCloseSceneIfTimeOut;
    QCheckBox *m_chkbxNoMotionInterval;
    QScrollBar *m_scrlbrNoMotionInterval;
    QCheckBox *m_chkbxMaxFileSize;
    QScrollBar *m_scrlbrMaxFileSize;
    QCheckBox *m_chkbxMaxRecordLong;
    QScrollBar *m_scrlbrMaxRecordLong;
    QCheckBox *m_chkbxPreAlarm;
    QScrollBar *m_scrlbrPreAlarm;
    QCheckBox *m_chkbxPostAlarm;
    QScrollBar *m_scrlbrPostAlarm;
    QScrollBar *m_scrlbrMaxBufferSize;
    QCheckBox *m_chkbxDays;
    QScrollBar *m_scrlbrDays;
    QCheckBox *m_chkbxFreeSpace;
    QScrollBar *m_scrlbrFreeSpace;
    QCheckBox *m_chkbxUsedSpace;
    QScrollBar *m_scrlbrUsedSpace;

    // "Детектор движения"
    QCheckBox *m_chbxEnableMotionDetector;
    QScrollBar *m_scrlbrAnalyzeFrame;
    QScrollBar *m_scrlbrGlobalSensitivity;
    QScrollBar *m_scrlbrNumXSegments;
    QScrollBar *m_scrlbrNumYSegments;
    QScrollBar *m_scrlbrThreshold;
    QLabel *m_lblThresholdValue;
    QScrollBar *m_scrlbrMaxIntensity;
    QLabel *m_lblMaxIntensityValue;
    QCheckBox *m_chkbxShowMotionInfo;
    QCheckBox *m_chkbxShowGrid;
    QCheckBox *m_chkbxChangeFramePauseOnMotion;
    QScrollBar *m_scrlbrNewFramePause;
    QScrollBar *m_scrlbrNewFramePauseTime;

    // "PTZ", "Выходы", "Предустановки", "Прочее"
    QComboBox *m_cbbCommandMethod;
    QCheckBox *m_chbxInvertPTZ;
    QCheckBox *m_chbxUseJoysick;
    QCheckBox *m_chbxShowControlPanel;
    // The command fields of the PTZ, outputs, presets and other tabs, by CommandProperty.
    std::array<QLineEdit *, kCommandPropertyCount> m_commandFields{};

    // "Планировщик"
    QCheckBox *m_chbxEnableSheduler;
    QFrame *m_pnlSheduler;
    TDVRShedulerBar *m_shedulerBar;
    QRadioButton *m_rbDisable;
    QRadioButton *m_rbEnable;
    QRadioButton *m_rbRecord;
    QRadioButton *m_rbMotion;

    // "Титры"
    QCheckBox *m_chbxShowTitles;
    QCheckBox *m_chbxRecordTitles;
    QLineEdit *m_edtX;
    QLineEdit *m_edtY;
    QLineEdit *m_edtWidth;
    QLineEdit *m_edtHeight;
    QFrame *m_pnlFontSample;
    QLabel *m_lblTitlesSample;
    QLineEdit *m_edtTitlesSeverIP;
    QLineEdit *m_edtTitlesSeverPort;
    QLineEdit *m_edtTitlesSeverLogin;
    QLineEdit *m_edtTitlesSeverPass;
    QLineEdit *m_edtTitlesChannelID;
    QCheckBox *m_chbxSafePass;
};
