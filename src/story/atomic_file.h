#pragma once

#include <string>
#include <string_view>

// Replaces the file at path with content so that it holds either its old bytes
// or all of the new ones, whatever happens on the way. The content goes to a
// temporary file of a fresh name beside it (<name>.tmp-XXXXXXXX), created
// exclusively so that no entry already there is opened or followed; it is
// synced and then renamed over the old file, whose permission bits it takes
// when it is a regular file; anything else at the name (a link, a pipe, a
// device) is replaced itself, and the new file gets 0666 less the umask.
// A store that gets the folder's lock without waiting first removes the
// temporary files that stores cut short left behind (each running store
// holds a lock on its own); with the folder locked elsewhere it skips that. Raises
// "Unable to create file ..." or "Stream write error" and then leaves the old
// file as it was; once the new content is in place nothing can fail.
void StoreFileAtomically(const std::string& path, std::string_view content);
