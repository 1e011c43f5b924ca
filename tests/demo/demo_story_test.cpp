/*
 * Checks the demo story in DEMO_FOLDER and the media program that builds its pictures, music and
 * video. The story tests load game.ini through LoadStory. They check its encoding, that the
 * answers form a connected graph with several endings, and that the dialogs use each feature of
 * the format at least once. The media tests run DEMO_MEDIA_PROGRAM as a child process on a
 * temporary folder, then inspect the files it makes, its exit code and its merged output. Checks
 * that need ffmpeg run only when ffmpeg is on PATH.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "story/story_loader.h"
#include "support/temp_folder.h"

namespace {

const std::string kDemoFolder = DEMO_FOLDER;

// Packs the four directions in answer order, so loops can index answers and directions alike.
std::array<std::int32_t, 4> Directions(const TdialogClass& dialog) {
    return {dialog.firstDirection, dialog.secondDirection, dialog.thirdDirection,
            dialog.fourthDirection};
}

std::array<std::string, 4> Answers(const TdialogClass& dialog) {
    return {dialog.firstAnswer, dialog.secondAnswer, dialog.thirdAnswer, dialog.fourthAnswer};
}

// A dialog is an ending when none of its four answers has a direction, 0 meaning no direction.
bool IsEnding(const TdialogClass& dialog) {
    const auto directions = Directions(dialog);
    return std::all_of(directions.begin(), directions.end(), [](std::int32_t d) { return d == 0; });
}

// Records a failure and returns an empty table rather than stopping, so callers keep running; with
// an empty table their size and count checks then fail.
DialogTable LoadDemo() {
    const std::optional<DialogTable> table = LoadStory(kDemoFolder + "/game.ini");
    if (!table) {
        ADD_FAILURE() << "the demo story was not found in " << kDemoFolder;
        return {};
    }
    return *table;
}

TEST(DemoStory, IsPlainUtf8WithoutMark) {
    QFile file(QString::fromStdString(kDemoFolder + "/game.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These three bytes are the UTF-8 byte order mark, which the story must not start with.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The decoder keeps state, so after decoding the whole file it reports whether any byte
    // sequence was invalid.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_TRUE(bytes.startsWith(";")) << "the story file opens with a comment block";
}

// Every dialog can be reached from the start, every answer that leads
// somewhere leads into the table, and the story has several endings, each of
// which tells the reader how to begin again.
TEST(DemoStory, IsAConnectedStoryWithSeveralEndings) {
    const DialogTable dialogs = LoadDemo();
    ASSERT_GE(dialogs.size(), 13u);
    ASSERT_LE(dialogs.size(), 18u);

    // Depth-first walk from dialog 0 with an explicit stack. A dialog is marked reached when it is
    // pushed, so none is pushed twice.
    std::vector<bool> reached(dialogs.size(), false);
    std::vector<std::size_t> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const TdialogClass& dialog = dialogs[pending.back()];
        pending.pop_back();
        for (std::int32_t direction : Directions(dialog)) {
            // Every direction must be an index into the table. A direction of 0 passes this check
            // but is not followed, since it means the answer leads nowhere.
            ASSERT_GE(direction, 0) << "dialog " << dialog.id;
            ASSERT_LT(direction, static_cast<std::int32_t>(dialogs.size()))
                << "dialog " << dialog.id;
            // For example, in a 15-dialog table a direction of 15 fails the bound above, while a
            // direction of 0 is skipped here, so dialog 0 counts only as the start.
            if (direction != 0 && !reached[direction]) {
                reached[direction] = true;
                pending.push_back(static_cast<std::size_t>(direction));
            }
        }
    }
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        EXPECT_TRUE(reached[i]) << "dialog " << i << " cannot be reached";
    }

    int endings = 0;
    for (const TdialogClass& dialog : dialogs) {
        if (IsEnding(dialog)) {
            ++endings;
            // Each ending's first answer must mention restart, the command that begins the story
            // again.
            EXPECT_NE(dialog.firstAnswer.find("restart"), std::string::npos)
                << "ending " << dialog.id << " should tell the reader to type restart";
        }
    }
    EXPECT_GE(endings, 2);
}

TEST(DemoStory, ShowsWhatTheFormatOffers) {
    const DialogTable dialogs = LoadDemo();
    std::set<std::string> music;
    std::set<std::string> pictureFormats;
    bool deadEndAnswer = false;
    bool musicStop = false;
    bool video = false;
    bool cyrillic = false;
    bool accentedLatin = false;
    for (const TdialogClass& dialog : dialogs) {
        if (!dialog.music.empty()) {
            music.insert(dialog.music);
        }
        if (!dialog.image.empty()) {
            pictureFormats.insert(
                QFileInfo(QString::fromStdString(dialog.image)).suffix().toStdString());
        }
        musicStop = musicStop || dialog.prevMusicStop;
        video = video || !dialog.video.empty();
        const auto answers = Answers(dialog);
        const auto directions = Directions(dialog);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            // A dead-end answer has text but no direction, in a dialog that is not an ending, so
            // picking it leaves the reader where they are.
            deadEndAnswer =
                deadEndAnswer || (!IsEnding(dialog) && !answers[i].empty() && directions[i] == 0);
            // The length is counted in UTF-16 units, so a Cyrillic letter counts as one, not as
            // the two bytes it takes in the std::string.
            EXPECT_LE(QString::fromStdString(answers[i]).size(), 55)
                << "dialog " << dialog.id << ": " << answers[i];
        }
        const QString message = QString::fromStdString(dialog.message);
        cyrillic = cyrillic || std::any_of(message.begin(), message.end(), [](QChar c) {
                       return c.script() == QChar::Script_Cyrillic;
                   });
        accentedLatin = accentedLatin || std::any_of(message.begin(), message.end(), [](QChar c) {
                            // Latin script above 0x7F catches accented letters but not plain
                            // ASCII.
                            return c.script() == QChar::Script_Latin && c.unicode() > 0x7F;
                        });
    }
    EXPECT_GE(music.size(), 2u);
    EXPECT_TRUE(musicStop);
    EXPECT_TRUE(video);
    EXPECT_TRUE(deadEndAnswer);
    EXPECT_TRUE(cyrillic);
    EXPECT_TRUE(accentedLatin);
    // Picture formats are judged by file suffix only.
    for (const char* format : {"png", "jpg", "bmp", "gif", "tiff", "ppm", "xpm"}) {
        EXPECT_TRUE(pictureFormats.count(format)) << "no ." << format << " picture";
    }
}

struct MediaRun {
    int exitCode;
    QString output;
};

// Runs the media program on the folder with stdout and stderr merged and waits at most 120
// seconds. The exit code and all output are returned together.
MediaRun RunDemoMedia(
    const std::filesystem::path& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(DEMO_MEDIA_PROGRAM), {QString::fromStdString(folder.string())});
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// ffmpeg counts as present when it can be found on this process's PATH.
bool HaveFfmpeg() {
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// The media the story names are made from nothing, each in the format its
// extension says, and a second run leaves what exists alone.
TEST(DemoMedia, MakesEveryNamedFileOnce) {
    TempFolder work;
    // Only game.ini is copied, so every media file has to come from the program.
    std::filesystem::copy_file(kDemoFolder + "/game.ini", work.Path() / "game.ini");
    const MediaRun first = RunDemoMedia(work.Path());
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();

    const DialogTable dialogs = LoadDemo();
    bool wider = false;
    bool taller = false;
    for (const TdialogClass& dialog : dialogs) {
        if (!dialog.image.empty()) {
            const QString path =
                QString::fromStdString((work.Path() / "pictures" / dialog.image).string());
            // Passing the format taken from the suffix makes a file whose content is in another
            // format fail to decode.
            QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull())
                << dialog.image << ": " << reader.errorString().toStdString();
            // The ratio check is cross-multiplied to stay in integers. A 960 by 400 picture gives
            // 384000 against 256000, so it counts as wider than 640 by 400; taller needs the
            // opposite, with a height above 400.
            wider = wider || (image.width() > 640 && image.width() * 400 > image.height() * 640);
            taller = taller || (image.height() > 400 && image.width() * 400 < image.height() * 640);
        }
        // WAV files are always checked; other music is checked only when ffmpeg is present to have
        // made it.
        if (!dialog.music.empty() && (dialog.music.ends_with(".wav") || HaveFfmpeg())) {
            QFile music(QString::fromStdString((work.Path() / "music" / dialog.music).string()));
            ASSERT_TRUE(music.open(QIODevice::ReadOnly)) << dialog.music;
            const QByteArray head = music.read(44);
            if (dialog.music.ends_with(".wav")) {
                EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ")
                    << dialog.music;
                // The offsets follow the 44-byte WAV header: sample rate at 24, channel count at
                // 22, bits per sample at 34.
                EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 24), 22050u);
                EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 22), 1u) << "mono";
                EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 34), 16u) << "16 bit";
            } else {
                EXPECT_TRUE(head.startsWith("OggS")) << dialog.music;
            }
        }
        if (!dialog.video.empty() && HaveFfmpeg()) {
            EXPECT_GT(std::filesystem::file_size(work.Path() / "video" / dialog.video), 1000u);
        }
    }
    EXPECT_TRUE(wider);
    EXPECT_TRUE(taller);

    // The first run made this file. After the second run, an unchanged write time and no 'made' in
    // the output show that existing files are left alone.
    const auto stamp = std::filesystem::last_write_time(work.Path() / "pictures" / "harbour.png");
    const MediaRun second = RunDemoMedia(work.Path());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.output.contains(QStringLiteral("made"))) << second.output.toStdString();
    EXPECT_EQ(std::filesystem::last_write_time(work.Path() / "pictures" / "harbour.png"), stamp);
}

// As make play calls it: the story folder named relative to the working
// directory, with no media folders yet.
TEST(DemoMedia, MakesTheMediaFoldersOfARelativeStoryFolder) {
    TempFolder work;
    work.Write("story/game.ini", "[dialog0]\nimage=hut.bmp\nmusic=tide.wav\n");
    QProcess process;
    // The argument is relative, so the program must resolve it against this working directory.
    process.setWorkingDirectory(QString::fromStdString(work.Path().string()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(DEMO_MEDIA_PROGRAM), {QStringLiteral("story")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "story" / "pictures" / "hut.bmp"));
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "story" / "music" / "tide.wav"));
}

// Without ffmpeg the film and the OGG piece are left out with a note, and
// the story then reports them as not found.
TEST(DemoMedia, WithoutFfmpegSkipsTheFilmAndTheOggPiece) {
    TempFolder work;
    work.Write("game.ini", "[dialog0]\nvideo=crossing.mp4\nmusic=hut.ogg\nimage=hut.bmp\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PATH names only the work folder, which holds no ffmpeg, so the child cannot find one.
    environment.insert(QStringLiteral("PATH"), QString::fromStdString(work.Path().string()));
    const MediaRun run = RunDemoMedia(work.Path(), environment);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // One skip note each for the video and the OGG music; the BMP picture is still made.
    EXPECT_EQ(run.output.count(QStringLiteral("skipped")), 2) << run.output.toStdString();
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "video" / "crossing.mp4"));
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "music" / "hut.ogg"));
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "pictures" / "hut.bmp"));
}

TEST(DemoMedia, RefusesANameItHasNoRecipeFor) {
    TempFolder work;
    // The quoted image name is one the program cannot make. The music named after it is still
    // made, while the run exits with 1.
    work.Write("game.ini", "[dialog0]\nimage = \"unknown.png\"\nmusic = tide.wav\n");
    const MediaRun run = RunDemoMedia(work.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("unknown.png"))) << run.output.toStdString();
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "pictures" / "unknown.png"));
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "music" / "tide.wav"));
}

TEST(DemoMedia, WithoutAStoryFileFails) {
    TempFolder work;
    // An empty folder with no game.ini makes the program exit with 1.
    EXPECT_EQ(RunDemoMedia(work.Path()).exitCode, 1);
}

}  // namespace
