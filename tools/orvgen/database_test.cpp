// orvgen's database options and its aliases and tables commands, run as the
// real program with its own home, configuration and data directories.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <orv/host/db/table.h>
#include <orv/host/db/testing/engines.h>
#include <orv/host/db/testing/spawned_child.h>
#include <orv/host/db/testing/tables.h>

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing::SpawnedChild;
using testing::TestDatabase;

class OrvgenDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvgen-db.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
  }
  void TearDown() override { fs::remove_all(home_); }

  // Exit status and everything the program wrote (stdout and stderr).
  std::pair<int, std::string> Run(const std::vector<std::string>& args) {
    testing::SpawnOptions options;
    options.env = {"HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/data",
                   "XDG_CONFIG_HOME=" + home_ + "/config", "ORV_ALIASES"};
    options.join_stderr = true;
    SpawnedChild p(ORVGEN_BINARY, args, "", options);
    const testing::ChildResult r = p.Wait();
    return {r.exit_code, r.out};
  }
  // A file of the home directory, readable by its owner only unless shared.
  std::string Write(const std::string& name, const std::string& text, bool shared = false) {
    const std::string path = home_ + "/" + name;
    std::ofstream(path) << text;
    fs::permissions(path, shared ? fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read
                                 : fs::perms::owner_read | fs::perms::owner_write);
    return path;
  }

  std::string home_;
};

TEST_F(OrvgenDatabase, AliasesListsTheSessionsDatabases) {
  const std::string shared = Write("shared.ini",
                                   "[Shared]\ndriver = postgresql\n"
                                   "conninfo = host=db.example password=secret dbname=orv\n");
  const std::string own = Write("own.ini", "[tGenAlias]\ndriver = sqlite\npath = /srv/gen\n", true);
  const std::string readable = Write(
      "readable.ini", "[Open]\ndriver = postgresql\nconninfo = host=h password=secret\n", true);
  const std::string uri = Write(
      "uri.ini",
      "[Uri]\ndriver = postgresql\n"
      "conninfo = postgresql://orv:secret@db.example:5432/orv?sslmode=require&password=again\n");
  const std::string ha =
      Write("ha.ini",
            "[Ha]\ndriver = postgresql\nconninfo = host=10.0.0.1,10.0.0.2 port=5432,5433 "
            "password=secret target_session_attrs=read-write\n");
  const std::string missing = home_ + "/missing.ini";
  const std::string built_in =
      "tGenAlias\tsqlite\t" + home_ + "/data/orv/tGenAlias\t(built-in default)\n";
  // arguments, exit status, output
  const std::vector<std::tuple<std::vector<std::string>, int, std::string>> cases = {
      {{"aliases"}, 0, built_in},
      {{"aliases", "--aliases", shared},
       0,
       "Shared\tpostgresql\thost=db.example password=*** dbname=orv\n" + built_in},
      {{"aliases", "--aliases", own}, 0, "tGenAlias\tsqlite\t/srv/gen\n"},
      {{"aliases", "--aliases", missing}, 1, "orvgen: Alias file not found: " + missing + "\n"},
      // Passwords stay hidden in the URI form too.
      {{"aliases", "--aliases", uri},
       0,
       built_in + "Uri\tpostgresql\tpostgresql://orv:***@db.example:5432/"
                  "orv?sslmode=require&password=***\n"},
      // A password that group or others can read draws a warning, as libpq's
      // password file does.
      {{"aliases", "--aliases", readable},
       0,
       "warning: alias file " + readable +
           " holds a password and can be read by group or others; "
           "permissions should be u=rw (0600) or less\nOpen\tpostgresql\thost=h password=***\n" +
           built_in},
      // A standby to fail over to: every server spelled out.
      {{"aliases", "--aliases", ha},
       0,
       "Ha\tpostgresql\thost=10.0.0.1,10.0.0.2 port=5432,5433 password=*** "
       "target_session_attrs=read-write"
       "\tservers 10.0.0.1:5432, 10.0.0.2:5433\n" +
           built_in},
      {{"aliases", "--aliases", home_}, 1, "orvgen: Alias file is a directory: " + home_ + "\n"},
      {{"tables", "--db", "nope"},
       1,
       "orvgen: Unknown database \"nope\": no alias of that name and no such directory\n"},
      {{"tables", "--aliases", own},
       1,
       "orvgen: Directory of database \"tGenAlias\" does not exist: /srv/gen\n"},
      // The global options may stand before the command too, with the same meaning.
      {{"--aliases", own, "aliases"}, 0, "tGenAlias\tsqlite\t/srv/gen\n"},
      {{"--aliases=" + own, "tables"},
       1,
       "orvgen: Directory of database \"tGenAlias\" does not exist: /srv/gen\n"},
      {{"--db", "nope", "--aliases", own, "tables"},
       1,
       "orvgen: Unknown database \"nope\": no alias of that name and no such directory\n"},
      // ... and the one after the command wins.
      {{"--db", "nope", "tables", "--db", "tGenAlias", "--aliases", own},
       1,
       "orvgen: Directory of database \"tGenAlias\" does not exist: /srv/gen\n"},
  };
  for (const auto& [args, status, output] : cases) {
    SCOPED_TRACE(args.back());
    const auto [got_status, got_output] = Run(args);
    EXPECT_EQ(got_status, status);
    EXPECT_EQ(got_output, output);
  }
  EXPECT_FALSE(fs::exists(home_ + "/data/orv/tGenAlias")) << "listing aliases makes nothing";
}

TEST_F(OrvgenDatabase, TheEmbeddedDefaultIsMadeOnFirstUse) {
  const auto [status, output] = Run({"tables"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "");
  EXPECT_TRUE(fs::is_directory(home_ + "/data/orv/tGenAlias"));
  // A fresh account's first key needs no init, from a module as from next;
  // another table name is no first use but a table that is missing.
  const std::string module = home_ + "/module.ofm";
  std::ofstream(module) << "object M: TDataModule\n  object G: TGenerator\n    Mask = 'K#'\n"
                           "    StartValue = '0'\n  end\nend\n";
  EXPECT_EQ(Run({"run", module}), std::make_pair(0, std::string("K0\n")));
  EXPECT_EQ(Run({"next", "--mask", "K#", "-n", "2"}), std::make_pair(0, std::string("K1\nK2\n")));
  EXPECT_EQ(Run({"next", "--mask", "K#", "--table", "OTHER.DB"}).first, 1);
  EXPECT_FALSE(fs::exists(home_ + "/data/orv/tGenAlias/OTHER.DB"));
}

class OrvgenTables : public OrvgenDatabase, public ::testing::WithParamInterface<std::string> {};

TEST_P(OrvgenTables, TablesListsADatabasesTables) {
  ORV_SKIP_UNLESS_AVAILABLE(GetParam());
  TestDatabase db(GetParam());
  for (const char* name : {"GENTBL.DB", "Other"}) {
    TComponentPtr<TTable> t = orv::testing::TableOf(db.Alias(), name);
    t->CreateTable({{"N", ftInteger, 0}});
  }
  const bool sqlite = testing::Caps(GetParam()).table_files;  // names with their extension
  // extra arguments, output
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, sqlite ? "GENTBL.DB\nOther.DB\n" : "GENTBL\nOther\n"},
      {{"--no-ext"}, "GENTBL\nOther\n"},
      {{"g*"}, sqlite ? "GENTBL.DB\n" : "GENTBL\n"},
      {{"x*"}, ""},
  };
  for (const auto& [extra, output] : cases) {
    std::vector<std::string> args{"tables", "--aliases", db.AliasFile(), "--db", db.Alias()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto [status, got] = Run(args);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, output);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrvgenTables, ::testing::ValuesIn(testing::AllEngineNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace orv
