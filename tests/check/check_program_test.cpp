// The built quillmere-check as a user runs it: exit statuses, the text and
// JSON forms, the demo, and the map in a real browser.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/table_rows.h"
#include "support/temp_folder.h"
#include "support/terminal_controls.h"

namespace {

// The outcome of one finished run of the checker. A status of -1 stands for a run that did not end
// with a normal exit.
struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts CHECK_PROGRAM in workIn and waits up to 120000 ms, that is two minutes. Both streams are
// read only after the wait, so the whole output is held by QProcess until then. The return of
// waitForFinished is not checked, so a run that times out is read as it stands.
CheckRun RunCheck(const QStringList& arguments, const std::filesystem::path& workIn = ".") {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(workIn.string()));
    process.start(CHECK_PROGRAM, arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// A copy of the demo story with its generated media, made once for the
// suite, so that no test writes into the source tree.
class CheckedDemo : public testing::Test {
  protected:
    // Copies only game.ini from DEMO_FOLDER, then runs DEMO_MEDIA_PROGRAM on the copy so that the
    // media it makes land in the temporary folder. If that program fails, the ASSERT stops the
    // setup.
    static void SetUpTestSuite() {
        copy = new TempFolder;
        std::filesystem::copy_file(std::filesystem::path(DEMO_FOLDER) / "game.ini",
                                   copy->Path() / "game.ini");
        ASSERT_EQ(QProcess::execute(DEMO_MEDIA_PROGRAM, {Folder()}), 0);
    }
    // Deleting the TempFolder ends its life once all the suite's tests have run. Folder() must not
    // be called after this, since it dereferences copy.
    static void TearDownTestSuite() {
        delete copy;
        copy = nullptr;
    }
    static QString Folder() { return QString::fromStdString(copy->Path().string()); }

    static TempFolder* copy;
};

TempFolder* CheckedDemo::copy = nullptr;

// A story with one fault of each kind. firstDirection=17 points outside the story. The key
// secondDirecton is misspelt, so it is an unknown key and secondAnswer has no direction. Nothing
// leads to dialog 1, so it is unreachable.
const char kBroken[] =
    "[dialog0]\nmessage=start\nfirstAnswer=1. on\nfirstDirection=17\n"
    "secondAnswer=2. on\nsecondDirecton=1\n[dialog1]\nmessage=end\n";

// --werror makes warnings fail the run, so a status of 0 with it means there are neither errors
// nor warnings. The findings go to standard output and the summary to standard error.
TEST_F(CheckedDemo, TheDemoHasNoErrorsAndNoWarnings) {
    const CheckRun run = RunCheck({"--werror", Folder()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "0 errors, 0 warnings\n");
    EXPECT_EQ(run.out.find(": error: "), std::string::npos);
    EXPECT_EQ(run.out.find(": warning: "), std::string::npos);
}

// Findings come out in line order, from 4 to 7. The summary counts 1 error and 2 warnings while a
// note is also printed, so notes are left out of the counts. Any error gives status 1.
TEST(CheckProgramTest, ExitStatusSaysWhetherThereAreErrors) {
    TempFolder folder;
    folder.Write("game.ini", kBroken);
    const CheckRun broken = RunCheck({}, folder.Path());
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out,
              "game.ini:4: error: firstDirection leads to dialog 17, which is not in the story "
              "[direction-outside]\n"
              "game.ini:5: note: secondAnswer leads nowhere: there is no secondDirection; this "
              "dialog is an ending, which a reader leaves only by typing restart "
              "[answer-leads-nowhere]\n"
              "game.ini:6: warning: secondDirecton is not a dialog key and is never read; did "
              "you mean secondDirection? [unknown-key]\n"
              "game.ini:7: warning: dialog 1 is never reached: no chain of answers leads to it "
              "from dialog 0 [unreachable]\n");
    EXPECT_EQ(broken.err, "1 error, 2 warnings\n");

    // A misspelt key alone is only a warning, so the status is 0, and --werror turns it into 1.
    // rfind(prefix, 0) == 0 tests that the output starts with the prefix.
    folder.Write("game.ini", "[dialog0]\nmessage=a\nmesage=b\n");
    EXPECT_EQ(RunCheck({"game.ini"}, folder.Path()).status, 0);
    const CheckRun strict = RunCheck({"--werror", "game.ini"}, folder.Path());
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out.rfind("game.ini:3: warning: mesage ", 0), 0U) << strict.out;
}

TEST(CheckProgramTest, TheDecoderSaysItsPieceInTheFindingAndNotOnStandardError) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A PNG ends with the 12-byte IEND chunk, which carries no data. So byte 13 from the end is
    // the last CRC byte of the chunk before it. XOR with 0x5a changes that byte, so the pixel data
    // stays whole but its checksum no longer matches, and libpng reports it.
    picture.save(&buffer, "png");
    // The last byte of the image data's checksum, just before the end chunk.
    png[png.size() - 13] = static_cast<char>(png[png.size() - 13] ^ 0x5a);
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\nimage=p.png\n");
    folder.Write("pictures/p.png", png.toStdString());
    // --decode makes the checker decode the picture. The picture named by image=p.png is looked up
    // under pictures/. The decoder's text lands inside the finding's message, and standard error
    // holds only the summary.
    const CheckRun run = RunCheck({"--decode"}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "game.ini:3: error: pictures/p.png cannot be shown: Unable to read image data "
              "(libpng error: IDAT: CRC error) [picture-unreadable]\n");
    EXPECT_EQ(run.err, "1 error, 0 warnings\n");
}

// The file in a finding is the path the user gave, with /game.ini added when a folder was named.
TEST(CheckProgramTest, FileIsNamedAsTheUserNamedTheStory) {
    TempFolder folder;
    folder.Write("tale/game.ini", "[dialog0]\nmessage=a\nfirstDirection=x\n");
    EXPECT_EQ(RunCheck({"tale"}, folder.Path()).out.rfind("tale/game.ini:3: error: ", 0), 0U);
    EXPECT_EQ(RunCheck({"tale/game.ini"}, folder.Path()).out.rfind("tale/game.ini:3: ", 0), 0U);
}

// Status 2 is given for no game.ini in the working folder, a path that does not exist, a file
// holding just "x", an unknown option, a map named story.png, and two stories.
TEST(CheckProgramTest, AStoryThatCannotBeReadGivesStatus2) {
    TempFolder folder;
    EXPECT_EQ(RunCheck({}, folder.Path()).status, 2);
    EXPECT_EQ(RunCheck({"missing"}, folder.Path()).status, 2);
    folder.Write("notes.txt", "x");
    EXPECT_EQ(RunCheck({"notes.txt"}, folder.Path()).status, 2);
    EXPECT_EQ(RunCheck({"--frobnicate"}, folder.Path()).status, 2);
    EXPECT_EQ(RunCheck({"--map", "story.png"}, folder.Path()).status, 2);
    EXPECT_EQ(RunCheck({"a", "b"}, folder.Path()).status, 2);
}

// Both --help and --version write to standard output, not to standard error.
TEST(CheckProgramTest, HelpAndVersionExitWith0) {
    const CheckRun help = RunCheck({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quillmere-check [OPTIONS] [STORY]\n", 0), 0U);
    const CheckRun version = RunCheck({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quillmere-check ", 0), 0U);
}

// Each JSON finding has exactly five fields. Joining them in the text form must give the text
// output byte for byte, so the findings, their order and their wording all match.
TEST(CheckProgramTest, JsonHoldsTheSameFindingsAsTheText) {
    TempFolder folder;
    folder.Write("game.ini", kBroken);
    const CheckRun text = RunCheck({}, folder.Path());
    const CheckRun json = RunCheck({"--format=json"}, folder.Path());
    EXPECT_EQ(json.status, text.status);
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    ASSERT_TRUE(document.isArray());
    std::string rebuilt;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject finding = value.toObject();
        ASSERT_EQ(finding.size(), 5);
        rebuilt += finding["file"].toString().toStdString() + ":" +
                   std::to_string(finding["line"].toInt()) + ": " +
                   finding["severity"].toString().toStdString() + ": " +
                   finding["message"].toString().toStdString() + " [" +
                   finding["id"].toString().toStdString() + "]\n";
    }
    EXPECT_EQ(rebuilt, text.out);
}

// Uses the two-argument form of --format. A story with no findings gives status 0 and an empty
// array, not empty output.
TEST(CheckProgramTest, AnEmptyReportIsAnEmptyJsonArray) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\n");
    const CheckRun json = RunCheck({"--format", "json"}, folder.Path());
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array().isEmpty());
}

// The plan's scripts, played by --play, keep their transcripts and together
// follow every answer.
void ExpectPlanCoversTheStory(const QString& story) {
    // --plan writes scripts, each with a transcript beside it, into the folder. Each script played
    // alone must print its transcript. Then all the scripts played in one run with --coverage must
    // leave "never followed: none". The plan is named by an absolute path because RunCheck runs in
    // the test's own working folder.
    TempFolder folder;
    const QString plan = QString::fromStdString((folder.Path() / "plan").string());
    const CheckRun planned = RunCheck({"--plan", plan, story});
    ASSERT_EQ(planned.status, 0) << planned.err;
    EXPECT_EQ(planned.err.rfind("plan: ", 0), 0U) << planned.err;
    QStringList everyScript;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "plan")) {
        // Only the .txt files are scripts; the transcripts and anything else in the folder are
        // skipped.
        if (entry.path().extension() != ".txt") {
            continue;
        }
        const QString script = QString::fromStdString(entry.path().string());
        everyScript << "--play" << script;
        const CheckRun played = RunCheck({"--play", script, story});
        std::filesystem::path transcript = entry.path();
        // The transcript has the script's name with the .transcript extension.
        transcript.replace_extension(".transcript");
        EXPECT_EQ(played.out, folder.Read("plan/" + transcript.filename().string()))
            << script.toStdString();
    }
    // Without this, a plan with no scripts would skip the loop and test nothing about transcripts.
    ASSERT_FALSE(everyScript.isEmpty());
    const std::string coverage = (folder.Path() / "coverage.txt").string();
    // The status of this run is not checked; only the coverage file it writes is.
    RunCheck(everyScript + QStringList{"--coverage=" + QString::fromStdString(coverage), story});
    const std::string covered = folder.Read("coverage.txt");
    EXPECT_NE(covered.find("\nnever followed: none\n"), std::string::npos) << covered;
}

TEST_F(CheckedDemo, ThePlanFollowsEveryAnswerOfTheDemo) {
    ExpectPlanCoversTheStory(Folder());
}

TEST(CheckProgramTest, ThePlanFollowsEveryAnswerOfAGeneratedStory) {
    // A ladder of twelve dialogs with answers forward, back, into a trap and
    // outside the story.
    std::string story;
    // Each dialog below 11 leads forward to at+1 and back to at/2. Dialog 5, for example, leads to
    // 6 and back to 2; for dialogs 0 and 1 the back direction is 0. Dialogs 1, 5 and 9 add an
    // answer into dialog 12, and dialogs 2 and 7 add one to dialog 11. Dialog 11 has no answers,
    // and dialog 12's only answer leads back to itself.
    for (int at = 0; at < 12; ++at) {
        story += "[dialog" + std::to_string(at) + "]\nmessage=Step " + std::to_string(at) + "\n";
        if (at < 11) {
            story += "firstAnswer=on\nfirstDirection=" + std::to_string(at + 1) + "\n";
            story += "secondAnswer=back\nsecondDirection=" + std::to_string(at / 2) + "\n";
        }
        if (at % 4 == 1) {
            story += "thirdAnswer=fall\nthirdDirection=12\n";
        }
        if (at % 5 == 2) {
            story += "fourthAnswer=out\nfourthDirection=11\n";
        }
    }
    story += "[dialog12]\nmessage=A pit\nfirstAnswer=climb\nfirstDirection=12\n";
    TempFolder folder;
    folder.Write("game.ini", story);
    ExpectPlanCoversTheStory(QString::fromStdString(folder.Path().string()));
}

// Answers are named dialog.answer, and the report gives the shortest list of answer numbers that
// follows each one. 0.1 needs only "1". 1.1 needs "1 1": the first 1 reaches dialog 1, and the
// second follows its answer. All of this goes to standard error with status 0.
TEST(CheckProgramTest, CoverageAloneGivesTheShortestWayToEachAnswer) {
    TempFolder folder;
    folder.Write("game.ini",
                 "[dialog0]\nfirstAnswer=a\nfirstDirection=1\nsecondAnswer=b\nsecondDirection=2\n"
                 "[dialog1]\nfirstAnswer=c\nfirstDirection=2\n[dialog2]\nmessage=end\n");
    const CheckRun run = RunCheck({"--coverage"}, folder.Path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "coverage: 0 of 3 reachable dialogs visited, 0 of 3 answers followed\n"
              "visited: none\n"
              "never visited: 0-2\n"
              "never followed: 0.1, 0.2, 1.1\n"
              "0.1: 1\n"
              "0.2: 2\n"
              "1.1: 1 1\n");
}

// The edit "0 -> 1" with key=0.1 is dialog 0's first answer, so the map writes one labelled edge
// per answer.
TEST_F(CheckedDemo, TheDotMapHoldsEveryDialogAndAnswer) {
    TempFolder folder;
    const std::string map = (folder.Path() / "demo.dot").string();
    ASSERT_EQ(RunCheck({"--map", QString::fromStdString(map), Folder()}).status, 0);
    const std::string dot = folder.Read("demo.dot");
    EXPECT_NE(dot.find("digraph story"), std::string::npos);
    EXPECT_NE(dot.find("0 -> 1\t[key=0.1"), std::string::npos) << dot.substr(0, 2000);
    EXPECT_NE(dot.find("cluster_legend"), std::string::npos);
}

// The share of the screenshot's pixels that are near a colour.
double ShareOf(const QImage& shot, QColor colour) {
    // A pixel counts as near when its red, green and blue differences add up to less than 12,
    // which lets in slight shading at edges.
    std::int64_t near = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                12) {
                ++near;
            }
        }
    }
    // At the 1200 by 900 window that is 1,080,000 pixels, so a share of 0.0005 means at least 540
    // pixels.
    return static_cast<double>(near) / (static_cast<double>(shot.width()) * shot.height());
}

// Needs a chromium on the PATH. It runs headless and keeps its profile in the temporary folder,
// and the page fits the whole map into the window before the screenshot.
TEST_F(CheckedDemo, TheSvgMapIsDrawnByARealBrowser) {
    TempFolder folder;
    const std::filesystem::path map = folder.Path() / "demo.svg";
    ASSERT_EQ(RunCheck({"--map", QString::fromStdString(map.string()), Folder()}).status, 0);
    // A page that scales the whole map into the window.
    folder.Write("page.html",
                 "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\">"
                 "<img src=\"demo.svg\" style=\"width:100vw;height:100vh;object-fit:contain\">"
                 "</body></html>");
    const std::filesystem::path shot = folder.Path() / "shot.png";
    QProcess chromium;
    chromium.start(
        "chromium",
        {"--headless", "--no-sandbox", "--disable-gpu", "--window-size=1200,900",
         "--user-data-dir=" + QString::fromStdString((folder.Path() / "profile").string()),
         "--screenshot=" + QString::fromStdString(shot.string()),
         "file://" + QString::fromStdString((folder.Path() / "page.html").string())});
    // waitForFinished is false when chromium did not start or ran past two minutes.
    ASSERT_TRUE(chromium.waitForFinished(120000));
    const QImage picture(QString::fromStdString(shot.string()));
    // A null image means no screenshot was written, so chromium's own error output is shown.
    ASSERT_FALSE(picture.isNull()) << chromium.readAllStandardError().toStdString();
    // Dialog 0's fill, the endings' fill, the legend's marks and black text and
    // arrows are drawn.
    EXPECT_GT(ShareOf(picture, QColor("#9ecae1")), 0.0005);
    // In pixels at this window size, the thresholds of 0.0005, 0.001 and 0.0002 are about 540,
    // 1080 and 216.
    EXPECT_GT(ShareOf(picture, QColor("#a1d99b")), 0.001);
    EXPECT_GT(ShareOf(picture, QColor("#e0e0e0")), 0.0002);
    EXPECT_GT(ShareOf(picture, QColor("#000000")), 0.0002);
}

// A terminal control in the story's folder name and in a key: the text and
// JSON reports and the error for a story that is not there show it as its
// code point, and never print it.
class CheckTerminalTextTest : public testing::TestWithParam<TerminalControl> {};

TEST_P(CheckTerminalTextTest, ReportsAndErrorsShowTheControl) {
    const TerminalControl& control = GetParam();
    TempFolder folder;
    folder.Write("tale" + control.utf8 + "/game.ini",
                 "[dialog0]\nmessage=a\nx" + control.utf8 + "y=1\n");
    const QString story = QString::fromStdString("tale" + control.utf8);
    const std::string file = "tale" + control.shown + "/game.ini";
    // Quoted is used so that a failure message does not itself print the control.
    const auto expectNoControl = [&](const CheckRun& run) {
        EXPECT_EQ(run.out.find(control.utf8), std::string::npos) << Quoted(run.out);
        EXPECT_EQ(run.err.find(control.utf8), std::string::npos) << Quoted(run.err);
    };

    const CheckRun text = RunCheck({story}, folder.Path());
    expectNoControl(text);
    EXPECT_EQ(
        text.out.rfind(
            file + ":3: warning: x" + control.shown + "y is not a dialog key and is never read", 0),
        0U)
        << text.out;

    const CheckRun json = RunCheck({"--format=json", story}, folder.Path());
    expectNoControl(json);
    const QJsonArray findings =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(findings.size(), 1) << json.out;
    EXPECT_EQ(findings[0].toObject()["file"].toString().toStdString(), file);
    EXPECT_EQ(findings[0].toObject()["message"].toString().toStdString().rfind(
                  "x" + control.shown + "y is not", 0),
              0U);

    // A path that does not exist gives status 2. The system's error text is printed with the path
    // in its shown form.
    const CheckRun missing = RunCheck({story + "-gone"}, folder.Path());
    EXPECT_EQ(missing.status, 2);
    expectNoControl(missing);
    EXPECT_EQ(missing.err,
              "quillmere-check: tale" + control.shown + "-gone: No such file or directory\n");
}

INSTANTIATE_TEST_SUITE_P(Controls, CheckTerminalTextTest, testing::ValuesIn(TerminalControls()),
                         RowNamed{});

// A map that cannot be written is no story that cannot be read: the
// findings stand, and the status and the message say what failed.
TEST(CheckProgramTest, AMapThatCannotBeWrittenGivesStatus3) {
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\nfirstDirection=x\n");
    for (const std::string map : {"gone/story.svg", "gone/story.dot"}) {
        const CheckRun run = RunCheck({"--map", QString::fromStdString(map)}, folder.Path());
        EXPECT_EQ(run.status, 3) << map;
        EXPECT_EQ(run.out.rfind("game.ini:3: error: ", 0), 0U) << run.out;
        EXPECT_EQ(run.err, "1 error, 0 warnings\nquillmere-check: Could not write the map " + map +
                               ": No such file or directory\n");
    }
}

// The options that check a story are refused beside --play, with the usage,
// not silently dropped.
TEST(CheckProgramTest, PlayRefusesTheOptionsThatCheckAStory) {
    // Each refusal gives status 2, prints nothing on standard output, and is followed by a blank
    // line and the usage. m.svg must not exist afterwards, so the refused --map wrote nothing.
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\n");
    folder.Write("s.txt", "1\n");
    for (const QString option : {"--werror", "--decode", "--format=json", "--map=m.svg"}) {
        const CheckRun run = RunCheck({"--play", "s.txt", option}, folder.Path());
        EXPECT_EQ(run.status, 2) << option.toStdString();
        EXPECT_EQ(run.out, "");
        // section('=', 0, 0) keeps the text before any '=', the same way the options test uses
        // substr.
        EXPECT_EQ(run.err.rfind("quillmere-check: " + option.section('=', 0, 0).toStdString() +
                                    " does not go with --play\n\nusage: ",
                                0),
                  0U)
            << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "m.svg"));
}

TEST(CheckProgramTest, HelpAndManualNameEveryExitStatus) {
    // The help lists each status as an indented line, and the manual lists each under ".B", the
    // troff bold macro.
    const std::string help = RunCheck({"--help"}).out;
    std::ifstream page(SOURCE_FOLDER "/packaging/quillmere-check.1");
    const std::string manual{std::istreambuf_iterator<char>(page),
                             std::istreambuf_iterator<char>()};
    for (const char* status : {"0", "1", "2", "3"}) {
        EXPECT_NE(help.find("\n  " + std::string(status) + "  "), std::string::npos) << status;
        EXPECT_NE(manual.find(".B " + std::string(status) + "\n"), std::string::npos) << status;
    }
    // The help groups the options that only go with --play or --coverage on one line.
    EXPECT_NE(help.find("\n  --play or --coverage: --expect, --save, --dialog\n"),
              std::string::npos)
        << help;
}

// Standard input as a script is read within the story file's size limit:
// endless input is refused, not gathered until memory runs out.
TEST(CheckProgramTest, EndlessStandardInputIsRefusedAsTooLarge) {
    // /dev/zero never ends, and "-" reads the script from standard input. For --expect and --save
    // a real script is added so that --play is present. folder.Write returns the path it wrote,
    // and the run must end within 60 seconds with status 2.
    TempFolder folder;
    folder.Write("game.ini", "[dialog0]\nmessage=a\n");
    for (const QString option : {"--play", "--expect", "--save"}) {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        process.setStandardInputFile("/dev/zero");
        QStringList arguments = {option, "-"};
        if (option != "--play") {
            arguments << "--play" << QString::fromStdString(folder.Write("s.txt", "1\n").string());
        }
        process.start(CHECK_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << option.toStdString();
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  "quillmere-check: <stdin>: File too large\n");
    }
}

}  // namespace
