/*
 * Builds a guard-post panel and starts its connection once the access-client file has been read.
 */
#include "dorvant/DorvantClientControl.h"

#include "design/Alignment.h"
#include "dorvant/ProtectionPostControl.h"

TProtectionPostControl *CreateDorvantClientControl(QWidget *container, const QString &idFile)
{
    auto *panel = new TProtectionPostControl(container);
    // Without a container the panel is a window of its own, with no parent to fill.
    if (container)
        SetAlign(panel, TAlign::Client);
    panel->Post().LoadFromFile(idFile);
    panel->Post().Connect();
    panel->show();
    return panel;
}
