// Makes the media that the demo story names: reads the image, music and video
// names of game.ini's dialogs and creates each file under pictures/, music/ and
// video/ that is not there yet. Pictures are drawn here, music is
// synthesised here; the OGG piece and the film need ffmpeg and are skipped
// with a note when it is missing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "demo_music.h"
#include "demo_pictures.h"
#include "gif_writer.h"
#include "story/story_loader.h"

namespace {

// main joins the two as folder/name under the story folder. The folder part also chooses which
// maker runs, and a name may itself contain subfolders, which main creates.
struct MediaFile {
    QString folder;
    QString name;
};

// Made and Skipped leave the exit code at 0. Only Failed makes main return 1.
enum class Outcome { Made, Skipped, Failed };

QTextStream& Out() {
    // Created on the first call and reused by every later one. Qt::endl flushes it after each
    // message.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

// The image, music and video names of the story's dialogs as the player
// reads them, each once.
std::vector<MediaFile> ReadMediaNames(const QString& storyPath) {
    // The result stays empty when LoadStory returns no table. main then makes nothing and exits
    // with 0. Exceptions from LoadStory pass to main's try block.
    std::vector<MediaFile> media;
    const std::optional<DialogTable> dialogs = LoadStory(storyPath.toStdString());
    if (!dialogs) {
        return media;
    }
    // A linear scan over the names collected so far removes duplicates: two dialogs naming
    // door.jpg give one entry. The same name in two folders is kept twice, because folder and name
    // are compared together. Empty names, from dialogs without that medium, are dropped.
    const auto add = [&media](const QString& folder, const std::string& name) {
        const QString value = QString::fromStdString(name);
        const bool known = std::any_of(media.begin(), media.end(), [&](const MediaFile& file) {
            return file.folder == folder && file.name == value;
        });
        if (!value.isEmpty() && !known) {
            media.push_back({folder, value});
        }
    };
    // Names come in story order, picture then music then video per dialog, and main makes the
    // files in that order.
    for (const TdialogClass& dialog : *dialogs) {
        add(QStringLiteral("pictures"), dialog.image);
        add(QStringLiteral("music"), dialog.music);
        add(QStringLiteral("video"), dialog.video);
    }
    return media;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves no partial file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Err() << "cannot write " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    return true;
}

// Each picture format keeps only what it can hold: PGM grey, PBM black and
// white, GIF a palette; Qt has no GIF writer, so that one is our own.
bool SavePicture(const QImage& image, const QString& path) {
    // The suffix is lowercased, so "DOOR.JPG" still gives the format "jpg" for the writer and the
    // branches below.
    const QString format = QFileInfo(path).suffix().toLower();
    if (format == u"gif") {
        return WriteWhole(path, EncodeGif(image));
    }
    // ICO and PNG keep the image as drawn, alpha included, which the transparent compass needs.
    // Every other format other than PGM and PBM gets RGB32, which has no alpha.
    QImage converted = image;
    if (format == u"pgm") {
        converted = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (format == u"pbm") {
        // ThresholdDither makes each pixel plain black or white by threshold, with no dither
        // pattern.
        converted = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    } else if (format != u"ico" && format != u"png") {
        converted = image.convertToFormat(QImage::Format_RGB32);
    }
    QSaveFile file(path);
    QImageWriter writer(&file, format.toLatin1());
    if (format.startsWith(u"tif")) {
        writer.setCompression(1);  // LZW
    }
    if (!file.open(QIODevice::WriteOnly) || !writer.write(converted) || !file.commit()) {
        Err() << "cannot write " << path << ": " << writer.errorString() << Qt::endl;
        return false;
    }
    return true;
}

bool RunTool(const QString& program, const QStringList& arguments) {
    // ForwardedChannels passes the tool's output straight to this program's stdout and stderr.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // Waits up to two minutes. waitForFinished also returns false when the program never started,
    // and in both cases the process is killed and reaped. Success needs a normal exit with code 0,
    // so a crash counts as failure.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// ffmpeg writes beside the target under a hidden name that keeps the
// extension (it picks the container by it), and the file is renamed only when
// ffmpeg succeeded, so an interrupted run never leaves a half file behind.
bool RunFfmpegInto(const QString& ffmpeg, const QStringList& input, const QStringList& codecs,
                   const QString& target) {
    const QFileInfo info(target);
    // For video/crossing.mp4 the partial file is video/.making-crossing.mp4.
    const QString partial = info.dir().filePath(QStringLiteral(".making-") + info.fileName());
    // Codecs are tried in order and the first that works wins. Each codec string is split at
    // spaces into separate arguments, so no option value may contain a space.
    for (const QString& codec : codecs) {
        // Any leftover from an earlier attempt is removed first, so a failed try cannot be renamed
        // into place.
        QFile::remove(partial);
        // -y lets ffmpeg overwrite the partial file without asking, and -nostdin keeps it from
        // reading the terminal.
        QStringList arguments{QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin"), QStringLiteral("-y")};
        arguments << input << codec.split(u' ') << partial;
        // QFile::rename does not overwrite an existing file. main only gets here when the target
        // is missing.
        if (RunTool(ffmpeg, arguments) && QFile::rename(partial, target)) {
            return true;
        }
    }
    QFile::remove(partial);
    return false;
}

// On a save failure, detail stays empty because SavePicture has already printed the reason, so
// main prints "failed" with no colon.
Outcome MakePicture(const QString& name, const QString& path, QString& detail) {
    const std::optional<QImage> image = DrawPicture(name);
    if (!image) {
        detail = QStringLiteral("no scene is drawn for this name");
        return Outcome::Failed;
    }
    if (!SavePicture(*image, path)) {
        return Outcome::Failed;
    }
    detail = QStringLiteral("%1 x %2").arg(image->width()).arg(image->height());
    return Outcome::Made;
}

Outcome MakeMusic(const QString& name, const QString& path, const QString& ffmpeg,
                  QString& detail) {
    const QFileInfo info(name);
    // Pieces are keyed by the name without its extension: "tide.ogg" looks up "tide".
    const std::optional<QByteArray> wav = ComposeWav(info.completeBaseName());
    const QString format = info.suffix().toLower();
    if (!wav || (format != u"wav" && format != u"ogg")) {
        detail = QStringLiteral("no piece is composed for this name");
        return Outcome::Failed;
    }
    // The duration comes from the WAV size, taking a 44-byte header and 2 bytes per mono 16-bit
    // sample. A file of 22050 * 2 * 10 + 44 bytes gives "10.0 s".
    const double seconds = (wav->size() - 44) / 2.0 / kSampleRate;
    detail = QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
    if (format == u"wav") {
        return WriteWhole(path, *wav) ? Outcome::Made : Outcome::Failed;
    }
    // For OGG without ffmpeg the result is Skipped, and detail is replaced so the log says why.
    if (ffmpeg.isEmpty()) {
        detail = QStringLiteral("ffmpeg is not on PATH");
        return Outcome::Skipped;
    }
    // The temporary folder and its WAV are deleted when work goes out of scope, which is after
    // ffmpeg has run.
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("piece.wav"));
    if (!work.isValid() || !WriteWhole(source, *wav)) {
        return Outcome::Failed;
    }
    // Only one codec is tried for music: libvorbis at quality 4.
    if (!RunFfmpegInto(ffmpeg, {QStringLiteral("-i"), source},
                       {QStringLiteral("-c:a libvorbis -q:a 4")}, path)) {
        detail = QStringLiteral("ffmpeg could not encode it");
        return Outcome::Failed;
    }
    return Outcome::Made;
}

Outcome MakeVideo(const QString& name, const QString& path, const QString& ffmpeg,
                  QString& detail) {
    const QString format = QFileInfo(name).suffix().toLower();
    // Only a film named crossing, with an .mp4 or .webm extension, can be made.
    if (QFileInfo(name).completeBaseName() != u"crossing" ||
        (format != u"mp4" && format != u"webm")) {
        detail = QStringLiteral("no film is made for this name");
        return Outcome::Failed;
    }
    if (ffmpeg.isEmpty()) {
        detail = QStringLiteral("ffmpeg is not on PATH; the story will say it is not found");
        return Outcome::Skipped;
    }
    QTemporaryDir frames;
    for (int frame = 0; frame < kCrossingFrameCount; ++frame) {
        // Frame 7 becomes frame007.png. This matches ffmpeg's frame%03d.png input pattern below.
        const QString framePath =
            frames.filePath(QStringLiteral("frame%1.png").arg(frame, 3, 10, QChar(u'0')));
        if (!DrawCrossingFrame(frame).save(framePath)) {
            Err() << "cannot write " << framePath << Qt::endl;
            return Outcome::Failed;
        }
    }
    // -framerate comes before -i, so it sets the rate at which the image sequence is read.
    const QStringList input{QStringLiteral("-framerate"), QString::number(kCrossingFramesPerSecond),
                            QStringLiteral("-i"), frames.filePath(QStringLiteral("frame%03d.png"))};
    // For MP4, H.264 in yuv420p with the index moved to the front comes first, and plain MPEG-4 is
    // the fallback when ffmpeg lacks libx264. For WebM, VP9 in constant-quality mode (-b:v 0 with
    // -crf) comes first, then VP8 at 400k.
    const QStringList codecs =
        format == u"mp4"
            ? QStringList{QStringLiteral("-c:v libx264 -pix_fmt yuv420p -movflags +faststart"),
                          QStringLiteral("-c:v mpeg4 -q:v 4")}
            : QStringList{QStringLiteral("-c:v libvpx-vp9 -b:v 0 -crf 40"),
                          QStringLiteral("-c:v libvpx -b:v 400k")};
    if (!RunFfmpegInto(ffmpeg, input, codecs, path)) {
        detail = QStringLiteral("ffmpeg could not encode it");
        return Outcome::Failed;
    }
    // Length is frame count over frame rate: 48 frames at 12 per second would read "4.0 s".
    detail = QStringLiteral("%1 s").arg(
        static_cast<double>(kCrossingFrameCount) / kCrossingFramesPerSecond, 0, 'f', 1);
    return Outcome::Made;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt is made to run without a display, unless the user already chose a platform. A
    // QGuiApplication is needed before QPainter can draw text with fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    // Exit 2 means a usage error. Exit 1 means a missing story, a loader error or any failed file.
    if (argc != 2) {
        Err() << "usage: demo_media STORY_FOLDER" << Qt::endl
              << "Makes the pictures, music and video that STORY_FOLDER/game.ini names"
              << " and that are missing." << Qt::endl;
        return 2;
    }
    const QDir story(QString::fromLocal8Bit(argv[1]));
    const QString storyFile = story.filePath(QStringLiteral("game.ini"));
    if (!QFileInfo(storyFile).isFile()) {
        Err() << storyFile << " not found" << Qt::endl;
        return 1;
    }
    // An empty string when ffmpeg is not found. MakeMusic and MakeVideo check for that and skip
    // the files that need it.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));

    std::vector<MediaFile> names;
    try {
        names = ReadMediaNames(storyFile);
    } catch (const std::exception& error) {
        Err() << storyFile << ": " << error.what() << Qt::endl;
        return 1;
    }
    bool failed = false;
    for (const MediaFile& media : names) {
        const QString relative = media.folder + u'/' + media.name;
        const QString path = story.filePath(relative);
        // Existing files are never overwritten, so a rerun makes only what is still missing.
        if (QFileInfo::exists(path)) {
            continue;
        }
        // The folder part of the relative name is created under the story folder. For
        // "pictures/door.jpg" that is "pictures", and deeper names get their subfolders too.
        if (!story.mkpath(QFileInfo(relative).path())) {
            Err() << "cannot create the folder of " << path << Qt::endl;
            failed = true;
            continue;
        }
        QString detail;
        // Any folder other than pictures or music goes to MakeVideo. ReadMediaNames produces only
        // these three.
        const Outcome outcome = media.folder == u"pictures" ? MakePicture(media.name, path, detail)
                                : media.folder == u"music"
                                    ? MakeMusic(media.name, path, ffmpeg, detail)
                                    : MakeVideo(media.name, path, ffmpeg, detail);
        switch (outcome) {
            case Outcome::Made:
                Out() << "made " << path << " (" << detail << ")" << Qt::endl;
                break;
            case Outcome::Skipped:
                Out() << "skipped " << path << ": " << detail << Qt::endl;
                break;
            case Outcome::Failed:
                Err() << "failed " << path << (detail.isEmpty() ? "" : ": ") << detail << Qt::endl;
                failed = true;
                break;
        }
    }
    return failed ? 1 : 0;
}
