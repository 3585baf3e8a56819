#pragma once

// Restarts the computer at once, closing every program without asking, hung ones too.
class Rebooter
{
public:
    virtual ~Rebooter() = default;

    // True when the system took the request (it will go down shortly); false when it refused.
    virtual bool Reboot() = 0;
};
