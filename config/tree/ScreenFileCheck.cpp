#include "tree/ScreenFileCheck.h"

#include "screen/VideoScreen.h"

bool ScreenFileAccepted(const QString &path)
{
    // A screen made for the test only: never shown, placed or given its hot key.
    TVideoScreen screen;
    return screen.LoadFromFile(path);
}
