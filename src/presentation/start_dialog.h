#pragma once

#include <cstdint>
#include <vector>

#include "presentation/game.h"
#include "presentation/music_channel.h"
#include "presentation/presenter.h"
#include "presentation/screen.h"
#include "story/dialog.h"

// The dialogs that the shortest chain of answers from dialog 0 to index passes
// through, dialog 0 first and index itself left out: empty when index is 0 or
// no chain leads there. Of two chains of one length, the one taking earlier
// answers first wins. index lies inside the table.
std::vector<std::int32_t> ShortestChainTo(const DialogTable& dialogs, std::int32_t index);

// Starts the story at dialog index (inside the table) instead of dialog 0:
// the picture and the music are those that reading the shortest chain of
// answers from dialog 0 would have left, by the presenter's own rules but
// without the chain's videos; with no chain, none. Then the dialog itself is
// presented as usual.
void StartAtDialog(Game& game, Screen& screen, MusicChannel& music, Presenter& presenter,
                   std::int32_t index);
