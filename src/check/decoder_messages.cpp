/*
 * Captures a picture decoder's messages by two routes at once: Qt's log lines go through a
 * process-wide handler into the live capture's text, and anything written straight to standard
 * error lands in a temporary file that stderr is redirected into. Finish undoes both, reads back
 * at most kLongestText bytes of that file, and appends its lines after Qt's, each trimmed and
 * joined by "; ".
 */
#include "check/decoder_messages.h"

#include <QString>

#include <unistd.h>

#include <iostream>

namespace {

// What a decoder says is a line or two; more is cut.
constexpr std::size_t kLongestText = 4096;

// Qt's message handler is a plain function: it finds the capture's text here.
std::string* capturedText = nullptr;

void AddLine(std::string& text, std::string line) {
    // Trailing newlines, carriage returns and spaces are stripped; a line left empty adds nothing.
    // Once the text reaches kLongestText, later lines are dropped. For example, with 4090 bytes
    // already held, "; " makes 4092 and only 4 bytes of the line fit.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    if (line.empty() || text.size() >= kLongestText) {
        return;
    }
    if (!text.empty()) {
        text += "; ";
    }
    text += line.substr(0, kLongestText - text.size());
}

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (capturedText != nullptr) {
        AddLine(*capturedText, message.toStdString());
    }
}

}  // namespace

DecoderMessages::DecoderMessages() {
    previousHandler_ = qInstallMessageHandler(Collect);
    capturedText = &text_;
    // Flushed before the redirect so that output already buffered reaches the real standard error,
    // not the capture.
    std::cerr.flush();
    std::fflush(stderr);
    caught_ = std::tmpfile();
    // Without a temporary file, standard error is left alone and only Qt's messages are caught.
    savedError_ = caught_ == nullptr ? -1 : dup(STDERR_FILENO);
    if (savedError_ >= 0 && dup2(fileno(caught_), STDERR_FILENO) < 0) {
        close(savedError_);
        savedError_ = -1;
    }
}

DecoderMessages::~DecoderMessages() {
    Finish();
}

std::string DecoderMessages::Finish() {
    if (finished_) {
        return text_;
    }
    finished_ = true;
    capturedText = nullptr;
    qInstallMessageHandler(previousHandler_);
    std::fflush(stderr);
    if (savedError_ >= 0) {
        dup2(savedError_, STDERR_FILENO);
        close(savedError_);
    }
    if (caught_ != nullptr) {
        std::rewind(caught_);
        std::string written(kLongestText, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), caught_));
        std::fclose(caught_);
        std::size_t start = 0;
        while (start < written.size()) {
            std::size_t end = written.find('\n', start);
            if (end == std::string::npos) {
                end = written.size();
            }
            AddLine(text_, written.substr(start, end - start));
            start = end + 1;
        }
    }
    return text_;
}
