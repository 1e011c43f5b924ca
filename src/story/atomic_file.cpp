#include "atomic_file.h"

#include <QSaveFile>
#include <stdexcept>

void StoreFileAtomically(const std::string& path, std::string_view content) {
    QSaveFile file(QString::fromStdString(path));
    // Unbuffered, so that a full disk shows in write() itself: a buffered
    // QSaveFile of Qt 6.4 commits an empty file when its buffer cannot be
    // written and flush() is not checked.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw std::runtime_error("Unable to create file \"" + path +
                                 "\": " + file.errorString().toStdString());
    }
    const char* data = content.data();
    auto remaining = static_cast<qint64>(content.size());
    while (remaining > 0) {
        const qint64 written = file.write(data, remaining);
        if (written <= 0) {
            file.cancelWriting();
            throw std::runtime_error("Stream write error");
        }
        data += written;
        remaining -= written;
    }
    if (!file.flush() || !file.commit()) {
        file.cancelWriting();
        throw std::runtime_error("Stream write error");
    }
}
