#pragma once

#include <QString>

#include <functional>

// Asks whether a program's window still answers: finds the first top-level window titled exactly so and
// tests whether its program still handles what the window system sends it.
class WindowProbe
{
public:
    virtual ~WindowProbe() = default;

    // Called once with true when the window answers; false when there is no such window (an empty title
    // matches none) or it did not answer in time.
    using Done = std::function<void(bool answering)>;

    // Starts a test. `done` runs on the calling thread, before Probe returns or later from its event
    // loop, and never after Cancel or the probe's end. A new test cancels the one still waiting.
    virtual void Probe(const QString &title, Done done) = 0;
    // Drops the waiting test, if any: its `done` never runs.
    virtual void Cancel() = 0;
};
