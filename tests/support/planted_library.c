/* What an attacker would plant in a story folder under the name of a library
 * the player loads: its constructor leaves a file where PLANTED_LIBRARY_MARKER
 * says, so a test sees whether the loader ever ran it. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void LeaveMarker(void) {
    const char* marker = getenv("PLANTED_LIBRARY_MARKER");
    if (marker != NULL) {
        int fd = open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
}
