/*
 * Reads the story file in huge pages, renumbers its dialogs in file or reading order, and reports
 * the renumbering's findings to err before deciding anything. A refused renumbering returns 1 and
 * writes nothing. An unchanged story, or one renumbered without --in-place, has its bytes printed
 * to out. With --in-place, a changed story is stored atomically. After a change, the folder's save
 * has its currentDialog followed to the new number: it is rewritten only in place, and otherwise
 * err says what it would become.
 */
#include "check/edit/renumber_command.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "check/edit/file_order.h"
#include "check/edit/reading_order.h"
#include "check/report.h"
#include "check/terminal_text.h"
#include "story/atomic_file.h"
#include "story/file_io.h"
#include "story/file_pages.h"
#include "story/huge_pages.h"
#include "story/ini_document.h"
#include "story/ini_integer.h"
#include "story/story_loader.h"

namespace {

constexpr const char* kSaveFileName = "save.ini";
constexpr const char* kSaveSection = "save";
constexpr const char* kSaveDialogKey = "currentDialog";

// Joins name to folder with one slash between them: "story" and "story/" both give
// "story/save.ini", and an empty folder gives the name alone.
std::string Beside(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The story file's bytes, with the reader's refusals, in huge pages: a large
// story then costs a few page faults instead of one for every 4 KiB.
HugePageBytes ReadStoryBytes(const std::string& path) {
    const std::optional<OpenedFile> opened = OpenWholeFile(path, kIniSizeLimit, FileEntry::AnyFile);
    return ReadInHugePages(*opened, path, kIniSizeLimit);
}

// The story folder's own save (the author's test save) follows its dialog to
// the new number.
void RenumberSave(const std::string& folder, const DialogRenumbering& renumbering, bool inPlace,
                  std::ostream& err) {
    const std::string path = Beside(folder, kSaveFileName);
    std::error_code error;
    // The error code keeps the check from throwing, so a save that is missing, is not a regular
    // file, or cannot be checked is left alone.
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    IniDocument save = IniDocument::Open(path);
    const std::optional<std::int32_t> saved =
        ConvertInteger(save.ReadText(kSaveSection, kSaveDialogKey, {}));
    // A save without a currentDialog that reads as an integer is left untouched.
    if (!saved) {
        return;
    }
    // applied maps each dialog's old number to its new one, so a number it lacks names no dialog
    // of the story.
    const auto found = renumbering.applied.find(*saved);
    if (found == renumbering.applied.end()) {
        err << kSaveFileName << ": its currentDialog " << *saved
            << " names no dialog of the story; it is left as it is\n";
        return;
    }
    // A dialog that kept its number needs no write.
    if (found->second == *saved) {
        return;
    }
    if (!inPlace) {
        err << kSaveFileName << ": its currentDialog " << *saved << " would become "
            << found->second << "; --in-place rewrites it with the story\n";
        return;
    }
    // By this point the story is already stored, so a failed save write is rethrown with the exact
    // edit to make by hand.
    try {
        save.WriteInteger(kSaveSection, kSaveDialogKey, found->second);
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error(std::string("the story is renumbered, but ") + kSaveFileName +
                                 " is not: " + failure.what() + "; set its currentDialog from " +
                                 std::to_string(*saved) + " to " + std::to_string(found->second));
    }
    err << kSaveFileName << ": currentDialog " << *saved << " is now " << found->second << '\n';
}

}  // namespace

int RunRenumber(const std::string& storyFolder, const std::string& shownFile,
                const RenumberRequest& request, std::ostream& out, std::ostream& err) {
    const std::string path = Beside(storyFolder, kStoryFileName);
    const HugePageBytes bytes = ReadStoryBytes(path);
    // Both orders read the same bytes; only the numbering rule differs.
    const DialogRenumbering renumbering = request.order == RenumberOrder::Reading
                                              ? RenumberInReadingOrder(bytes.View())
                                              : RenumberInFileOrder(bytes.View());
    WriteTextReport(renumbering.findings, shownFile, err);
    if (renumbering.Refused()) {
        err << "nothing was renumbered and nothing written: "
            << SummaryLine(CountFindings(renumbering.findings)) << '\n';
        return 1;
    }
    // Even when nothing changes, the bytes still go to out without --in-place, so output piped to
    // a file still holds the story.
    if (!renumbering.Changed()) {
        err << "nothing to renumber: the " << renumbering.dialogs
            << (renumbering.dialogs == 1 ? " dialog is" : " dialogs are") << " already numbered in "
            << (request.order == RenumberOrder::Reading ? "reading" : "file") << " order; "
            << TerminalText(shownFile) << " is left untouched\n";
        if (!request.inPlace) {
            out << *renumbering.bytes;
        }
        return 0;
    }
    if (request.inPlace) {
        // The story is stored before RenumberSave runs, and the save's failure message relies on
        // that order.
        StoreFileAtomically(path, *renumbering.bytes);
        err << RenumberingSummary(renumbering) << " in " << TerminalText(shownFile) << '\n';
    } else {
        out << *renumbering.bytes;
        // Flushing out makes the whole story reach standard output before the summary and the
        // save's messages go to err.
        out.flush();
        err << RenumberingSummary(renumbering) << '\n';
    }
    // RenumberSave runs in both branches, but without --in-place it only reports.
    RenumberSave(storyFolder, renumbering, request.inPlace, err);
    return 0;
}
