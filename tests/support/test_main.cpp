#include <gtest/gtest.h>

#include <cstdlib>

// The main of the test programs that need no QApplication. SDL plays through
// its dummy driver unless told otherwise.
int main(int argc, char** argv) {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
