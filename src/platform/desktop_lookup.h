#pragma once

#include <map>
#include <set>
#include <string>

// What the desktop knows about its programs: whether a program file is there, which program of
// that name the PATH finds, and which application the desktop opens a kind of file with.
namespace kestrun {

class DesktopLookup {
public:
    virtual ~DesktopLookup() = default;
    // True when `path` names a file this user may run.
    virtual bool is_executable(const std::string& path) const = 0;
    // The full path of `program` found on PATH; empty when there is none.
    virtual std::string find_on_path(const std::string& program) const = 0;
    // The desktop file id of the default application for a MIME type ("marble_kml.desktop");
    // empty when the desktop has none.
    virtual std::string default_application(const std::string& mime_type) const = 0;
};

// The running desktop: the file system, PATH, and `xdg-mime query default`.
class PosixDesktopLookup : public DesktopLookup {
public:
    bool is_executable(const std::string& path) const override;
    std::string find_on_path(const std::string& program) const override;
    std::string default_application(const std::string& mime_type) const override;
};

// For tests: a desktop described by hand.
class FakeDesktopLookup : public DesktopLookup {
public:
    bool is_executable(const std::string& path) const override {
        return executables.count(path) != 0;
    }
    std::string find_on_path(const std::string& program) const override {
        auto it = on_path.find(program);
        return it == on_path.end() ? std::string() : it->second;
    }
    std::string default_application(const std::string& mime_type) const override {
        auto it = applications.find(mime_type);
        return it == applications.end() ? std::string() : it->second;
    }

    std::set<std::string> executables;
    std::map<std::string, std::string> on_path;       // program name -> full path
    std::map<std::string, std::string> applications;  // MIME type -> desktop file id
};

}  // namespace kestrun
