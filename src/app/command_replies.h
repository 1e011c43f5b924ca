#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What the text pane gained through one command of the reader's (or through
// the start of the story), for those who listen rather than look: a screen
// reader, the player's own voice. A clearing of the pane forgets what was
// gained before it, so the reply is what the pane then shows new.
class CommandReplies {
  public:
    using Listener = std::function<void(const QString& reply)>;

    void Listen(Listener listener);

    void Cleared();
    // The entry as the text pane shows it, lines separated by '\n'.
    void Appended(const QString& entry);
    // Hands the reply, without its leading and trailing blank lines, to every
    // listener once, and starts a new one; an empty reply reaches no one.
    void Finish();

  private:
    QStringList entries_;
    std::vector<Listener> listeners_;
};
