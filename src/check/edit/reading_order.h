#pragma once

#include <string_view>

#include "check/edit/dialog_renumbering.h"

// Numbers the dialogs in the order a reader meets them: dialog 0 first, then
// the dialogs in breadth-first order of answers from dialog 0 (answers of one
// dialog in their order), then the dialogs no answer reaches, in file order.
// Then the dialog sections are moved so that the file's order matches their
// numbers: each takes along the comment lines right above its header and
// every line up to the next dialog's (other sections included); what stands
// above the first dialog stays on top. Refuses ("start-moved") when there is
// no [dialog0], besides the refusals of RenumberDialogs.
DialogRenumbering RenumberInReadingOrder(std::string_view storyBytes);
