#pragma once

#include "tree/FileGroups.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The small new-file dialogs (command button, access-control client, screen): a header band, one name
// field and OK / Cancel. OK refuses an empty name and a name whose file exists (letter case ignored),
// then creates the file exclusively with the kind's writer; a write that fails is reported and ends the
// dialog as cancelled, so the tree adds no node for a file that is not there.
class TfrmNewNamedFile : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString caption;
        QString title;
        QString subtitle;
        QString label;
        QString editName;     // the name field's object name
        QString editHint;
        QString emptyText;    // the refusal of an empty name
        QString existsText;   // the refusal of an existing name; %1 is the trimmed name
        QString failedText;   // "Не удалось добавить ...!"
        QString failedTitle;
        FileGroupId group;
        // Whether the file takes the name as typed (blanks at its ends kept) or trimmed.
        bool fileNameAsTyped = true;
    };
    // Writes a new file of the kind at `path` for the trimmed name; false when that fails.
    using Writer = std::function<bool(const QString &path, const QString &name)>;

    TfrmNewNamedFile(const Texts &texts, Writer writer, QWidget *parent);

    QLineEdit *NameEdit() const { return m_edit; }
    // The full path of the file OK wrote; empty until then.
    const QString &FileName() const { return m_fileName; }

    void btbtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Texts m_texts;
    Writer m_writer;
    QString m_fileName;
    QLineEdit *m_edit;
    QPushButton *m_btbtnOk;
    QPushButton *m_btbtnCancel;
};

// "Добавление кнопки": a command-button file with the button's defaults and the name as its caption.
class TfrmNewCommandButton final : public TfrmNewNamedFile
{
    Q_OBJECT
public:
    explicit TfrmNewCommandButton(QWidget *parent = nullptr);
};

// "Добавление клиента Dorvant": an access-control client file with the client's defaults.
class TfrmNewDorvantClient final : public TfrmNewNamedFile
{
    Q_OBJECT
public:
    explicit TfrmNewDorvantClient(QWidget *parent = nullptr);
};

// "Новый экран": a screen file with the screen's defaults and the trimmed name as the screen's name.
class TfrmNewScreen final : public TfrmNewNamedFile
{
    Q_OBJECT
public:
    explicit TfrmNewScreen(QWidget *parent = nullptr);
};
