#pragma once

#include "design/BaseControl.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class HostedControlFactory;
class TCamImage;
class TViewItem;

// A view: a rectangle of a fixed pixel size with an optional background picture and item containers
// on it. In design mode (the configurator's view editor) the operator arranges the containers; in live
// mode (the station's screens) each container hosts the control its file describes, and a double click on
// a container zooms it to the whole view and back.
class TView : public TBaseControl
{
    Q_OBJECT

public:
    explicit TView(QWidget *owner = nullptr);
    ~TView() override;

    const QString &ViewName() const { return m_viewName; }
    void SetViewName(const QString &value);

    // Full path of the background bitmap; empty: no background.
    const QString &BitmapPath() const { return m_bitmapPath; }
    void SetBitmapPath(const QString &value);
    const TCamImage &Background() const { return *m_background; }

    bool Active() const { return m_active; }
    // Switches the view and every container, also when the value does not change.
    void SetActive(bool value);

    // Reads a view file; false when there is no such file (the view is then unchanged).
    bool LoadFromFile(const QString &path);
    // Writes the view file in one step, creating missing folders; false when that fails (the previous
    // file is then left whole).
    bool SaveToFile(const QString &path);

    // A new container, wired to the view, reported as a change.
    TViewItem *AddItem();
    // The containers in child order (the order focus changes: the focused one comes last).
    QList<TViewItem *> Items() const;
    // A container's position in creation order, from 1; 0 for one that is not the view's.
    int ContainerNumber(const TViewItem *container) const;

    // The handlers the containers are wired to.
    void ItemChanged(TBaseControl *sender);
    void ItemDblClick(TViewItem *sender);

    // Asks, later, whether to delete a container: the given one, or the focused one when none is given.
    // Nothing happens when that container is gone by then or no container has the focus.
    void PostDeleteContainer(TViewItem *container = nullptr);

    // Where hosted controls come from; the standard factory unless set (tests give their own).
    const HostedControlFactory &ControlFactory() const { return *m_factory; }
    void SetControlFactory(const HostedControlFactory *factory);

    void KeyDown(int key, Qt::KeyboardModifiers modifiers) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TViewItem *createItem();
    void deleteContainer(TViewItem *container);
    TViewItem *focusedItem() const;

    QString m_viewName = QStringLiteral("View");
    QString m_bitmapPath;
    bool m_active = false;
    std::unique_ptr<TCamImage> m_background;
    std::vector<QPointer<TViewItem>> m_created;
    const HostedControlFactory *m_factory;
};
