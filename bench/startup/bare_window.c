/* The yardstick for start-up: an empty GTK+ 2 window of the main window's size, linked with
 * GTK alone. Once its first frame has been drawn it prints the process's CPU time so far (all
 * threads, user and system, in microseconds), then after a second of idling its resident
 * memory (kB), and exits. tools/startup.sh runs it in turn with the program's probe.
 * With --textes it also shows the entry screen's texts, each in its face and size, as plain
 * labels under a two-item menu bar: what any GTK+ 2 window showing those texts pays for fonts
 * (the fonts' configuration, one look-up per face and size, glyphs), without the program's
 * controls. */
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

static long long cpuMicroseconds(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (long long)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

static long residentKb(void) {
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) sscanf(line + 6, "%ld", &kb);
  fclose(f);
  return kb;
}

static gboolean reportMemory(gpointer unused) {
  (void)unused;
  printf("rss_kb %ld\n", residentKb());
  fflush(stdout);
  gtk_main_quit();
  return FALSE;
}

static gboolean reportFrame(gpointer unused) {
  (void)unused;
  printf("first_frame_cpu_us %lld\n", cpuMicroseconds());
  fflush(stdout);
  g_timeout_add(1000, reportMemory, NULL);
  return FALSE;
}

static gboolean onExpose(GtkWidget* w, GdkEventExpose* ev, gpointer unused) {
  (void)ev;
  (void)unused;
  /* Reported once the loop is idle again, after this frame has been drawn. */
  g_signal_handlers_disconnect_by_func(w, (gpointer)onExpose, NULL);
  g_idle_add_full(G_PRIORITY_LOW, reportFrame, NULL, NULL);
  return FALSE;
}

struct Text {
  const char* text;
  const char* family;
  int pixels;
  PangoWeight weight;
  int x, y;
};

/* The entry screen's texts, faces and pixel sizes, where the program shows them. */
static const struct Text kTexts[] = {
    {"Mode apprentissage", "DejaVu Sans", 21, PANGO_WEIGHT_BOLD, 240, 85},
    {"Mode jeu autonome", "DejaVu Sans", 21, PANGO_WEIGHT_BOLD, 175, 175},
    {"Inscrire nouveau joueur ici.", "UnBatang", 21, PANGO_WEIGHT_NORMAL, 110, 220},
    {"Inscrire", "Liberation Sans", 21, PANGO_WEIGHT_BOLD, 240, 275},
    {"Qui joue ?", "Liberation Sans", 32, PANGO_WEIGHT_NORMAL, 110, 380},
    {"Jouer", "UnBatang", 48, PANGO_WEIGHT_NORMAL, 220, 455},
    {"Nombre de niveaux disponibles : 8", "UnBatang", 16, PANGO_WEIGHT_NORMAL, 40, 575},
    {"Passage au niveau suivant : 10 points minimum.", "UnBatang", 16, PANGO_WEIGHT_NORMAL, 40,
     595},
};

static GtkWidget* textsBox(void) {
  GtkWidget *vbox, *bar, *fixed;
  size_t i;
  /* Looked up as the program looks them up: each face by its own name (the menus' "Sans" is
   * DejaVu Sans here), the font map at the screen's resolution rather than at 96 dpi. */
  g_object_set(gtk_settings_get_default(), "gtk-font-name", "DejaVu Sans 10", NULL);
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(pango_cairo_font_map_get_default()),
                                      gdk_screen_get_resolution(gdk_screen_get_default()));
  vbox = gtk_vbox_new(FALSE, 0);
  bar = gtk_menu_bar_new();
  fixed = gtk_fixed_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("Fichier"));
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("Information"));
  gtk_box_pack_start(GTK_BOX(vbox), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vbox), fixed, TRUE, TRUE, 0);
  for (i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i) {
    GtkWidget* label = gtk_label_new(kTexts[i].text);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kTexts[i].family);
    pango_font_description_set_absolute_size(d, kTexts[i].pixels * PANGO_SCALE);
    pango_font_description_set_weight(d, kTexts[i].weight);
    gtk_widget_modify_font(label, d);
    pango_font_description_free(d);
    gtk_fixed_put(GTK_FIXED(fixed), label, kTexts[i].x, kTexts[i].y);
  }
  return vbox;
}

int main(int argc, char** argv) {
  GtkWidget* w;
  if (!gtk_init_check(&argc, &argv)) return 77;
  w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
  gtk_window_set_position(GTK_WINDOW(w), GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(w, 1167, 688);
  if (argc > 1 && strcmp(argv[1], "--textes") == 0) gtk_container_add(GTK_CONTAINER(w), textsBox());
  g_signal_connect(w, "expose-event", G_CALLBACK(onExpose), NULL);
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
