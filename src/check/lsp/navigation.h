#pragma once

#include <QJsonValue>

#include "check/lsp/story_view.h"

// textDocument/definition: on a direction, the header of the dialog the
// player would read; on a media value, that file.
QJsonValue Definition(const StoryView& story, const QJsonObject& position);

// textDocument/hover: a direction's target (its message and answers), a
// header's incoming answers, a media file's presence and size.
QJsonValue Hover(const StoryView& story, const QJsonObject& position);

// textDocument/references: every direction the player reads that leads to
// the dialog, and its header when the declaration is asked for.
QJsonValue References(const StoryView& story, const QJsonObject& position, bool withDeclaration);

// One direction the player reads: answer (0 to 3) of a dialog, at its line.
struct DirectionUse {
    std::int32_t from = 0;
    std::size_t answer = 0;
    const OutlineLine* line = nullptr;
};

// Every direction of the dialog table that leads to the dialog.
std::vector<DirectionUse> DirectionsTo(const StoryView& story, std::int32_t dialog);

// The media file a media value names, below the story folder.
std::string MediaFilePath(const StoryView& story, const PointedAt& media);
