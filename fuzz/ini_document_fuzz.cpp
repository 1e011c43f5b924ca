// Arbitrary bytes as an INI file: every lookup must survive them; after each
// write the written key must read back as the reader's rules give the written
// value back, and no other key may have changed; and the document in memory
// must answer exactly as the stored file does when it is read again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "story/ini_document.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
        text.remove_suffix(1);
    }
    return text;
}

struct Names {
    std::vector<std::string> sections = {"dialog0", "DIALOG1", "save", "", ";x", "[a]"};
    std::vector<std::string> keys = {"message", "FirstDirection", "prevMusicStop", "", ";c", "="};
};

// Section names and keys as the input's own lines spell them, and the input's
// first bytes as they stand.
Names NamesFrom(std::string_view input) {
    Names names;
    names.sections.emplace_back(input.substr(0, 12));
    names.keys.emplace_back(input.substr(0, 8));
    std::size_t begin = 0;
    for (int line = 0; line < 48 && begin < input.size(); ++line) {
        const std::size_t end = std::min(input.find_first_of("\r\n", begin), input.size());
        const std::string_view text = Trimmed(input.substr(begin, end - begin));
        begin = end + 1;
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            names.sections.emplace_back(text.substr(1, text.size() - 2));
        } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
            names.keys.emplace_back(Trimmed(text.substr(0, equals)));
        }
    }
    return names;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

// Every lookup, and all keys of a section read together, which must give
// what each key's own ReadText gives.
void Lookups(const IniDocument& document, const Names& names) {
    const std::vector<std::string_view> keys(names.keys.begin(), names.keys.end());
    std::vector<std::optional<std::string_view>> values(keys.size());
    for (const std::string& section : names.sections) {
        (void)document.HasSection(section);
        document.ReadFirstValues(section, keys, values);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string own = document.ReadText(section, names.keys[k], "\x01");
            if (values[k].value_or("\x01") != own) {
                std::fprintf(stderr, "keys read together differ: [%s] %s\n", section.c_str(),
                             names.keys[k].c_str());
                std::abort();
            }
            (void)document.ReadInteger(section, names.keys[k], -7);
            (void)document.ReadFlag(section, names.keys[k], true);
        }
    }
}

void Expect(bool same, const char* what, const std::string& section, const std::string& key) {
    if (!same) {
        std::fprintf(stderr, "documents that must answer alike differ: %s [%s] %s\n", what,
                     section.c_str(), key.c_str());
        std::abort();
    }
}

class LineCount : public IniLineObserver {
  public:
    void OnLine(const IniLine&) override { ++lines_; }

  private:
    std::size_t lines_ = 0;
};

void ExpectSameAnswers(const IniDocument& stored, const IniDocument& reread, const Names& names) {
    Expect(stored.Encoding() == reread.Encoding(), "encoding", {}, {});
    for (const std::string& section : names.sections) {
        Expect(stored.HasSection(section) == reread.HasSection(section), "HasSection", section, {});
        for (const std::string& key : names.keys) {
            Expect(stored.ReadText(section, key, "\x01") == reread.ReadText(section, key, "\x01"),
                   "ReadText", section, key);
            Expect(stored.ReadInteger(section, key, -7) == reread.ReadInteger(section, key, -7),
                   "ReadInteger", section, key);
            Expect(stored.ReadFlag(section, key, true) == reread.ReadFlag(section, key, true),
                   "ReadFlag true", section, key);
            Expect(stored.ReadFlag(section, key, false) == reread.ReadFlag(section, key, false),
                   "ReadFlag false", section, key);
        }
    }
}

// The oracle's own forms of the reader's rules, written apart from the reader.
std::string WithoutLineBreaks(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return result;
}

std::string ReadBack(std::string_view written) {
    const std::string value = WithoutLineBreaks(written);
    std::string_view trimmed = Trimmed(value);
    if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
        trimmed.back() == trimmed.front()) {
        trimmed = trimmed.substr(1, trimmed.size() - 2);
    }
    return std::string(trimmed);
}

bool SameFolded(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LittleEndian || encoding == TextEncoding::Utf16BigEndian;
}

// Whether the written line comes back as the key entry it was written as, in
// the section it was written to: a key with outer blanks, an "=" or an
// opening "[" reads back as another key or as a header, a section or key
// beginning with ";" as a comment; and UTF-16 holds no bytes that are not
// UTF-8.
bool ReadsBackAsWritten(const IniDocument& document, std::string_view section,
                        std::string_view key) {
    const bool utf16Safe = !IsUtf16(document.Encoding()) || (IsAscii(section) && IsAscii(key));
    return !section.empty() && section.front() != ';' && !key.empty() && key.front() != ';' &&
           key.front() != '[' && key == Trimmed(key) && key.find('=') == std::string_view::npos &&
           utf16Safe;
}

struct Answers {
    std::vector<bool> hasSection;
    std::vector<std::string> texts;  // section by section, key by key
};

Answers AnswersOf(const IniDocument& document, const Names& names) {
    Answers answers;
    for (const std::string& section : names.sections) {
        answers.hasSection.push_back(document.HasSection(section));
        for (const std::string& key : names.keys) {
            answers.texts.push_back(document.ReadText(section, key, "\x01"));
        }
    }
    return answers;
}

void Fail(const char* what, const std::string& section, const std::string& key) {
    std::fprintf(stderr, "after a write: %s [%s] %s\n", what, section.c_str(), key.c_str());
    std::abort();
}

// Compares every answer but those for the written section and key.
void ExpectOthersUnchanged(const Answers& before, const Answers& after, const Names& names,
                           const std::string& section, const std::string& key) {
    std::size_t at = 0;
    for (std::size_t s = 0; s < names.sections.size(); ++s) {
        const bool writtenSection = SameFolded(names.sections[s], section);
        if (!writtenSection && before.hasSection[s] != after.hasSection[s]) {
            Fail("HasSection of another section changed", names.sections[s], {});
        }
        for (const std::string& other : names.keys) {
            if (!(writtenSection && SameFolded(other, key)) &&
                before.texts[at] != after.texts[at]) {
                Fail("another key's value changed", names.sections[s], other);
            }
            ++at;
        }
    }
}

// One write through the document, with the oracle's checks; integer is set
// for WriteInteger.
void CheckedWrite(IniDocument& document, const Names& names, const std::string& section,
                  const std::string& key, const std::string& value,
                  std::optional<std::int32_t> integer) {
    const Answers before = AnswersOf(document, names);
    if (integer) {
        document.WriteInteger(section, key, *integer);
    } else {
        document.WriteText(section, key, value);
    }
    const Answers after = AnswersOf(document, names);
    if (section.empty() || key.empty()) {
        ExpectOthersUnchanged(before, after, names, {}, {});
        return;
    }
    const std::string writtenSection = WithoutLineBreaks(section);
    const std::string writtenKey = WithoutLineBreaks(key);
    if (!ReadsBackAsWritten(document, writtenSection, writtenKey)) {
        return;
    }
    ExpectOthersUnchanged(before, after, names, writtenSection, writtenKey);
    const std::string text = document.ReadText(writtenSection, writtenKey, "\x01");
    if (integer) {
        if (document.ReadInteger(writtenSection, writtenKey, -1) != *integer ||
            text != std::to_string(*integer)) {
            Fail("the written integer does not read back", writtenSection, writtenKey);
        }
    } else if ((!IsUtf16(document.Encoding()) || IsAscii(value)) && text != ReadBack(value)) {
        Fail("the written text does not read back", writtenSection, writtenKey);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path original = FuzzFolder() / "original.ini";
    const std::filesystem::path copy = FuzzFolder() / "copy.ini";
    WriteFile(original, input);
    WriteFile(copy, input);

    Names names = NamesFrom(input);
    {
        IniDocument document = IniDocument::Open(original.string());
        Lookups(document, names);
        document.Close();
        Lookups(document, names);
    }
    {
        // A document read with an observer answers from the entries that
        // reading classified, exactly as one read without.
        LineCount lines;
        const IniDocument plain = IniDocument::Open(original.string());
        const IniDocument observed = IniDocument::Open(original.string(), &lines);
        ExpectSameAnswers(plain, observed, names);
        Lookups(observed, names);
    }

    // The input's last byte picks the section and key to write, its tail is
    // the value: existing names take the replacing path, new ones appending.
    const unsigned choice = size == 0 ? 0 : data[size - 1];
    const std::string section = names.sections[choice % names.sections.size()];
    const std::string key = names.keys[(choice / 7) % names.keys.size()];
    const std::string value(input.substr(size - std::min<std::size_t>(size, 40)));
    names.sections.push_back(section + "new");
    names.keys.push_back(key + "new");

    IniDocument stored = IniDocument::Open(copy.string());
    // The first store may change what is found (a "[;x]" header is stored as
    // a comment line, and what stood under it joins the section above); the
    // oracle compares from there on.
    stored.Flush();
    CheckedWrite(stored, names, section, key, value, std::nullopt);
    if (choice % 3 == 0) {
        CheckedWrite(stored, names, section + "new", key + "new", {},
                     static_cast<std::int32_t>(choice) - 128);
    }
    stored.Flush();
    const IniDocument reread = IniDocument::Open(copy.string());
    ExpectSameAnswers(stored, reread, names);
    return 0;
}
