/*
 * Checks the pictures, music and video a story names against the files of its media folders,
 * adding Findings. Each Check method counts the name in named_, and IsPresent also counts it in
 * missing_ when the name is unsafe or its file is absent. FindUnusedMedia compares named_ with the
 * folder listings, so it belongs after every name has been checked or given to NameUsed. Folder
 * listings are cached by folder, and picture load results by path, so each is read once.
 */
#include "check/media_check.h"

#include <QImageReader>
#include <QString>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>

#include "check/decoder_messages.h"
#include "check/media_suggestion.h"
#include "check/terminal_text.h"
#include "pictures/picture_loader.h"
#include "platform/video_type.h"
#include "presentation/media_names.h"
#include "presentation/music_channel.h"
#include "story/ascii_case.h"
#include "story/ini_document.h"

namespace {

constexpr const char* kMediaFolders[] = {"pictures", "music", "video"};

// The picture format a file's content shows, as a message names it, where it
// is one of the formats the player reads and not the one its extension says.
std::string OtherPictureFormat(const QString& path, const QString& extension) {
    // The format comes from the file's content; a content the table lacks gives no other format.
    const std::string content = QImageReader::imageFormat(path).toStdString();
    static const std::map<std::string, std::string> kShownNames = {
        {"png", "PNG"},   {"xpm", "XPM"},   {"bmp", "BMP"},  {"cur", "CUR"},  {"ico", "ICO"},
        {"icns", "ICNS"}, {"jpeg", "JPEG"}, {"jpg", "JPEG"}, {"tif", "TIFF"}, {"tiff", "TIFF"},
        {"gif", "GIF"},   {"pbm", "PBM"},   {"pgm", "PGM"},  {"ppm", "PPM"}};
    const auto found = kShownNames.find(content);
    if (found == kShownNames.end()) {
        return {};
    }
    const std::string wanted = LowerAscii(extension.toStdString());
    // jpe and jfif count as jpeg; when the extension already names the content's format, e.g. .jpg
    // over JPEG content, nothing is returned.
    const auto byExtension =
        kShownNames.find(wanted == "jpe" || wanted == "jfif" ? "jpeg" : wanted);
    if (byExtension != kShownNames.end() && byExtension->second == found->second) {
        return {};
    }
    return found->second;
}

}  // namespace

MediaCheck::MediaCheck(std::string storyFolder, bool decode)
    : storyFolder_(std::move(storyFolder)), decode_(decode) {}

std::string MediaCheck::FolderPath(const std::string& folder) const {
    // An empty or "." story folder leaves the media folder relative, e.g. "pictures"; any other
    // folder is joined through MediaPath.
    return storyFolder_.empty() || storyFolder_ == "." ? folder : MediaPath(storyFolder_, folder);
}

const std::vector<std::string>& MediaCheck::FilesIn(const std::string& folder) {
    // Only the first request for a folder lists it; later calls return the cached list, so files
    // added afterwards are not seen.
    auto [known, added] = folderFiles_.try_emplace(folder);
    if (added) {
        std::error_code error;
        // A missing or unreadable folder leaves the list empty; an error midway keeps what was
        // read so far.
        for (std::filesystem::directory_iterator entry(FolderPath(folder), error), end;
             !error && entry != end; entry.increment(error)) {
            std::error_code typeError;
            // An entry whose type cannot be read counts as not regular and is skipped.
            if (entry->is_regular_file(typeError)) {
                known->second.push_back(entry->path().filename().string());
            }
        }
        // Sorted, so unused-media findings and suggestions come in a stable order.
        std::sort(known->second.begin(), known->second.end());
    }
    return known->second;
}

std::string MediaCheck::HowToName(const char* folder, const std::string& name) {
    const std::string prefix = std::string(folder) + "/";
    // A name that begins with the folder itself, as IniNamesMatch compares it, e.g.
    // "pictures/cat.png" under pictures, is told to drop that prefix.
    if (name.size() > prefix.size() && IniNamesMatch(name.substr(0, prefix.size()), prefix)) {
        return "; names are relative to " + prefix + ", so write " +
               TerminalText(name.substr(prefix.size()));
    }
    // Otherwise close files are sought in the name's own subfolder: "forest/cat.pgn" is compared
    // with the files of pictures/forest/, and the suggestion keeps "forest/".
    const std::size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string file = name.substr(directory.size());
    const std::optional<MediaSuggestion> suggestion =
        SuggestMediaFile(file, FilesIn(std::string(folder) + "/" + directory));
    if (!suggestion) {
        return {};
    }
    const std::string shown = TerminalText(directory + suggestion->name);
    // An empty how means only the spelling differs; otherwise it tells what to change to reach the
    // suggested file.
    return suggestion->how.empty() ? "; did you mean " + shown + "?"
                                   : "; the folder holds " + shown + ", " + suggestion->how;
}

void MediaCheck::NameUsed(const char* folder, const std::string& name) {
    named_[folder].insert(name);
}

bool MediaCheck::IsPresent(const char* key, const char* folder, const std::string& name,
                           std::size_t line, Findings& findings) {
    // The name is counted as used before any check, so Counts includes missing and unsafe names
    // among the named.
    NameUsed(folder, name);
    const std::string shown = TerminalText(name);
    // An unsafe name is counted as missing without the file system being touched.
    if (!IsSafeMediaName(name)) {
        missing_[folder].insert(name);
        findings.push_back({line, Severity::Error, "media-outside-folder",
                            std::string(key) + " \"" + shown + "\" leaves the folder " + folder +
                                ", holds a NUL or is not UTF-8; the player treats it as missing"});
        return false;
    }
    if (!MediaFileExists(FolderPath(folder), name)) {
        missing_[folder].insert(name);
        findings.push_back({line, Severity::Error, "missing-media",
                            std::string(folder) + "/" + shown +
                                " does not exist; the player would show \"File " + shown +
                                " not found!\"" + HowToName(folder, name)});
        return false;
    }
    return true;
}

void MediaCheck::CheckPicture(const std::string& name, std::size_t line, Findings& findings) {
    const QString qname = QString::fromStdString(name);
    const QString extension = PictureExtension(qname);
    // A safe name with an extension outside the list is reported and never looked for on disk; an
    // empty extension or an unsafe name goes on to IsPresent.
    if (IsSafeMediaName(name) && !extension.isEmpty() && !IsPictureExtension(extension)) {
        NameUsed("pictures", name);
        findings.push_back(
            {line, Severity::Error, "picture-extension",
             "image \"" + TerminalText(name) + "\" has the extension ." +
                 TerminalText(extension.toStdString()) +
                 ", which is none of png, xpm, bmp, cur, ico, icns, jpeg, jpg, jpe, jfif, tif, "
                 "tiff, gif, pbm, pgm and ppm"});
        return;
    }
    if (!IsPresent("image", "pictures", name, line, findings)) {
        return;
    }
    const std::string path = MediaPath(FolderPath("pictures"), name);
    // Each path is loaded once; its entry holds the failure text, or stays empty when it loads,
    // and later names of the same file reuse it without reading it again.
    auto [known, added] = pictureFailures_.try_emplace(path);
    if (added) {
        const QString file = QString::fromStdString(path);
        DecoderMessages decoderSays;
        try {
            if (decode_) {
                LoadPictureFile(file);
            } else {
                CheckPictureHeader(file);
            }
            // Finish ends the capture of decoder messages on success too; only a failure keeps
            // what was said.
            decoderSays.Finish();
        } catch (const std::exception& error) {
            const std::string said = decoderSays.Finish();
            known->second = error.what();
            if (known->second.empty()) {
                // An exception without a message still gives a non-empty failure text, so the
                // failure is not taken for a successful load.
                known->second = "the picture cannot be read";
            }
            if (!said.empty()) {
                known->second += " (" + said + ")";
            }
            // A file that fails to load is also read for its real format, to point out a content
            // that differs from its extension.
            const std::string other = OtherPictureFormat(file, extension);
            if (!other.empty()) {
                known->second += "; the file holds a " + other +
                                 " picture; the player decides by the extension ." +
                                 extension.toStdString();
            }
        }
    }
    // Every use of an unreadable picture gets its own finding at its own line, even when the
    // result comes from the cache.
    if (!known->second.empty()) {
        findings.push_back({line, Severity::Error, "picture-unreadable",
                            "pictures/" + TerminalText(name) +
                                " cannot be shown: " + TerminalText(known->second)});
    }
}

void MediaCheck::CheckMusic(const std::string& name, std::size_t line, Findings& findings) {
    if (!IsPresent("music", "music", name, line, findings)) {
        return;
    }
    // Reached only for a music file that exists, so a double quote is reported only once the file
    // is found.
    if (!IsPlayableMusicName(name)) {
        findings.push_back({line, Severity::Error, "music-name",
                            "music \"" + TerminalText(name) +
                                "\" is never played: a music name must not hold a double quote"});
    }
}

void MediaCheck::CheckVideo(const std::string& name, std::size_t line, Findings& findings) {
    if (!IsPresent("video", "video", name, line, findings)) {
        return;
    }
    if (!IsVideoFile(MediaPath(FolderPath("video"), name))) {
        findings.push_back({line, Severity::Error, "video-not-video",
                            "video/" + TerminalText(name) +
                                " is not a video by its content; the player refuses to open it"});
    }
}

void MediaCheck::FindUnusedMedia(Findings& findings) {
    for (const char* folder : kMediaFolders) {
        const std::set<std::string>& named = named_[folder];
        for (const std::string& file : FilesIn(folder)) {
            // Hidden files (".gitkeep") are no media.
            if (file.front() == '.' || named.count(file) != 0) {
                continue;
            }
            findings.push_back(
                {1, Severity::Note, "unused-media",
                 std::string(folder) + "/" + TerminalText(file) + " is named by no dialog"});
        }
    }
}

MediaCounts MediaCheck::Counts() const {
    MediaCounts counts;
    // Distinct names are summed per folder, so one name used under two folders counts twice.
    for (const auto& [folder, names] : named_) {
        counts.named += names.size();
    }
    for (const auto& [folder, names] : missing_) {
        counts.missing += names.size();
    }
    counts.unused = unused_;
    return counts;
}
