#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;
class TCamImage;
struct TMenuItemData;

// A picture shown stretched over the whole control; empty: nothing but the background.
class TCamPhoto final : public QWidget
{
    Q_OBJECT

public:
    explicit TCamPhoto(QWidget *parent = nullptr);
    ~TCamPhoto() override;

    // Loads a JPEG file of at most kMaxPhotoBytes whose picture the codec accepts; otherwise, and for a
    // missing file, the photo is empty. False when it stays empty.
    bool LoadFromFile(const QString &path);
    void Clear();
    bool IsEmpty() const;
    const TCamImage &Picture() const { return *m_picture; }

    static constexpr qint64 kMaxPhotoBytes = 16 * 1024 * 1024;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<TCamImage> m_picture;
};

// "Добавление камеры": a new camera file made from a camera-model template of <exe dir>/Templates/IPCams/
// with the name, address, port, request path, user and password typed here. The tree puts the proposed
// name into edtCamName before showing it; OK writes the file and leaves its path in CamFileName().
class TfrmNewCam final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewCam(QWidget *parent = nullptr);
    ~TfrmNewCam() override;

    const QString &TemplateFileName() const { return m_templateFileName; }
    // The full path of the camera file written by OK; empty until then.
    const QString &CamFileName() const { return m_camFileName; }

    QLineEdit *edtCamName() const { return m_edtCamName; }

    // The model menu rebuilt from the template tree (also each time it opens).
    void UpdatePopupMenu();
    void ClearPopupMenu();
    // A model chosen: the template's connection values, its name and photo.
    void ChooseTemplate(const TMenuItemData &item);
    // The templates' root folder.
    static QString TemplatesFolder();

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_templateFileName;
    QString m_camFileName;
    QPushButton *m_btbtnCamList;
    QMenu *m_pmnuCamList;
    QLineEdit *m_edtCamName;
    TCamPhoto *m_imgCamPhoto;
    QLineEdit *m_edtHost;
    QLineEdit *m_edtPort;
    QLineEdit *m_edtPath;
    QLineEdit *m_edtUsername;
    QLineEdit *m_edtPassword;
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
};
