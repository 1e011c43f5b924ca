#include "platform/video_type.h"

#include <QFile>
#include <QMimeDatabase>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsMediaType(const QMimeType& type) {
    return type.name().startsWith(QLatin1String("video/")) ||
           type.name().startsWith(QLatin1String("audio/"));
}

}  // namespace

std::string VideoType(const std::string& path) {
    // Non-blocking, so that a named pipe put in the file's place after any
    // earlier look is never waited on.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    QFile file;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {};
    }
    const QMimeDatabase types;
    const QString type = types.mimeTypeForData(&file).name();
    if (!type.startsWith(QLatin1String("video/"))) {
        return {};
    }
    // Some desktops choose the handler by the name alone when it matches a
    // known pattern: such a name must promise a player too, or a page that
    // starts like a video would open in a browser.
    for (const QMimeType& named : types.mimeTypesForFileName(QString::fromStdString(path))) {
        if (!IsMediaType(named)) {
            return {};
        }
    }
    return type.toStdString();
}

bool IsVideoFile(const std::string& path) {
    return !VideoType(path).empty();
}
