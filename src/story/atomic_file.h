#pragma once

#include <string>
#include <string_view>

// Replaces the file at path with content so that it holds either its old bytes
// or all of the new ones, whatever happens on the way: the content goes to
// <path>.tmp beside it, is synced, and is then renamed over the old file, whose
// permissions it keeps. Raises "Unable to create file ..." or "Stream write
// error", and then leaves the old file as it was.
void StoreFileAtomically(const std::string& path, std::string_view content);
