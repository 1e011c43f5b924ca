#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class Severity { Error, Warning, Note };

// A finding's name, such as "unknown-key": always one of the program's own
// literals, which a finding points to instead of holding a copy.
class FindingId {
  public:
    constexpr FindingId() = default;
    // Only a constant, so that the name outlives every finding.
    consteval FindingId(const char* name) : name_(name) {}

    constexpr std::string_view Name() const { return name_; }
    constexpr operator std::string_view() const { return name_; }
    friend constexpr bool operator==(FindingId a, FindingId b) { return a.name_ == b.name_; }

  private:
    std::string_view name_;
};

// A finding's message: a text of its own, or one of the program's texts that
// many findings give and that outlives them all, which each of them points to
// instead of holding a copy.
class FindingMessage {
  public:
    FindingMessage() = default;
    FindingMessage(std::string text) : own_(std::move(text)) {}
    FindingMessage(const char* text) : own_(text) {}
    // text: one that stays in place while any finding lives.
    static FindingMessage Shared(const std::string& text) {
        FindingMessage message;
        message.shared_ = &text;
        return message;
    }

    const std::string& Text() const { return shared_ != nullptr ? *shared_ : own_; }
    operator const std::string&() const { return Text(); }

    friend bool operator==(const FindingMessage& a, const FindingMessage& b) {
        return a.Text() == b.Text();
    }
    friend bool operator==(const FindingMessage& a, const std::string& b) { return a.Text() == b; }
    friend bool operator==(const FindingMessage& a, const char* b) { return a.Text() == b; }

  private:
    std::string own_;
    const std::string* shared_ = nullptr;
};

// One mistake found in the story file, at its physical line (1-based).
struct Finding {
    std::size_t line = 0;
    Severity severity = Severity::Warning;
    FindingId id;
    FindingMessage message;
};

using Findings = std::vector<Finding>;

const char* SeverityName(Severity severity);

// Sorted by line (findings of one line keep their order), each finding once.
void SortFindings(Findings& findings);
