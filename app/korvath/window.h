#pragma once
#include <string>

#include "app/korvath/options.h"

// Runs the game in a desktop window until it is closed or the session's
// driver finishes. Returns the exit code.
int runWindow(const RunOptions& options);

// Shows a start-up fault in a message box (a player who started the game
// from the desktop sees no terminal); returns when it is closed.
void showStartupError(const std::string& message);
