#pragma once

// The back end's dialogs on GTK. A call from a worker thread shows the dialog on the GTK thread and waits
// for its answer; the dialog is shown without a nested main loop, its response handler delivers the answer.

#include <backend/ShellContext.h>

#include <atomic>
#include <gtk/gtk.h>

namespace zintorel::shell {

class GtkShellContext final : public app::ShellContext {
public:
    explicit GtkShellContext(GtkWindow* parent)
        : m_parent(parent)
    {
    }

    Result<std::string> OpenFileDialog(app::OpenDialogOptions const& options) override;
    Result<std::string> SaveFileDialog(app::SaveDialogOptions const& options) override;
    Result<std::string> QuestionDialog(app::QuestionDialogOptions const& options) override;

    // Called on the GTK thread when the main window is gone: later dialogs fail instead of waiting.
    void WindowGone() { m_windowGone = true; }

private:
    GtkWindow* m_parent;
    std::atomic<bool> m_windowGone { false };
};

} // namespace zintorel::shell
