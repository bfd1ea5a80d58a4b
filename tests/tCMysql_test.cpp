// tCMysql against a real MariaDB server: the throwaway server that
// scripts/with_mariadb.sh starts around the test run, whose settings the
// tests read with get_login_com from the INI file named by TAVO_DB_INI.
// Without that variable the server tests are skipped, except in CI, where
// they fail.  One test also sees the server go away and come back, through a
// relay of its own.
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/tCMysql.h"
#include "db_settings.h"
#include "net_test_util.h"
#include "test_util.h"

namespace {

using tavo_test::DbSettings;

bool startsWith(const char* s, const std::string& prefix) {
  return s != nullptr && std::strncmp(s, prefix.c_str(), prefix.size()) == 0;
}

bool endsWithNewline(const char* s) {
  std::size_t n = std::strlen(s);
  return n > 0 && s[n - 1] == '\n';
}

// The first field of the first row of `sql`, "<null>" for SQL NULL, or
// "<fail: text>" when the query does not hold a result set.
std::string one(tCMysql& m, const std::string& sql) {
  if (!m.QueryRead(sql.c_str())) return std::string("<fail: ") + m.GetErrorStr() + ">";
  m.GetRow();
  std::string v = m.m_Row == nullptr ? "<no row>" : m.m_Row[0] == nullptr ? "<null>" : m.m_Row[0];
  m.FreeResult();
  return v;
}

int login(tCMysql& m, const DbSettings& s, const char* pCharset = "") {
  return m.Login(s.host, s.user, s.pass, s.db, pCharset, static_cast<unsigned>(s.port), nullptr, 0);
}

// A 127.0.0.1 port bound but not listening: a connect to it is refused for
// as long as the socket is held, so no other program can take the port.
class DeadPort {
 public:
  DeadPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      std::abort();
    }
    port_ = ntohs(a.sin_port);
  }
  ~DeadPort() { tavo_test::closeSocket(fd_); }
  DeadPort(const DeadPort&) = delete;
  DeadPort& operator=(const DeadPort&) = delete;
  unsigned port() const { return port_; }
  // Listens, and never accepts: connections complete and get no answer.
  int listenWithoutAnswering() { return listen(fd_, 8); }

 private:
  tavo_test::SocketSupport sockets_;
  int fd_;
  unsigned port_;
};

// ---------------------------------------------------------------------------
// Without a server

TEST(tCMysqlNew, StartsLoggedOutAndRefusesWork) {
  tCMysql m;
  EXPECT_EQ(m.m_pMysql, nullptr);
  EXPECT_EQ(m.m_pRes, nullptr);
  EXPECT_EQ(m.m_Row, nullptr);
  EXPECT_EQ(m.GetRowNum(), 0);
  EXPECT_EQ(m.GetFieldNum(), 0);
  EXPECT_EQ(m.GetErrorStr(), m.m_szErr);
  EXPECT_EQ(std::string(m.m_szErr, sizeof m.m_szErr), std::string(sizeof m.m_szErr, '\0'));

  EXPECT_EQ(m.CheckConnect(), 0);
  EXPECT_EQ(m.QueryWrite("CREATE TABLE x (a INT)"), 0);
  EXPECT_EQ(m.QueryRead("SELECT 1"), 0);
  EXPECT_EQ(m.QueryReadProc("CALL p()", "SELECT 1"), 0);
  EXPECT_EQ(m.QueryReadProc("CALL p()", nullptr), 0);
  EXPECT_EQ(m.Begin(), 0);
  EXPECT_EQ(m.Commit(), 0);
  EXPECT_EQ(m.Rollback(), 0);
  EXPECT_EQ(m.GetRow(), 1);  // no result held: no row, no crash
  EXPECT_EQ(m.m_Row, nullptr);
  m.FreeResult();
  EXPECT_EQ(m.Logout(), 1);
  EXPECT_EQ(m.Logout(), 1);
  EXPECT_STREQ(m.GetErrorStr(), "");  // nothing failed that records a text
}

TEST(tCMysqlLogin, NothingListeningFailsWithTheClientText) {
  DeadPort dead;
  tCMysql m;
  EXPECT_EQ(m.Login("127.0.0.1", "u", "p", "d", "", dead.port(), nullptr, 0), 0);
  EXPECT_TRUE(startsWith(m.GetErrorStr(), "real_connect fail:\t")) << m.GetErrorStr();
  EXPECT_GT(std::strlen(m.GetErrorStr()), std::strlen("real_connect fail:\t\n"));
  EXPECT_TRUE(endsWithNewline(m.GetErrorStr()));
  EXPECT_EQ(m.m_pMysql, nullptr);
  EXPECT_EQ(m.CheckConnect(), 0);
  EXPECT_EQ(m.QueryWrite("SELECT 1"), 0);

  // A socket file that does not exist fails the same way (POSIX: on
  // Windows the client's local transport is a named pipe, not a file).
  if (!TAVO_TEST_WINDOWS) {
    tCMysql s;
    EXPECT_EQ(s.Login("localhost", "u", "p", "d", "", 0, "/nonexistent/tavo.sock", 0), 0);
    EXPECT_TRUE(startsWith(s.GetErrorStr(), "real_connect fail:\t")) << s.GetErrorStr();
    EXPECT_EQ(s.m_pMysql, nullptr);
  }
}

TEST(tCMysqlLogin, AServerThatNeverAnswersFailsWithinTheConnectTimeOut) {
  // Listening, so the connection is made, but never accepting or speaking:
  // the client waits for a greeting that does not come.
  DeadPort silent;
  ASSERT_EQ(silent.listenWithoutAnswering(), 0);
  tCMysql m;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(m.Login("127.0.0.1", "u", "p", "d", "", silent.port(), nullptr, 0), 0);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(secs, 5.0);
  EXPECT_LT(secs, 30.0);
  EXPECT_TRUE(startsWith(m.GetErrorStr(), "real_connect fail:\t")) << m.GetErrorStr();
  EXPECT_EQ(m.m_pMysql, nullptr);
}

// ---------------------------------------------------------------------------
// Against the test server

class MysqlDb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tavo_test::dbServerExpected()) {
      GTEST_SKIP() << tavo_test::dbNoServerReason();
    }
    s_ = tavo_test::readDbSettings(tavo_test::dbIniPath());
    ASSERT_EQ(s_.error, "");
    ASSERT_EQ(login(db_, s_), 1) << "the test server does not answer: " << db_.GetErrorStr();
    // Tables are named after the test, so tests running side by side (and
    // a rerun after a crash) never meet.
    table_ = std::string("t_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(db_.QueryWrite(("DROP TABLE IF EXISTS " + table_).c_str()), 1) << db_.GetErrorStr();
  }

  void TearDown() override {
    if (table_.empty()) return;
    tCMysql m;
    if (login(m, s_) == 1) {
      m.QueryWrite(("DROP TABLE IF EXISTS " + table_).c_str());
      for (const std::string& r : routines_) m.QueryWrite(("DROP PROCEDURE IF EXISTS " + r).c_str());
    }
  }

  // Creates the test's table with the given columns.
  void createTable(const std::string& columns) {
    ASSERT_EQ(db_.QueryWrite(("CREATE TABLE " + table_ + " (" + columns + ") ENGINE=InnoDB").c_str()), 1)
        << db_.GetErrorStr();
  }

  // Creates a procedure named after the test plus `suffix`; returns its name.
  std::string createProcedure(const std::string& suffix, const std::string& rest) {
    std::string name = table_ + "_" + suffix;
    routines_.push_back(name);
    db_.QueryWrite(("DROP PROCEDURE IF EXISTS " + name).c_str());
    EXPECT_EQ(db_.QueryWrite(("CREATE PROCEDURE " + name + rest).c_str()), 1) << db_.GetErrorStr();
    return name;
  }

  std::string count(tCMysql& m) { return one(m, "SELECT COUNT(*) FROM " + table_); }

  DbSettings s_;
  tCMysql db_;
  std::string table_;
  std::vector<std::string> routines_;
};

TEST_F(MysqlDb, LoginWithALiveConnectionReturnsAtOnce) {
  MYSQL* p = db_.m_pMysql;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(db_.CheckConnect(), 1);
  // Other (even unusable) arguments are not looked at.
  EXPECT_EQ(db_.Login("nowhere.invalid", "nobody", "x", "nodb", "gbk", 1, nullptr, 0), 1);
  EXPECT_EQ(db_.m_pMysql, p);
  EXPECT_EQ(one(db_, "SELECT DATABASE()"), s_.db);
}

TEST_F(MysqlDb, WrongPasswordFailsThenTheRightOneConnects) {
  tCMysql m;
  std::string bad = std::string(s_.pass) + "x";
  EXPECT_EQ(m.Login(s_.host, s_.user, bad.c_str(), s_.db, "", static_cast<unsigned>(s_.port), nullptr, 0), 0);
  std::string err = m.GetErrorStr();
  EXPECT_TRUE(startsWith(err.c_str(), "real_connect fail:\tAccess denied for user")) << err;
  EXPECT_TRUE(endsWithNewline(err.c_str()));
  EXPECT_EQ(m.m_pMysql, nullptr);

  EXPECT_EQ(login(m, s_), 1);  // from a new handle
  EXPECT_EQ(m.CheckConnect(), 1);
  EXPECT_EQ(m.GetErrorStr(), err);  // a success leaves the last failure text

  // The local socket name is passed through too (POSIX: the native server's
  // Unix socket is out of a Windows client's reach).
  if (!TAVO_TEST_WINDOWS) {
    tCMysql local;
    ASSERT_NE(s_.socket[0], '\0');
    EXPECT_EQ(local.Login("localhost", s_.user, s_.pass, s_.db, "", 0, s_.socket, 0), 1)
        << local.GetErrorStr();
    EXPECT_EQ(one(local, "SELECT 1"), "1");
  }
}

TEST_F(MysqlDb, ReadStepsThroughEveryRowThenNull) {
  createTable("id INT PRIMARY KEY, name VARCHAR(20) NULL");
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " VALUES (1,'one'),(2,NULL),(3,'three')").c_str()), 1);

  ASSERT_EQ(db_.QueryRead(("SELECT id, name FROM " + table_ + " ORDER BY id").c_str()), 1)
      << db_.GetErrorStr();
  EXPECT_NE(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.GetRowNum(), 3);
  EXPECT_EQ(db_.GetFieldNum(), 2);
  const char* want[3][2] = {{"1", "one"}, {"2", nullptr}, {"3", "three"}};
  for (int i = 0; i < db_.GetRowNum(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(db_.GetRow(), 1);
    ASSERT_NE(db_.m_Row, nullptr);
    EXPECT_STREQ(db_.m_Row[0], want[i][0]);
    if (want[i][1] == nullptr) {
      EXPECT_EQ(db_.m_Row[1], nullptr);
    } else {
      EXPECT_STREQ(db_.m_Row[1], want[i][1]);
    }
  }
  EXPECT_EQ(db_.GetRow(), 1);  // past the last row
  EXPECT_EQ(db_.m_Row, nullptr);
  EXPECT_EQ(db_.GetRow(), 1);
  EXPECT_EQ(db_.m_Row, nullptr);

  db_.FreeResult();
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.m_Row, nullptr);
  EXPECT_EQ(db_.GetRowNum(), 0);
  EXPECT_EQ(db_.GetFieldNum(), 0);

  // An empty result set is still a result set.
  ASSERT_EQ(db_.QueryRead(("SELECT id FROM " + table_ + " WHERE id > 10").c_str()), 1);
  EXPECT_EQ(db_.GetRowNum(), 0);
  EXPECT_EQ(db_.GetFieldNum(), 1);
  db_.GetRow();
  EXPECT_EQ(db_.m_Row, nullptr);
}

TEST_F(MysqlDb, ANewReadingQueryReleasesTheHeldResult) {
  // Under the leak checker an unreleased result set would show.
  ASSERT_EQ(db_.QueryRead("SELECT 1, 2, 3"), 1);
  db_.GetRow();
  ASSERT_EQ(db_.QueryRead("SELECT seq FROM seq_1_to_5"), 1);
  EXPECT_EQ(db_.m_Row, nullptr);  // nothing points into the released result
  EXPECT_EQ(db_.GetRowNum(), 5);
  EXPECT_EQ(db_.GetFieldNum(), 1);
  ASSERT_EQ(db_.QueryReadProc("DO 1", "SELECT 'a', 'b'"), 1);
  EXPECT_EQ(db_.GetRowNum(), 1);
  EXPECT_EQ(db_.GetFieldNum(), 2);
  ASSERT_EQ(db_.QueryReadProc("DO 1", nullptr), 1);
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.GetRowNum(), 0);
}

TEST_F(MysqlDb, NonSelectThroughQueryReadIsCarriedOutAndReported) {
  createTable("id INT PRIMARY KEY, v INT");
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " VALUES (1, 10)").c_str()), 1);
  EXPECT_EQ(db_.QueryRead(("UPDATE " + table_ + " SET v = 11 WHERE id = 1").c_str()), 0);
  EXPECT_STREQ(db_.GetErrorStr(), "No error here,just a non-SELECT statment...\n");
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(one(db_, "SELECT v FROM " + table_), "11");
  // The success above left the text in place.
  EXPECT_STREQ(db_.GetErrorStr(), "No error here,just a non-SELECT statment...\n");
}

TEST_F(MysqlDb, FailedStatementsRecordTheServerTextAndStayLoggedIn) {
  struct Case {
    const char* what;
    int (*run)(tCMysql&, const char*);
    const char* sql;
    const char* prefix;
  } cases[] = {
      {"write, syntax", [](tCMysql& m, const char* q) { return m.QueryWrite(q); }, "INSERT INTO",
       "write_real_query fail:\tYou have an error in your SQL syntax"},
      {"write, no table", [](tCMysql& m, const char* q) { return m.QueryWrite(q); },
       "INSERT INTO no_such_table VALUES (1)", "write_real_query fail:\tTable '"},
      {"write, null", [](tCMysql& m, const char* q) { return m.QueryWrite(q); }, nullptr,
       "write_real_query fail:\tQuery was empty"},
      {"read, syntax", [](tCMysql& m, const char* q) { return m.QueryRead(q); }, "SELEC 1",
       "read_real_query fail:\tYou have an error in your SQL syntax"},
      {"read, no table", [](tCMysql& m, const char* q) { return m.QueryRead(q); },
       "SELECT * FROM no_such_table", "read_real_query fail:\tTable '"},
      {"read, null", [](tCMysql& m, const char* q) { return m.QueryRead(q); }, nullptr,
       "read_real_query fail:\tQuery was empty"},
      {"proc, call", [](tCMysql& m, const char* q) { return m.QueryReadProc(q, "SELECT 1"); },
       "CALL no_such_procedure()", "read_real_query fail:\tPROCEDURE "},
      {"proc, select", [](tCMysql& m, const char* q) { return m.QueryReadProc("DO 1", q); }, "SELEC 1",
       "read_real_query fail:\tYou have an error in your SQL syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(db_.m_szErr, 0, sizeof db_.m_szErr);
    EXPECT_EQ(c.run(db_, c.sql), 0);
    EXPECT_TRUE(startsWith(db_.GetErrorStr(), c.prefix)) << db_.GetErrorStr();
    EXPECT_TRUE(endsWithNewline(db_.GetErrorStr()));
    EXPECT_EQ(db_.m_pRes, nullptr);
    EXPECT_EQ(db_.CheckConnect(), 1);
    EXPECT_EQ(one(db_, "SELECT 7"), "7");  // the connection is still in step
  }

  // A statement far longer than the text buffer: the server quotes part of
  // it; the text stays within the buffer and ends with its line feed.
  std::string longBad = "SELEC '" + std::string(5000, 'x') + "'";
  EXPECT_EQ(db_.QueryRead(longBad.c_str()), 0);
  EXPECT_LT(std::strlen(db_.GetErrorStr()), sizeof db_.m_szErr);
  EXPECT_TRUE(startsWith(db_.GetErrorStr(), "read_real_query fail:\t"));
}

TEST_F(MysqlDb, WritingStatementsThatReturnRowsKeepTheConnectionInStep) {
  createTable("id INT PRIMARY KEY");
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " SELECT seq FROM seq_1_to_2000").c_str()), 1);
  std::string rows = createProcedure("rows", "() BEGIN SELECT 1; SELECT 2, 3; END");

  const std::string writes[] = {"SELECT 1", "SELECT * FROM " + table_, "CALL " + rows + "()", "SHOW TABLES"};
  for (const std::string& w : writes) {
    SCOPED_TRACE(w);
    EXPECT_EQ(db_.QueryWrite(w.c_str()), 1) << db_.GetErrorStr();
    EXPECT_EQ(db_.m_pRes, nullptr);
    EXPECT_EQ(one(db_, "SELECT 5"), "5");
  }
  EXPECT_EQ(db_.QueryWrite(("DELETE FROM " + table_ + " WHERE id > 10").c_str()), 1);
  EXPECT_EQ(count(db_), "10");
}

TEST_F(MysqlDb, StoredProceduresThroughQueryReadProcAndQueryRead) {
  std::string out = createProcedure("out", "(OUT x INT) BEGIN SET x = 41 + 1; END");
  std::string rows =
      createProcedure("rows", "(OUT x INT) BEGIN SELECT 'r1' UNION ALL SELECT 'r2'; SET x = 7; END");
  std::string fails =
      createProcedure("fails", "() BEGIN SELECT 1; SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'boom'; END");

  // CALL p(@out) then SELECT @out.
  ASSERT_EQ(db_.QueryReadProc(("CALL " + out + "(@o1)").c_str(), "SELECT @o1"), 1) << db_.GetErrorStr();
  EXPECT_EQ(db_.GetRowNum(), 1);
  EXPECT_EQ(db_.GetFieldNum(), 1);
  db_.GetRow();
  ASSERT_NE(db_.m_Row, nullptr);
  EXPECT_STREQ(db_.m_Row[0], "42");

  // A procedure that returns rows of its own: they are consumed, the select
  // is not refused as out of sync.
  ASSERT_EQ(db_.QueryReadProc(("CALL " + rows + "(@o2)").c_str(), "SELECT @o2, 'after'"), 1)
      << db_.GetErrorStr();
  EXPECT_EQ(db_.GetFieldNum(), 2);
  db_.GetRow();
  ASSERT_NE(db_.m_Row, nullptr);
  EXPECT_STREQ(db_.m_Row[0], "7");
  EXPECT_STREQ(db_.m_Row[1], "after");

  // No select: the call runs, no result is held, the connection is in step.
  EXPECT_EQ(db_.QueryReadProc(("CALL " + rows + "(@o3)").c_str(), nullptr), 1);
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(one(db_, "SELECT @o3"), "7");

  // QueryRead of a call holds its first result set and consumes the rest.
  ASSERT_EQ(db_.QueryRead(("CALL " + rows + "(@o4)").c_str()), 1) << db_.GetErrorStr();
  EXPECT_EQ(db_.GetRowNum(), 2);
  db_.GetRow();
  EXPECT_STREQ(db_.m_Row[0], "r1");
  db_.GetRow();
  EXPECT_STREQ(db_.m_Row[0], "r2");
  db_.FreeResult();
  EXPECT_EQ(one(db_, "SELECT @o4"), "7");

  // A procedure that fails after returning rows fails the call.
  EXPECT_EQ(db_.QueryReadProc(("CALL " + fails + "()").c_str(), "SELECT 1"), 0);
  EXPECT_TRUE(startsWith(db_.GetErrorStr(), "read_real_query fail:\tboom")) << db_.GetErrorStr();
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.QueryRead(("CALL " + fails + "()").c_str()), 0);
  EXPECT_TRUE(startsWith(db_.GetErrorStr(), "read_real_query fail:\tboom")) << db_.GetErrorStr();
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.QueryWrite(("CALL " + fails + "()").c_str()), 0);
  EXPECT_TRUE(startsWith(db_.GetErrorStr(), "write_real_query fail:\tboom")) << db_.GetErrorStr();
  EXPECT_EQ(one(db_, "SELECT 3"), "3");
}

TEST_F(MysqlDb, TransactionsCommitRollBackAndLeaveAutocommitOff) {
  createTable("id INT PRIMARY KEY");
  tCMysql other;
  ASSERT_EQ(login(other, s_), 1);

  ASSERT_EQ(db_.Begin(), 1) << db_.GetErrorStr();
  EXPECT_EQ(one(db_, "SELECT @@autocommit"), "0");
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " VALUES (1),(2)").c_str()), 1);
  EXPECT_EQ(count(db_), "2");
  EXPECT_EQ(count(other), "0");
  ASSERT_EQ(db_.Rollback(), 1);
  EXPECT_EQ(count(db_), "0");

  ASSERT_EQ(db_.Begin(), 1);
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " VALUES (3)").c_str()), 1);
  ASSERT_EQ(db_.Commit(), 1);
  EXPECT_EQ(count(other), "1");

  // Automatic commit stays off: a later write without Begin is not seen by
  // others until a commit.
  EXPECT_EQ(one(db_, "SELECT @@autocommit"), "0");
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " VALUES (4)").c_str()), 1);
  EXPECT_EQ(count(other), "1");
  ASSERT_EQ(db_.Commit(), 1);
  EXPECT_EQ(count(other), "2");
}

TEST_F(MysqlDb, LogoutReleasesEverythingAndResetsTheRow) {
  ASSERT_EQ(db_.QueryRead("SELECT seq, seq * 2 FROM seq_1_to_3"), 1);
  db_.GetRow();
  ASSERT_NE(db_.m_Row, nullptr);
  EXPECT_EQ(db_.Logout(), 1);
  EXPECT_EQ(db_.m_pMysql, nullptr);
  EXPECT_EQ(db_.m_pRes, nullptr);
  EXPECT_EQ(db_.m_Row, nullptr);
  EXPECT_EQ(db_.GetRowNum(), 0);
  EXPECT_EQ(db_.GetFieldNum(), 0);
  EXPECT_EQ(db_.CheckConnect(), 0);
  EXPECT_EQ(db_.QueryRead("SELECT 1"), 0);
  EXPECT_EQ(db_.Logout(), 1);
  // A null character set is taken as an empty one.
  EXPECT_EQ(db_.Login(s_.host, s_.user, s_.pass, s_.db, nullptr, static_cast<unsigned>(s_.port), nullptr, 0),
            1)
      << db_.GetErrorStr();
  EXPECT_EQ(one(db_, "SELECT 1"), "1");
}

TEST_F(MysqlDb, CopiesShareTheConnectionAndTheResultAndReleaseThemOnce) {
  ASSERT_EQ(db_.QueryRead("SELECT seq FROM seq_1_to_4"), 1);
  db_.GetRow();
  std::strcpy(db_.m_szErr, "marker");
  {
    tCMysql copy(db_);
    EXPECT_EQ(copy.m_pMysql, db_.m_pMysql);
    EXPECT_EQ(copy.m_pRes, db_.m_pRes);
    EXPECT_EQ(copy.m_Row, db_.m_Row);
    EXPECT_EQ(copy.GetRowNum(), 4);
    EXPECT_EQ(copy.GetFieldNum(), 1);
    EXPECT_EQ(std::memcmp(copy.m_szErr, db_.m_szErr, sizeof db_.m_szErr), 0);
    EXPECT_NE(copy.GetErrorStr(), db_.GetErrorStr());  // each its own buffer
    // The cursor is the result's own: the copy steps on from the same place.
    copy.GetRow();
    EXPECT_STREQ(copy.m_Row[0], "2");
    // The copy's FreeResult and Logout only let go of its shares.
    copy.FreeResult();
    EXPECT_EQ(copy.m_pRes, nullptr);
    copy.Logout();
  }  // the copy's destructor releases nothing either
  ASSERT_NE(db_.m_pRes, nullptr);
  db_.GetRow();
  EXPECT_STREQ(db_.m_Row[0], "3");
  EXPECT_EQ(db_.CheckConnect(), 1);

  // A copy outlives its source and keeps both.
  auto* src = new tCMysql(db_);
  tCMysql kept(*src);
  delete src;
  kept.GetRow();
  ASSERT_NE(kept.m_Row, nullptr);
  EXPECT_STREQ(kept.m_Row[0], "4");
  EXPECT_EQ(one(kept, "SELECT 9"), "9");  // frees the shared result: db_ still holds it
  EXPECT_EQ(db_.CheckConnect(), 1);

  // Assignment lets go of the target's own handles (under the leak checker
  // a second connection left open would show), then shares the source's.
  tCMysql other;
  ASSERT_EQ(login(other, s_), 1);
  ASSERT_EQ(other.QueryRead("SELECT 1"), 1);
  other = db_;
  EXPECT_EQ(other.m_pMysql, db_.m_pMysql);
  EXPECT_EQ(other.m_pRes, db_.m_pRes);
  tCMysql& alias = other;
  other = alias;  // assigning to itself is harmless
  EXPECT_EQ(other.m_pMysql, db_.m_pMysql);
  other = kept;  // already shares the connection with kept
  EXPECT_EQ(other.m_pMysql, db_.m_pMysql);
  EXPECT_EQ(other.CheckConnect(), 1);
  db_.Logout();
  EXPECT_EQ(other.CheckConnect(), 1);  // still open for the other holders
  EXPECT_EQ(one(other, "SELECT 8"), "8");
  tCMysql empty;
  other = empty;
  EXPECT_EQ(other.m_pMysql, nullptr);
  EXPECT_EQ(one(kept, "SELECT 6"), "6");
}

TEST_F(MysqlDb, LargeStatementsAndResults) {
  createTable("id INT PRIMARY KEY, body LONGTEXT");
  // A statement of about 1 MB.
  std::string body(1 << 20, 'a');
  for (std::size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('b' + i % 20);
  std::string insert = "INSERT INTO " + table_ + " VALUES (1, '" + body + "')";
  ASSERT_EQ(db_.QueryWrite(insert.c_str()), 1) << db_.GetErrorStr();
  ASSERT_EQ(db_.QueryRead(("SELECT body FROM " + table_).c_str()), 1);
  db_.GetRow();
  ASSERT_NE(db_.m_Row, nullptr);
  EXPECT_TRUE(db_.m_Row[0] == body);
  db_.FreeResult();

  // A result of 100,000 rows, every row checked.
  ASSERT_EQ(db_.QueryRead("SELECT seq, seq * 3 FROM seq_1_to_100000"), 1) << db_.GetErrorStr();
  ASSERT_EQ(db_.GetRowNum(), 100000);
  int nBad = 0;
  for (int i = 1; i <= db_.GetRowNum(); ++i) {
    db_.GetRow();
    if (db_.m_Row == nullptr || std::atoi(db_.m_Row[0]) != i || std::atoi(db_.m_Row[1]) != 3 * i) ++nBad;
  }
  EXPECT_EQ(nBad, 0);
  db_.GetRow();
  EXPECT_EQ(db_.m_Row, nullptr);
}

TEST_F(MysqlDb, BinaryAndGbkBytesComeBackUnchanged) {
  // GBK text ("中文数据" as GBK bytes) on a gbk connection into a gbk column.
  tCMysql gbk;
  ASSERT_EQ(login(gbk, s_, "gbk"), 1) << gbk.GetErrorStr();
  EXPECT_EQ(one(gbk, "SELECT @@character_set_client"), "gbk");
  EXPECT_NE(one(db_, "SELECT @@character_set_client"), "gbk");  // empty charset: no option
  ASSERT_EQ(gbk.QueryWrite(("CREATE TABLE " + table_ +
                            " (id INT PRIMARY KEY, t VARCHAR(20) CHARACTER SET gbk, b VARBINARY(300))")
                               .c_str()),
            1)
      << gbk.GetErrorStr();
  const std::string text = "\xD6\xD0\xCE\xC4\xCA\xFD\xBE\xDD";
  ASSERT_EQ(gbk.QueryWrite(("INSERT INTO " + table_ + " (id, t) VALUES (1, '" + text + "')").c_str()), 1)
      << gbk.GetErrorStr();
  EXPECT_EQ(one(gbk, "SELECT t FROM " + table_), text);
  EXPECT_EQ(one(gbk, "SELECT CHAR_LENGTH(t) FROM " + table_), "4");

  // Every byte value, NUL included, through a hex literal; read back as hex
  // (a row value holding NUL cannot be compared as a C string) and, for the
  // bytes without NUL, as themselves.
  std::string hex;
  std::string raw;
  for (int c = 0; c < 256; ++c) {
    char h[3];
    std::snprintf(h, sizeof h, "%02X", c);
    hex += h;
    if (c != 0) raw += static_cast<char>(c);
  }
  ASSERT_EQ(db_.QueryWrite(("INSERT INTO " + table_ + " (id, b) VALUES (2, X'" + hex + "')").c_str()), 1)
      << db_.GetErrorStr();
  EXPECT_EQ(one(db_, "SELECT HEX(b) FROM " + table_ + " WHERE id = 2"), hex);
  EXPECT_EQ(one(db_, "SELECT LENGTH(b) FROM " + table_ + " WHERE id = 2"), "256");
  ASSERT_EQ(
      db_.QueryWrite(("INSERT INTO " + table_ + " (id, b) VALUES (3, X'" + hex.substr(2) + "')").c_str()), 1);
  EXPECT_EQ(one(db_, "SELECT b FROM " + table_ + " WHERE id = 3"), raw);
}

// ---------------------------------------------------------------------------
// A server that goes away mid-session and comes back: the test server seen
// through a relay of the test's own (net_test::TcpProxy), which the test
// cuts (every connection closed, new ones refused, as when the server's
// process dies) and opens again.

TEST_F(MysqlDb, ServerKilledMidSessionThenRestarted) {
  net_test::TcpProxy proxy(s_.port);
  ASSERT_TRUE(proxy.open());
  DbSettings s = s_;
  std::snprintf(s.host, sizeof s.host, "%s", "127.0.0.1");
  s.port = proxy.port();
  const std::string table = table_;

  // The character set chosen at the first Login stays with the handle
  // through its reconnection.
  tCMysql m;
  ASSERT_EQ(login(m, s, "gbk"), 1) << m.GetErrorStr();
  createTable("id INT PRIMARY KEY");
  ASSERT_EQ(m.QueryWrite(("INSERT INTO " + table + " VALUES (1)").c_str()), 1);
  ASSERT_EQ(m.QueryRead(("SELECT id FROM " + table).c_str()), 1);  // a result held across the crash
  MYSQL* pHandle = m.m_pMysql;

  proxy.cut();
  EXPECT_EQ(m.CheckConnect(), 0);
  std::memset(m.m_szErr, 0, sizeof m.m_szErr);
  EXPECT_EQ(m.CheckConnect(), 0);
  EXPECT_STREQ(m.GetErrorStr(), "");  // nothing recorded
  EXPECT_EQ(m.QueryWrite(("INSERT INTO " + table + " VALUES (2)").c_str()), 0);
  EXPECT_TRUE(startsWith(m.GetErrorStr(), "write_real_query fail:\t")) << m.GetErrorStr();
  EXPECT_EQ(m.QueryRead(("SELECT id FROM " + table).c_str()), 0);
  EXPECT_TRUE(startsWith(m.GetErrorStr(), "read_real_query fail:\t")) << m.GetErrorStr();
  EXPECT_EQ(m.QueryReadProc("SELECT 1", "SELECT 2"), 0);
  EXPECT_EQ(m.Begin(), 0);
  EXPECT_NE(m.m_pMysql, nullptr);  // a failed query keeps the handle

  ASSERT_TRUE(proxy.open());
  // The ping fails, the same handle connects again.
  ASSERT_EQ(login(m, s), 1) << m.GetErrorStr();
  EXPECT_EQ(m.m_pMysql, pHandle);
  EXPECT_EQ(m.CheckConnect(), 1);
  EXPECT_EQ(one(m, "SELECT COUNT(*) FROM " + table), "1");
  EXPECT_EQ(one(m, "SELECT @@character_set_client"), "gbk");

  // Down again: a reconnecting Login fails and lets go of the handle; the
  // next Login starts from a new one.
  proxy.cut();
  EXPECT_EQ(login(m, s), 0);
  EXPECT_TRUE(startsWith(m.GetErrorStr(), "real_connect fail:\t")) << m.GetErrorStr();
  EXPECT_EQ(m.m_pMysql, nullptr);
  ASSERT_TRUE(proxy.open());
  ASSERT_EQ(login(m, s), 1) << m.GetErrorStr();
  EXPECT_EQ(one(m, "SELECT COUNT(*) FROM " + table), "1");
}

}  // namespace
