#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <tuple>

// Calls back once a file has changed and then been left alone for the quiet
// time: written in place, replaced by a rename (as most editors save),
// deleted, or made again. A plain watch of the file goes silent once an
// editor renames another file over it, so its folder is watched too, and the
// file watched again whenever it is back. Changes of other files in the
// folder (a save file, an editor's swap file) do not count.
class QuietFileWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kQuietMilliseconds = 300;

    explicit QuietFileWatch(std::function<void()> changed, QObject* parent = nullptr);

    // Watches the file at path from now on (an empty path: none).
    void Watch(const QString& path);

  private:
    // What tells one version of the file from another; nothing while it is
    // missing.
    using Stamp = std::optional<std::tuple<qint64, qint64, qint64, qint64, qint64>>;
    static Stamp StampOf(const QString& path);

    void Noticed();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
    QString path_;
    Stamp stamp_;
};
