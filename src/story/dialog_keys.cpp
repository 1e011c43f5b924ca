#include "story/dialog_keys.h"

#include "story/ini_document.h"

std::optional<std::size_t> FindDialogKey(std::string_view name) {
    for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
        if (name.size() == kDialogKeys[k].name.size() && IniNamesMatch(name, kDialogKeys[k].name)) {
            return k;
        }
    }
    return std::nullopt;
}
