/*
 * Maps node kinds and the other pictures the configurator needs to standard icons of the
 * application's style. The style is asked at each call, so a QApplication must exist by then, and
 * a later change of style shows only in icons fetched after it.
 */
#include "services/ConfigIcons.h"

#include <QApplication>
#include <QStyle>

namespace ConfigIcons {

namespace {

QIcon standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

} // namespace

QIcon Node(TNodeKind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later; until it gets a case, such a kind falls through to the plain file icon below.
    switch (kind) {
    case nkRoot: return standard(QStyle::SP_ComputerIcon);
    case nkSettings: return standard(QStyle::SP_FileDialogDetailedView);
    case nkCameraGroup:
    case nkButtonGroup:
    case nkDorvantClientGroup:
    case nkViewGroup:
    case nkScreenGroup: return standard(QStyle::SP_DirIcon);
    case nkCameraFile: return standard(QStyle::SP_MediaPlay);
    case nkButtonFile: return standard(QStyle::SP_DialogApplyButton);
    case nkDorvantClientFile: return standard(QStyle::SP_DriveNetIcon);
    case nkViewFile: return standard(QStyle::SP_FileDialogContentsView);
    case nkScreenFile: return standard(QStyle::SP_DesktopIcon);
    }
    return standard(QStyle::SP_FileIcon);
}

QIcon Folder()
{
    return standard(QStyle::SP_DirIcon);
}

QIcon Template()
{
    return standard(QStyle::SP_FileIcon);
}

QIcon Configuration()
{
    return standard(QStyle::SP_ComputerIcon);
}

QIcon NewFile()
{
    return standard(QStyle::SP_FileDialogNewFolder);
}

} // namespace ConfigIcons
