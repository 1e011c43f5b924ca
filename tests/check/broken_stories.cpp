#include "check/broken_stories.h"

#include <QBuffer>
#include <QImage>

std::string PictureBytes(const char* format) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes.toStdString();
}

void WriteBrokenStory(const BrokenStory& story, const TempFolder& folder) {
    folder.Write("game.ini", story.story);
    for (const auto& [name, bytes] : story.media) {
        folder.Write(name, bytes == "PNG" ? PictureBytes("png") : bytes);
    }
}

namespace {

const std::string kEnd = "[dialog1]\nmessage=the end\n";

}  // namespace

const std::vector<BrokenStory>& BrokenStories() {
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
                    "game.ini:2: note: firstAnswer leads nowhere: firstDirection is 0 "
                    "[answer-leads-nowhere]\n"},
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
                    "game.ini:3: error: pictures/p.jpg cannot be shown: Wrong image format "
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
    return stories;
}
