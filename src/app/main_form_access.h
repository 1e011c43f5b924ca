#pragma once

#include <QPlainTextEdit>
#include <QSplitter>

#include "app/author_mode.h"
#include "app/input_line.h"
#include "app/main_form.h"
#include "app/picture_pane.h"
#include "presentation/game.h"

// What tests and benchmarks look at and drive in the main window: its
// controls and the game it shows. The player itself needs none of this.
class MainFormAccess {
  public:
    explicit MainFormAccess(const TmainForm& form) : form_(form) {}

    CommandLineEdit& CommandInput() const { return *form_.inputText; }
    QPlainTextEdit& TextPane() const { return *form_.outputText; }
    PicturePane& PictureView() const { return *form_.gameScreen; }
    QSplitter& Splitter() const { return *form_.Splitter1; }
    const Game& CurrentGame() const { return form_.player_.game; }
    // In author mode only.
    const AuthorMode* Author() const { return form_.authorMode_.get(); }

  private:
    const TmainForm& form_;
};
