/*
 * Decodes named pictures ahead of time on a thread pool, keeping a list of shared entries guarded
 * by one mutex. Predict adds entries for newly named paths and starts one pool run per new entry,
 * and each run of DecodeQueued takes queued entries until none is left. Load takes a Ready entry
 * whose file identity still matches, waiting on the condition variable while its decode runs, or
 * else decodes the file itself. Drop only marks a running entry cancelled and leaves erasing it to
 * the thread decoding it.
 */
#include "app/picture_predictions.h"

#include <pthread.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <utility>

#include "app/picture_fit.h"
#include "pictures/picture_loader.h"

namespace {

// Two identities compare equal only when every field matches; the default value, with regular
// false, stands for a missing or non-regular file.
struct FileIdentity {
    bool regular = false;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity Identify(const QString& path) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    return {true,
            qint64(status.st_size),
            qint64(status.st_mtim.tv_sec),
            qint64(status.st_mtim.tv_nsec),
            quint64(status.st_dev),
            quint64(status.st_ino)};
}

// Lexical only: a relative path is resolved against the current directory at the time of the call
// and its dots are collapsed, so "a.png" and "./a.png" match one entry; links are not followed.
QString AbsolutePath(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QImage DecodeFile(const QString& path, const std::atomic<bool>& cancelled) {
    return LoadPictureFile(path, cancelled);
}

}  // namespace

// Queued until a drainer takes it, Running while decoded with the mutex released, Ready with its
// images, and Dropped once erased; Load, Predict and a drainer may each hold the same entry.
struct PicturePredictions::Entry {
    enum class State { Queued, Running, Ready, Dropped };

    explicit Entry(QString absolutePath) : path(std::move(absolutePath)) {}

    const QString path;
    std::atomic<bool> cancelled{false};
    State state = State::Queued;
    QImage picture;
    QImage scaled;
    FileIdentity identity;
    // Which prediction named it last, and in which place: the oldest, then the
    // last named, goes first when the bound is reached.
    std::uint64_t generation = 0;
    std::size_t place = 0;
};

// For example, 4 ideal threads give 3, clamped to 2; 2 give 1; and 1 gives 0, raised to 1.
int PicturePredictions::DefaultThreads() {
    return std::clamp(QThread::idealThreadCount() - 1, 1, 2);
}

PicturePredictions::PicturePredictions(Decoder decode, int threads)
    : decode_(decode ? std::move(decode) : Decoder(DecodeFile)) {
    pool_.setMaxThreadCount(std::max(threads, 1));
}

PicturePredictions::~PicturePredictions() {
    {
        const std::lock_guard lock(mutex_);
        // stopping_ ends each drainer's loop at its next check, and cancelled makes running
        // decoders give up; clearing the pool then discards drainer runs not yet started.
        stopping_ = true;
        CancelLocked();
    }
    pool_.clear();
    pool_.waitForDone();
}

void PicturePredictions::Predict(const std::vector<QString>& paths, QSize paneSize) {
    if (!enabled_) {
        return;
    }
    // At most kMostPredicted distinct absolute paths, in the given order: with a, ./a and b, the
    // second names the same file as the first and is skipped.
    std::vector<QString> named;
    for (const QString& path : paths) {
        QString absolute = AbsolutePath(path);
        if (named.size() < kMostPredicted &&
            std::find(named.begin(), named.end(), absolute) == named.end()) {
            named.push_back(std::move(absolute));
        }
    }

    int queued = 0;
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        paneSize_ = paneSize;
        // Iterates over a copy because Drop erases from entries_.
        for (const std::shared_ptr<Entry>& entry : std::vector(entries_)) {
            const bool stillNamed =
                std::find(named.begin(), named.end(), entry->path) != named.end();
            if (entry->state == Entry::State::Ready) {
                // A Ready picture whose file changed is erased, so the loop below finds no entry
                // for it and queues a fresh decode. Ready pictures no longer named stay and are
                // left to KeepWithinBound.
                if (stillNamed && Identify(entry->path) != entry->identity) {
                    Drop(entry);
                }
            } else if (!stillNamed) {
                // A queued entry that is no longer named is erased at once; a running one is left
                // for its thread, which erases it on return.
                entry->cancelled = true;
                if (entry->state == Entry::State::Queued) {
                    Drop(entry);
                }
            }
        }
        for (std::size_t place = 0; place < named.size(); ++place) {
            // Find skips cancelled entries, so a path whose running decode was just called off
            // gets a new entry beside the old one.
            std::shared_ptr<Entry> entry = Find(named[place]);
            if (!entry) {
                entry = std::make_shared<Entry>(named[place]);
                entries_.push_back(entry);
                ++queued;
            }
            // Every named entry, new or old, takes this generation and its place in the list;
            // KeepWithinBound uses both to pick what to drop.
            entry->generation = generation_;
            entry->place = place;
        }
    }
    for (int i = 0; i < queued; ++i) {
        // One start per new entry, made after the lock is released. The same drainer serves every
        // run, and a run that finds nothing queued returns at once.
        pool_.start(&drainer_);
    }
}

PicturePredictions::Picture PicturePredictions::Load(const QString& path) {
    {
        std::unique_lock lock(mutex_);
        if (enabled_) {
            if (const std::shared_ptr<Entry> entry = Find(AbsolutePath(path))) {
                // A decode not started yet is no nearer its end than one started here.
                changed_.wait(lock, [&entry] { return entry->state != Entry::State::Running; });
                // A queued entry passes the wait at once and is erased below rather than waited
                // for. A Ready one is used only if its file still has the identity recorded before
                // its decode.
                if (entry->state == Entry::State::Ready &&
                    Identify(entry->path) == entry->identity) {
                    Picture picture{std::move(entry->picture), std::move(entry->scaled)};
                    Drop(entry);
                    ++counts_.predictedLoads;
                    return picture;
                }
                Drop(entry);
            }
            // The reader went where the predictions did not lead: the decodes
            // still queued or running are for pictures no longer wanted, and
            // the one needed now should not share the processors with them.
            CallOffUnfinishedLocked();
        }
        // Counted for every decode done here, including while predictions are switched off.
        ++counts_.loadDecodes;
    }
    // Decoded outside the lock with no way to call it off; the scaled image is empty.
    return {LoadPictureFile(path), QImage()};
}

void PicturePredictions::Cancel() {
    const std::lock_guard lock(mutex_);
    CancelLocked();
}

void PicturePredictions::SetEnabled(bool enabled) {
    // Switching off drops what is held and calls off running decodes, since while off neither
    // Predict nor Load looks at the entries.
    if (!enabled) {
        Cancel();
    }
    enabled_ = enabled;
}

PicturePredictions::Counts PicturePredictions::CurrentCounts() const {
    const std::lock_guard lock(mutex_);
    return counts_;
}

std::size_t PicturePredictions::HeldPictures() const {
    const std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) {
        return entry->state == Entry::State::Ready;
    }));
}

qint64 PicturePredictions::HeldBytes() const {
    const std::lock_guard lock(mutex_);
    qint64 bytes = 0;
    for (const std::shared_ptr<Entry>& entry : entries_) {
        bytes += entry->state == Entry::State::Ready
                     ? entry->picture.sizeInBytes() + entry->scaled.sizeInBytes()
                     : 0;
    }
    return bytes;
}

void PicturePredictions::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
        return std::none_of(entries_.begin(), entries_.end(), [](const auto& entry) {
            return entry->state == Entry::State::Queued || entry->state == Entry::State::Running;
        });
    });
}

void PicturePredictions::DecodeQueued() {
    // Tells the threads apart in a debugger and in the tests.
    pthread_setname_np(pthread_self(), "picture predict");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Takes the queued entry that was added first.
        const auto next = std::find_if(entries_.begin(), entries_.end(), [](const auto& entry) {
            return entry->state == Entry::State::Queued;
        });
        if (next == entries_.end()) {
            return;
        }
        const std::shared_ptr<Entry> entry = *next;
        entry->state = Entry::State::Running;
        ++counts_.predictionsStarted;
        // Read under the lock, so the scaling below uses one value even if Predict changes the
        // pane size meanwhile.
        const QSize paneSize = paneSize_;
        lock.unlock();

        QImage picture;
        QImage scaled;
        bool decoded = false;
        // The file's identity before and after decoding must match, or a file rewritten mid-decode
        // is dropped. A missing or non-regular file is not decoded at all.
        const FileIdentity before = Identify(entry->path);
        if (before.regular) {
            // The error, if any, is raised again when the picture is shown.
            try {
                picture = decode_(entry->path, entry->cancelled);
                decoded = true;
            } catch (...) {
            }
        }
        const bool unchanged = decoded && Identify(entry->path) == before;
        // Without a valid pane size, or when the fitted rectangle is empty, scaled stays empty.
        if (unchanged && !entry->cancelled && paneSize.isValid()) {
            const QRect drawn = FittedPictureRect(paneSize, picture.size());
            if (!drawn.isEmpty()) {
                scaled = ScaledForDrawing(picture, drawn.size());
            }
        }

        lock.lock();
        // Checked again under the lock, as Drop or Cancel may have set cancelled during the
        // scaling.
        if (unchanged && !entry->cancelled) {
            entry->picture = std::move(picture);
            entry->scaled = std::move(scaled);
            entry->identity = before;
            entry->state = Entry::State::Ready;
            ++counts_.predictionsDecoded;
            // The new picture may push the held set over the bound, and the victim may be this
            // very entry if it is the oldest or last named.
            KeepWithinBound();
        } else {
            // Failed, changed, missing or cancelled entries are erased here, since Drop leaves
            // running ones to this thread.
            Erase(entry);
            ++counts_.predictionsDropped;
        }
        // Wakes Load waiting on this entry, and WaitUntilIdle.
        changed_.notify_all();
    }
}

std::shared_ptr<PicturePredictions::Entry> PicturePredictions::Find(
    const QString& absolutePath) const {
    for (const std::shared_ptr<Entry>& entry : entries_) {
        if (entry->path == absolutePath && !entry->cancelled) {
            return entry;
        }
    }
    return nullptr;
}

void PicturePredictions::Drop(const std::shared_ptr<Entry>& entry) {
    // A running decode's entry stays until its thread comes back to it.
    if (entry->state == Entry::State::Running) {
        entry->cancelled = true;
        return;
    }
    Erase(entry);
}

void PicturePredictions::Erase(const std::shared_ptr<Entry>& entry) {
    // Dropped tells other holders of the entry, such as Load after its wait, that it is gone; the
    // images are released at once.
    entry->state = Entry::State::Dropped;
    entry->picture = QImage();
    entry->scaled = QImage();
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

// Recounts on each pass and drops one Ready picture until at most kMostPictures and kMostBytes
// remain. The victim is the lowest generation, then the highest place: with a, b, c and d named in
// generation 5 and an older x from generation 4, x goes first, then d. A lone picture over
// kMostBytes drops itself.
void PicturePredictions::KeepWithinBound() {
    for (;;) {
        std::size_t pictures = 0;
        qint64 bytes = 0;
        std::shared_ptr<Entry> victim;
        for (const std::shared_ptr<Entry>& entry : entries_) {
            if (entry->state != Entry::State::Ready) {
                continue;
            }
            ++pictures;
            bytes += entry->picture.sizeInBytes() + entry->scaled.sizeInBytes();
            if (!victim || entry->generation < victim->generation ||
                (entry->generation == victim->generation && entry->place > victim->place)) {
                victim = entry;
            }
        }
        if (pictures <= kMostPictures && bytes <= kMostBytes) {
            return;
        }
        Drop(victim);
    }
}

void PicturePredictions::CallOffUnfinishedLocked() {
    // Unlike CancelLocked, keeps Ready pictures.
    for (const std::shared_ptr<Entry>& entry : std::vector(entries_)) {
        if (entry->state == Entry::State::Queued || entry->state == Entry::State::Running) {
            entry->cancelled = true;
            Drop(entry);
        }
    }
}

void PicturePredictions::CancelLocked() {
    for (const std::shared_ptr<Entry>& entry : std::vector(entries_)) {
        // Ready pictures are dropped too; running entries stay until their threads return.
        entry->cancelled = true;
        Drop(entry);
    }
}
