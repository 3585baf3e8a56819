#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;
class TViewItem;

// Makes the control that a live container hosts, by the container's exact type word ("Camera",
// "Button", "DorvantClient"). Each kind registers a maker; a word nobody registered hosts nothing.
class HostedControlFactory
{
public:
    // Creates the control for the bound file as a child of the container, sets it up the way its kind
    // wants (loads the file, aligns, connects) and returns it, or nullptr to host nothing. The container
    // owns what it gets and frees it when it leaves live mode, before anything else of the container.
    // A maker runs on the GUI thread and must not throw.
    using Maker = std::function<QWidget *(TViewItem &container, const QString &filePath)>;

    // Replaces an earlier maker of the same word.
    void Register(const QString &typeWord, Maker maker);

    // The maker of the word, compared exactly (case-sensitive); nullptr when there is none.
    QWidget *Create(const QString &typeWord, TViewItem &container, const QString &filePath) const;

    // The factory every view uses unless given another: every kind of the suite registered.
    static const HostedControlFactory &Standard();

private:
    QHash<QString, Maker> m_makers;
};

// The camera control: a TIPCam2 owned by the container, loaded from the camera file, client-aligned and
// connected; its double click reaches the container's OnDblClick with the container as sender.
void RegisterCameraControl(HostedControlFactory &factory);
