/*
 * Runs the input line as a command when Enter is pressed: the text is lowercased, run, then
 * emptied. Commands act on the shared Game through the Screen and Presenter. Restart, load and
 * followed answers are told to the optional ReaderMoves, and only when the presenter reports that
 * it showed the new dialog.
 */
#include "commands/command_interpreter.h"

#include "commands/save_game.h"
#include "story/answers.h"
#include "story/ascii_case.h"

const char* const kHelpText =
    "\r\nList of available commands:\r\n"
    "1, 2, 3 or 4 - choose the answer in dialog\r\n"
    "save - save the game\r\n"
    "load - load previously saved game\r\n"
    "restart - start the game from beginning\r\n"
    "clear - remove all text and reload current dialog\r\n"
    "help - shows the list of available commands (you are here)\r\n"
    "exit - close the game";

const char* const kIncorrectCommandText =
    "\r\nIncorrect command. Type correct comand or help to find out a list of available "
    "commands.";

CommandInterpreter::CommandInterpreter(Game& game, Screen& screen, Presenter& presenter,
                                       MusicChannel& music, InputLine& input,
                                       std::function<void()> requestTermination,
                                       std::string saveFile)
    : game_(game),
      screen_(screen),
      presenter_(presenter),
      music_(music),
      input_(input),
      requestTermination_(std::move(requestTermination)),
      saveFile_(std::move(saveFile)) {}

void CommandInterpreter::KeyPress(char32_t key) {
    if (key != kEnterKey) {
        return;
    }
    // The lowered text is written back before it runs, so "SAVE" runs as save.
    input_.SetText(LowerAscii(input_.Text()));
    Run(input_.Text());
    input_.SetText({});
}

void CommandInterpreter::Run(const std::string& command) {
    if (command == "clear") {
        screen_.ClearText();
        // After clearing, the current dialog is shown again so the pane is not left empty.
        presenter_.PresentDialog(game_.currentDialog);
    } else if (command == "exit") {
        requestTermination_();
    } else if (command == "restart") {
        screen_.ClearText();
        // Restart always goes to dialog 0 and reports a start there only if it was shown.
        if (presenter_.PresentDialog(0) && moves_ != nullptr) {
            moves_->StartedAt(0);
        }
    } else if (command == "help") {
        screen_.AppendEntry(kHelpText);
    } else if (command == "save") {
        SaveGame(game_, screen_, saveFile_);
    } else if (command == "load") {
        // The dialog to report is read after loading, since LoadGame sets game_.currentDialog.
        if (LoadGame(game_, screen_, music_, presenter_, saveFile_) && moves_ != nullptr) {
            moves_->StartedAt(game_.currentDialog);
        }
    } else if (command.size() == 1 && command[0] >= '1' && command[0] <= '4') {
        // The current dialog is one the presenter showed, unless the table
        // is empty: the guard then says so.
        const auto current = static_cast<std::size_t>(game_.currentDialog);
        if (game_.currentDialog < 0 || current >= game_.dialogs.size()) {
            presenter_.PresentDialog(game_.currentDialog);
            return;
        }
        // For example, "3" gives answer 3, and AnswerDirection gives that answer's target in the
        // current dialog.
        const int answer = command[0] - '0';
        FollowAnswer(game_.currentDialog, answer, AnswerDirection(game_.dialogs[current], answer));
    } else {
        screen_.AppendEntry(kIncorrectCommandText);
    }
}

void CommandInterpreter::FollowAnswer(std::int32_t from, int answer, std::int32_t direction) {
    // A direction of 0 leads nowhere: nothing is presented and nothing is reported.
    if (direction != 0 && presenter_.PresentDialog(direction) && moves_ != nullptr) {
        moves_->Answered(from, answer);
    }
}
