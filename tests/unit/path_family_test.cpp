/*
 * Tests how numbered base directories resolve from a given PathEnvironment (variables,
 * password-database home, executable path), the lexical path operations, and the path command
 * family reached through a test harness. environment_of fills in a default home and executable,
 * and directory() turns a failure into text, so one table of strings covers successes and errors
 * alike. UserDirs writes a user-dirs.dirs file into a temporary directory that is then passed as
 * XDG_CONFIG_HOME, and removes it again on destruction.
 */
#include "access/families/base_directories.h"
#include "access/families/path_operations.h"
#include "tests/unit/family_harness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace veyra;

namespace {

// The first name is the subdirectory appended for values 13 to 17 in every environment below.
const DirectoryNames names{"de.quendal.lumo", "quendal-app"};

// The defaults give a password-database home of /home/pw and an executable in /opt/q; std::less<>
// allows lookups by string_view without building a string.
PathEnvironment environment_of(std::map<std::string, std::string, std::less<>> variables,
                               std::optional<std::string> password_home = "/home/pw",
                               std::string executable = "/opt/q/quendal-app") {
    return {std::move(variables), std::move(password_home), std::move(executable)};
}

// Returns the path, or "error: " followed by the message, so each expectation is a single string
// comparison.
std::string directory(int value, const PathEnvironment& environment) {
    auto resolved = resolve_base_directory(value, environment, names);
    return resolved ? *resolved : "error: " + resolved.error().message;
}

// A configuration directory holding a user-dirs file.
class UserDirs {
public:
    // The directory name combines the process id and this object's address, so parallel test
    // processes and two live instances never share a file. The temporary ofstream is flushed and
    // closed at the end of its full expression, before any read.
    explicit UserDirs(const std::string& text) {
        m_root = std::filesystem::temp_directory_path() /
                 ("quendal-user-dirs-" + std::to_string(::getpid()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(m_root);
        std::ofstream(m_root / "user-dirs.dirs") << text;
    }
    // remove_all deletes the file together with its directory.
    ~UserDirs() { std::filesystem::remove_all(m_root); }
    std::string path() const { return m_root.string(); }

private:
    std::filesystem::path m_root;
};

} // namespace

// "bare" has only HOME, so results fall back under /home/u; "xdg" has absolute variables that
// replace those defaults; "relative" has no HOME, so the password home /home/pw is used.
TEST(BaseDirectories, FollowTheTableInAControlledEnvironment) {
    const auto bare = environment_of({{"HOME", "/home/u"}});
    const auto xdg = environment_of({{"HOME", "/home/u"},
                                     {"XDG_DATA_HOME", "/xdg/data"},
                                     {"XDG_CONFIG_HOME", "/xdg/config"},
                                     {"XDG_CACHE_HOME", "/xdg/cache"},
                                     {"XDG_BIN_HOME", "/xdg/bin"},
                                     {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                     {"TMPDIR", "/var/tmp"}});
    // Relative or empty variables are ignored; without HOME the password
    // database gives the home directory.
    const auto relative = environment_of({{"XDG_DATA_HOME", "data"},
                                          {"XDG_CONFIG_HOME", ""},
                                          {"XDG_CACHE_HOME", "./cache"},
                                          {"XDG_RUNTIME_DIR", "run"}});
    // One value with its expected result in each of the three environments.
    struct Row {
        int value;
        const char* bare;
        const char* xdg;
        const char* relative;
    };
    // For example, value 17 is the application data directory plus /logs, so /xdg/data gives
    // /xdg/data/de.quendal.lumo/logs. Value 12 follows TMPDIR or else falls back to /tmp, value 11
    // is the executable's directory, and value 22 resolves only from an absolute XDG_RUNTIME_DIR.
    const Row rows[] = {
        {2, "/home/u/.cache", "/xdg/cache", "/home/pw/.cache"},
        {3, "/home/u/.config", "/xdg/config", "/home/pw/.config"},
        {4, "/home/u/.local/share", "/xdg/data", "/home/pw/.local/share"},
        {5, "/home/u/.local/share", "/xdg/data", "/home/pw/.local/share"},
        {11, "/opt/q", "/opt/q", "/opt/q"},
        {12, "/tmp", "/var/tmp", "/tmp"},
        {13, "/home/u/.config/de.quendal.lumo", "/xdg/config/de.quendal.lumo",
         "/home/pw/.config/de.quendal.lumo"},
        {14, "/home/u/.local/share/de.quendal.lumo", "/xdg/data/de.quendal.lumo",
         "/home/pw/.local/share/de.quendal.lumo"},
        {15, "/home/u/.local/share/de.quendal.lumo", "/xdg/data/de.quendal.lumo",
         "/home/pw/.local/share/de.quendal.lumo"},
        {16, "/home/u/.cache/de.quendal.lumo", "/xdg/cache/de.quendal.lumo",
         "/home/pw/.cache/de.quendal.lumo"},
        {17, "/home/u/.local/share/de.quendal.lumo/logs", "/xdg/data/de.quendal.lumo/logs",
         "/home/pw/.local/share/de.quendal.lumo/logs"},
        {19, "/home/u/.local/bin", "/xdg/bin", "/home/pw/.local/bin"},
        {20, "/home/u/.local/share/fonts", "/xdg/data/fonts", "/home/pw/.local/share/fonts"},
        {21, "/home/u", "/home/u", "/home/pw"},
        {22, "error: unknown path", "/run/user/1000", "error: unknown path"},
    };
    // Each row is checked in all three environments; streaming the value shows which one failed.
    for (const auto& row : rows) {
        EXPECT_EQ(directory(row.value, bare), row.bare) << row.value;
        EXPECT_EQ(directory(row.value, xdg), row.xdg) << row.value;
        EXPECT_EQ(directory(row.value, relative), row.relative) << row.value;
    }
}

// No HOME, no password home and an empty executable path: only value 14 (through the absolute
// XDG_DATA_HOME) and the fixed /tmp resolve. Everything that needs a home fails, and so does value
// 11, which needs the executable.
TEST(BaseDirectories, WithoutAnyHomeOnlyAbsoluteVariablesAndFixedPlacesResolve) {
    const auto homeless = environment_of({{"XDG_DATA_HOME", "/d"}}, std::nullopt, "");
    EXPECT_EQ(directory(14, homeless), "/d/de.quendal.lumo");
    EXPECT_EQ(directory(12, homeless), "/tmp");
    for (int value : {1, 2, 3, 11, 13, 16, 19, 21, 23})
        EXPECT_EQ(directory(value, homeless), "error: unknown path") << value;
}

// An executable in a bin directory maps to lib/<name> under the same prefix; anywhere else, its
// own directory is used.
TEST(BaseDirectories, ResourceDirectoryOfAnInstalledProgramIsUnderItsPrefix) {
    struct Case {
        const char* executable;
        const char* expected;
    };
    for (const auto& c : {Case{"/usr/bin/quendal-app", "/usr/lib/quendal-app"},
                          Case{"/usr/local/bin/quendal-app", "/usr/local/lib/quendal-app"},
                          Case{"/work/build/quendal-app", "/work/build"}})
        EXPECT_EQ(directory(11, environment_of({}, "/h", c.executable)), c.expected);
}

// The file exercises the parser: a comment line, $HOME expansion, a space kept inside quotes, an
// indented key, and an escaped quote. A later line for the same key replaces an earlier one, so
// value 1 gives M"usic, not Old. An unquoted value is also accepted.
TEST(BaseDirectories, UserDirectoriesComeFromTheUserDirsFile) {
    UserDirs config("# written by xdg-user-dirs-update\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                    "XDG_DOWNLOAD_DIR=\"$HOME/Down loads\"\n"
                    "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
                    "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n"
                    "XDG_DOCUMENTS_DIR=\"documents\"\n"
                    "XDG_MUSIC_DIR=\"$HOME/Old\"\n"
                    "  XDG_MUSIC_DIR=\"$HOME/M\\\"usic\"\n"
                    "XDG_PICTURES_DIR=$HOME/Pictures\n");
    // XDG_CONFIG_HOME points at the temporary directory, which is where the user-dirs file is
    // looked up.
    auto environment = environment_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", config.path()}});
    struct Row {
        int value;
        const char* expected;
    };
    for (const auto& row :
         {Row{1, "/home/u/M\"usic"}, Row{6, "error: unknown path"}, Row{7, "/home/u/Down loads"},
          Row{8, "/home/u/Pictures"}, Row{9, "/srv/public"}, Row{10, "error: unknown path"},
          Row{18, "/home/u/Desktop"}, Row{23, "/home/u"}})
        EXPECT_EQ(directory(row.value, environment), row.expected) << row.value;

    // Without the file no user directory is known.
    auto elsewhere = environment_of({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/nonexistent"}});
    // With no file in the configuration directory, no user directory resolves, even though HOME is
    // set.
    EXPECT_EQ(directory(18, elsewhere), "error: unknown path");
}

// Normalizing is purely lexical. An empty path gives ".", a trailing slash is kept, ".." stops at
// the root of an absolute path but is kept at the start of a relative one, and "a/link/../b"
// becomes a/b without looking up any link.
TEST(PathOperations, NormalizeResolveAndJoin) {
    struct Case {
        const char* input;
        const char* expected;
    };
    for (const auto& c :
         {Case{"", "."}, Case{".", "."}, Case{"./", "./"}, Case{"/", "/"}, Case{"//a//b/", "/a/b/"},
          Case{"a/./b/../c", "a/c"}, Case{"a/../..", ".."}, Case{"../../a", "../../a"},
          Case{"/../a/..", "/"}, Case{"/a/b/../../..", "/"}, Case{"a/link/../b", "a/b"},
          Case{"a/..", "."}})
        EXPECT_EQ(normalize_path(c.input), c.expected) << c.input;

    // The same list goes through both operations: resolved against a working directory and joined
    // without one.
    struct Many {
        std::vector<std::string> paths;
        const char* resolved;
        const char* joined;
    };
    // Resolving starts at /cwd/dir, an absolute part restarts it, and the result has no trailing
    // slash. Four parts ".." ".." ".." "x" go /cwd/dir, /cwd, /, / and then /x. Joining only
    // concatenates and normalizes, so "/b" does not restart it, and an empty list joins to ".".
    for (const auto& c : {
             Many{{}, "/cwd/dir", "."},
             Many{{""}, "/cwd/dir", "."},
             Many{{"a", "b/"}, "/cwd/dir/a/b", "a/b/"},
             Many{{"a", "/b", "c"}, "/b/c", "a/b/c"},
             Many{{"..", "..", "..", "x"}, "/x", "../../../x"},
             Many{{"/a/", "", "./b/.."}, "/a", "/a"},
         }) {
        EXPECT_EQ(resolve_paths(c.paths, "/cwd/dir"), c.resolved);
        EXPECT_EQ(join_paths(c.paths), c.joined);
    }
}

// A trailing slash is ignored. An extension needs a dot that is neither the first nor the last
// character (".bashrc" and "name." have none). Nothing is normalized first, so "a/.." has the
// parent "a" but no basename.
TEST(PathOperations, PartsOfAPathAndTheirFailures) {
    struct Case {
        const char* path;
        const char* dirname;
        const char* extname;
        const char* basename;
    };
    const char* no_parent = "path does not have a parent";
    const char* no_extension = "path does not have an extension";
    const char* no_basename = "path does not have a basename";
    const Case cases[] = {
        {"/home/u/file.tar.gz", "/home/u", "gz", "file.tar.gz"},
        {"dir/file.txt/", "dir", "txt", "file.txt"},
        {"file", ".", no_extension, "file"},
        {".bashrc", ".", no_extension, ".bashrc"},
        {"dir/name.", "dir", no_extension, "name."},
        {"/a", "/", no_extension, "a"},
        {"a//b", "a", no_extension, "b"},
        {"/", no_parent, no_extension, no_basename},
        {"", no_parent, no_extension, no_basename},
        {"a/..", "a", no_extension, no_basename},
        {".", ".", no_extension, no_basename},
    };
    // Turns a success or a failure into one string, so a case can expect either a value or a
    // message.
    auto text = [](const Result<std::string>& result) {
        return result ? result.value() : result.error().message;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(path_dirname(c.path)), c.dirname) << c.path;
        EXPECT_EQ(text(path_extname(c.path)), c.extname) << c.path;
        EXPECT_EQ(text(path_basename(c.path)), c.basename) << c.path;
    }
    // A suffix is stripped only when something is left: "/a/.txt" with ".txt" stays ".txt", and a
    // suffix that does not match is ignored.
    EXPECT_EQ(*path_basename("/a/b.txt", ".txt"), "b");
    EXPECT_EQ(*path_basename("/a/.txt", ".txt"), ".txt");
    EXPECT_EQ(*path_basename("/a/b.txt", ".md"), "b.txt");
    EXPECT_TRUE(path_is_absolute("/x"));
    EXPECT_FALSE(path_is_absolute("x/y"));
    // An empty path is not absolute.
    EXPECT_FALSE(path_is_absolute(""));
}

// Commands take JSON arguments. A successful answer is JSON text (quoted strings, bare booleans),
// and a failure is a plain message. A null optional argument counts as absent, the directory must
// be an integer from 1 to 23, and type errors carry the JSON library's exception text after naming
// the argument and command.
TEST(PathFamily, CommandsReadTheirArgumentsAndAnswerJson) {
    BuiltinFamilyServices services;
    services.directory_names = names;
    services.path_environment =
        std::make_shared<PathEnvironment>(environment_of({{"HOME", "/home/u"}}));
    family_test::FamilyHarness harness(services);
    struct Case {
        const char* command;
        const char* body;
        bool success;
        const char* answer;
    };
    const Case cases[] = {
        {"resolve_directory", R"({"directory":14})", true,
         R"("/home/u/.local/share/de.quendal.lumo")"},
        {"resolve_directory", R"({"directory":14,"path":null})", true,
         R"("/home/u/.local/share/de.quendal.lumo")"},
        {"resolve_directory", R"({"directory":17,"path":"today.log"})", true,
         R"("/home/u/.local/share/de.quendal.lumo/logs/today.log")"},
        {"resolve_directory", R"({"directory":22})", false, "unknown path"},
        {"resolve_directory", R"({"directory":24})", false,
         "invalid args `directory` for command `resolve_directory`: invalid value: 24, expected "
         "an integer from 1 to 23"},
        {"resolve_directory", R"({"directory":0})", false,
         "invalid args `directory` for command `resolve_directory`: invalid value: 0, expected "
         "an integer from 1 to 23"},
        {"resolve_directory", R"({"directory":2.5})", false,
         "invalid args `directory` for command `resolve_directory`: invalid value: 2.5, expected "
         "an integer from 1 to 23"},
        {"resolve_directory", R"({"directory":"14"})", false,
         "invalid args `directory` for command `resolve_directory`: "
         "[json.exception.type_error.302] type must be number, but is string"},
        {"resolve_directory", R"({})", false,
         "invalid args `directory` for command `resolve_directory`: "
         "[json.exception.out_of_range.403] key 'directory' not found"},
        {"resolve_directory", R"({"directory":4,"path":7})", false,
         "invalid args `path` for command `resolve_directory`: "
         "[json.exception.type_error.302] type must be string, but is number"},
        {"resolve", R"({"paths":["/a","b",".."]})", true, R"("/a")"},
        {"normalize", R"({"path":"a//b/../c/"})", true, R"("a/c/")"},
        {"join", R"({"paths":["a","/b"]})", true, R"("a/b")"},
        {"join", R"({"paths":"a"})", false,
         "invalid args `paths` for command `join`: "
         "[json.exception.type_error.302] type must be array, but is string"},
        {"dirname", R"({"path":"/"})", false, "path does not have a parent"},
        {"extname", R"({"path":"x.png"})", true, R"("png")"},
        {"basename", R"({"path":"/x/y.png","ext":".png"})", true, R"("y")"},
        {"basename", R"({"path":"/x/y.png","ext":null})", true, R"("y.png")"},
        {"is_absolute", R"({"path":"rel"})", true, "false"},
    };
    for (const auto& c : cases) {
        // The "plugin:path|" prefix routes each command to the path family inside the harness.
        auto answer = harness.call(std::string("plugin:path|") + c.command, c.body);
        EXPECT_EQ(answer.success, c.success) << c.command << " " << c.body;
        EXPECT_EQ(answer.text, c.answer) << c.command << " " << c.body;
    }
}
