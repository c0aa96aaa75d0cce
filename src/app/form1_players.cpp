// The main window's players: the roster, registration, loading the chosen player, the time
// gauge with the points over it, and judging a level (verdict and results line). What happens
// on disk is players/' (roster.h, folder_service.h), on the folder's worker thread: the window
// waits for it a few seconds at most, and goes on without it.
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <limits>
#include <stdexcept>

#include "app/form1.h"
#include "components/i18n.h"
#include "exercise/levels.h"
#include "players/class_folder.h"
#include "players/folder_service.h"
#include "players/glib_owned.h"
#include "players/names.h"
#include "players/presence.h"
#include "players/results_line.h"
#include "players/roster.h"

namespace frac {

namespace {

template <typename T>
bool ready(const std::future<T>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Waits for the folder's answer to job as long as a command may (the window goes on drawing);
// false when it did not come in time.
template <typename T>
bool answered(TForm1& f, const std::future<T>& job) {
  return f.app().backend().waitFor([&] { return ready(job); }, f.environment().folderWaitMs);
}

// Shows a loaded player: its lines, level, "Jouer" and the title.
void showPlayer(TForm1& f, const PlayerView& v) {
  f.st.niveau = v.niveau;
  f.st.niveauLu = v.niveau;
  f.ListBox1->ItemsClear();
  for (const std::string& line : v.shown) f.ListBox1->ItemsAdd(line);
  f.BitBtn1->setEnabled(true);
  f.setCaption(levelTitle(f.st.joueur.value_or(""), f.st.niveau));
}

}  // namespace

FolderService& TForm1::folder() {
  if (!folder_) {
    FolderService::Settings settings;
    settings.dossier = env_.dossier;
    settings.stateDir = env_.stateDir;
    settings.retry = std::chrono::milliseconds(env_.folderRetryMs);
    folder_ = std::make_unique<FolderService>(std::move(settings));
  }
  return *folder_;
}

void TForm1::fillRoster(const DirectoryListing& listing) {
  ComboBox1->ItemsClear();
  ComboBox1->setText(_("Qui joue ?"));
  for (const std::string& d : listing.directories) ListBox2->ItemsAdd(d);
  for (const std::string& p : listing.players) ComboBox1->ItemsAdd(p);
  ComboBox1->sortItems(sortRoster);
}

void TForm1::Toutdebut() {
  std::future<DirectoryListing> listing;
  const bool first = !folderOpened_;
  if (first) {
    folderOpened_ = true;
    listing = folder().open();
  } else {
    listing = folder().submit([d = env_.dossier] {
      removeStaleTemporaries(d);
      return listDataDirectory(d);
    });
  }
  if (!answered(*this, listing)) {
    // The window goes on without the roster, which comes when the folder answers.
    ComboBox1->ItemsClear();
    ComboBox1->setText(_("Qui joue ?"));
    auto later = std::make_shared<std::future<DirectoryListing>>(std::move(listing));
    if (rosterPoll_ != 0) app().clock().stop(rosterPoll_);
    rosterPoll_ = app().clock().start(200, [this, later] {
      if (!ready(*later)) return;
      app().clock().stop(rosterPoll_);
      rosterPoll_ = 0;
      app().dispatch([&] { fillRoster(later->get()); });
    });
    app().ShowMessage(
        _("Le dossier de la classe ne répond pas pour l'instant : la liste des "
          "joueurs viendra dès qu'il répondra."));
    return;
  }
  fillRoster(listing.get());
  if (!first) return;
  const FolderState state = folder().state();
  if (state.known && !state.ours) {
    app().ShowMessage(formatText(_("Le dossier de la classe « %s » n'est pas là (dossier réseau "
                                   "absent ou coupé ?). Les résultats seront gardés sur cet "
                                   "ordinateur et écrits dès qu'il reviendra."),
                                 env_.dossier.c_str()));
  } else if (state.readOnly || (!state.ours && !state.why.empty())) {
    // Said at start-up rather than when the first result is judged.
    const std::string why = state.readOnly ? frenchCause(EROFS) : state.why;
    app().ShowMessage(formatText(_("Le dossier des joueurs « %s » ne peut pas être modifié (%s) : "
                                   "les résultats ne pourront pas y être écrits."),
                                 env_.dossier.c_str(), why.c_str()));
  }
}

void TForm1::Button5Click(Component*) {
  const std::string typed = Edit2->Text();
  // Said to the child; the name stays typed in the box to be mended.
  if (std::string why = newNameRefusal(env_.dossier, typed, ComboBox1->Items()); !why.empty()) {
    app().ShowMessage(why);
    return;
  }
  // Registered in the composed form, the one names are compared in.
  inscrit(nameKey(typed), "1", env_.dossier);
  Toutdebut();
  registrationTold(nameKey(typed));
}

void TForm1::inscrit(const std::string& nom, const std::string& niv, const std::string& dir) {
  std::future<void> done = dir == env_.dossier
                               ? folder().registerPlayer(nom, niv)
                               : folder().submit([=] { registerPlayer(dir, nom, niv); });
  if (!answered(*this, done)) {
    throw std::runtime_error(
        formatText(_("Le dossier de la classe ne répond pas : %s sera inscrit dès qu'il répondra."),
                   nom.c_str()));
  }
  done.get();
}

// A file that cannot be loaded leaves no player chosen, so that no run can write another
// player's level into it.
void TForm1::chargeinfos() {
  const std::string nom = ComboBox1->Text();
  ListBox1->ItemsClear();
  st.joueur = nom;
  lastContent_.reset();
  try {
    std::future<std::optional<std::string>> read =
        folder().submit([d = env_.dossier, nom] { return readPlayer(d, nom); });
    if (!answered(*this, read)) {
      throw std::runtime_error(formatText(
          _("Le dossier de la classe ne répond pas : le fichier de %s n'a pas pu être lu. "
            "Réessaie dans un moment."),
          nom.c_str()));
    }
    if (auto bytes = read.get()) {
      showPlayer(*this, playerView(*bytes));
      lastContent_ = std::move(bytes);
      beatPresence();
    }
  } catch (...) {
    st.joueur.reset();
    BitBtn1->setEnabled(false);
    throw;
  }
}

void TForm1::enregistrer(const std::optional<std::string>& nom, const std::string& ligne) {
  if (st.points != 0 && nom && st.dejaEnregistre != 1) {
    PendingResult r;
    r.dossier = env_.dossier;
    r.player = *nom;
    r.niveauLu = st.niveauLu;
    r.niveau = st.niveau;
    r.passed = st.points >= kPassPoints;
    r.line = ligne;
    if (lastContent_) r.resultsLu = resultsCount(*lastContent_);
    // On the local disk first, however long the disk takes (the window goes on drawing); a
    // failure there is said as a failed recording.
    FolderService::Recording rec = folder().record(r);
    // Judged once, whatever a timer or a command does while the result is waited for.
    st.dejaEnregistre = 1;
    app().backend().waitFor([&] { return ready(rec.kept); }, std::numeric_limits<int>::max());
    try {
      rec.kept.get();
    } catch (const IoError& e) {
      st.dejaEnregistre = 0;
      throw std::runtime_error(recordingRefusal(r, e));
    }
    const bool came = answered(*this, rec.outcome);
    PublishOutcome o;
    if (came) o = rec.outcome.get();
    if (o.kind == PublishOutcome::Kind::Refused) {
      st.dejaEnregistre = 0;
      throw std::runtime_error(o.message);
    }
    std::string shown = o.content;
    if (o.kind == PublishOutcome::Kind::Pending) {
      // Shown as it will be once written; the following results build on it.
      try {
        shown = recordedContent(lastContent_ ? &*lastContent_ : nullptr, r.niveauLu, r.niveau,
                                r.passed, r.line, r.resultsLu);
      } catch (const IoError&) {
        shown = lastContent_.value_or(std::string());
      }
    }
    // Show what was just written (the roster's text may have moved on since).
    ListBox1->ItemsClear();
    st.joueur = nom;
    if (o.movedTo && o.movedTo->dossier == absoluteFolder(env_.dossier)) {
      // Renamed in the teacher's view while this run went on: the child plays on under the
      // new name.
      st.joueur = o.movedTo->name;
    } else if (o.movedTo) {
      app().ShowMessage(
          _("Ton fichier a été rangé par ton enseignant : ton résultat y a été "
            "ajouté. Choisis ton nom dans la liste pour continuer."));
    }
    showPlayer(*this, playerView(shown));
    lastContent_ = shown;
    // Told once while the folder stays away; a stall on another day is told again.
    if (o.kind == PublishOutcome::Kind::Written) pendingTold_ = false;
    if (o.kind == PublishOutcome::Kind::Pending && !pendingTold_) {
      pendingTold_ = true;
      app().ShowMessage(
          _("Le dossier de la classe ne répond pas. Ton résultat est gardé sur cet "
            "ordinateur : il sera écrit dès que le dossier répondra."));
    }
  }
  st.dejaEnregistre = 1;
}

void TForm1::beatPresence() {
  if (!env_.presence || !st.joueur) return;
  const std::string machine = g_get_host_name();
  const std::int64_t now = g_get_real_time() / G_USEC_PER_SEC;
  const bool first = presenceFile_.empty();
  if (first) {
    GOwned token(g_uuid_string_random());
    presenceFile_ = presenceFileName(machine, ::getpid(), std::string(token.get()).substr(0, 8));
  }
  // The name the child plays under now: a rename in the teacher's view is followed.
  if (*st.joueur != presencePlayer_) {
    presencePlayer_ = *st.joueur;
    presenceSince_ = now;
  }
  folder().post([d = env_.dossier, f = presenceFile_, machine, p = presencePlayer_,
                 since = presenceSince_, first, now] {
    try {
      if (first) removeForgottenPresences(d, now);
      writePresence(d, f, machine, p, since);
    } catch (const IoError&) {
      // Not seen by the teacher this time; the child's play goes on all the same.
    }
  });
  if (presenceBeat_ == 0)
    presenceBeat_ = app().clock().start(static_cast<int>(kPresenceBeatSeconds * 1000),
                                        [this] { beatPresence(); });
}

void TForm1::endPresence() {
  if (presenceBeat_ != 0) app().clock().stop(presenceBeat_);
  presenceBeat_ = 0;
  if (presenceFile_.empty()) return;
  std::future<void> gone =
      folder().post([d = env_.dossier, f = presenceFile_] { removePresence(d, f); });
  presenceFile_.clear();
  presencePlayer_.clear();
  // Waited for as long as a command may: the worker ends with the program.
  answered(*this, gone);
}

void TForm1::gaugeProgress(std::int32_t v) {
  Canvas c = gauge->canvas();
  const int w = gauge->Width(), h = gauge->Height();
  c.brush = {st.couleurGauge, BrushStyle::Solid};
  c.pen = {0x008000, 3};
  c.Rectangle(0, 0, w, h);
  // At the smallest values the bar's top would lie below its bottom: no bar is drawn then.
  c.brush.color = clLime;
  c.pen = {clRed, 1};
  c.Rectangle(2, h + 2 - (h * v) / 100, w - 2, h - 2);
}

void TForm1::lescore(std::int32_t n) {
  Canvas c = gauge->canvas();
  c.font.size = 48;
  c.font.name = "Arial";
  c.font.style = FontStyle::Bold;
  const std::string text = std::to_string(n);
  const int tw = c.TextWidth(text), th = c.TextHeight(text);
  gaugeProgress(st.tempsEcoule);
  c.brush.style = BrushStyle::Clear;
  c.font.color = clBlack;
  c.TextOut((gauge->Width() - tw) / 2, (gauge->Height() - th) / 2, text);
  gaugeWords();
}

void TForm1::sauveResultat() {
  if (st.points == 0) {
    // Nothing is recorded; the end panel must not tell a child who scored nothing "Tu passes".
    Label4->setCaption(std::string(_("Pas assez de points.")) + "\r" +
                       formatText(_("Tu restes au niveau %d."), st.niveau));
    Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
    return;
  }
  // A result that cannot be written is reported here, and the command that judged the level
  // (time out, menu, closing) still goes on once the box is closed: the run stays unjudged,
  // so a later judgement of the same run (closing the window) tries again, silently unless
  // it fails otherwise.
  const std::int32_t played = st.niveau;
  if (st.points >= kPassPoints) st.niveau = st.niveau + 1;
  try {
    enregistrer(st.joueur, resultLine(today(), played, st.activite, st.points));
  } catch (const std::exception& e) {
    // Not recorded: the level stays as it was so that a later judgement does not raise it
    // twice.
    st.niveau = played;
    if (st.echecSignale != e.what()) {
      st.echecSignale = e.what();
      app().ReportError(st.echecSignale);
    }
    return;
  }
  if (st.points >= kPassPoints) {
    Label4->setCaption(std::string(_("Bravo !")) + "\r" +
                       formatText(_("Tu passes au niveau %d."), st.niveau));
  } else {
    Label4->setCaption(std::string(_("Pas assez de points.")) + "\r" +
                       formatText(_("Tu restes au niveau %d."), st.niveau));
  }
  Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
  st.points = 0;
}

}  // namespace frac
