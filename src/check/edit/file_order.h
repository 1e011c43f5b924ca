#pragma once

#include <string_view>
#include <vector>

#include "check/edit/dialog_renumbering.h"

// Numbers the dialog sections by their place in the file: the first becomes
// dialog 0, the next dialog 1, and so on, whatever numbers and gaps they had.
// Refuses ("start-moved", naming both lines) when a dialog stands above
// [dialog0], or when there is no [dialog0], since the start of the story
// would change.
DialogMapping FileOrderMapping(const std::vector<DialogSectionPlace>& dialogs, Findings& findings);

DialogRenumbering RenumberInFileOrder(std::string_view storyBytes);

// Adds the refusal for a story without [dialog0] and says whether it did.
bool RefuseWithoutStart(const std::vector<DialogSectionPlace>& dialogs, Findings& findings);
