// The JSON file store: its format, atomic and locked writes, damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>

#include "settings/JsonSettingsStore.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsRead.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsWrite.h"

namespace lantern::settings {
namespace {

// Gives each test a fresh temporary directory; the store's folder is its lanternslide subfolder,
// which does not exist until something creates it.
class JsonStore : public testing::Test {
 protected:
  QTemporaryDir tmp;
  std::filesystem::path folder() const { return std::filesystem::path(tmp.path().toStdString()) / "lanternslide"; }
  QString file() const { return QString::fromStdString((folder() / "settings.json").string()); }

  void putFile(const QByteArray& data) const {
    QDir().mkpath(QString::fromStdString(folder().string()));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  // A file that cannot be opened reads as the text <missing>, so a comparison fails visibly
  // instead of matching empty content.
  QByteArray fileBytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Hidden entries are listed too, so a leftover temporary or lock file would make the single-file
  // checks fail.
  QStringList folderEntries() const {
    return QDir(QString::fromStdString(folder().string())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  }
};

// The Effect value is two raw bytes, which the file shows as the number array [1, 3].
NamedValues sample(std::int32_t seconds) {
  return {{"Seconds", seconds}, {"Effect", std::string("\x01\x03", 2)}};
}

// Sets every panel setting away from its default, writes them under one title, reads them through
// a second store and compares each table entry as the panel shows it.
TEST_F(JsonStore, RoundTripOfAllFourteen) {
  PanelModel m;
  showSeconds(m, 37);
  showStretch(m, 5);
  showDisplayOrder(m, 1);
  showEffectSpeed(m, 9);
  btnSelectAllClick(m);
  // One effect is cleared after selecting all, so the selection is not uniform; all 115 entries
  // must come back.
  m.effects[4] = false;
  for (CheckBox b : {CheckBox::Desktop, CheckBox::Shuffle, CheckBox::PlayOneRandom,
                     CheckBox::ExitMouseButton, CheckBox::ExitEscape})
    m.setChecked(b, true);

  JsonSettingsStore store(folder());
  const StoreWriteResult w = writeSettingsFromPanel(store, "Sea Shore", m);
  ASSERT_TRUE(w.ok) << w.error;
  EXPECT_TRUE(w.keptDamagedFile.empty());

  JsonSettingsStore reader(folder());
  const SaverSettings s = readStoredSettings(reader, "Sea Shore", SaverSettings{});
  PanelModel back;
  for (const SettingDecl& d : settingsTable()) {
    showInPanel(d, s, back);
    EXPECT_EQ(valueFromPanel(d, back), valueFromPanel(d, m)) << d.name;
  }
  EXPECT_EQ(s.EffectSelection.size(), 115u);
  EXPECT_FALSE(reader.damage());
}

TEST_F(JsonStore, TextValuesKeepEveryByte) {
  std::string bytes;
  // All 256 byte values, including NUL and bytes that are not valid UTF-8, must survive a write
  // and a read.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  JsonSettingsStore store(folder());
  ASSERT_TRUE(store.writeKey("k", {{"Effect", bytes}}).ok);
  EXPECT_EQ(store.readKey("k")->at("Effect"), StoreValue(bytes));
}

// Hand-edited files: how each JSON kind reads.
TEST_F(JsonStore, JsonKindsReadAsIntegerTextOrOtherType) {
  putFile(R"({"\\Software\\Tarnwickel\\T": {
      "a": 5, "b": -2147483648, "c": 4294967295, "d": 4294967296, "e": 1.5, "f": true,
      "g": null, "h": [1, 256], "i": {}, "j": "\u0003\u0001\u00c8", "k": "\u20ac", "l": 3.0,
      "m": [3, 1, 200], "n": [] }})");
  JsonSettingsStore store(folder());
  const std::optional<KeyValues> k = store.readKey("\\Software\\Tarnwickel\\T");
  ASSERT_TRUE(k);
  struct Case { std::string name; StoreValue want; };
  for (const Case& c : {Case{"a", std::int32_t{5}}, Case{"b", std::int32_t{INT32_MIN}},
                        Case{"c", std::int32_t{-1}}, Case{"d", OtherType{"number beyond 32 bits"}},
                        Case{"e", OtherType{"fractional number"}}, Case{"f", OtherType{"boolean"}},
                        Case{"g", OtherType{"null"}}, Case{"h", OtherType{"array"}},
                        Case{"i", OtherType{"object"}},
                        Case{"j", std::string("\x03\x01\xC8", 3)},
                        Case{"k", std::string("\xE2\x82\xAC")}, Case{"l", std::int32_t{3}},
                        Case{"m", std::string("\x03\x01\xC8", 3)}, Case{"n", std::string()}})
    EXPECT_EQ(k->at(c.name), c.want) << c.name;
}

// The file a user opens: savers by title, the effect selection as numbers.
TEST_F(JsonStore, FileReadsAsTitlesAndNumbers) {
  JsonSettingsStore store(folder());
  // Saver titles, the empty one included, become entries under savers, and the desktop key gets
  // its own desktop object.
  ASSERT_TRUE(store.writeKey(settingsKeyFor("Sea Shore"), sample(9)).ok);
  ASSERT_TRUE(store.writeKey(settingsKeyFor(""), sample(2)).ok);
  ASSERT_TRUE(store.writeKey(kDesktopSettingsKey, {{"Wallpaper", std::string("/w.bmp")}}).ok);
  const QJsonObject want = QJsonDocument::fromJson(R"({
      "savers": {"Sea Shore": {"Seconds": 9, "Effect": [1, 3]},
                 "": {"Seconds": 2, "Effect": [1, 3]}},
      "desktop": {"Wallpaper": "/w.bmp"}})").object();
  EXPECT_EQ(QJsonDocument::fromJson(fileBytes(file())).object(), want) << fileBytes(file()).toStdString();
  // The number array reads back as the same two bytes.
  EXPECT_EQ(store.readKey(settingsKeyFor("Sea Shore"))->at("Effect"), StoreValue(std::string("\x01\x03", 2)));
}

// A file of an earlier version: read as it is, rewritten in the new form by
// the next write, with every other key and value kept.
TEST_F(JsonStore, OldFileIsReadAndMovedToItsPlaces) {
  // The old layout keeps every key at the top level under its full path.
  putFile(R"({"other": {"x": "y"}, "Control Panel\\Desktop": {"Wallpaper": "/old.bmp"},
              "\\Software\\Tarnwickel\\T": {"Keep": true, "Seconds": 1, "Effect": "\u0003\u0001\u00c8"},
              "\\Software\\Tarnwickel\\U": {"Seconds": 7}})");
  JsonSettingsStore store(folder());
  EXPECT_EQ(store.readKey(settingsKeyFor("T"))->at("Effect"), StoreValue(std::string("\x03\x01\xC8", 3)));
  EXPECT_EQ(store.readKey(kDesktopSettingsKey)->at("Wallpaper"), StoreValue(std::string("/old.bmp")));

  // The first write moves saver keys under savers, the desktop key under desktop and unknown ones
  // under keys; QJsonObject lists its keys sorted, hence the order checked.
  ASSERT_TRUE(store.writeKey(settingsKeyFor("T"), sample(9)).ok);
  const QJsonObject root = QJsonDocument::fromJson(fileBytes(file())).object();
  EXPECT_EQ(root.keys(), (QStringList{"desktop", "keys", "savers"})) << fileBytes(file()).toStdString();
  EXPECT_EQ(root["keys"].toObject()["other"].toObject()["x"].toString(), "y");
  EXPECT_EQ(root["desktop"].toObject()["Wallpaper"].toString(), "/old.bmp");
  const QJsonObject t = root["savers"].toObject()["T"].toObject();
  // Values the write did not name, such as Keep, stay in the key; the named ones replace theirs.
  EXPECT_TRUE(t["Keep"].toBool());
  EXPECT_EQ(t["Seconds"].toInt(), 9);
  EXPECT_EQ(t["Effect"].toArray(), (QJsonArray{1, 3}));
  EXPECT_EQ(root["savers"].toObject()["U"].toObject()["Seconds"].toInt(), 7);
  EXPECT_EQ(store.readKey("other")->at("x"), StoreValue(std::string("y")));
}

TEST_F(JsonStore, TitlesAreKeyStringsNeverPaths) {
  JsonSettingsStore store(folder());
  // Path-like, control-character and drive-letter titles must all land inside the single settings
  // file, never as files or folders of their own.
  for (const std::string title : {"../../escape", "a/b", ".", "..", "line\nbreak\x01", "C:\\x"}) {
    ASSERT_TRUE(store.writeKey(settingsKeyFor(title), sample(4)).ok) << title;
    const auto back = store.readKey(settingsKeyFor(title));
    ASSERT_TRUE(back) << title;
    EXPECT_EQ(back->at("Seconds"), StoreValue(std::int32_t{4}));
  }
  EXPECT_EQ(folderEntries(), QStringList{"settings.json"});
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"lanternslide"});
  // Titles that are not UTF-8 are distinct keys too.
  ASSERT_TRUE(store.writeKey(settingsKeyFor("caf\xE9"), sample(8)).ok);
  EXPECT_EQ(store.readKey(settingsKeyFor("caf\xE9"))->at("Seconds"), StoreValue(std::int32_t{8}));
  // A key whose title bytes differ finds nothing.
  EXPECT_FALSE(store.readKey(settingsKeyFor("caf\xC3\xA9x")));
}

TEST_F(JsonStore, FolderIsCreatedPrivate) {
  // The first write creates the folder with owner-only permissions, checked as 0700; a read before
  // it must find no key.
  JsonSettingsStore store(folder());
  EXPECT_FALSE(store.readKey("k"));
  EXPECT_FALSE(std::filesystem::exists(folder()));  // reading creates nothing
  ASSERT_TRUE(store.writeKey("k", sample(1)).ok);
  struct stat st {};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(JsonStore, InterruptedWriteLeavesTheOldFile) {
  JsonSettingsStore store(folder());
  ASSERT_TRUE(store.writeKey("k", sample(1)).ok);
  const QByteArray before = fileBytes(file());

  // The hook runs after the new content is written and before it replaces the file; throwing there
  // must fail the write with that message and leave the old bytes in place.
  store.setBeforeReplaceHook([] { throw std::runtime_error("disk full"); });
  const StoreWriteResult w = store.writeKey("k", sample(2));
  EXPECT_FALSE(w.ok);
  EXPECT_NE(w.error.find("disk full"), std::string::npos);
  EXPECT_EQ(fileBytes(file()), before);
  EXPECT_EQ(folderEntries(), QStringList{"settings.json"});  // no temporary file left

  // A process that dies between writing and replacing.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The forked child leaves through _exit(3) inside the hook, so exit status 3 shows it died at
  // that point rather than finishing its write.
  if (child == 0) {
    JsonSettingsStore dying(folder());
    dying.setBeforeReplaceHook([] { _exit(3); });
    (void)dying.writeKey("k", sample(3));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(fileBytes(file()), before);

  // The next writer is not blocked by the dead one's lock.
  JsonSettingsStore next(folder());
  // The dead process's lock file may still exist; within a 2 s limit this write must succeed
  // rather than fail as locked.
  next.setLockTimeoutMs(2000);
  ASSERT_TRUE(next.writeKey("k", sample(4)).ok);
  EXPECT_EQ(next.readKey("k")->at("Seconds"), StoreValue(std::int32_t{4}));
}

TEST_F(JsonStore, DamagedFileIsReportedKeptAndReplaced) {
  struct Case { const char* what; QByteArray content; };
  // Ten spaces past kMaxSettingsFileBytes plus a leading brace, so this file is over the size
  // limit.
  QByteArray huge(kMaxSettingsFileBytes + 10, ' ');
  huge.prepend("{");
  for (const Case& c : {Case{"not JSON", "{\"k\": {\"Seconds\": 5}"}, Case{"empty", ""},
                        Case{"array", "[1, 2]"}, Case{"key not an object", "{\"k\": 5}"},
                        Case{"saver not an object", "{\"savers\": {\"T\": 5}}"},
                        Case{"too large", huge}}) {
    // Each case gets its own directory, given to the store directly as its folder, so one damaged
    // file cannot affect the next.
    QTemporaryDir dir;
    const std::filesystem::path f = std::filesystem::path(dir.path().toStdString());
    const QString path = dir.path() + "/settings.json";
    {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.content);
    }
    JsonSettingsStore store(f);
    EXPECT_FALSE(store.readKey("k")) << c.what;
    ASSERT_TRUE(store.damage()) << c.what;
    EXPECT_EQ(store.damage()->path, path.toStdString());
    EXPECT_TRUE(store.damage()->keptOnSave);
    const std::string message = damagedFileMessage(*store.damage());
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    // Reading only reports the damage; the damaged bytes stay on disk until a write.
    EXPECT_EQ(fileBytes(path), c.content) << "reading changed the file: " << c.what;

    // The write succeeds and keeps the damaged content in a file whose name holds
    // settings.json.corrupt-, and a new store then reads the written value with no damage.
    const StoreWriteResult w = store.writeKey("k", sample(6));
    ASSERT_TRUE(w.ok) << c.what << ": " << w.error;
    ASSERT_FALSE(w.keptDamagedFile.empty()) << c.what;
    EXPECT_NE(w.keptDamagedFile.find("settings.json.corrupt-"), std::string::npos);
    EXPECT_EQ(fileBytes(QString::fromStdString(w.keptDamagedFile)), c.content) << c.what;
    JsonSettingsStore again(f);
    EXPECT_EQ(again.readKey("k")->at("Seconds"), StoreValue(std::int32_t{6})) << c.what;
    EXPECT_FALSE(again.damage());
  }
}

TEST_F(JsonStore, DamageIsReportedThroughTheReadStep) {
  putFile("garbage");
  JsonSettingsStore store(folder());
  payload::PayloadHeader header;
  header.Seconds = 12;
  payload::TSCVarSizeInfo extra;
  // The damaged file leaves the header's value, Seconds 12, in place, and the damage is passed on
  // in the outcome.
  const SettingsReadOutcome out =
      readSettings(store, header, extra, payload::ReadMode::Configuration);
  ASSERT_TRUE(out.damage);
  EXPECT_EQ(out.settings.Seconds, 12);
}

TEST_F(JsonStore, UnreadableFileStopsWritesAndIsKept) {
  // A directory at the settings file's path cannot be read or kept aside, so keptOnSave is false
  // and writes fail, leaving the directory as it is.
  QDir().mkpath(file());  // a folder where the file should be
  JsonSettingsStore store(folder());
  EXPECT_FALSE(store.readKey("k"));
  ASSERT_TRUE(store.damage());
  EXPECT_FALSE(store.damage()->keptOnSave);
  const StoreWriteResult w = store.writeKey("k", sample(1));
  EXPECT_FALSE(w.ok);
  EXPECT_FALSE(w.error.empty());
  EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(JsonStore, LockHeldElsewhereFailsInsteadOfWaitingForever) {
  JsonSettingsStore store(folder());
  ASSERT_TRUE(store.writeKey("k", sample(1)).ok);
  const QByteArray before = fileBytes(file());
  // This process takes the lock through QLockFile on the settings path plus .lock.
  QLockFile other(file() + ".lock");
  ASSERT_TRUE(other.tryLock(0));

  const pid_t child = fork();  // a second program, so the lock is not its own
  ASSERT_GE(child, 0);
  if (child == 0) {
    JsonSettingsStore blocked(folder());
    blocked.setLockTimeoutMs(200);
    const StoreWriteResult w = blocked.writeKey("k", sample(2));
    // The child exits 0 only when its write failed within the 200 ms limit with an error
    // mentioning the lock.
    _exit(!w.ok && w.error.find("locked") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The held lock kept the file unchanged.
  EXPECT_EQ(fileBytes(file()), before);
}

TEST_F(JsonStore, ConcurrentWritersLoseNothing) {
  // Four forked writers each write 10 rounds, to a key of their own and to one shared key under
  // their own value name.
  constexpr int kWriters = 4, kRounds = 10;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      JsonSettingsStore store(folder());
      bool ok = true;
      for (int r = 1; r <= kRounds; ++r) {
        ok &= store.writeKey("own " + std::to_string(w), {{"Round", std::int32_t{r}}}).ok;
        // The shared key must end with all four names, so a write merges into the key rather than
        // replacing values other writers put there.
        ok &= store.writeKey("shared", {{"Writer " + std::to_string(w), std::int32_t{r}}}).ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(waitpid(c, &status, 0), c);
    // A child that failed any write exits with status 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  JsonSettingsStore store(folder());
  const auto shared = store.readKey("shared");
  EXPECT_FALSE(store.damage());
  ASSERT_TRUE(shared);
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(store.readKey("own " + std::to_string(w))->at("Round"),
              StoreValue(std::int32_t{kRounds}));
    EXPECT_EQ(shared->at("Writer " + std::to_string(w)), StoreValue(std::int32_t{kRounds}));
  }
  // No temporary or lock file outlasts the writers.
  EXPECT_EQ(folderEntries(), QStringList{"settings.json"});
}

TEST(JsonStoreFolder, FollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  const std::string home = QDir::homePath().toStdString();
  struct Case { const char* xdg; std::string folder; };
  // An absolute XDG_CONFIG_HOME is used as given; a relative or empty one is ignored in favour of
  // ~/.config.
  for (const Case& c : {Case{"/cfg", "/cfg/lanternslide"},
                        Case{"relative/cfg", home + "/.config/lanternslide"},
                        Case{"", home + "/.config/lanternslide"}}) {
    setenv("XDG_CONFIG_HOME", c.xdg, 1);
    EXPECT_EQ(JsonSettingsStore::defaultFolder().string(), c.folder) << c.xdg;
  }
  // Restores the variable, or removes it if it was unset, so later tests see the environment they
  // started with.
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lantern::settings
