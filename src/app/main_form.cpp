/*
 * Builds the main window and connects it to the player core. Keys in the input line pass through
 * inputTextKeyPress to player_.commands, and the core writes back through the Screen and InputLine
 * overrides. Every clearing and appended entry is also fed to replies_; its Finish runs after each
 * key, on the first show, and when the input line is cleared, and it hands the new text to the
 * screen reader. One FormCreate overload must give the game its dialogs, and WatchStory comes
 * after it. Entries are reshaped before insertion so that the text pane lays out only what is in
 * view.
 */
#include "app/main_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <limits>

#include "app/author_mode.h"
#include "app/story_at_start.h"
#include "app/text_conversion.h"
#include "app/typing_redirect.h"
#include "app/window_fonts.h"
#include "presentation/start_dialog.h"
#include "story/story_loader.h"

namespace {

constexpr int kClientWidth = 640;
// 646 = 400 for the picture + 6 for the splitter handle + 215 for the text pane + 25 for the input
// line.
constexpr int kClientHeight = 646;
constexpr int kMinimumClientHeight = 400;
constexpr int kPictureHeight = 400;
constexpr int kTextPaneHeight = 215;
constexpr int kInputHeight = 25;
constexpr int kSplitterHeight = 6;
constexpr int kSmallestPane = 30;

// Qt lays out a line that has no break opportunity by scanning the rest of
// its paragraph, once for every line it makes: a zero-width space after every
// 256 characters of such a run keeps a huge word linear, and does not show.
QString WithBreakOpportunities(const QString& text) {
    constexpr qsizetype kLongestRun = 256;
    QString result;
    // The reserve allows one extra character per 256 of text, the most the loop can add.
    result.reserve(text.size() + text.size() / kLongestRun);
    qsizetype run = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        result += c;
        // Whitespace resets the run, so a 600-character word gets a zero-width space after its
        // 256th and its 512th characters.
        run = c.isSpace() ? 0 : run + 1;
        // No break is put before a low surrogate or a combining mark, so a pair or a base with its
        // mark stays whole. The break then falls after the next character that is not joined.
        const bool joined =
            k + 1 < text.size() && (text[k + 1].isLowSurrogate() || text[k + 1].isMark());
        if (run >= kLongestRun && !joined) {
            result += QChar(0x200B);
            run = 0;
        }
    }
    return result;
}

QString WithLineBreaks(std::string_view entry) {
    QString text = WithBreakOpportunities(ToDisplayText(entry));
    // CR LF must be replaced before a lone CR; in the other order, each CR LF would become two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    // The pane lays out a whole paragraph whenever any of it shows, at about
    // half a second per megabyte: an entry longer than 64 KiB is cut into
    // paragraphs at the first blank after every 4 KiB, so that only what is in
    // view is laid out.
    constexpr qsizetype kHugeEntry = 64 * 1024;
    constexpr qsizetype kParagraph = 4 * 1024;
    // start marks the last line break, whether original or inserted. In a 70000-character entry
    // with no line breaks, the first space at index 4096 or later becomes one, and so on.
    if (text.size() > kHugeEntry) {
        qsizetype start = 0;
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (text[k] == u'\n') {
                start = k;
            } else if (k - start >= kParagraph && text[k] == u' ') {
                text[k] = u'\n';
                start = k;
            }
        }
    }
    return text;
}

}  // namespace

// Delegates with an empty list of first pictures.
TmainForm::TmainForm(MusicDevice& musicDevice, Launcher& launcher, ErrorReporter& errors,
                     std::function<void()> requestTermination)
    : TmainForm(musicDevice, launcher, errors, {}, std::move(requestTermination)) {}

TmainForm::TmainForm(MusicDevice& musicDevice, Launcher& launcher, ErrorReporter& errors,
                     const std::vector<QString>& firstPictures,
                     std::function<void()> requestTermination)
    : QWidget(nullptr),
      errors_(errors),
      player_(*this, *this, musicDevice, launcher,
              requestTermination ? std::move(requestTermination)
                                 : std::function<void()>([] { QCoreApplication::quit(); })) {
    // The window is first shown at its design size, where the pane is as
    // wide as the window and kPictureHeight high.
    predictions_.Predict(firstPictures, QSize(kClientWidth, kPictureHeight));
    // Prediction starts before the controls are built, so the decoding overlaps the building.
    BuildControls();
}

TmainForm::~TmainForm() = default;

void TmainForm::BuildControls() {
    setWindowTitle(QStringLiteral("Quillmere v1.0"));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kMinimumClientHeight);

    inputText = new CommandLineEdit(this);
    gameScreen = new PicturePane;
    outputText = new QPlainTextEdit;
    Splitter1 = new QSplitter(Qt::Vertical, this);

    inputText->setFont(CourierNew(15));
    inputText->setFixedHeight(kInputHeight);
    // Raises QLineEdit's default maximum length, so a long command is not cut short.
    inputText->setMaxLength(std::numeric_limits<int>::max());
    inputText->setFocusPolicy(Qt::StrongFocus);
    inputText->onCharacter = [this](char32_t key) {
        try {
            inputTextKeyPress(key);
            // Finish runs after every key, but only a key whose command appended text yields a
            // non-empty reply. Plain typing reaches no listener.
            replies_.Finish();
        } catch (...) {
            // What the command showed before it failed, then its error.
            replies_.Finish();
            errors_.ReportCurrentException();
        }
    };

    outputText->setFont(CourierNew(16));
    outputText->setReadOnly(true);
    outputText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    outputText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outputText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outputText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    outputText->setFocusPolicy(Qt::ClickFocus);
    outputText->setMinimumHeight(1);
    QPalette textColours = outputText->palette();
    textColours.setColor(QPalette::Text, Qt::black);
    outputText->setPalette(textColours);
    QPalette inputColours = inputText->palette();
    inputColours.setColor(QPalette::Text, Qt::black);
    inputText->setPalette(inputColours);

    gameScreen->setMinimumHeight(kSmallestPane);
    gameScreen->setFocusPolicy(Qt::NoFocus);

    Splitter1->addWidget(gameScreen);
    Splitter1->addWidget(outputText);
    Splitter1->setHandleWidth(kSplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    // When the window is resized, the extra height goes to the picture, and the text pane keeps
    // its height.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kPictureHeight, kTextPaneHeight});
    Splitter1->setFocusPolicy(Qt::NoFocus);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { KeepTextPaneLimits(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(inputText, 0);

    new TypingRedirect(*outputText, *inputText);

    setTabOrder(inputText, outputText);
    inputText->setFocus();

    // The screen reader is built before the listener below, which reaches it through
    // screenReader_.
    screenReader_ = new ScreenReader(*inputText, *outputText, *gameScreen, *Splitter1);
    replies_.Listen([this](const QString& reply) { screenReader_->Announce(reply); });
    textSize_ = new TextSizeKeys(*this, *outputText, *inputText, TextSize());
}

void TmainForm::KeepTextPaneLimits() {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // A text pane dragged to between 2 and 29 pixels is pushed down to 1. For example, sizes {400,
    // 20} become {419, 1}. A size of exactly 1, or of 30 and up, is left alone.
    if (sizes.value(1) > 1 && sizes.value(1) < kSmallestPane) {
        Splitter1->setSizes({total - 1, 1});
    }
}

void TmainForm::CentreOnScreens() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame size includes the title bar. A 1920x1080 virtual desktop with a 656x685 frame puts
    // the window at (632, 197).
    const QRect all = screen->virtualGeometry();
    const QSize outer = frameGeometry().size();
    move(all.left() + (all.width() - outer.width()) / 2,
         all.top() + (all.height() - outer.height()) / 2);
}

void TmainForm::FormCreate() {
    StartStory(LoadStory());
}

void TmainForm::FormCreate(StoryAtStart& story) {
    StartStory(story.Take());
}

void TmainForm::StartStory(std::optional<DialogTable> dialogs) {
    // Without a story only the message is shown; the game keeps its dialogs, and no dialog is
    // presented.
    if (!dialogs) {
        AppendEntry(kStoryNotFound);
        return;
    }
    player_.game.dialogs = std::move(*dialogs);
    player_.presenter.PresentDialog(0);
}

void TmainForm::FormCreate(DialogTable dialogs, std::int32_t start) {
    player_.game.dialogs = std::move(dialogs);
    // Unlike StartStory, this starts at the given dialog, through StartAtDialog.
    StartAtDialog(player_.game, *this, player_.music, player_.presenter, start);
}

void TmainForm::inputTextKeyPress(char32_t key) {
    player_.commands.KeyPress(key);
}

void TmainForm::WatchStory(const std::string& storyFile, std::ostream& findings) {
    authorMode_ = std::make_unique<AuthorMode>(*this, player_, *this, errors_, videoWait_,
                                               storyFile, findings);
}

void TmainForm::ReleaseData() {
    // Author mode, which was given player_, is dropped before the game is replaced. Pending
    // picture predictions are cancelled too.
    authorMode_.reset();
    predictions_.Cancel();
    player_.game = Game{};
}

void TmainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on the first show only. The reply of the start is sent then, once the window exists.
    if (!shownOnce_) {
        // What the start appended shows from its top.
        shownOnce_ = true;
        outputText->verticalScrollBar()->setValue(0);
        inputText->setFocus();
        replies_.Finish();
    }
}

void TmainForm::ClearText() {
    outputText->clear();
    replies_.Cleared();
}

void TmainForm::AppendEntry(std::string_view entry) {
    // A fresh cursor at the document's end appends whatever the reader has selected. The view's
    // cursor is then moved there, which scrolls to the new entry.
    QTextCursor cursor(outputText->document());
    cursor.movePosition(QTextCursor::End);
    const QString text = WithLineBreaks(entry);
    // The trailing newline starts the next entry on a new line; replies_ gets the entry without
    // it.
    cursor.insertText(text + QChar(u'\n'));
    replies_.Appended(text);
    outputText->setTextCursor(cursor);
    outputText->ensureCursorVisible();
}

void TmainForm::LoadPicture(const std::string& path) {
    const QString named = QString::fromStdString(path);
    // The prediction supplies both the decoded picture and its scaled copy. The screen reader is
    // told the picture's name after it is shown.
    PicturePredictions::Picture picture = predictions_.Load(named);
    gameScreen->ShowPicture(std::move(picture.decoded), std::move(picture.scaled));
    screenReader_->PictureShown(named);
}

void TmainForm::PicturesMayFollow(const std::vector<std::string>& paths) {
    std::vector<QString> named;
    for (const std::string& path : paths) {
        named.push_back(QString::fromStdString(path));
    }
    // Before the window is shown the pane's size is not yet the one it is drawn at.
    predictions_.Predict(named, gameScreen->isVisible() ? gameScreen->size() : QSize());
}

std::string TmainForm::Text() const {
    return FromDisplayText(inputText->text());
}

void TmainForm::SetText(const std::string& text) {
    if (text.empty()) {
        // A command clears the input line as its last step. A screen reader
        // looks at the clearing before anything sent after it, so the reply
        // goes first.
        replies_.Finish();
    }
    const QString shown = ToDisplayText(text);
    // Skipping an equal text leaves the input line's cursor where it is, because setText would
    // move it.
    if (shown != inputText->text()) {
        inputText->setText(shown);
    }
}
