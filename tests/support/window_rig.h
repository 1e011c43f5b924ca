#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/main_form_access.h"
#include "presentation/music_device.h"
#include "support/recording_fakes.h"
#include "support/temp_folder.h"

// The real main window on a story in a temporary folder, with recording fakes
// for music and videos, driven by key presses. Every error box is kept in
// boxes and answered with answer; Abort and the requests to end the event
// loop are counted.
struct WindowRig {
    struct ErrorBox {
        QString title;
        std::string text;
    };

    // Writes the story as game.ini (none when it is empty), works in the
    // folder and opens the window on it.
    void Start(const std::string& story) {
        folder.WorkIn();
        if (!story.empty()) {
            folder.Write("game.ini", story);
        }
        Open(device);
    }

    // Opens and shows the window on the working folder as it stands; an error
    // while loading goes to the error box, as in the player.
    void Open(MusicDevice& music) {
        form = std::make_unique<TmainForm>(music, launcher, errors, [this] { ++terminations; });
        try {
            form->FormCreate();
        } catch (...) {
            errors.ReportCurrentException();
        }
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Types each character as a keyboard sends it, without pressing Enter.
    void Type(const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, &Input(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    void Enter() { QTest::keyClick(&Input(), Qt::Key_Return); }
    // Types a whole command into an emptied input and enters it.
    void Command(const QString& text) {
        Input().clear();
        Type(text);
        Enter();
        EXPECT_EQ(Input().text(), "") << "after " << text.toStdString();
    }

    MainFormAccess Access() const { return MainFormAccess(*form); }
    CommandLineEdit& Input() const { return Access().CommandInput(); }
    QString Shown() const { return Access().TextPane().toPlainText(); }
    std::int32_t Current() const { return Access().CurrentGame().currentDialog; }

    bool Logged(const std::string& prefix) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& call) { return call.starts_with(prefix); });
    }
    void ExpectNoErrorBox() {
        for (const ErrorBox& box : boxes) {
            ADD_FAILURE() << "error box: " << box.text;
        }
        boxes.clear();
    }

    TempFolder folder;
    CallLog log;
    RecordingMusicDevice device{log};
    RecordingLauncher launcher{log};
    std::vector<ErrorBox> boxes;
    ErrorAnswer answer = ErrorAnswer::Ok;
    int aborts = 0;
    int terminations = 0;
    ErrorReporter errors{[this] { ++aborts; },
                         [this](const QString& title, const std::string& text) {
                             boxes.push_back({title, text});
                             return answer;
                         }};
    std::unique_ptr<TmainForm> form;
};
