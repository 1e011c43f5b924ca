// Arbitrary bytes as an INI file: every lookup must survive them, and after a
// write the document in memory must answer exactly as the stored file does
// when it is read again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

void Lookups(const IniDocument& document, const Names& names) {
    for (const std::string& section : names.sections) {
        (void)document.HasSection(section);
        for (const std::string& key : names.keys) {
            (void)document.ReadText(section, key, "default");
            (void)document.ReadInteger(section, key, -7);
            (void)document.ReadFlag(section, key, true);
        }
    }
}

void Expect(bool same, const char* what, const std::string& section, const std::string& key) {
    if (!same) {
        std::fprintf(stderr, "stored and re-read documents differ: %s [%s] %s\n", what,
                     section.c_str(), key.c_str());
        std::abort();
    }
}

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

    // The input's last byte picks the section and key to write, its tail is
    // the value: existing names take the replacing path, new ones appending.
    const unsigned choice = size == 0 ? 0 : data[size - 1];
    const std::string section = names.sections[choice % names.sections.size()];
    const std::string key = names.keys[(choice / 7) % names.keys.size()];
    const std::string value(input.substr(size - std::min<std::size_t>(size, 40)));
    names.sections.push_back(section + "new");
    names.keys.push_back(key + "new");

    IniDocument stored = IniDocument::Open(copy.string());
    stored.WriteText(section, key, value);
    if (choice % 3 == 0) {
        stored.WriteInteger(section + "new", key + "new", static_cast<std::int32_t>(choice) - 128);
    }
    stored.Flush();
    const IniDocument reread = IniDocument::Open(copy.string());
    ExpectSameAnswers(stored, reread, names);
    return 0;
}
