#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// One run of the music program, started with a socket to talk over as its
// descriptor 3. Owned and used by one thread; that thread counts as the
// program's parent, whose end ends the program too.
class MusicProcess {
  public:
    // The running program, or nothing with the reason in `error`.
    static std::unique_ptr<MusicProcess> Start(const std::string& program, std::string& error);

    // Ends the program if it runs, and reaps it.
    ~MusicProcess();
    MusicProcess(const MusicProcess&) = delete;
    MusicProcess& operator=(const MusicProcess&) = delete;

    enum class Sent { Whole, Full, Gone };
    // Sends without waiting: all of bytes, or (Full) nothing usable because
    // the program does not read, or (Gone) nothing because it has ended.
    Sent Send(std::string_view bytes);
    // Kills the program; it stays unreaped until Reap.
    void Kill();
    // Waits for the program's end and returns its status as waitpid gives
    // it; a program still running after `grace` is killed.
    int Reap(std::chrono::milliseconds grace);

    int Socket() const { return socket_; }
    pid_t Pid() const { return pid_; }

  private:
    MusicProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}

    pid_t pid_;
    int socket_;
    bool reaped_ = false;
    int status_ = 0;
};

// "it was killed by signal 11 (Segmentation fault)", "it ended with exit
// status 1", from a status as waitpid gives it.
std::string DescribeProgramEnd(int status);
