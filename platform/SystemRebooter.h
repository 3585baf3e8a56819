#pragma once

#include "Rebooter.h"

// The system's own reboot: asked of the login manager over the system bus, and when that refuses, of
// the service manager's command. Only the programs link it; tests never do.
class SystemRebooter final : public Rebooter
{
public:
    bool Reboot() override;
};
