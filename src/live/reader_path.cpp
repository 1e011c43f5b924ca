#include "live/reader_path.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "live/reload_texts.h"
#include "story/answers.h"

namespace {

bool Inside(const DialogTable& story, std::int32_t dialog) {
    return dialog >= 0 && static_cast<std::size_t>(dialog) < story.size();
}

// The messages of a story. A walk asks about a few of them, where the story
// was edited; a scan answers those sooner than gathering all of them would,
// and only a walk that asks often gathers them.
class Messages {
  public:
    explicit Messages(const DialogTable& story) : story_(story) {}

    bool AnyHas(const std::string& message) {
        constexpr int kScansBeforeGathering = 8;
        if (++asked_ <= kScansBeforeGathering) {
            return std::any_of(story_.begin(), story_.end(), [&](const TdialogClass& dialog) {
                return dialog.message == message;
            });
        }
        if (all_.empty()) {
            for (const TdialogClass& dialog : story_) {
                all_.insert(dialog.message);
            }
        }
        return all_.contains(message);
    }

    // The dialog with this message: former when it still has it, else the
    // first that does, else former itself when it is still in the story (its
    // message was edited in place).
    std::optional<std::int32_t> Find(const std::string& message, std::int32_t former) {
        if (Inside(story_, former) && story_[former].message == message) {
            return former;
        }
        if (AnyHas(message)) {
            for (const TdialogClass& dialog : story_) {
                if (dialog.message == message) {
                    return dialog.id;
                }
            }
        }
        if (Inside(story_, former)) {
            return former;
        }
        return std::nullopt;
    }

  private:
    const DialogTable& story_;
    std::unordered_set<std::string_view> all_;
    int asked_ = 0;
};

// The answer of dialog that was taken: the one with the same text (of
// several, the one with the same number), else the one with the same number.
int MatchingAnswer(const TdialogClass& dialog, const ReaderPath::Visit& visit) {
    int sameText = 0;
    for (int k = 1; k <= kAnswerCount && !visit.answerText.empty(); ++k) {
        if (AnswerText(dialog, k) == visit.answerText) {
            if (k == visit.answer) {
                return k;
            }
            if (sameText == 0) {
                sameText = k;
            }
        }
    }
    return sameText != 0 ? sameText : visit.answer;
}

// A visit of dialog before an answer is taken there.
ReaderPath::Visit VisitOf(const TdialogClass& dialog) {
    ReaderPath::Visit visit;
    visit.dialog = dialog.id;
    visit.message = dialog.message;
    return visit;
}

}  // namespace

void ReaderPath::Start(const TdialogClass& dialog) {
    visits_ = {VisitOf(dialog)};
    held_ = 1;
}

void ReaderPath::Answered(const TdialogClass& from, int answer, const TdialogClass& to) {
    if (held_ == 0) {
        Start(from);
    }
    visits_.resize(held_);
    Visit& here = visits_.back();
    here.answer = answer;
    here.answerText = AnswerText(from, answer);
    here.target = to.id;
    visits_.push_back(VisitOf(to));
    held_ = visits_.size();
}

ReaderPath::Walk ReaderPath::FollowIn(const DialogTable& story, const DialogTable& before) {
    Messages messages(story);
    Messages formerMessages(before);
    // Dialog 0 is the start of every story, whatever it now says.
    const std::optional<std::int32_t> start =
        visits_.front().dialog == 0
            ? std::optional<std::int32_t>(0)
            : messages.Find(visits_.front().message, visits_.front().dialog);
    if (!start) {
        held_ = 0;
        return {0, StartGoneLine(visits_.front().dialog)};
    }

    std::int32_t at = *start;
    std::string brokenLine;
    std::size_t held = 1;
    for (; held < visits_.size(); ++held) {
        const Visit& taken = visits_[held - 1];
        const Visit& next = visits_[held];
        const TdialogClass& dialog = story[at];
        const int answer = MatchingAnswer(dialog, taken);
        const std::int32_t target = AnswerTargets(dialog, story.size())[answer - 1];
        if (target < 0) {
            brokenLine = AnswerLeadsNowhereLine(answer, at);
            break;
        }
        // The dialog reached must be the one reached before: the same
        // message, or the same number when the message was edited there (the
        // old one is gone and the new one is new, not another dialog's).
        const bool edited = target == taken.target && !messages.AnyHas(next.message) &&
                            !formerMessages.AnyHas(story[target].message);
        const bool same = story[target].message == next.message || edited;
        if (!same) {
            brokenLine = AnswerLeadsElsewhereLine(answer, at);
            break;
        }
        visits_[held - 1] = Visit{at, dialog.message, answer, AnswerText(dialog, answer), target};
        at = target;
    }
    visits_[held - 1].dialog = at;
    visits_[held - 1].message = story[at].message;
    held_ = held;
    return {at, brokenLine};
}
