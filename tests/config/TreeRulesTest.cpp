// The configuration tree's rules that need no window: status text, captions, actions per kind, proposed
// names, rename decisions, the name and number filters, the version gate.
#include "app/ConfigMain.h"
#include "ConfigTestSupport.h"
#include "FileOps.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"
#include "tree/TreeRules.h"

#include <QLineEdit>


namespace {

using TreeRules::RenameDecision;

// Ancestors are passed nearest first and come out in the opposite order: {"Камеры (2 шт)",
// "Конфигуратор"} with "Вход" gives the root, then the group, then the item. The separator follows
// the last name too, so even the root alone ends in one.
TEST(TreeRules, StatusBarTextPutsTheAncestorsInFront)
{
    EXPECT_EQ(TreeRules::StatusBarText(QStringLiteral("Конфигуратор"), {}), QStringLiteral("Конфигуратор \\ "));
    EXPECT_EQ(TreeRules::StatusBarText(QStringLiteral("IP-Камеры"), {QStringLiteral("Конфигуратор")}),
              QStringLiteral("Конфигуратор \\ IP-Камеры \\ "));
    EXPECT_EQ(TreeRules::StatusBarText(QStringLiteral("Вход"), {QStringLiteral("Камеры (2 шт)"), QStringLiteral("Конфигуратор")}),
              QStringLiteral("Конфигуратор \\ Камеры (2 шт) \\ Вход \\ "));
}

// The count goes into the caption as a bare number with an unchanging "шт", so 0, 1 and 11 need no
// plural forms and an empty group still shows its zero.
TEST(TreeRules, GroupsCountTheirFilesInTheirCaptions)
{
    const struct { FileGroupId id; int count; const char *caption; } cases[] = {
        {FileGroupId::Cameras, 2, "Камеры (2 шт)"},
        {FileGroupId::Views, 0, "Виды (0 шт)"},
        {FileGroupId::Buttons, 11, "Командные кнопки (11 шт)"},
        {FileGroupId::Screens, 3, "Экраны (3 шт)"},
        {FileGroupId::DorvantClients, 1, "Клиенты Dorvant (1 шт)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileGroups::CountCaption(FileGroups::Get(c.id), c.count), QString::fromUtf8(c.caption));
}

// Lists are compared with their order, so a file kind must give its delete action before its
// rename action.
TEST(TreeRules, EachKindShowsExactlyItsActions)
{
    using A = ConfigAction;
    const struct { TNodeKind kind; QList<ConfigAction> visible; } cases[] = {
        {nkRoot, {}},
        {nkSettings, {}},
        {nkCameraGroup, {A::AddCam}},
        {nkButtonGroup, {A::AddButton}},
        {nkDorvantClientGroup, {A::AddDorvantClient}},
        {nkViewGroup, {A::AddView}},
        {nkScreenGroup, {A::AddScreen}},
        {nkCameraFile, {A::DeleteCam, A::RenameCam}},
        {nkButtonFile, {A::DeleteButton, A::RenameButton}},
        {nkDorvantClientFile, {A::DeleteDorvantClient, A::RenameDorvantClient}},
        {nkViewFile, {A::DeleteView, A::RenameView}},
        {nkScreenFile, {A::DeleteScreen, A::RenameScreen}},
    };
    for (const auto &c : cases) {
        const auto visible = TreeRules::VisibleActions(c.kind);
        // Stops here on a missing answer, because dereferencing an empty optional on the next line
        // is undefined. For the root and the settings an empty list is a real answer, namely to
        // show no action, which differs from the missing answer of the unused codes below.
        ASSERT_TRUE(visible.has_value()) << int(c.kind);
        EXPECT_EQ(*visible, c.visible) << int(c.kind);
    }
    // Codes never given to a node leave the actions as they are.
    for (const int code : {1, 3, 9, 11, 12, 17})
        EXPECT_FALSE(TreeRules::VisibleActions(TNodeKind(code)).has_value()) << code;

    EXPECT_EQ(TreeRules::ActionName(ConfigAction::RenameDorvantClient), QStringLiteral("ARenameDorvantClient"));
    EXPECT_EQ(TreeRules::ActionText(ConfigAction::DeleteButton), QStringLiteral("Удалить кнопку"));
}

class ProposedNameTest : public ConfigFixture
{
protected:
    // Looks the folder up again on every call, so a test can create folders and files between two
    // calls and see the proposal change.
    QString proposed(FileGroupId id)
    {
        const FileGroup &group = FileGroups::Get(id);
        return TreeRules::ProposedName(group, FileGroups::Folder(group), FileOps::current());
    }
};

// The proposal is the first free name: the bare one, then (1), then (2). With the bare name and
// (1) both on disk, the next is (2).
TEST_F(ProposedNameTest, CountsOnPastTheNamesTakenInAnyLetterCase)
{
    EXPECT_EQ(proposed(FileGroupId::Cameras), QStringLiteral("Новая камера")) << "folder missing";
    QDir().mkpath(path(QStringLiteral("cfg/IPCams")));
    EXPECT_EQ(proposed(FileGroupId::Cameras), QStringLiteral("Новая камера")) << "no file";
    write(QStringLiteral("cfg/IPCams/Новая камера.cam"));
    EXPECT_EQ(proposed(FileGroupId::Cameras), QStringLiteral("Новая камера (1)"));
    // Both the name and the extension differ in case from what the group would write, so an exact
    // comparison would wrongly propose (1) again.
    write(QStringLiteral("cfg/IPCams/НОВАЯ КАМЕРА (1).CAM"));
    EXPECT_EQ(proposed(FileGroupId::Cameras), QStringLiteral("Новая камера (2)")) << "(1) taken in other letter case";

    // The folder is found without regard to case as well.
    write(QStringLiteral("cfg/views/Новый вид.vw"));
    EXPECT_EQ(proposed(FileGroupId::Views), QStringLiteral("Новый вид (1)"));
    // This group's folder was never created, so it gets the bare name, like the cameras at the
    // start.
    EXPECT_EQ(proposed(FileGroupId::DorvantClients), QStringLiteral("Новый клиент Dorvant"));
}

// Forbidden characters, the dot among them, turn into one underscore each, so ".." becomes "__".
// Outer blanks stay, but a name of blanks alone is refused. An exactly equal name counts as
// unchanged, while "вход" for "Вход" is refused, since the existence check ignores case and finds
// the item's own file.
TEST_F(ProposedNameTest, RenameDecisions)
{
    const QString folder = path(QStringLiteral("cfg/Views"));
    const QString entrance = write(QStringLiteral("cfg/Views/Вход.vw"));
    write(QStringLiteral("cfg/Views/Зал.vw"));
    const struct { const char *typed; RenameDecision::Kind kind; const char *name; } cases[] = {
        {"a.b", RenameDecision::Move, "a_b"},
        {"a/b", RenameDecision::Move, "a_b"},
        {"..", RenameDecision::Move, "__"},
        {"a\tb", RenameDecision::Move, "a_b"},
        {" Холл ", RenameDecision::Move, " Холл "},
        {"   ", RenameDecision::RefuseEmpty, "   "},
        {"", RenameDecision::RefuseEmpty, ""},
        {"Вход", RenameDecision::Unchanged, "Вход"},
        {"вход", RenameDecision::RefuseExists, "вход"},
        {"ЗАЛ", RenameDecision::RefuseExists, "ЗАЛ"},
    };
    FileOps &ops = FileOps::current();
    for (const auto &c : cases) {
        // The rows share one folder, so deciding must not touch the disk: if an earlier Move row
        // really moved Вход.vw, the later "вход" row would find nothing to clash with.
        const RenameDecision d = TreeRules::DecideRename(QString::fromUtf8(c.typed), QStringLiteral("Вход"), entrance,
                                                         QStringLiteral(".vw"), ops);
        EXPECT_EQ(d.kind, c.kind) << c.typed;
        EXPECT_EQ(d.name, QString::fromUtf8(c.name)) << c.typed;
        if (d.kind == RenameDecision::Move) {
            // The new path keeps the old folder and extension and takes the cleaned name, so
            // typing "a.b" leads to a_b.vw and not to a file with another extension.
            EXPECT_EQ(d.newPath, folder + QLatin1Char('/') + QString::fromUtf8(c.name) + QStringLiteral(".vw")) << c.typed;
        }
    }
    EXPECT_EQ(TreeRules::RenameExistsText(QStringLiteral("вход")), QStringLiteral("Объект с именем \"вход\" уже существует!"));
}

// The field drops forbidden characters, whereas a rename in the tree replaces them: "a/b" would
// become "ab" here and "a_b" there.
TEST(FieldFilters, NamesLoseWhatCannotStandInAFileName)
{
    QLineEdit edit;
    SetNameFilter(&edit);
    const struct { const char *in; const char *out; } cases[] = {
        {"../x", "x"},
        {"a/b\\c:d*e?f\"g<h>i|j.k", "abcdefghijk"},
        {"Вход\tглавный\n", "Входглавный"},
        {"Касса 1", "Касса 1"},
    };
    for (const auto &c : cases) {
        edit.setText(QString::fromUtf8(c.in));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.out)) << c.in;
        // Pasted text meets the same filter.
        edit.clear();
        // insert adds to the present text, so the field has to be empty first; otherwise "x" would
        // end up as "xx".
        edit.insert(QString::fromUtf8(c.in));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.out)) << c.in;
    }
    // Joins folder, name and extension. A name that cannot be used is not cleaned but answered
    // with an empty path, so callers have to check for that before writing.
    EXPECT_EQ(NewFilePath(QStringLiteral("/x/cfg/Views"), QStringLiteral("Зал"), QStringLiteral(".vw")), QStringLiteral("/x/cfg/Views/Зал.vw"));
    for (const char *bad : {"", ".", "..", "../x", "a/b", "a\tb"})
        EXPECT_TRUE(NewFilePath(QStringLiteral("/x/cfg/Views"), QString::fromUtf8(bad), QStringLiteral(".vw")).isEmpty()) << bad;
}

TEST(FieldFilters, NumbersKeepDigitsBlanksAndControlKeys)
{
    QLineEdit edit;
    SetNumberFilter(&edit);
    // Unwanted characters are dropped singly and the rest of the text is kept: "a", "-" and "x"
    // go, the digits and the blank stay, which leaves "808 0".
    edit.insert(QStringLiteral("8a0-8 0x"));
    EXPECT_EQ(edit.text(), QStringLiteral("808 0"));
}

TEST(UiServices, FiltersAndTheFolderPickerGoThroughTheSeam)
{
    // Label and mask alternate between the bars. The mask is added in brackets unless the label
    // already carries it, as in the next case.
    EXPECT_EQ(DesktopUiServices::QtFilter(QStringLiteral("Точечный рисунок|*.bmp")), QStringLiteral("Точечный рисунок (*.bmp)"));
    EXPECT_EQ(DesktopUiServices::QtFilter(QStringLiteral("Шаблоны видов (*.ini)|*.ini")), QStringLiteral("Шаблоны видов (*.ini)"));
    // Several pairs are joined by two semicolons, and the semicolon between masks inside one pair
    // becomes a blank, as Qt expects.
    EXPECT_EQ(DesktopUiServices::QtFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp|Все|*.bmp;*.jpg")),
              QStringLiteral("Bitmaps (*.bmp);;Все (*.bmp *.jpg)"));

    FakeUiServices ui;
    // Prepared answers are handed out in order, one per dialog: the first call below gets the
    // folder, the second the empty string, which SelectFolder passes on unchanged.
    ui.AnswerFolder(QStringLiteral("/srv/video"));
    ui.AnswerFolder(QString());
    QWidget owner;
    EXPECT_EQ(SelectFolder(&owner, QStringLiteral("Выберите папку")), QStringLiteral("/srv/video"));
    EXPECT_EQ(SelectFolder(&owner, QStringLiteral("Выберите папку")), QString());
    // Must hold before front() is read below, which is undefined on an empty container.
    ASSERT_EQ(ui.Requests().size(), 2u);
    EXPECT_EQ(ui.Requests().front().kind, FakeUiServices::Kind::Folder);
    EXPECT_EQ(ui.Requests().front().text, QStringLiteral("Выберите папку"));
    EXPECT_EQ(ui.Requests().front().owner, &owner);
}

// The refused codes lie below 4, but 0 is let through, so a plain "less than 4" would be wrong.
TEST(ConfigStartup, OnlyWindowsBefore98IsRefused)
{
    const struct { quint8 code; bool refused; } cases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {84, false}};
    for (const auto &c : cases)
        EXPECT_EQ(ConfigStartup::VersionRefused(c.code), c.refused) << int(c.code);
}

} // namespace
