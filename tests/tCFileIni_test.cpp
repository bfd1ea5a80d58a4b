// Tests of tCFileIni: the INI format (golden files and cases), lookups as a
// string, into a buffer and as an integer, open/close, copies and
// preconditions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <random>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "common/common.h"
#include "tCFileIni/tCFileIni.h"

#include "tCString/tCString.h"
#include "test_util.h"

namespace {

using tavo_test::dataFile;
using tavo_test::escape;
using tavo_test::readAll;
using tavo_test::TempDir;

// Exposes the parsed sections for the listings.
class IniProbe : public tCFileIni {
 public:
  using tCFileIni::tCFileIni;
  // Both accessors read the base object's parsed state directly, so they show whatever the most
  // recent Open or constructor parsed; the index is not range-checked and must stay below count().
  int count() const { return m_nSections; }
  const IniSection* section(int i) const { return m_pSections[i]; }
};

// "[name]" per section, then "  key=value" per entry, in file order.
std::string listing(const IniProbe& o) {
  std::string out;
  for (int i = 0; i < o.count(); ++i) {
    out += "[" + escape(*o.section(i)->m_oName) + "]\n";
    // The entry list of a section is walked until its null pointer, so a section with no entries
    // lists only its "[name]" line.
    for (char*** ppp = *o.section(i)->m_oEntries; *ppp != nullptr; ++ppp) {
      // Each entry must be exactly two strings, key then value; anything else fails here before
      // the pair is printed.
      EXPECT_EQ(addresslen2(*ppp), 2);
      out += "  " + escape((*ppp)[0]) + "=" + escape((*ppp)[1]) + "\n";
    }
  }
  return out;
}

TEST(tCFileIniGolden, FixturesGiveTheExpectedSections) {
  // Every name is the stem of two data files: the ".ini" that is parsed and the ".expected"
  // listing it must give.
  const char* const kFixtures[] = {"ini_basic",    "ini_crlf",  "ini_nul",      "ini_binary",
                                   "ini_longline", "ini_empty", "ini_noheader", "ini_lonecr"};
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    std::string path = dataFile(std::string(name) + ".ini");
    std::string expected = readAll(dataFile(std::string(name) + ".expected"));
    IniProbe o;
    ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
    EXPECT_EQ(listing(o), expected);

    // Every lookup agrees with the listing: the first entry of that key in
    // the first section of that name holding it.
    std::map<std::pair<std::string, std::string>, std::string> first;
    // emplace leaves an existing key alone, so for a section name and key that repeat, the map
    // keeps the value met first in file order; for example [a] k=1 ... [a] k=9 gives k=1, which is
    // the value GetValue must return.
    for (int i = 0; i < o.count(); ++i)
      for (char*** ppp = *o.section(i)->m_oEntries; *ppp != nullptr; ++ppp)
        first.emplace(std::make_pair(std::string(*o.section(i)->m_oName), std::string((*ppp)[0])), (*ppp)[1]);
    for (const auto& e : first) {
      tCString v;
      ASSERT_EQ(o.GetValue(e.first.first.c_str(), e.first.second.c_str(), v), 1);
      EXPECT_EQ(std::string(v), e.second);
    }

    // The constructor with a name parses the same way.
    IniProbe c(path.c_str(), "rb");
    // This second object is built from the same path while the first is still open, and it must
    // give the same listing.
    EXPECT_EQ(listing(c), expected);
  }
}

TEST(tCFileIniGolden, CrLfGivesTheSameSectionsAsLf) {
  TempDir d;
  // Ahead of the first header, "x=0" is dropped. "#c" is dropped as a comment line, and "port=1#p"
  // loses its "#p". "[b] #c" is neither a header nor an entry, so "k=v" stays in [db]. The
  // header-only [e] is listed with no entries.
  std::string lf = d.write("lf.ini", "x=0\n[db]\nhost=h\n#c\nport=1#p\n\n[b] #c\nk=v\n[e]\n");
  std::string crlf =
      d.write("crlf.ini", "x=0\r\n[db]\r\nhost=h\r\n#c\r\nport=1#p\r\n\r\n[b] #c\r\nk=v\r\n[e]\r\n");
  IniProbe a, b;
  ASSERT_EQ(a.Open(lf.c_str(), "rb"), 1);
  ASSERT_EQ(b.Open(crlf.c_str(), "rb"), 1);
  // This is the listing the comment rules above produce; the CR LF file must then match it byte
  // for byte.
  EXPECT_EQ(listing(a), "[db]\n  host=h\n  port=1\n  k=v\n[e]\n");
  EXPECT_EQ(listing(a), listing(b));
}

// Header and entry rules: one file per case and the listing it gives.
TEST(tCFileIniFormat, LineRules) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The cases pin these rules. Entries before the first header and entries after "[]" do not start
  // a section, and after "[]" they go to the section before. Unclosed "[b=c" and "[db] =x" become
  // entries. Lines starting with '#', even after spaces, are dropped, and so are lines with two
  // '='. ';' is ordinary text. Spaces around '=' are kept, duplicate keys are all kept, and a
  // final line without a newline still counts.
  const Case kCases[] = {
      {"[db]\nhost=10.0.0.1\n", "[db]\n  host=10.0.0.1\n"},
      {"host=1\n[db]\n", "[db]\n"},
      {"[db]#main\nk=1\n", "[db]\n  k=1\n"},
      {"[x=y]\n", "[x=y]\n"},
      {"[ db ]\n", "[ db ]\n"},
      {"[]\nk=1\n", ""},
      {"[a]\n[]\nk=1\n", "[a]\n  k=1\n"},
      {"[a]\n[b=c\n", "[a]\n  [b=c\n"},
      {"[a]\n[db] =x\n", "[a]\n  [db] =x\n"},
      {"[a]\n[db] #main\nk=1\n", "[a]\n  k=1\n"},
      {"[db] #main\nk=1\n", ""},
      {"[a]\nk = v\n", "[a]\n  k = v\n"},
      {"[a]\n;x=1\n", "[a]\n  ;x=1\n"},
      {"[a]\n#k=1\n  #k=1\nk==1\nk=1=2\n\n", "[a]\n"},
      {"[a]\n=\nk=\n=v\n", "[a]\n  =\n  k=\n  =v\n"},
      {"[a]\nk=1\nk=2\n", "[a]\n  k=1\n  k=2\n"},
      {"[[x]]\n[a]]\n[]]\n[[]\n", "[[x]]\n[a]]\n[]]\n[[]\n"},
      {"[a]\n [b]\n", "[a]\n"},
      {"[a]\n[b] \n", "[a]\n"},
      {"[a]\nk=v", "[a]\n  k=v\n"},
  };
  TempDir d;
  for (const Case& c : kCases) {
    SCOPED_TRACE(escape(c.text));
    // Every case rewrites the same c.ini and parses it with a fresh object, so no state carries
    // over from the case before.
    std::string path = d.write("c.ini", c.text);
    IniProbe o;
    ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
    EXPECT_EQ(listing(o), c.expected);
  }
}

// Each test gets its own temporary directory, and write always uses the one name c.ini in it.
class IniLookup : public ::testing::Test {
 protected:
  std::string write(const std::string& text) { return dir_.write("c.ini", text); }
  TempDir dir_;
};

// Section and key compare byte for byte with no case folding and no trimming. In "k = v" the key
// is "k " and the value " v".
TEST_F(IniLookup, SectionsAndKeysCompareExactly) {
  std::string path = write("[db]\nhost=10.0.0.1\nk = v\n");
  tCFileIni o(path.c_str(), "rb");
  char buf[64];
  EXPECT_EQ(o.GetString("db", "host", buf), 1);
  EXPECT_STREQ(buf, "10.0.0.1");
  std::strcpy(buf, "untouched");
  // A miss returns 0 and leaves the caller's buffer as it was.
  EXPECT_EQ(o.GetString("DB", "host", buf), 0);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(o.GetString("db", "HOST", buf), 0);
  EXPECT_EQ(o.GetString("db", "k", buf), 0);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(o.GetString("db", "k ", buf), 1);
  EXPECT_STREQ(buf, " v");
  EXPECT_EQ(o.GetString("db ", "host", buf), 0);
}

// The section or key looked up may be the result string's own text.
TEST_F(IniLookup, TheResultStringMayHoldTheSectionOrKey) {
  // The string passed in as key or section is also the output. The lookup must take the key's text
  // before it overwrites s.
  std::string path = write("[db]\ndb=host\nhost=db\n[host]\ndb=last\n");
  tCFileIni o(path.c_str(), "rb");
  tCString s("db");
  // s is "db", so the key "db" is looked up in section db, which gives "host".
  EXPECT_EQ(o.GetValue("db", s, s), 1);
  EXPECT_STREQ(s, "host");
  // Now s is "host", so section host and key db are looked up, which gives "last".
  EXPECT_EQ(o.GetValue(s, "db", s), 1);
  EXPECT_STREQ(s, "last");
  s = "none";
  // The object holds sections, so a miss empties the result; this is unlike the file with no
  // sections below, where the result is kept.
  EXPECT_EQ(o.GetValue(s, "db", s), 0);
  EXPECT_STREQ(s, "");
}

TEST_F(IniLookup, TheSizedGetStringRefusesAValueThatDoesNotFit) {
  std::string path = write("[db]\nhost=10.0.0.1\nempty=\n");
  tCFileIni o(path.c_str(), "rb");
  char buf[16] = "untouched";
  EXPECT_EQ(o.GetString("db", "host", buf, 8), 0);  // 8 bytes and a NUL
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(o.GetString("db", "host", buf, 0), 0);
  EXPECT_EQ(o.GetString("db", "host", buf, -3), 0);
  EXPECT_EQ(o.GetString("db", "nohost", buf, 16), 0);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(o.GetString("db", "host", buf, 9), 1);  // just fits
  EXPECT_STREQ(buf, "10.0.0.1");
  // An empty value needs only the NUL, so size 1 is enough.
  EXPECT_EQ(o.GetString("db", "empty", buf, 1), 1);
  EXPECT_STREQ(buf, "");
}

// A lookup walks the sections in file order. If the first [a] lacks the key, the second [a] is
// searched: x is found there as 5, while k still comes from the first [a] as 1.
TEST_F(IniLookup, RepeatedSectionsAreSearchedInOrder) {
  std::string path = write("[a]\nk=1\n[b]\nk=2\n[a]\nx=5\nk=9\n");
  tCFileIni o(path.c_str(), "rb");
  tCString s;
  EXPECT_EQ(o.GetValue("a", "k", s), 1);
  EXPECT_STREQ(s, "1");
  EXPECT_EQ(o.GetValue("b", "k", s), 1);
  EXPECT_STREQ(s, "2");
  EXPECT_EQ(o.GetValue("a", "x", s), 1);
  EXPECT_STREQ(s, "5");
  s = "stale";
  // A miss empties the result string, whether the key is missing or the section name is unknown.
  EXPECT_EQ(o.GetValue("b", "x", s), 0);
  EXPECT_STREQ(s, "");
  s = "stale";
  EXPECT_EQ(o.GetValue("c", "k", s), 0);
  EXPECT_STREQ(s, "");
}

// Each text parses to zero sections, and then both GetValue and GetInteger return 0 without
// touching their output.
TEST_F(IniLookup, WithoutAnySectionTheResultIsUntouched) {
  for (const char* text : {"", "k=1\n", "[db] #main\nk=1\n", "# only\n"}) {
    SCOPED_TRACE(text);
    std::string path = write(text);
    tCFileIni o(path.c_str(), "rb");
    tCString s("caller's");
    EXPECT_EQ(o.GetValue("db", "k", s), 0);
    EXPECT_STREQ(s, "caller's");
    int n = 42;
    EXPECT_EQ(o.GetInteger("db", "k", &n), 0);
    EXPECT_EQ(n, 42);
  }
  // A closed object answers the same way, without an assertion.
  tCFileIni closed;
  // An object that never opened a file behaves like one with zero sections: it returns 0, leaves
  // the output alone and does not assert.
  tCString s("caller's");
  EXPECT_EQ(closed.GetValue("db", "k", s), 0);
  EXPECT_STREQ(s, "caller's");
  char buf[16] = "untouched";
  EXPECT_EQ(closed.GetString("db", "k", buf), 0);
  EXPECT_STREQ(buf, "untouched");
}

// The unsized GetString copies the value in full, however long, so the caller's buffer must be big
// enough.
TEST_F(IniLookup, GetStringCopiesTheWholeValue) {
  std::string longValue(5000, 'x');
  // The value "\xB0\xA1" holds bytes above 0x7F, and they must come back unchanged.
  std::string path = write("[s]\nempty=\nlong=" + longValue + "\nhigh=\xB0\xA1\n");
  tCFileIni o(path.c_str(), "rb");
  char buf[6000];
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(o.GetString("s", "empty", buf), 1);
  EXPECT_EQ(buf[0], '\0');
  // The buffer was filled with 'z' first, so this shows that only the value and its NUL are
  // written.
  EXPECT_EQ(buf[1], 'z');  // nothing beyond the NUL is written
  EXPECT_EQ(o.GetString("s", "long", buf), 1);
  EXPECT_EQ(std::string(buf), longValue);
  EXPECT_EQ(o.GetString("s", "high", buf), 1);
  EXPECT_STREQ(buf, "\xB0\xA1");
}

// Conversion skips leading whitespace (space, tab, VT, FF) and takes one optional sign, then
// decimal digits up to the first other byte. No digits gives 0. Hex is not recognised.
// Out-of-range values clamp to INT_MAX or INT_MIN, and leading zeros do not count toward overflow.
TEST_F(IniLookup, GetIntegerConvertsLikeAtoi) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case kCases[] = {
      {"12abc", 12},
      {" -7", -7},
      {"abc", 0},
      {"", 0},
      {"+5", 5},
      {"007", 7},
      {"\t\x0B\x0C 3", 3},
      {"- 5", 0},
      {"--5", 0},
      {"+-5", 0},
      {"0x10", 0},
      {"1 2", 1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
      {"000000000000000000000042", 42},
  };
  // All the values go in one section [n] under the keys k0, k1, and so on, in table order.
  std::string text = "[n]\n";
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
    text += "k" + std::to_string(i) + "=" + kCases[i].value + "\n";
  std::string path = write(text);
  tCFileIni o(path.c_str(), "rb");
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    SCOPED_TRACE(kCases[i].value);
    // n starts at a value no case expects, so every found key must overwrite it.
    int n = -12345;
    EXPECT_EQ(o.GetInteger("n", ("k" + std::to_string(i)).c_str(), &n), 1);
    EXPECT_EQ(n, kCases[i].expected);
  }
  int n = -12345;
  // A missing key or section returns 0 and leaves n unchanged.
  EXPECT_EQ(o.GetInteger("n", "missing", &n), 0);
  EXPECT_EQ(n, -12345);
  EXPECT_EQ(o.GetInteger("x", "k0", &n), 0);
  EXPECT_EQ(n, -12345);
}

TEST_F(IniLookup, ManySectionsAndAVeryLongLine) {
  // Vectors grow by exactly one slot per line; the sanitizer's realloc
  // always moves the block, which makes that quadratic there.
  const int kSections = TAVO_TEST_SANITIZED ? 200 : 1000;
  std::string text;
  for (int s = 0; s < kSections; ++s) {
    text += "[sec" + std::to_string(s) + "]\n";
    for (int k = 0; k < 100; ++k)
      text += "key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\n";
  }
  // No header follows, so this 1 MiB entry joins the last section, and its lookup must return all
  // of it.
  std::string longValue(1 << 20, 'v');
  text += "long=" + longValue + "\n";
  std::string path = write(text);
  IniProbe o;
  ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
  EXPECT_EQ(o.count(), kSections);
  const std::string last = "sec" + std::to_string(kSections - 1);
  int n = 0;
  EXPECT_EQ(o.GetInteger(last.c_str(), "key99", &n), 1);
  // The last section's key99 is its index times 1000 plus 99; with 1000 sections that is 999099.
  EXPECT_EQ(n, (kSections - 1) * 1000 + 99);
  EXPECT_EQ(o.GetInteger("sec0", "key0", &n), 1);
  EXPECT_EQ(n, 0);
  tCString s;
  EXPECT_EQ(o.GetValue(last.c_str(), "long", s), 1);
  EXPECT_EQ(s.GetLength(), static_cast<int>(longValue.size()));
}

// The fixed seed makes the text the same on every run. The model finds the expected value by the
// same first-section-that-holds-the-key walk.
TEST_F(IniLookup, ManyRepeatedSectionsAndKeysMatchTheFirstInFileOrder) {
  // Sections of a few names repeated many times, keys repeated within and
  // across them: every lookup must give what a walk in file order gives.
  std::mt19937 rng(7);
  std::string text;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> model;
  for (int s = 0; s < 400; ++s) {
    std::string name = "s" + std::to_string(rng() % 40);
    text += "[" + name + "]\n";
    model.push_back({name, {}});
    for (int k = 0, n = static_cast<int>(rng() % 60); k < n; ++k) {
      std::string key = "k" + std::to_string(rng() % 300);
      std::string value = "v" + std::to_string(s) + "_" + std::to_string(k);
      text += key + "=" + value + "\n";
      model.back().second.push_back({key, value});
    }
  }
  TempDir d;
  tCFileIni o(d.write("many.ini", text).c_str(), "rb");
  // The loops run one past the names written, so s40 and k300 never exist and always miss.
  for (int s = 0; s < 41; ++s) {
    for (int k = 0; k < 301; ++k) {
      std::string name = "s" + std::to_string(s), key = "k" + std::to_string(k);
      const std::string* expected = nullptr;
      for (const auto& sec : model) {
        if (sec.first != name) continue;
        for (const auto& e : sec.second)
          if (e.first == key) {
            expected = &e.second;
            break;
          }
        if (expected != nullptr) break;
      }
      // Values such as "v399_59" fit in 32 bytes. On a miss the "-" must survive.
      char buf[32] = "-";
      ASSERT_EQ(o.GetString(name.c_str(), key.c_str(), buf), expected != nullptr ? 1 : 0)
          << name << " " << key;
      EXPECT_STREQ(buf, expected != nullptr ? expected->c_str() : "-");
    }
  }
}

TEST(tCFileIniOpen, OpenOnAnOpenObjectKeepsTheFirstFile) {
  TempDir d;
  std::string one = d.write("1.ini", "[s]\nk=first\n");
  std::string two = d.write("2.ini", "[s]\nk=second\n");
  tCFileIni o;
  ASSERT_EQ(o.Open(one.c_str(), "rb"), 1);
  // Open on an open object returns 0 and keeps the first file and its sections.
  EXPECT_EQ(o.Open(two.c_str(), "rb"), 0);
  char buf[16];
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "first");
  // Close returns 1 even when the object is already closed. After it, every lookup misses.
  EXPECT_EQ(o.Close(), 1);
  EXPECT_EQ(o.Close(), 1);
  EXPECT_EQ(o.GetString("s", "k", buf), 0);
  // Once closed, the object opens again and parses the new file.
  ASSERT_EQ(o.Open(two.c_str(), "rb"), 1);
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "second");
}

TEST(tCFileIniOpen, MissingFileAndDirectoryFail) {
  TempDir d;
  tCFileIni o;
  EXPECT_EQ(o.Open(d.file("missing.ini").c_str(), "rb"), 0);
  // A directory opens as a stream on this system but cannot be read: it is
  // refused rather than taken for an empty file, and the object stays closed.
  EXPECT_EQ(o.Open(d.path().c_str(), "rb"), 0);
  // GetFileName returning 0 shows that the refused directory left the object closed.
  tCString name;
  EXPECT_EQ(o.GetFileName(name), 0);
  std::string path = d.write("c.ini", "[s]\nk=v\n");
  ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
  char buf[8];
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "v");
}

TEST(tCFileIniOpen, ConstructorOnAnUnreadableFileLeavesItClosed) {
  TempDir d;
  // The constructor cannot report failure. For both a missing file and a directory, the object
  // stays closed and can open a good file afterwards.
  for (const std::string& f : {d.file("missing.ini"), d.path()}) {
    SCOPED_TRACE(f);
    tCFileIni o(f.c_str(), "rb");
    tCString name("stale");
    EXPECT_EQ(o.GetFileName(name), 0);
    char buf[8] = "-";
    EXPECT_EQ(o.GetString("s", "k", buf), 0);
    EXPECT_STREQ(buf, "-");
    std::string path = d.write("c.ini", "[s]\nk=v\n");
    ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
    EXPECT_EQ(o.GetString("s", "k", buf), 1);
    EXPECT_STREQ(buf, "v");
  }
}

TEST(tCFileIniOpen, APipeIsReadFromWhereItStands) {
  // A settings file passed as <(...): a pipe, opened by its /dev/fd name.
  TAVO_SKIP_ON_WINDOWS("pipes have no /dev/fd names");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "[db]\nHostName=pipe-host\n";
  // The whole text is written and the write end closed before the open, so the reader meets
  // end-of-file after the text.
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  std::string name = "/dev/fd/" + std::to_string(fds[0]);
  tCFileIni o(name.c_str(), "rb");
  // The pipe's own descriptor is closed before any lookup, so the lookup must be served from the
  // sections parsed during construction.
  close(fds[0]);
  char buf[32] = "";
  EXPECT_EQ(o.GetString("db", "HostName", buf), 1);
  EXPECT_STREQ(buf, "pipe-host");
}

TEST(tCFileIniOpen, SectionsAreReadOnceAtOpen) {
  TempDir d;
  std::string path = d.write("c.ini", "[s]\nk=old\n");
  tCFileIni o(path.c_str(), "rb");
  // Rewriting the file does not change what an open object returns; only a Close and Open read it
  // again.
  d.write("c.ini", "[s]\nk=new\n");
  char buf[8];
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "old");
  o.Close();
  ASSERT_EQ(o.Open(path.c_str(), "rb"), 1);
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "new");
}

// Copies share the stream, the name and the sections; every holder can let
// go in any order without a double release (the sanitizer build checks it).
TEST(tCFileIniCopy, CopiesShareSectionsAndOutliveTheirSource) {
  TempDir d;
  std::string path = d.write("c.ini", "[s]\na=1\nb=2\n");
  char buf[16];
  tCFileIni* src = new tCFileIni(path.c_str(), "rb");
  tCFileIni copy(*src);
  EXPECT_EQ(copy.GetString("s", "b", buf), 1);
  EXPECT_STREQ(buf, "2");
  // The copy reads the shared stream from its start, "[s]" being the file's first three bytes.
  EXPECT_EQ(copy.Read(buf, 3, 0), 3);
  EXPECT_STREQ(buf, "[s]");
  // Closing the source releases only its own hold, and the copy's lookups still work.
  src->Close();
  EXPECT_EQ(src->GetString("s", "a", buf), 0);
  EXPECT_EQ(copy.GetString("s", "a", buf), 1);
  EXPECT_STREQ(buf, "1");
  // Deleting the source must not free the sections the copy still uses.
  delete src;
  int n = 0;
  EXPECT_EQ(copy.GetInteger("s", "b", &n), 1);
  EXPECT_EQ(n, 2);
}

TEST(tCFileIniCopy, AssignmentReleasesTheOldSections) {
  TempDir d;
  std::string one = d.write("1.ini", "[s]\nk=one\n");
  std::string two = d.write("2.ini", "[s]\nk=two\n");
  std::string none = d.write("3.ini", "k=orphan\n");
  char buf[16];
  tCFileIni a(one.c_str(), "rb");
  {
    tCFileIni b(two.c_str(), "rb");
    // Assigning drops a's sections from 1.ini and shares b's, so the lookup gives "two".
    a = b;
    EXPECT_EQ(a.GetString("s", "k", buf), 1);
    EXPECT_STREQ(buf, "two");
    // Self-assignment must keep the sections it holds rather than release them first.
    a = a;
    EXPECT_EQ(a.GetString("s", "k", buf), 1);
  }
  // b is gone, but a still holds the sections it shared.
  EXPECT_EQ(a.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "two");

  // An open object without any section copies and assigns too.
  tCFileIni c(none.c_str(), "rb");
  // 3.ini has entries but no header, so the copy and the assignment share an open object with zero
  // sections, and lookups miss.
  tCFileIni e(c);
  EXPECT_EQ(e.GetString("s", "k", buf), 0);
  a = c;
  EXPECT_EQ(a.GetString("s", "k", buf), 0);
  tCFileIni closed;
  // Assigning a closed object makes a closed, which is why the next Open succeeds; Open on an open
  // object would return 0.
  a = closed;
  ASSERT_EQ(a.Open(one.c_str(), "rb"), 1);
  EXPECT_EQ(a.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "one");
}

TEST(tCFileIniCopy, ReopeningAfterABaseCloseLeavesCopiesIntact) {
  TempDir d;
  std::string one = d.write("1.ini", "[s]\nk=one\n");
  std::string two = d.write("2.ini", "[s]\nk=two\n");
  char buf[16];
  tCFileIni a(one.c_str(), "rb");
  tCFileIni b(a);
  // Only the base class's Close is called. It ends the stream but not the sections, yet that is
  // enough for Open to accept a new file.
  static_cast<tCFile&>(a).Close();  // only the stream; the sections stay
  // Reopening parses 2.ini into a alone; b keeps the sections it shares from 1.ini.
  ASSERT_EQ(a.Open(two.c_str(), "rb"), 1);
  EXPECT_EQ(a.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "two");
  EXPECT_EQ(b.GetString("s", "k", buf), 1);
  EXPECT_STREQ(buf, "one");
}

// Each null argument aborts with an assertion message that names the checked expression. Some
// patterns also match the start of the source file's path.
TEST(tCFileIniDeath, Preconditions) {
  TempDir d;
  std::string path = d.write("c.ini", "[s]\nk=1\n");
  tCFileIni o(path.c_str(), "rb");
  tCString s;
  char buf[8];
  int n = 0;
  EXPECT_EQ(o.GetValue("s", "k", s), 1);  // positive controls
  EXPECT_EQ(o.GetString("s", "k", buf), 1);
  EXPECT_EQ(o.GetInteger("s", "k", &n), 1);

  EXPECT_DEATH(o.GetValue(nullptr, "k", s), "pSection && pKey, file tCFileIni/tCFileIni");
  EXPECT_DEATH(o.GetValue("s", nullptr, s), "pSection && pKey");
  EXPECT_DEATH(o.GetString("s", "k", nullptr), "pSection && pKey && pValue, file tCFileIni/tCFileIni");
  EXPECT_DEATH(o.GetString(nullptr, "k", buf), "pSection && pKey && pValue");
  EXPECT_DEATH(o.GetInteger("s", "k", nullptr), "pSection && pKey && nValue, file tCFileIni/tCFileIni");
  EXPECT_DEATH(o.GetInteger("s", nullptr, &n), "pSection && pKey && nValue");
  tCFileIni closed;
  // Arguments are checked even on a closed object, so a null section aborts rather than returning
  // 0.
  EXPECT_DEATH(closed.GetValue(nullptr, "k", s), "pSection && pKey");
  EXPECT_DEATH(closed.Open(nullptr, "rb"), "pFileName && pMode, file tCFileIni/tCFileIni");
  EXPECT_DEATH(closed.Open(path.c_str(), nullptr), "pFileName && pMode");
}

}  // namespace
