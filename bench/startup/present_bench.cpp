// Presenting a dialog with a new 1920 x 1080 picture, against the bare decode
// of the same file with QImageReader; then the picture pane's repaints. Runs
// in one process with the real window on the offscreen platform, and with
// music and launcher that do nothing.
//
//   present_bench [--rounds N]
//
// Each round, for PNG and for JPEG, presents a dialog whose picture differs
// from the one on screen (two files per format take turns, so every
// presentation decodes) and decodes that file alone, in alternating order.
// Wall time is the figure; the thread's processor time is shown beside it,
// since it suffers less when other work shares the machine.
// Timings never fail the program; a step that goes wrong does (exit code 1).

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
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
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/main_form_access.h"
#include "median.h"
#include "presentation/game.h"
#include "presentation/music_channel.h"
#include "presentation/presenter.h"
#include "presentation/video_player.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWarmUpRounds = 2;
constexpr int kRepaints = 300;
constexpr int kSmallSteps = 100;

class SilentMusicDevice : public MusicDevice {
  public:
    bool Open(const std::string&) override { return true; }
    void Play() override {}
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    void Close() override {}
};

class IdleLauncher : public Launcher {
  public:
    void OpenAndWait(const std::string&) override {}
};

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
QImage PhotoLike(std::uint32_t seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1;
    const double phase = seed * 1.7;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const double fx = double(x) / kWidth;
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

struct FormatCase {
    FormatCase(const char* formatLabel, int saveQuality, std::array<const char*, 2> pictureFiles)
        : label(formatLabel), quality(saveQuality), files(pictureFiles) {}

    const char* label;
    int quality;
    std::array<const char*, 2> files;
    std::array<std::int32_t, 2> dialogs = {};
    double fileMiB = 0;
    std::vector<Sample> decode;
    std::vector<Sample> show;
    std::vector<Sample> firstPaint;
    // ShowDialog over the decode next to it in time, wall and cpu.
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
};

class Bench {
  public:
    Bench()
        : errors_([] { Fail("the error box asked to abort"); },
                  [](const QString&, const std::string& text) -> ErrorAnswer {
                      Fail("error box: " + text);
                  }),
          form_(musicDevice_, launcher_, errors_),
          music_(musicDevice_),
          video_(music_, launcher_),
          presenter_(game_, form_, music_, video_) {}

    void WritePictures(std::array<FormatCase, 2>& cases) {
        if (!QDir().mkpath(QStringLiteral("pictures"))) {
            Fail("cannot create the pictures folder");
        }
        for (std::size_t i = 0; i < 2; ++i) {
            const QImage picture = PhotoLike(std::uint32_t(i + 1));
            for (FormatCase& format : cases) {
                const QString path = QStringLiteral("pictures/") + format.files[i];
                if (!picture.save(path, nullptr, format.quality)) {
                    Fail("cannot write " + path.toStdString());
                }
                format.fileMiB = double(QFileInfo(path).size()) / 1048576.0;
                format.dialogs[i] = AddDialog(format.files[i]);
            }
        }
    }

    void ShowWindow() {
        form_.show();
        presenter_.ShowDialog(0);
        for (int tries = 0;
             tries < 200 && MainFormAccess(form_).PictureView().ScaledPicture().isNull(); ++tries) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (MainFormAccess(form_).PictureView().ScaledPicture().isNull()) {
            Fail("the picture pane never painted");
        }
    }

    void Round(FormatCase& format, std::size_t turn, bool decodeFirst, bool keep) {
        const std::int32_t dialog = format.dialogs[turn];
        const QString path = QStringLiteral("pictures/") + format.files[turn];
        PicturePane& pane = MainFormAccess(form_).PictureView();
        const auto show = [&] {
            const Sample shown = Measure([&] { presenter_.ShowDialog(dialog); });
            if (game_.lastImage != format.files[turn] ||
                pane.Picture().size() != QSize(kWidth, kHeight)) {
                Fail(std::string("ShowDialog did not put ") + format.files[turn] + " in the pane");
            }
            // A repaint paints everything that waits, the new text included.
            const Sample painted = Measure([&pane] { pane.repaint(); });
            if (pane.ScaledPicture().size() != pane.PictureRect().size()) {
                Fail("the repaint did not scale the new picture");
            }
            QCoreApplication::processEvents();
            if (keep) {
                format.show.push_back(shown);
                format.firstPaint.push_back(painted);
            }
        };
        const auto decode = [&] {
            QImage image;
            const Sample decoded = Measure([&] {
                QImageReader reader(path);
                image = reader.read();
            });
            if (image.size() != QSize(kWidth, kHeight)) {
                Fail("QImageReader did not decode " + path.toStdString());
            }
            if (keep) {
                format.decode.push_back(decoded);
            }
        };
        if (decodeFirst) {
            decode();
            show();
        } else {
            show();
            decode();
        }
        if (keep) {
            format.ratios.push_back(format.show.back().wallMs / format.decode.back().wallMs);
            format.cpuRatios.push_back(format.show.back().cpuMs / format.decode.back().cpuMs);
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
            show.push_back(Measure([&] { presenter_.ShowDialog(dialog); }));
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
    std::int32_t AddDialog(const char* image) {
        TdialogClass dialog;
        dialog.id = std::int32_t(game_.dialogs.size());
        dialog.message = "A new picture, and a few lines of text under it.";
        dialog.firstAnswer = "1. Go on";
        dialog.image = image;
        game_.dialogs.push_back(dialog);
        return dialog.id;
    }

    SilentMusicDevice musicDevice_;
    IdleLauncher launcher_;
    ErrorReporter errors_;
    TmainForm form_;
    Game game_;
    MusicChannel music_;
    VideoPlayer video_;
    Presenter presenter_;
};

const char* Verdict(bool met) {
    return met ? "met" : "missed";
}

void PrintPresentation(const std::array<FormatCase, 2>& cases, int rounds) {
    std::printf("ShowDialog with a new %d x %d picture against its bare decode with QImageReader\n",
                kWidth, kHeight);
    std::printf(
        "%d rounds per format; median ms of wall time, the thread's cpu time in brackets;\n"
        "ratio: the median of each round's ShowDialog over its decode\n",
        rounds);
    std::printf("%-6s %5s %15s %15s %-20s %13s %12s\n", "format", "MiB", "decode", "ShowDialog",
                "ratio (goal <= 1.15)", "then a paint", "ratio w/ it");
    for (const FormatCase& format : cases) {
        const Sample decode = Median(format.decode);
        const Sample show = Median(format.show);
        const Sample paint = Median(format.firstPaint);
        const double ratio = Median(format.ratios);
        const double cpuRatio = Median(format.cpuRatios);
        std::printf(
            "%-6s %5.2f %6.2f (%6.2f) %6.2f (%6.2f) %4.2f (%4.2f) %-8s %5.2f (%5.2f) %4.2f "
            "(%4.2f)\n",
            format.label, format.fileMiB, decode.wallMs, decode.cpuMs, show.wallMs, show.cpuMs,
            ratio, cpuRatio, Verdict(ratio <= 1.15), paint.wallMs, paint.cpuMs,
            (show.wallMs + paint.wallMs) / decode.wallMs,
            (show.cpuMs + paint.cpuMs) / decode.cpuMs);
    }
    for (const FormatCase& format : cases) {
        std::printf("%s: pages first touched, median: decode %ld, ShowDialog %ld, paint %ld\n",
                    format.label, Median(format.decode).faults, Median(format.show).faults,
                    Median(format.firstPaint).faults);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 41;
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
    std::array<FormatCase, 2> cases = {{
        {"png", -1, {"first.png", "second.png"}},
        {"jpeg", 90, {"first.jpg", "second.jpg"}},
    }};
    Bench bench;
    bench.WritePictures(cases);
    bench.ShowWindow();

    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        for (FormatCase& format : cases) {
            bench.Round(format, std::size_t(round % 2), (round / 2) % 2 == 1,
                        round >= kWarmUpRounds);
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
