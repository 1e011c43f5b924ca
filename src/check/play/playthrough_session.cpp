/*
 * Plays one script at a time through the player's PlayerCore, against a text screen, a filtered
 * input line and devices that record music and video as events, and writes a transcript block
 * after the start and after each command. Each Play first puts the start save in place, presents
 * the start dialog, then for every command types its text and presses Enter through the command
 * interpreter. After each step the dialog then shown is marked visited in coverage that the
 * session keeps across scripts, and an answer counts as followed only when the game really moved
 * to that answer's target. Errors go into the event log instead of stopping the script; a request
 * to terminate stops it early.
 */
#include "check/play/playthrough_session.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "check/play/event_log.h"
#include "check/play/shown_text.h"
#include "check/play/transcript_devices.h"
#include "check/story_graph.h"
#include "check/terminal_text.h"
#include "check/tool_files.h"
#include "commands/player_core.h"
#include "presentation/start_dialog.h"

namespace {

// The window's command input, holding only what it can show.
class TextInputLine : public InputLine {
  public:
    std::string Text() const override { return text_; }
    // Stored through ShownText, so bytes of invalid UTF-8 read back as "?" as they would in the
    // window.
    void SetText(const std::string& text) override { text_ = ShownText(text); }

    // Characters typed at the end of the line; control characters are keys
    // that type nothing.
    void Type(const std::string& characters) {
        // The cast matters because plain char may be signed: without it UTF-8 bytes from 0x80 up
        // would compare negative and be dropped. Bytes below 0x20 and DEL are skipped, so "1\t"
        // types "1".
        for (const char c : ShownText(characters)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7f) {
                text_ += c;
            }
        }
    }

  private:
    std::string text_;
};

// Any save left by the previous script is removed first, so a session with no start save begins
// each script with no save file; the error is ignored so a missing file is not a failure.
void WriteStartSave(const std::string& path, const std::optional<std::string>& bytes) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!bytes) {
        return;
    }
    WriteToolOutput(path, *bytes);
}

// The answer a command chooses (1 to 4), or 0 for any other command.
int AnswerOf(const std::string& command) {
    // "3" gives 3; "10", " 1", "0" and "restart" give 0.
    return command.size() == 1 && command[0] >= '1' && command[0] <= '4' ? command[0] - '0' : 0;
}

// Must be called from inside a catch block: the bare throw rethrows the exception being handled so
// that it can be sorted by type.
void RecordError(EventLog& events) {
    try {
        throw;
    } catch (const std::exception& error) {
        events.Error(error.what());
    } catch (...) {
        events.Error("Unknown error");
    }
}

}  // namespace

// coverage_ is built once per session and only grows, so it sums visits and answers over every
// script played.
PlaythroughSession::PlaythroughSession(const DialogTable& dialogs, std::string saveFile,
                                       std::optional<std::string> startSave,
                                       std::int32_t startDialog)
    : dialogs_(dialogs),
      saveFile_(std::move(saveFile)),
      startSave_(std::move(startSave)),
      startDialog_(startDialog),
      coverage_(dialogs) {}

void PlaythroughSession::Play(const Script& script, std::ostream& transcript, std::ostream& err) {
    WriteStartSave(saveFile_, startSave_);

    EventLog events;
    TextScreen screen(events, pictures_);
    TextInputLine input;
    TranscriptMusicDevice device(events);
    TranscriptLauncher launcher(events);
    bool terminating = false;
    PlayerCore player(
        screen, input, device, launcher, [&terminating] { terminating = true; }, saveFile_);
    Game& game = player.game;
    // Each Play gets a new PlayerCore and game, which takes the story's dialogs from the session's
    // table.
    game.dialogs = dialogs_;

    // The range check is needed because currentDialog can be negative or past the table, for
    // example after presenting failed.
    const auto shown = [&] {
        if (game.currentDialog >= 0 &&
            static_cast<std::size_t>(game.currentDialog) < game.dialogs.size()) {
            coverage_.Visit(game.currentDialog);
        }
    };
    // Events are taken, not read, so each event appears in exactly one block, after the pane as it
    // then stands.
    const auto report = [&](const std::string& typed) {
        transcript << TerminalText("> " + typed + '\n' + screen.Pane() + events.Take(),
                                   LineFeeds::Kept);
    };

    try {
        // Dialog 0 starts as the window does; any other start goes through StartAtDialog as the
        // player's --dialog does.
        if (startDialog_ == 0) {
            player.presenter.PresentDialog(0);
        } else {
            StartAtDialog(game, screen, player.music, player.presenter, startDialog_);
        }
    } catch (...) {
        RecordError(events);
    }
    shown();
    report("(start)");

    for (std::size_t k = 0; k < script.commands.size(); ++k) {
        const Script::Command& command = script.commands[k];
        input.Type(command.text);
        // The transcript shows what the input line actually holds after filtering, not the raw
        // script line.
        const std::string typed = input.Text();
        // Taken before Enter, since the answer number belongs to the dialog being left.
        const std::int32_t from = game.currentDialog;
        try {
            player.commands.KeyPress(kEnterKey);
        } catch (...) {
            RecordError(events);
        }
        shown();
        // A negative target means the answer leads nowhere and is never counted. For example "2"
        // typed at dialog 5, whose second answer targets 9, counts as followed only if dialog 9 is
        // now shown.
        if (const int answer = AnswerOf(typed);
            answer != 0 && from >= 0 && static_cast<std::size_t>(from) < dialogs_.size()) {
            const std::int32_t target = AnswerTargets(dialogs_[static_cast<std::size_t>(from)],
                                                      dialogs_.size())[answer - 1];
            if (target >= 0 && target == game.currentDialog) {
                coverage_.Follow(from, answer);
            }
        }
        report(typed);
        if (terminating) {
            // With 5 commands and the exit at k = 1, later = 3. The warning names the script line
            // of the exiting command.
            const std::size_t later = script.commands.size() - k - 1;
            if (later > 0) {
                err << TerminalText(script.name) << ':' << command.line
                    << ": warning: exit ends the script; " << later
                    << (later == 1 ? " later line is" : " later lines are") << " not run\n";
            }
            break;
        }
    }
}
