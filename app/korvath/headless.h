#pragma once
#include "app/korvath/options.h"
#include "content/session.h"

content::SessionOptions sessionOptionsFrom(const RunOptions& options, bool headless);

// --verify: the game itself cannot run (content missing, bad options).
inline constexpr int kVerifyCannotRun = 2;
// --verify: the one line of a run that did not decide.
void printVerifyFailure(const std::string& why);

// Runs the game without a window on the virtual clock. Returns the exit code.
int runHeadless(const RunOptions& options);
