// Live mode with hosted controls from a test factory: activation, zoom and deleting containers.
#include "view/View.h"

#include "FakeMessageBox.h"
#include "TempExeDir.h"
#include "view/HostedControlFactory.h"
#include "view/ViewItem.h"
#include "view/ViewTestSupport.h"
#include "WaitFor.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

// Stands in for a camera, button or guard post: notes what it was made from and whether its
// container still stood when it was freed.
class FakeHosted : public QWidget
{
public:
    // The container becomes the Qt parent, so a control that nobody frees earlier dies inside the
    // container's own QWidget destructor. The destructor below tells these two moments apart.
    FakeHosted(TViewItem &container, QString kind, QString file)
        : QWidget(&container), kind(std::move(kind)), file(std::move(file))
    {
        ++alive;
    }
    ~FakeHosted() override
    {
        --alive;
        // A child freed by the parent's QWidget destructor finds the derived part of that parent
        // already gone, so qobject_cast yields null. A non-null result means that the container
        // was still a whole TViewItem. The flag is sticky: one late release keeps it false until
        // SetUp resets it.
        freedBeforeContainer = freedBeforeContainer && qobject_cast<TViewItem *>(parentWidget()) != nullptr;
    }

    const QString kind;
    const QString file;
    // Counts live instances over all containers. Being static, it outlives a single test, so each
    // SetUp starts it at 0 again.
    static inline int alive = 0;
    static inline bool freedBeforeContainer = true;
};

// Builds a design-mode view whose factory knows three type words. Tests add containers with
// addItem, then call SetActive(true), which is when hosted controls get made.
class ViewLiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeHosted::alive = 0;
        FakeHosted::freedBeforeContainer = true;
        for (const QString &word : {QStringLiteral("Camera"), QStringLiteral("Button"), QStringLiteral("DorvantClient")}) {
            // The word is captured by value because the factory runs this function at activation,
            // long after the loop variable is gone.
            factory.Register(word, [word](TViewItem &container, const QString &file) -> QWidget * {
                auto *control = new FakeHosted(container, word, file);
                // A button keeps its own size, which leaves bare container space for the zoom test
                // to click on. The other kinds fill their container.
                if (word != QLatin1String("Button"))
                    SetAlign(control, TAlign::Client);
                control->show();
                return control;
            });
        }
        host = MakeActiveHost(QSize(800, 600));
        view = new TView(host.get());
        view->SetControlFactory(&factory);
        view->SetBounds(QRect(0, 0, 640, 480));
    }


    // Leaves the container in design mode. With the default empty name it is unbound, so
    // activation hosts nothing in it even though its type word is registered.
    TViewItem *addItem(const QRect &bounds, const QString &name = QString(), const QString &type = QStringLiteral("Camera"))
    {
        TViewItem *item = view->AddItem();
        item->SetBounds(bounds);
        item->SetItemName(name);
        item->SetItemType(type);
        return item;
    }

    // Returns null both for an empty container and for a control of another class, so tests that
    // expect nothing hosted ask HostedControl() directly.
    static FakeHosted *hosted(const TViewItem *item) { return dynamic_cast<FakeHosted *>(item->HostedControl()); }

    // Creates an empty file and returns its path. Existence is enough here, since the fake
    // controls do not read the contents.
    QString touch(const QString &name) { return dir.write(name, QByteArray()); }

    TempExeDir dir;
    // Declared before the host so that it is destroyed after it: the view, freed as the host's
    // child, holds a pointer to this factory.
    HostedControlFactory factory;
    std::unique_ptr<QWidget> host;
    TView *view = nullptr;
};

} // namespace

TEST_F(ViewLiveTest, ActivationHostsOneControlPerBoundFileWithAnExactTypeWord)
{
    // A folder with a fitting extension: the path exists but is no regular file, so nothing may be
    // hosted for it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.cam")));
    const QString fifo = dir.filePath(QStringLiteral("fifo.cam"));
    // A blocking open of a pipe for reading waits for a writer, and there is none. An activation
    // that opened the path to test it would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString cam = touch(QStringLiteral("a.cam"));
    const QString button = touch(QStringLiteral("b.btn"));
    const QString client = touch(QStringLiteral("c.id"));
    // The first three rows host a control. The next two have a good file but a word that differs
    // in case or is merely similar. The remaining six have a good word but a path that is missing,
    // not a regular file, in drive-letter form, relative or empty. The relative a.cam is refused
    // although a file of that name stands in the temporary folder.
    struct Case
    {
        QString name;
        QString type;
        QString hostedKind;  // empty: nothing hosted
    } const cases[] = {
        {cam, "Camera", "Camera"},
        {button, "Button", "Button"},
        {client, "DorvantClient", "DorvantClient"},
        {cam, "camera", ""},
        {cam, "Webcam", ""},
        {dir.filePath("missing.cam"), "Camera", ""},
        {dir.filePath("folder.cam"), "Camera", ""},
        {fifo, "Camera", ""},
        {"C:\\cams\\a.cam", "Camera", ""},
        {"a.cam", "Camera", ""},
        {"", "Camera", ""},
    };
    std::vector<TViewItem *> items;
    for (const Case &c : cases)
        items.push_back(addItem(QRect(0, 0, 100, 80), c.name, c.type));

    view->SetActive(true);
    EXPECT_FALSE(view->DesignMode());
    EXPECT_FALSE(view->TabStop());
    // Three of the eleven containers host something, yet the loop below expects all eleven to have
    // switched to live mode.
    EXPECT_EQ(FakeHosted::alive, 3);
    for (size_t i = 0; i < items.size(); ++i) {
        const Case &c = cases[i];
        TViewItem *item = items[i];
        EXPECT_TRUE(item->Active());
        EXPECT_FALSE(item->DesignMode());
        EXPECT_FALSE(item->TabStop());
        EXPECT_TRUE(item->isVisible());
        FakeHosted *control = hosted(item);
        if (c.hostedKind.isEmpty()) {
            EXPECT_EQ(item->HostedControl(), nullptr) << c.name.toStdString() << " " << c.type.toStdString();
            continue;
        }
        ASSERT_NE(control, nullptr) << c.name.toStdString();
        EXPECT_EQ(control->kind, c.hostedKind);
        // The factory function receives the bound path unchanged.
        EXPECT_EQ(control->file, c.name);
        EXPECT_EQ(control->parentWidget(), item);
        if (c.hostedKind == QLatin1String("Button"))
            EXPECT_EQ(control->pos(), QPoint(0, 0));
        else
            EXPECT_EQ(control->geometry(), item->rect()) << "client-aligned in its container";
    }

    // The view switches its containers even when its own value does not change; the containers make
    // nothing twice.
    view->SetActive(true);
    EXPECT_EQ(FakeHosted::alive, 3);

    // Taken while the control exists. The guarded pointer turns null when its object is destroyed,
    // which a plain pointer could not show.
    QPointer<QWidget> first = items[0]->HostedControl();
    view->SetActive(false);
    EXPECT_EQ(FakeHosted::alive, 0) << "leaving live mode frees the hosted controls";
    EXPECT_TRUE(first.isNull());
    for (TViewItem *item : items) {
        EXPECT_TRUE(item->DesignMode());
        EXPECT_TRUE(item->TabStop());
        EXPECT_FALSE(item->Active());
    }
    EXPECT_TRUE(view->DesignMode());
}

TEST_F(ViewLiveTest, FreeingALiveContainerFreesItsControlFirst)
{
    TViewItem *item = addItem(QRect(0, 0, 100, 80), touch(QStringLiteral("a.cam")));
    view->SetActive(true);
    ASSERT_EQ(FakeHosted::alive, 1);
    // Deletes the container directly, without leaving live mode first, so its own destructor has
    // to release the control before the QWidget part frees its children.
    delete item;
    EXPECT_EQ(FakeHosted::alive, 0);
    EXPECT_TRUE(FakeHosted::freedBeforeContainer);
}

TEST_F(ViewLiveTest, ZoomAndZoomBackRestoreTheExactRectangle)
{
    // A button sits at 0,0 of its container and leaves the rest of it bare.
    TViewItem *zoomed = addItem(QRect(37, 41, 203, 151), touch(QStringLiteral("a.btn")), QStringLiteral("Button"));
    TViewItem *other = addItem(QRect(300, 250, 120, 90));
    // Inside the 203 x 151 container but outside the button, which an assertion below confirms
    // before the point is used in live mode.
    const QPoint bare(180, 130);
    QTest::mouseDClick(zoomed, Qt::LeftButton, Qt::NoModifier, bare);
    EXPECT_EQ(zoomed->geometry(), QRect(37, 41, 203, 151)) << "no zoom in design mode";
    EXPECT_TRUE(other->isVisible());

    view->SetActive(true);
    QWidget *button = zoomed->HostedControl();
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->geometry().contains(bare));
    // A plain QWidget ignores double clicks, and Qt then offers ignored mouse events to the
    // parent. The container must not zoom on such an event.
    QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(zoomed->geometry(), QRect(37, 41, 203, 151)) << "a control that does not forward its double click";

    QTest::mouseDClick(zoomed, Qt::LeftButton, Qt::NoModifier, bare);
    EXPECT_EQ(zoomed->geometry(), view->rect());
    EXPECT_EQ(zoomed->Align(), TAlign::Client);
    // The rectangle from before the zoom is kept apart from the geometry, because client alignment
    // overwrites the latter.
    EXPECT_EQ(zoomed->SavedBounds(), QRect(37, 41, 203, 151));
    EXPECT_FALSE(other->isVisible());

    // The view changes size while zoomed: the zoomed container keeps filling it.
    view->SetBounds(QRect(0, 0, 700, 500));
    EXPECT_EQ(zoomed->geometry(), QRect(0, 0, 700, 500));

    // Back, this time as a hosted camera's forwarded double click arrives.
    zoomed->DblClick();
    // The way back uses the saved bounds, so the resize to 700 x 500 during the zoom leaves no
    // trace.
    EXPECT_EQ(zoomed->geometry(), QRect(37, 41, 203, 151));
    EXPECT_EQ(zoomed->Align(), TAlign::None);
    EXPECT_TRUE(other->isVisible());

    // Only containers of the view zoom it.
    view->ItemDblClick(nullptr);
    EXPECT_EQ(zoomed->geometry(), QRect(37, 41, 203, 151));
}

TEST_F(ViewLiveTest, DelAsksAboutTheFocusedContainer)
{
    TViewItem *kept = addItem(QRect(0, 0, 100, 80));
    TViewItem *doomed = addItem(QRect(200, 0, 100, 80));
    QPointer<TViewItem> doomedGuard(doomed);
    FakeMessageBox boxes;
    // Created after the containers were added, so only changes from the deletion itself are
    // counted.
    QSignalSpy changed(view, &TBaseControl::OnChanged);

    // Del on the view with no container focused: nothing.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    // Deletion requests are posted to the view. Without delivering them here, a count of 0 could
    // just mean that a request is still queued.
    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(boxes.Count(), 0);

    // Answered No: the container stays.
    doomed->setFocus();
    // The answer has to be in place before the key press, since the question is asked while
    // waitFor runs the event loop.
    boxes.Answer(MessageBox::Answer::No);
    QTest::keyClick(doomed, Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return boxes.Count() == 1; }));
    const MessageBox::Request &asked = boxes.Requests().front();
    EXPECT_EQ(asked.text, QStringLiteral("Удалить контейнер?"));
    EXPECT_EQ(asked.title, QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(asked.icon, MessageBox::Icon::Question);
    EXPECT_EQ(asked.buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(asked.owner, view);
    EXPECT_FALSE(doomedGuard.isNull());
    EXPECT_EQ(changed.count(), 0);

    // Answered Yes: the view takes the focus, the container goes, the view reports the change.
    boxes.Answer(MessageBox::Answer::Yes);
    QTest::keyClick(doomed, Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return doomedGuard.isNull(); }));
    // One question from the refused attempt and one from this one: each Del asks again.
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->Items(), QList<TViewItem *>{kept});
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ViewLiveTest, TheMenuDeletesItsOwnContainerAndAGoneOneIsLeftAlone)
{
    // The focus sits on one container and the menu opens on the other, so a deletion that followed
    // the focus would remove the wrong one.
    TViewItem *focused = addItem(QRect(0, 0, 100, 80));
    TViewItem *clicked = addItem(QRect(200, 0, 100, 80));
    QPointer<TViewItem> clickedGuard(clicked);
    focused->setFocus();
    FakeMessageBox boxes;

    QContextMenuEvent popup(QContextMenuEvent::Mouse, QPoint(5, 5), clicked->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(clicked, &popup);
    QMenu *menu = clicked->ContextMenu();
    ASSERT_TRUE(menu->isVisible());
    // The entry is found by its position at the end of the menu. The text check stops the test if
    // another entry takes that place.
    QAction *remove = menu->actions().last();
    ASSERT_EQ(remove->text(), QStringLiteral("Удалить контейнер"));
    menu->hide();
    boxes.Answer(MessageBox::Answer::Yes);
    remove->trigger();
    ASSERT_TRUE(waitFor([&] { return clickedGuard.isNull(); }));
    EXPECT_EQ(view->Items(), QList<TViewItem *>{focused}) << "the container whose menu was used goes";

    // A request whose container is freed before it runs does nothing.
    view->PostDeleteContainer(focused);
    delete focused;
    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(ViewLiveTest, LiveContainersOfferNoMenu)
{
    TViewItem *item = addItem(QRect(0, 0, 100, 80));
    view->SetActive(true);
    QContextMenuEvent popup(QContextMenuEvent::Mouse, QPoint(5, 5), item->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(item, &popup);
    EXPECT_FALSE(item->ContextMenu()->isVisible());
    // The menu object exists in live mode too, but the request leaves it without entries.
    EXPECT_TRUE(item->ContextMenu()->actions().isEmpty());
}
