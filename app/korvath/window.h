#pragma once
#include "app/korvath/options.h"

// Runs the game in a desktop window until it is closed or the session's
// driver finishes. Returns the exit code.
int runWindow(const RunOptions& options);
