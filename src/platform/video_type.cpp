#include "platform/video_type.h"

#include <QMimeDatabase>
#include <QString>

#include <sys/stat.h>

bool IsVideoFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const QMimeDatabase types;
    const QMimeType type =
        types.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent);
    return type.name().startsWith(QLatin1String("video/"));
}
