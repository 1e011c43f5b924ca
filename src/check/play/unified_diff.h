#pragma once

#include <string>
#include <string_view>

// The difference between two texts as a unified diff with three lines of
// context, headed "--- expectedName" and "+++ actualName"; empty when the
// texts are the same. Lines end at LF. The shortest edit is found when the
// texts differ in up to a few thousand lines; beyond that the differing middle
// is shown as removed and added whole.
std::string UnifiedDiff(std::string_view expected, std::string_view actual,
                        std::string_view expectedName, std::string_view actualName);
