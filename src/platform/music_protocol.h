#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What the player and its music program say to each other over a stream
// socket. The program says kProgramReady once its audio device is open (or
// failed to open); the player sends requests, and the program does them in
// order and answers each with one line.
//
// A request is a word and a line feed ("play\n"), except open, whose word is
// followed by a blank, the length of the path in decimal digits, a line feed
// and then the path's bytes as they are ("open 14\nmusic/tune.wav").

enum class MusicRequestKind { Open, Play, Pause, Resume, Stop, Close, Query };

struct MusicRequest {
    MusicRequestKind kind;
    std::string path;  // open only
};

// The longest path an open carries: PATH_MAX.
inline constexpr std::size_t kMusicPathLimit = 4096;

inline constexpr const char* kProgramReady = "ready";
// The answers: a request done, an open that failed, and the two answers to
// a query (whether music is audible now).
inline constexpr const char* kAnswerDone = "done";
inline constexpr const char* kAnswerFailed = "failed";
inline constexpr const char* kAnswerAudible = "audible";
inline constexpr const char* kAnswerSilent = "silent";

// The bytes of a request; an open's path must be at most kMusicPathLimit.
std::string EncodeMusicRequest(const MusicRequest& request);

// Reads requests from a descriptor, a bounded buffer at a time.
class MusicRequestReader {
  public:
    explicit MusicRequestReader(int descriptor) : descriptor_(descriptor) {}
    // The next request; nothing at the end of the stream, on a read error or
    // on anything that is not a request (the conversation is then over).
    std::optional<MusicRequest> Next();

  private:
    // Makes sure `count` unread bytes are buffered; false at the end.
    bool Fill(std::size_t count);
    std::optional<std::string> Line();

    int descriptor_;
    std::string buffer_;
    std::size_t start_ = 0;
};
