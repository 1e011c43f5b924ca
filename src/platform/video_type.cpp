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

bool IsVideoFile(const std::string& path) {
    // Non-blocking, so that a named pipe put in the file's place after any
    // earlier look is never waited on.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    QFile file;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    const QMimeDatabase types;
    if (!types.mimeTypeForData(&file).name().startsWith(QLatin1String("video/"))) {
        return false;
    }
    // Some desktops choose the handler by the name alone when it matches a
    // known pattern: such a name must promise a player too, or a page that
    // starts like a video would open in a browser.
    for (const QMimeType& type : types.mimeTypesForFileName(QString::fromStdString(path))) {
        if (!IsMediaType(type)) {
            return false;
        }
    }
    return true;
}
