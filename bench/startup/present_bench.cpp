// Enter to a new dialog painted, against the floor of the same work done bare:
// the player's own decode of the file (format given, detection off, the same
// allocation limit), smooth scaling to the pane, and a paint. Then the picture
// pane's repaints. Runs in one process with the real window on the offscreen
// platform, and with music and launcher that do nothing.
//
//   present_bench [--rounds N]
//
// For each picture case two dialogs lead to each other. Each round, in a
// rotating order, measures the floor and three ways of pressing Enter: with the
// next picture predicted (decoded in the background while the reader reads),
// not predicted (the path of load and restart, taken while predictions of the
// other pictures are still decoding), and with prediction switched
// off, which is the player's path before prediction. Before each Enter the
// background work has ended, as it would while a reader reads.
// Wall time is the figure; the thread's processor time is shown beside it,
// since it suffers less when other work shares the machine.
// Timings never fail the program; a step that goes wrong does (exit code 1).

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/main_form_access.h"
#include "commands/player_core.h"
#include "median.h"
#include "silent_devices.h"

namespace {

constexpr int kWarmUpRounds = 2;
constexpr int kRepaints = 300;
constexpr int kSmallSteps = 100;

class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "present_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    // Pages touched for the first time: on these virtual machines each costs
    // several microseconds.
    long faults = 0;
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <typename Action>
Sample Measure(Action&& action) {
    const long faults = MinorFaults();
    const double cpu = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    action();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), ThreadCpuMs() - cpu,
            MinorFaults() - faults};
}

using ::Median;

Sample Median(const std::vector<Sample>& samples) {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> faults;
    for (const Sample& sample : samples) {
        wall.push_back(sample.wallMs);
        cpu.push_back(sample.cpuMs);
        faults.push_back(double(sample.faults));
    }
    return {Median(wall), Median(cpu), long(Median(faults))};
}

// Soft gradients and broad light patches under per-pixel noise: the noise
// keeps PNG from compressing it far better than a photograph.
QImage PhotoLike(QSize size, std::uint32_t seed) {
    const int width = size.width();
    const int height = size.height();
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1;
    const double phase = seed * 1.7;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            const double light = 60 * std::sin(3.1 * fx + phase) * std::cos(2.3 * fy - phase);
            std::array<int, 3> channel = {int(50 + 150 * fx + light), int(40 + 120 * fy + light),
                                          int(170 - 110 * fx * fy + light / 2)};
            for (int& value : channel) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                value = std::clamp(value + int(state % 25) - 12, 0, 255);
            }
            line[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

// What the player does to a picture file before it shows, done bare: the
// decode exactly as the player's loader runs it, the smooth scaling to the
// pane and the paint of the scaled picture.
class FloorPane : public QWidget {
  public:
    explicit FloorPane(QSize size) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(size);
        show();
    }

    static QImage Decode(const QString& path, const char* qtFormat) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail("cannot open " + path.toStdString());
        }
        QImageReader reader(&file, qtFormat);
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        reader.setAutoTransform(false);
        // The player refuses by the declared size under the same allocation limit.
        const QSize declared = reader.size();
        if (qint64(declared.width()) * declared.height() * 4 >
            qint64(QImageReader::allocationLimit()) * 1024 * 1024) {
            Fail("the picture is over the allocation limit");
        }
        return reader.read();
    }

    void Show(const QString& path, const char* qtFormat) {
        const QImage picture = Decode(path, qtFormat);
        const QSize pane = size();
        QSize drawn(pane.width(), pane.width() * picture.height() / picture.width());
        if (drawn.height() > pane.height()) {
            drawn = QSize(pane.height() * picture.width() / picture.height(), pane.height());
        }
        scaled_ = picture.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        repaint();
        if (!painted_) {
            Fail("the floor pane did not paint");
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage((width() - scaled_.width()) / 2, (height() - scaled_.height()) / 2,
                          scaled_);
        painted_ = true;
    }

  private:
    QImage scaled_;
    bool painted_ = false;
};

enum Way { kFloor, kPredicted, kNotPredicted, kPredictionOff, kWays };
const char* const wayNames[kWays] = {"floor", "predicted", "not predicted", "prediction off"};

struct PictureCase {
    PictureCase(const char* caseLabel, QSize pictureSize, const char* format, int saveQuality,
                const char* extension, double goal, double nextGoal = 0)
        : label(caseLabel),
          size(pictureSize),
          qtFormat(format),
          quality(saveQuality),
          ext(extension),
          predictedGoalMs(goal),
          predictedNextGoalMs(nextGoal) {}

    const char* label;
    QSize size;
    const char* qtFormat;
    int quality;
    const char* ext;
    double predictedGoalMs;      // 0: none
    double predictedNextGoalMs;  // the goal with room to spare; 0: none
    double fileMiB = 0;
    // The answer from dialog 0 that leads to this case's first dialog.
    char answer = '1';
    std::array<QString, 2> files;
    std::array<std::vector<Sample>, kWays> samples;
    // Each round's figure over the floor of the same round, and not predicted
    // over prediction off.
    std::array<std::vector<double>, kWays> overFloor;
    std::vector<double> missOverOff;
};

class Bench {
  public:
    Bench()
        : errors_([] { Fail("the error box asked to abort"); },
                  [](const QString&, const std::string& text) -> ErrorAnswer {
                      Fail("error box: " + text);
                  }),
          form_(musicDevice_, launcher_, errors_),
          player_(form_, form_, musicDevice_, launcher_, [] {}) {}

    // Dialog 0 leads to the first dialog of every case; each case's two
    // dialogs, one picture each, lead to each other.
    void WriteStory(std::vector<PictureCase>& cases) {
        if (!QDir().mkpath(QStringLiteral("pictures"))) {
            Fail("cannot create the pictures folder");
        }
        if (!QImage(64, 40, QImage::Format_RGB32).save(QStringLiteral("pictures/start.png"))) {
            Fail("cannot write the first picture");
        }
        std::string story = "[dialog0]\nmessage=Which pictures?\nimage=start.png\n";
        const char* const directions[] = {"first", "second", "third", "fourth"};
        std::string dialogs;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            PictureCase& picture = cases[k];
            picture.answer = char('1' + k);
            const int first = int(2 * k + 1);
            story += std::string(directions[k]) + "Direction=" + std::to_string(first) + "\n";
            for (int i = 0; i < 2; ++i) {
                const std::string name =
                    std::string(picture.label) + "-" + std::to_string(i) + "." + picture.ext;
                picture.files[std::size_t(i)] = QStringLiteral("pictures/") + name.c_str();
                if (!PhotoLike(picture.size, std::uint32_t(k * 2 + i + 1))
                         .save(picture.files[std::size_t(i)], picture.qtFormat, picture.quality)) {
                    Fail("cannot write " + name);
                }
                dialogs +=
                    "[dialog" + std::to_string(first + i) + "]\nmessage=" + name +
                    ", and a few lines of text under it.\nfirstAnswer=1. Go on\nimage=" + name +
                    "\nfirstDirection=" + std::to_string(first + 1 - i) + "\n";
            }
            picture.fileMiB = double(QFileInfo(picture.files[0]).size()) / 1048576.0;
            allFiles_.insert(allFiles_.end(), picture.files.begin(), picture.files.end());
        }
        QFile file(QStringLiteral("game.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write((story + dialogs).c_str()) < 0) {
            Fail("cannot write game.ini");
        }
    }

    void Start() {
        form_.FormCreate();
        form_.show();
        for (int tries = 0;
             tries < 200 && MainFormAccess(form_).PictureView().ScaledPicture().isNull(); ++tries) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (MainFormAccess(form_).PictureView().ScaledPicture().isNull()) {
            Fail("the picture pane never painted");
        }
        floor_ = std::make_unique<FloorPane>(MainFormAccess(form_).PictureView().size());
    }

    // From dialog 0 to the case's first dialog, its next picture predicted.
    void Enter(const PictureCase& picture) {
        Type("restart");
        Type(std::string(1, picture.answer));
        Settle();
    }

    void Round(PictureCase& picture, int round, bool keep) {
        std::array<Sample, kWays> sample;
        for (int step = 0; step < kWays; ++step) {
            const Way way = Way((step + round) % kWays);
            const int current = MainFormAccess(form_).CurrentGame().currentDialog;
            // The two dialogs of a case are 2k + 1 and 2k + 2, the first odd.
            const QString& next = picture.files[current % 2 == 1 ? 1 : 0];
            if (way == kFloor) {
                sample[way] = Measure([&] { floor_->Show(next, picture.qtFormat); });
                continue;
            }
            if (way == kNotPredicted) {
                form_.Predictions().Cancel();
                // The reader leaves by a way nobody foresaw (load, restart) while
                // the predictions of other pictures are still decoding.
                std::vector<QString> others;
                for (const QString& file : allFiles_) {
                    if (file != next) {
                        others.push_back(file);
                    }
                }
                form_.Predictions().Predict(others);
            } else if (way == kPredictionOff) {
                form_.Predictions().SetEnabled(false);
            }
            const auto before = form_.Predictions().CurrentCounts();
            sample[way] = Measure([&] {
                Type("1");
                form_.repaint();
            });
            const auto after = form_.Predictions().CurrentCounts();
            CheckShown(picture, next, way, after.predictedLoads - before.predictedLoads);
            form_.Predictions().SetEnabled(true);
            // Presents the dialog again, which predicts its next picture.
            Type("clear");
            Settle();
        }
        if (keep) {
            for (int way = 0; way < kWays; ++way) {
                picture.samples[std::size_t(way)].push_back(sample[way]);
                picture.overFloor[std::size_t(way)].push_back(sample[way].wallMs /
                                                              sample[kFloor].wallMs);
            }
            picture.missOverOff.push_back(sample[kNotPredicted].wallMs /
                                          sample[kPredictionOff].wallMs);
        }
    }
    // A dialog that keeps the picture on screen: the text pane's share of
    // presenting, and of the paint after it.
    std::array<Sample, 2> TextOnly() {
        const std::int32_t dialog = AddDialog("");
        std::vector<Sample> show;
        std::vector<Sample> paint;
        for (int i = 0; i < kSmallSteps; ++i) {
            const qint64 pictureKey = MainFormAccess(form_).PictureView().Picture().cacheKey();
            show.push_back(Measure([&] { player_.presenter.ShowDialog(dialog); }));
            paint.push_back(Measure([&] { form_.repaint(); }));
            if (MainFormAccess(form_).PictureView().Picture().cacheKey() != pictureKey ||
                MainFormAccess(form_).TextPane().document()->isEmpty()) {
                Fail("a dialog without picture changed the picture or left no text");
            }
        }
        return {Median(show), Median(paint)};
    }

    QSize PaneSize() const { return MainFormAccess(form_).PictureView().size(); }

    Sample UnchangedRepaint() {
        PicturePane& pane = MainFormAccess(form_).PictureView();
        pane.repaint();
        const qint64 scaledKey = pane.ScaledPicture().cacheKey();
        const PaintCounter counter(pane);
        std::vector<Sample> times;
        for (int i = 0; i < kRepaints; ++i) {
            times.push_back(Measure([&pane] { pane.repaint(); }));
        }
        if (counter.paints != kRepaints) {
            Fail("repaint() did not paint the pane every time");
        }
        if (pane.ScaledPicture().cacheKey() != scaledKey) {
            Fail("a repaint at an unchanged size scaled the picture again");
        }
        return Median(times);
    }

    Sample ResizeRepaint() {
        PicturePane& pane = MainFormAccess(form_).PictureView();
        QSplitter& splitter = MainFormAccess(form_).Splitter();
        const QList<int> original = splitter.sizes();
        std::vector<Sample> times;
        for (int i = 0; i < kSmallSteps; ++i) {
            const int shift = i % 2 == 0 ? 20 : 0;
            const int before = pane.height();
            times.push_back(Measure([&] {
                splitter.setSizes({original[0] - shift, original[1] + shift});
                pane.repaint();
            }));
            if (pane.height() == before ||
                pane.ScaledPicture().size() != pane.PictureRect().size()) {
                Fail("moving the splitter did not re-fit the picture");
            }
        }
        return Median(times);
    }

    // The scaling that a paint does after a new picture or a new pane size,
    // with either filter, without the paint around it.
    std::array<Sample, 2> Scaling() const {
        const QImage& picture = MainFormAccess(form_).PictureView().Picture();
        const QSize target = MainFormAccess(form_).PictureView().PictureRect().size();
        std::array<std::vector<Sample>, 2> times;
        for (int i = 0; i < kSmallSteps; ++i) {
            for (std::size_t filter = 0; filter < 2; ++filter) {
                QImage scaled;
                times[filter].push_back(Measure([&] {
                    scaled = picture.scaled(
                        target, Qt::IgnoreAspectRatio,
                        filter == 0 ? Qt::SmoothTransformation : Qt::FastTransformation);
                }));
                if (scaled.size() != target) {
                    Fail("QImage::scaled gave another size");
                }
            }
        }
        return {Median(times[0]), Median(times[1])};
    }

  private:
    void Type(const std::string& command) {
        form_.SetText(command);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(form_.focusWidget(), &press);
    }

    // The reader reads: the background decodes end.
    void Settle() {
        QCoreApplication::processEvents();
        form_.Predictions().WaitUntilIdle();
    }

    void CheckShown(const PictureCase& picture, const QString& file, Way way, int predictedLoads) {
        PicturePane& pane = MainFormAccess(form_).PictureView();
        if (QStringLiteral("pictures/") +
                    QString::fromStdString(MainFormAccess(form_).CurrentGame().lastImage) !=
                file ||
            pane.Picture().size() != picture.size) {
            Fail("Enter did not put " + file.toStdString() + " in the pane");
        }
        if (pane.ScaledPicture().size() != pane.PictureRect().size()) {
            Fail("the repaint did not scale the new picture");
        }
        if ((way == kPredicted) != (predictedLoads == 1)) {
            Fail(std::string("the prediction was ") + (predictedLoads == 1 ? "" : "not ") +
                 "used for the way " + wayNames[way]);
        }
    }

    std::int32_t AddDialog(const char* image) {
        TdialogClass dialog;
        dialog.id = std::int32_t(player_.game.dialogs.size());
        dialog.message = "A new picture, and a few lines of text under it.";
        dialog.firstAnswer = "1. Go on";
        dialog.image = image;
        player_.game.dialogs.push_back(dialog);
        return dialog.id;
    }

    std::vector<QString> allFiles_;
    SilentMusicDevice musicDevice_;
    IdleLauncher launcher_;
    ErrorReporter errors_;
    TmainForm form_;
    std::unique_ptr<FloorPane> floor_;
    // For the steps that keep the picture: a player of its own on the window.
    PlayerCore player_;
};

const char* Verdict(bool met) {
    return met ? "met" : "missed";
}

void PrintPresentation(const std::vector<PictureCase>& cases, int rounds) {
    std::printf(
        "Enter to the new dialog painted, against the floor: the player's decode done bare\n"
        "(format given, detection off, same allocation limit), smooth scaling and a paint.\n"
        "%d rounds per case in rotating order; median ms of wall time, the thread's cpu time\n"
        "in brackets; x: the median of each round's figure over the floor of that round\n",
        rounds);
    std::printf("%-10s %5s  %-15s %-43s %-22s %-22s %s\n", "picture", "MiB", wayNames[kFloor],
                "predicted (goal)", wayNames[kNotPredicted], wayNames[kPredictionOff],
                "not predicted / off");
    for (const PictureCase& picture : cases) {
        std::array<Sample, kWays> median;
        std::array<double, kWays> ratio{};
        for (std::size_t way = 0; way < kWays; ++way) {
            median[way] = Median(picture.samples[way]);
            ratio[way] = Median(picture.overFloor[way]);
        }
        char goal[64] = "";
        if (picture.predictedGoalMs > 0) {
            std::snprintf(goal, sizeof goal, "<= %.0f ms %s", picture.predictedGoalMs,
                          Verdict(median[kPredicted].wallMs <= picture.predictedGoalMs));
        }
        if (picture.predictedNextGoalMs > 0) {
            const std::size_t used = std::strlen(goal);
            std::snprintf(goal + used, sizeof goal - used, ", <= %.0f ms %s",
                          picture.predictedNextGoalMs,
                          Verdict(median[kPredicted].wallMs <= picture.predictedNextGoalMs));
        }
        const double missOverOff = Median(picture.missOverOff);
        std::printf(
            "%-10s %5.2f  %6.2f (%6.2f)  %5.2f (%5.2f) x%4.2f %-26s  %6.2f (%6.2f) x%4.2f  "
            "%6.2f (%6.2f) x%4.2f  %4.2f (goal <= 1.05: %s)\n",
            picture.label, picture.fileMiB, median[kFloor].wallMs, median[kFloor].cpuMs,
            median[kPredicted].wallMs, median[kPredicted].cpuMs, ratio[kPredicted], goal,
            median[kNotPredicted].wallMs, median[kNotPredicted].cpuMs, ratio[kNotPredicted],
            median[kPredictionOff].wallMs, median[kPredictionOff].cpuMs, ratio[kPredictionOff],
            missOverOff, Verdict(missOverOff <= 1.05));
    }
    for (const PictureCase& picture : cases) {
        std::printf(
            "%s: pages first touched, median: floor %ld, predicted %ld, not predicted %ld\n",
            picture.label, Median(picture.samples[kFloor]).faults,
            Median(picture.samples[kPredicted]).faults,
            Median(picture.samples[kNotPredicted]).faults);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 21;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::max(1, std::atoi(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication application(argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        Fail("no temporary folder");
    }
    std::vector<PictureCase> cases = {
        {"png-1080", QSize(1920, 1080), "png", -1, "png", 5, 3},
        {"jpeg-1080", QSize(1920, 1080), "jpeg", 90, "jpg", 0},
        {"png-2160", QSize(3840, 2160), "png", -1, "png", 10},
    };
    Bench bench;
    bench.WriteStory(cases);
    bench.Start();
    for (PictureCase& picture : cases) {
        bench.Enter(picture);
        for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
            bench.Round(picture, round, round >= kWarmUpRounds);
        }
    }
    PrintPresentation(cases, rounds);

    const std::array<Sample, 2> textOnly = bench.TextOnly();
    std::printf(
        "\nShowDialog keeping the picture, %d times: %.3f ms (%.3f), then the window's "
        "repaint %.3f ms (%.3f)\n",
        kSmallSteps, textOnly[0].wallMs, textOnly[0].cpuMs, textOnly[1].wallMs, textOnly[1].cpuMs);
    const QSize pane = bench.PaneSize();
    const Sample unchanged = bench.UnchangedRepaint();
    std::printf(
        "Repaint of the unchanged %d x %d picture pane, %d times: %.3f ms (%.3f) (goal "
        "under 1 ms: %s)\n",
        pane.width(), pane.height(), kRepaints, unchanged.wallMs, unchanged.cpuMs,
        Verdict(unchanged.wallMs < 1.0));
    const Sample resized = bench.ResizeRepaint();
    std::printf("Splitter moved by 20 px and the pane repainted, %d times: %.3f ms (%.3f)\n",
                kSmallSteps, resized.wallMs, resized.cpuMs);
    const std::array<Sample, 2> scaling = bench.Scaling();
    std::printf(
        "The picture scaled to the pane alone, %d times: smooth %.3f ms (%.3f), fast %.3f "
        "ms (%.3f)\n",
        kSmallSteps, scaling[0].wallMs, scaling[0].cpuMs, scaling[1].wallMs, scaling[1].cpuMs);
    return 0;
}
