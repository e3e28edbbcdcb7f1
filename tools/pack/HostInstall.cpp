/*
 * Handles the --install and --uninstall commands. parse turns the arguments into a HostCommand.
 * Installer then derives the saver's installed name and an InstallLayout for the chosen scope.
 * install reads the saver first, copies it, lists it for xscreensaver and writes the description,
 * preview and .desktop theme; uninstall removes the list entry and those files. Every path passes
 * through staged, so --destdir prefixes all of them, and each rewrite of the xscreensaver list
 * leaves the previous text as a .bak beside it.
 */
#include "HostInstall.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "HostLayout.h"
#include "XssPrograms.h"
#include "payload/EntrySource.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"

namespace lantern::pack {

const char* const kHostCommandHelp = R"(
Screen saver hosts (xscreensaver, mate-screensaver, xfce4-screensaver):
  --install SAVER       register the saver with the hosts found on this machine:
                        for the user, a copy in $XDG_DATA_HOME/lanternslide/savers,
                        an entry in ~/.xscreensaver and a theme in
                        $XDG_DATA_HOME/applications/screensavers (mate-screensaver
                        and xfce4-screensaver run it through
                        /usr/libexec/xscreensaver/lanternslide-user-saver, which
                        comes with the Debian package and make install
                        PREFIX=/usr; without it they list the saver but run only
                        programs of their own folders); with --system, a copy in
                        /usr/libexec/xscreensaver, xscreensaver's list and
                        description, and the theme in /usr/share/applications
  --uninstall SAVER     remove what --install added (SAVER: its file or name)
  --system              for every user (as root)
  --hosts LIST          only these hosts, comma-separated (default: those found)
  --destdir DIR         with --system: write below DIR instead of /
)";

namespace {

namespace fs = std::filesystem;

// A separate type so runHostCommand can point the user to --help and answer status 2 instead of 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HostCommand {
  bool install = true;
  std::string saver;
  InstallScope scope = InstallScope::User;
  std::vector<Host> hosts;  // empty: those found
  std::string destdir;
};

// Options may come in any order. The value lambda advances i past the option's argument and throws
// when the argument is missing. Repeated --hosts lists append without removing duplicates. For
// "a,,b" getline yields an empty name, which hostNamed rejects, while a trailing comma yields no
// extra name.
HostCommand parse(const std::vector<std::string>& args) {
  HostCommand c;
  bool given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--install" || a == "--uninstall") {
      if (given) throw UsageError("give one --install or --uninstall");
      given = true;
      c.install = a == "--install";
      c.saver = value();
    } else if (a == "--system") {
      c.scope = InstallScope::System;
    } else if (a == "--destdir") {
      c.destdir = value();
    } else if (a == "--hosts") {
      std::stringstream list(value());
      for (std::string name; std::getline(list, name, ',');) {
        const auto h = hostNamed(name);
        if (!h) throw UsageError("unknown host " + name + " (xscreensaver, mate-screensaver, xfce4-screensaver)");
        c.hosts.push_back(*h);
      }
    } else {
      // Before any --install or --uninstall is seen, c.install is still true, so the message names
      // --install.
      throw UsageError("unknown option " + a + " with " + (c.install ? "--install" : "--uninstall"));
    }
  }
  // Covers both a command line with neither option and an empty SAVER value.
  if (c.saver.empty()) throw UsageError("--install and --uninstall need a saver");
  if (!c.destdir.empty() && c.scope != InstallScope::System) throw UsageError("--destdir goes with --system");
  return c;
}

// A host counts as found when either of its two sign paths exists; an error from exists counts as
// absent. The result keeps the order of kHosts.
std::vector<Host> hostsFound() {
  std::vector<Host> found;
  for (const HostInfo& h : kHosts) {
    std::error_code ec;
    if (fs::exists(h.signs[0], ec) || fs::exists(h.signs[1], ec)) found.push_back(h.host);
  }
  return found;
}

// The launcher counts only as a program the hosts can start.
bool userLauncherInstalled() {
  std::error_code ec;
  // is_regular_file follows a link, and access checks the execute bit for the real user.
  return fs::is_regular_file(kUserSaverLauncher, ec) && ::access(std::string(kUserSaverLauncher).c_str(), X_OK) == 0;
}

// XDG_DATA_HOME is honoured only when it is an absolute path; a relative value such as "data"
// falls back to HOME/.local/share.
UserDirs userDirs() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("HOME is not set");
  UserDirs d{home, {}};
  const char* data = std::getenv("XDG_DATA_HOME");
  d.dataHome = data && *data == '/' ? std::string(data) : d.home + "/.local/share";
  return d;
}

// Payload texts are single-byte Latin-1; going through QString makes them UTF-8 for the messages
// and the files written.
std::string latin1ToUtf8(const std::string& s) {
  return QString::fromLatin1(s.data(), qsizetype(s.size())).toStdString();
}

// QSaveFile writes a temporary file and renames it only on commit, so a failed write leaves the
// old file in place. The mode is set after commit because the renamed file does not carry the
// requested permissions.
void writeAtomically(const fs::path& file, const QByteArray& bytes, fs::perms mode) {
  fs::create_directories(file.parent_path());
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error("cannot write " + file.string() + ": " + out.errorString().toStdString());
  fs::permissions(file, mode);
}

// The saver is copied in blocks: it may hold large videos.
void copyAtomically(const fs::path& from, const fs::path& to, fs::perms mode) {
  QFile in(QString::fromStdString(from.string()));
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + from.string() + ": " + in.errorString().toStdString());
  fs::create_directories(to.parent_path());
  QSaveFile out(QString::fromStdString(to.string()));
  bool ok = out.open(QIODevice::WriteOnly);
  while (ok && !in.atEnd()) {
    // Reads 1 MiB at a time; an empty block before atEnd counts as a read error and stops the
    // loop.
    const QByteArray block = in.read(1 << 20);
    ok = !block.isEmpty() && out.write(block) == block.size();
  }
  if (!ok || !out.commit())
    throw std::runtime_error("cannot write " + to.string() + ": " + out.errorString().toStdString());
  fs::permissions(to, mode);
}

QByteArray readAll(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + file.string() + ": " + in.errorString().toStdString());
  return in.readAll();
}

// kReadable is 0644 and kRunnable is 0755.
constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
constexpr auto kRunnable = kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// A resource file behind a link is edited where it lies.
fs::path resolved(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return file;
  const fs::path target = fs::canonical(file, ec);
  if (ec) throw std::runtime_error(file.string() + " is a link to nothing");
  return target;
}

// Replaces the file's text, keeping its mode and the previous text as FILE.bak.
void rewriteKeepingBackup(const fs::path& file, const std::string& text, std::ostream& out) {
  fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
  std::error_code ec;
  if (fs::exists(file, ec)) {
    mode = fs::status(file).permissions();
    const fs::path backup = file.string() + ".bak";
    writeAtomically(backup, readAll(file), mode);
    out << "  kept the previous " << file.filename().string() << " as " << backup.string() << '\n';
  }
  writeAtomically(file, QByteArray::fromStdString(text), mode);
}

struct SaverFacts {
  std::string title;  // UTF-8
  std::string about;
  QImage preview;
};

// Inspect mode reads the payload's directory; a PayloadError is turned into "not a saver" by
// install. The preview is read only when its size is in (0, 64 MiB]. A failed open or seek, or
// bytes that do not decode as BMP, leave preview null, and install then writes no icon.
SaverFacts readSaver(const std::string& file) {
  const payload::Payload p = payload::readPayload(file, payload::ReadMode::Inspect);
  SaverFacts f{latin1ToUtf8(p.extra.Title()), latin1ToUtf8(p.extra.AboutText()), {}};
  const payload::EntrySource s = payload::previewSource(p);
  constexpr std::int64_t kMaxPreviewBytes = 64 << 20;
  if (s.rawSize > 0 && s.rawSize <= kMaxPreviewBytes) {
    QFile in(QString::fromStdString(file));
    if (in.open(QIODevice::ReadOnly) && in.seek(s.position)) f.preview = QImage::fromData(in.read(s.rawSize), "BMP");
  }
  return f;
}

class Installer {
 public:
  // layout_ is built from name_, which relies on name_ being declared before layout_. userDirs is
  // consulted only for User scope, so a --system run does not need HOME. c_ is a reference, so the
  // HostCommand must outlive the Installer.
  Installer(const HostCommand& c, std::ostream& out)
      : c_(c), out_(out), name_(nameOf(c.saver)),
        layout_(installLayout(c.scope, c.scope == InstallScope::User ? userDirs() : UserDirs{}, name_,
                              c.scope == InstallScope::User && userLauncherInstalled())) {}

  // The saver is read, the hosts chosen and the command checked before anything is written, so a
  // wrong file or an unnameable path leaves the machine untouched.
  int install() {
    SaverFacts facts;
    try {
      facts = readSaver(c_.saver);
    } catch (const payload::PayloadError& e) {
      throw std::runtime_error(c_.saver + " is not a saver: " + e.what());
    }
    const std::vector<Host> hosts = c_.hosts.empty() ? hostsFound() : c_.hosts;
    if (hosts.empty())
      throw std::runtime_error("no screen saver host found (xscreensaver, mate-screensaver, xfce4-screensaver); "
                               "name one with --hosts");
    // shellWord answers nullopt when the path cannot be put in a shell command; the xscreensaver
    // entry needs that word.
    const auto shell = shellWord(layout_.command);
    if (!shell) throw std::runtime_error("cannot name " + layout_.command + " in a command: give the folder a plainer name");

    out_ << "installing " << c_.saver << " as " << name_ << (facts.title.empty() ? "" : " (\"" + facts.title + "\")")
         << (c_.scope == InstallScope::System ? " for every user" : " for this user") << '\n';
    const fs::path saver = staged(layout_.saver);
    copyAtomically(c_.saver, saver, kRunnable);
    // The user's launcher runs only savers that no one else can change.
    if (c_.scope == InstallScope::User)
      fs::permissions(saver.parent_path(), fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    out_ << "  copied the saver to " << saver.string() << '\n';

    // mate-screensaver and xfce4-screensaver share one .desktop file. It is written for the first
    // of them met; the second only reports that path.
    bool desktopDone = false;
    for (Host h : hosts) {
      if (h == Host::XScreenSaver) {
        // The entry's name is the title passed through safePrettyName, falling back to the
        // installed name when that is empty.
        XssProgram entry{true, {}, safePrettyName(facts.title), *shell + " --root"};
        if (entry.name.empty()) entry.name = name_;
        const fs::path list = resolved(staged(layout_.programsFile));
        const std::string before = fs::exists(list) ? readAll(list).toStdString() : std::string();
        const std::string after = withProgram(before, entry, layout_.programsKey);
        // Comparing with the old text avoids a rewrite and a fresh .bak when the entry is already
        // there.
        if (after == before) {
          out_ << "  xscreensaver: " << list.string() << " already lists it\n";
        } else {
          rewriteKeepingBackup(list, after, out_);
          out_ << "  xscreensaver: listed \"" << entry.name << "\" in " << list.string() << '\n';
        }
        // Only the system folder holds xscreensaver's descriptions, so a user install writes none.
        if (c_.scope == InstallScope::System) {
          const fs::path xml = staged(layout_.hackXml);
          writeAtomically(xml, QByteArray::fromStdString(hackDescription(name_, entry.name, facts.about)), kReadable);
          out_ << "  xscreensaver: wrote its description " << xml.string() << '\n';
        }
      } else if (!desktopDone) {
        // mate-screensaver and xfce4-screensaver read the same folder.
        std::string icon;
        if (!facts.preview.isNull()) {
          const fs::path png = staged(layout_.icon);
          QByteArray bytes;
          {
            QBuffer buffer(&bytes);
            facts.preview.save(&buffer, "PNG");
          }
          writeAtomically(png, bytes, kReadable);
          // The .desktop file names the unstaged path, where the icon will lie once DIR is the
          // root.
          icon = layout_.icon;
          out_ << "  wrote the preview picture " << png.string() << '\n';
        }
        const fs::path desktop = staged(layout_.desktopFile);
        const auto entry = desktopEntry(facts.title, name_, layout_.theme, icon);
        if (!entry) throw std::runtime_error("cannot name " + layout_.theme.program + " in a desktop entry");
        writeAtomically(desktop, QByteArray::fromStdString(*entry), kReadable);
        out_ << "  " << hostInfo(h).name << ": wrote " << desktop.string() << " (theme screensavers-" << name_ << ")\n";
        // A non-empty saverName means installLayout chose the user launcher for the theme.
        if (!layout_.theme.saverName.empty())
          out_ << "  mate-screensaver and xfce4-screensaver run it through " << kUserSaverLauncher << '\n';
        else if (c_.scope == InstallScope::User && !hostInfo(h).runsFromHome)
          out_ << "  note: mate-screensaver and xfce4-screensaver list it, but start only programs in their own\n"
                  "  folders (/usr/libexec/xscreensaver among them), and " << kUserSaverLauncher << "\n"
                  "  is not installed: to have them run it, install the Debian package or make install\n"
                  "  PREFIX=/usr (then --install again), or install the saver with --system as root\n";
        desktopDone = true;
      } else {
        out_ << "  " << hostInfo(h).name << ": reads the same " << staged(layout_.desktopFile).string() << '\n';
      }
    }
    return 0;
  }

  // SAVER may be the file or the installed name, since nameOf gives the same slug for both.
  // Returns 1 when nothing was found to remove, 0 otherwise.
  int uninstall() {
    out_ << "removing " << name_ << (c_.scope == InstallScope::System ? " for every user" : " for this user") << '\n';
    int removed = 0;
    const fs::path list = staged(layout_.programsFile);
    std::error_code ec;
    if (fs::exists(list, ec)) {
      const fs::path file = resolved(list);
      // The list is rewritten, with a backup, only when withoutProgram answers a new text.
      if (const auto after = withoutProgram(readAll(file).toStdString(), layout_.command)) {
        rewriteKeepingBackup(file, *after, out_);
        out_ << "  xscreensaver: removed its entry from " << file.string() << '\n';
        ++removed;
      }
    }
    // hackXml is empty for a user install and is skipped. symlink_status does not follow links, so
    // a link or a folder at one of these paths is reported and left in place.
    for (const std::string& f : {layout_.saver, layout_.hackXml, layout_.desktopFile, layout_.icon}) {
      if (f.empty()) continue;
      const fs::path p = staged(f);
      const fs::file_status st = fs::symlink_status(p, ec);
      if (st.type() == fs::file_type::not_found) continue;
      if (!fs::is_regular_file(st)) {
        out_ << "  left " << p.string() << ": not a file this tool writes\n";
        continue;
      }
      if (!fs::remove(p, ec)) throw std::runtime_error("cannot remove " + p.string() + ": " + ec.message());
      out_ << "  removed " << p.string() << '\n';
      ++removed;
    }
    if (removed == 0) {
      out_ << "  nothing of it is installed\n";
      return 1;
    }
    return 0;
  }

 private:
  // For example, "/home/u/Beach Day.lss" gives "lanternslide-beach-day"; "?!.lss" leaves nothing
  // and throws.
  static std::string nameOf(const std::string& saver) {
    const auto n = installedName(saver);
    if (!n) throw UsageError("cannot make an installed name of " + saver + ": give the file a name with letters");
    return *n;
  }
  // Plain concatenation: DIR "/tmp/root" and "/usr/share/pixmaps/x.png" give
  // "/tmp/root/usr/share/pixmaps/x.png". parse allows DIR only with --system, whose paths are all
  // absolute.
  fs::path staged(const std::string& path) const { return c_.destdir.empty() ? fs::path(path) : fs::path(c_.destdir + path); }

  const HostCommand& c_;
  std::ostream& out_;
  std::string name_;
  InstallLayout layout_;
};

}  // namespace

// The option may appear anywhere among the arguments.
bool wantsHostCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--install" || a == "--uninstall") return true;
  return false;
}

// UsageError derives from std::runtime_error, so its handler must come first to answer 2.
int runHostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const HostCommand c = parse(args);
    Installer installer(c, out);
    return c.install ? installer.install() : installer.uninstall();
  } catch (const UsageError& e) {
    err << "lanternslide-pack: " << e.what() << "\n(see lanternslide-pack --help)\n";
    return 2;
  } catch (const std::exception& e) {
    err << "lanternslide-pack: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace lantern::pack
