#pragma once

#include <QJsonArray>

#include "check/lsp/story_view.h"

// textDocument/completion: in a dialog section the dialog keys it does not
// hold yet; after a direction's "=", the dialog numbers with the first words
// of their messages; after a media key's "=", the files of its folder.
QJsonArray Completions(const StoryView& story, const QJsonObject& position);

// The files below a folder, by their names relative to it with "/", sorted;
// at most limit of them.
std::vector<std::string> FilesBelow(const std::string& folder, std::size_t limit);
