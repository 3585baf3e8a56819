/*
 * Runs a camera's settings page: builds its tabs, fills them from the camera file when the program
 * shows the page, and writes them back on Apply. Loading goes through FormShow to loadFrom.
 * Applying goes through CheckApply, a fresh read of the file, applyTo and then write, which also
 * moves the file when the camera's name has changed. The schedule lives in m_sheduler beside the
 * camera settings and is saved with them. A failed load sets m_readOnly, which blocks Apply until
 * a later load succeeds.
 */
#include "pages/camera/IPCamForm.h"

#include "control/CamFile.h"
#include "control/CamFileSettings.h"
#include "dialogs/NewFile.h"
#include "Exceptions.h"
#include "FileOps.h"
#include "ini/ColorText.h"
#include "pages/camera/CamPageRules.h"
#include "pages/camera/DVRShedulerBar.h"
#include "pages/PageControls.h"
#include "pages/SaveFailure.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/ConfigNode.h"
#include "util/FilesUtils.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

TfrmIPCam::TfrmIPCam(QWidget *parent)
    : TConfigPage(parent)
    , m_sheduler(std::make_unique<TSheduler>())
{
    setObjectName(QStringLiteral("frmIPCam"));
    const ApplyPageFrame frame = SetUpApplyPage(this, QStringLiteral("pgctrlAddCam"));
    m_btbtnApply = frame.apply;
    connect(m_btbtnApply, &QPushButton::clicked, this, &TfrmIPCam::btbtnApplyClick);
    m_pgctrlAddCam = frame.pages;
    m_pgctrlAddCam->move(8, 56);
    // The order of the rows is the order of the tabs, and FormShow opens the page on the first
    // one.
    const struct
    {
        const char *name;
        const char *caption;
        void (TfrmIPCam::*build)(QWidget *);
    } tabs[] = {
        {"tbshtConnection", "Соединение", &TfrmIPCam::buildConnectionTab},
        {"tbshtView", "Вид", &TfrmIPCam::buildViewTab},
        {"tbshtArchive", "Параметры записи", &TfrmIPCam::buildArchiveTab},
        {"tbshtMotion", "Детектор движения", &TfrmIPCam::buildMotionTab},
        {"tbshtPTZ", "PTZ", &TfrmIPCam::buildPtzTab},
        {"tbshtOutputs", "Выходы", &TfrmIPCam::buildOutputsTab},
        {"tbshtPresets", "Предустановки", &TfrmIPCam::buildPresetsTab},
        {"tbshtOther", "Прочее", &TfrmIPCam::buildOtherTab},
        {"tbshtSheduler", "Планировщик", &TfrmIPCam::buildShedulerTab},
        {"tbshtTitles", "Титры", &TfrmIPCam::buildTitlesTab},
    };
    for (const auto &tab : tabs) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(tab.name));
        (this->*tab.build)(page);
        m_pgctrlAddCam->addTab(page, QString::fromUtf8(tab.caption));
    }
    // Both calls touch controls that the build functions create, so they have to stay behind the
    // loop.
    setProxyControlsEnabled(false);
    showTitlesFont();
}

// The bar refers to the page's schedule: it goes first.
TfrmIPCam::~TfrmIPCam()
{
    // Members are destroyed before QWidget deletes its children, so the bar would otherwise
    // outlive the schedule it points to. A deleted child leaves its parent's list, so it is not
    // deleted twice.
    delete m_shedulerBar;
}

void TfrmIPCam::showEvent(QShowEvent *event)
{
    TConfigPage::showEvent(event);
    // A window restored by the window system shows the page again without a new load.
    if (!event->spontaneous())
        FormShow();
}

void TfrmIPCam::FileRenamed(const QString &fileName, const QString &name)
{
    TConfigPage::FileRenamed(fileName, name);
    // Apply derives the file's path from this field, so an old name left here would move the file
    // back.
    SetFieldText(m_edtCamName, name);
}

// The box that turns the proxy on is not in the list, so it stays usable while the rest is greyed
// out.
void TfrmIPCam::setProxyControlsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_edtProxyHost, m_edtProxyPort, m_edtProxyUserName,
                                                      m_edtProxyPassword, m_chkbxUseProxyAuth})
        w->setEnabled(enabled);
    for (QLabel *label : m_proxyLabels)
        label->setEnabled(enabled);
}

void TfrmIPCam::FormShow()
{
    m_pgctrlAddCam->setCurrentIndex(0);
    m_readOnly = false;
    TCamFileSettings cam;
    // A missing file shows the defaults under the file's own name, so that "Применить" creates it there.
    cam.SetCamName(ExtractFileNameNoExt(FileName()));
    // Unlike cam, which is new for every load, m_sheduler lives as long as the page and would
    // still hold the last file's items.
    m_sheduler->Items.Clear();
    m_sheduler->Active = false;
    QString error;
    try {
        CamFile::Load(FileName(), cam, cam.MotionDetector(), *m_sheduler);
    } catch (const Exception &e) {
        error = e.message();
    }
    // Runs after a failed load too, and then shows whatever was read before the error, with
    // defaults for the rest.
    loadFrom(cam);
    // The bar only points at the list and is not told when its items change.
    m_shedulerBar->update();
    if (!error.isEmpty()) {
        // The keys after the unreadable one are not what the file holds: writing them would lose them.
        m_readOnly = true;
        NewFile::ShowRefusal(this, QStringLiteral("Ошибка чтения файла камеры %1: %2").arg(cam.CamName(), error));
    }
    m_btbtnApply->setEnabled(!m_readOnly);
}

// Serves both CheckApply's refusals and applyTo's bad numbers. A null focus shows the message and
// leaves tab and focus alone.
void TfrmIPCam::refuse(const QString &text, QWidget *focus)
{
    NewFile::ShowRefusal(this, text);
    if (focus) {
        // The field's tab comes to the front, so that the focus lands where the operator sees it.
        for (QWidget *up = focus->parentWidget(); up; up = up->parentWidget()) {
            // Only the tab's own page has an index; a group box between it and the field gives -1,
            // and the climb goes on.
            const int index = m_pgctrlAddCam->indexOf(up);
            if (index >= 0) {
                m_pgctrlAddCam->setCurrentIndex(index);
                break;
            }
        }
        focus->setFocus();
    }
}

void TfrmIPCam::btbtnApplyClick()
{
    if (m_readOnly)
        return;
    CamPageRules::ApplyFields fields;
    fields.name = m_edtCamName->text();
    fields.host = m_edtHost->text();
    fields.port = m_edtPort->text();
    fields.uri = m_edtURI->text();
    fields.timeOut = m_edtTimeOut->text();
    fields.useProxy = m_chkbxUseProxy->isChecked();
    fields.proxyHost = m_edtProxyHost->text();
    fields.proxyPort = m_edtProxyPort->text();
    // Either box needs the titles server, so one tick is enough to have its address checked.
    fields.titles = m_chbxShowTitles->isChecked() || m_chbxRecordTitles->isChecked();
    fields.titlesServer = m_edtTitlesSeverIP->text();
    const auto taken = [](const QString &folder, const QString &fileName) {
        return FileOps::current().ExistsNoCase(folder, fileName);
    };
    if (const std::optional<CamPageRules::Refusal> refusal = CamPageRules::CheckApply(fields, FileName(), taken)) {
        using F = CamPageRules::Field;
        QWidget *focus = nullptr;
        switch (refusal->focus) {
        case F::None: break;
        case F::Name: focus = m_edtCamName; break;
        case F::Host: focus = m_edtHost; break;
        case F::Port: focus = m_edtPort; break;
        case F::Uri: focus = m_edtURI; break;
        case F::TimeOut: focus = m_edtTimeOut; break;
        case F::ProxyHost: focus = m_edtProxyHost; break;
        case F::ProxyPort: focus = m_edtProxyPort; break;
        case F::TitlesServer: focus = m_edtTitlesSeverIP; break;
        }
        refuse(refusal->text, focus);
        return;
    }

    // The file as it is now, so that the keys no control shows keep their values.
    TCamFileSettings cam;
    // Set before the read, because the message in the catch block quotes this name.
    cam.SetCamName(ExtractFileNameNoExt(FileName()));
    try {
        cam.LoadFromFile(FileName());
    } catch (const Exception &e) {
        refuse(QStringLiteral("Ошибка чтения файла камеры %1: %2").arg(cam.CamName(), e.message()), nullptr);
        return;
    }
    // applyTo has already told the operator why, so nothing more is shown and the file stays as it
    // was.
    if (!applyTo(cam))
        return;
    write(cam, m_edtCamName->text().trimmed());
}

// Moves the file if its name changed, saves to the new path, then lets the page follow. The new
// path keeps the old folder.
void TfrmIPCam::write(TCamFileSettings &cam, const QString &name)
{
    const QString oldPath = FileName();
    const QString newPath = CamPageRules::CamFilePath(QFileInfo(oldPath).path(), name);
    bool moved = false;
    // A camera that has no file yet skips the move and is created directly under its new name by
    // the save.
    if (newPath != oldPath && QFileInfo::exists(oldPath)) {
        // Moved first, never over another file: a failed move writes nothing, so there are never two
        // files of one camera.
        if (!FileOps::current().MoveNoReplace(oldPath, newPath) && QFileInfo::exists(oldPath)) {
            ShowSaveFailure(this);
            return;
        }
        // Also reached when the move failed but the old file is gone by now; the save then creates
        // the new one.
        moved = true;
    }
    bool written = true;
    try {
        CamFile::Save(newPath, cam, cam.MotionDetector(), *m_sheduler);
    } catch (const Exception &) {
        written = false;
    }
    // After a move the file is at the new path even if the save failed, so the page has to follow
    // it. With neither a move nor a save, the old name stays.
    if (newPath != oldPath && (moved || written)) {
        // The page, its node and the header follow the file to its new name.
        SetFileName(newPath);
        const QString caption = ExtractFileNameNoExt(newPath);
        if (TConfigTreeNode *node = TreeNode(); node && node->Kind() == nkCameraFile) {
            node->Data.Path = newPath;
            node->setText(0, caption);
        }
        emit CaptionChanged(caption);
    }
    if (!written)
        NewFile::ShowWriteFailure(this, QStringLiteral("Не удалось добавить камеру!"), QStringLiteral("Ошибка добавления камеры"));
}

void TfrmIPCam::btnFontClick()
{
    // No value means the dialog was cancelled, and the old font stays. A new one reaches the file
    // only through Apply.
    if (const std::optional<TextFont> font = UiServices::current().ChooseFont(this, m_captionFont))
        m_captionFont = *font;
}

void TfrmIPCam::btnColorClick()
{
    QColor current;
    // A stored value that cannot be turned into a colour opens the dialog on black; the setting
    // itself changes only if a colour is chosen.
    if (!ColorFromWindowsValue(m_captionBkColor, &current))
        current = Qt::black;
    if (const std::optional<QColor> color = UiServices::current().ChooseColor(this, current))
        m_captionBkColor = WindowsColorValue(*color);
}

void TfrmIPCam::btbtnRecordDirClick()
{
    const QString folder = SelectFolder(this, QStringLiteral("Выберите папку"));
    if (!folder.isEmpty())
        m_edtRecordDir->setText(folder);
}

void TfrmIPCam::btnSelectFontClick()
{
    if (const std::optional<TextFont> font = UiServices::current().ChooseFont(this, m_titlesFont)) {
        m_titlesFont = *font;
        showTitlesFont();
    }
}

void TfrmIPCam::showTitlesFont()
{
    m_lblTitlesSample->setFont(m_titlesFont.toQFont());
    QPalette palette = m_lblTitlesSample->palette();
    // A QFont carries no colour, so it goes in through the label's palette. The sample's text is
    // the name and size, for example "Arial, 12".
    palette.setColor(QPalette::WindowText, m_titlesFont.color);
    m_lblTitlesSample->setPalette(palette);
    m_lblTitlesSample->setText(m_titlesFont.name + QStringLiteral(", ") + QString::number(m_titlesFont.size));
}
