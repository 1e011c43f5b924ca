#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "story/dialog.h"

// How a dialog key's value is read: text as it stands, an integer by the
// integer rules, a flag that is true when the value begins with the digit 1.
enum class DialogKeyKind { Text, Integer, Flag };

// One key of a dialog section: its name in the story file, how it is read,
// what it gives when it is absent, and the field of the dialog it fills.
// Exactly one of the three fields matches the kind; the others are null.
struct DialogKey {
    std::string_view name;
    DialogKeyKind kind = DialogKeyKind::Text;
    std::string_view defaultText;
    std::int32_t defaultInteger = 0;
    bool defaultFlag = false;
    std::string TdialogClass::*text = nullptr;
    std::int32_t TdialogClass::*integer = nullptr;
    bool TdialogClass::*flag = nullptr;
};

namespace dialog_keys_detail {

constexpr DialogKey Text(std::string_view name, std::string TdialogClass::*field) {
    DialogKey key;
    key.name = name;
    key.kind = DialogKeyKind::Text;
    key.text = field;
    return key;
}

constexpr DialogKey Integer(std::string_view name, std::int32_t TdialogClass::*field) {
    DialogKey key;
    key.name = name;
    key.kind = DialogKeyKind::Integer;
    key.integer = field;
    return key;
}

constexpr DialogKey Flag(std::string_view name, bool TdialogClass::*field) {
    DialogKey key;
    key.name = name;
    key.kind = DialogKeyKind::Flag;
    key.flag = field;
    return key;
}

}  // namespace dialog_keys_detail

// The keys of a dialog section in the order they are read. The story file's
// keys carry exactly the field names; any other key is ignored.
inline constexpr std::array<DialogKey, 13> kDialogKeys = {
    dialog_keys_detail::Text("message", &TdialogClass::message),
    dialog_keys_detail::Text("firstAnswer", &TdialogClass::firstAnswer),
    dialog_keys_detail::Integer("firstDirection", &TdialogClass::firstDirection),
    dialog_keys_detail::Text("secondAnswer", &TdialogClass::secondAnswer),
    dialog_keys_detail::Integer("secondDirection", &TdialogClass::secondDirection),
    dialog_keys_detail::Text("thirdAnswer", &TdialogClass::thirdAnswer),
    dialog_keys_detail::Integer("thirdDirection", &TdialogClass::thirdDirection),
    dialog_keys_detail::Text("fourthAnswer", &TdialogClass::fourthAnswer),
    dialog_keys_detail::Integer("fourthDirection", &TdialogClass::fourthDirection),
    dialog_keys_detail::Text("image", &TdialogClass::image),
    dialog_keys_detail::Text("music", &TdialogClass::music),
    dialog_keys_detail::Text("video", &TdialogClass::video),
    dialog_keys_detail::Flag("prevMusicStop", &TdialogClass::prevMusicStop),
};

inline constexpr std::size_t kDialogKeyCount = kDialogKeys.size();

// The position of a key in kDialogKeys, by its exact name; a name that is no
// dialog key does not compile where the position is a constant.
constexpr std::size_t DialogKeyIndex(std::string_view name) {
    for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
        if (kDialogKeys[k].name == name) {
            return k;
        }
    }
    throw std::invalid_argument("no such dialog key");
}

// The answer keys and the direction keys that go with them, answer 1 first.
inline constexpr std::array<std::size_t, 4> kAnswerKeys = {
    DialogKeyIndex("firstAnswer"), DialogKeyIndex("secondAnswer"), DialogKeyIndex("thirdAnswer"),
    DialogKeyIndex("fourthAnswer")};
inline constexpr std::array<std::size_t, 4> kDirectionKeys = {
    DialogKeyIndex("firstDirection"), DialogKeyIndex("secondDirection"),
    DialogKeyIndex("thirdDirection"), DialogKeyIndex("fourthDirection")};

// The key a story file's key name reads as: names match byte for byte with
// only the ASCII letters folded. Nothing for a name that is no dialog key.
std::optional<std::size_t> FindDialogKey(std::string_view name);
