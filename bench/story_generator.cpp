/*
 * Writes a reproducible INI-style story: one seeded SplitMix64 generator drives every choice,
 * WriteDialog emits one [dialogN] section per dialog by asking DialogValue for each key of
 * kDialogKeys in order, and StoryWriter buffers the CR LF lines to the file while counting bytes,
 * lines and key=value lines. Sentences builds the text fields from the word tables and capitalises
 * after sentence-ending marks. Random draws happen in a fixed order, so adding, dropping or
 * reordering any draw shifts every later value and changes the bytes produced for a given dialog
 * count.
 */
#include "story_generator.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "story/dialog_keys.h"

namespace {

// SplitMix64: small, fast and the same on every platform, unlike the standard
// library's distributions.
class Random {
  public:
    // The seed alone fixes the whole sequence; no other state feeds Next.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        // Each call first advances the state by a constant step, then mixes the new state into the
        // returned value.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in [0, bound); bound must not be 0.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
    // True for percent of the values 0..99: Chance(12) holds when Below(100) gives 0 through 11,
    // and Chance(0) never holds.
    bool Chance(unsigned percent) { return Below(100) < percent; }

    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        // N comes from the array type and every table here is non-empty, so Below never gets 0.
        return items[Below(N)];
    }

  private:
    std::uint64_t state_;
};

// A fixed seed, so every run and every platform produce the same story.
constexpr std::uint64_t kSeed = 0x5157494C4C4D4552ULL;

// All entries are lower-case ASCII, so AppendCapitalised can upper-case their first letter.
constexpr std::array<std::string_view, 48> kEnglish = {
    "the",   "lighthouse", "keeper", "walks", "along",  "a",       "narrow",  "path",
    "storm", "is",         "coming", "from",  "west",   "and",     "old",     "pier",
    "lamp",  "flickers",   "you",    "hear",  "waves",  "below",   "cliff",   "door",
    "opens", "slowly",     "into",   "dark",  "room",   "where",   "letter",  "waits",
    "on",    "table",      "ship",   "due",   "before", "night",   "quiet",   "village",
    "bell",  "rings",      "twice",  "salt",  "wind",   "lantern", "harbour", "rope",
};

// UTF-8 words; a first letter outside a–z, such as the é of "élève", is left as it is by
// AppendCapitalised.
constexpr std::array<std::string_view, 40> kLatin = {
    "café",   "forêt",   "château", "élève",   "mañana", "señor",   "niño",    "über",
    "straße", "grün",    "müde",    "déjà",    "naïve",  "garçon",  "où",      "été",
    "hôtel",  "fenêtre", "côte",    "phare",   "marée",  "brûlé",   "corazón", "canción",
    "ação",   "coração", "später",  "Mädchen", "Brücke", "fjörður", "søster",  "år",
    "piękny", "źródło",  "česky",   "přístav", "vieux",  "près",    "là-bas",  "après",
};

// One entry opens with a quotation mark, which AppendCapitalised leaves unchanged.
constexpr std::array<std::string_view, 40> kCyrillic = {
    "маяк",   "смотритель", "идёт",  "по",       "узкой",       "тропе",  "буря",    "приходит",
    "с",      "запада",     "и",     "старый",   "причал",      "лампа",  "мерцает", "волны",
    "внизу",  "скала",      "дверь", "медленно", "открывается", "тёмная", "комната", "письмо",
    "ждёт",   "на",         "столе", "корабль",  "ночь",        "тихая",  "деревня", "колокол",
    "звонит", "дважды",     "соль",  "ветер",    "фонарь",      "гавань", "верёвка", "«ёлки»",
};

// "." is listed twice, so four of the eight entries end a sentence; " —" carries its own space so
// the dash stands apart from the word before it.
constexpr std::array<std::string_view, 8> kPunctuation = {
    ".", ",", ".", "!", "?", ";", ":", " —",
};

enum class Language { English, Latin, Cyrillic };

// Owns the output FILE, gathers lines in memory and writes them in chunks of at least kFlushSize,
// counting what it writes.
class StoryWriter {
  public:
    // Binary mode keeps the "\r\n" line ends byte for byte on every platform.
    explicit StoryWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_ == nullptr) {
            throw std::runtime_error("Cannot write \"" + path + "\": " + std::strerror(errno));
        }
        // The buffer is below kFlushSize before any append, so a line of up to 4096 bytes fits
        // without the string growing.
        buffer_.reserve(kFlushSize + 4096);
    }
    // Copies are refused because the destructor closes file_; two owners would close it twice.
    StoryWriter(const StoryWriter&) = delete;
    StoryWriter& operator=(const StoryWriter&) = delete;
    ~StoryWriter() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }

    // Every call is one line, including comments and blank lines, so lines_ equals the line feeds
    // in the file.
    void Line(std::string_view text) {
        buffer_ += text;
        buffer_ += "\r\n";
        ++lines_;
        if (buffer_.size() >= kFlushSize) {
            Drain();
        }
    }
    // spaced writes "key = value", otherwise "key=value"; either form counts once in values_.
    void Value(std::string_view key, std::string_view value, bool spaced) {
        std::string line(key);
        line += spaced ? " = " : "=";
        line += value;
        Line(line);
        ++values_;
    }

    // file_ is cleared before the error check so the destructor does not close it a second time;
    // fclose can fail here because stdio may still hold buffered bytes.
    GeneratedStory Finish(std::int64_t dialogs, const std::string& path) {
        Drain();
        const bool failed = std::fclose(file_) != 0;
        file_ = nullptr;
        if (failed) {
            throw std::runtime_error("Cannot write \"" + path + "\": " + std::strerror(errno));
        }
        return {dialogs, bytes_, lines_, values_};
    }

  private:
    // 1,048,576 bytes.
    static constexpr std::size_t kFlushSize = 1 << 20;

    // bytes_ grows only after fwrite took the whole buffer; a short write throws and leaves the
    // buffer as it is.
    void Drain() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            throw std::runtime_error(std::string("Cannot write the story: ") +
                                     std::strerror(errno));
        }
        bytes_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }

    std::FILE* file_;
    std::string buffer_;
    std::int64_t bytes_ = 0;
    std::int64_t lines_ = 0;
    std::int64_t values_ = 0;
};

// Latin dialogs mix: each word is drawn from kLatin or kEnglish with equal chance; English falls
// through to the final return.
std::string_view Word(Random& random, Language language) {
    switch (language) {
        case Language::Latin:
            // Accented text is seldom all accents: every other word is plain.
            return random.Chance(50) ? random.Pick(kLatin) : random.Pick(kEnglish);
        case Language::Cyrillic:
            return random.Pick(kCyrillic);
        case Language::English:
            break;
    }
    return random.Pick(kEnglish);
}

// Appends word with its first letter in upper case, for ASCII and Cyrillic.
void AppendCapitalised(std::string& text, std::string_view word) {
    // Every table word is non-empty, so word[0] exists; a one-byte word gives second 0, which
    // fails both Cyrillic tests.
    const auto first = static_cast<unsigned char>(word[0]);
    const auto second = word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0;
    if (first >= 'a' && first <= 'z') {
        text += static_cast<char>(first - 'a' + 'A');
        word.remove_prefix(1);
    } else if (first == 0xD0 && second >= 0xB0 && second <= 0xBF) {
        // In UTF-8, а–п are D0 B0–BF and А–П are D0 90–9F, so the second byte drops by 0x20:
        // "маяк" starts D0 BC and becomes D0 9C, "М".
        text += '\xD0';
        text += static_cast<char>(second - 0x20);
        word.remove_prefix(2);
    } else if (first == 0xD1 && second >= 0x80 && second <= 0x8F) {
        // р–я are D1 80–8F while Р–Я are D0 A0–AF, so the lead byte becomes D0 and the second
        // rises by 0x20: "с" D1 81 becomes D0 A1, "С"; ё (D1 91) is outside this range and stays
        // lower case.
        text += '\xD0';
        text += static_cast<char>(second + 0x20);
        word.remove_prefix(2);
    }
    // Any other first byte, such as an accented Latin letter, is copied unchanged along with the
    // rest.
    text += word;
}

// Only these three make the next word a capital; ",", ";", ":" and " —" continue the sentence.
bool EndsSentence(std::string_view mark) {
    return mark == "." || mark == "!" || mark == "?";
}

// Words and punctuation until the text holds at least minimum bytes.
std::string Sentences(Random& random, Language language, std::size_t minimum) {
    std::string text;
    bool capital = true;
    // Length of the text just after the latest word, before any mark, so the final cut removes a
    // trailing mark.
    std::size_t unmarked = 0;
    while (text.size() < minimum) {
        // A space goes between tokens but never before the first word.
        if (!text.empty()) {
            text += ' ';
        }
        if (capital) {
            AppendCapitalised(text, Word(random, language));
        } else {
            text += Word(random, language);
        }
        unmarked = text.size();
        capital = false;
        // About one word in eight is followed by a punctuation mark.
        if (random.Chance(12)) {
            const std::string_view mark = random.Pick(kPunctuation);
            text += mark;
            capital = EndsSentence(mark);
        }
    }
    // A last mark such as "?" or " —" is dropped and one full stop is put in its place, so the
    // text always ends with exactly one ".".
    text.resize(unmarked);
    text += '.';
    return text;
}

// For one or no dialog, and one time in five otherwise, the value is "0"; else it lies in
// 1..dialogs-1, e.g. 1000 dialogs gives Below(999)+1, 1..999, a number of a section the file
// holds.
std::string Direction(Random& random, std::int64_t dialogs) {
    if (dialogs < 2 || random.Chance(20)) {
        return "0";
    }
    return std::to_string(1 + random.Below(static_cast<std::uint64_t>(dialogs - 1)));
}

std::string NumberedName(std::string_view stem, std::uint64_t number, std::string_view extension) {
    char digits[16];
    // Four digits with leading zeros: stem "scene_", 7 and ".jpg" give "scene_0007.jpg"; the
    // numbers drawn here stay below 400.
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(number));
    return std::string(stem) + digits + std::string(extension);
}

// The value of key k of a dialog.
std::string DialogValue(Random& random, std::size_t k, Language language, std::int64_t dialogs) {
    // Integer keys get a direction and flags "1" with a 15% chance; text keys fall through to the
    // cases below.
    switch (kDialogKeys[k].kind) {
        case DialogKeyKind::Integer:
            return Direction(random, dialogs);
        case DialogKeyKind::Flag:
            return random.Chance(15) ? "1" : "0";
        case DialogKeyKind::Text:
            break;
    }
    for (std::size_t a = 0; a < kAnswerKeys.size(); ++a) {
        if (k == kAnswerKeys[a]) {
            // Answer text is prefixed with its position in kAnswerKeys plus one, e.g. "2. ", and
            // has a minimum length of 20..49 bytes.
            return std::to_string(a + 1) + ". " +
                   Sentences(random, language, 20 + random.Below(30));
        }
    }
    if (k == DialogKeyIndex("image")) {
        // Media keys are often empty: an image in 70% of dialogs, music in 30%, a video in 3%.
        return random.Chance(70) ? NumberedName("scene_", random.Below(400), ".jpg") : "";
    }
    if (k == DialogKeyIndex("music")) {
        return random.Chance(30) ? NumberedName("theme_", random.Below(40), ".ogg") : "";
    }
    if (k == DialogKeyIndex("video")) {
        return random.Chance(3) ? NumberedName("clip_", random.Below(20), ".mp4") : "";
    }
    // Any other text key gets a longer passage, 160..279 bytes minimum.
    return Sentences(random, language, 160 + random.Below(120));
}

std::string KeyAsWritten(Random& random, std::string_view key) {
    std::string written(key);
    // The draw is made for every key even when it fails, so 2% of keys come out fully upper-case.
    if (random.Chance(2)) {
        for (char& c : written) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    return written;
}

void WriteDialog(StoryWriter& writer, Random& random, std::int64_t number, std::int64_t dialogs) {
    // Dialog 0 and every 25th after it are preceded by a chapter comment: dialog 50 gets ";
    // Chapter 3: ...".
    if (number % 25 == 0) {
        writer.Line("; Chapter " + std::to_string(number / 25 + 1) + ": " +
                    Sentences(random, Language::English, 20));
    }
    writer.Line("[dialog" + std::to_string(number) + "]");
    const unsigned roll = static_cast<unsigned>(random.Below(100));
    // A roll of 0–59 gives English, 60–84 Latin and 85–99 Cyrillic, so 60%, 25% and 15% of
    // dialogs.
    const Language language = roll < 60   ? Language::English
                              : roll < 85 ? Language::Latin
                                          : Language::Cyrillic;
    // A section needs its message: one without any key would end the story.
    const bool sparse = random.Chance(8);
    // The spacing around "=" is chosen once per section and applies to all its values.
    const bool spaced = random.Chance(30);
    for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
        // k > 0 is tested first, so key 0 is always written and no draw is spent on it; later keys
        // draw only in sparse sections, each dropped with a 35% chance.
        if (k > 0 && sparse && random.Chance(35)) {
            continue;
        }
        writer.Value(KeyAsWritten(random, kDialogKeys[k].name),
                     DialogValue(random, k, language, dialogs), spaced);
        // A rare comment line after the first key, still inside the section.
        if (k == 0 && random.Chance(5)) {
            writer.Line("; " + Sentences(random, Language::English, 30));
        }
    }
    if (random.Chance(2)) {
        // An extra key outside kDialogKeys, counted in values like any other.
        writer.Value("author", "Marie-Hélène Dupont", false);
    }
    // A blank line closes each section and counts as a line.
    writer.Line("");
}

}  // namespace

GeneratedStory GenerateStory(std::int64_t dialogs, const std::string& path) {
    StoryWriter writer(path);
    // A fresh generator on the same seed for each call, so the output depends only on dialogs.
    Random random(kSeed);
    // Three header lines come before the first section; with zero dialogs they are the whole file.
    writer.Line("; A synthetic story of " + std::to_string(dialogs) + " dialogs.");
    writer.Line("; Every answer leads to a dialog of this file, or nowhere.");
    writer.Line("");
    for (std::int64_t number = 0; number < dialogs; ++number) {
        WriteDialog(writer, random, number, dialogs);
    }
    return writer.Finish(dialogs, path);
}
