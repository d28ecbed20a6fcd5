#pragma once

// What the back end needs of the window shell: its three dialogs. The shell implements this with GTK; the
// tests with a scripted fake. Each call may come from any thread; the implementation shows the dialog on its
// own user-interface thread and the calling thread waits for the answer.

#include <zintorel/Result.h>

#include <string>
#include <vector>

namespace zintorel::app {

struct FileFilter {
    std::string displayName;
    std::string pattern; // for example "*.ztl"
};

struct OpenDialogOptions {
    std::string title;
    std::string defaultDirectory; // empty: none
    std::string defaultFilename; // empty: none
    std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
    std::string title;
    std::string defaultDirectory; // empty: none
    std::string defaultFilename;
    // The first filter's pattern without its leading "*" is the extension added to a typed name without one.
    std::vector<FileFilter> filters;
};

struct QuestionDialogOptions {
    std::string title;
    std::string message;
};

class ShellContext {
public:
    virtual ~ShellContext() = default;

    // The chosen full path; the empty text when the user cancelled. An error when the dialog cannot be shown.
    virtual Result<std::string> OpenFileDialog(OpenDialogOptions const& options) = 0;
    virtual Result<std::string> SaveFileDialog(SaveDialogOptions const& options) = 0;

    // "Yes" or "No" (Yes preselected); an error when the dialog cannot be shown.
    virtual Result<std::string> QuestionDialog(QuestionDialogOptions const& options) = 0;
};

} // namespace zintorel::app
