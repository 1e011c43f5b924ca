#include "check/media_check.h"

#include <QString>

#include <exception>

#include "pictures/picture_loader.h"
#include "platform/video_type.h"
#include "presentation/media_names.h"
#include "presentation/music_channel.h"

MediaCheck::MediaCheck(std::string storyFolder, bool decode)
    : storyFolder_(std::move(storyFolder)), decode_(decode) {}

std::string MediaCheck::FolderPath(const char* folder) const {
    return storyFolder_.empty() || storyFolder_ == "." ? std::string(folder)
                                                       : MediaPath(storyFolder_, folder);
}

bool MediaCheck::IsPresent(const char* key, const char* folder, const std::string& name,
                           std::size_t line, Findings& findings) const {
    const std::string shown = Printable(name);
    if (!IsSafeMediaName(name)) {
        findings.push_back({line, Severity::Error, "media-outside-folder",
                            std::string(key) + " \"" + shown + "\" leaves the folder " + folder +
                                ", holds a NUL or is not UTF-8; the player treats it as missing"});
        return false;
    }
    if (!MediaFileExists(FolderPath(folder), name)) {
        findings.push_back({line, Severity::Error, "missing-media",
                            std::string(folder) + "/" + shown +
                                " does not exist; the player would show \"File " + shown +
                                " not found!\""});
        return false;
    }
    return true;
}

void MediaCheck::CheckPicture(const std::string& name, std::size_t line, Findings& findings) {
    const QString qname = QString::fromStdString(name);
    const QString extension = PictureExtension(qname);
    if (IsSafeMediaName(name) && !extension.isEmpty() && !IsPictureExtension(extension)) {
        findings.push_back(
            {line, Severity::Error, "picture-extension",
             "image \"" + Printable(name) + "\" has the extension ." +
                 Printable(extension.toStdString()) +
                 ", which is none of png, xpm, bmp, cur, ico, icns, jpeg, jpg, jpe, jfif, tif, "
                 "tiff, gif, pbm, pgm and ppm"});
        return;
    }
    if (!IsPresent("image", "pictures", name, line, findings)) {
        return;
    }
    const std::string path = MediaPath(FolderPath("pictures"), name);
    auto [known, added] = pictureFailures_.try_emplace(path);
    if (added) {
        try {
            const QString file = QString::fromStdString(path);
            if (decode_) {
                LoadPictureFile(file);
            } else {
                CheckPictureHeader(file);
            }
        } catch (const std::exception& error) {
            known->second = error.what();
            if (known->second.empty()) {
                known->second = "the picture cannot be read";
            }
        }
    }
    if (!known->second.empty()) {
        findings.push_back(
            {line, Severity::Error, "picture-unreadable",
             "pictures/" + Printable(name) + " cannot be shown: " + Printable(known->second)});
    }
}

void MediaCheck::CheckMusic(const std::string& name, std::size_t line, Findings& findings) {
    if (!IsPresent("music", "music", name, line, findings)) {
        return;
    }
    if (!IsPlayableMusicName(name)) {
        findings.push_back({line, Severity::Error, "music-name",
                            "music \"" + Printable(name) +
                                "\" is never played: a music name must not hold a double quote"});
    }
}

void MediaCheck::CheckVideo(const std::string& name, std::size_t line, Findings& findings) {
    if (!IsPresent("video", "video", name, line, findings)) {
        return;
    }
    if (!IsVideoFile(MediaPath(FolderPath("video"), name))) {
        findings.push_back({line, Severity::Error, "video-not-video",
                            "video/" + Printable(name) +
                                " is not a video by its content; the player refuses to open it"});
    }
}
