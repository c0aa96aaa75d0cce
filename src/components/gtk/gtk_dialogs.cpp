// The toolkit's own dialogs behind the backend's messages and questions: a message, an error
// that may end the program, saving a file (with its kind), a confirmation, a line of text, and
// printing.
#include <stdexcept>

#include "components/gtk/gtk_backend.h"
#include "components/i18n.h"
#include "components/text.h"

namespace frac {

namespace {

// The widest a message's text may make its box, in average characters: a long name or path
// wraps instead of pushing the buttons off the screen.
constexpr int kMessageChars = 60;

// A label of a message or question wraps at spaces, and inside a word too long for the line.
void wrapLabel(GtkWidget* label) {
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kMessageChars);
}

// Every label of a message box (its text and the secondary one) wraps.
void wrapMessage(GtkWidget* dialog) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* c = children; c; c = c->next)
    if (GTK_IS_LABEL(c->data)) wrapLabel(GTK_WIDGET(c->data));
  g_list_free(children);
}

}  // namespace

GtkWidget* GtkBackend::topWindow() const {
  GtkWidget* parent = nullptr;
  for (auto& [form, window] : windows_)
    if (gtk_widget_get_visible(window)) parent = window;
  return parent;
}

void GtkBackend::showMessage(const std::string& text) {
  GtkWidget* parent = topWindow();
  GtkWidget* d =
      gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", displayText(text).c_str());
  wrapMessage(d);
  gtk_window_set_title(GTK_WINDOW(d), _("Message"));
  gtk_window_set_position(GTK_WINDOW(d), GTK_WIN_POS_CENTER_ON_PARENT);
  dialogs_.push_back(d);
  if (!quitting_) gtk_dialog_run(GTK_DIALOG(d));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
}

bool GtkBackend::waitFor(const std::function<bool()>& ready, int boundMs) {
  if (ready()) return true;
  // Input goes to an invisible grab and is dropped there: a click made while the folder is
  // slow must not land, later, on whatever the window shows by then. Drawing, timers and the
  // window manager's pings go on.
  GtkWidget* grab = gtk_invisible_new();
  gtk_widget_show(grab);
  gtk_grab_add(grab);
  GtkWidget* top = topWindow();
  GdkCursor* watch = gdk_cursor_new(GDK_WATCH);
  if (top != nullptr && top->window != nullptr) gdk_window_set_cursor(top->window, watch);
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(boundMs) * 1000;
  // Wakes the loop to look at ready() again: the worker thread does not.
  const guint poll = g_timeout_add(
      5, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  bool done = false;
  while (!(done = ready()) && g_get_monotonic_time() < deadline && !quitting_)
    gtk_main_iteration_do(TRUE);
  g_source_remove(poll);
  if (top != nullptr && top->window != nullptr) gdk_window_set_cursor(top->window, nullptr);
  gdk_cursor_unref(watch);
  gtk_grab_remove(grab);
  gtk_widget_destroy(grab);
  return done;
}

bool GtkBackend::showError(const std::string& text) {
  GtkWidget* parent = topWindow();
  GtkWidget* d =
      gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", displayText(text).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d),
                                           _("OK : continuer.\nAnnuler : quitter le programme."));
  wrapMessage(d);
  gtk_dialog_add_button(GTK_DIALOG(d), _("Annuler"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), _("OK"), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(d), _("Erreur"));
  dialogs_.push_back(d);
  gint r = quitting_ ? GTK_RESPONSE_CANCEL : gtk_dialog_run(GTK_DIALOG(d));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
  // Escape and the window's close button answer as OK: only _("Annuler") ends the program.
  return r != GTK_RESPONSE_CANCEL;
}

std::optional<SaveChoice> GtkBackend::chooseSaveFile(const SaveRequest& r) {
  GtkWidget* parent = topWindow();
  GtkWidget* d = gtk_file_chooser_dialog_new(
      displayText(r.title).c_str(), parent ? GTK_WINDOW(parent) : nullptr,
      GTK_FILE_CHOOSER_ACTION_SAVE, _("Annuler"), GTK_RESPONSE_CANCEL, _("Enregistrer"),
      GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
  if (!r.folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), r.folder.c_str());
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), displayText(r.suggestedName).c_str());
  GtkWidget* kinds = nullptr;
  if (!r.kinds.empty()) {
    GtkWidget* box = gtk_hbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(_("Format :")), FALSE, FALSE, 0);
    kinds = gtk_combo_box_new_text();
    for (const std::string& k : r.kinds)
      gtk_combo_box_append_text(GTK_COMBO_BOX(kinds), displayText(k).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(kinds), 0);
    gtk_box_pack_start(GTK_BOX(box), kinds, TRUE, TRUE, 0);
    gtk_widget_show_all(box);
    gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(d), box);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  dialogs_.push_back(d);
  std::optional<SaveChoice> chosen;
  if (!quitting_ && gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
      const int k = kinds ? gtk_combo_box_get_active(GTK_COMBO_BOX(kinds)) : 0;
      chosen = SaveChoice{path, static_cast<std::size_t>(k < 0 ? 0 : k)};
      g_free(path);
    }
  }
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
  return chosen;
}

bool GtkBackend::confirm(const std::string& text) {
  GtkWidget* parent = topWindow();
  GtkWidget* d = gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                                        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                        displayText(text).c_str());
  gtk_dialog_add_button(GTK_DIALOG(d), _("Annuler"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), _("OK"), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  wrapMessage(d);
  gtk_window_set_title(GTK_WINDOW(d), _("Confirmation"));
  dialogs_.push_back(d);
  const gint r = quitting_ ? GTK_RESPONSE_CANCEL : gtk_dialog_run(GTK_DIALOG(d));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
  return r == GTK_RESPONSE_OK;
}

std::optional<std::string> GtkBackend::askText(const std::string& title, const std::string& prompt,
                                               const std::string& initial) {
  GtkWidget* parent = topWindow();
  GtkWidget* d = gtk_dialog_new_with_buttons(
      displayText(title).c_str(), parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
      _("Annuler"), GTK_RESPONSE_CANCEL, _("OK"), GTK_RESPONSE_OK, nullptr);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* label = gtk_label_new(displayText(prompt).c_str());
  wrapLabel(label);
  gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 6);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), displayText(initial).c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(area), entry, FALSE, FALSE, 6);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_widget_show_all(area);
  dialogs_.push_back(d);
  std::optional<std::string> text;
  if (!quitting_ && gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK)
    text = gtk_entry_get_text(GTK_ENTRY(entry));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
  return text;
}

namespace {
void drawPage(GtkPrintOperation*, GtkPrintContext* context, gint page, gpointer data) {
  const auto* job = static_cast<const PrintJob*>(data);
  job->draw(gtk_print_context_get_cairo_context(context), page,
            gtk_print_context_get_width(context), gtk_print_context_get_height(context));
}
}  // namespace

bool GtkBackend::print(const PrintJob& job) {
  GtkPrintOperation* op = gtk_print_operation_new();
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_paper_size_free(a4);
  gtk_print_operation_set_default_page_setup(op, setup);
  g_object_unref(setup);
  gtk_print_operation_set_job_name(op, displayText(job.name).c_str());
  gtk_print_operation_set_n_pages(op, job.pages);
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  g_signal_connect(op, "draw-page", G_CALLBACK(drawPage), const_cast<PrintJob*>(&job));
  GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG;
  if (!printToFile.empty()) {
    gtk_print_operation_set_export_filename(op, printToFile.c_str());
    action = GTK_PRINT_OPERATION_ACTION_EXPORT;
  }
  GtkWidget* parent = topWindow();
  GError* err = nullptr;
  const GtkPrintOperationResult r =
      quitting_ ? GTK_PRINT_OPERATION_RESULT_CANCEL
                : gtk_print_operation_run(op, action, parent ? GTK_WINDOW(parent) : nullptr, &err);
  g_object_unref(op);
  if (r == GTK_PRINT_OPERATION_RESULT_ERROR) {
    std::string why = err ? err->message : _("erreur inconnue");
    g_clear_error(&err);
    throw std::runtime_error(formatText(_("L'impression n'a pas pu se faire : %s."), why.c_str()));
  }
  return r == GTK_PRINT_OPERATION_RESULT_APPLY;
}

}  // namespace frac
