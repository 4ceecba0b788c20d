/*
 * Serves the test prompter: each call first appends a Record of what would have been shown, then
 * takes the oldest scripted answer of its own kind from a separate queue. Queues of different
 * kinds never feed each other, so a save answer is never used for an open dialog.
 */
#include "ui/prompter.h"

namespace kestrun {

PromptButton ScriptedPrompter::message(const MessagePrompt& prompt) {
    // The prompt is recorded even when no answer is scripted, so tests can check what was asked.
    records_.push_back({Kind::Message, prompt, {}});
    if (message_answers_.empty())
        return prompt.default_button;
    PromptButton answer = message_answers_.front();
    message_answers_.pop_front();
    return answer;
}

std::vector<std::string> ScriptedPrompter::open_files(const FilePrompt& prompt) {
    records_.push_back({Kind::OpenFiles, {}, prompt});
    if (open_answers_.empty())
        return {};
    auto answer = std::move(open_answers_.front());
    open_answers_.pop_front();
    return answer;
}

std::string ScriptedPrompter::save_file(const FilePrompt& prompt) {
    records_.push_back({Kind::SaveFile, {}, prompt});
    if (save_answers_.empty())
        return {};
    auto answer = std::move(save_answers_.front());
    save_answers_.pop_front();
    return answer;
}

std::string ScriptedPrompter::pick_folder(const std::string& caption, const std::string& start) {
    FilePrompt asked;
    asked.caption = caption;
    asked.folder = start;
    // The folder picker has no FilePrompt of its own, so its caption and start folder are recorded
    // in the file slot.
    records_.push_back({Kind::PickFolder, {}, asked});
    if (folder_answers_.empty())
        return {};
    auto answer = std::move(folder_answers_.front());
    folder_answers_.pop_front();
    return answer;
}

std::vector<MessagePrompt> ScriptedPrompter::messages() const {
    std::vector<MessagePrompt> shown;
    // Only Message records are copied, in the order they were shown. clear() empties this history
    // but leaves unused answers queued.
    for (const auto& record : records_)
        if (record.kind == Kind::Message)
            shown.push_back(record.message);
    return shown;
}

}  // namespace kestrun
