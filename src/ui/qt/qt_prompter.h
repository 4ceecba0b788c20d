#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/prompter.h"

namespace kestrun {

// The program's prompter: Qt's message boxes and file dialogs, modal to the given window.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }

    PromptButton message(const MessagePrompt& prompt) override;
    std::vector<std::string> open_files(const FilePrompt& prompt) override;
    std::string save_file(const FilePrompt& prompt) override;
    std::string pick_folder(const std::string& caption, const std::string& start) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace kestrun
