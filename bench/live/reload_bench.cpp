// From the story file's last write to the reader's dialog repainted with the
// new text, in author mode (--watch), with the parts: the quiet time (300 ms
// by design, plus the file system's notice and the event loop), the load, the
// walk along the reader's path, the presentation and the repaint. The
// checker's findings follow the repaint and are shown apart. The peer, timed
// alternately in the same run, is the player's bare load of the same file.
//
//   reload_bench DEMO_FOLDER [--rounds N]
//
// Runs the real window on the offscreen platform, with music and launcher
// that do nothing, on a copy of the demo story and on a generated story of
// 10,000 dialogs. Each round renames a new version of game.ini over the old
// one, as editors save. Timings never fail the program; a step that goes
// wrong does (exit code 1).

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/author_mode.h"
#include "app/error_box.h"
#include "app/main_form.h"
#include "app/main_form_access.h"
#include "median.h"
#include "silent_devices.h"
#include "story/answers.h"
#include "story/story_loader.h"
#include "story_generator.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "reload_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Case {
    const char* name;
    double goalBeyondQuiet;  // ms
    fs::path folder;
};

struct Figures {
    std::vector<double> total, quiet, load, walk, present, paint, findings, peer;
};

void Measure(const Case& story, int rounds) {
    fs::current_path(story.folder);
    SilentMusicDevice music;
    IdleLauncher launcher;
    ErrorReporter errors([] { Fail("Abort in an error box"); },
                         [](const QString&, const std::string& text) {
                             Fail("error box: " + text);
                             return ErrorAnswer::Ok;
                         });
    TmainForm form(music, launcher, errors, [] {});
    form.FormCreate();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        Fail("the window was not shown");
    }
    std::ostringstream findings;
    form.WatchStory("game.ini", findings);
    const MainFormAccess access(form);
    // The reader walks in by the first answer that leads somewhere.
    for (int step = 0; step < 12; ++step) {
        const Game& game = access.CurrentGame();
        const AnswerTargetList targets = AnswerTargets(
            game.dialogs[static_cast<std::size_t>(game.currentDialog)], game.dialogs.size());
        int answer = 1;
        while (answer <= 4 && targets[answer - 1] < 0) {
            ++answer;
        }
        if (answer > 4) {
            break;
        }
        const QString digit = QString::number(answer);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + answer, Qt::NoModifier, digit);
        QApplication::sendEvent(&access.CommandInput(), &key);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(&access.CommandInput(), &enter);
    }
    const std::int32_t current = access.CurrentGame().currentDialog;
    const std::string original = ReadAll("game.ini");
    const std::string message =
        access.CurrentGame().dialogs[static_cast<std::size_t>(current)].message;
    const std::size_t at = original.find(message);
    if (message.empty() || at == std::string::npos) {
        Fail(std::string(story.name) + ": the current dialog's message is not in the file");
    }

    Figures figures;
    const AuthorMode& author = *access.Author();
    for (int round = 0; round < rounds; ++round) {
        const std::string marker = " (revision " + std::to_string(round) + ")";
        std::string edited = original;
        edited.insert(at + message.size(), marker);
        {
            std::ofstream file("game.ini.new", std::ios::binary | std::ios::trunc);
            file << edited;
        }
        const int before = author.ReloadCount();
        fs::rename("game.ini.new", "game.ini");
        const Clock::time_point written = Clock::now();
        if (!QTest::qWaitFor([&] { return author.ReloadCount() > before; }, 10000)) {
            Fail(std::string(story.name) + ": no reload");
        }
        if (!access.TextPane().toPlainText().contains(QString::fromStdString(marker))) {
            Fail(std::string(story.name) + ": the new text is not shown");
        }
        const AuthorMode::Marks& marks = author.LastMarks();
        const StoryReload::Times& times = author.Reloads().LastTimes();
        figures.total.push_back(Milliseconds(marks.painted - written));
        figures.quiet.push_back(Milliseconds(marks.began - written));
        figures.load.push_back(Milliseconds(times.load));
        figures.walk.push_back(Milliseconds(times.walk));
        figures.present.push_back(Milliseconds(times.present));
        figures.paint.push_back(
            Milliseconds(marks.painted - marks.began - times.load - times.walk - times.present));
        figures.findings.push_back(Milliseconds(marks.findings));

        const Clock::time_point peerStart = Clock::now();
        const std::optional<DialogTable> peer = LoadStory("game.ini");
        figures.peer.push_back(Milliseconds(Clock::now() - peerStart));
        if (!peer || peer->size() != access.CurrentGame().dialogs.size()) {
            Fail(std::string(story.name) + ": the peer load differs");
        }
        QTest::qWait(50);
    }
    const std::size_t dialogs = access.CurrentGame().dialogs.size();
    form.ReleaseData();

    const double total = Median(figures.total);
    const double quiet = Median(figures.quiet);
    const double beyond = total - quiet;
    std::printf("%s (%zu dialogs, reader at dialog %d, %d rounds):\n", story.name, dialogs, current,
                rounds);
    std::printf("  last write to repaint %7.1f ms  (goal: at most 300 + %.0f ms)\n", total,
                story.goalBeyondQuiet);
    std::printf("    quiet time          %7.1f ms  (300 ms by design)\n", quiet);
    std::printf("    beyond the quiet    %7.1f ms  (goal: at most %.0f ms)\n", beyond,
                story.goalBeyondQuiet);
    std::printf("      load              %7.2f ms  (bare load, the peer: %.2f ms; %.2f x)\n",
                Median(figures.load), Median(figures.peer),
                Median(figures.load) / Median(figures.peer));
    std::printf("      path walk         %7.3f ms\n", Median(figures.walk));
    std::printf("      presentation      %7.2f ms\n", Median(figures.present));
    std::printf("      repaint           %7.2f ms\n", Median(figures.paint));
    std::printf("    findings after it   %7.1f ms  (stderr, after the repaint)\n",
                Median(figures.findings));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reload_bench DEMO_FOLDER [--rounds N]\n");
        return 2;
    }
    int rounds = 12;
    if (argc >= 4 && std::string(argv[2]) == "--rounds") {
        rounds = std::max(1, std::atoi(argv[3]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const fs::path demo = fs::absolute(argv[1]);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const fs::path work = fs::temp_directory_path() / ("reload-bench-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "demo");
    fs::copy(demo, work / "demo", fs::copy_options::recursive);
    fs::create_directories(work / "large");
    GenerateStory(10000, (work / "large" / "game.ini").string());

    std::printf(
        "Author mode: from the last write of game.ini to the reader's dialog repainted\n"
        "(medians; the machine is shared with other builds, so expect noise)\n");
    Measure({"demo", 50, work / "demo"}, rounds);
    Measure({"10,000 dialogs", 150, work / "large"}, std::max(1, rounds / 2));
    fs::current_path(work.parent_path());
    fs::remove_all(work);
    return 0;
}
