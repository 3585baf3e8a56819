#pragma once

// A camera editor page over a camera file in a temporary <exe dir>, with the desktop's services scripted
// and a tree node of its own, and the camera files the tests start from.

#include "PageTestSupport.h"
#include "control/CamFile.h"
#include "control/CamFileSettings.h"
#include "image/MotionDetector.h"
#include "pages/camera/IPCamForm.h"
#include "tree/ConfigNode.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

// Types the text into the widget key by key, as a keyboard of any layout does.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class CamPageFixture : public ConfigFixture
{
protected:
    static constexpr const char *kFolder = "cfg/IPCams";

    QString camPath(const QString &name) const { return path(QStringLiteral("cfg/IPCams/") + name + QStringLiteral(".cam")); }
    QByteArray camBytes(const QString &name) const { return read(QStringLiteral("cfg/IPCams/") + name + QStringLiteral(".cam")); }

    // Writes a camera file from settings the test sets up, through the suite's own writer.
    template <typename Setup>
    QString writeCam(const QString &name, Setup setup, const QByteArray &before = QByteArray())
    {
        const QString file = camPath(name);
        QDir().mkpath(QFileInfo(file).path());
        if (!before.isEmpty())
            write(QStringLiteral("cfg/IPCams/") + name + QStringLiteral(".cam"), before);
        TCamFileSettings cam;
        cam.SetRecordDir(path(QStringLiteral("storage")));
        setup(cam);
        cam.SaveToFile(file);
        return file;
    }
    QString writeCam(const QString &name)
    {
        return writeCam(name, [](TCamFileSettings &) {});
    }

    // A page for the file as the host shows it (which loads it), with a tree node of its own.
    TfrmIPCam &open(const QString &file)
    {
        captions.reset();
        window.reset();
        tree.clear();
        node = new TConfigTreeNode(nkCameraFile, QFileInfo(file).completeBaseName(), file);
        tree.addTopLevelItem(node);
        auto *created = new TfrmIPCam;
        created->SetTreeNode(node);
        captions = std::make_unique<QSignalSpy>(created, &TConfigPage::CaptionChanged);
        page = ShowPage(window, created, file);
        return *page;
    }

    // The camera file as the station reads it back.
    std::unique_ptr<TCamFileSettings> load(const QString &file) const
    {
        auto cam = std::make_unique<TCamFileSettings>();
        EXPECT_TRUE(cam->LoadFromFile(file)) << file.toStdString();
        return cam;
    }

    void apply() { page->findChild<QPushButton *>(QStringLiteral("btbtnApply"))->click(); }

public:
    // The page's controls by name (the checks of one test hand the fixture to small steps).
    template <typename T = QLineEdit>
    T *field(const char *name) const
    {
        return Child<T>(page, QString::fromLatin1(name));
    }
    QLineEdit *edit(const char *name) const { return field<QLineEdit>(name); }
    QCheckBox *check(const char *name) const { return field<QCheckBox>(name); }
    QComboBox *combo(const char *name) const { return field<QComboBox>(name); }
    QScrollBar *slider(const char *name) const { return field<QScrollBar>(name); }
    QString label(const char *name) const { return field<QLabel>(name)->text(); }

protected:
    QTreeWidget tree;
    TConfigTreeNode *node = nullptr;
    // The window the page fills; it owns the page.
    std::unique_ptr<QWidget> window;
    TfrmIPCam *page = nullptr;
    std::unique_ptr<QSignalSpy> captions;
};
