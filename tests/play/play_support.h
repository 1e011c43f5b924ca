/*
 * Gives the playthrough tests shared helpers. Play runs RunPlaythroughs on a story folder with
 * captured out and err streams and returns them with the status. ScriptOptions builds options for
 * one script. FileBytes reads a file whole, and MakeDemoCopy prepares the demo story with its
 * media.
 */
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "check/playthrough.h"
#include "support/temp_folder.h"

// What one call of RunPlaythroughs gave.
struct PlayResult {
    // Stays -1 only until Play stores the returned status.
    int status = -1;
    std::string out;
    std::string err;
};

inline PlayResult Play(const std::filesystem::path& story, const PlaythroughOptions& options) {
    std::ostringstream out;
    std::ostringstream err;
    PlayResult result;
    result.status = RunPlaythroughs(story.string(), options, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

inline PlaythroughOptions ScriptOptions(const std::filesystem::path& script) {
    PlaythroughOptions options;
    options.scripts.push_back(script.string());
    return options;
}

// Binary mode keeps CR LF intact for byte comparisons; a file that cannot be opened yields an
// empty string.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The demo story with its media, made once into a temporary folder.
inline void MakeDemoCopy(const TempFolder& folder) {
    std::filesystem::copy_file(std::filesystem::path(DEMO_FOLDER) / "game.ini",
                               folder.Path() / "game.ini");
    QProcess media;
    media.start(QStringLiteral(DEMO_MEDIA_PROGRAM),
                {QString::fromStdString(folder.Path().string())});
    // Waits up to 120000 ms, two minutes. A failed ASSERT returns only from this function, so the
    // calling test keeps running unless it checks for a fatal failure.
    ASSERT_TRUE(media.waitForFinished(120000));
    ASSERT_EQ(media.exitCode(), 0) << media.readAllStandardError().toStdString();
}
