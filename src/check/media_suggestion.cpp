/*
 * Finds the existing name a missing media name most likely means, by three tests in turn,
 * returning at the first that finds one. First it looks for a name that IniNamesMatch takes as the
 * same, then for a name with the same stem and some extension, and last for the name fewest
 * FoldedDistance edits away. Among equal distances, the first name in existing wins.
 */
#include "check/media_suggestion.h"

#include <limits>

#include "check/name_distance.h"
#include "story/ini_document.h"

namespace {

// Example: "intro.png" gives "intro". A name with no dot, or whose only dot is its first byte such
// as ".ogg", is kept whole.
std::string_view StemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// A typo or two, on names long enough that two changes leave most of it.
std::size_t TyposAllowed(std::string_view name) {
    // Example: "a.png" has 5 bytes and allows 1 edit; "forest.png" allows 2.
    return name.size() < 6 ? 1 : 2;
}

}  // namespace

std::optional<MediaSuggestion> SuggestMediaFile(const std::string& missing,
                                                const std::vector<std::string>& existing) {
    for (const std::string& name : existing) {
        if (IniNamesMatch(name, missing)) {
            return MediaSuggestion{name, "in other letter case"};
        }
    }
    for (const std::string& name : existing) {
        // The size test requires the existing name to have an extension. For a missing
        // "intro.png", "intro.jpg" qualifies, but a bare "intro" has the same stem and is skipped.
        if (StemOf(name) == StemOf(missing) && StemOf(name).size() != name.size()) {
            return MediaSuggestion{name, "with another extension"};
        }
    }
    const std::string* nearest = nullptr;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const std::string& name : existing) {
        // The distance is never below the length difference, so names too far apart in length are
        // skipped without computing it.
        const std::size_t apart = name.size() > missing.size() ? name.size() - missing.size()
                                                               : missing.size() - name.size();
        if (apart > TyposAllowed(missing)) {
            continue;
        }
        const std::size_t distance = FoldedDistance(name, missing);
        if (distance < best) {
            best = distance;
            nearest = &name;
        }
    }
    // Example: for a missing "forest.png", "forets.png" is 2 edits away and is suggested; a name 3
    // edits away gives nothing.
    if (nearest == nullptr || best > TyposAllowed(missing)) {
        return std::nullopt;
    }
    // An empty how marks a near spelling.
    return MediaSuggestion{*nearest, ""};
}
