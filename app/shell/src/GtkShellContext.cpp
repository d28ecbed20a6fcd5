/*
 * Turns each blocking dialog call into a task for the GTK thread and a future that the calling
 * worker waits on. The task builds the dialog and ties a shared PendingAnswer to it; the response
 * handler fills that answer, or the dialog's release does, so a dialog that vanishes still ends
 * the wait. Callers see a path or Yes/No, an empty string for a cancelled file dialog, or an
 * error. A save adds the default extension first and only then asks about replacing a file.
 */
#include "GtkShellContext.h"
#include "UiThread.h"

#include <shell/SavePath.h>
#include <shell/ShellErrors.h>

#include <future>
#include <memory>
#include <string_view>

namespace zintorel::shell {

namespace {

// The one answer of a dialog shown on the GTK thread, handed to the waiting caller exactly once.
class PendingAnswer {
public:
    PendingAnswer() = default;
    // The answer is shared through SharedAnswer instead of copied: the destructor delivers, so it
    // must run only when nobody is left to answer.
    PendingAnswer(PendingAnswer const&) = delete;
    PendingAnswer& operator=(PendingAnswer const&) = delete;
    // A dialog task that is dropped unrun (posted after the window's thread has closed its queue) still
    // answers the caller.
    ~PendingAnswer() { Deliver(Error { std::string(ErrorKind::DialogFailed), "the window is gone" }); }

    // May be called once, since a promise hands out a single future. The future stays usable after
    // this object is gone.
    std::future<Result<std::string>> Future() { return m_promise.get_future(); }

    void Deliver(Result<std::string> answer)
    {
        // A second set_value would throw std::future_error, so the first answer wins and later
        // calls, such as the destructor's, do nothing.
        if (m_delivered)
            return;
        m_delivered = true;
        m_promise.set_value(std::move(answer));
    }

private:
    std::promise<Result<std::string>> m_promise;
    bool m_delivered { false };
};

using SharedAnswer = std::shared_ptr<PendingAnswer>;

Error DialogError(std::string message)
{
    return Error { std::string(ErrorKind::DialogFailed), std::move(message) };
}

// Keeps the answer alive as long as the dialog and answers with an error when the dialog goes without one
// (when it is destroyed together with its parent window).
void TieAnswerToDialog(GtkWidget* dialog, SharedAnswer const& answer)
{
    // The dialog owns a heap copy of the shared pointer, which this release function frees when
    // the dialog is finalized. If a response handler has answered by then, the error is ignored.
    g_object_set_data_full(G_OBJECT(dialog), "zintorel-answer", new SharedAnswer(answer), [](gpointer data) {
        auto* held = static_cast<SharedAnswer*>(data);
        (*held)->Deliver(DialogError("the dialog was closed without an answer"));
        delete held;
    });
}

// Needs a dialog that went through TieAnswerToDialog, since the stored pointer is dereferenced
// directly. The returned copy keeps the answer alive while the handler destroys the dialog.
SharedAnswer AnswerOf(GtkWidget* dialog)
{
    return *static_cast<SharedAnswer*>(g_object_get_data(G_OBJECT(dialog), "zintorel-answer"));
}

// Adds one GTK filter per entry, whose pattern text may hold several patterns separated by
// semicolons.
void AddFilters(GtkFileChooser* chooser, std::vector<app::FileFilter> const& filters)
{
    for (auto const& filter : filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, filter.displayName.c_str());
        std::string_view patterns = filter.pattern;
        while (!patterns.empty()) {
            auto end = patterns.find(';');
            // For "*.png;*.jpg" the first round takes "*.png" and leaves "*.jpg"; the second finds
            // no semicolon, takes the rest and empties the view, which ends the loop. Empty
            // pieces, as in "*.a;;*.b", are skipped.
            auto pattern = std::string(patterns.substr(0, end));
            if (!pattern.empty())
                gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
            patterns = end == std::string_view::npos ? std::string_view {} : patterns.substr(end + 1);
        }
        // The chooser takes over the new filter's floating reference, so nothing is released here.
        gtk_file_chooser_add_filter(chooser, gtkFilter);
    }
}

// Shows a question with Yes and No; `preferYes` picks the preselected answer. `onAnswer` gets true for Yes.
void ShowQuestion(GtkWindow* parent, std::string const& title, std::string const& message, bool preferYes,
    std::function<void(Result<bool>)> onAnswer)
{
    // The message is an argument and not the format, so a percent sign in a file name is shown as
    // it is.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Não", GTK_RESPONSE_NO, "_Sim", GTK_RESPONSE_YES, nullptr);
    auto preferred = preferYes ? GTK_RESPONSE_YES : GTK_RESPONSE_NO;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), preferred);

    using Handler = std::function<void(Result<bool>)>;
    auto* handler = new Handler(std::move(onAnswer));
    // The dialog owns the handler. If it goes without a response, for instance together with its
    // parent, the handler still runs, with an error.
    g_object_set_data_full(G_OBJECT(dialog), "zintorel-handler", handler, [](gpointer data) {
        auto* held = static_cast<Handler*>(data);
        if (*held)
            (*held)(DialogError("the question was closed without an answer"));
        delete held;
    });
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer) {
        auto* held = static_cast<Handler*>(g_object_get_data(G_OBJECT(self), "zintorel-handler"));
        // Takes the handler out and leaves an empty one, so that the release function above does
        // not answer a second time.
        auto deliver = std::move(*held);
        *held = nullptr;
        // The question goes before its answer is acted on, because the save flow may then destroy
        // the chooser that is its parent.
        gtk_widget_destroy(GTK_WIDGET(self));
        // Closing the question without a button gives another response code and so counts as No.
        deliver(response == GTK_RESPONSE_YES);
    }),
        nullptr);
    gtk_widget_show_all(dialog);
    // A focused button takes the Enter key itself, so the focus has to agree with the default
    // response.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), preferred));
    gtk_window_present(GTK_WINDOW(dialog));
}

// Proposes a folder and a name; a full path in `name` overrides `directory` if its folder exists.
// When opening, a bare file name is ignored, as GTK's current name applies to save choosers only.
void SetDefaultName(GtkFileChooser* chooser, std::string const& directory, std::string const& name, bool saving)
{
    if (!directory.empty())
        gtk_file_chooser_set_current_folder(chooser, directory.c_str());
    if (name.empty())
        return;
    auto slash = name.find_last_of('/');
    // "/data/out/a.csv" gives the folder "/data/out" and the name "a.csv"; for "/a.csv" the text
    // before the slash is empty, so the folder is set to "/".
    if (slash != std::string::npos) {
        // A full path (the page proposes the path of the last save): its folder and its file name.
        auto folder = slash == 0 ? std::string("/") : name.substr(0, slash);
        // If the folder no longer exists, the one set from `directory` stays.
        if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        if (saving)
            gtk_file_chooser_set_current_name(chooser, name.substr(slash + 1).c_str());
        else
            gtk_file_chooser_set_filename(chooser, name.c_str());
        return;
    }
    if (saving)
        gtk_file_chooser_set_current_name(chooser, name.c_str());
}

// A modal file chooser over the parent with the two buttons, the filters and the proposed folder and name.
GtkWidget* NewFileChooser(GtkWindow* parent, std::string const& title, GtkFileChooserAction action, char const* acceptLabel,
    std::vector<app::FileFilter> const& filters, std::string const& directory, std::string const& name)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent, action, "_Cancelar", GTK_RESPONSE_CANCEL, acceptLabel,
        GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // When the parent is destroyed the chooser goes too, and its release answers the waiting
    // worker.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    AddFilters(GTK_FILE_CHOOSER(dialog), filters);
    SetDefaultName(GTK_FILE_CHOOSER(dialog), directory, name, action == GTK_FILE_CHOOSER_ACTION_SAVE);
    return dialog;
}

// Carries the default extension from SaveFileDialog to OnSaveResponse; empty means that none is
// added.
struct SaveRequest {
    std::string extension;
};

void OnSaveResponse(GtkDialog* self, gint response, gpointer)
{
    auto answer = AnswerOf(GTK_WIDGET(self));
    if (response != GTK_RESPONSE_ACCEPT) {
        // An empty string, not an error, tells the caller that the user cancelled.
        answer->Deliver(std::string {});
        gtk_widget_destroy(GTK_WIDGET(self));
        return;
    }
    g_autofree gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self));
    // GTK returns null when the choice has no local path, as with some remote locations.
    if (chosen == nullptr) {
        answer->Deliver(DialogError("the chosen file is no local file"));
        gtk_widget_destroy(GTK_WIDGET(self));
        return;
    }
    auto* request = static_cast<SaveRequest*>(g_object_get_data(G_OBJECT(self), "zintorel-save"));
    // The extension comes before the existence check: typing "report" with ".csv" must ask about
    // "report.csv", the file that would be replaced.
    auto path = WithDefaultExtension(chosen, request->extension);

    if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        answer->Deliver(path);
        gtk_widget_destroy(GTK_WIDGET(self));
        return;
    }
    // The file exists: ask before replacing it; "No" goes back to the chooser.
    g_autofree gchar* base = g_path_get_basename(path.c_str());
    std::string message = std::string("Já existe um arquivo chamado “") + base + "”. Deseja substituí-lo?";
    GtkWidget* chooser = GTK_WIDGET(self);
    // Keeps the chooser and its stored answer in memory until the question ends, even if the
    // chooser is destroyed meanwhile; the callback gives the reference back.
    g_object_ref(chooser);
    ShowQuestion(GTK_WINDOW(self), "Substituir arquivo", message, false, [chooser, path](Result<bool> replace) {
        if (replace.HasValue() && replace.Value()) {
            AnswerOf(chooser)->Deliver(path);
            gtk_widget_destroy(chooser);
        }
        g_object_unref(chooser);
    });
}

// Gives the same kinds of answer as a save but never asks a second question, so the chooser is
// destroyed on every response.
void OnOpenResponse(GtkDialog* self, gint response, gpointer)
{
    auto answer = AnswerOf(GTK_WIDGET(self));
    if (response != GTK_RESPONSE_ACCEPT) {
        answer->Deliver(std::string {});
    } else {
        g_autofree gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self));
        if (chosen != nullptr)
            answer->Deliver(std::string(chosen));
        else
            answer->Deliver(DialogError("the chosen file is no local file"));
    }
    gtk_widget_destroy(GTK_WIDGET(self));
}

} // namespace

// Runs `show` on the GTK thread and waits for the answer that it delivers.
template<typename Show>
static Result<std::string> AskOnUiThread(std::atomic<bool> const& windowGone, Show show)
{
    // Waiting here would never end: the posted task needs the very thread that would be blocked.
    if (OnUiThread())
        return DialogError("a dialog cannot wait on the window's own thread");
    if (windowGone)
        return DialogError("the window is gone");
    auto answer = std::make_shared<PendingAnswer>();
    auto future = answer->Future();
    // The answer moves into the task, so if the queue drops the task, the destructor ends the
    // wait. The referenced flag stays valid because the caller is still blocked inside the
    // context's method.
    PostToUiThread([&windowGone, answer = std::move(answer), show = std::move(show)]() mutable {
        // The window may have gone while the call waited for the GTK thread.
        if (windowGone)
            return answer->Deliver(DialogError("the window is gone"));
        // `show` must store a copy of the answer with its dialog; otherwise the answer dies with
        // this task and the caller gets an error.
        show(answer);
    });
    return future.get();
}

Result<std::string> GtkShellContext::OpenFileDialog(app::OpenDialogOptions const& options)
{
    return AskOnUiThread(m_windowGone, [this, options](SharedAnswer const& answer) {
        GtkWidget* dialog = NewFileChooser(m_parent, options.title, GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir", options.filters,
            options.defaultDirectory, options.defaultFilename);
        TieAnswerToDialog(dialog, answer);
        g_signal_connect(dialog, "response", G_CALLBACK(OnOpenResponse), nullptr);
        gtk_window_present(GTK_WINDOW(dialog));
    });
}

Result<std::string> GtkShellContext::SaveFileDialog(app::SaveDialogOptions const& options)
{
    return AskOnUiThread(m_windowGone, [this, options](SharedAnswer const& answer) {
        GtkWidget* dialog = NewFileChooser(m_parent, options.title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvar", options.filters,
            options.defaultDirectory, options.defaultFilename);
        // Replacing is confirmed by the response handler, once the default extension is added.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), FALSE);
        // The first filter decides the extension, whichever one the user picks: "*.csv" gives
        // ".csv", while "*.png;*.jpg" gives none.
        auto extension = options.filters.empty() ? std::string {} : DefaultExtension(options.filters.front().pattern);
        g_object_set_data_full(G_OBJECT(dialog), "zintorel-save", new SaveRequest { extension },
            [](gpointer data) { delete static_cast<SaveRequest*>(data); });
        TieAnswerToDialog(dialog, answer);
        g_signal_connect(dialog, "response", G_CALLBACK(OnSaveResponse), nullptr);
        gtk_window_present(GTK_WINDOW(dialog));
    });
}

Result<std::string> GtkShellContext::QuestionDialog(app::QuestionDialogOptions const& options)
{
    return AskOnUiThread(m_windowGone, [this, options](SharedAnswer const& answer) {
        // Yes is preselected. The words returned are fixed and do not follow the button labels.
        ShowQuestion(m_parent, options.title, options.message, true, [answer](Result<bool> yes) {
            if (yes.HasError())
                return answer->Deliver(yes.GetError());
            answer->Deliver(std::string(yes.Value() ? "Yes" : "No"));
        });
    });
}

} // namespace zintorel::shell
