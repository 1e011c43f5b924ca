#pragma once

#include <QJsonArray>
#include <QJsonValue>

#include <stdexcept>

#include "check/edit/dialog_renumbering.h"
#include "check/lsp/story_view.h"

// A rename the story does not allow, with the message the editor shows.
class RenameRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// textDocument/prepareRename: the number under the cursor (a header's digits
// or a direction's value) and its range; null elsewhere.
QJsonValue PrepareRename(const StoryView& story, const QJsonObject& position);

// textDocument/rename: dialog N becomes M and every direction to N leads to
// M; when M exists the two swap numbers, so that no gap opens. Raises
// RenameRefused for dialog 0, a number outside the table, a name that is no
// number, and whatever the renumbering refuses (duplicate sections).
QJsonObject Rename(const StoryView& story, const QJsonObject& position, const QString& newName);

// The renumbering's edits as text edits of the story's text.
QJsonArray RenumberingEdits(const StoryView& story, const DialogRenumbering& renumbering);

// Why a refused renumbering was refused: its errors, with their lines.
std::string RefusalMessage(const DialogRenumbering& renumbering);
