#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "story/dialog.h"

class IniDocument;

inline constexpr const char* kStoryFileName = "game.ini";
inline constexpr const char* kStoryNotFound = "game.ini not found!";

// Reads the consecutive sections dialog0, dialog1, ... of the story file. No
// story file (a folder does not count) gives no table; the caller shows
// kStoryNotFound. A file that exists but cannot be read raises.
std::optional<DialogTable> LoadStory(const std::string& path = kStoryFileName);

// The dialog table an open story file gives, by the rules above.
DialogTable ReadStory(const IniDocument& story);

// How many dialogs that table holds, without reading them: for a caller
// that reads them otherwise.
std::size_t StoryLength(const IniDocument& story);

// Dialog number's record as the player reads it from the first section of its
// name, whether or not the table above reaches it.
TdialogClass ReadDialog(const IniDocument& story, std::int32_t number);

// The same into a record of the caller's, whose memory it reuses: for reading
// many dialogs one after another.
void ReadDialogInto(const IniDocument& story, std::int32_t number, TdialogClass& dialog);

// A dialog as it is read, with the values of its keys in the order of
// kDialogKeys: what ReadText gives for each, nothing for a key not written.
using DialogValues = std::span<const std::optional<std::string_view>>;
using DialogRead = std::function<void(const TdialogClass&, DialogValues)>;

// ReadDialog, handing the dialog and its values to read before returning it;
// the values stay valid until the story file is written or closed.
TdialogClass ReadDialog(const IniDocument& story, std::int32_t number, const DialogRead& read);

// The table LoadStory reads, reading the file once and closing it: counted
// hears the table's length before the first dialog is read, and each dialog
// goes to read as soon as it is read, with values that stay valid only during
// that call. Each dialog's section is found once.
using StoryCounted = std::function<void(std::size_t)>;
DialogTable ReadStoryOnceAndClose(IniDocument& story, const StoryCounted& counted,
                                  const DialogRead& read);

// The name of dialog n's section: "dialog" and n in decimal.
std::string DialogSection(std::int64_t number);

// The dialog number a section name is read as ("dialog12" in any letter case),
// or nothing.
std::optional<std::int32_t> DialogNumberOf(std::string_view sectionName);
