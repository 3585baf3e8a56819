#pragma once

#include "GlobalHotKeys.h"

#include <algorithm>
#include <utility>
#include <vector>

// Hot keys without a window system: every combination is granted unless the test says another program
// holds it, and the test presses combinations itself. The per-process rules are GlobalHotKeys' own.
class FakeHotKeys : public GlobalHotKeys
{
public:
    // Another program holds the combination: registrations of it are refused.
    void HoldElsewhere(int key, int modifiers) { m_elsewhere.emplace_back(key, modifiers); }

    // The operator presses the combination: its holder, if any, is told at once.
    void Press(int key, int modifiers) { Pressed(key, modifiers); }

    // Grabs the window system would hold now.
    const std::vector<std::pair<int, int>> &Grabbed() const { return m_grabbed; }

protected:
    bool Grab(int key, int modifiers) override
    {
        if (std::find(m_elsewhere.begin(), m_elsewhere.end(), std::pair(key, modifiers)) != m_elsewhere.end())
            return false;
        m_grabbed.emplace_back(key, modifiers);
        return true;
    }

    void Ungrab(int key, int modifiers) override { std::erase(m_grabbed, std::pair(key, modifiers)); }

private:
    std::vector<std::pair<int, int>> m_elsewhere;
    std::vector<std::pair<int, int>> m_grabbed;
};
