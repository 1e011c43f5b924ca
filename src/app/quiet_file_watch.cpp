/*
 * Watches one file, and its folder, for changes. It compares a stat stamp of the file on every
 * event, so changes to other files in the folder are ignored. A real change restarts a single-shot
 * timer, and the callback runs only once the file has been left alone for the quiet time. Watch
 * resets all of this for a new path.
 */
#include "app/quiet_file_watch.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

QuietFileWatch::QuietFileWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    quiet_.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    quiet_.setTimerType(Qt::PreciseTimer);
    // Single shot and restarted on each change, so writes at 0, 100 and 200 ms give one callback
    // at 500 ms.
    quiet_.setInterval(kQuietMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, [this] { changed_(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Noticed(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Noticed(); });
}

void QuietFileWatch::Watch(const QString& path) {
    // Relative and absolute names of the same file compare equal here, so naming it again keeps
    // the watch and any pending timer.
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == path_) {
        return;
    }
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    if (!watcher_.directories().isEmpty()) {
        watcher_.removePaths(watcher_.directories());
    }
    // A callback pending for the old file is called off.
    quiet_.stop();
    path_ = absolute;
    if (path_.isEmpty()) {
        return;
    }
    // The folder is watched even while the file is missing, so its creation or a rename onto it is
    // noticed.
    watcher_.addPath(QFileInfo(path_).absolutePath());
    if (QFileInfo::exists(path_)) {
        watcher_.addPath(path_);
    }
    // The baseline: the first event counts only if the file differs from this.
    stamp_ = StampOf(path_);
}

QuietFileWatch::Stamp QuietFileWatch::StampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return std::tuple<qint64, qint64, qint64, qint64, qint64>(
        static_cast<qint64>(status.st_dev), static_cast<qint64>(status.st_ino),
        static_cast<qint64>(status.st_size), static_cast<qint64>(status.st_mtim.tv_sec),
        static_cast<qint64>(status.st_mtim.tv_nsec));
}

void QuietFileWatch::Noticed() {
    if (path_.isEmpty()) {
        return;
    }
    // After a rename over it the watch holds the old file, or none.
    if (QFileInfo::exists(path_)) {
        watcher_.removePath(path_);
        watcher_.addPath(path_);
    }
    // A folder event caused by another file leaves the stamp equal and is ignored. A deletion
    // turns the stamp into nullopt, which counts as a change.
    const Stamp now = StampOf(path_);
    if (now != stamp_) {
        stamp_ = now;
        quiet_.start();
    }
}
