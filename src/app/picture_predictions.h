#pragma once

#include <QImage>
#include <QRunnable>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Pictures decoded on a background thread before the reader asks for them.
// The window names the pictures that the next dialogs may show; showing one of
// them then takes its decoded picture instead of decoding the file, as long as
// the file keeps its size, modification time and inode. A prediction that fails
// is dropped without a word: the file is decoded again when it is shown, and
// its error raised then. Told the pane's size, a prediction also scales its
// picture for drawing, so that showing it costs the window no scaling.
class PicturePredictions {
  public:
    // Runs on the background threads; it gives up soon after cancelled is set.
    using Decoder = std::function<QImage(const QString& path, const std::atomic<bool>& cancelled)>;

    static constexpr std::size_t kMostPredicted = 4;
    static constexpr std::size_t kMostPictures = 6;
    static constexpr qint64 kMostBytes = qint64(256) * 1024 * 1024;

    // One core stays with the window: at most two threads, fewer on small machines.
    static int DefaultThreads();

    // By default the decoder is LoadPictureFile.
    explicit PicturePredictions(Decoder decode = {}, int threads = DefaultThreads());
    // Calls everything off and returns once the running decoders have noticed,
    // without waiting for them to finish their pictures.
    ~PicturePredictions();
    PicturePredictions(const PicturePredictions&) = delete;
    PicturePredictions& operator=(const PicturePredictions&) = delete;

    // A picture as Load gives it.
    struct Picture {
        QImage decoded;
        // Scaled for the pane's size the prediction was told; empty when the
        // prediction was told none, or the picture was decoded in Load.
        QImage scaled;
    };

    // The first four paths replace those predicted before: a decode queued or
    // running for a path no longer named is called off; pictures already decoded
    // stay while they fit the bound. With a pane size, the pictures that finish
    // from now on are also scaled for that pane.
    void Predict(const std::vector<QString>& paths, QSize paneSize = QSize());
    // The picture at path as LoadPictureFile gives it, raising as it does: the
    // predicted one when its file is unchanged, after waiting for its decode if
    // that is running; otherwise the file decoded here, after calling off the
    // predictions still queued or running, which the reader has left behind.
    Picture Load(const QString& path);
    // Calls off every prediction and drops the decoded pictures.
    void Cancel();
    // Switched off, Predict does nothing and Load always decodes.
    void SetEnabled(bool enabled);

    struct Counts {
        int loadDecodes = 0;  // files Load decoded itself
        int predictedLoads = 0;
        int predictionsStarted = 0;
        int predictionsDecoded = 0;
        int predictionsDropped = 0;  // failed, called off or changed while decoding
    };
    Counts CurrentCounts() const;
    std::size_t HeldPictures() const;
    qint64 HeldBytes() const;
    // Blocks until no prediction is queued or running.
    void WaitUntilIdle();

  private:
    struct Entry;
    class Drainer : public QRunnable {
      public:
        explicit Drainer(PicturePredictions& owner) : owner_(owner) { setAutoDelete(false); }
        void run() override { owner_.DecodeQueued(); }

      private:
        PicturePredictions& owner_;
    };

    void DecodeQueued();
    std::shared_ptr<Entry> Find(const QString& absolutePath) const;
    // Forgets the entry, or calls it off while its decode runs.
    void Drop(const std::shared_ptr<Entry>& entry);
    void Erase(const std::shared_ptr<Entry>& entry);
    void KeepWithinBound();
    void CancelLocked();
    void CallOffUnfinishedLocked();

    const Decoder decode_;
    bool enabled_ = true;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, as everything below it but the pool.
    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t generation_ = 0;
    QSize paneSize_;
    bool stopping_ = false;
    Counts counts_;
    Drainer drainer_{*this};
    QThreadPool pool_;
};
