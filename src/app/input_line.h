#pragma once

#include <QLineEdit>
#include <functional>

// The command input. Every character key reaches onCharacter before the line
// edit handles it; Enter arrives as character 13 and does nothing else.
class CommandLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CommandLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    std::function<void(char32_t)> onCharacter;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
