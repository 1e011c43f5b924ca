#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A complete WAV file of mono 16-bit PCM samples at the given rate.
std::string MonoWav(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate);
