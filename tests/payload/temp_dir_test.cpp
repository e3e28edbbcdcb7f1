// The private temporary folders: where they go, one per process, the
// fallback when another user holds the per-user folder, and the removal of
// the folders of processes that no longer run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "PayloadFixture.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

using namespace testing;

constexpr uid_t kNobody = 65534;

// Sets an environment variable for the scope.
class EnvValue {
 public:
  EnvValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~EnvValue() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & (S_IFMT | 07777) : 0;
}

class TempDirTest : public PayloadTest {};

TEST_F(TempDirTest, CandidatesFollowTheEnvironment) {
  const std::string uid = std::to_string(::geteuid());
  struct Row {
    const char* runtime;
    const char* tmp;
    std::vector<std::string> perUser;
    std::string fallbackRoot;
  };
  const Row rows[] = {
      {"/run/user/7", "/var/tmp/", {"/run/user/7/lanternslide", "/var/tmp/lanternslide-" + uid, "/tmp/lanternslide-" + uid}, "/var/tmp"},
      {"relative/ignored", nullptr, {"/tmp/lanternslide-" + uid}, "/tmp"},
      {nullptr, "/tmp", {"/tmp/lanternslide-" + uid}, "/tmp"},
  };
  for (const Row& r : rows) {
    const EnvValue runtime("XDG_RUNTIME_DIR", r.runtime);
    const EnvValue tmp("TMPDIR", r.tmp);
    const TempPlaces places = tempPlacesFromEnvironment();
    EXPECT_EQ(places.perUser, r.perUser);
    EXPECT_EQ(places.fallbackRoot, r.fallbackRoot);
  }
}

TEST_F(TempDirTest, EachProcessFolderIsNewPrivateAndInsideThePerUserFolder) {
  // A candidate that cannot be made gives way to the next one.
  const TempPlaces places{{(dir() / "missing" / "lanternslide").string(), (dir() / "user").string()},
                          (dir() / "fallback").string()};
  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> refused;
    const std::string d = makeProcessDir(places, refused);
    EXPECT_EQ(refused.size(), 1u);
    ASSERT_EQ(d.rfind((dir() / "user").string() + "/" + processDirPrefix(), 0), 0u) << d;
    EXPECT_EQ(d.back(), '/');
    EXPECT_EQ(modeOf(d), S_IFDIR | 0700);
    made.insert(d);
  }
  EXPECT_EQ(made.size(), 3u);  // savers side by side never share a folder
  EXPECT_EQ(modeOf(dir() / "user"), S_IFDIR | 0700);
  EXPECT_FALSE(fs::exists(dir() / "fallback"));
}

TEST_F(TempDirTest, AFolderHeldByAnotherUserGivesWayToARandomFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const fs::path foreign = dir() / "foreign";
  fs::create_directory(foreign);
  ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
  const fs::path link = dir() / "link";
  fs::create_directory_symlink(dir(), link);
  const fs::path plainFile = dir() / "file";
  writeBytes(plainFile, bytesOf("x"));
  const fs::path root = dir() / "tmp";
  fs::create_directory(root);

  const TempPlaces places{{foreign.string(), link.string(), plainFile.string()}, root.string()};
  std::vector<std::string> refused;
  const std::string d = makeProcessDir(places, refused);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_NE(refused[0].find(foreign.string()), std::string::npos) << refused[0];
  EXPECT_NE(refused[1].find(link.string()), std::string::npos) << refused[1];
  EXPECT_NE(refused[2].find(plainFile.string()), std::string::npos) << refused[2];
  const fs::path made(d.substr(0, d.size() - 1));
  EXPECT_EQ(made.parent_path().parent_path(), root);
  EXPECT_EQ(made.parent_path().filename().string().rfind("lanternslide-" + std::to_string(::geteuid()) + "-", 0), 0u);
  EXPECT_EQ(modeOf(made.parent_path()), S_IFDIR | 0700);
  EXPECT_EQ(modeOf(made), S_IFDIR | 0700);
  EXPECT_TRUE(fs::is_empty(foreign));  // nothing written into the other user's folder
}

TEST_F(TempDirTest, FoldersOfProcessesThatNoLongerRunAreRemoved) {
  const fs::path base = dir() / "user";
  fs::create_directory(base);
  const std::string mine = processDirPrefix() + "Ab12Cd";  // this process: kept
  const std::string pid = std::to_string(::getpid());
  const fs::path victim = dir() / "victim";  // reached only through a link
  fs::create_directory(victim);
  writeBytes(victim / "precious", bytesOf("x"));

  struct Row {
    std::string name;
    bool kept;
  };
  const Row rows[] = {
      {mine, true},
      {"99999999-123-Ab12Cd", false},         // no such pid (above any pid limit)
      {pid + "-1-zzzzzz", false},             // our pid, another start: the pid was reused
      {"99999999-123-Ab12C", true},           // not our naming
      {"99999999-x-Ab12Cd", true},
      {"keep-me", true},
      {"99999999-1-linked", true},            // a link of our naming: never followed
      {"99999999-2-nofold", true},            // a plain file of our naming
  };
  for (const Row& r : rows) {
    if (r.name == "99999999-1-linked") {
      fs::create_directory_symlink(victim, base / r.name);
    } else if (r.name == "99999999-2-nofold") {
      writeBytes(base / r.name, bytesOf("file"));
    } else {
      fs::create_directories(base / r.name / "sub");
      writeBytes(base / r.name / ".SSIMG.png.a1B2c3", bytesOf("partial"));  // a killed extraction
      writeBytes(base / r.name / "sub" / "x", bytesOf("x"));
    }
  }
  if (::geteuid() == 0) {  // another user's folder of our naming is left alone
    fs::create_directory(base / "99999999-3-others");
    ASSERT_EQ(::chown((base / "99999999-3-others").c_str(), kNobody, kNobody), 0);
  }

  EXPECT_EQ(removeStaleProcessDirs(base.string()), 2);
  for (const Row& r : rows) EXPECT_EQ(fs::exists(fs::symlink_status(base / r.name)), r.kept) << r.name;
  EXPECT_TRUE(fs::exists(victim / "precious"));
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::exists(base / "99999999-3-others"));
  }

  // A new process folder clears them too.
  fs::create_directories(base / "99999999-4-stale1");
  std::vector<std::string> refused;
  (void)makeProcessDir({{base.string()}, dir().string()}, refused);
  EXPECT_FALSE(fs::exists(base / "99999999-4-stale1"));
}

TEST_F(TempDirTest, TheProcessFolderLastsUntilRemoved) {
  const EnvValue runtime("XDG_RUNTIME_DIR", dir().c_str());
  removeTempDir();  // a folder made by an earlier test of this program
  const std::string d = GetTempDir();
  EXPECT_EQ(d.rfind(dir().string() + "/lanternslide/" + processDirPrefix(), 0), 0u) << d;
  EXPECT_EQ(GetTempDir(), d);
  writeBytes(d + "SSBG.png", bytesOf("left by the run"));
  {
    const TempDirLifetime lifetime;
  }
  EXPECT_FALSE(fs::exists(d));
  EXPECT_TRUE(fs::is_empty(dir() / "lanternslide"));
  EXPECT_NE(GetTempDir(), d);  // a later call makes a new one
  removeTempDir();
}

TEST_F(TempDirTest, PrivateFoldersAreOursOrRefused) {
  // A looser folder of ours is tightened; a link, a file or another user's folder is refused.
  const fs::path loose = dir() / "loose";
  fs::create_directory(loose);
  ::chmod(loose.c_str(), 0777);
  ensurePrivateDir(loose);
  EXPECT_EQ(modeOf(loose), S_IFDIR | 0700);
  const fs::path link = dir() / "link";
  fs::create_directory_symlink(loose, link);
  EXPECT_THROW(ensurePrivateDir(link), TempDirError);
  const fs::path plainFile = dir() / "file";
  writeBytes(plainFile, bytesOf("x"));
  EXPECT_THROW(ensurePrivateDir(plainFile), TempDirError);
  if (::geteuid() == 0) {
    const fs::path foreign = dir() / "foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
    EXPECT_THROW(ensurePrivateDir(foreign), TempDirError);
  }
}

}  // namespace
}  // namespace lantern::payload
