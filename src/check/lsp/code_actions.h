#pragma once

#include <QJsonArray>

#include "check/lsp/story_view.h"

// textDocument/codeAction: the quick fixes for the findings on the lines of
// the range, each with its workspace edit.
QJsonArray CodeActions(const StoryView& story, const QJsonObject& range);

// A workspace edit of one document: its text edits.
QJsonObject WorkspaceEdit(const StoryView& story, const QJsonArray& edits);
QJsonObject TextEdit(const QJsonObject& range, const std::string& newText);
