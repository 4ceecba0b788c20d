#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The "Add Activity", "Rename Activity" and "Move" dialogs: a name to type, or an activity to
// choose. Tests answer them through ScriptedActivityDialogs.
namespace kestrun {

// Called with the typed name when the user presses OK; true lets the dialog close.
using AcceptName = std::function<bool(const std::string& name)>;

class ActivityDialogs {
public:
    virtual ~ActivityDialogs() = default;
    // False when the user cancelled.
    virtual bool ask_name(const std::string& title, const std::string& initial,
                          const AcceptName& accept) = 0;
    // The chosen index of `choices` (the first is preselected); -1 when cancelled.
    virtual int choose(const std::string& title, const std::vector<std::string>& choices) = 0;
};

class QtActivityDialogs : public ActivityDialogs {
public:
    explicit QtActivityDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    bool ask_name(const std::string& title, const std::string& initial,
                  const AcceptName& accept) override;
    int choose(const std::string& title, const std::vector<std::string>& choices) override;

private:
    QWidget* parent_;
};

// For tests: each scripted name is typed and OK pressed in turn until one is accepted; a
// std::nullopt presses Cancel, as does running out of names. Choices without a script cancel.
class ScriptedActivityDialogs : public ActivityDialogs {
public:
    struct Record {
        std::string title;
        std::string initial;               // ask_name
        std::vector<std::string> choices;  // choose
    };

    bool ask_name(const std::string& title, const std::string& initial,
                  const AcceptName& accept) override;
    int choose(const std::string& title, const std::vector<std::string>& choices) override;

    void type_name(std::optional<std::string> name) { names_.push_back(std::move(name)); }
    void pick(int index) { picks_.push_back(index); }
    const std::vector<Record>& records() const { return records_; }

private:
    std::deque<std::optional<std::string>> names_;
    std::deque<int> picks_;
    std::vector<Record> records_;
};

}  // namespace kestrun
