#pragma once

#include <QString>

class QWidget;
class TProtectionPostControl;

// What a live view item of type "DorvantClient" hosts: a guard-post panel owned by the container and
// filling it, whose post has loaded the access-client file and then connected.
TProtectionPostControl *CreateDorvantClientControl(QWidget *container, const QString &idFile);
