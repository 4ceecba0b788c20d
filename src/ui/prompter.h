#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Every message box, file dialog and folder picker of the windows goes through a Prompter, so the
// program shows real dialogs and tests read what would have been shown and answer it.
namespace kestrun {

enum class PromptIcon { None, Information, Warning, Error, Question };

// Buttons of a message box; the answer is the one button pressed.
enum PromptButton : unsigned {
    kPromptOk = 1u << 0,
    kPromptCancel = 1u << 1,
    kPromptYes = 1u << 2,
    kPromptNo = 1u << 3,
};

struct MessagePrompt {
    std::string caption;
    std::string text;
    PromptIcon icon = PromptIcon::None;
    unsigned buttons = kPromptOk;
    PromptButton default_button = kPromptOk;
};

// Filters are shown as given ("Lap table (*.csv)"); a save dialog's chosen name comes back
// with the extension of the chosen filter when the user typed none.
struct FilePrompt {
    std::string caption;
    std::string folder;     // where the dialog opens; empty: the dialog's own choice
    std::string file_name;  // proposed name (save) or empty
    std::vector<std::string> filters;
    std::string default_suffix;  // save: appended when the typed name has no extension
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptButton message(const MessagePrompt& prompt) = 0;
    // The chosen files; empty when the user cancelled.
    virtual std::vector<std::string> open_files(const FilePrompt& prompt) = 0;
    // The chosen path; empty when the user cancelled.
    virtual std::string save_file(const FilePrompt& prompt) = 0;
    // The chosen folder; empty when the user cancelled.
    virtual std::string pick_folder(const std::string& caption, const std::string& start) = 0;
};

// For tests: records every prompt and gives the scripted answers in order. A message box without
// a scripted answer is answered with its default button; a file dialog or folder picker without
// one is cancelled.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, OpenFiles, SaveFile, PickFolder };
    struct Record {
        Kind kind;
        MessagePrompt message;  // Kind::Message
        FilePrompt file;        // file dialogs; caption and folder also for the folder picker
    };

    PromptButton message(const MessagePrompt& prompt) override;
    std::vector<std::string> open_files(const FilePrompt& prompt) override;
    std::string save_file(const FilePrompt& prompt) override;
    std::string pick_folder(const std::string& caption, const std::string& start) override;

    void answer_message(PromptButton button) { message_answers_.push_back(button); }
    void answer_open(std::vector<std::string> paths) { open_answers_.push_back(std::move(paths)); }
    void answer_save(std::string path) { save_answers_.push_back(std::move(path)); }
    void answer_folder(std::string path) { folder_answers_.push_back(std::move(path)); }

    const std::vector<Record>& records() const { return records_; }
    // The message boxes shown so far, in order.
    std::vector<MessagePrompt> messages() const;
    void clear() { records_.clear(); }

private:
    std::vector<Record> records_;
    std::deque<PromptButton> message_answers_;
    std::deque<std::vector<std::string>> open_answers_;
    std::deque<std::string> save_answers_;
    std::deque<std::string> folder_answers_;
};

}  // namespace kestrun
