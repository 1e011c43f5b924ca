#pragma once

#include <string>

#include "check/play/playthrough_plan.h"

// Writes each planned script into planFolder (made when missing) as
// ending-N.txt (no-ending.txt for a story without a reachable ending), with a
// comment line before each command naming the dialog it is typed at by its
// first words, and beside it ending-N.transcript, the transcript that --play
// of that script gives against the story in storyFolder. Raises
// std::runtime_error when a file cannot be written or a script cannot be
// played.
void WritePlanFiles(const PlaythroughPlan& plan, const DialogTable& dialogs,
                    const std::string& storyFolder, const std::string& planFolder);

// "plan: 3 scripts, 42 commands, following 23 answers; at least 3 scripts
// (the endings to reach) and 23 commands (the answers to follow)".
std::string PlanSummary(const PlaythroughPlan& plan);
