/*
 * Builds the tables of small stories, each paired with the exact report it is expected to draw. A
 * BrokenStory holds a name, the text of game.ini, its media files as path and content pairs, and
 * the expected report. That report has one "game.ini:line: severity: message [code]" line per
 * finding, and is empty when the story draws none. WriteBrokenStory lays a story out in a
 * TempFolder, turning the content "PNG" into real picture bytes from PictureBytes. OneFaultEach
 * and WhatTheAuthorMeant each build their list once in a function-local static, and BrokenStories
 * joins copies of both into one vector.
 */
#include "check/broken_stories.h"

#include <QBuffer>
#include <QImage>

// Encodes a small picture in the named Qt image format and returns the encoded bytes, so a media
// file holds content that really is that format. PictureUnreadable depends on this: its .jpg file
// holds these PNG bytes, and the expected report names the content as a PNG picture while the
// player goes by the extension.
std::string PictureBytes(const char* format) {
    // A QImage made with only a size and format leaves its pixels uninitialized, so it is filled
    // before saving.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // bytes is declared before buffer because the buffer writes into it; the buffer is destroyed
    // first and never outlives it.
    QByteArray bytes;
    // QBuffer presents the byte array as a QIODevice, so QImage::save writes into memory instead
    // of into a file.
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before save can write anything into it.
    buffer.open(QIODevice::WriteOnly);
    // The format string, such as "png", chooses the encoder that save uses.
    picture.save(&buffer, format);
    // The copy goes by the array's size, so any zero bytes in the encoded data are kept.
    return bytes.toStdString();
}

// Writes game.ini and each media file of the story into folder. Media paths already carry their
// subfolder, such as pictures/p.png, music/a.wav, or the nested pictures/more/x.png.
void WriteBrokenStory(const BrokenStory& story, const TempFolder& folder) {
    // The story text is passed on as it stands, with \r line ends and non-UTF-8 bytes included,
    // since several rows test exactly those bytes.
    folder.Write("game.ini", story.story);
    // A story with an empty media list writes only game.ini.
    for (const auto& [name, bytes] : story.media) {
        // Only content that is exactly "PNG" becomes an encoded picture; any other content, such
        // as "RIFF", a shell script or an empty string, is written byte for byte.
        folder.Write(name, bytes == "PNG" ? PictureBytes("png") : bytes);
    }
}

namespace {

const std::string kEnd = "[dialog1]\nmessage=the end\n";

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for every caller.
const std::vector<BrokenStory>& OneFaultEach() {
    static const std::vector<BrokenStory> stories = {

        BrokenStory{
            "CleanStory",
            "[dialog0]\nmessage=a\nfirstAnswer=1. on\nfirstDirection=1\nimage=p.png\n" + kEnd,
            {{"pictures/p.png", "PNG"}},
            ""},
        BrokenStory{"NoDialog0",
                    "; only this\n[dialog1]\nmessage=a\n",
                    {},
                    "game.ini:1: error: there is no [dialog0] with keys: the story is empty "
                    "[no-dialog0]\n"
                    "game.ini:2: warning: [dialog1] is never read: dialog 0 is missing, and the "
                    "story ends there [unread-after-gap]\n"},
        BrokenStory{"UnreadAfterGap",
                    "[dialog0]\nmessage=a\n\n[dialog2]\nmessage=b\n",
                    {},
                    "game.ini:4: warning: [dialog2] is never read: dialog 1 is missing, and the "
                    "story ends there [unread-after-gap]\n"},
        BrokenStory{"EmptySectionEndsTheStory",
                    "[dialog0]\nmessage=a\n[dialog1]\n; to do\n",
                    {},
                    "game.ini:3: warning: [dialog1] holds no keys, so the story ends before it "
                    "[unread-after-gap]\n"},
        BrokenStory{"DuplicateSection",
                    "[dialog0]\nmessage=a\n[Dialog0]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [Dialog0] is written again and never read; the first "
                    "one is at line 1 [duplicate-section]\n"},
        BrokenStory{"DuplicateKey",
                    "[dialog0]\nmessage=a\nMESSAGE=b\n",
                    {},
                    "game.ini:3: warning: MESSAGE is written again in [dialog0] and never read; "
                    "the first one, at line 2, counts [duplicate-key]\n"},
        BrokenStory{"UnknownKey",
                    "[dialog0]\nmessage=a\nfirstDirecton=1\n",
                    {},
                    "game.ini:3: warning: firstDirecton is not a dialog key and is never read; "
                    "did you mean firstDirection? [unknown-key]\n"},
        BrokenStory{"UnknownKeyFarFromAll",
                    "[dialog0]\nmessage=a\nauthor=me\n",
                    {},
                    "game.ini:3: warning: author is not a dialog key and is never read "
                    "[unknown-key]\n"},
        BrokenStory{"KeyBeforeSection",
                    "message=a\n[dialog0]\nmessage=b\n",
                    {},
                    "game.ini:1: warning: this line stands above the first section header and "
                    "is never read [key-before-section]\n"},
        BrokenStory{"KeyInTheLeadingComment",
                    "; notes\nmessage=a\n[dialog0]\nmessage=b\n",
                    {},
                    "game.ini:2: warning: this line stands above the first section header and "
                    "is never read [key-before-section]\n"},
        BrokenStory{"NotAHeader",
                    "[dialog0]\nmessage=a\n[dialog1] ; next\nmessage=b\n",
                    {},
                    "game.ini:3: warning: text follows the closing \"]\", so this line is no "
                    "section header; what follows it belongs to the section above "
                    "[not-a-header]\n"
                    "game.ini:4: warning: message is written again in [dialog0] and never read; "
                    "the first one, at line 2, counts [duplicate-key]\n"},
        BrokenStory{"DirectionNotNumber",
                    "[dialog0]\nmessage=a\nfirstAnswer=go\nfirstDirection=one\n" + kEnd,
                    {},
                    "game.ini:4: error: firstDirection \"one\" is not a number, so it reads as 0 "
                    "and the answer leads nowhere [direction-not-number]\n"
                    "game.ini:5: warning: dialog 1 is never reached: no chain of answers leads "
                    "to it from dialog 0 [unreachable]\n"},
        BrokenStory{"DirectionOutside",
                    "[dialog0]\nsecondAnswer=go\nsecondDirection=17\n",
                    {},
                    "game.ini:3: error: secondDirection leads to dialog 17, which is not in the "
                    "story [direction-outside]\n"},
        BrokenStory{"DirectionNegative",
                    "[dialog0]\nthirdAnswer=go\nthirdDirection=-1\n",
                    {},
                    "game.ini:3: error: thirdDirection leads to dialog -1, which is not in the "
                    "story [direction-outside]\n"},
        BrokenStory{"DirectionWithoutAnswer",
                    "[dialog0]\nmessage=a\nfourthDirection=1\n" + kEnd,
                    {},
                    "game.ini:3: warning: fourthDirection leads to dialog 1, but fourthAnswer is "
                    "empty, so the reader never sees this answer [direction-without-answer]\n"},
        BrokenStory{"AnswerLeadsNowhere",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=0\n",
                    {},
                    "game.ini:2: note: firstAnswer leads nowhere: firstDirection is 0; this "
                    "dialog is an ending, which a reader leaves only by typing restart "
                    "[answer-leads-nowhere]\n"},
        BrokenStory{"AnswerLeadsNowhereBesideOthers",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=1\nsecondAnswer=stay\n" + kEnd,
                    {},
                    "game.ini:4: note: secondAnswer leads nowhere: there is no secondDirection; "
                    "choosing it does nothing [answer-leads-nowhere]\n"},
        BrokenStory{"Unreachable",
                    "[dialog0]\nmessage=a\n" + kEnd,
                    {},
                    "game.ini:3: warning: dialog 1 is never reached: no chain of answers leads "
                    "to it from dialog 0 [unreachable]\n"},
        BrokenStory{"Trapped",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=1\n"
                    "[dialog1]\nfirstAnswer=on\nfirstDirection=2\n"
                    "[dialog2]\nfirstAnswer=back\nfirstDirection=1\n",
                    {},
                    "game.ini:1: warning: dialog 0 never reaches an ending: from here only "
                    "restart leaves [trapped]\n"
                    "game.ini:4: warning: dialog 1 never reaches an ending: from here only "
                    "restart leaves [trapped]\n"
                    "game.ini:7: warning: dialog 2 never reaches an ending: from here only "
                    "restart leaves [trapped]\n"},
        BrokenStory{"FlagWordTrue",
                    "[dialog0]\nmessage=a\nprevMusicStop = true\n",
                    {},
                    "game.ini:3: warning: prevMusicStop \"true\" reads as 0: only a value "
                    "beginning with 1 stops the music [flag-value]\n"},
        BrokenStory{"FlagNumberTwo",
                    "[dialog0]\nmessage=a\nprevMusicStop = 2\n",
                    {},
                    "game.ini:3: warning: prevMusicStop \"2\" reads as 0: only a value "
                    "beginning with 1 stops the music [flag-value]\n"},
        BrokenStory{"MissingMedia",
                    "[dialog0]\nmessage=a\nmusic=theme.ogg\n",
                    {},
                    "game.ini:3: error: music/theme.ogg does not exist; the player would show "
                    "\"File theme.ogg not found!\" [missing-media]\n"},
        BrokenStory{"MediaOutsideFolder",
                    "[dialog0]\nmessage=a\nimage=../p.png\n",
                    {{"p.png", "PNG"}},
                    "game.ini:3: error: image \"../p.png\" leaves the folder pictures, holds a "
                    "NUL or is not UTF-8; the player treats it as missing "
                    "[media-outside-folder]\n"},
        BrokenStory{"PictureExtension",
                    "[dialog0]\nmessage=a\nimage=p.webp\n",
                    {{"pictures/p.webp", "PNG"}},
                    "game.ini:3: error: image \"p.webp\" has the extension .webp, which is none "
                    "of png, xpm, bmp, cur, ico, icns, jpeg, jpg, jpe, jfif, tif, tiff, gif, pbm, "
                    "pgm and ppm [picture-extension]\n"},
        BrokenStory{"PictureUnreadable",
                    "[dialog0]\nmessage=a\nimage=p.jpg\n",
                    {{"pictures/p.jpg", "PNG"}},
                    "game.ini:3: error: pictures/p.jpg cannot be shown: Wrong image format; the "
                    "file holds a PNG picture; the player decides by the extension .jpg "
                    "[picture-unreadable]\n"},
        BrokenStory{"MusicName",
                    "[dialog0]\nmessage=a\nmusic=a\"b.wav\n",
                    {{"music/a\"b.wav", "RIFF"}},
                    "game.ini:3: error: music \"a\"b.wav\" is never played: a music name must "
                    "not hold a double quote [music-name]\n"},
        BrokenStory{"VideoNotVideo",
                    "[dialog0]\nmessage=a\nvideo=intro.mp4\n",
                    {{"video/intro.mp4", "#!/bin/sh\necho hello\n"}},
                    "game.ini:3: error: video/intro.mp4 is not a video by its content; the "
                    "player refuses to open it [video-not-video]\n"},
        BrokenStory{"TextEncoding",
                    "[dialog0]\nmessage=caf\xE9\n",
                    {},
                    "game.ini:2: warning: message holds bytes that are not UTF-8; they show as "
                    "\"?\" [text-encoding]\n"},
        BrokenStory{"TextEncodingOfOneAnswer",
                    "[dialog0]\n; caf\xE9\nmessage=caf\xC3\xA9\nfirstAnswer=1. caf\xE9\n"
                    "firstDirection=1\n" +
                        kEnd,
                    {},
                    "game.ini:4: warning: firstAnswer holds bytes that are not UTF-8; they show "
                    "as \"?\" [text-encoding]\n"},
        BrokenStory{"CrLfLines",
                    "[dialog0]\r\nmessage=a\r\n\r\nfirstDirecton=1\r\n",
                    {},
                    "game.ini:4: warning: firstDirecton is not a dialog key and is never read; "
                    "did you mean firstDirection? [unknown-key]\n"},
        BrokenStory{"LoneCrLines",
                    "[dialog0]\rmessage=a\r\rfirstDirecton=1",
                    {},
                    "game.ini:4: warning: firstDirecton is not a dialog key and is never read; "
                    "did you mean firstDirection? [unknown-key]\n"},
        BrokenStory{"LineFeedThenReturnIsTwoLines",
                    "[dialog0]\n\rmessage=a\nfirstDirecton=1",
                    {},
                    "game.ini:4: warning: firstDirecton is not a dialog key and is never read; "
                    "did you mean firstDirection? [unknown-key]\n"}};
    // Several rows draw more than one finding from one fault. A direction that is not a number
    // reads as 0, which also leaves dialog 1 unreached. A header with text after its bracket stays
    // in [dialog0], so the message below it becomes a duplicate key. In Trapped, each of the three
    // dialogs that cannot reach an ending is reported on its own header line.
    return stories;
}

// Lines the reader ignores, headers it does not take for dialogs, values it
// shows otherwise than written, numbers the reader does not type, files no
// dialog names, and the messages that say how to write what was meant.
const std::vector<BrokenStory>& WhatTheAuthorMeant() {
    // Built once and kept, like OneFaultEach. A direction to a misnamed, gapped or empty dialog
    // draws an error that points at the header that was meant, and that header also draws its own
    // warning. Rows named IsFine, as well as OtherSectionsAreNoDialogs, expect an empty report:
    // they mark text the checker must leave alone, such as free text in a non-dialog section or an
    // apostrophe inside a word.
    static const std::vector<BrokenStory> stories = {

        BrokenStory{"MessageContinuedOnTheNextLines",
                    "[dialog0]\nmessage=It was dark\nand cold.\n\nSo cold.\n",
                    {},
                    "game.ini:3: warning: the reader ignores this line: it looks like a "
                    "continuation of message on line 2: a value never continues on the next line "
                    "[line-not-read]\n"
                    "game.ini:5: warning: the reader ignores this line: it looks like a "
                    "continuation of message on line 2: a value never continues on the next line "
                    "[line-not-read]\n"},
        BrokenStory{"KeyWrittenWithAColon",
                    "[dialog0]\nmessage=a\nthirdAnswer : Order a coffee\n",
                    {},
                    "game.ini:3: warning: the reader ignores this line: it looks like thirdAnswer "
                    "written with ':' instead of '=' [line-not-read]\n"},
        BrokenStory{"KeyWithoutItsEquals",
                    "[dialog0]\nmessage Hello\n",
                    {},
                    "game.ini:2: warning: the reader ignores this line: it looks like message "
                    "without its '=' [line-not-read]\n"},
        BrokenStory{"NoKeyBeforeTheEquals",
                    "[dialog0]\nmessage=a\n; then\n= b\n",
                    {},
                    "game.ini:4: warning: the reader ignores this line: it has no key before its "
                    "\"=\" [line-not-read]\n"},
        BrokenStory{"TextPastedAlone",
                    "[dialog0]\n; pasted:\nThe door opens.\n",
                    {},
                    "game.ini:3: warning: the reader ignores this line: it is neither a key (key "
                    "= value), a comment nor a section header [line-not-read]\n"},
        BrokenStory{"FreeTextOutsideDialogsIsFine",
                    "[notes]\nwrite the ending\n[dialog0]\nmessage=a\n",
                    {},
                    ""},
        BrokenStory{"BlankInsideTheBrackets",
                    "[dialog0]\nmessage=a\n[ dialog1]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [ dialog1] is not read as a dialog: blanks inside the "
                    "brackets belong to the name; write [dialog1] for dialog 1 "
                    "[misnamed-dialog]\n"},
        BrokenStory{"BlankBeforeTheNumber",
                    "[dialog0]\nmessage=a\n[Dialog 1]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [Dialog 1] is not read as a dialog: no blank may stand "
                    "between dialog and its number; write [dialog1] for dialog 1 "
                    "[misnamed-dialog]\n"},
        BrokenStory{"LeadingZeros",
                    "[dialog0]\nmessage=a\n[dialog03]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [dialog03] is not read as a dialog: a dialog number has "
                    "no leading zeros; write [dialog3] for dialog 3 [misnamed-dialog]\n"},
        BrokenStory{"SignBeforeTheNumber",
                    "[dialog0]\nmessage=a\n[dialog+1]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [dialog+1] is not read as a dialog: a dialog number has "
                    "no sign; write [dialog1] for dialog 1 [misnamed-dialog]\n"},
        BrokenStory{"NearSpelling",
                    "[dialog0]\nmessage=a\n[dialgo5]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [dialgo5] is not read as a dialog: a dialog section is "
                    "named dialog and its number; write [dialog5] for dialog 5 "
                    "[misnamed-dialog]\n"},
        BrokenStory{"LetterAfterTheNumber",
                    "[dialog0]\nmessage=a\n[dialog5a]\nmessage=b\n",
                    {},
                    "game.ini:3: warning: [dialog5a] is not read as a dialog: nothing may follow "
                    "the number; write [dialog5] for dialog 5 [misnamed-dialog]\n"},
        BrokenStory{"OtherSectionsAreNoDialogs",
                    "[dialog0]\nmessage=a\n[dialogs]\nx=1\n[notes 2]\nx=1\n[chapter1]\nx=1\n",
                    {},
                    ""},
        BrokenStory{"DirectionToAMisnamedDialog",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=1\n[Dialog 1]\nmessage=b\n",
                    {},
                    "game.ini:3: error: firstDirection leads to dialog 1, which is not in the "
                    "story; the header at line 4 is meant as dialog 1 but is not read as one "
                    "[direction-outside]\n"
                    "game.ini:4: warning: [Dialog 1] is not read as a dialog: no blank may stand "
                    "between dialog and its number; write [dialog1] for dialog 1 "
                    "[misnamed-dialog]\n"},
        BrokenStory{"DirectionPastAGap",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=2\n[dialog2]\nmessage=b\n",
                    {},
                    "game.ini:3: error: firstDirection leads to dialog 2, which is not in the "
                    "story; dialog 2 is written at line 4 but never read: dialog 1 is missing "
                    "[direction-outside]\n"
                    "game.ini:4: warning: [dialog2] is never read: dialog 1 is missing, and the "
                    "story ends there [unread-after-gap]\n"},
        BrokenStory{"DirectionToAnEmptySection",
                    "[dialog0]\nfirstAnswer=go\nfirstDirection=1\n[dialog1]\n",
                    {},
                    "game.ini:3: error: firstDirection leads to dialog 1, which is not in the "
                    "story; [dialog1] at line 4 holds no keys [direction-outside]\n"
                    "game.ini:4: warning: [dialog1] holds no keys, so the story ends before it "
                    "[unread-after-gap]\n"},
        BrokenStory{"QuotesOfTwoQuotations",
                    "[dialog0]\nmessage = \"Go,\" he said, \"now.\"\n",
                    {},
                    "game.ini:2: warning: message begins and ends with \" and holds it inside "
                    "too: the reader takes off the outer pair and shows Go,\" he said, \"now. "
                    "[quotes-removed]\n"},
        BrokenStory{"ApostrophesOfTwoQuotations",
                    "[dialog0]\nmessage='Hi,' she said, 'bye.'\n",
                    {},
                    "game.ini:2: warning: message begins and ends with ' and holds it inside too: "
                    "the reader takes off the outer pair and shows Hi,' she said, 'bye. "
                    "[quotes-removed]\n"},
        BrokenStory{"ApostropheInAWordIsFine", "[dialog0]\nmessage='It's late'\n", {}, ""},
        BrokenStory{"QuotationInsideQuotesIsFine",
                    "[dialog0]\nmessage=\"A sign says: \"Closed\"\"\n",
                    {},
                    ""},
        BrokenStory{"AnswerNumberNotItsPlace",
                    "[dialog0]\nmessage=a\nfirstAnswer=1. Go\nfirstDirection=1\n"
                    "secondAnswer=1) Stay\nsecondDirection=1\nthirdAnswer=2 - Wait\n"
                    "thirdDirection=1\nfourthAnswer=3.5 miles on\nfourthDirection=1\n" +
                        kEnd,
                    {},
                    "game.ini:5: note: secondAnswer begins with 1), but the reader types 2 to "
                    "choose it [answer-number]\n"
                    "game.ini:7: note: thirdAnswer begins with 2 -, but the reader types 3 to "
                    "choose it [answer-number]\n"},
        BrokenStory{"UnusedMedia",
                    "[dialog0]\nmessage=a\nimage=p.png\n",
                    {{"pictures/p.png", "PNG"},
                     {"pictures/old.png", "PNG"},
                     {"pictures/more/x.png", "PNG"},
                     {"music/a.wav", "RIFF"},
                     {"video/.gitkeep", ""}},
                    "game.ini:1: note: pictures/old.png is named by no dialog [unused-media]\n"
                    "game.ini:1: note: music/a.wav is named by no dialog [unused-media]\n"},
        BrokenStory{"AFifthAnswer",
                    "[dialog0]\nmessage=a\nfifthAnswer=x\nFifthDirection=1\n",
                    {},
                    "game.ini:3: warning: fifthAnswer is not a dialog key and is never read: a "
                    "dialog has four answers, firstAnswer to fourthAnswer [unknown-key]\n"
                    "game.ini:4: warning: FifthDirection is not a dialog key and is never read: a "
                    "dialog has four answers, firstDirection to fourthDirection [unknown-key]\n"},
        BrokenStory{"MediaInOtherLetterCase",
                    "[dialog0]\nmessage=a\nimage=room.png\n",
                    {{"pictures/Room.png", "PNG"}},
                    "game.ini:1: note: pictures/Room.png is named by no dialog [unused-media]\n"
                    "game.ini:3: error: pictures/room.png does not exist; the player would show "
                    "\"File room.png not found!\"; the folder holds Room.png, in other letter "
                    "case [missing-media]\n"},
        BrokenStory{"MediaWithAnotherExtension",
                    "[dialog0]\nmessage=a\nmusic=sea/theme.ogg\n",
                    {{"music/sea/theme.wav", "RIFF"}},
                    "game.ini:3: error: music/sea/theme.ogg does not exist; the player would "
                    "show \"File sea/theme.ogg not found!\"; the folder holds sea/theme.wav, with "
                    "another extension [missing-media]\n"},
        BrokenStory{"MediaATypoAway",
                    "[dialog0]\nmessage=a\nimage=harbor.png\n",
                    {{"pictures/harbour.png", "PNG"}},
                    "game.ini:1: note: pictures/harbour.png is named by no dialog "
                    "[unused-media]\n"
                    "game.ini:3: error: pictures/harbor.png does not exist; the player would show "
                    "\"File harbor.png not found!\"; did you mean harbour.png? "
                    "[missing-media]\n"},
        BrokenStory{"MediaNamedWithItsFolder",
                    "[dialog0]\nmessage=a\nimage=pictures/p.png\n",
                    {{"pictures/p.png", "PNG"}},
                    "game.ini:1: note: pictures/p.png is named by no dialog [unused-media]\n"
                    "game.ini:3: error: pictures/pictures/p.png does not exist; the player would "
                    "show \"File pictures/p.png not found!\"; names are relative to pictures/, so "
                    "write p.png [missing-media]\n"}};
    return stories;
}

// Returns a fresh vector holding OneFaultEach's stories followed by WhatTheAuthorMeant's, in the
// order each list defines.
std::vector<BrokenStory> BrokenStories() {
    // A copy, so appending to it leaves the cached OneFaultEach list unchanged.
    std::vector<BrokenStory> stories = OneFaultEach();
    // begin() and end() both come from the same static vector because WhatTheAuthorMeant returns a
    // reference; a by-value return would pair iterators of two different temporaries.
    stories.insert(stories.end(), WhatTheAuthorMeant().begin(), WhatTheAuthorMeant().end());
    // Returned by value, so each call yields its own combined list, which the caller may change
    // without touching the cached tables.
    return stories;
}
