/* The yardstick for start-up: an empty GTK+ 2 window of the main window's size, linked with
 * GTK alone. Once its first frame has been drawn it prints the process's CPU time so far (all
 * threads, user and system, in microseconds), then after a second of idling its resident
 * memory (kB), and exits. tools/startup.sh runs it in turn with the program's probe. */
#include <gtk/gtk.h>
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

int main(int argc, char** argv) {
  GtkWidget* w;
  if (!gtk_init_check(&argc, &argv)) return 77;
  w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
  gtk_window_set_position(GTK_WINDOW(w), GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(w, 1167, 688);
  g_signal_connect(w, "expose-event", G_CALLBACK(onExpose), NULL);
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
