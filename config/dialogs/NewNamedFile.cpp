/*
 * One dialog serves three kinds of new file: the subclasses at the end supply only texts, a file
 * group and a writer, and the base class does the rest. OK turns the field's text into a path in
 * the group's folder, tests it, and passes it to NewFile::Create together with the writer. A
 * refusal leaves the dialog open with the focus in the field; a failed write closes it as
 * rejected. The path is stored only after a successful write.
 */
#include "dialogs/NewNamedFile.h"

#include "button/NetButton.h"
#include "dialogs/DialogHeader.h"
#include "dialogs/NewFile.h"
#include "dorvant/ProtectionPost.h"
#include "screen/VideoScreen.h"
#include "services/FieldFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 342;
constexpr int kHeight = 199;

} // namespace

// The texts are copied because the subclasses pass a temporary, while btbtnOkClick reads the group
// and the messages long after the constructor has returned.
TfrmNewNamedFile::TfrmNewNamedFile(const Texts &texts, Writer writer, QWidget *parent)
    : QDialog(parent)
    , m_texts(texts)
    , m_writer(std::move(writer))
{
    SetUpDialogFrame(this, texts.caption, kWidth, kHeight);
    auto *header = new TDialogHeader(texts.title, texts.subtitle, this);
    header->setGeometry(0, 0, kWidth, TDialogHeader::kHeight);

    auto *label = new QLabel(texts.label, this);
    label->setGeometry(16, 84, 310, 14);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(texts.editName);
    m_edit->setGeometry(16, 101, 310, 21);
    m_edit->setToolTip(texts.editHint);
    SetNameFilter(m_edit);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("btbtnOk"), QStringLiteral("btbtnCancel"), 146,
                                                   QPoint(170, 162), QPoint(251, 162));
    m_btbtnOk = buttons.ok;
    m_btbtnCancel = buttons.cancel;
    connect(m_btbtnOk, &QPushButton::clicked, this, &TfrmNewNamedFile::btbtnOkClick);
}

void TfrmNewNamedFile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

void TfrmNewNamedFile::btbtnOkClick()
{
    const QString typed = m_edit->text();
    // A field of blanks only gives an empty name here and is refused, even though the typed text
    // is not empty.
    const QString name = typed.trimmed();
    // For " Gate " with fileNameAsTyped set, the path is built from " Gate " while the writer
    // still gets "Gate"; without it both use "Gate".
    const QString path = NewFilePath(FileGroups::Folder(FileGroups::Get(m_texts.group)),
                                     m_texts.fileNameAsTyped ? typed : name, FileGroups::Get(m_texts.group).extension);
    if (name.isEmpty() || path.isEmpty()) {
        NewFile::ShowRefusal(this, m_texts.emptyText);
        m_edit->setFocus();
        return;
    }
    // Exclusive creation alone would let "gate" stand beside "Gate" on a case-sensitive file
    // system, so the name is looked up first.
    if (NewFile::Exists(path)) {
        NewFile::ShowRefusal(this, m_texts.existsText.arg(name));
        m_edit->setFocus();
        return;
    }
    switch (NewFile::Create(path, [&](const QString &target) { return m_writer(target, name); })) {
    case NewFile::Result::Written:
        // Set before accept(), so that code run by the dialog's accepted signal already finds the
        // path.
        m_fileName = path;
        accept();
        return;
    // Reached when the file appears between the test above and the creation; the user can try
    // another name, as after the first refusal.
    case NewFile::Result::Exists:
        NewFile::ShowRefusal(this, m_texts.existsText.arg(name));
        m_edit->setFocus();
        return;
    case NewFile::Result::Failed:
        NewFile::ShowWriteFailure(this, m_texts.failedText, m_texts.failedTitle);
        reject();
        return;
    }
}

// The texts are matched to the fields of Texts by position, and nearly all are strings: a field
// added or moved there without the same change in all three constructors could shift the captions
// unnoticed.
TfrmNewCommandButton::TfrmNewCommandButton(QWidget *parent)
    : TfrmNewNamedFile(
          Texts{QStringLiteral("Добавление кнопки"), QStringLiteral("Добавление новой командной кнопки"),
                QStringLiteral("Укажите имя новой кнопки"), QStringLiteral("Введите название командной кнопки:"),
                QStringLiteral("edtCommandButtonName"), QStringLiteral("Укажите название новой кнопки"),
                QStringLiteral("Необходимо указать имя командной кнопки!"),
                QStringLiteral("Кнопка с названием \"%1\" уже существует! Задайте другое имя."),
                QStringLiteral("Не удалось добавить кнопку!"), QStringLiteral("Ошибка добавления кнопки"),
                FileGroupId::Buttons, true},
          [](const QString &path, const QString &name) {
              THTTPButton button;
              button.setText(name);
              return button.SaveToFile(path);
          },
          parent)
{
    setObjectName(QStringLiteral("frmNewCommandButton"));
}

TfrmNewDorvantClient::TfrmNewDorvantClient(QWidget *parent)
    : TfrmNewNamedFile(
          Texts{QStringLiteral("Добавление клиента Dorvant"), QStringLiteral("Добавление клиента Dorvant"),
                QStringLiteral("Укажите имя нового клиента Dorvant"), QStringLiteral("Введите название клиента Dorvant"),
                QStringLiteral("edtDorvantClientName"), QString(), QStringLiteral("Необходимо указать имя клиента!"),
                QStringLiteral("Клиент с названием \"%1\" уже существует! Задайте другое имя."),
                QStringLiteral("Не удалось добавить клиента Dorvant!"), QStringLiteral("Ошибка добавления клиента Dorvant"),
                FileGroupId::DorvantClients, true},
          [](const QString &path, const QString &) {
              // The name is not handed to the post; it is found only in the path.
              TProtectionPost post;
              return post.SaveToFile(path);
          },
          parent)
{
    setObjectName(QStringLiteral("frmNewDorvantClient"));
}

TfrmNewScreen::TfrmNewScreen(QWidget *parent)
    : TfrmNewNamedFile(
          Texts{QStringLiteral("Новый экран"), QStringLiteral("Добавление нового экрана "),
                QStringLiteral("Укажите имя нового экрана"), QStringLiteral("Введите название экрана:"),
                QStringLiteral("edtScreenName"), QStringLiteral("Укажите название нового экрана"),
                QStringLiteral("Необходимо указать имя экрана!"),
                QStringLiteral("Экран с названием \"%1\" уже существует! Задайте другое имя."),
                QStringLiteral("Не удалось добавить экран!"), QStringLiteral("Ошибка добавления экрана"),
                FileGroupId::Screens, false},
          [](const QString &path, const QString &name) {
              TVideoScreen screen;
              // The trailing false above makes the file name trimmed as well, so the path is built
              // from the same text as the screen's own name.
              screen.SetScreenName(name);
              return screen.SaveToFile(path);
          },
          parent)
{
    setObjectName(QStringLiteral("frmNewScreen"));
}
