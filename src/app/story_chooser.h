#pragma once

#include <functional>
#include <string>

class QFileDialog;

// For a player started from the desktop's menu, which names no story: when
// the working directory holds no game.ini, asks for a story folder and
// changes into the one chosen. A folder without game.ini asks again; a
// cancelled choice leaves the working directory as it was. Returns whether a
// story folder was chosen. beforeShow sees each dialog before it opens.
bool ChooseStoryFolderIfNone(const std::function<void(QFileDialog&)>& beforeShow = {});
