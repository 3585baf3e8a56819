#pragma once

// The player program: a single instance per user (a second start hands its file to the first and
// ends), the splash, then the main window with the file named on the command line.
int PlayerMain(int argc, char **argv);
