#pragma once
#include "app/korvath/options.h"
#include "content/session.h"

content::SessionOptions sessionOptionsFrom(const RunOptions& options, bool headless);

// Runs the game without a window on the virtual clock. Returns the exit code.
int runHeadless(const RunOptions& options);
