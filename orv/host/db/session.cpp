#include <orv/host/db/session.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include <orv/host/db/driver.h>
#include <orv/host/rtl/cp1251.h>
#include <orv/host/rtl/sysutils.h>

namespace orv {

namespace fs = std::filesystem;

namespace {

// A setting of whole seconds: its value, the default when unset, -1 when it is
// not a whole number from low to high.
int SecondsSetting(const std::map<std::string, std::string>& params, const char* key,
                   int default_value, int low, int high) {
  const auto it = params.find(key);
  if (it == params.end()) return default_value;
  const std::string v = Trim(it->second);
  if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int n = std::stoi(v);
  return n >= low && n <= high ? n : -1;
}

int ReconnectSetting(const std::map<std::string, std::string>& params) {
  return SecondsSetting(params, "reconnect_seconds", kDefaultReconnectSeconds, 0,
                        kMaxReconnectSeconds);
}

int LockWaitSetting(const std::map<std::string, std::string>& params) {
  return SecondsSetting(params, "lock_wait_seconds", kDefaultLockWaitSeconds, 1,
                        kMaxLockWaitSeconds);
}

// The alias's settings beyond the driver's own; *key names the one at fault.
std::string SettingProblem(const std::string& name,
                           const std::map<std::string, std::string>& params, std::string* key) {
  if (ReconnectSetting(params) < 0) {
    *key = "reconnect_seconds";
    return "Alias " + name + ": reconnect_seconds must be a whole number from 0 to " +
           IntToStr(kMaxReconnectSeconds);
  }
  if (LockWaitSetting(params) < 0) {
    *key = "lock_wait_seconds";
    return "Alias " + name + ": lock_wait_seconds must be a whole number from 1 to " +
           IntToStr(kMaxLockWaitSeconds);
  }
  return "";
}

// libpq's settings that hold a secret: the password, and the one that
// unlocks the client's SSL key.
constexpr const char* kSecretKeys[] = {"password", "sslpassword"};

bool IsSecretKey(std::string_view key) {
  return std::find(std::begin(kSecretKeys), std::end(kSecretKeys), key) != std::end(kSecretKeys);
}

// Whether an alias's settings hold a password anywhere.
bool HoldsPassword(const std::map<std::string, std::string>& params) {
  for (const char* key : kSecretKeys)
    if (params.count(key)) return true;
  const auto it = params.find("conninfo");
  return it != params.end() && HidePassword(it->second) != it->second;
}

// Checks an alias definition; the empty text when it is sound, else why not,
// with the setting at fault in *key when one is ("" for one missing).
std::string Problem(const std::string& name, const std::string& driver,
                    const std::map<std::string, std::string>& params, std::string* key) {
  key->clear();
  if (Trim(name).empty()) return "An alias needs a name";
  if (driver == "sqlite") {
    const auto it = params.find("path");
    if (it == params.end() || it->second.empty()) return "Alias " + name + " needs a path";
    return SettingProblem(name, params, key);
  }
  if (driver == "postgresql") {
    const auto it = params.find("conninfo");
    if (it == params.end() || it->second.empty()) return "Alias " + name + " needs a conninfo";
    return SettingProblem(name, params, key);
  }
  *key = "driver";
  return "Unknown database driver '" + driver + "' (sqlite or postgresql)";
}

// Case-insensitive match of text against a pattern of * and ?.
bool Like(const std::string& text, const std::string& pattern) {
  std::size_t t = 0, p = 0, star = std::string::npos, mark = 0;
  auto eq = [](char a, char b) { return CompareText(std::string(1, a), std::string(1, b)) == 0; };
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], text[t]))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The system's words for an errno value, in 1251.
std::string FromUtf8Message(int error) { return db::FromUtf8(std::strerror(error)); }

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

void TSession::AddAlias(const std::string& name, const std::string& driver,
                        const std::map<std::string, std::string>& params) {
  std::string key;
  const std::string problem = Problem(name, driver, params, &key);
  if (!problem.empty()) throw EDatabaseError(problem);
  DeleteAlias(name);
  index_[AsciiLower(Trim(name))] = aliases_.size();
  aliases_.push_back({Trim(name), driver, params, true});
}

void TSession::DeleteAlias(const std::string& name) {
  const auto it = index_.find(AsciiLower(name));
  if (it == index_.end()) return;
  aliases_.erase(aliases_.begin() + static_cast<std::ptrdiff_t>(it->second));
  index_.clear();
  for (std::size_t i = 0; i < aliases_.size(); ++i) index_.emplace(AsciiLower(aliases_[i].name), i);
}

std::string TSession::DefaultAliasFile() const {
  const std::string env = Env("ORV_ALIASES");
  if (!env.empty()) return env;
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = Env("HOME");
    if (home.empty()) return "";
    config = home + "/.config";
  }
  return config + "/orv/aliases.ini";
}

void TSession::LoadAliasFile(const std::string& path) {
  loaded_ = true;
  const fs::path file(Cp1251ToUtf8(path));
  std::error_code ec;
  if (fs::is_directory(file, ec)) throw EDatabaseError("Alias file is a directory: " + path);
  std::ifstream in(file);
  if (!in) {
    const int error = errno;
    if (!fs::exists(file, ec)) throw EDatabaseError("Alias file not found: " + path);
    throw EDatabaseError("Cannot read alias file " + path + ": " + FromUtf8Message(error));
  }
  std::vector<Alias> found;
  std::vector<int> lines;                      // of each section
  std::vector<std::map<std::string, int>> at;  // the line of each setting of each section
  std::string line;
  int number = 0;
  auto fail = [&](int at, const std::string& what) -> void {
    throw EDatabaseError(path + ":" + IntToStr(at) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++number;
    // Some editors begin a UTF-8 file with a byte-order mark.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::optional<std::string> text = Utf8ToCp1251(line);
    if (!text) fail(number, "text that code page 1251 cannot hold");
    const std::string t = Trim(*text);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t[0] == '[') {
      if (t.back() != ']' || Trim(t.substr(1, t.size() - 2)).empty())
        fail(number, "a section is written [NAME]");
      found.push_back({Trim(t.substr(1, t.size() - 2)), "", {}, false});
      lines.push_back(number);
      at.emplace_back();
      continue;
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos) fail(number, "expected KEY = VALUE");
    if (found.empty()) fail(number, "a setting before the first [ALIAS] section");
    const std::string key = AsciiLower(Trim(t.substr(0, eq)));
    at.back()[key] = number;
    std::string value = Trim(t.substr(eq + 1));
    if (key == "driver") {
      found.back().driver = AsciiLower(value);
    } else {
      if (key == "path" && !value.empty()) {
        const fs::path p(Cp1251ToUtf8(value));
        if (p.is_relative())
          value = Utf8ToCp1251(file.parent_path().empty()
                                   ? p.string()
                                   : (file.parent_path() / p).lexically_normal().string())
                      .value_or(value);
      }
      found.back().params[key] = value;
    }
  }
  if (in.bad())
    throw EDatabaseError("Cannot read alias file " + path + ": " + FromUtf8Message(errno));
  bool password = false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::string key;
    const std::string problem = Problem(found[i].name, found[i].driver, found[i].params, &key);
    const auto setting = at[i].find(key);
    if (!problem.empty()) fail(setting == at[i].end() ? lines[i] : setting->second, problem);
    password = password || HoldsPassword(found[i].params);
  }
  // One pass with an index by name: a file of many aliases loads in linear
  // time. An alias from code stays; one from a file (or an earlier section)
  // is replaced in its place.
  for (auto& a : found) {
    const auto [it, fresh] = index_.emplace(AsciiLower(a.name), aliases_.size());
    if (fresh) {
      aliases_.push_back(std::move(a));
    } else if (!aliases_[it->second].from_code) {
      aliases_[it->second] = std::move(a);
    }
  }
  struct stat st {};
  if (password && ::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    std::fprintf(stderr,
                 "warning: alias file %s holds a password and can be read by group or others; "
                 "permissions should be u=rw (0600) or less\n",
                 file.c_str());
}

int ReconnectSeconds(const TDatabaseInfo& db) {
  const int n = ReconnectSetting(db.params);
  return n < 0 ? kDefaultReconnectSeconds : n;
}

int LockWaitSeconds(const TDatabaseInfo& db) {
  const int n = LockWaitSetting(db.params);
  return n < 0 ? kDefaultLockWaitSeconds : n;
}

std::string HidePassword(const std::string& conninfo) {
  std::string out = conninfo;
  const bool uri = out.rfind("postgresql://", 0) == 0 || out.rfind("postgres://", 0) == 0;
  if (uri) {
    // postgresql://user:PASSWORD@host/db?password=PASSWORD&...
    const std::size_t start = out.find("://") + 3;
    const std::size_t end = std::min(out.find_first_of("/?", start), out.size());
    const std::size_t at = out.rfind('@', end == out.size() ? std::string::npos : end);
    if (at != std::string::npos && at >= start) {
      const std::size_t colon = out.find(':', start);
      if (colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    const std::size_t query = out.find('?');
    if (query == std::string::npos) return out;
    for (std::size_t p = query + 1; p < out.size();) {
      std::size_t amp = out.find('&', p);
      if (amp == std::string::npos) amp = out.size();
      const std::size_t eq = out.find('=', p);
      if (eq < amp && IsSecretKey(std::string_view(out).substr(p, eq - p)) && amp > eq + 1) {
        out.replace(eq + 1, amp - eq - 1, "***");
        amp = eq + 4;
      }
      p = amp + 1;
    }
    return out;
  }
  // key = value pairs as libpq reads them: blanks around '=', a value quoted
  // or bare, a backslash escaping the next character in either.
  auto blank = [&](std::size_t i) {
    return i < out.size() && std::isspace(static_cast<unsigned char>(out[i]));
  };
  for (std::size_t i = 0; i < out.size();) {
    while (blank(i)) ++i;
    const std::size_t key = i;
    while (i < out.size() && out[i] != '=' && !blank(i)) ++i;
    const bool password = IsSecretKey(std::string_view(out).substr(key, i - key));
    while (blank(i)) ++i;
    if (i >= out.size() || out[i] != '=') continue;  // not a pair: libpq refuses it
    ++i;
    while (blank(i)) ++i;
    const std::size_t value = i;
    if (i < out.size() && out[i] == '\'') {
      for (++i; i < out.size() && out[i] != '\''; ++i)
        if (out[i] == '\\') ++i;
      if (i < out.size()) ++i;
    } else {
      for (; i < out.size() && !blank(i); ++i)
        if (out[i] == '\\') ++i;
    }
    i = std::min(i, out.size());
    if (password) {
      out.replace(value, i - value, "***");
      i = value + 3;
    }
  }
  return out;
}

void TSession::EnsureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  const std::string path = DefaultAliasFile();
  if (path.empty()) return;
  const bool from_env = !Env("ORV_ALIASES").empty();
  std::error_code ec;
  if (!from_env && !fs::exists(path, ec)) return;
  LoadAliasFile(Utf8ToCp1251(path).value_or(path));
}

const TSession::Alias* TSession::Find(const std::string& name) const {
  const auto it = index_.find(AsciiLower(name));
  return it == index_.end() ? nullptr : &aliases_[it->second];
}

std::string DefaultDatabaseDirectory() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty()) base = Env("HOME").empty() ? "." : Env("HOME") + "/.local/share";
  base += std::string("/orv/") + kDefaultDatabase;
  return Utf8ToCp1251(base).value_or(base);
}

bool TSession::IsBuiltInDefault(const std::string& name) {
  EnsureLoaded();
  return CompareText(Trim(name), kDefaultDatabase) == 0 && !Find(name);
}

void TSession::GetAliasNames(TStrings& list) {
  EnsureLoaded();
  std::vector<std::string> names;
  for (const auto& a : aliases_) names.push_back(a.name);
  if (IsBuiltInDefault(kDefaultDatabase)) names.push_back(kDefaultDatabase);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  list.Clear();
  for (const auto& n : names) list.Add(n);
}

bool TSession::IsAlias(const std::string& name) {
  EnsureLoaded();
  return Find(name) != nullptr || IsBuiltInDefault(name);
}

TDatabaseInfo TSession::AliasInfo(const std::string& name) {
  EnsureLoaded();
  const Alias* a = Find(name);
  if (!a && IsBuiltInDefault(name)) return {name, "sqlite", {{"path", DefaultDatabaseDirectory()}}};
  if (!a)
    throw EDatabaseError("Unknown database \"" + name +
                         "\": no alias of that name and no such directory");
  return {name, a->driver, a->params};
}

TDatabaseInfo TSession::ResolveDatabase(const std::string& name) {
  if (Trim(name).empty()) throw EDatabaseError("No database name given");
  if (IsBuiltInDefault(name)) {
    // Made on first use, so that a fresh account's first program finds it.
    const TDatabaseInfo info = AliasInfo(name);
    const std::string& dir = info.params.at("path");
    std::error_code ec;
    fs::create_directories(fs::path(Cp1251ToUtf8(dir)), ec);
    if (ec)
      throw EDatabaseError("Cannot make the default database directory " + dir + ": " +
                           db::FromUtf8(ec.message()));
    return info;
  }
  if (IsAlias(name)) return AliasInfo(name);
  std::error_code ec;
  if (fs::is_directory(fs::path(Cp1251ToUtf8(name)), ec)) return {name, "sqlite", {{"path", name}}};
  throw EDatabaseError("Unknown database \"" + name +
                       "\": no alias of that name and no such directory");
}

void TSession::GetTableNames(const std::string& database_name, const std::string& pattern,
                             bool extensions, bool system_tables, TStrings& list) {
  const TDatabaseInfo info = ResolveDatabase(database_name);
  db::Driver* d = db::FindDriver(info.driver);
  if (!d)
    throw EDatabaseError("Unknown database driver '" + info.driver + "' (sqlite or postgresql)");
  std::vector<std::string> names = d->TableNames(info, extensions, system_tables);
  const std::string p = Trim(pattern);
  if (!p.empty() && p != "*")
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) { return !Like(n, p); }),
                names.end());
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  list.Clear();
  for (const auto& n : names) list.Add(n);
}

TSession* Session() {
  static TSession session;
  return &session;
}

std::string DescribeDatabase(const std::string& name) {
  const TDatabaseInfo info = Session()->ResolveDatabase(name);
  const auto param = [&](const char* key) {
    const auto it = info.params.find(key);
    return it == info.params.end() ? std::string() : it->second;
  };
  if (info.driver == "postgresql")
    return name + " (PostgreSQL, " + HidePassword(param("conninfo")) + ")";
  return name + " (SQLite, " + param("path") + ")";
}

}  // namespace orv
