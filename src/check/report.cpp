/*
 * Counts findings by severity and writes them out, either as one text line each or as a JSON
 * array, with a one-line summary of errors and warnings. The text writer makes the file prefix and
 * the three severity texts once as RepeatedText values. It then puts each finding's parts into a
 * ReportBlock, a 64 KiB buffer that goes to the stream only when a part does not fit, and once
 * more at the end. The JSON writer builds the whole array with Qt's JSON classes and writes it in
 * one piece.
 */
#include "check/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "check/terminal_text.h"

// One pass over the findings, adding one to the count of each finding's severity.
FindingCounts CountFindings(const Findings& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) {
        switch (finding.severity) {
            case Severity::Error:
                ++counts.errors;
                break;
            case Severity::Warning:
                ++counts.warnings;
                break;
            case Severity::Note:
                ++counts.notes;
                break;
        }
    }
    return counts;
}

namespace {

// A text that repeats on every line, kept with room after it up to a whole
// number of sixteen-byte pieces, which copy without a call.
class RepeatedText {
  public:
    static constexpr std::size_t kPiece = 16;

    explicit RepeatedText(std::string text) : size_(text.size()), bytes_(std::move(text)) {
        // Rounds the kept bytes up to whole sixteen-byte pieces, with zero bytes after the text: a
        // 5-byte text keeps 16 bytes, a 17-byte one keeps 32. size_ is declared before bytes_, so
        // it is set from text before the move takes it.
        bytes_.resize((size_ + kPiece - 1) / kPiece * kPiece);
    }

    std::string_view Text() const { return {bytes_.data(), size_}; }
    // The bytes it copies.
    std::string_view Padded() const { return bytes_; }

  private:
    std::size_t size_;
    std::string bytes_;
};

// The report's bytes gathered in a block that goes to the stream whole, so
// that each line costs a few copies and no call on the stream.
class ReportBlock {
  public:
    explicit ReportBlock(std::ostream& out)
        : out_(out), bytes_(std::make_unique_for_overwrite<char[]>(kSize)), at_(bytes_.get()) {}

    // A text longer than the room left first empties the block. A text longer than the whole block
    // then goes straight to the stream; any other is copied in afterwards.
    void Put(std::string_view text) {
        if (text.size() > Room()) {
            Flush();
            if (text.size() > kSize) {
                out_.write(text.data(), static_cast<std::streamsize>(text.size()));
                return;
            }
        }
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

    void Put(const RepeatedText& text) {
        const std::string_view padded = text.Padded();
        // Room is needed for the padded size, not the text's own, since every piece is copied
        // whole.
        if (padded.size() > Room()) {
            Flush();
            if (padded.size() > kSize) {
                Put(text.Text());
                return;
            }
        }
        for (std::size_t at = 0; at < padded.size(); at += RepeatedText::kPiece) {
            std::memcpy(at_ + at, padded.data() + at, RepeatedText::kPiece);
        }
        // Only the text's own size is kept, so the padding copied past it is written over by the
        // next put.
        at_ += text.Text().size();
    }

    void PutNumber(std::size_t number) {
        // Room for digits10 + 1 characters covers the longest size_t in decimal, 20 for 64 bits,
        // so to_chars has space without a check of its result.
        if (Room() < std::numeric_limits<std::size_t>::digits10 + 1) {
            Flush();
        }
        // Every line number fits in 32 bits, which divide faster than 64.
        if (number <= std::numeric_limits<std::uint32_t>::max()) {
            at_ = std::to_chars(at_, End(), static_cast<std::uint32_t>(number)).ptr;
        } else {
            at_ = std::to_chars(at_, End(), number).ptr;
        }
    }

    // The text as a terminal shows it.
    void PutShown(std::string_view text) {
        // The loop takes WriteTerminalText's result as how much of text it has handled. It empties
        // the block and goes on from that point until all of the text is handled.
        for (std::size_t done = WriteTerminalText(text, at_, End()); done < text.size();
             done += WriteTerminalText(text.substr(done), at_, End())) {
            Flush();
        }
    }

    void Flush() {
        // Sends the bytes from the block's start up to at_, then starts filling from the beginning
        // again.
        out_.write(bytes_.get(), at_ - bytes_.get());
        at_ = bytes_.get();
    }

  private:
    static constexpr std::size_t kSize = 64 * 1024;

    char* End() const { return bytes_.get() + kSize; }
    std::size_t Room() const { return static_cast<std::size_t>(End() - at_); }

    std::ostream& out_;
    std::unique_ptr<char[]> bytes_;
    char* at_;
};

}  // namespace

void WriteTextReport(const Findings& findings, const std::string& file, std::ostream& out) {
    const RepeatedText fileAndColon(TerminalText(file) + ':');
    // What follows each line number, by severity.
    const RepeatedText severities[] = {
        RepeatedText(std::string(": ") + SeverityName(Severity::Error) + ": "),
        RepeatedText(std::string(": ") + SeverityName(Severity::Warning) + ": "),
        RepeatedText(std::string(": ") + SeverityName(Severity::Note) + ": "),
    };
    ReportBlock block(out);
    for (const Finding& finding : findings) {
        block.Put(fileAndColon);
        block.PutNumber(finding.line);
        // Severities are picked by their integer value, so this array holds them in the order of
        // those values.
        block.Put(severities[static_cast<int>(finding.severity)]);
        block.PutShown(finding.message.Text());
        block.Put(" [");
        block.Put(finding.id);
        block.Put("]\n");
    }
    // The block writes nothing on its own when it goes, so this last flush sends whatever is left
    // in it.
    block.Flush();
}

void WriteJsonReport(const Findings& findings, const std::string& file, std::ostream& out) {
    const QString fileText = QString::fromStdString(TerminalText(file));
    QJsonArray array;
    for (const Finding& finding : findings) {
        array.append(QJsonObject{
            {"file", fileText},
            {"line", static_cast<qint64>(finding.line)},
            {"severity", SeverityName(finding.severity)},
            {"id", QString::fromUtf8(finding.id.Name())},
            {"message", QString::fromStdString(TerminalText(finding.message.Text()))},
        });
    }
    out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

std::string SummaryLine(const FindingCounts& counts) {
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    // Notes are counted but not named here: one error and two warnings give "1 error, 2 warnings".
    return counted(counts.errors, "error") + ", " + counted(counts.warnings, "warning");
}
