/*
 * Checks self-voicing with a recording speaker that stands in for speech, so each test can
 * compare, in order, what the player asked to say and to stop. The form's replies go to
 * SelfVoicing, which reads them, and its hook on the command input stops the reading when a
 * command is typed. The cases cover the first dialog when the window shows, each kind of command
 * reply, a missing picture and Cyrillic text read in Russian, plus the letter-based language
 * guess.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/self_voicing.h"
#include "app/speaker.h"
#include "commands/command_interpreter.h"
#include "support/table_rows.h"
#include "support/window_rig.h"

namespace {

// Writes down what it is asked to say and to stop, in order.
class RecordingSpeaker : public Speaker {
  public:
    // Each request becomes one line in said, with the voice named by its language code, or default
    // for AnyLanguage; Russian text, for example, gives "say ru: ...".
    void Say(const QString& text, QLocale::Language language) override {
        const QString voice = language == QLocale::AnyLanguage ? QStringLiteral("default")
                                                               : QLocale::languageToCode(language);
        said.push_back("say " + voice.toStdString() + ": " + text.toStdString());
    }
    void Stop() override { said.push_back("stop"); }

    // Drops the stop entries so a test compares only what was read; an empty result means nothing
    // was read.
    std::vector<std::string> Spoken() const {
        std::vector<std::string> spoken;
        for (const std::string& entry : said) {
            if (entry != "stop") {
                spoken.push_back(entry);
            }
        }
        return spoken;
    }

    std::vector<std::string> said;
};

// Dialog 0 leads to 1, 2 and 4, dialog 1's answer has direction 0 and leads nowhere, dialog 2
// names a picture that does not exist, and dialog 4 names one that does not decode.
constexpr const char* kStory =
    "[dialog0]\n"
    "message=Alpha at the crossroads.\n"
    "firstAnswer=1. North\nfirstDirection=1\n"
    "secondAnswer=2. Cellar\nsecondDirection=2\n"
    "thirdDirection=4\n"
    "[dialog1]\n"
    "message=Bravo at the well.\n"
    "firstAnswer=1. Nowhere\nfirstDirection=0\n"
    "[dialog2]\n"
    "message=Charlie in the cellar.\nimage=missing.png\n"
    "[dialog3]\n"
    "message=Путь на север.\n"
    "firstAnswer=1. Назад\n"
    "[dialog4]\n"
    "message=Echo: the box.\nimage=broken.png\n";

// Dialog 0 is read as its message, a blank line, then the answer texts; thirdDirection has no
// answer text and adds nothing.
constexpr const char* kFirstDialog = "say default: Alpha at the crossroads.\n\n1. North\n2. Cellar";

class SpokenRepliesTest : public testing::Test, public WindowRig {
  protected:
    void StartSpeaking(const std::string& story) {
        folder.WorkIn();
        folder.Write("game.ini", story);
        folder.Write("pictures/broken.png", "not a picture");
        form = std::make_unique<TmainForm>(device, launcher, errors, [this] { ++terminations; });
        // Both hooks are in place before FormCreate and show, when the first dialog gets read.
        form->Replies().Listen([this](const QString& reply) { voicing.Read(reply); });
        voicing.StopOnKeysOf(Input());
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    RecordingSpeaker speaker;
    SelfVoicing voicing{speaker};
};

TEST_F(SpokenRepliesTest, FirstDialogIsReadWhenTheWindowShowsAndOnlyThen) {
    StartSpeaking(kStory);
    EXPECT_EQ(speaker.said, (std::vector<std::string>{"stop", kFirstDialog}));
    form->hide();
    form->show();
    EXPECT_EQ(speaker.Spoken().size(), 1U) << "shown again, nothing is read again";
}

struct CommandsRow {
    const char* name;
    std::vector<const char*> commands;
    // What is read after the last command; empty when nothing is.
    std::vector<std::string> spoken;
};

class SpokenCommandTest : public SpokenRepliesTest,
                          public testing::WithParamInterface<CommandsRow> {};

TEST_P(SpokenCommandTest, ReadsWhatTheLastCommandAdded) {
    StartSpeaking(kStory);
    for (const char* command : GetParam().commands) {
        // Cleared before each command, so said ends up holding only what the last command caused.
        speaker.said.clear();
        Command(QString::fromUtf8(command));
    }
    EXPECT_EQ(speaker.Spoken(), GetParam().spoken);
    ASSERT_FALSE(speaker.said.empty());
    EXPECT_EQ(speaker.said.front(), "stop") << "the first key of a command stops the reading";
    ExpectNoErrorBox();
}

// Help is read trimmed and with CRLF turned into LF, so the expected text is derived from
// kHelpText the same way.
const std::string kHelpSpoken =
    "say default: " + QString::fromUtf8(kHelpText).trimmed().replace("\r\n", "\n").toStdString();

INSTANTIATE_TEST_SUITE_P(
    Commands, SpokenCommandTest,
    testing::Values(
        CommandsRow{"an answer reads the new dialog",
                    {"1"},
                    {"say default: Bravo at the well.\n\n1. Nowhere"}},
        CommandsRow{"help reads the help text", {"help"}, {kHelpSpoken}},
        CommandsRow{"help twice reads it twice", {"help", "help"}, {kHelpSpoken}},
        CommandsRow{
            "an unknown word reads the error text",
            {"XYZZY"},
            {"say default: Incorrect command. Type correct comand or help to find out a list "
             "of available commands."}},
        CommandsRow{"an answer leading nowhere reads nothing", {"1", "1"}, {}},
        CommandsRow{"a missing picture is read before the message",
                    {"2"},
                    {"say default: File missing.png not found!\nCharlie in the cellar."}},
        CommandsRow{"restart reads the first dialog, not what was before",
                    {"1", "restart"},
                    {kFirstDialog}},
        CommandsRow{"clear reads the dialog again", {"clear"}, {kFirstDialog}},
        CommandsRow{"restart after a missing picture", {"2", "restart"}, {kFirstDialog}}),
    RowNamed{});

TEST_F(SpokenRepliesTest, CyrillicIsReadInRussian) {
    // The first start is thrown away; only the second, on a story whose only dialog is Cyrillic,
    // is checked.
    StartSpeaking(std::string(kStory) + "[dialog4]\n");
    std::string story = "[dialog0]\nmessage=Путь на север.\nfirstAnswer=1. Назад\n";
    form.reset();
    speaker.said.clear();
    StartSpeaking(story);
    EXPECT_EQ(speaker.Spoken(), (std::vector<std::string>{"say ru: Путь на север.\n\n1. Назад"}));
}

// Only the letters decide: Cyrillic gives Russian and Greek gives Greek, even with Latin words or
// digits beside them, while Latin letters, accented or not, and text without letters give
// AnyLanguage.
TEST(LanguageOfText, FollowsTheLettersOfTheText) {
    EXPECT_EQ(LanguageOfText(QString::fromUtf8("Hello, 1. Go")), QLocale::AnyLanguage);
    EXPECT_EQ(LanguageOfText(QString::fromUtf8("Привет, 1. Go")), QLocale::Russian);
    EXPECT_EQ(LanguageOfText(QString::fromUtf8("Καλημέρα")), QLocale::Greek);
    EXPECT_EQ(LanguageOfText(QString::fromUtf8("1, 2, 3 ... !")), QLocale::AnyLanguage);
    EXPECT_EQ(LanguageOfText(QString::fromUtf8("Clé chez Hélène")), QLocale::AnyLanguage);
}

}  // namespace
