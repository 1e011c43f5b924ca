/*
 * Runs the player with a ChildMusicDevice that lives as long as main.
 */
#include "app/player.h"
#include "platform/child_music_device.h"

int main(int argc, char** argv) {
    ChildMusicDevice musicDevice;
    return RunPlayer(argc, argv, musicDevice);
}
